/*
 * Checks a popup menu that opens next to an anchor widget, first as plain geometry and then in a
 * shown window. The placement table calls the static placeMenu() alone; the other tests build a
 * MenuWindow and open the menu by clicking the anchor or through the controller. The controller's
 * flag and the visible menu are two separate states, and several tests check how they move
 * together or apart. Closing can take effect later, so those checks poll or flush deferred
 * deletions first.
 */
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "ui/widgets/custom_popup/anchored_popup_menu.h"
#include "ui/widgets/custom_popup/anchored_popup_menu_controller.h"
#include "widgets2_fixture.h"

using Position = AnchoredPopupMenu::MenuPosition;
Q_DECLARE_METATYPE(Position)

namespace {

// A window of 600 x 400 with one anchor of 40 x 20 at a given place, and a
// menu of 200 x 100 with one entry.
struct MenuWindow
{
    QWidget window;
    // Members are destroyed in reverse order, so the controller goes before the window, and the
    // menu, a child of the window, goes after its controller.
    AnchoredPopupMenuController controller;
    AnchoredPopupMenu *menu;
    // Null until the menu is first opened, because the content builder sets it.
    QPushButton *entry = nullptr;
    int entryClicks = 0;
    int underneathPresses = 0;

    MenuWindow(QPoint anchorAt, Qt::LayoutDirection direction = Qt::LeftToRight, QSize content = {200, 100})
    {
        window.setLayoutDirection(direction);
        window.resize(600, 400);
        auto *anchor = new QLabel(QStringLiteral("anchor"));
        // The builder runs when the menu opens, not here, so it captures the size by value and
        // this object must stay where it is.
        menu = new AnchoredPopupMenu(anchor, &controller, [this, content] {
            auto *box = new QWidget;
            box->setFixedSize(content);
            box->setAutoFillBackground(true);
            auto *layout = new QVBoxLayout(box);
            entry = new QPushButton(QStringLiteral("entry"), box);
            QObject::connect(entry, &QPushButton::clicked, [this] { ++entryClicks; });
            layout->addWidget(entry);
            return box;
        }, &window);
        menu->setGeometry(QRect(anchorAt, QSize(40, 20)));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // The middle of the 40 x 20 anchor.
    void clickAnchor() { QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(20, 10)); }
};

} // namespace

class TestAnchoredPopupMenu : public QObject
{
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx;

private Q_SLOTS:
    void init() { fx = std::make_unique<ShellFixture>(); }
    void cleanup() { fx.reset(); }

