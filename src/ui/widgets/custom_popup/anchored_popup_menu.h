#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

class AnchoredPopupMenuController;
class AnchoredPopupMenuOverlay;

// A menu next to an anchor widget, in an overlay above the whole window over
// a light shade. A click on the anchor opens it; the owner closes it through
// the controller; a press outside the menu and a back navigation (Escape,
// the back key, the anchor's page going away) close it too. The menu goes
// below the anchor in the upper half of the window and above it in the
// lower half, centred on it where it fits and pushed against a 10-pixel side
// margin where it does not. Lengths here are logical pixels.
class AnchoredPopupMenu : public QWidget
{
    Q_OBJECT
public:
    using ContentBuilder = std::function<QWidget *()>;

    static constexpr int sideMargin = 10;  // from the window's left and right edges
    static constexpr int anchorGap = 10;   // between anchor and menu
    static constexpr int reopenBlockMs = 300;
    static constexpr QRgb shadeColor = 0x1F000000; // black at 12 %

    enum class MenuPosition { bottomLeft, bottomCenter, bottomRight, topLeft, topCenter, topRight };
    struct Placement
    {
        QRect rect; // in the layout area (the window less the side margins)
        MenuPosition position = MenuPosition::bottomCenter;
    };
    // Where content of a size goes for an anchor (both in the layout area's
    // coordinates) in a layout area of a size. The content is limited to the
    // area; a menu that would leave the window at the top or bottom is kept
    // inside it.
    static Placement placeMenu(const QSize &area, const QRect &anchor, const QSize &content);

    // child: the anchor (taken over). controller: owned by the caller.
    // buildContent: called each time the menu is shown; the menu owns what it gives.
    AnchoredPopupMenu(QWidget *child, AnchoredPopupMenuController *controller, ContentBuilder buildContent,
                      QWidget *parent = nullptr);
    ~AnchoredPopupMenu() override;

    QWidget *anchor() const { return _child; }
    bool isMenuShown() const;
    // The shown overlay and its content, or null.
    QWidget *overlay() const;
    QWidget *content() const;
    // The menu content's rectangle in window coordinates (empty while hidden).
    QRect menuRect() const;
    bool anchorTapsEnabled() const { return _tapsEnabled; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class AnchoredPopupMenuOverlay;
    void updateView();
    void showOverlay();
    void hideOverlay();
    void layoutContent();
    void outsidePress();

    QWidget *_child;
    QPointer<AnchoredPopupMenuController> _controller;
    ContentBuilder _buildContent;
    QPointer<AnchoredPopupMenuOverlay> _overlay;
    QPointer<QWidget> _window;
    QRect _menuRect; // layout-area coordinates
    bool _tapsEnabled = true;
    bool _pressed = false;
};
