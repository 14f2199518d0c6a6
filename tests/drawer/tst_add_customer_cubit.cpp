/*
 * Drives AddCustomerCubit through its text controllers against the back office that the shared
 * fixture starts for each test. A test fills the form, awaits checkCustomer() when the machine is
 * online, saves, and then compares the form's state, the back office's own records and the notices
 * gathered in bo.shown. Online, checkDone() stays false until a check has succeeded; offline it is
 * true at once, so the offline tests go straight to the save. Connectivity and the session's init
 * data are shared by the objects of a test, so each is set before the step that depends on it.
 */
#include <QSignalSpy>
#include <QTest>

#include "entry_form_fixture.h"
#include "core/cubit/home/drawer/add_customer_cubit.h"
#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/repository/customers_repository.h"
#include "core/utils/text_editing_controller.h"
#include "core/session/session.h"

namespace {

// All three fields are written on each call, so leaving out enName empties the English name
// instead of keeping an earlier one.
void fill(AddCustomerCubit &form, const QString &arName, const QString &phone, const QString &enName = {})
{
    form.controller(AddCustomerCubit::arNameField)->setText(arName);
    form.controller(AddCustomerCubit::phoneField)->setText(phone);
    form.controller(AddCustomerCubit::enNameField)->setText(enName);
}

// Binds the shared helper to this form's loading state. The leading :: picks the fixture's
// three-argument version, which this overload hides from ordinary lookup inside the namespace. The
// result is false if the form is still loading after 15 seconds.
bool saveEnds(AddCustomerCubit &form, QFuture<void> save)
{
    return ::saveEnds(form, save, QStringLiteral("AddCustomerLoading"));
}

} // namespace

// The add-customer form's holder against the TLS back office: the phone
// check, the refusals, adding, updating, the back office's refusal, the
// offline save uploaded later, and the right checked where the save runs.
class TestAddCustomerCubit : public QObject
{
    Q_OBJECT
    EntryFormFixture bo;

    // Null when no record has the phone. The pointer leads into the back office's live list, so
    // look the record up again after a save that may grow the list.
    const Json *customerWithPhone(const std::string &phone) { return bo.record(QStringLiteral("customers"), "phone", phone); }

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each test function and each data row, so a row of
    // refusals() starts with the fixture newly started and online.
    void init() { bo.start(); }
    // Runs after a failed test too. stop() sets the machine online again, so a test that went
    // offline does not leave the next one offline.
    void cleanup() { bo.stop(); }

    // Record 1 is the customer whose phone the form looks up, so it is edited before the check: a
    // lower-case country code and a tax number held as a number. The form has to turn them into
    // "EG" and a string of digits.
    void checkFillsTheFormFromAKnownPhone()
    {
        bo->data(QStringLiteral("customers"))[1]["country"] = Json{{"code", "eg"}};
        bo->data(QStringLiteral("customers"))[1]["tax_number"] = 300000000000003LL;
        AddCustomerCubit form{bo.session};
        QVERIFY(!form.checkDone()); // online: only the phone is open until checked
        // The spaces around the number test the trimming: the record is still found, and the field
        // itself ends up without them.
        form.controller(AddCustomerCubit::phoneField)->setText(QStringLiteral(" 0597416146 "));
        // Attached after the phone is typed, so the three states counted below come from the check
        // alone. The country changes between loading and done, so whoever reacts to
        // CheckCustomerDone already sees the new iso().
        QSignalSpy states(&form, &Cubit::stateChanged);
        await(form.checkCustomer());
        QTRY_VERIFY(form.checkDone());
        QCOMPARE(states.size(), 3);
        QCOMPARE(states.at(0).at(0).toString(), QStringLiteral("CheckCustomerLoading"));
        QCOMPARE(states.at(1).at(0).toString(), QStringLiteral("ChangeISO"));
        QCOMPARE(states.at(2).at(0).toString(), QStringLiteral("CheckCustomerDone"));
        QCOMPARE(form.iso(), QStringLiteral("EG"));
        QCOMPARE(form.controller(AddCustomerCubit::phoneField)->text(), QStringLiteral("0597416146"));
        QCOMPARE(form.controller(AddCustomerCubit::taxNumberField)->text(), QStringLiteral("300000000000003"));
        QVERIFY(!form.controller(AddCustomerCubit::arNameField)->text().isEmpty());

        // An unknown number keeps what was typed and opens the form for a new customer.
        AddCustomerCubit fresh{bo.session};
        fill(fresh, QStringLiteral("سالم"), QStringLiteral("0511111111"));
        await(fresh.checkCustomer());
        QTRY_VERIFY(fresh.checkDone());
        QCOMPARE(fresh.controller(AddCustomerCubit::arNameField)->text(), QStringLiteral("سالم"));
        QCOMPARE(fresh.iso(), QStringLiteral("SA"));
    }

