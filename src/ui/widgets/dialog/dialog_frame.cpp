#include "ui/widgets/dialog/dialog_frame.h"

#include <QApplication>
#include <algorithm>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QVBoxLayout>

#include "base/log.h"
#include "ui/helper/navigator.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_theme.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/dialog/alert_dialog.h"
#include "ui/widgets/dialog/checkout_button.h"
#include "ui/widgets/form_field.h"

namespace {

// One pass of a box blur of radius 1 across rows and then columns; two
// passes come close to a Gaussian of sigma 1.15.
void boxBlur(QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    if (w < 3 || h < 3)
        return;
    QImage out(image.size(), image.format());
    for (int pass = 0; pass < 2; ++pass) { // 0: along rows, 1: along columns
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int r = 0, g = 0, b = 0;
                for (int d = -1; d <= 1; ++d) {
                    const int sx = pass == 0 ? std::clamp(x + d, 0, w - 1) : x;
                    const int sy = pass == 1 ? std::clamp(y + d, 0, h - 1) : y;
                    const QRgb p = reinterpret_cast<const QRgb *>(image.constScanLine(sy))[sx];
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                }
                reinterpret_cast<QRgb *>(out.scanLine(y))[x] = qRgb(r / 3, g / 3, b / 3);
            }
        }
        std::swap(image, out);
    }
}

} // namespace

DialogFrame::DialogFrame(QWidget *body, DialogFrameOptions options)
    : _options(std::move(options)), _body(body), _card(new DialogCard(_options.kind, _options.bare, this))
{
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(_card);
    if (_options.bare) {
        layout->setContentsMargins(0, 0, 0, 0);
    } else {
        const int inset = 12;
        layout->setContentsMargins(inset, _card->headerHeight() + inset, inset, inset);
    }
    layout->setSpacing(0);
    if (_body)
        layout->addWidget(_body);
    if (_options.cancel || _options.confirm) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        if (_options.cancel)
            row->addWidget(_cancel = makeButton(*_options.cancel), 1);
        if (_options.confirm)
            row->addWidget(_confirm = makeButton(*_options.confirm), 1);
        layout->addLayout(row);
    }

    _slide.setStartValue(0.0);
    _slide.setEndValue(1.0);
    _slide.setDuration(_options.slideMs);
    _slide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_slide, &QVariantAnimation::valueChanged, this, [this] { placeCard(); });
}

DialogFrame::~DialogFrame()
{
    if (_options.modeless)
        qApp->removeEventFilter(this);
    finish();
}

AppButton *DialogFrame::makeButton(const DialogFrameButton &button)
{
    auto action = button.action;
    return new AppButton(button.color,
                         AppButtonOptions{.translation = button.translation,
                                          .height = Length(36),
                                          .borderRadius = BorderRadius::all(Length(6)),
                                          .onTap =
                                              [this, action] {
                                                  close();
                                                  if (action)
                                                      action();
                                              }},
                         _card);
}

QWidget *DialogFrame::card() const { return _card; }

DialogFrame *DialogFrame::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *frame = qobject_cast<DialogFrame *>(const_cast<QWidget *>(w)))
            return frame;
    }
    return nullptr;
}

QFuture<void> DialogFrame::open(const QWidget *context)
{
    _done = std::make_shared<QPromise<void>>();
    _done->start();
    QFuture<void> future = _done->future();
    if (_options.modeless)
        qApp->installEventFilter(this); // a press outside the card closes it
    else
        _focusReturn.remember();

    Navigator *navigator = Navigator::of(context);
    if (navigator) {
        navigator->push(std::make_unique<Route>(RouteSettings{}, [this] { return this; }, Route::Kind::Popup));
    } else {
        QWidget *window = context ? const_cast<QWidget *>(context)->window() : nullptr;
        if (!window) {
            qCWarning(lcApp) << "dialog without a window to show it in";
            deleteLater();
            return future;
        }
        _overWindow = true;
        setParent(window);
        setGeometry(window->rect());
        window->installEventFilter(this);
        show();
        raise();
    }
    return future;
}

void DialogFrame::close()
{
    if (_closing)
        return;
    _closing = true;
    Q_EMIT closed();
    // Before it hides: the keyboard goes back to what had it when the dialog
    // opened (a modeless card never took it).
    if (_options.modeless)
        qApp->removeEventFilter(this);
    else
        _focusReturn.giveBack(this);
    if (!_overWindow) {
        if (Navigator *navigator = Navigator::of(this)) {
            if (Route *route = navigator->routeOf(this)) {
                navigator->removeRoute(route);
                finish();
                return;
            }
        }
    }
    hide();
    deleteLater();
    finish();
}

