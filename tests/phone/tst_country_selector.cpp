/*
 * Checks the button that shows the chosen country and opens a menu of the offered ones. The tests
 * build a SelectorButton from countries filtered by CountryProvider, then inspect its child
 * widgets, trigger menu actions or send mouse clicks, and collect what the callback reports.
 * Positions such as 9 for Saudi Arabia follow the order of the country table, not that of the
 * allow-list.
 */
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "../shell/shell_fixture.h"
#include "ui/widgets/phone_number_selector/providers/country_provider.h"
#include "ui/widgets/phone_number_selector/utils/selector_config.h"
#include "ui/widgets/phone_number_selector/widgets/item.h"
#include "ui/widgets/phone_number_selector/widgets/selector_button.h"

namespace {
const QStringList kCustomerCountries{"EG", "SD", "BH", "AE", "KW", "OM", "IN", "YE", "PK", "BD", "SA", "QA", "PH"};
}

class TestCountrySelector : public QObject
{
    Q_OBJECT
    std::unique_ptr<ShellFixture> shell;
private slots:
    // Qt Test calls init before, and cleanup after, each test function and each data row, so every
    // run gets a new fixture.
    void init() { shell = std::make_unique<ShellFixture>(); }
    void cleanup() { shell.reset(); }

    void menuOfOfferedCountries()
    {
        const QList<Country> offered = CountryProvider::getCountriesData(kCustomerCountries);
        QList<QString> chosen;
        // Index 9 is SA only after filtering; in kCustomerCountries itself it is BD. The same
        // order puts BH (+973) first, EG at 2 and YE (+967) last.
        SelectorButton selector(offered, offered.at(9), SelectorConfig{},
                                [&](const Country &c) { chosen << c.alpha2Code; });
        QVERIFY(selector.menuButton());
        const auto *face = selector.findChild<Item *>();
        QVERIFY(face && face->flagOnly());
        QCOMPARE(face->dialCodeText(), QStringLiteral("+966"));
        QCOMPARE(face->findChild<QLabel *>()->text(), CountryFlag::emojiFor("SA"));
        const QList<QAction *> items = selector.menu()->actions();
        QCOMPARE(items.size(), 13);
        QVERIFY(items.first()->text().endsWith(QStringLiteral("+973")));
        QVERIFY(items.last()->text().endsWith(QStringLiteral("+967")));
        QCOMPARE(items.at(9)->objectName(), QStringLiteral("intl_country_SA_key"));
        QVERIFY(items.at(9)->text().startsWith(CountryFlag::emojiFor("SA")));

        items.at(2)->trigger();
        items.at(9)->trigger(); // the country already chosen is reported too
        QCOMPARE(chosen, QStringList({"EG", "SA"}));

        // Entries are built afresh each time the menu opens.
        emit selector.menu()->aboutToShow();
        // A refill that failed to clear the old entries would give 26 here.
        QCOMPARE(selector.menu()->actions().size(), 13);
    }

    void aClickAnywhereOnTheSelectorOpensTheMenu_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("flag") << "flag";
        QTest::newRow("dial code") << "dial code";
        QTest::newRow("arrow") << "arrow";
    }
    void aClickAnywhereOnTheSelectorOpensTheMenu()
    {
        // The whole control opens the country menu, not only its 10 px arrow.
        QFETCH(QString, where);
        const QList<Country> offered = CountryProvider::getCountriesData(kCustomerCountries);
        SelectorButton selector(offered, offered.at(9), SelectorConfig{}, [](const Country &) {});
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        const auto *face = selector.findChild<Item *>();
        QWidget *target = where == QLatin1String("arrow") ? static_cast<QWidget *>(selector.menuButton())
                          : where == QLatin1String("flag") ? static_cast<QWidget *>(face->findChild<QLabel *>())
                                                           : static_cast<QWidget *>(const_cast<Item *>(face));
        // The centre of the target is turned into selector coordinates, so the click goes to
        // whatever child really lies on top at that point.
        const QPoint at = target->mapTo(&selector, target->rect().center());
        // For the flag and dial code rows the click must land outside the arrow button, or the
        // test would prove nothing about the rest of the control.
        QVERIFY(selector.childAt(at) != selector.menuButton() || where == QLatin1String("arrow"));
        bool opened = false;
        // Queued before the click, because a menu opened with a nested event loop would keep
        // mouseClick from returning. The timer fires inside that loop, notes the active popup and
        // closes it, which ends the loop.
        QTimer::singleShot(0, this, [&] {
            opened = QApplication::activePopupWidget() == selector.menu();
            selector.menu()->close();
        });
        QTest::mouseClick(selector.childAt(at), Qt::LeftButton, {}, selector.childAt(at)->mapFrom(&selector, at));
        QTRY_VERIFY(opened);
    }

    void singleCountryIsNotAChoice()
    {
        const QList<Country> one = CountryProvider::getCountriesData({"SA"});
        // The callback must stay silent: with one country there is no menu button to pick from,
        // and the item shows more than the flag.
        SelectorButton selector(one, one.first(), SelectorConfig{}, [](const Country &) { QFAIL("no choice"); });
        QVERIFY(!selector.menuButton());
        const auto *item = selector.findChild<Item *>();
        QVERIFY(item && !item->flagOnly());
        QCOMPARE(item->dialCodeText(), QStringLiteral("+966"));
    }

    void noChosenCountryStillOpens()
    {
        const QList<Country> offered = CountryProvider::getCountriesData(kCustomerCountries);
        // Without a chosen country the flag shrinks to 0 by 0, yet the menu still lists all 13
        // entries.
        SelectorButton selector(offered, std::nullopt, SelectorConfig{}, [](const Country &) {});
        QVERIFY(selector.menuButton());
        const auto *flag = selector.findChild<CountryFlag *>();
        QCOMPARE(flag->size(), QSize(0, 0));
        QCOMPARE(selector.menu()->actions().size(), 13);
    }

    void keysAndNames()
    {
        // The key is built from the upper-cased code, so "sa" and "SA" name the same entry.
        QCOMPARE(TestHelper::countryItemKeyValue(QStringLiteral("sa")), QStringLiteral("intl_country_SA_key"));
        QCOMPARE(toString(SelectorConfig{}.selectorType), QStringLiteral("PhoneInputSelectorType.DROPDOWN"));
        // Each letter maps to a regional indicator counted from U+1F1E6 for A: S is 18 letters
        // later, giving U+1F1F8. A character that is not a letter, as in "S1", yields an empty
        // string.
        QCOMPARE(CountryFlag::emojiFor(QStringLiteral("SA")), QString::fromUtf8("\U0001F1F8\U0001F1E6"));
        QCOMPARE(CountryFlag::emojiFor(QStringLiteral("S1")), QString());
    }
};

QTEST_MAIN(TestCountrySelector)
#include "tst_country_selector.moc"
