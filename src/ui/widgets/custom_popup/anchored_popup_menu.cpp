#include "ui/widgets/custom_popup/anchored_popup_menu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/helper/rebuild.h"
#include "ui/widgets/custom_popup/anchored_popup_menu_controller.h"

// The full-window layer of a shown menu: the shade, which takes every press
// outside the content, and the content at its place.
class AnchoredPopupMenuOverlay : public QWidget
{
public:
    AnchoredPopupMenuOverlay(AnchoredPopupMenu *menu, QWidget *window) : QWidget(window), _menu(menu)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(window->rect());
    }

    QPointer<QWidget> content;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgba(AnchoredPopupMenu::shadeColor));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Presses that the content's entries did not take end here too, so
        // nothing under the shade ever receives one.
        event->accept();
        const QPoint inArea = event->position().toPoint() - QPoint(AnchoredPopupMenu::sideMargin, 0);
        if (_menu && !_menu->_menuRect.contains(inArea))
            _menu->outsidePress();
    }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    bool event(QEvent *event) override
    {
        const bool handled = QWidget::event(event);
        if (event->type() == RebuildEvent::eventType() && _menu)
            QTimer::singleShot(0, _menu, [menu = _menu] {
                if (menu)
                    menu->layoutContent();
            });
        return handled;
    }

private:
    QPointer<AnchoredPopupMenu> _menu;
};

AnchoredPopupMenu::Placement AnchoredPopupMenu::placeMenu(const QSize &area, const QRect &anchor,
                                                          const QSize &content)
{
    const double W = area.width();
    const double H = area.height();
    const double cw = std::min<double>(content.width(), W);
    const double ch = std::min<double>(content.height(), H);
    const double ox = anchor.x(), oy = anchor.y(), aw = anchor.width(), ah = anchor.height();

    const bool above = oy + ah > H / 2;
    const double cx = ox + aw / 2;
    Placement placement;
    double left;
    if (cx - cw / 2 < 0) {
        left = 0;
        placement.position = above ? MenuPosition::topLeft : MenuPosition::bottomLeft;
    } else if (cx + cw / 2 > W) {
        left = W - cw;
        placement.position = above ? MenuPosition::topRight : MenuPosition::bottomRight;
    } else {
        left = cx - cw / 2;
        placement.position = above ? MenuPosition::topCenter : MenuPosition::bottomCenter;
    }
    double top = above ? oy - anchorGap - ch : oy + ah + anchorGap;
    // A menu taller than the room on its side would be cut by the window's
    // edge; it is moved back inside, over the anchor if it must.
    top = std::clamp(top, 0.0, std::max(0.0, H - ch));
    placement.rect = QRect(qRound(left), qRound(top), qRound(cw), qRound(ch));
    return placement;
}

AnchoredPopupMenu::AnchoredPopupMenu(QWidget *child, AnchoredPopupMenuController *controller,
                                     ContentBuilder buildContent, QWidget *parent)
    : QWidget(parent), _child(child), _controller(controller), _buildContent(std::move(buildContent))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (_child)
        layout->addWidget(_child);
    setCursor(Qt::PointingHandCursor);
    if (_controller)
        connect(_controller, &AnchoredPopupMenuController::changed, this, &AnchoredPopupMenu::updateView);
}

AnchoredPopupMenu::~AnchoredPopupMenu()
{
    hideOverlay();
    if (_controller)
        disconnect(_controller, nullptr, this, nullptr);
}

bool AnchoredPopupMenu::isMenuShown() const { return !_overlay.isNull(); }
QWidget *AnchoredPopupMenu::overlay() const { return _overlay.data(); }
QWidget *AnchoredPopupMenu::content() const { return _overlay ? _overlay->content.data() : nullptr; }

QRect AnchoredPopupMenu::menuRect() const
{
    return _overlay ? _menuRect.translated(sideMargin, 0) : QRect();
}

