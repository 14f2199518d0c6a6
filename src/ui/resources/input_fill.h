#pragma once

#include <QColor>

struct AppTheme;

// The fill of a text field or a choice box, set apart from the card it lies
// on: in the dark theme lighter than the card (the window's own dark blue
// lies too close to the card to tell the two apart), in the light theme a
// blue-grey darker than the white card and the off-white window.
QColor inputFillColor(const AppTheme &theme);
