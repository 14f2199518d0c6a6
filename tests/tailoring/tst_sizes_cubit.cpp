/*
 * Drives the form for a customer's measurement sets against an in-process back office: listing the
 * sets, filling the inputs, saving and deleting. Each test builds a holder that supplies the
 * cart's customer to the cubit through a callback and records the notices, state changes and
 * dialog closings that come back. The tests then compare those records with the requests the back
 * office received, so both the visible outcome and the traffic are checked. The back office is
 * started and stopped around each test, and a holder must be made while it runs, since its
 * constructor starts the REST client.
 */
#include <QTest>
#include <array>

#include "../repository/repository_fixture.h"
#include "core/cubit/home/invoice/sizes_cubit.h"
#include "core/session/session.h"
#include "core/utils/app_localizations.h"

namespace {

const QString sizesPath = QStringLiteral("/api/tailoring-sizes");

// Without an id the customer counts as not chosen. The default gender "1" gives the male form.
Customer customer(std::optional<qint64> id, const QString &gender = QStringLiteral("1"))
{
    Customer c;
    c.id = id;
    c.gender = gender;
    return c;
}

// The holder with its notices, dialog closings and states recorded.
struct Holder
{
    Session session;
    // Holds on to the session, so it is declared after it: members are built in this order and
    // destroyed in reverse.
    SizesCubit cubit{session};
    Customer cartCustomer = customer(2);
    QStringList notices;
    QStringList states;
    int closed = 0;

    Holder()
    {
        startRestClient(session); // the fixture's back office, with its token
        // Reads the member at the moment the cubit asks, so a test switches customers by assigning
        // cartCustomer.
        cubit.setCustomerSource([this] { return cartCustomer; });
        cubit.setNotice([this](const QString &key) { notices << key; });
        cubit.setCloseDialog([this] { ++closed; });
        QObject::connect(&cubit, &Cubit::stateChanged, [this](const QString &s) { states << s; });
    }
};

QStringList namesOf(const QList<Size> &sizes)
{
    QStringList names;
    // A set without a name gives an empty text, so the result keeps one entry per set.
    for (const Size &s : sizes)
        names << s.name.value_or(QString());
    return names;
}

} // namespace

class TestSizesCubit : public QObject
{
    Q_OBJECT
    RepositoryFixture bo;

    QList<BackOffice::Request> requests() { return bo->requestsTo(sizesPath); }

private Q_SLOTS:
    // The titles of the garment parts are sent as translated text; the save test expects them in
    // English.
    void initTestCase() { AppLocalizations::setCurrent(AppLocalizationsDelegate::load(QStringLiteral("en"))); }
    void cleanupTestCase() { AppLocalizations::setCurrent(nullptr); }
    // QtTest runs this before each test function and each data row, so request counts start at
    // zero and a set saved or deleted by one test is not seen by the next.
    void init() { bo.start(); }
    void cleanup() { bo.stop(); }

    void customerWithoutIdIsAskedFor()
    {
        Holder h;
        await(h.cubit.getSizes());
        QCOMPARE(h.cubit.sizes().size(), 2);

        // The cart's customer is cleared: no request, and the last customer's sets go.
        h.cartCustomer = customer(std::nullopt);
        await(h.cubit.getSizes());
        QCOMPARE(h.notices, QStringList{"selectCustomerFirst"});
        QCOMPARE(h.cubit.state(), QStringLiteral("SizesDone"));
        QVERIFY(h.cubit.sizes().isEmpty());
        QCOMPARE(requests().size(), 1);
    }

