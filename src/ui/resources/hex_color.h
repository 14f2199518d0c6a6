#pragma once

#include <QColor>
#include <QString>
#include <optional>

// A colour from hexadecimal text: "#6395F8", "6395f8" (opaque) or
// "806395F8" (its own alpha). Colours also arrive from the back office
// (customer classes), so text that is not hexadecimal never throws: it gives
// an invalid QColor (isValid() false), which paints as nothing.
class HexColor : public QColor
{
public:
    explicit HexColor(const QString &text);

    // The ARGB value of the text, or none when it is not hexadecimal.
    static std::optional<QRgb> parse(const QString &text);
    // The colour of the text, or the fallback (the theme's colour for that
    // place) when there is no text or it cannot be read: a colour from the
    // back office never leaves a screen without one.
    static QColor orFallback(const std::optional<QString> &text, const QColor &fallback);
};
