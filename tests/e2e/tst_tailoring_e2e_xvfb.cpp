#include "awaiting.h"
#include "paying_session.h"

#include "core/cubit/home/invoice/sizes_cubit.h"
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/customer_sizes.h"
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/sizes_and_parts.h"

using paying::text;

// A made-to-measure sale in the real window: the cashier picks the customer,
// scans a thobe, writes a new measurement set with its garment parts in the
// two-page editor, selects it from the customer's list and takes cash. The
// back office receives the set as typed and chosen, and the sale's line
// carries that very set.
class TestTailoringE2E : public PayingTest
{
    Q_OBJECT

    static constexpr qint64 mohammed = 2; // two sets of his are on the back office already
    static inline const QString thobe = QStringLiteral("6280000011914");
    static inline const QString setsPath = QStringLiteral("/api/tailoring-sizes");

    // What the cashier types: a measurement's label key, its male key on the wire, the text.
    struct Measurement
    {
        const char *label;
        const char *key;
        const char *typed;
    };
    static constexpr Measurement measurements[] = {
        {"shoulder_size", "k_size", "48"}, {"neck_size", "r_size", "41"}, {"wide_hand", "e_size", "9.5"},
        {"sleeve_length", "m_size", "62"}, {"length", "l_size", "148"}};
    // The garment parts chosen: part index, its title key, the picture counted from one.
    struct Choice
    {
        int part;
        const char *title;
        int picture;
    };
    static constexpr Choice choices[] = {{0, "collar_type", 4}, {2, "sleeve_type", 2}};

    QList<BackOffice::Request> saves() const
    {
        QList<BackOffice::Request> out;
        for (const BackOffice::Request &r : s->server().requestsTo(setsPath))
            if (r.method == QLatin1String("POST"))
                out << r;
        return out;
    }

