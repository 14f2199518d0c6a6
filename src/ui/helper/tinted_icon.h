#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// A glyph of the icon set in one colour.
QIcon tintedIcon(const QString &path, const QColor &colour);
