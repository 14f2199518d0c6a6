/*
 * Shows the cart's sums in five number items: four in a grid, and the final total under a thin
 * divider. The items are made once; arrange moves the four between a single row and two columns
 * when the full-pay mode changes. refresh copies the cart's figures into the items and has to be
 * called again after the cart changes, while build sets only margins, spacings and colours.
 */
#include "ui/screens/home/body/invoice/total.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/pricing/price_formatter.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/home/body/invoice/invoice_numbers_item.h"

namespace invoice_panel {

using namespace size_literals;

Total::Total(InvoiceCubit *cart, QWidget *parent) : BuildableWidget(parent), _cart(cart)
{
    setObjectName(QStringLiteral("cartTotals"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    _grid = new QGridLayout;
    column->addLayout(_grid);
    _subTotal = new InvoiceNumbersItem(QStringLiteral("subTotal"), this);
    _discount = new InvoiceNumbersItem(QStringLiteral("discount"), this);
    _tax = new InvoiceNumbersItem(QStringLiteral("tax"), this);
    _count = new InvoiceNumbersItem(QStringLiteral("count"), this);
    _final = new InvoiceNumbersItem(QStringLiteral("finalTotal"), this);
    _divider = new QWidget(this);
    _divider->setFixedHeight(1);
    _divider->setAutoFillBackground(true);
    column->addWidget(_divider);
    column->addWidget(_final);
    // arrange and build use the grid, the items, the divider and layout(), so they can run only
    // once all of these are made.
    arrange();
    build();
    refresh();
}

void Total::setFillPayMode(bool on)
{
    // The same mode again leaves the grid alone, so callers may set it as often as they like.
    if (on == _fillPayMode)
        return;
    _fillPayMode = on;
    arrange();
}

void Total::arrange()
{
    // removeWidget takes an item out of the grid but leaves it a child of this widget, so the same
    // four can be placed again.
    for (InvoiceNumbersItem *item : {_subTotal, _discount, _tax, _count})
        _grid->removeWidget(item);
    // Stretches belong to the column, not to the item. Without this reset, columns 2 and 3 of the
    // single row would still claim width in the two-column layout.
    for (int c = 0; c < 4; ++c)
        _grid->setColumnStretch(c, 0);
    if (_fillPayMode) {
        int c = 0;
        for (InvoiceNumbersItem *item : {_subTotal, _discount, _tax, _count}) {
            _grid->addWidget(item, 0, c);
            _grid->setColumnStretch(c++, 1);
        }
    } else {
        _grid->addWidget(_subTotal, 0, 0);
        _grid->addWidget(_discount, 1, 0);
        _grid->addWidget(_count, 0, 1);
        _grid->addWidget(_tax, 1, 1);
        _grid->setColumnStretch(0, 1);
        _grid->setColumnStretch(1, 1);
    }
}

void Total::refresh()
{
    // _cart turns null when the cart is deleted; the items then keep their last values.
    if (!_cart)
        return;
    // Summed as a double, so part quantities count: 1.5 and 2 give 3.5, which is formatted like
    // the other numbers.
    double count = 0;
    for (const double c : _cart->counters())
        count += c;
    _subTotal->setValue(_cart->subTotal());
    _discount->setValue(_cart->discount());
    _tax->setValue(_cart->tax());
    _count->setValue(PriceFormatter::format(count));
    _final->setValue(_cart->total());
}

void Total::build()
{
    const int margin = std::max(3, (5_r).rounded());
    layout()->setContentsMargins(margin, margin, margin, margin);
    layout()->setSpacing(std::max(2, (3_h).rounded()));
    _grid->setHorizontalSpacing(std::max(3, (5_w).rounded()));
    _grid->setVerticalSpacing(std::max(1, (2_h).rounded()));
    // The divider fills itself with its palette's Window colour, so the colour is set here and not
    // painted in paintEvent.
    QPalette palette = _divider->palette();
    palette.setColor(QPalette::Window, AppColors::lightCyan());
    _divider->setPalette(palette);
    update();
}

void Total::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), (5_r).px(), (5_r).px());
    const AppTheme &theme = themeOf(this);
    // darker(104) divides the brightness by 1.04, which turns white from 255 to about 245, so the
    // block stands out slightly from a white ground.
    p.fillPath(path, theme.brightness == AppTheme::Brightness::Light ? AppColors::white().darker(104) : theme.primaryColor);
}

} // namespace invoice_panel
