#pragma once

class QWidget;

// The dialog that explains F6 to F10; returns at once.
void showShortcuts(QWidget *context);