void AnchoredPopupMenu::updateView()
{
    if (_controller && _controller->menuIsShowing())
        showOverlay();
    else
        hideOverlay();
}

void AnchoredPopupMenu::showOverlay()
{
    // A second showMenu while shown builds the content afresh in the same
    // overlay: a second layer would stay over the window for good.
    hideOverlay();
    QWidget *window = this->window();
    if (!window || window == this || !_buildContent)
        return;
    _window = window;
    auto *overlay = new AnchoredPopupMenuOverlay(this, window);
    QWidget *content = _buildContent();
    if (content) {
        content->setParent(overlay);
        content->setAttribute(Qt::WA_TranslucentBackground, false);
    }
    overlay->content = content;
    _overlay = overlay;
    window->installEventFilter(this);
    // Keys go to the focused widget; the back key is watched wherever it lands.
    qApp->installEventFilter(this);
    layoutContent();
    overlay->show();
    overlay->raise();
    if (content)
        content->show();
}

void AnchoredPopupMenu::hideOverlay()
{
    if (_window)
        _window->removeEventFilter(this);
    qApp->removeEventFilter(this);
    if (_overlay) {
        _overlay->hide();
        _overlay->deleteLater();
        _overlay = nullptr;
    }
    _menuRect = QRect();
}

void AnchoredPopupMenu::layoutContent()
{
    if (!_overlay || !_window)
        return;
    _overlay->setGeometry(_window->rect());
    const QSize area(std::max(0, _window->width() - 2 * sideMargin), _window->height());
    const QPoint anchorInWindow = mapTo(_window, QPoint(0, 0)) - QPoint(sideMargin, 0);
    const QRect anchor(anchorInWindow, size());

    QSize wanted;
    if (QWidget *content = _overlay->content) {
        // The content's own size within its limits, as loose constraints give it.
        wanted = content->sizeHint().isValid() ? content->sizeHint() : content->size();
        wanted = wanted.expandedTo(content->minimumSize()).boundedTo(content->maximumSize());
        const int width = std::min(wanted.width(), area.width());
        if (content->hasHeightForWidth())
            wanted.setHeight(content->heightForWidth(width));
        wanted.setWidth(width);
    }
    const Placement placement = placeMenu(area, anchor, wanted);
    _menuRect = placement.rect;
    if (QWidget *content = _overlay->content)
        content->setGeometry(_menuRect.translated(sideMargin, 0));
}

void AnchoredPopupMenu::outsidePress()
{
    if (_controller)
        _controller->hideMenu();
    else
        hideOverlay();
    _tapsEnabled = false;
    QTimer::singleShot(reopenBlockMs, this, [this] { _tapsEnabled = true; });
}

void AnchoredPopupMenu::mousePressEvent(QMouseEvent *event)
{
    _pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void AnchoredPopupMenu::mouseReleaseEvent(QMouseEvent *event)
{
    // One click opens; a long press is no different from a click here, as
    // the desktop has no long-press gesture.
    const bool click = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    _pressed = false;
    event->accept();
    if (click && _tapsEnabled && _controller)
        _controller->showMenu();
}

void AnchoredPopupMenu::hideEvent(QHideEvent *event)
{
    // The anchor's page was covered or closed: the menu goes with it (the
    // controller's flag stays, as after a back navigation).
    hideOverlay();
    QWidget::hideEvent(event);
}

bool AnchoredPopupMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _window && event->type() == QEvent::Resize)
        layoutContent();
    // A back navigation closes the menu and goes on: the key is not taken.
    if (event->type() == QEvent::KeyPress && _overlay) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *target = qobject_cast<QWidget *>(watched);
        if ((key == Qt::Key_Escape || key == Qt::Key_Back) && target && target->window() == _window)
            QTimer::singleShot(0, this, [this] { hideOverlay(); });
    }
    return QWidget::eventFilter(watched, event);
}