void DialogFrame::finish()
{
    if (_done) {
        _done->finish();
        _done.reset();
    }
}

QRect DialogFrame::cardGeometry() const
{
    const QMargins margins = _options.margins ? _options.margins(size()) : QMargins();
    const QRect area = rect().marginsRemoved(margins);
    const int width = std::max(1, area.width());
    int height = _card->hasHeightForWidth() ? _card->heightForWidth(width) : _card->sizeHint().height();
    height = std::clamp(height, 1, std::max(1, area.height()));
    return {area.left(), area.top() + (area.height() - height) / 2, width, height};
}

void DialogFrame::placeCard()
{
    const QRect rest = cardGeometry();
    const double progress = _slide.state() == QAbstractAnimation::Running ? _slide.currentValue().toDouble() : 1.0;
    const int offset = int((1.0 - progress) * (height() - rest.top()));
    _card->setGeometry(rest.translated(0, offset));
    if (_options.modeless)
        setMask(QRegion(_card->geometry())); // the window around the card takes its clicks
}

// What the widgets under the dialog show, blurred: drawn at a quarter of
// the size (which is most of the blur) and smoothed twice; taken when the
// dialog shows and when it is resized, never on every frame of the slide.
void DialogFrame::captureBehind()
{
    _behind = QImage();
    QWidget *host = parentWidget();
    if (!_options.blurBehind || !host || width() < 8 || height() < 8)
        return;
    QImage full(size(), QImage::Format_RGB32);
    full.fill(themeOf(this).scaffoldBackgroundColor);
    QPainter painter(&full);
    for (QObject *child : host->children()) {
        if (child == this)
            break; // what lies above the dialog is not behind it
        auto *sibling = qobject_cast<QWidget *>(child);
        if (!sibling || !sibling->isVisible() || !sibling->geometry().intersects(geometry()))
            continue;
        sibling->render(&painter, sibling->pos() - pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    painter.end();
    const int blurScale = 4;
    QImage small = full.scaled(std::max(3, width() / blurScale), std::max(3, height() / blurScale), Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation);
    boxBlur(small);
    boxBlur(small);
    _behind = small.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void DialogFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isVisible())
        captureBehind();
    placeCard();
}

void DialogFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    captureBehind();
    if (_slide.state() != QAbstractAnimation::Running && !property("shownOnce").toBool()) {
        setProperty("shownOnce", true);
        _slide.start();
    }
    placeCard();
    // Keys go to the dialog's first text field, so that a cashier can type at
    // once, unless a widget inside it took the focus; without a field, to the
    // dialog itself (Enter, Escape).
    if (!_options.modeless && !isAncestorOf(QApplication::focusWidget())) {
        // A widget the body asked to have the focus before it was shown gets it now.
        QWidget *asked = _body->focusWidget();
        if (asked && asked->isVisible() && asked->isEnabled())
            asked->setFocus(Qt::PopupFocusReason);
        else if (QWidget *field = firstTextField())
            field->setFocus(Qt::PopupFocusReason);
        else
            setFocus(Qt::PopupFocusReason);
    }
}

bool DialogFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (_overWindow && watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    if (_options.modeless && _options.dismissible && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (!_card->rect().contains(_card->mapFromGlobal(press->globalPosition().toPoint())))
            close(); // and the press goes on to what it was meant for
    }
    return QWidget::eventFilter(watched, event);
}

bool DialogFrame::event(QEvent *event)
{
    // The card's content changed its size (a list that arrived after the
    // dialog opened): the card takes the height it now needs.
    if (event->type() == QEvent::LayoutRequest)
        placeCard();
    return QWidget::event(event);
}

void DialogFrame::paintEvent(QPaintEvent *)
{
    if (_options.modeless)
        return; // no backdrop: the card draws itself
    QPainter painter(this);
    if (!_behind.isNull())
        painter.drawImage(0, 0, _behind);
    painter.fillRect(rect(), QColor(0, 0, 0, backdropAlpha));
}

void DialogFrame::mousePressEvent(QMouseEvent *event)
{
    // Presses inside the card that no child took stay with the dialog.
    if (_options.dismissible && !_card->geometry().contains(event->position().toPoint()))
        close();
    event->accept();
}

