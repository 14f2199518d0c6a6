/*
 * Assembles the two-page editor and opens it in a dialog. The step lives in the holder: buttons
 * and indicator only call changeStep, and the "ChangeStep" state comes back to followStep, which
 * switches the page, the buttons and the sliding bar. Nothing here turns a page directly, so these
 * parts cannot drift apart. clothSizesParts prepares the holder before it builds the widgets,
 * because they read their starting values while being made.
 */
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/sizes_and_parts.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/sizes_cubit.h"
#include "core/session/session.h"
#include "ui/helper/app_toast.h"
#include "ui/helper/bloc_provider.h"
#include "ui/helper/screen_util.h"
#include "ui/resources/app_colors.h"
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/parts_step.h"
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/sizes_step.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/dialog/dialog_frame.h"

using namespace size_literals;

namespace {

// Two flat bars; the active one (at a position between 0 and 1) in the accent colour.
class PageIndicator : public QWidget
{
public:
    PageIndicator(std::function<double()> position, std::function<void(int)> onTap, QWidget *parent)
        : QWidget(parent), _position(std::move(position)), _onTap(std::move(onTap))
    {
        setFixedSize(60, 12);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // At the fixed width of 60 a bar is 60 / 2 - 4 = 26 wide, so the bars start at 0 and 34
        // with a gap of 8. Halfway through a slide, at 0.5, the active bar covers 17 to 43.
        const double bar = width() / 2.0 - 4;
        for (int i = 0; i < 2; ++i)
            p.fillRect(QRectF(i * (bar + 8), 4, bar, 4), AppColors::grey());
        const double at = _position();
        const QRectF active(at * (bar + 8), 4, bar, 4);
        // Only the active bar needs mirroring, as the grey pair looks the same both ways. Right to
        // left, page 0 is the bar at 34.
        p.fillRect(isRightToLeft() ? QStyle::visualRect(Qt::RightToLeft, rect(), active.toRect()) : active.toRect(),
                   AppColors::primaryColorAccentLight());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Each half of the widget counts as its bar, gap and margins included, so the thin bars
        // are easy to hit. The swap below must match the mirroring in paintEvent.
        int page = event->position().x() < width() / 2.0 ? 0 : 1;
        if (isRightToLeft())
            page = 1 - page;
        _onTap(page);
    }

private:
    std::function<double()> _position;
    std::function<void(int)> _onTap;
};

} // namespace

SizesAndParts::SizesAndParts(SizesCubit *sizes, std::optional<Size> selectedSize, QWidget *parent)
    : QWidget(parent), _sizes(sizes), _selectedSize(std::move(selectedSize))
{
    setObjectName(QStringLiteral("sizesAndParts"));
    // The holder must not be null. It becomes the first child, and Qt deletes children in the
    // order they were added, so it can go before the widgets that use it; the callbacks therefore
    // hold a QPointer and check it.
    sizes->setParent(this); // the editor's own holder, closed with it
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing((6_h).rounded());

    QPointer<SizesCubit> holder(sizes);
    _indicator = new PageIndicator([this] { return _dot; },
                                   [holder](int page) {
                                       if (holder)
                                           holder->changeStep(page);
                                   },
                                   this);
    column->addWidget(_indicator, 0, Qt::AlignHCenter);
    _slide = new QVariantAnimation(this);
    _slide->setDuration(300);
    _slide->setEasingCurve(QEasingCurve::InOutCubic);
    connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _dot = v.toDouble();
        _indicator->update();
    });

    _pages = new QStackedWidget(this);
    _sizesStep = new SizesStep(sizes, _pages);
    _partsStep = new PartsStep(sizes, _pages);
    // The order of adding gives the page indexes, which followStep takes straight from the step: 0
    // measurements, 1 parts.
    _pages->addWidget(_sizesStep);
    _pages->addWidget(_partsStep);
    _pages->setMinimumHeight((290_h).rounded());
    column->addWidget(_pages, 1);

    auto *buttons = new QHBoxLayout;
    const auto button = [this](const QColor &color, const QString &key, std::function<void()> onTap) {
        return new AppButton(color, AppButtonOptions{.translation = key, .fontSize = Length::sp(10), .width = Length::w(60),
                                                     .height = Length::h(22), .onTap = std::move(onTap)},
                             this);
    };
    _previous = button(AppColors::grey(), QStringLiteral("previous"), [holder] {
        if (holder)
            holder->changeStep(0);
    });
    _next = button(AppColors::primaryColorAccentLight(), QStringLiteral("next"), [holder] {
        if (holder)
            holder->changeStep(1);
    });
    // An existing set passes its server id so that the holder knows which one is being saved; a
    // new set passes nullopt.
    _finish = button(AppColors::green(), QStringLiteral("finish"), [this, holder] {
        if (holder)
            holder->finish(_selectedSize ? _selectedSize->serverId() : std::nullopt);
    });
    buttons->addWidget(_previous);
    buttons->addStretch(1);
    buttons->addWidget(_next);
    buttons->addWidget(_finish);
    column->addLayout(buttons);

    connect(sizes, &Cubit::stateChanged, this, [this](const QString &state) {
        if (state == QLatin1String("ChangeStep"))
            followStep();
    });
    // Sets the first page and buttons, as no state has arrived yet. It has to come after the
    // pages, buttons and animation are made, since it uses them all.
    followStep();
    setMinimumWidth((520_w).rounded());
}

void SizesAndParts::followStep()
{
    if (!_sizes)
        return;
    const int step = std::clamp(_sizes->step(), 0, 1);
    _pages->setCurrentIndex(step);
    _previous->setVisible(step == 1);
    _next->setVisible(step == 0);
    _finish->setVisible(step == 1);
    _slide->stop();
    // Starts from where the bar is now, not from a page's end: going back when it has reached 0.4
    // slides from 0.4 to 0 without a jump.
    _slide->setStartValue(_dot);
    _slide->setEndValue(double(step));
    _slide->start();
}

QFuture<void> clothSizesParts(Session &session, QWidget *context, const std::optional<Size> &selectedSize)
{
    auto *sizes = new SizesCubit(session);
    const QPointer<InvoiceCubit> cart(BlocProvider::of<InvoiceCubit>(context));
    sizes->setCustomerSource([cart] { return cart ? cart->selectedCustomer() : Customer{}; });
    const QPointer<QWidget> contextGuard(context);
    sizes->setNotice([contextGuard](const QString &key) { AppToast::toast(key, contextGuard.data()); });
    // Must run before the content is built: the fields copy their name and values from the holder
    // once, in their constructors.
    sizes->init(selectedSize);
    auto *content = new SizesAndParts(sizes, selectedSize);
    const QPointer<QWidget> self(content);
    // The dialog is looked up only when closing, because the content is not inside one yet. If the
    // content is already gone, nothing happens.
    sizes->setCloseDialog([self] {
        if (DialogFrame *frame = self ? DialogFrame::of(self.data()) : nullptr)
            frame->close();
    });

    AppAlertDialogOptions options;
    options.title = QStringLiteral("sizes");
    options.children = {content};
    options.hasActions = false;
    options.confirmText = std::nullopt;
    options.cancelText = std::nullopt;
    return AppDialogs::showAlertDialog(context, std::move(options));
}
