/*
 * Shows the cart's lines under a fixed header, or a picture when the cart is empty. New lines go
 * into the table model, which the list view reads and the delegate draws; the stack then switches
 * between its two pages. The header is made of ordinary widgets outside the view, so its column
 * shares have to be kept equal to the delegate's by hand.
 */
#include "ui/screens/home/customer_pov/selected_products_list.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/resources/app_colors.h"
#include "ui/screens/home/customer_pov/customer_line_delegate.h"
#include "ui/screens/home/customer_pov/customer_lines_model.h"
#include "ui/widgets/app_image.h"
#include "ui/widgets/app_text.h"

namespace {
AppText *headerCell(const QString &key, Qt::Alignment align, QWidget *parent)
{
    TextStyle style;
    style.size = Length::sp(8);
    return new AppText(AppTextOptions{.translation = key,
                                      .color = AppColors::textColor(),
                                      .size = Length::sp(8),
                                      .style = style,
                                      .textAlign = align},
                       parent);
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    // With the border off, only the background colour fills the one-pixel height.
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppColors::textColor().name()));
    return line;
}
} // namespace

SelectedProductsList::SelectedProductsList(QWidget *parent) : BuildableWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setSpacing(4);

    _header = new QWidget(this);
    auto *header = new QHBoxLayout(_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    // The name's caption at its natural width at the start of its share,
    // so the row's own mirroring puts it right in Arabic.
    auto *nameCell = new QWidget(_header);
    auto *nameRow = new QHBoxLayout(nameCell);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->addWidget(headerCell(QStringLiteral("product"), Qt::AlignLeading, nameCell));
    nameRow->addStretch(1);
    // The stretches 2, 1, 1, 1 are the delegate's shares 0.4, 0.2, 0.2, 0.2: a header 500 wide
    // gives 200, 100, 100 and 100. Change both together, or the captions drift away from their
    // columns.
    header->addWidget(nameCell, 2);
    header->addWidget(headerCell(QStringLiteral("thePrice"), Qt::AlignCenter, _header), 1);
    header->addWidget(headerCell(QStringLiteral("count"), Qt::AlignCenter, _header), 1);
    header->addWidget(headerCell(QStringLiteral("total"), Qt::AlignCenter, _header), 1);
    column->addWidget(_header);
    column->addWidget(divider(this));

    _stack = new QStackedWidget(this);
    auto *emptyPage = new QWidget(_stack);
    auto *emptyLayout = new QVBoxLayout(emptyPage);
    AppImageOptions picture;
    picture.imagePath = QStringLiteral("assets/images/empty_cart.png");
    picture.width = 100;
    picture.boxFit = BoxFit::Contain;
    _empty = new AppImage(picture, emptyPage);
    _empty->setObjectName(QStringLiteral("emptyCart"));
    emptyLayout->addWidget(_empty, 0, Qt::AlignCenter);
    // Added first, so the picture is page 0 and the view page 1. setLines and showsEmptyPicture
    // rely on these numbers.
    _stack->addWidget(emptyPage);

    _model = new CustomerLinesModel(this);
    _view = new QListView(_stack);
    _view->setObjectName(QStringLiteral("customerLines"));
    // A list view shows only the first column of a table; the delegate fetches the other three
    // through the index.
    _view->setModel(_model);
    // The view does not take ownership of its delegate, so the parent given here is what frees it.
    _view->setItemDelegate(new CustomerLineDelegate(_view));
    _view->setFrameShape(QFrame::NoFrame);
    _view->setSelectionMode(QAbstractItemView::NoSelection);
    _view->setFocusPolicy(Qt::NoFocus);
    _view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows can be up to three text lines high, and scrolling by whole items would jump by that
    // much.
    _view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lays the rows out again when the view's size changes, since a new width can change the
    // wrapping and with it the row heights.
    _view->setResizeMode(QListView::Adjust);
    _view->viewport()->setAutoFillBackground(false);
    _view->setAutoFillBackground(false);
    _stack->addWidget(_view);
    // The stack takes all the spare height, which keeps the second divider at the bottom even with
    // few lines.
    column->addWidget(_stack, 1);
    column->addWidget(divider(this));
    build();
}

void SelectedProductsList::setLines(const QList<Product> &lines, const QString &language)
{
    // The model is filled first and the page chosen next, so the scroll below works on the new
    // rows in the visible view.
    _model->setLines(lines, language);
    _stack->setCurrentIndex(lines.isEmpty() ? 0 : 1);
    // The newest line is at the bottom: keep it in sight.
    if (!lines.isEmpty())
        _view->scrollToBottom();
}

bool SelectedProductsList::showsEmptyPicture() const
{
    return _stack->currentIndex() == 0;
}

QStringList SelectedProductsList::headerTexts() const
{
    QStringList out;
    // The search follows the order in which the cells were created, so the name comes first
    // although it sits one widget deeper.
    for (const AppText *cell : _header->findChildren<AppText *>())
        out << cell->displayedText();
    return out;
}

void SelectedProductsList::build()
{
    const int side = Length::w(5).rounded();
    layout()->setContentsMargins(side, 0, side, 0);
    // Font, margins and gap of the rows depend on the scale, so the view must ask the delegate for
    // the sizes again.
    _view->doItemsLayout();
}
