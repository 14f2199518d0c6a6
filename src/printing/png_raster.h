#pragma once

#include <QByteArray>
#include <QSize>
#include <optional>

// Reads the PNGs a browser or this program makes for printouts (8 bits per
// sample; grey, RGB, grey with alpha or RGBA; not interlaced) straight into
// ESC/POS raster rows: it inflates the whole image data in one go and turns
// each row into dots as it is unfiltered, with no image in between. A full
// decode of a long receipt with alpha took several times as long, most of it
// inflating and converting pixels the printer never sees as such.
//
// Anything else — another kind of PNG, a transparency key or palette, a bad
// check sum, too little or too much data — gives nullopt, and the caller
// leaves the file to the general decoder, which then decides what it is.
class PngRaster
{
public:
    // The picture's size when the file is a PNG of a kind read here.
    static std::optional<QSize> directSize(const QByteArray &png);
    // Its raster rows, as EscPosGenerator::rasterRows packs the decoded
    // picture (whole bytes per row × height, leftmost dot in the top bit,
    // transparent pixels on white paper).
    static std::optional<QByteArray> rows(const QByteArray &png);
};
