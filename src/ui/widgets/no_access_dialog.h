#pragma once

class QWidget;
class DialogFrame;

// Tells the cashier that the permissions in the start-up data forbid the
// action, offering to load the start-up data again ("update_data"), which
// picks up changed permissions. Dismissible by a tap outside.
DialogFrame *noAccessDialog(const QWidget *context);
