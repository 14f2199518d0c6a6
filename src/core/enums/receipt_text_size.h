#pragma once

// The text sizes of a receipt line; medium when none is given.
enum class ReceiptTextSize { small, medium, large, extraLarge };

namespace ReceiptTextSizeEx {
// Font size in points: 16, 20, 22, 26.
inline int points(ReceiptTextSize size)
{
    switch (size) {
    case ReceiptTextSize::small: return 16;
    case ReceiptTextSize::medium: return 20;
    case ReceiptTextSize::large: return 22;
    case ReceiptTextSize::extraLarge: return 26;
    }
    return 20;
}
} // namespace ReceiptTextSizeEx