    void formFollowsTheCustomersGender_data()
    {
        QTest::addColumn<qint64>("customerId");
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<bool>("male");
        // The values stand in form order, not in the order of the JSON keys: input 0 is k_size and
        // input 13 is l_size, as the save test shows.
        QTest::newRow("male customer") << qint64(2) << "1"
                                       << QStringList{"48", "40", "36", "30", "110", "60", "62", "24", "100", "14",
                                                      "58", "12", "28", "148"}
                                       << true;
        QTest::newRow("female customer") << qint64(3) << "2"
                                         << QStringList{"38", "14", "92", "20", "22", "150", "74", "98", "140", "136"}
                                         << false;
        // Anything but "2" counts as male: the female set's male inputs are empty.
        QTest::newRow("gender not given") << qint64(3) << "" << QStringList(14, QString()) << true;
    }
    void formFollowsTheCustomersGender()
    {
        QFETCH(qint64, customerId);
        QFETCH(QString, gender);
        QFETCH(QStringList, inputs);
        QFETCH(bool, male);
        Holder h;
        h.cartCustomer = customer(customerId, gender);
        await(h.cubit.getSizes());
        QVERIFY(!h.cubit.sizes().isEmpty());
        h.cubit.init(h.cubit.sizes().first());
        QCOMPARE(h.cubit.state(), QStringLiteral("Init"));
        QCOMPARE(h.cubit.sizeControllers(), inputs);
        QCOMPARE(h.cubit.isMale(), male);
        QCOMPARE(h.cubit.name(), *h.cubit.sizes().first().name);

        // A new set starts empty, with the same number of inputs.
        h.cubit.init();
        // The number of inputs comes from the customer's gender, 14 or 10, and not from the set
        // that was loaded before.
        QCOMPARE(h.cubit.sizeControllers(), QStringList(inputs.size(), QString()));
        QVERIFY(h.cubit.name().isEmpty());
        QCOMPARE(h.cubit.selectedParts(), (std::array<std::optional<int>, 4>{}));
    }

