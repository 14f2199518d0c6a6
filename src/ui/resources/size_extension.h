#pragma once

#include "ui/helper/rebuild.h"
#include "ui/helper/screen_util.h"

// A blank box of a scaled size; it follows the window when rebuilt.
class SizedBox : public BuildableWidget
{
    Q_OBJECT
public:
    // A length of zero leaves that direction free.
    SizedBox(Length width, Length height, QWidget *parent = nullptr);

protected:
    void build() override;

private:
    Length _width;
    Length _height;
};

// Scaled blank space: n width units wide, or n height units high.
namespace SizeExtensionBox {
SizedBox *widthBox(double n, QWidget *parent = nullptr);
SizedBox *heightBox(double n, QWidget *parent = nullptr);
} // namespace SizeExtensionBox

// The logical size of the window that holds the context.
namespace MediaQueryValues {
int width(const QWidget *context);
int height(const QWidget *context);
} // namespace MediaQueryValues
