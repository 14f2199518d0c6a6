#pragma once

class QObject;

// A context for future continuations that must run on the main thread and
// may still be pending when the application object is torn down. Qt 6.4
// asserts when a continuation's context is gone by the time its future
// ends; this object lives until the process exits. Call it first from the
// main thread.
QObject *futureAnchor();
