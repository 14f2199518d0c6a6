/*
 * Makes blank spacers from scaled lengths and reads the size of the window around a widget, giving
 * 0 when there is no widget.
 */
#include "ui/resources/size_extension.h"

#include <QSizePolicy>

SizedBox::SizedBox(Length width, Length height, QWidget *parent)
    : BuildableWidget(parent), _width(width), _height(height)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Called inside a constructor, this runs SizedBox's own build, so the box has its size before
    // a layout takes it.
    build();
}

void SizedBox::build()
{
    if (_width.value > 0)
        setFixedWidth(_width.rounded());
    if (_height.value > 0)
        setFixedHeight(_height.rounded());
    // Minimum still lets the free direction grow with the layout.
    setSizePolicy(_width.value > 0 ? QSizePolicy::Fixed : QSizePolicy::Minimum,
                  _height.value > 0 ? QSizePolicy::Fixed : QSizePolicy::Minimum);
}

SizedBox *SizeExtensionBox::widthBox(double n, QWidget *parent) { return new SizedBox(Length::w(n), Length(0), parent); }
SizedBox *SizeExtensionBox::heightBox(double n, QWidget *parent) { return new SizedBox(Length(0), Length::h(n), parent); }

int MediaQueryValues::width(const QWidget *context) { return context ? context->window()->width() : 0; }
int MediaQueryValues::height(const QWidget *context) { return context ? context->window()->height() : 0; }
