#pragma once

#include <QFuture>

#include "printing/printer_paper.h"
#include "core/helpers/invoice/receipt_data.h"

// Readies the print path while the home screen opens, so that the first
// receipt of the day costs what every later one does. A sample receipt
// (Arabic and English text, QR code, barcode) is drawn and turned into
// printer bytes off the UI thread, which loads the receipt fonts, shapes the
// first texts and readies the encoders and the raster, on the print thread
// that draws every later printout (print_thread.h); the store's logo is
// decoded (within its bounds) and kept; the browser of HTML printouts is
// started in the background (unless the setting "browser_warm_up" is off).
// The UI thread never waits for it: a receipt asked for meanwhile is drawn
// on the print thread once the sample is done.
namespace PrintWarmUp {

// Call on the UI thread; the future ends when the receipt path is ready
// (the browser may still be starting).
QFuture<void> start(PrinterPaper paper, const ReceiptData &data);

} // namespace PrintWarmUp