    // Clicks a button along the row of the customer's list that shows the set's name.
    Act onSetRow(const QString &setName, const QString &buttonKey)
    {
        QWidget *button = nullptr;
        waitUntil(
            [&] {
                auto *list = s->openDialog<CustomerSizes>();
                for (AppText *name : list ? list->findChildren<AppText *>() : QList<AppText *>()) {
                    if (!name->isVisible() || name->displayedText() != setName)
                        continue;
                    for (QWidget *w : name->parentWidget()->findChildren<QWidget *>())
                        if (w->isVisible() && roleOf(w) == QAccessible::Button && shownTexts(w).contains(s->tr(buttonKey)))
                            button = w;
                }
                return button != nullptr;
            },
            QStringLiteral("a row of the sizes list showing \"%1\" with \"%2\"").arg(setName, s->tr(buttonKey)));
        return s->clickAt(button, button->rect().center());
    }

private Q_SLOTS:
    void newSetIsSavedAndSoldWithTheThobe_data() { bothLanguages(); }
    void newSetIsSavedAndSoldWithTheThobe()
    {
        QFETCH(QString, language);
        const QString setName = language == QLatin1String("ar") ? QStringLiteral("ثوب العيد") : QStringLiteral("Eid thobe");
        s->startAndSignIn(false, language);
        s->chooseCustomer(QStringLiteral("Mohammed Alotaibi"));

        // The thobe by the scanner: the customer's saved sets are asked for.
        ACT(s->scan(thobe));
        QVERIFY(waitUntil([&] { return s->openDialog<CustomerSizes>(); }, "s->openDialog<CustomerSizes>()"));
        QVERIFY(waitUntil([&] { return s->sees(QStringLiteral("Summer thobe")); },
                          "s->sees(QStringLiteral(\"Summer thobe\"))"));
        QVERIFY(s->cartShownEmpty());

        // A new set: its name and measurements on the first page.
        ACT(s->click(s->tr("add"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->openDialog<SizesAndParts>(); }, "s->openDialog<SizesAndParts>()"));
        ACT(s->fill(s->tr("size_name"), setName));
        for (const Measurement &m : measurements)
            ACT(s->fill(s->tr(m.label), m.typed));
        // A fourth figure does not go in.
        ACT(s->fill(s->tr("neck_size"), QStringLiteral("4111")));
        QCOMPARE(qobject_cast<QLineEdit *>(s->input(s->tr("neck_size")))->text(), QStringLiteral("411"));
        ACT(s->fill(s->tr("neck_size"), QStringLiteral("41")));
        s->saveShot(QStringLiteral("tailoring-walk-measurements-") + language);

        // The garment parts on the second page: a part, then its picture.
        ACT(s->click(s->tr("next"), QAccessible::Button));
        for (const Choice &c : choices) {
            ACT(s->click(s->tr(c.title), QAccessible::Button));
            ACT(s->click(s->tr(c.title) + QLatin1Char(' ') + QString::number(c.picture), QAccessible::Button));
        }
        s->saveShot(QStringLiteral("tailoring-walk-parts-") + language);
        ACT(s->click(s->tr("finish"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return saves().size() == 1; }, "saves().size() == 1"));
        QVERIFY(waitUntil([&] { return !s->openDialog<SizesAndParts>(); }, "!s->openDialog<SizesAndParts>()"));

        // The back office received the set as typed and chosen.
        const BackOffice::Json saved = saves().first().json;
        QCOMPARE(text(saved["name"]), setName);
        QCOMPARE(saved["customer_id"].get<qint64>(), mohammed);
        QCOMPARE(text(saved["gender"]), QStringLiteral("1"));
        QCOMPARE(text(saved["id"]), QString());
        QCOMPARE(qsizetype(saved["sizes"].size()), 24); // every key, the female ones empty
        for (const auto &[key, value] : saved["sizes"].items()) {
            QString expected;
            for (const Measurement &m : measurements)
                if (key == m.key)
                    expected = QString::fromLatin1(m.typed);
            QVERIFY2(text(value) == expected, key.c_str());
        }
        // The till shows the dark theme: the dark pictures.
        QCOMPARE(s->shownBackground(), PosSession::darkBackground);
        const BackOffice::Json &types = saved["types"];
        QCOMPARE(qsizetype(types.size()), 4);
        const int offsets[] = {20, 1, 10, 40};
        for (int part = 0; part < 4; ++part) {
            const Choice *chosen = nullptr;
            for (const Choice &c : choices)
                if (c.part == part)
                    chosen = &c;
            if (!chosen) {
                QVERIFY2(types[part].is_object() && types[part].empty(), qPrintable(QString::number(part)));
                continue;
            }
            const QString type = QStringLiteral("type_%1").arg(part + 2);
            const QString picture = QString::number(chosen->picture - 1 + offsets[part]);
            QCOMPARE(text(types[part]["id"]), QStringLiteral("customRadioImg%1").arg(part + 1));
            QCOMPARE(text(types[part]["type"]), type);
            QCOMPARE(text(types[part]["title"]), s->tr(chosen->title));
            QCOMPARE(text(types[part]["selected_child"]["id"]), QStringLiteral("img") + picture);
            QCOMPARE(text(types[part]["selected_child"]["type"]), type);
            QCOMPARE(text(types[part]["selected_child"]["img"]),
                     QStringLiteral("app-assets/images/tailor/%1-%2.png").arg("d", picture));
        }

        // The list shows the new set beside the old ones; the cashier selects it.
        QVERIFY(waitUntil([&] { return s->sees(setName); }, "s->sees(setName)"));
        s->saveShot(QStringLiteral("tailoring-walk-sets-") + language);
        ACT(onSetRow(setName, QStringLiteral("select")));
        QVERIFY(waitUntil([&] { return !s->openDialog<CustomerSizes>(); }, "!s->openDialog<CustomerSizes>()"));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 1; }, "s->shownLineCount() == 1"));
        qint64 setId = -1;
        for (const auto &set : s->server().data("tailoring_sizes"))
            if (text(set["name"]) == setName)
                setId = set["id"].get<qint64>();
        QVERIFY(setId > 0);

        s->quickPayCash();
        s->awaitSaved(1);

        // The sale's line carries that set, its measurements as typed.
        const BackOffice::Json products = s->posts().first().json["products"];
        QCOMPARE(qsizetype(products.size()), 1);
        QCOMPARE(products[0]["id"].get<qint64>(), 1191);
        const BackOffice::Json &size = products[0]["size"];
        QVERIFY2(size.is_object(), size.dump().c_str());
        QCOMPARE(size["id"].get<qint64>(), setId);
        QCOMPARE(text(size["name"]), setName);
        QCOMPARE(size["customer_id"].get<qint64>(), mohammed);
        QCOMPARE(size["gender"].get<qint64>(), 1);
        QCOMPARE(qsizetype(size["sizes"].size()), 24);
        for (const auto &[key, value] : size["sizes"].items()) {
            const char *typed = nullptr;
            for (const Measurement &m : measurements)
                if (key == m.key)
                    typed = m.typed;
            QVERIFY2(typed ? text(value) == QString::fromLatin1(typed) : value.is_null(), key.c_str());
        }
        // The garment parts chosen travel with the line: the collar and the
        // sleeve with the pictures picked, as the back office holds them.
        const BackOffice::Json &lineTypes = size["types"];
        QCOMPARE(qsizetype(lineTypes.size()), qsizetype(std::size(choices)));
        for (qsizetype i = 0; i < qsizetype(std::size(choices)); ++i) {
            const Choice &c = choices[i];
            QCOMPARE(text(lineTypes[i]["type"]), QStringLiteral("type_%1").arg(c.part + 2));
            QCOMPARE(text(lineTypes[i]["selected_child"]["id"]), QStringLiteral("img%1").arg(c.picture - 1 + offsets[c.part]));
        }
    }
};

QTEST_MAIN(TestTailoringE2E)
#include "moc_paying_session.cpp"
#include "tst_tailoring_e2e_xvfb.moc"
