#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "ui/widgets/app_button.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "ui/widgets/searchable_dropdown.h"
#include "widgets2_fixture.h"

// An overlay (a dialog, a pop-up list) gives the keyboard back to the widget
// that had it when it opened, not to whatever follows it in the tab order:
// the sales screen's keys go to the focused widget.
class TestFocusReturn : public QObject
{
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx;

    // A window of three fields and a customer list between the second and the third.
    struct Page
    {
        CartPage window;
        QLineEdit *first;
        QLineEdit *second;
        QLineEdit *third;
        TextEditingController controller;
        SearchableDropdown<Customer> *list;

        explicit Page(LocalStore &store) : window(store)
        {
            auto *layout = new QVBoxLayout(&window);
            first = new QLineEdit;
            second = new QLineEdit;
            third = new QLineEdit;
            Customer one;
            one.id = 1;
            one.enName = QStringLiteral("Sara");
            list = new SearchableDropdown<Customer>(
                QStringLiteral("Customers"), [](const Customer &c) { return c.enName.value_or(QString()); },
                QList<Customer>{one}, QStringLiteral("noCustomersFound"), [](const std::optional<Customer> &) {},
                [one](const QString &) { return QList<Customer>{one}; }, &controller);
            list->setFixedSize(300, 30);
            layout->addWidget(first);
            layout->addWidget(second);
            layout->addWidget(list);
            layout->addWidget(third);
            layout->addStretch();
            window.show();
            QApplication::setActiveWindow(&window);
        }
    };

private Q_SLOTS:
    void init() { fx = std::make_unique<ShellFixture>(); }
    void cleanup() { fx.reset(); }

    // Closed by Escape, by its button or from outside: the second field has the keyboard again.
    void dialogGivesTheKeyboardBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << QStringLiteral("escape");
        QTest::newRow("its button") << QStringLiteral("button");
        QTest::newRow("closed by the program") << QStringLiteral("close");
    }
    void dialogGivesTheKeyboardBack()
    {
        QFETCH(QString, how);
        Page page(fx->store);
        QVERIFY(QTest::qWaitForWindowActive(&page.window));
        page.second->setFocus();
        QTRY_VERIFY(page.second->hasFocus());

        auto *body = new QLineEdit;
        auto *dialog = new DialogFrame(body, DialogFrameOptions{.cancel = DialogFrameButton{QStringLiteral("cancel"), QColor(Qt::gray), {}},
                                                                .slideMs = 0});
        dialog->open(&page.window);
        body->setFocus();
        QTRY_VERIFY(body->hasFocus());
        QTest::keyClicks(body, QStringLiteral("12"));
        if (how == QLatin1String("escape"))
            QTest::keyClick(body, Qt::Key_Escape);
        else if (how == QLatin1String("button"))
            QTest::mouseClick(dialog->cancelButton()->box(), Qt::LeftButton);
        else
            dialog->close();
        QTRY_VERIFY(!dialog->isVisible() || dialog->isClosing());
        QTRY_COMPARE(QApplication::focusWidget(), page.second);
    }

    // Something outside the dialog that took the keyboard while it closed keeps it.
    void focusTakenElsewhereStays()
    {
        Page page(fx->store);
        QVERIFY(QTest::qWaitForWindowActive(&page.window));
        page.second->setFocus();
        auto *body = new QLineEdit;
        auto *dialog = new DialogFrame(body, DialogFrameOptions{.slideMs = 0});
        dialog->open(&page.window);
        body->setFocus();
        QTRY_VERIFY(body->hasFocus());
        page.third->setFocus();
        dialog->close();
        QTest::qWait(0);
        QCOMPARE(QApplication::focusWidget(), page.third);
    }

    // The customer list's pop-up, opened by a click (the list takes no
    // focus) while the second field had the keyboard and closed by Escape,
    // gives it back there.
    void popUpListGivesTheKeyboardBack()
    {
        Page page(fx->store);
        QVERIFY(QTest::qWaitForWindowActive(&page.window));
        page.second->setFocus();
        QTRY_VERIFY(page.second->hasFocus());
        QTest::mouseClick(page.list, Qt::LeftButton, {}, QPoint(30, 15));
        QTRY_VERIFY(page.list->menu() && page.list->menu()->searchBox()->hasFocus());
        QTest::keyClick(page.list->menu()->searchBox(), Qt::Key_Escape);
        QTRY_VERIFY(!page.list->menu());
        QTRY_COMPARE(QApplication::focusWidget(), page.second);
    }
};

QTEST_MAIN(TestFocusReturn)
#include "tst_focus_return.moc"
