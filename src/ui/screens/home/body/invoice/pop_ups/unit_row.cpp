/*
 * Shows one unit of a family and turns a click on its radio button into a selection in the unit
 * holder. The mark follows the holder and not the click: each state change runs showSelection(),
 * which compares the holder's selected position with the row's own. When the selection completes,
 * the row closes the dialog it sits in. Both holders are held weakly, so a row that outlives them
 * does nothing when chosen.
 */
#include "ui/screens/home/body/invoice/pop_ups/unit_row.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/unit_cubit.h"
#include "core/pricing/money.h"
#include "core/helpers/app_name.h"
#include "ui/resources/app_theme.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "base/future_anchor.h"

namespace {
AppText *cell(const QString &text, QWidget *parent)
{
    return new AppText(AppTextOptions{.text = text,
                                      .size = AppTextStyles::regular_12().size,
                                      .fontWeight = AppTextStyles::regular_12().weight,
                                      .style = AppTextStyles::regular_12(),
                                      .textAlign = Qt::AlignCenter},
                       parent);
}
} // namespace

UnitRow::UnitRow(qsizetype position, UnitCubit *unit, Product product, InvoiceCubit *cart, const QString &language,
                 QWidget *parent)
    : BuildableWidget(parent), _position(position), _unit(unit), _product(std::move(product)), _cart(cart)
{
    setObjectName(QStringLiteral("unitRow"));
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    _radio = new QRadioButton(this);
    _radio->setAutoExclusive(false); // the holder says which unit is chosen
    row->addWidget(_radio);
    _barcode = cell(_product.barcode.value_or(QString()), this);
    row->addWidget(_barcode, 1);
    _unitName = cell(AppName::translate(_product.unitName, _product.enUnitName, language), this);
    row->addWidget(_unitName, 1);
    // The price comes from the cart's current price list, or from the base list when there is no
    // cart.
    _price = cell(Money::text2(_product.price(_cart ? _cart->priceList() : PriceList::baseKey())), this);
    row->addWidget(_price, 1);

    // Listens to clicked, which setChecked() does not emit, so marking the row from
    // showSelection() never starts a selection.
    connect(_radio, &QRadioButton::clicked, this, [this] { choose(); });
    if (_unit)
        connect(_unit, &Cubit::stateChanged, this, &UnitRow::showSelection);
    build();
}

QStringList UnitRow::texts() const
{
    return {_barcode->displayedText(), _unitName->displayedText(), _price->displayedText()};
}

void UnitRow::choose()
{
    // The click has already toggled the button, so this puts the mark back to what the holder says
    // until the selection goes through.
    showSelection();
    if (!_unit || !_cart)
        return;
    // The selection may finish after the dialog has been dismissed, so the continuation holds the
    // row weakly and checks it before looking for the frame.
    const QPointer<UnitRow> self(this);
    _unit->selectUnit(_position, _cart).then(futureAnchor(), whileAlive(this, [self] {
        if (!self)
            return;
        if (DialogFrame *frame = DialogFrame::of(self))
            frame->close();
    }));
}

// Without a holder no row is marked.
void UnitRow::showSelection()
{
    _radio->setChecked(_unit && _unit->selectedUnit() == _position);
}

void UnitRow::build()
{
    _radio->setFixedWidth(Length::w(30).rounded());
    const int side = Length::w(5).rounded();
    const int vertical = Length::h(3).rounded();
    layout()->setContentsMargins(side, vertical, side, vertical);
    showSelection();
    update();
}

// Rows at even positions keep the plain background, so positions 1 and 3 are filled while 0 and 2
// are not.
void UnitRow::paintEvent(QPaintEvent *)
{
    if (_position % 2 == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    const double radius = Length::r(5).px();
    box.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(box, themeOf(this).primaryColor);
}
