#pragma once

#include "ui/helper/rebuild.h"

class AppImage;
class AppText;

namespace invoice_panel {

// What the cart table shows without lines: the empty-cart picture above
// "thereAreNoSelectedProducts", centred.
class EmptyCart : public BuildableWidget
{
    Q_OBJECT
public:
    explicit EmptyCart(QWidget *parent = nullptr);
    AppText *text() const { return _text; }

private:
    AppImage *_image;
    AppText *_text;
};

} // namespace invoice_panel
