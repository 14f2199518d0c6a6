/*
 * Defines the colour functions of AppColors from two macros, one for colours written as text and
 * one for 32-bit numbers. Each table line expands to a whole function, so its name must match a
 * declaration in the class.
 */
#include "ui/resources/app_colors.h"

#include "ui/resources/hex_color.h"

// The colour is a static inside the function, so the text is converted once, on the first call.
// Code that runs during static initialisation can therefore ask for a colour without depending on
// the order of source files. Callers get a copy and cannot change the shared value.
#define ZORVI_HEX_COLOR(name, text)                                                                                   \
    QColor AppColors::name()                                                                                         \
    {                                                                                                                \
        static const QColor colour = HexColor(QStringLiteral(text));                                                 \
        return colour;                                                                                               \
    }
// The number is read as 0xAARRGGBB. fromRgba keeps the alpha byte, which QColor's constructor from
// a QRgb would ignore: shadow, 0x42000000, gets alpha 66 of 255 and would otherwise be opaque
// black.
#define ZORVI_ARGB_COLOR(name, argb)                                                                                  \
    QColor AppColors::name()                                                                                         \
    {                                                                                                                \
        static const QColor colour = QColor::fromRgba(argb);                                                         \
        return colour;                                                                                               \
    }

ZORVI_HEX_COLOR(primaryColorOne, "#1d2230")
ZORVI_HEX_COLOR(primaryColorTwo, "#252b38")
ZORVI_HEX_COLOR(primaryColorThree, "#283344")
ZORVI_HEX_COLOR(primaryColorFour, "#354A7C")
ZORVI_HEX_COLOR(primaryColorLight, "#5581D2")
ZORVI_HEX_COLOR(primaryColorAccentLight, "#6395F8")
ZORVI_HEX_COLOR(selectedCat, "#385489")
ZORVI_HEX_COLOR(textColor, "#A2B1CA")
ZORVI_HEX_COLOR(yellow, "#faab4e")
ZORVI_ARGB_COLOR(white, 0xFFF6F3F3)
ZORVI_ARGB_COLOR(cardLightMode, 0xFFFFFFFF)
ZORVI_ARGB_COLOR(grey, 0xFF9B9B9B)
ZORVI_ARGB_COLOR(darkGrey, 0xFF969090)
ZORVI_ARGB_COLOR(red, 0xFFF15E62)
ZORVI_ARGB_COLOR(accentRed, 0xFFFF595A)
ZORVI_ARGB_COLOR(borderRed, 0xFFA30E10)
ZORVI_ARGB_COLOR(deepRed, 0xFF8C3435)
ZORVI_ARGB_COLOR(darkRed, 0xFF3B2D3A)
ZORVI_ARGB_COLOR(green, 0xFF34A169)
ZORVI_ARGB_COLOR(greenLight, 0xFF43D98D)
ZORVI_ARGB_COLOR(accentGreen, 0xFF49DD94)
ZORVI_ARGB_COLOR(borderGreen, 0xFF1B9157)
ZORVI_ARGB_COLOR(deepGreen, 0xFF2A7C54)
ZORVI_ARGB_COLOR(darkGreen, 0xFF223D3F)
ZORVI_ARGB_COLOR(deepYellow, 0xFFF7992B)
ZORVI_ARGB_COLOR(darkYellow, 0xFF9B5606)
ZORVI_ARGB_COLOR(lightCyan, 0xFF9EC5E0)
ZORVI_ARGB_COLOR(shadow, 0x42000000)
