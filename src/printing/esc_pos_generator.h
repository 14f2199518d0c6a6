#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "printing/capability_profile.h"
#include "printing/printer_paper.h"

enum class PosAlign { left, center, right };
enum class PosCutMode { full, partial };
enum class PosDrawer { pin2, pin5 };

struct PosStyles
{
    bool bold = false;
    PosAlign align = PosAlign::left;
};

// Builds ESC/POS commands for one printer. It remembers the alignment and
// boldness it last sent, so a style goes out only when it changes; a fresh
// generator (or reset()) starts from the printer's defaults.
class EscPosGenerator
{
public:
    EscPosGenerator(PrinterPaper paper, CapabilityProfile profile);

    PrinterPaper paper() const { return _paper; }
    const CapabilityProfile &profile() const { return _profile; }

    // ESC @: the printer back to its defaults.
    QByteArray reset();
    // A line of Latin-1 text from column 0; characters outside Latin-1 print
    // as "?", control characters are removed.
    QByteArray text(const QString &text, const PosStyles &styles = {});
    // The image centred as GS v 0 raster, one dot per pixel, dark where the
    // pixel's grey (on white, for transparent pixels) is below 128. Rows are
    // whole bytes, the leftmost dot in the top bit, unused bits 0. Images
    // taller than the profile's rasterMaxRows go out as several raster
    // commands; an image whose row does not fit the command's 16-bit width is
    // refused (EscPosError), as is an empty one.
    QByteArray imageRaster(const QImage &image);
    // The same from rows already packed as rasterRows packs them (bytes per
    // row × height); rows of another size are refused (EscPosError).
    QByteArray imageRaster(const QByteArray &rows, int width, int height);
    // ESC d n: print and feed n lines (0 to 255).
    QByteArray feed(int lines);
    // Five line feeds (to bring the last print past the cutter), then GS V.
    QByteArray cut(PosCutMode mode = PosCutMode::full);
    // ESC p: the cash-drawer pulse.
    QByteArray drawer(PosDrawer pin = PosDrawer::pin2);

    // Only the raster rows of the image (bytes per row × height), as imageRaster packs them.
    static QByteArray rasterRows(const QImage &image);

private:
    QByteArray setStyles(const PosStyles &styles);

    PrinterPaper _paper;
    CapabilityProfile _profile;
    PosStyles _current;
};
