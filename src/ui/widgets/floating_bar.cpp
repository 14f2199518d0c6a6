/*
 * Shows short notices that slide up over a host widget, wait, slide out and delete themselves,
 * stacked so that they do not cover each other. The constructor sets up the label; present() then
 * places the bar and starts _life, the group of slide-in, pause and slide-out. The bars have no
 * shared list: staying() finds the others among the host's children, and restack() turns their
 * resting places into this bar's _lift. Both ways out, the timed one and swipeAway(), pass through
 * leave(), which lets the remaining bars move down.
 */
#include "ui/widgets/floating_bar.h"

#include <algorithm>

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPauseAnimation>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QVBoxLayout>

#include "ui/widgets/plain_label.h"

FloatingBar::FloatingBar(QWidget *host, FloatingBarOptions options)
    : QWidget(host), _host(host), _options(std::move(options)), _label(new PlainLabel(_options.text, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(_options.textDirection.value_or(host ? host->layoutDirection() : Qt::LeftToRight));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(_options.padding);
    _label->setWordWrap(true);
    QFont font = _label->font();
    font.setPixelSize(std::max(1, _options.fontSize.rounded()));
    _label->setFont(font);
    QPalette p = _label->palette();
    p.setColor(QPalette::WindowText, _options.textColor);
    _label->setPalette(p);
    _label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    layout->addWidget(_label);
    if (host)
        host->installEventFilter(this);
    setGeometry(restingGeometry());
}

QString FloatingBar::text() const { return _label->text(); }

QRect FloatingBar::restingGeometry() const
{
    if (!_host)
        return {};
    const QRect area = _host->rect();
    const QMargins pad = _options.padding;
    int width = 0;
    if (_options.place == FloatingBarOptions::Place::BottomCentre) {
        // The label's hint is the narrowest width its lines fit by measure; a
        // line drawn a pixel wider than measured (Arabic joined letters) lost
        // its last letters, so the bar keeps a little room beside them.
        const int room = _label->fontMetrics().averageCharWidth();
        const int natural = _label->sizeHint().width() + room + pad.left() + pad.right();
        // A hint of 200 with a room of 7 and padding of 16 + 16 gives 239; a maxWidth of 220 then
        // cuts the bar to 220, and the text wraps within 188.
        width = _options.maxWidth > 0 ? std::min(natural, _options.maxWidth) : natural;
        width = std::min(width, area.width());
    } else {
        // In a host 900 wide with a start gap of 10 the bar is 290 wide, starting at x 10, or at x
        // 600 in a right-to-left host.
        width = std::max(1, area.width() / 3 - _options.startGap);
    }
    const int textWidth = std::max(1, width - pad.left() - pad.right());
    const int height = _label->heightForWidth(textWidth) + pad.top() + pad.bottom();
    const int y = area.height() - _options.bottomGap.rounded() - height - _lift;
    int x = 0;
    if (_options.place == FloatingBarOptions::Place::BottomCentre)
        x = (area.width() - width) / 2;
    else if (_host->layoutDirection() == Qt::RightToLeft)
        x = area.width() - _options.startGap - width;
    else
        x = _options.startGap;
    return {x, y, width, height};
}

QPoint FloatingBar::hiddenPosition() const
{
    const QRect rest = restingGeometry();
    return {rest.x(), _host ? _host->height() : rest.bottom()};
}

// _life is set only by present(), so a bar that was built but not yet presented does not count;
// this also keeps present() from finding the bar it is placing.
QList<FloatingBar *> FloatingBar::staying() const
{
    QList<FloatingBar *> bars;
    if (_host)
        for (FloatingBar *bar : _host->findChildren<FloatingBar *>(Qt::FindDirectChildrenOnly))
            if (!bar->_leaving && bar->_life)
                bars << bar;
    return bars;
}

void FloatingBar::restack(const QList<FloatingBar *> &below)
{
    // Rests just above the bars shown before it, as low as they let it.
    constexpr int gap = 6;
    _lift = 0;
    // The check starts over after a move, because a lift past one bar can run into another already
    // checked. _lift only grows here, so the loop ends.
    for (bool moved = true; moved;) {
        moved = false;
        const QRect mine = restingGeometry();
        for (const FloatingBar *other : below) {
            const QRect theirs = other->restingGeometry();
            if (mine.intersects(theirs.adjusted(0, -gap, 0, 0))) {
                // Two bars 50 high in a host 600 high with a bottom gap of 10 both start at y 540:
                // the lift is 589 - 540 + 1 + 6 = 56, so this one rests at 484 and 6 pixels stay
                // free between them.
                _lift += mine.bottom() - theirs.top() + 1 + gap;
                moved = true;
                break;
            }
        }
    }
}

void FloatingBar::settleOthers()
{
    // Once a bar goes, those above it come down to where it leaves room:
    // a lone notice never floats over the middle of the window.
    QList<FloatingBar *> below;
    for (FloatingBar *bar : staying()) {
        if (bar != this) {
            bar->restack(below);
            const QPoint rest = bar->restingGeometry().topLeft();
            // A bar still sliding in gets a new target, since a plain move would be overwritten by
            // the animation's next step. Otherwise a bar held by the mouse is left where it is.
            if (bar->_in && bar->_life->currentAnimation() == bar->_in)
                bar->_in->setEndValue(rest);
            else if (bar->_dragStartX == std::nullopt)
                bar->move(rest);
        }
        below << bar;
    }
}

void FloatingBar::leave()
{
    if (_leaving)
        return;
    // Set before settleOthers(), so that staying() no longer counts this bar and the others can
    // take its room.
    _leaving = true;
    settleOthers();
}

void FloatingBar::present()
{
    // Bars already shown keep their places; this one rests above them. The
    // pile never climbs into the top quarter of the window (let alone out of
    // it): the oldest bars give way to the newest.
    for (QList<FloatingBar *> below = staying();; below = staying()) {
        restack(below);
        // Only a bar of the same place is sent away. swipeAway() marks it as leaving at once, so
        // the next staying() is shorter and the loop ends.
        const auto oldest = std::find_if(below.cbegin(), below.cend(), [this](const FloatingBar *bar) {
            return bar->_options.place == _options.place;
        });
        if (oldest == below.cend() || !_host || restingGeometry().top() >= _host->height() / 4)
            break;
        (*oldest)->swipeAway(_host->layoutDirection() == Qt::RightToLeft ? 1 : -1);
    }
    const QRect rest = restingGeometry();
    resize(rest.size());
    move(hiddenPosition());
    show();
    // raise() also makes the bar the last of the host's children, the order in which staying()
    // lists them.
    raise();

    _life = new QSequentialAnimationGroup(this);
    _in = new QPropertyAnimation(this, "pos");
    _in->setDuration(_options.slideMs);
    _in->setStartValue(hiddenPosition());
    _in->setEndValue(rest.topLeft());
    _in->setEasingCurve(_options.curve);
    auto *out = new QPropertyAnimation(this, "pos");
    out->setDuration(_options.slideMs);
    out->setEasingCurve(_options.curve);
    _life->addAnimation(_in);
    _life->addPause(_options.showMs);
    _life->addAnimation(out);
    connect(_life, &QSequentialAnimationGroup::currentAnimationChanged, this, [this, out](QAbstractAnimation *now) {
        if (now != out)
            return;
        // It slides out from wherever it rests now (bars below may have gone).
        out->setStartValue(pos());
        out->setEndValue(hiddenPosition());
        leave();
    });
    connect(_life, &QAbstractAnimation::finished, this, &QObject::deleteLater);
    _life->start();
}

void FloatingBar::swipeAway(int direction)
{
    if (_leaving)
        return;
    leave();
    // A stopped group does not emit finished, so the deletion comes from the new animation below;
    // left running, the group would compete with it for the position.
    if (_life)
        _life->stop();
    auto *away = new QPropertyAnimation(this, "pos", this);
    away->setDuration(200);
    away->setStartValue(pos());
    const int distance = _host ? _host->width() : width() * 2;
    away->setEndValue(QPoint(pos().x() + (direction < 0 ? -distance : distance), pos().y()));
    connect(away, &QAbstractAnimation::finished, this, &QObject::deleteLater);
    away->start();
}

void FloatingBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const double radius = _options.radius.px();
    path.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(path, _options.background);
}