    void emptyNameGoesBackToTheFirstStep_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
    }
    void emptyNameGoesBackToTheFirstStep()
    {
        QFETCH(QString, name);
        Holder h;
        h.cubit.init();
        h.cubit.setName(name);
        // Leaves the first step on purpose, so that step 0 at the end proves that finish() went
        // back.
        h.cubit.changeStep(1);
        await(h.cubit.finish());
        QCOMPARE(h.cubit.step(), 0);
        QVERIFY(h.cubit.showValidation());
        QCOMPARE(h.cubit.state(), QStringLiteral("ChangeStep"));
        QCOMPARE(requests().size(), 0);
        QCOMPARE(h.closed, 0);
    }

    void savesANewSetAndClosesTheDialog()
    {
        Holder h;
        // The theme decides the picture's file name in the saved body, so it is set before
        // finish().
        h.session.themeName = QStringLiteral("Light Theme");
        h.cubit.init();
        h.cubit.setName(QStringLiteral("Eid"));
        h.cubit.onChanged(0, QStringLiteral("47"));
        h.cubit.onChanged(13, QStringLiteral("150"));
        QCOMPARE(h.cubit.state(), QStringLiteral("Changed"));
        // No part offered yet: a picture has nowhere to go.
        h.cubit.selectPart(1);
        QCOMPARE(h.cubit.selectedParts(), (std::array<std::optional<int>, 4>{}));
        // Parts are counted from 0, so this offers the sleeve's ten pictures, and the 4 chosen
        // next lands in the third slot of the array.
        h.cubit.selectType(2);
        QCOMPARE(h.cubit.childCount(), 10);
        h.cubit.selectPart(4);
        QCOMPARE(h.cubit.selectedParts(), (std::array<std::optional<int>, 4>{std::nullopt, std::nullopt, 4, std::nullopt}));
        // Not awaited yet: the save has to be still under way for the second finish() to meet it.
        const QFuture<void> saving = h.cubit.finish();
        // A second press while the first save runs sends nothing more.
        QVERIFY(h.cubit.saving());
        await(h.cubit.finish());
        await(saving);
        QCOMPARE(h.closed, 1);
        QVERIFY(h.notices.isEmpty());
        QCOMPARE(requests().size(), 1);
        const Json sent = requests().first().json;
        // Comparing the dumps tells a number from a text: the customer's id goes out as 2, the
        // gender as "1".
        QCOMPARE(sent["customer_id"].dump(), Json(2).dump());
        QCOMPARE(sent["gender"].dump(), Json("1").dump());
        QCOMPARE(sent["sizes"]["k_size"].dump(), Json("47").dump());
        QCOMPARE(sent["sizes"]["l_size"].dump(), Json("150").dump());
        // A measurement of the other gender is sent as an empty text, not left out.
        QCOMPARE(sent["sizes"]["Chest"].dump(), Json("").dump());
        // The sleeve's fourth picture, as the light theme draws it, under its English title.
        QCOMPARE(sent["types"][2]["selected_child"]["img"].dump(), Json("app-assets/images/tailor/l-14.png").dump());
        QCOMPARE(sent["types"][2]["title"].dump(), Json("Sleeve type").dump());

        await(h.cubit.getSizes());
        const Size saved = h.cubit.sizes().last();
        QCOMPARE(*saved.name, QStringLiteral("Eid"));
        QCOMPARE(saved.partChoices, (QMap<int, int>{{2, 4}}));
    }

    void editsAnExistingSet()
    {
        Holder h;
        h.cartCustomer = customer(3, QStringLiteral("2"));
        await(h.cubit.getSizes());
        h.cubit.init(h.cubit.sizes().first());
        h.cubit.onChanged(2, QStringLiteral("95"));
        // With an id, finish() updates that set instead of adding one. The id is 3 here, hence the
        // path checked below.
        await(h.cubit.finish(h.cubit.sizes().first().serverId()));
        QCOMPARE(h.closed, 1);
        const auto sent = bo->requestsTo(sizesPath + QStringLiteral("/3"));
        QCOMPARE(sent.size(), 1);
        // This is the method the request stands for; the verb on the wire is POST with
        // _method=put, as the repository's test shows.
        QCOMPARE(sent[0].method, QStringLiteral("PUT"));
        QCOMPARE(sent[0].json["gender"].dump(), Json("2").dump());
        QCOMPARE(sent[0].json["sizes"]["Chest"].dump(), Json("95").dump());
        QCOMPARE(sent[0].json["sizes"]["k_size"].dump(), Json("").dump());
    }

    void refusedSaveKeepsTheDialogOpen()
    {
        Holder h;
        h.cubit.init();
        h.cubit.setName(QStringLiteral("Eid"));
        h.cubit.onChanged(1, QStringLiteral("40"));
        bo.answerNext(QStringLiteral("POST"), sizesPath, 422, Json{{"status", 0}, {"errors", Json::object()}});
        await(h.cubit.finish());
        QCOMPARE(h.closed, 0);
        QCOMPARE(h.notices, QStringList{"thereWasAnError"});
        // Must be off again after a failure, because finish() sends nothing while a save is
        // running.
        QVERIFY(!h.cubit.saving());
        QCOMPARE(h.cubit.name(), QStringLiteral("Eid"));
        QCOMPARE(h.cubit.sizeControllers().value(1), QStringLiteral("40"));
    }

    void deleteListsTheSetsAgain()
    {
        Holder h;
        await(h.cubit.getSizes());
        // Drops the states of the first listing, so that the comparison below holds the delete's
        // own states alone.
        h.states.clear();
        // The reload starts with the answer and is not awaited: held at the
        // back office, the delete still ends.
        bo->failNext(QStringLiteral("GET"), sizesPath, BackOffice::Fault{.kind = BackOffice::Fault::Kind::Hold});
        await(h.cubit.deleteSize(1));
        QCOMPARE(h.states, (QStringList{"DeleteSizeLoading", "SizesLoading", "DeleteSizeDone"}));
        // Polls, because the delete can end before the reload's request has arrived. The two are
        // the first listing and this reload; the delete itself goes to the set's own path.
        QTRY_COMPARE(bo->requestsTo(sizesPath).size(), 2); // the reload has reached the back office
        QCOMPARE(bo->releaseHeld(), 1);
        QTRY_COMPARE(h.cubit.state(), QStringLiteral("SizesDone"));
        QCOMPARE(namesOf(h.cubit.sizes()), QStringList{"Winter thobe"});
        QCOMPARE(bo->requestsTo(sizesPath).size(), 2);

        // A refused delete keeps the list as it is and says so.
        await(h.cubit.deleteSize(1));
        // Set 1 is already gone, so the back office refuses. The unchanged request count below
        // shows that a refused delete starts no reload.
        QCOMPARE(h.notices, QStringList{"thereWasAnError"});
        QCOMPARE(h.cubit.state(), QStringLiteral("DeleteSizeDone"));
        QCOMPARE(namesOf(h.cubit.sizes()), QStringList{"Winter thobe"});
        QCOMPARE(bo->requestsTo(sizesPath).size(), 2);
    }

    void aLateReplyForAnotherCustomerIsDropped()
    {
        Holder h;
        const QFuture<void> first = h.cubit.getSizes();
        h.cartCustomer = customer(3, QStringLiteral("2"));
        // No event loop is run between the two calls, so the list for customer 2 comes in when
        // customer 3 is already in the cart. Whichever reply is handled last, only customer 3's
        // set may remain.
        const QFuture<void> second = h.cubit.getSizes();
        await(first);
        await(second);
        QCOMPARE(namesOf(h.cubit.sizes()), QStringList{"Abaya"});
    }
};

// The guiless main gives an event loop without a window system, which is enough for the network
// replies awaited here.
QTEST_GUILESS_MAIN(TestSizesCubit)
#include "tst_sizes_cubit.moc"
