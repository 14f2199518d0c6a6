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
};
