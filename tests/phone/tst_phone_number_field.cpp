/*
 * Drives PhoneNumberField the way a form does: type or set text, switch country, hand over new
 * options, and watch what comes back. Checks of a number finish later than the edit that started
 * them, so results arrive through callbacks while the event loop runs. CustomerForm collects them
 * as Report entries, and tests wait for a given count before comparing. Where silence is expected,
 * they wait a short while and then verify that the list is still empty.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "../shell/shell_fixture.h"
#include "core/utils/text_editing_controller.h"
#include "ui/widgets/form_field.h"
#include "core/utils/form_key.h"
#include "ui/widgets/phone_number_selector/providers/country_provider.h"
#include "ui/widgets/phone_number_selector/widgets/input_widget.h"
#include "ui/widgets/phone_number_selector/widgets/item.h"
#include "ui/widgets/phone_number_selector/widgets/selector_button.h"

namespace {

const QStringList kCustomerCountries{"EG", "SD", "BH", "AE", "KW", "OM", "IN", "YE", "PK", "BD", "SA", "QA", "PH"};

// One call of onNumberChanged. The valid flag starts as false and is filled in by the
// onNumberValidated call that follows.
struct Report
{
    QString iso;
    QString number;
    QString dialCode;
    bool valid;
};

// The customer form's use of the field: it keeps the ISO code of every
// report and rebuilds the field with a new initial number record.
struct CustomerForm
{
    // Declared first, so the shell exists before the window is built and is destroyed after it.
    std::unique_ptr<ShellFixture> shell = std::make_unique<ShellFixture>();
    QWidget window;
    TextEditingController controller;
    FormKey formKey;
    QString iso = QStringLiteral("SA");
    QList<Report> reports;
    QStringList submitted;
    // Owned by window as its Qt child; a test may delete it earlier, which also removes it from
    // the parent.
    PhoneNumberField *field = nullptr;

    explicit CustomerForm(std::optional<QString> initialNumber = std::nullopt)
    {
        window.resize(500, 100);
        field = new PhoneNumberField(options(initialNumber), &window);
        field->setGeometry(0, 0, 500, 60);
        window.show();
        // QVERIFY would by default only return from the constructor and let the test carry on with
        // a hidden window; throwing stops it.
        if (!QTest::qWaitForWindowExposed(&window))
            throw std::runtime_error("window not shown");
    }
    // Builds a fresh set of options from the current iso, so changing iso and calling rebuild is
    // how a test asks for another country.
    PhoneNumberFieldOptions options(std::optional<QString> number = std::nullopt)
    {
        PhoneNumberFieldOptions o;
        o.onNumberChanged = [this](const PhoneNumber &n) {
            // Storing the reported code means that the next rebuild carries the user's latest
            // choice. Absent parts are kept as empty strings.
            iso = n.isoCode.value_or(QString());
            reports << Report{iso, n.phoneNumber.value_or(QString()), n.dialCode.value_or(QString()), false};
        };
        // Relies on the number being reported before its verdict; with an empty list there would
        // be no last entry to write to.
        o.onNumberValidated = [this](bool valid) { reports.last().valid = valid; };
        o.onSubmitted = [this](const QString &text) { submitted << text; };
        o.validator = [](const QString &text) -> std::optional<QString> {
            // Accepts 9 to 11 characters: "501234567" (9) and "0501234567" (10) pass, "5" and an
            // empty field do not. The returned text is the error, and nullopt means accepted.
            if (text.size() < 9 || text.size() > 11)
                return QStringLiteral("invalidPhone");
            return std::nullopt;
        };
        o.controller = &controller;
        o.initialNumber = PhoneNumber(iso, number);
        o.allowedCountries = kCustomerCountries;
        o.formKey = &formKey;
        return o;
    }
    void rebuild() { field->setOptions(options()); }
    QLineEdit *edit() const { return field->textField()->lineEdit(); }
    // Waits until the n-th report has arrived.
    const Report &awaitReport(int n)
    {
        // Runs the event loop for up to 5 seconds, since reports cannot arrive without it. The
        // count n starts at 1, and more than n reports may already be there. Callers copy the
        // result, as a later append can move the list's storage.
        if (!QTest::qWaitFor([&] { return reports.size() >= n; }, 5000))
            throw std::runtime_error("no report");
        return reports.at(n - 1);
    }
};

} // namespace

class TestPhoneNumberField : public QObject
{
    Q_OBJECT
private slots:
    void startsWithInitialCountryAndFocus()
    {
        CustomerForm form;
        QCOMPARE(form.field->countries().size(), 13);
        QCOMPARE(form.field->selectedCountry()->alpha2Code, QStringLiteral("SA"));
        // Focus arrives through the event loop after the window is shown, hence the retry.
        QTRY_VERIFY(form.edit()->hasFocus());
        QApplication::setLayoutDirection(Qt::RightToLeft); // the Arabic interface
        QCOMPARE(form.field->textField()->textDirection(), Qt::LeftToRight);
        QCOMPARE(form.edit()->layoutDirection(), Qt::LeftToRight);
        // The direction applies to the whole application, so it is put back before other tests
        // run.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        // Gives a stray report time to arrive; checking at once would pass even if one were on its
        // way.
        QTest::qWait(20);
        QVERIFY(form.reports.isEmpty()); // no initial number: nothing to report
    }

    void reportsEveryEdit()
    {
        CustomerForm form;
        QTest::keyClicks(form.edit(), QStringLiteral("5"));
        const Report first = form.awaitReport(1);
        QCOMPARE(first.number, QStringLiteral("+9665"));
        QCOMPARE(first.dialCode, QStringLiteral("+966"));
        QVERIFY(!first.valid);

        QTest::keyClicks(form.edit(), QStringLiteral("01234567"));
        // One report per keystroke: the first digit and these eight make nine.
        form.awaitReport(9);
        QTRY_VERIFY(form.reports.size() == 9 && form.reports.last().valid); // reports follow completion order
        const Report full = form.reports.last();
        QCOMPARE(full.number, QStringLiteral("+966501234567"));
        QVERIFY(full.valid);
        QCOMPARE(form.controller.text(), QStringLiteral("501234567"));
        QVERIFY(form.formKey.validate());

        form.edit()->selectAll();
        QTest::keyClick(form.edit(), Qt::Key_Backspace);
        const Report cleared = form.awaitReport(10);
        // Clearing the text is an edit as well and reports the bare dial code, without a national
        // part.
        QCOMPARE(cleared.number, QStringLiteral("+966"));
        QVERIFY(!cleared.valid);
        QVERIFY(!form.formKey.validate());

        QTest::keyClicks(form.edit(), QStringLiteral("0501234567"));
        QTest::keyClick(form.edit(), Qt::Key_Return);
        // Submitting hands over the text as typed, with its leading zero, and not the
        // international form.
        QCOMPARE(form.submitted, QStringList({"0501234567"}));
    }

    void filtersInput_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Only 5, 0 and 1 survive. The next row types sixteen digits and keeps fifteen, and the
        // last one turns Arabic-Indic digits into ASCII ones.
        QTest::newRow("letters, blanks, plus") << "+a 5b0-1" << "501";
        QTest::newRow("16th digit refused") << "1234567890123456" << "123456789012345";
        QTest::newRow("arabic-indic digits") << QStringLiteral("٠٥٠١٢٣٤٥٦٧") << "0501234567";
    }
    void filtersInput()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        CustomerForm form;
        for (const QChar c : typed) { // keyClicks takes ASCII only
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(form.edit(), &press);
        }
        QCOMPARE(form.edit()->text(), kept);
        // The controller must follow the filtered text, not the raw keystrokes.
        QCOMPARE(form.controller.text(), kept);
    }

    // A number written in another form becomes the chosen country's
    // national number; what is not one keeps its digits, at most 15.
    void writtenNumbersBecomeNational_data()
    {
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        // The country prefix is replaced by the national trunk zero, so +966 50... becomes 050....
        // Qatar's numbers have no such zero, and +974 3312 3456 becomes 33123456.
        QTest::newRow("international") << "SA" << "+966 50 123 4567" << "0501234567";
        QTest::newRow("dialled abroad") << "SA" << "00966501234567" << "0501234567";
        QTest::newRow("dashes") << "SA" << "050-123-4567" << "0501234567";
        QTest::newRow("Qatar") << "QA" << "+974 3312 3456" << "33123456";
        // Two digits too many for a Saudi number, so nothing is converted: the plus and blanks go
        // and all 14 digits stay, prefix included.
        QTest::newRow("not a number of the country") << "SA" << "+966 50 123 4567 89" << "96650123456789";
        // Of the 17 digits the first 15 are kept.
        QTest::newRow("too long") << "SA" << "12345678901234567" << "123456789012345";
    }
    void writtenNumbersBecomeNational()
    {
        QFETCH(QString, iso);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        QString text = pasted;
        // Each formatter gets the result of the one before, so their order matters. The empty old
        // text stands for a paste into an empty field, and the region is passed as a function that
        // the formatters can ask.
        for (const auto &f : PhoneNumberField::phoneFormatters([iso] { return iso; }))
            text = f->format(QString(), text);
        QCOMPARE(text, kept);
    }

    void countrySwitchReportsAgain()
    {
        CustomerForm form;
        const QList<Country> offered = form.field->countries();
        // The result is dereferenced unchecked, which holds because EG is among
        // kCustomerCountries.
        const Country egypt = *std::find_if(offered.begin(), offered.end(),
                                            [](const Country &c) { return c.alpha2Code == "EG"; });
        form.field->onCountryChanged(egypt);
        // Switching the country reports even with no digits typed, so the form learns the new code
        // at once.
        const Report empty = form.awaitReport(1);
        QCOMPARE(empty.number, QStringLiteral("+20"));
        QCOMPARE(empty.iso, QStringLiteral("EG"));
        QVERIFY(!empty.valid);

        QTest::keyClicks(form.edit(), QStringLiteral("1001234567"));
        // The switch gave report 1 and the ten digits add ten more, which makes 11.
        QCOMPARE(form.awaitReport(11).number, QStringLiteral("+201001234567"));
        QVERIFY(form.reports.last().valid);
    }

    void rebuildsKeepOrMoveTheChoice()
    {
        CustomerForm form;
        const Country egypt = CountryProvider::getCountriesData({"EG"}).first();
        form.field->onCountryChanged(egypt);
        // Must come before the rebuild: this report sets form.iso to EG. Without it the new record
        // would still name SA.
        form.awaitReport(1);
        form.rebuild(); // new record for the chosen country: choice kept
        QCOMPARE(form.field->selectedCountry()->alpha2Code, QStringLiteral("EG"));

        form.iso = QStringLiteral("QA");
        form.rebuild(); // another offered country: the choice moves there
        QCOMPARE(form.field->selectedCountry()->alpha2Code, QStringLiteral("QA"));

        form.iso = QStringLiteral("US");
        form.rebuild(); // not offered: the first country
        // US is not on the allow-list, so the choice falls to BH, the first row in table order.
        QCOMPARE(form.field->selectedCountry()->alpha2Code, QStringLiteral("BH"));

        // Same record again: the list is rebuilt from the new allow-list, the choice stays.
        PhoneNumberFieldOptions same = form.options();
        same.initialNumber = PhoneNumberFieldOptions(form.options()).initialNumber;
        form.field->setOptions(same);
        // Copied from the options just applied, so the record is the same and only the allow-list
        // differs.
        PhoneNumberFieldOptions narrower = same;
        narrower.allowedCountries = {"SA"};
        form.field->setOptions(narrower);
        QCOMPARE(form.field->countries().size(), 1);
        // The choice moves only with a new record, so BH stays selected although the list now
        // holds SA alone.
        QCOMPARE(form.field->selectedCountry()->alpha2Code, QStringLiteral("BH"));
    }

    void showsAndReportsInitialNumber()
    {
        CustomerForm form(QStringLiteral("+966501234567"));
        const Report shown = form.awaitReport(1);
        // The dial code is stripped for display, while the report carries the full international
        // number.
        QCOMPARE(form.edit()->text(), QStringLiteral("501234567"));
        QCOMPARE(form.controller.text(), QStringLiteral("501234567"));
        QCOMPARE(shown.number, QStringLiteral("+966501234567"));
        QVERIFY(shown.valid);
    }

    void invalidInitialNumberIsNotShown()
    {
        // Too short for a Saudi number: it is neither shown nor reported.
        CustomerForm form(QStringLiteral("05012"));
        QTest::qWait(30);
        QVERIFY(form.edit()->text().isEmpty());
        QVERIFY(form.reports.isEmpty());
    }

    void callerTextStartsNoCheck()
    {
        CustomerForm form;
        // Text set by the caller reaches the line edit but counts as no user edit, so no report
        // follows.
        form.controller.setText(QStringLiteral("0501234567"));
        QCOMPARE(form.edit()->text(), QStringLiteral("0501234567"));
        QTest::qWait(30);
        QVERIFY(form.reports.isEmpty());
    }

    void removedFieldReportsNothing()
    {
        CustomerForm form;
        // Ten keystrokes start checks whose results are still due when the field is deleted.
        QTest::keyClicks(form.edit(), QStringLiteral("0501234567"));
        delete form.field; // checks are still under way
        form.field = nullptr;
        // Lets those checks finish with the field gone; a result still delivered would add a
        // report.
        QTest::qWait(50);
        QVERIFY(form.reports.isEmpty());
    }

    void noCheckWithoutDigitsOrRegion()
    {
        // Without digits or without a region there is nothing to parse, and the result is nullopt.
        // With both, 0501234567 in SA loses its leading zero and becomes +966501234567.
        QCOMPARE(await(PhoneNumberField::getParsedPhoneNumber(QString(), QStringLiteral("SA"))), std::nullopt);
        QCOMPARE(await(PhoneNumberField::getParsedPhoneNumber(QStringLiteral("0501234567"), QString())),
                 std::nullopt);
        QCOMPARE(await(PhoneNumberField::getParsedPhoneNumber(QStringLiteral("0501234567"), QStringLiteral("SA"))),
                 std::optional<QString>(QStringLiteral("+966501234567")));
    }
};

QTEST_MAIN(TestPhoneNumberField)
#include "tst_phone_number_field.moc"
