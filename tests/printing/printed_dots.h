#pragma once

// Whether a printer's dots are a rendered printout's: the program's grey,
// dark below 128. The store's logo is scaled and drawn again for the
// comparison; a few of its edge dots may fall the other side of the
// threshold (5 of 1.3 million seen).

#include <QImage>
#include <QString>

#include "core/helpers/invoice/receipt_builder.h"
#include "escpos_test_decoder.h"

// Empty when they match; else what differs.
inline QString printedDotsDiffer(const QImage &printed, const QImage &rendered, int tolerance = 16)
{
    const QImage expected = thresholded(ReceiptBuilder::greyImage(rendered));
    if (printed.size() != expected.size())
        return QStringLiteral("printed %1x%2, rendered %3x%4")
            .arg(printed.width()).arg(printed.height()).arg(expected.width()).arg(expected.height());
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            differing += printed.pixel(x, y) != expected.pixel(x, y);
    return differing <= tolerance ? QString() : QStringLiteral("%1 dots differ").arg(differing);
}
