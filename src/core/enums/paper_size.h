#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The receipt paper chosen on the settings screen.
enum class PaperSize { mm58, mm80, a4 };

namespace PaperSizeEx {
// "58 mm", "80 mm", "A4", in this order.
QStringList labels();
QString label(PaperSize size);
// The member of a label; none for any other text (the choice then stays as it was).
std::optional<PaperSize> fromLabel(const QString &label);
} // namespace PaperSizeEx