    // A dropped connection must leave checkDone() false, since the form does not yet know whether
    // the phone belongs to a customer.
    void failedCheckIsToldAndCanBeRepeated()
    {
        AddCustomerCubit form{bo.session};
        fill(form, QString(), QStringLiteral("0597416146"));
        bo.dropNext(QStringLiteral("POST"), QStringLiteral("/api/check-customer"));
        await(form.checkCustomer());
        QTRY_COMPARE(form.state(), QStringLiteral("CheckCustomerFailed"));
        QVERIFY(!form.checkDone());
        QVERIFY(bo.shown.contains({QStringLiteral("toast"), QStringLiteral("checkCustomerFailed")}));
        // Removes any fault still waiting, so that the repeated check gets a real answer.
        bo->clearFaults();
        await(form.checkCustomer());
        QTRY_VERIFY(form.checkDone());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("arName");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<int>("failing");
        QTest::newRow("no Arabic name") << "" << "0512345678" << int(AddCustomerCubit::arNameField);
        // Here the phone is bad as well, so the row passes only if the name is looked at before
        // the phone.
        QTest::newRow("the name is checked first") << "" << "05" << int(AddCustomerCubit::arNameField);
        QTest::newRow("phone too short") << "سالم" << "05123456" << int(AddCustomerCubit::phoneField);
        // Eight digits above and twelve here lie on either side of the ten-digit numbers that the
        // other tests save.
        QTest::newRow("phone too long") << "سالم" << "051234567890" << int(AddCustomerCubit::phoneField);
    }
    // Each row is tried twice: firstInvalidField() must name the expected field, and addCustomer()
    // must then stop before it emits a state or stores a record.
    void refusals()
    {
        QFETCH(QString, arName);
        QFETCH(QString, phone);
        QFETCH(int, failing);
        AddCustomerCubit form{bo.session};
        fill(form, arName, phone);
        QCOMPARE(form.firstInvalidField(), std::optional<int>(failing));
        const qsizetype before = bo->data(QStringLiteral("customers")).size();
        QSignalSpy states(&form, &Cubit::stateChanged);
        await(form.addCustomer());
        QCOMPARE(states.size(), 0); // no request, no state
        // The JSON size is a size_t and QCOMPARE wants both sides of one type, hence the cast.
        QCOMPARE(qsizetype(bo->data(QStringLiteral("customers")).size()), before);
    }

