#pragma once

#include <QColor>

struct AppTheme;

// The fill of a text field or a choice box, set apart from the card it lies
// on: in the dark theme lighter than the card (the window's own dark blue
// lies too close to the card to tell the two apart), in the light theme the
// theme's primary colour.
QColor inputFillColor(const AppTheme &theme);