void FloatingBar::mousePressEvent(QMouseEvent *event)
{
    _dragStartX = int(event->globalPosition().x());
    _dragOrigin = pos();
    if (_life)
        _life->pause();
}

void FloatingBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!_dragStartX || _leaving)
        return;
    move(_dragOrigin.x() + int(event->globalPosition().x()) - *_dragStartX, _dragOrigin.y());
}

void FloatingBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (!_dragStartX || _leaving)
        return;
    const int dx = int(event->globalPosition().x()) - *_dragStartX;
    _dragStartX.reset();
    // For a bar 300 wide a drag of 100 puts it back and one of 101 swipes it away, in the
    // direction given by the sign of dx.
    if (std::abs(dx) > width() / 3) {
        swipeAway(dx);
        return;
    }
    move(_dragOrigin);
    if (_life)
        _life->resume();
}

bool FloatingBar::eventFilter(QObject *watched, QEvent *event)
{
    // The bar keeps its place when the window is resized.
    if (watched == _host && event->type() == QEvent::Resize && !_leaving && _dragStartX == std::nullopt) {
        const QRect rest = restingGeometry();
        resize(rest.size());
        // Index 1 is the pause between slide-in (0) and slide-out (2); during the slides the
        // animation sets the position.
        if (_life && _life->currentAnimation() && _life->indexOfAnimation(_life->currentAnimation()) == 1)
            move(rest.topLeft());
    }
    return QWidget::eventFilter(watched, event);
}