    // Placement in a layout area of 580 x 400 (a 600-pixel window less the margins).
    void placement_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QSize>("content");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<Position>("position");
        // The anchor's centre is at x = 290, less half the menu's 200 gives 190. Its bottom edge
        // is at y = 70, and a gap of 10 gives 80.
        QTest::newRow("upper half: below, centred") << QRect(270, 50, 40, 20) << QSize(200, 100)
                                                    << QRect(190, 80, 200, 100) << Position::bottomCenter;
        // Above the anchor the gap and the menu's height are taken off its top: 300 - 10 - 100 =
        // 190.
        QTest::newRow("lower half: above") << QRect(270, 300, 40, 20) << QSize(200, 100)
                                           << QRect(190, 190, 200, 100) << Position::topCenter;
        // The anchor ends at 180 + 20 = 200, exactly half of 400, and that still counts as the
        // upper half.
        QTest::newRow("bottom edge on the middle: below") << QRect(270, 180, 40, 20) << QSize(200, 100)
                                                          << QRect(190, 210, 200, 100) << Position::bottomCenter;
        // Centring would give 20 - 100 = -80, so the menu is held at 0 and the position changes to
        // left.
        QTest::newRow("near the left edge") << QRect(0, 50, 40, 20) << QSize(200, 100) << QRect(0, 80, 200, 100)
                                            << Position::bottomLeft;
        // Centring would give 560 - 100 = 460 and end at 660; held inside 580 the menu starts at
        // 380.
        QTest::newRow("near the right edge") << QRect(540, 300, 40, 20) << QSize(200, 100)
                                             << QRect(380, 190, 200, 100) << Position::topRight;
        QTest::newRow("wider than the area") << QRect(270, 50, 40, 20) << QSize(900, 100) << QRect(0, 80, 580, 100)
                                             << Position::bottomCenter;
        // Below the anchor it would run from 180 to 480, so it moves up to 100 and covers the
        // anchor. The position still says below.
        QTest::newRow("taller than the room below stays inside") << QRect(270, 150, 40, 20) << QSize(200, 300)
                                                                 << QRect(190, 100, 200, 300) << Position::bottomCenter;
    }
    void placement()
    {
        QFETCH(QRect, anchor);
        QFETCH(QSize, content);
        QFETCH(QRect, expected);
        QFETCH(Position, position);
        const auto placed = AnchoredPopupMenu::placeMenu(QSize(580, 400), anchor, content);
        QCOMPARE(placed.rect, expected);
        QCOMPARE(placed.position, position);
    }

    // On screen: window coordinates keep the 10-pixel margins in both directions.
    void opensAnchored_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QPoint>("anchorAt");
        QTest::addColumn<QRect>("menuRect");
        // The margin sets the lowest x to 10, since centring gives 25 - 100 = -75; y is 20 + 20 +
        // 10 = 50.
        QTest::newRow("ltr, top left") << Qt::LeftToRight << QPoint(5, 20) << QRect(10, 50, 200, 100);
        // The right margin ends at 590, so a menu 200 wide starts no further than 390; y is 370 -
        // 10 - 100 = 260.
        QTest::newRow("ltr, bottom right") << Qt::LeftToRight << QPoint(555, 370) << QRect(390, 260, 200, 100);
        QTest::newRow("rtl, top right") << Qt::RightToLeft << QPoint(555, 20) << QRect(390, 50, 200, 100);
        // Right-to-left doesn't mirror the place: 300 - 100 = 200, as it would be left-to-right.
        QTest::newRow("rtl, middle") << Qt::RightToLeft << QPoint(280, 100) << QRect(200, 130, 200, 100);
    }
    void opensAnchored()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QPoint, anchorAt);
        QFETCH(QRect, menuRect);
        MenuWindow w(anchorAt, direction);
        QVERIFY(!w.menu->isMenuShown());
        w.clickAnchor();
        QVERIFY(w.controller.menuIsShowing());
        QVERIFY(w.menu->isMenuShown());
        QCOMPARE(w.menu->menuRect(), menuRect);
        QCOMPARE(w.menu->content()->geometry(), menuRect);
        // The overlay covers the whole window from its origin, so a position in one is the same
        // position in the other.
        QCOMPARE(w.menu->overlay()->geometry(), w.window.rect());
        QCOMPARE(w.menu->overlay()->layoutDirection(), direction);

        // The owner closes it.
        w.controller.hideMenu();
        QVERIFY(!w.menu->isMenuShown());
    }

    void pressesInsideReachTheMenuAndOutsideCloseIt()
    {
        MenuWindow w({280, 50});
        w.clickAnchor();
        QVERIFY(w.entry);
        QTest::mouseClick(w.entry, Qt::LeftButton);
        QCOMPARE(w.entryClicks, 1);
        QVERIFY(w.menu->isMenuShown());
        // A press on the content outside its entry stays with the menu.
        QTest::mousePress(w.menu->overlay(), Qt::LeftButton, {}, w.menu->menuRect().topLeft() + QPoint(2, 2));
        QVERIFY(w.menu->isMenuShown());

        // Outside: closes, reaches nothing under the shade, and the anchor
        // ignores clicks for 300 ms.
        QTest::mousePress(w.menu->overlay(), Qt::LeftButton, {}, QPoint(5, 390));
        // The flag drops at once, while the menu itself may take a moment longer to go, so the
        // next check polls.
        QVERIFY(!w.controller.menuIsShowing());
        QTRY_VERIFY(!w.menu->isMenuShown());
        QVERIFY(!w.menu->anchorTapsEnabled());
        w.clickAnchor();
        QVERIFY(!w.menu->isMenuShown());
        QTRY_VERIFY_WITH_TIMEOUT(w.menu->anchorTapsEnabled(), 1000);
        w.clickAnchor();
        QVERIFY(w.menu->isMenuShown());
    }

    void backNavigationClosesAndProceeds()
    {
        MenuWindow w({280, 50});
        bool escapeReachedWindow = false;
        struct Watch : QObject
        {
            bool *seen;
            explicit Watch(bool *s) : seen(s) {}
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape)
                    *seen = true;
                // Only notes the key; returning false lets the event go on to the window.
                return false;
            }
        } watch(&escapeReachedWindow);
        w.window.installEventFilter(&watch);
        w.clickAnchor();
        QVERIFY(w.menu->isMenuShown());
        QTest::keyClick(&w.window, Qt::Key_Escape);
        QVERIFY(escapeReachedWindow);
        QTRY_VERIFY(!w.menu->isMenuShown());
        QVERIFY(w.controller.menuIsShowing()); // the flag is left as it was
        // A second showMenu brings it back.
        w.controller.showMenu();
        QVERIFY(w.menu->isMenuShown());
    }

    void repeatedShowKeepsOneLayerAndDisposeRemovesIt()
    {
        MenuWindow w({280, 50});
        w.controller.showMenu();
        w.controller.showMenu();
        // deleteLater() waits for an event loop, so pending deletions are carried out here before
        // layers are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int layers = 0;
        for (QObject *child : w.window.children())
            if (auto *widget = qobject_cast<QWidget *>(child); widget && widget != w.menu && widget->isVisible())
                ++layers;
        QCOMPARE(layers, 1);
        w.controller.hideMenu();
        QVERIFY(!w.menu->isMenuShown());

        w.controller.showMenu();
        QPointer<QWidget> overlay = w.menu->overlay();
        // The overlay is a child of the window and not of the menu, so the menu has to remove it
        // itself. From here on w.menu points to a deleted object.
        delete w.menu;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(overlay.isNull());
        w.controller.showMenu(); // a controller outliving its menu does nothing
    }

    void screenshot()
    {
        // The menu fits without being shifted: x = 460 - 110 = 350, ending at 570, and y = 30 + 20
        // + 10 = 60.
        MenuWindow w({440, 30}, Qt::LeftToRight, {220, 120});
        w.clickAnchor();
        // Gives the event loop time to paint the open menu before the picture is taken.
        QTest::qWait(20);
        saveScreenshot(&w.window, QStringLiteral("anchored-popup-menu"));
    }
};

QTEST_MAIN(TestAnchoredPopupMenu)
#include "tst_anchored_popup_menu.moc"
