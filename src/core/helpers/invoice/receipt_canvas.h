#pragma once

#include <QImage>

// The pictures a receipt is drawn into on the print thread (several
// megabytes each: 10 MB for 40 lines on 80 mm paper) keep their memory for
// the next receipt, at most 24 MB a picture. Pages a process touches for the
// first time cost more than drawing into them, and the allocator gives such
// large blocks back to the system when they are freed: without this the
// first receipt after start could not find the memory the warm-up used.
namespace ReceiptCanvas {

// Makes the calling thread keep the memory of its receipts' pictures (the
// print thread does; other threads draw into memory of their own).
void keepOnThisThread();

// An image of the size and format with undefined contents, on this thread's
// kept memory when it keeps some, that is free and no larger than a long
// receipt needs; otherwise a plain one. The memory is kept again once the
// image and all its copies are gone, on whichever thread.
QImage image(int width, int height, QImage::Format format);

} // namespace ReceiptCanvas