    // The phone is typed as ٠٥٥٥١٢٣٤٥٦ and must reach the back office as 0555123456; the country
    // is chosen as "ae" and must be stored as "AE".
    void addsANewCustomerWithArabicIndicDigits()
    {
        AddCustomerCubit form{bo.session};
        InvoiceCubit cart{bo.session};
        // There is no drawer here, so no screen change is tested; the cart is passed because its
        // customer list has to follow the save.
        form.init(nullptr, &cart);
        fill(form, QStringLiteral("سالم"), QStringLiteral("٠٥٥٥١٢٣٤٥٦"), QStringLiteral("Salem"));
        // Chosen before the check. The number is unknown, so the check has no country to fill in
        // and this choice must survive until the save.
        form.changeISO(QStringLiteral("ae"));
        await(form.checkCustomer());
        QTRY_VERIFY(form.checkDone());
        QVERIFY(saveEnds(form, form.addCustomer()));
        QCOMPARE(form.state(), QStringLiteral("AddCustomerSuccess"));
        const Json *added = customerWithPhone("0555123456");
        QVERIFY(added);
        QCOMPARE(dumped((*added)["ar_name"]), dumped(Json("سالم")));
        QCOMPARE(dumped((*added)["country"]["code"]), dumped(Json("AE")));
        // The form starts again for the next customer, in check mode, Saudi Arabia.
        QVERIFY(!form.checkDone());
        QCOMPARE(form.iso(), QStringLiteral("SA"));
        QVERIFY(form.controller(AddCustomerCubit::phoneField)->text().isEmpty());
        QVERIFY(bo.shown.contains({QStringLiteral("toast"), QStringLiteral("customerAdded")}));
        // The cart's customer list is reloaded and holds the new customer.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(cart.customers().begin(), cart.customers().end(),
                                             [](const Customer &c) { return c.phone == QStringLiteral("0555123456"); }),
                                 15000);
    }

    // The same addCustomer() call updates when the phone belongs to a known customer: the number
    // of records stays the same and only the edited record is read back.
    void updatesAKnownCustomer()
    {
        AddCustomerCubit form{bo.session};
        form.controller(AddCustomerCubit::phoneField)->setText(QStringLiteral("0597416146"));
        await(form.checkCustomer());
        QTRY_VERIFY(form.checkDone());
        const qsizetype before = bo->data(QStringLiteral("customers")).size();
        // Typed after the check, because the check fills the form from the record it finds.
        form.controller(AddCustomerCubit::enAddressField)->setText(QStringLiteral("King Fahd Road"));
        QVERIFY(saveEnds(form, form.addCustomer()));
        QCOMPARE(form.state(), QStringLiteral("AddCustomerSuccess"));
        QCOMPARE(qsizetype(bo->data(QStringLiteral("customers")).size()), before);
        QCOMPARE(dumped((*customerWithPhone("0597416146"))["en_address"]), dumped(Json("King Fahd Road")));
    }

    void backOfficeRefusalKeepsTheForm()
    {
        AddCustomerCubit form{bo.session};
        fill(form, QStringLiteral("سالم"), QStringLiteral("0512345678"));
        // Two fields are wrong at once, a tax number of five digits and an email without an @, so
        // that the notice has two lines to join.
        form.controller(AddCustomerCubit::taxNumberField)->setText(QStringLiteral("12345"));
        form.controller(AddCustomerCubit::emailField)->setText(QStringLiteral("salem.example"));
        await(form.checkCustomer());
        QTRY_VERIFY(form.checkDone());
        QVERIFY(saveEnds(form, form.addCustomer()));
        QCOMPARE(form.state(), QStringLiteral("AddCustomerError"));
        // One notice, one line per refused field, in the reply's order.
        QVERIFY(bo.shown.contains({QStringLiteral("toast"),
                                   QStringLiteral("[The tax number must be 15 digits starting and ending with 3.]\n"
                                                  "[The email must be a valid email address.]")}));
        QCOMPARE(form.controller(AddCustomerCubit::arNameField)->text(), QStringLiteral("سالم"));
        QVERIFY(form.checkDone());

        // A server error is a dialog, the form kept too.
        bo.answerNext(QStringLiteral("POST"), QStringLiteral("/app/customers"), 500, Json{{"message", "down"}});
        // With the two refused fields emptied, the prepared 500 is the only thing left to make
        // this save fail.
        form.controller(AddCustomerCubit::taxNumberField)->clear();
        form.controller(AddCustomerCubit::emailField)->clear();
        QVERIFY(saveEnds(form, form.addCustomer()));
        QCOMPARE(form.state(), QStringLiteral("AddCustomerError"));
        QVERIFY(bo.shown.contains({QStringLiteral("errorDialog"), QStringLiteral("thereWasAnError")}));
        QCOMPARE(form.controller(AddCustomerCubit::phoneField)->text(), QStringLiteral("0512345678"));
    }

    void offlineSaveIsKeptAndUploadedLater()
    {
        // Has to come before the form is built and init() runs, since the form opens without a
        // check only when the machine is offline.
        setOnline(false);
        DrawerCubit drawer{bo.session};
        // Leaves the sales screen first, so that finding homeBodyScreen after the save shows that
        // the save itself switched back.
        QVERIFY(drawer.changeScreen(DrawerCubit::addCustomerScreen, 10));
        InvoiceCubit cart{bo.session};
        AddCustomerCubit form{bo.session};
        form.init(&drawer, &cart);
        QVERIFY(form.checkDone()); // no check offline: the form is open at once
        fill(form, QStringLiteral("نورة"), QStringLiteral("٠٥٠٩٨٧٦٥٤٣"));
        QVERIFY(saveEnds(form, form.addCustomer()));
        QCOMPARE(form.state(), QStringLiteral("AddCustomerSuccess"));
        QVERIFY(!customerWithPhone("0509876543"));
        // Kept on this machine, the cart's customer at once, and back to the sales screen.
        CustomersRepository customers{bo.session};
        // This repository is a new object, so the customer it reports was kept through the session
        // and not just inside the form.
        QCOMPARE(customers.pendingCustomers().size(), 1);
        QCOMPARE(customers.getCachedCustomers()->last().phone, std::optional<QString>(QStringLiteral("0509876543")));
        QTRY_COMPARE(cart.selectedCustomer().phone, std::optional<QString>(QStringLiteral("0509876543")));
        QCOMPARE(drawer.screenIndex(), int(DrawerCubit::homeBodyScreen));

        // Back online, the next load of the customers uploads it.
        setOnline(true);
        const CustomersReply reply = await(customers.getCustomers());
        QCOMPARE(reply.reply.status, 200);
        QVERIFY(customerWithPhone("0509876543"));
        QVERIFY(customers.pendingCustomers().isEmpty());
    }

    void rightIsCheckedWhereTheSaveRuns()
    {
        // A copy, so the back office's own init data stays as it was and only the session sees the
        // changed right.
        Json init = bo->data(QStringLiteral("init_data"));
        init["user_settings"]["cannot_add_customer"] = true;
        bo.session.setInit(Init::fromJson(init));
        setOnline(false); // the save path needs no check
        AddCustomerCubit form{bo.session};
        // Name and phone are valid and the form is open, which leaves the missing right as the
        // only ground for refusal.
        fill(form, QStringLiteral("سالم"), QStringLiteral("0512345678"));
        QVERIFY(form.checkDone());
        QSignalSpy states(&form, &Cubit::stateChanged);
        await(form.addCustomer());
        QCOMPARE(states.size(), 0);
        QVERIFY(bo.shown.contains({QStringLiteral("toast"), QStringLiteral("no_access")}));
        // The right also guards the offline path: nothing may be queued for a later upload.
        QVERIFY(CustomersRepository(bo.session).pendingCustomers().isEmpty());

        // With no start-up data at all nobody's right is known: refused too.
        bo.session.setInit(std::nullopt);
        await(form.addCustomer());
        QCOMPARE(states.size(), 0);
        QVERIFY(CustomersRepository(bo.session).pendingCustomers().isEmpty());
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestAddCustomerCubit)
#include "tst_add_customer_cubit.moc"
