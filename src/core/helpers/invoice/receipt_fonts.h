#pragma once

#include <QFont>
#include <QString>

#include "core/enums/receipt_text_size.h"

// The faces printouts are drawn with. Receipts render without any screen, so
// they load the shipped font files themselves: "effra" (Latin and Arabic,
// mapped onto Noto Sans and Noto Sans Arabic) and "Riyal" for the riyal sign.
class ReceiptFonts
{
public:
    static constexpr QChar riyalSign = QChar(0xE900);

    // Loads the shipped fonts once; false when one could not be loaded.
    static bool ensureLoaded();
    // The receipt face at a pixel size (a pixel is a printer dot).
    static QFont font(int pixelSize, QFont::Weight weight = QFont::Medium, bool riyal = false);
    static QFont font(ReceiptTextSize size, QFont::Weight weight = QFont::Medium, bool riyal = false);
    static bool holdsRiyal(const QString &text) { return text.contains(riyalSign); }
};
