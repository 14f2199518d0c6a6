#pragma once

#include <QString>

// Writes a long diagnostic text to the console in lines of at most 800
// characters, split at line terminators; empty lines are dropped. Never
// given a text that holds a token or a password.
void bigPrint(const QString &text);
// The console lines bigPrint writes for a text.
QStringList bigPrintLines(const QString &text);
