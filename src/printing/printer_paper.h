#pragma once

// The paper width the ESC/POS output is made for.
enum class PrinterPaper : int {
    mm58 = 1,
    mm72 = 2,
    mm80 = 3,
};

// Raster width in dots: 384, 512, and 576 for mm80 or any other code.
constexpr int paperWidthDots(PrinterPaper paper)
{
    switch (paper) {
    case PrinterPaper::mm58: return 384;
    case PrinterPaper::mm72: return 512;
    default: return 576;
    }
}
