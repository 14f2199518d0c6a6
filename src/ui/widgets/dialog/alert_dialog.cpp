#include "ui/widgets/dialog/alert_dialog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "core/cubit/cubit.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/app_theme.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/checkout_button.h"
#include "ui/widgets/dialog/dialog_frame.h"

QSize DialogScrollArea::sizeHint() const
{
    const QWidget *content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    const QSize inner = content->sizeHint();
    return {inner.width() + 2 * frameWidth(), inner.height() + 2 * frameWidth()};
}

// Scrolls up and down only: as wide as its content at least, so a dialog
// leaves room for a text that must be whole.
QSize DialogScrollArea::minimumSizeHint() const
{
    const QWidget *content = widget();
    return {content ? content->minimumSizeHint().width() + 2 * frameWidth() : 0, 0};
}

bool DialogScrollArea::hasHeightForWidth() const { return widget() && widget()->hasHeightForWidth(); }

int DialogScrollArea::heightForWidth(int width) const
{
    const QWidget *content = widget();
    if (!content || !content->hasHeightForWidth())
        return QScrollArea::heightForWidth(width);
    // Reckoned at the width left beside a scroll bar: a bar shown once (while
    // the card slid in) narrows the text into more lines, which then need
    // the bar; with this height they fit either way.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    return content->heightForWidth(width - 2 * frameWidth() - bar) + 2 * frameWidth();
}

bool DialogScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // The content's layout changed (rows arrived): the area's own size hint
    // follows it, so the dialog grows instead of scrolling a fixed strip.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

AppAlertDialog::AppAlertDialog(AppAlertDialogOptions options, QWidget *parent)
    : BuildableWidget(parent), _options(std::move(options))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (!_options.title.isEmpty())
        layout->addWidget(_buildHeader());
    layout->addWidget(_buildPopUpContent(), 1);
    if (_options.hasActions && (_options.confirmText || _options.cancelText)) {
        _actions = new QWidget(this);
        auto *row = new QHBoxLayout(_actions);
        row->setSpacing(0);
        if (_options.confirmText)
            row->addWidget(_buildConfirmButton(), 1);
        if (_options.confirmText && _options.cancelText)
            row->addSpacing(0); // 5 width units, sized in build()
        if (_options.cancelText)
            row->addWidget(_buildCancelButton(), 1);
        layout->addWidget(_actions);
    }
    blocBuilders();
    build();
}

QWidget *AppAlertDialog::_buildHeader()
{
    _header = new QWidget(this);
    auto *row = new QHBoxLayout(_header);
    row->setSpacing(0);
    _title = new AppText(AppTextOptions{.translation = _options.title,
                                        .color = AppColors::white(),
                                        .size = AppTextStyles::semiBold_14().size,
                                        .fontWeight = AppTextStyles::semiBold_14().weight,
                                        .style = AppTextStyles::semiBold_14()},
                         _header);
    row->addWidget(_title);
    if (!_options.headerActions.isEmpty()) {
        row->addStretch(1);
        for (QWidget *action : std::as_const(_options.headerActions)) {
            action->setParent(_header);
            row->addWidget(action);
        }
    } else {
        row->addStretch(1);
    }
    return _header;
}

QWidget *AppAlertDialog::_buildPopUpContent()
{
    _scroll = new DialogScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _column = new QWidget;
    _column->setAutoFillBackground(false);
    // Never squeezed below its preferred height: a short window scrolls the
    // content instead of crushing its rows into each other.
    _column->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    auto *column = new QVBoxLayout(_column);
    column->setSpacing(0);
    // Wrapped text takes the whole width (its height is reckoned for it);
    // other content keeps its own width, centred.
    for (QWidget *child : std::as_const(_options.children))
        column->addWidget(child, 0, child->hasHeightForWidth() ? Qt::Alignment() : Qt::AlignHCenter);
    // Wrapped text is as high as its lines at the width it gets, not as its
    // preferred shape (narrow and tall) would be: the area reckons that
    // height and scrolls only beyond it.
    if (column->hasHeightForWidth())
        _column->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    _scroll->setWidget(_column);
    _column->setAutoFillBackground(false); // setWidget turned it on: the card's colour shows through
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const QScrollBar *bar = _scroll->verticalScrollBar();
        if (_options.onReachEnd && bar->maximum() > 0 && value == bar->maximum())
            _options.onReachEnd();
    });
    return _scroll;
}

QWidget *AppAlertDialog::_buildConfirmButton()
{
    if (*_options.confirmText == QLatin1String("pay")) {
        _checkout = new CheckoutButton(_options.payCubit, _options.checkout, _options.payContext, this);
        return _checkout;
    }
    auto onConfirm = _options.onConfirm;
    _confirm = new AppButton(AppColors::primaryColorAccentLight(),
                             AppButtonOptions{.translation = *_options.confirmText,
                                              .fontSize = dialog_actions::captionSize,
                                             .height = dialog_actions::height,
                                              .borderRadius = AppCorners::smBorder(),
                                              .onTap =
                                                  [this, onConfirm] {
                                                      if (onConfirm)
                                                          onConfirm();
                                                      else
                                                          closeDialog();
                                                  }},
                             this);
    return _confirm;
}

AppButton *AppAlertDialog::_buildCancelButton()
{
    auto onCancel = _options.onCancel;
    _cancel = new AppButton(AppColors::red(),
                            AppButtonOptions{.translation = *_options.cancelText,
                                             .fontSize = dialog_actions::captionSize,
                                             .height = dialog_actions::height,
                                             .borderRadius = AppCorners::smBorder(),
                                             .onTap =
                                                 [this, onCancel] {
                                                     if (onCancel)
                                                         onCancel();
                                                     else
                                                         closeDialog();
                                                 }},
                            this);
    return _cancel;
}

void AppAlertDialog::blocBuilders()
{
    // The whole card follows the payment holder (the checkout button's
    // spinner). Content that follows another holder updates itself, in
    // place (the printers list on every scan).
    if (!_options.isPay || !_options.payCubit)
        return;
    connect(_options.payCubit.data(), &Cubit::stateChanged, this, [this] {
        ++_rebuilds;
        rebuildTree(this);
    });
}

void AppAlertDialog::closeDialog()
{
    if (DialogFrame *frame = DialogFrame::of(this))
        frame->close();
}

void AppAlertDialog::build()
{
    if (_header) {
        const int side = Length::w(10).rounded();
        const int vertical = Length::h(3).rounded();
        _header->layout()->setContentsMargins(side, vertical, side, vertical);
    }
    if (_column) {
        const int side = Length::w(8).rounded();
        const int vertical = Length::h(8).rounded();
        _column->layout()->setContentsMargins(side, vertical, side, vertical);
    }
    if (_actions) {
        auto *row = static_cast<QHBoxLayout *>(_actions->layout());
        const int side = Length::w(10).rounded();
        row->setContentsMargins(side, 0, side, Length::h(15).rounded());
        for (int i = 0; i < row->count(); ++i) {
            if (QSpacerItem *gap = row->itemAt(i)->spacerItem())
                gap->changeSize(Length::w(5).rounded(), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        }
        row->invalidate();
    }
    update();
    updateGeometry();
}

void AppAlertDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = Length::r(7.5).px();
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(card, themeOf(this).cardColor);
    if (_header) {
        // The header is clipped to the card's rounded top.
        QPainterPath strip;
        strip.addRect(QRectF(_header->geometry()));
        painter.fillPath(card.intersected(strip), AppColors::greenLight());
    }
}
