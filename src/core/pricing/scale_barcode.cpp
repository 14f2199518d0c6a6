#include "core/pricing/scale_barcode.h"

namespace {
constexpr int kItemCodeLength = 5;
}

bool ScaleBarcode::hasPrefix(const QString &barcode, qint64 startWith)
{
    return barcode.startsWith(QString::number(startWith));
}

std::optional<ScaleBarcode> ScaleBarcode::parse(const QString &barcode, qint64 startWith, ScaleType type)
{
    const QString prefix = QString::number(startWith);
    if (!barcode.startsWith(prefix))
        return std::nullopt;
    const qsizetype valueStart = prefix.size() + kItemCodeLength;
    const qsizetype valueLength = barcode.size() - 1 - valueStart; // the last character is the check
    if (valueLength < 1)
        return std::nullopt;
    const QStringView value = QStringView(barcode).mid(valueStart, valueLength);
    for (const QChar c : value) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    ScaleBarcode out;
    out.itemCode = barcode.mid(prefix.size(), kItemCodeLength);
    out.value = number / (type == ScaleType::price ? 100.0 : 1000.0);
    return out;
}
