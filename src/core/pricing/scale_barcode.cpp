#include "core/pricing/scale_barcode.h"

namespace {
constexpr int kItemCodeLength = 5;
// A scale prints the price in halalas or the weight in grams in five or six
// digits (an EAN-13, or fourteen digits after a two-digit prefix); seven
// leave room for 99,999.99 riyals or 9,999.999 kg. A longer value is no
// label of this store's scale, whatever the prefix: its value could be any
// size (22 digits priced 10^19 riyals).
constexpr int kMostValueDigits = 7;

bool allDigits(QStringView text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}
} // namespace

bool ScaleBarcode::hasPrefix(const QString &barcode, qint64 startWith)
{
    return barcode.startsWith(QString::number(startWith));
}

std::optional<ScaleBarcode> ScaleBarcode::parse(const QString &barcode, qint64 startWith, ScaleType type)
{
    const QString prefix = QString::number(startWith);
    if (!barcode.startsWith(prefix))
        return std::nullopt;
    if (!allDigits(barcode))
        return std::nullopt;
    const qsizetype valueStart = prefix.size() + kItemCodeLength;
    const qsizetype valueLength = barcode.size() - 1 - valueStart; // the last character is the check
    if (valueLength < 1 || valueLength > kMostValueDigits)
        return std::nullopt;
    bool ok = false;
    const double number = QStringView(barcode).mid(valueStart, valueLength).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    ScaleBarcode out;
    out.itemCode = barcode.mid(prefix.size(), kItemCodeLength);
    out.value = number / (type == ScaleType::price ? 100.0 : 1000.0);
    return out;
}
