/*
 * Turns hexadecimal text into a colour; the constructor leaves the colour invalid when parse gives
 * none.
 */
#include "ui/resources/hex_color.h"

HexColor::HexColor(const QString &text)
{
    if (const auto argb = parse(text))
        setRgba(*argb);
}

std::optional<QRgb> HexColor::parse(const QString &text)
{
    QString hex = text.toUpper();
    hex.remove(QLatin1Char('#'));
    if (hex.size() == 6)
        hex.prepend(QLatin1String("FF"));
    // Shorter text is read as a plain number: "FFF" becomes 0x00000FFF, with alpha 0.
    if (hex.isEmpty() || hex.size() > 8)
        return std::nullopt;
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QRgb(value);
}