void DialogFrame::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (_options.dismissible)
            close();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !fieldSubmitsItself()) {
        event->accept();
        runDefaultAction();
        return;
    }
    QWidget::keyPressEvent(event);
}

QWidget *DialogFrame::firstTextField() const
{
    for (QWidget *w : _body->findChildren<QWidget *>()) {
        auto *line = qobject_cast<QLineEdit *>(w);
        auto *plain = qobject_cast<QPlainTextEdit *>(w);
        if (!line && !plain)
            continue;
        if (!w->isVisibleTo(const_cast<DialogFrame *>(this)) || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus)
            continue;
        if ((line && line->isReadOnly()) || (plain && plain->isReadOnly()))
            continue;
        return w;
    }
    return nullptr;
}

bool DialogFrame::fieldSubmitsItself() const
{
    // Enter in a field with an action of its own (the next field, a coupon
    // check) is that field's; it reached the dialog only because the field
    // passes the key on.
    for (const QWidget *w = QApplication::focusWidget(); w && w != this; w = w->parentWidget())
        if (auto *field = qobject_cast<const AppFormField *>(w))
            return bool(field->options().onFieldSubmitted);
    return false;
}

std::function<void()> DialogFrame::defaultAction() const
{
    // The frame's confirm button, else the alert's confirm or checkout, else
    // its only button, else a button the body marked as its default.
    auto tapOf = [](AppButton *button) -> std::function<void()> {
        if (!button || !button->isVisible())
            return {};
        QPointer<AppButton> guard(button);
        return [guard] {
            if (guard)
                guard->tap();
        };
    };
    if (auto action = tapOf(_confirm))
        return action;
    if (auto *alert = _body->findChild<AppAlertDialog *>(); alert || (alert = qobject_cast<AppAlertDialog *>(_body))) {
        if (auto action = tapOf(alert->confirmButton()))
            return action;
        if (CheckoutButton *checkout = alert->checkoutButton(); checkout && checkout->isVisible()) {
            QPointer<CheckoutButton> guard(checkout);
            return [guard] {
                if (guard)
                    guard->tap();
            };
        }
        if (auto action = tapOf(alert->cancelButton()))
            return action;
    }
    for (AppButton *button : _body->findChildren<AppButton *>())
        if (button->property(defaultActionProperty).toBool())
            if (auto action = tapOf(button))
                return action;
    if (auto action = tapOf(_cancel))
        return action;
    return {};
}

void DialogFrame::runDefaultAction()
{
    if (_closing)
        return;
    if (const auto action = defaultAction())
        action();
}

DialogCard::DialogCard(DialogFrameOptions::Kind kind, bool bare, QWidget *parent)
    : QWidget(parent), _kind(kind), _bare(bare)
{
}

int DialogCard::headerHeight() const { return _kind == DialogFrameOptions::Kind::None ? 0 : 56; }

void DialogCard::paintEvent(QPaintEvent *)
{
    if (_bare)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int header = headerHeight();
    const QRectF panel(0, header / 2.0, width(), height() - header / 2.0);
    QPainterPath path;
    path.addRoundedRect(panel, 10, 10);
    painter.fillPath(path, themeOf(this).cardColor);
    if (_kind == DialogFrameOptions::Kind::None)
        return;

    // The kind picture: a ring in the card colour around a coloured disc
    // with a cross (error) or an exclamation mark (warning).
    const QColor colour = _kind == DialogFrameOptions::Kind::Error ? AppColors::red() : AppColors::deepYellow();
    const QRectF outer((width() - header) / 2.0, 0, header, header);
    painter.setPen(Qt::NoPen);
    painter.setBrush(themeOf(this).cardColor);
    painter.drawEllipse(outer);
    const QRectF disc = outer.adjusted(5, 5, -5, -5);
    painter.setBrush(colour);
    painter.drawEllipse(disc);
    QPen pen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    const QPointF c = disc.center();
    const double s = disc.width() * 0.2;
    if (_kind == DialogFrameOptions::Kind::Error) {
        painter.drawLine(c + QPointF(-s, -s), c + QPointF(s, s));
        painter.drawLine(c + QPointF(-s, s), c + QPointF(s, -s));
    } else {
        painter.drawLine(c + QPointF(0, -s * 1.4), c + QPointF(0, s * 0.4));
        painter.drawPoint(c + QPointF(0, s * 1.3));
    }
}
