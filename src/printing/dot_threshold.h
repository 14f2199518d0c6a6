#pragma once

#include <QtGlobal>

// Whether a pixel prints as a dot: its grey, laid over white paper, is below
// 128 of 255. With grey = (11 r + 16 g + 5 b) / 32 and the pixel's alpha a,
// the grey over white scaled by 32 × 255 is S × a + 8160 × (255 − a), where
// S = 11 r + 16 g + 5 b; comparing that with 128 × 32 × 255 needs no division
// and no branch, so row loops vectorise. Every road from a picture to raster
// rows uses these, so they agree dot for dot.
namespace DotThreshold {

inline uchar dark(int r, int g, int b, int a)
{
    const int s = 11 * r + 16 * g + 5 * b;
    return uchar(s * a + 8160 * (255 - a) < 128 * 32 * 255);
}

// The same for an opaque pixel (alpha 255): S < 128 × 32.
inline uchar darkOpaque(int r, int g, int b) { return uchar(11 * r + 16 * g + 5 * b < 128 * 32); }

inline uchar darkGrey(int v) { return uchar(v < 128); }

// One raster row from one 0/1 byte per dot (padded with 0 to whole bytes):
// eight dots per byte, the leftmost in the top bit.
inline void pack(const uchar *dark, int rowBytes, uchar *out)
{
    for (int byte = 0; byte < rowBytes; ++byte, dark += 8)
        out[byte] = uchar(dark[0] << 7 | dark[1] << 6 | dark[2] << 5 | dark[3] << 4 | dark[4] << 3 | dark[5] << 2
                          | dark[6] << 1 | dark[7]);
}

} // namespace DotThreshold
