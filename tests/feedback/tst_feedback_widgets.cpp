/*
 * Exercises pop-up notices, date, name and colour formatting, the form field and a few small
 * widgets inside a live test window. Before each test function or data row a fresh session and an
 * English window are built, and both are torn down afterwards, window first. Tests that depend on
 * the language build a second window over the same session. Expected values are mostly read back
 * from the widgets through accessors such as the resting geometry or the shown text. Work a widget
 * puts off needs a turn of the event loop before it can be checked.
 */
#include <QApplication>
#include "core/session/session.h"
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <ctime>
#include <memory>

#include "ui/resources/input_fill.h"
#include "core/helpers/app_name.h"
#include "feedback_fixture.h"
#include "ui/helper/app_date_formatter.h"
#include "ui/helper/app_feedback.h"
#include "ui/helper/app_snack_bar.h"
#include "ui/helper/app_toast.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_fonts.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/hex_color.h"
#include "ui/screens/auth/login/login_screen.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_card.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/form_field.h"
#include "core/utils/form_key.h"
#include "ui/widgets/network_error_screen.h"
#include "ui/widgets/number_input_filter.h"
#include "ui/widgets/plain_label.h"

using namespace size_literals;

class TestFeedbackWidgets : public QObject
{
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx;
    // Declared after the fixture because the window is built on the fixture's session: members are
    // destroyed in reverse order, so the window goes first even without cleanup().
    std::unique_ptr<FeedbackWindow> w;

    // Replaces the current window. The new one is fully built before the assignment destroys the
    // old one, so pointers taken from the old window must not be used after this call.
    void open(const QString &language) { w = std::make_unique<FeedbackWindow>(fx->session, language); }
    // Enters the text as one edit at the cursor (as a paste or an input
    // method does), in any script.
    static void enter(QWidget *editor, const QString &text)
    {
        // Key code 0 with a text makes the line edit insert the whole string in one step.
        // QTest::keyClicks would send one event per character and so run the filter on each
        // partial text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QCoreApplication::sendEvent(editor, &press);
    }
    static void settle()
    {
        // Two passes, because work handled in the first, such as showing a bar, can queue more
        // work that may not run until the second.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Local time in a fixed zone without daylight saving (UTC+3).
        qputenv("TZ", "Asia/Riyadh");
        // Makes the C library read the changed TZ. The formatter rows depend on it: 12:30:45Z has
        // to come out as 15:30:45 local time.
        tzset();
    }
    // Runs before each data row as well as each plain test, so no row sees notices or routes left
    // by the one before.
    void init()
    {
        fx = std::make_unique<ShellFixture>();
        open("en");
    }
    void cleanup()
    {
        // The window goes before the session it was built on.
        w.reset();
        fx.reset();
    }

    // Notices.

    void toastTranslatesOrShowsTheMessageAsItCame_data()
    {
        // The first two rows pass a translation key and expect its text in the window's language.
        // The other two pass text that is no key and expect it back unchanged.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("key en") << "en" << "invoiceSaved" << "The invoice has been saved";
        QTest::newRow("key ar") << "ar" << "invoiceSaved" << "تم حفظ الفاتورة";
        QTest::newRow("server message") << "en" << "Coupon expired" << "Coupon expired";
        QTest::newRow("markup stays text") << "ar" << "<b>x</b> <img src='y'>" << "<b>x</b> <img src='y'>";
    }
    void toastTranslatesOrShowsTheMessageAsItCame()
    {
        QFETCH(QString, language);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        open(language);
        // The future is already finished on return, so a caller that waits on it is not held up
        // for the seconds the notice stays on screen.
        QFuture<void> done = AppToast::toast(message, w->page);
        QVERIFY(done.isFinished());
        QVERIFY(w->bars().isEmpty()); // on the next turn of the loop, not within the caller's step
        settle();
        QCOMPARE(w->barTexts(), QStringList{shown});
        FloatingBar *bar = w->bars().first();
        QCOMPARE(bar->options().background, AppColors::yellow());
        // Left to right in the Arabic rows too: the bar does not take over the direction of the
        // page.
        QCOMPARE(bar->layoutDirection(), Qt::LeftToRight);
        // Plain text format is what keeps the tags of the markup row visible as characters instead
        // of being rendered.
        QCOMPARE(bar->findChild<PlainLabel *>()->textFormat(), Qt::PlainText);
    }

    void toastIsNoWiderThanTwoFifthsAndGoesAway()
    {
        // 492 characters, far more than fits on one line, so the width limit has to come from
        // wrapping or cutting and not from a short text.
        AppToast::toast(QString("A very long message from the back office ").repeated(12), w->page);
        AppToast::toast("invoiceSaved"); // through the navigator, independent of the first
        settle();
        QCOMPARE(w->bars().size(), 2);
        // Dividing by 2.5 gives two fifths: a window 1000 px wide allows a bar of 400 px.
        const int limit = int(w->window->width() / 2.5);
        for (FloatingBar *bar : w->bars()) {
            QVERIFY2(bar->restingGeometry().width() <= limit, qPrintable(QString::number(bar->width())));
            // The resting geometry is where the bar will end up. Its current geometry is still
            // moving at this point, since the slide-in takes a second.
            QVERIFY(bar->restingGeometry().bottom() < w->window->height());
        }
        // Two notices at once are both readable: the second rests above the first.
        QVERIFY(!w->bars()[0]->restingGeometry().intersects(w->bars()[1]->restingGeometry()));
        // 1 s in, 2 s shown, 1 s out, then gone.
        QTRY_VERIFY_WITH_TIMEOUT(w->bars().isEmpty(), 6000);
    }

    void noticeSinkShowsAToast()
    {
        AppFeedback::noticeSink()("synced");
        settle();
        // The comparison is exact, so the trailing space of the translated text counts.
        QCOMPARE(w->barTexts(), QStringList{"Uploaded "});
    }

    void barsCanBeSwipedAway()
    {
        FloatingBar *bar = AppToast::showBar("invoiceSaved", w->page);
        // Waits out the slide-in plus a small margin, so that the bar stands still and the points
        // computed from it match what the mouse events hit.
        QTest::qWait(AppToast::slideMs + 50);
        const QPoint start = bar->rect().center();
        QTest::mousePress(bar, Qt::LeftButton, {}, start);
        // Built by hand so that the move reports the left button as held, which is what makes it a
        // drag. It travels one full bar width to the right.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(bar->width(), 0)),
                         QPointF(bar->mapToGlobal(start + QPoint(bar->width(), 0))), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, start + QPoint(bar->width(), 0));
        QTRY_VERIFY_WITH_TIMEOUT(w->bars().isEmpty(), 1000); // long before its 2 s are up
    }

    void aNoticeComesDownWhenTheOneBelowGoes()
    {
        // A bar lifted over another does not stay up there, over the
        // middle of the window (and a dialog's buttons), once that one goes.
        FloatingBar *first = AppToast::showBar("invoiceSaved", w->page);
        FloatingBar *second = AppToast::showBar("synced", w->page);
        // Taken before the first bar leaves: this is the lowest place, which the second bar has to
        // inherit.
        const QRect low = first->restingGeometry();
        QVERIFY(second->restingGeometry().bottom() < low.top());
        QTest::qWait(AppToast::slideMs + 50);
        first->swipeAway(1);
        // The resting place changes at once, within the swipeAway() call, while the visible bar
        // needs time to slide there. Hence a direct check here and a waiting one for the actual
        // geometry.
        QCOMPARE(second->restingGeometry().bottom(), low.bottom());
        QTRY_COMPARE_WITH_TIMEOUT(second->geometry().bottom(), low.bottom(), 1000);
    }

    void manyNoticesStayBelowTheTopQuarter()
    {
        // Unknown barcodes scanned in a row: each says so, and the pile of
        // notices climbed over the cart and out of the window at the top.
        // The oldest give way instead; the newest is always shown.
        const int quarter = w->window->height() / 4;
        // No event loop turn happens inside the loop, so the limits must hold straight after each
        // showBar(), without help from timers. All bars are checked again each time, since a new
        // one can move the older ones.
        for (int i = 1; i <= 15; ++i) {
            FloatingBar *newest = AppToast::showBar(QStringLiteral("Barcode %1 not found").arg(i), w->page);
            for (FloatingBar *bar : w->bars())
                QVERIFY2(bar->restingGeometry().top() >= quarter && bar->restingGeometry().bottom() < w->window->height(),
                         qPrintable(bar->text()));
            QVERIFY(newest->isVisible());
        }
        // Waits just for the count to drop below 15, not for the pile to empty.
        QTRY_VERIFY_WITH_TIMEOUT(w->bars().size() < 15, 5000);
    }

    void aNoticeDrawsItsWholeText_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }
    void aNoticeDrawsItsWholeText()
    {
        // With the program's own fonts, "kept on this machine" in Arabic was
        // drawn wider than its label and lost the end of its first line.
        QFETCH(QString, language);
        // Fonts are loaded and set before the window is opened, so its widgets are measured with
        // them from the start. The application font is global and is not reset by cleanup().
        AppFonts::load();
        QApplication::setFont(AppTextStyles::regular_12().font());
        open(language);
        FloatingBar *bar = AppToast::showBar("invoiceKeptWillUpload", w->page);
        QTest::qWait(AppToast::slideMs + 50);
        const QLabel *label = bar->findChild<QLabel *>();
        const QImage shot = bar->grab().toImage();
        // A pixel near the left edge at half height, outside the text, gives the background colour
        // to compare against.
        const QColor paper = shot.pixelColor(4, shot.height() / 2);
        // Tells whether a pixel column of the label holds any text. Lightness runs from 0 to 255,
        // and a difference above 60 counts as ink: on a background of 128, anything below 68 or
        // above 188.
        auto inkAt = [&](int x) {
            for (int y = label->y(); y < label->geometry().bottom(); ++y) {
                const QColor c = shot.pixelColor(x, y);
                if (std::abs(c.lightness() - paper.lightness()) > 60)
                    return true;
            }
            return false;
        };
        // Ink on the column where the lines end is a line cut by the edge.
        const bool rightToLeft = label->text().isRightToLeft();
        // Arabic lines end at the left edge of the label, English ones at the right. The side
        // follows the text itself, not the window's language.
        QVERIFY(!inkAt(rightToLeft ? label->x() : label->geometry().right()));
    }

    void signInBarSitsAtTheStartThird_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("right");
        QTest::newRow("en: bottom left") << "en" << false;
        QTest::newRow("ar: bottom right") << "ar" << true;
    }
    void signInBarSitsAtTheStartThird()
    {
        QFETCH(QString, language);
        QFETCH(bool, right);
        open(language);
        FloatingBar *bar = AppSnackBar::showSnackBar(w->page);
        QCOMPARE(bar->text(), AppText::translate(w->page, "login_fail"));
        QCOMPARE(bar->options().background, AppColors::red());
        const QRect at = bar->restingGeometry();
        // The start side is the left in English and the right in Arabic. With a 1000 px window a
        // third is 333, so the Arabic bar may not begin before x = 667.
        const int third = w->window->width() / 3;
        QVERIFY(at.width() <= third);
        if (right)
            QVERIFY(at.left() >= w->window->width() - third);
        else
            QVERIFY(at.right() <= third);
        QVERIFY(at.bottom() < w->window->height());
    }

    // Formatters.

    void getDateInUnitedStatesEnglish_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("jms");
        QTest::addColumn<QString>("shown");
        // The jms flag appends the time with seconds to the date pattern. 12:30:45 UTC plus three
        // hours is 15:30:45, shown as 3:30:45 PM.
        QTest::newRow("UTC to local") << "2024-01-05T12:30:45Z" << "yMd" << true << "1/5/2024 3:30:45 PM";
        QTest::newRow("microseconds") << "2024-01-05T12:30:45.123456Z" << "yMd" << true << "1/5/2024 3:30:45 PM";
        // Without a zone suffix the time is taken as local already, so nothing is added.
        QTest::newRow("local as written") << "2024-01-05 09:05:07" << "yMd" << true << "1/5/2024 9:05:07 AM";
        QTest::newRow("offset") << "2024-12-31T23:59:59+03:00" << "yMd" << true << "12/31/2024 11:59:59 PM";
        // 21:00 UTC is midnight in UTC+3, so the day moves on too: the conversion must come before
        // the date is formatted.
        QTest::newRow("next local day") << "2024-01-05T21:00:00Z" << "yMd" << true << "1/6/2024 12:00:00 AM";
        QTest::newRow("date only") << "2024-01-05" << "yMd" << true << "1/5/2024 12:00:00 AM";
        QTest::newRow("without time") << "2024-01-05T12:30:45Z" << "yMd" << false << "1/5/2024";
        QTest::newRow("kitchen ticket") << "2024-01-05T12:30:45Z" << "EEE, M/d/y" << true << "Fri, 1/5/2024 3:30:45 PM";
        // This pattern asks for a time by itself, so the flag is off and neither date nor seconds
        // appear.
        QTest::newRow("preview time") << "2024-01-05T12:30:45Z" << "jm" << false << "3:30 PM";
        QTest::newRow("unreadable shown as received") << "05/01/2024" << "yMd" << true << "05/01/2024";
        QTest::newRow("impossible date shown as received") << "2024-13-40 10:00:00" << "yMd" << true << "2024-13-40 10:00:00";
        QTest::newRow("empty") << "" << "yMd" << true << "";
    }
    void getDateInUnitedStatesEnglish()
    {
        QFETCH(QString, date);
        QFETCH(QString, format);
        QFETCH(bool, jms);
        QFETCH(QString, shown);
        // The same in both interface languages.
        for (const char *language : {"en", "ar"}) {
            // getDate() is given no language, so the session is the place it could pick one up
            // from. Both values must lead to the same text.
            fx->session.language = language;
            QCOMPARE(AppDateFormatter::getDate(date, format, jms), shown);
        }
    }

    void getDateOfNoDateIsEmpty()
    {
        // No value at all gives an empty text, like the empty string in the rows above, with the
        // default arguments as well as explicit ones.
        QCOMPARE(AppDateFormatter::getDate(std::nullopt), QString());
        QCOMPARE(AppDateFormatter::getDate(std::nullopt, "yMd", false), QString());
    }

    void appNamePicksByLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<std::optional<QString>>("arabic");
        QTest::addColumn<std::optional<QString>>("english");
        QTest::addColumn<QString>("shown");
        // A missing name, as distinct from an empty one: a missing name falls back to the other
        // language, while an empty English name is kept and shown as "". With both missing, a
        // fixed text in the chosen language is used.
        const std::optional<QString> none;
        QTest::newRow("en both") << "en" << std::optional<QString>("قهوة") << std::optional<QString>("Coffee") << "Coffee";
        QTest::newRow("en no English") << "en" << std::optional<QString>("قهوة") << none << "قهوة";
        QTest::newRow("en none") << "en" << none << none << "No Name Found";
        QTest::newRow("en empty English kept") << "en" << std::optional<QString>("قهوة") << std::optional<QString>("") << "";
        QTest::newRow("ar both") << "ar" << std::optional<QString>("قهوة") << std::optional<QString>("Coffee") << "قهوة";
        QTest::newRow("ar no Arabic") << "ar" << none << std::optional<QString>("Coffee") << "Coffee";
        QTest::newRow("ar none") << "ar" << none << none << "لا يوجد اسم";
        // An empty language code is treated as Arabic.
        QTest::newRow("no language yet") << "" << none << none << "لا يوجد اسم";
    }
    void appNamePicksByLanguage()
    {
        QFETCH(QString, language);
        QFETCH(std::optional<QString>, arabic);
        QFETCH(std::optional<QString>, english);
        QFETCH(QString, shown);
        QCOMPARE(AppName::translate(arabic, english, language), shown);
    }

    void colourFromTheBackOfficeFallsBack()
    {
        const QColor theme = themeOf().primaryColor;
        QCOMPARE(HexColor::orFallback(QStringLiteral("#6395F8"), theme), QColor(0x63, 0x95, 0xF8));
        // The hash is optional, and with eight digits the first two are the opacity: 80 FF 00 00
        // is red at alpha 0x80.
        QCOMPARE(HexColor::orFallback(QStringLiteral("80FF0000"), theme), QColor(255, 0, 0, 0x80));
        // A word, an empty text, a digit outside the hex range, too many digits and no value at
        // all each have to give the theme colour.
        for (const std::optional<QString> &bad : {std::optional<QString>("red"), std::optional<QString>(""),
                                                  std::optional<QString>("#12345G"),
                                                  std::optional<QString>("#1234567890"), std::optional<QString>()})
            QCOMPARE(HexColor::orFallback(bad, theme), theme);
    }

    // The text field.

    void numberFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("letter after digits") << "12a" << "12";
        // Text entered in one go is cut at the first character that does not fit, so what follows
        // the second point is lost too.
        QTest::newRow("second point") << "12.5.3" << "12.5";
        QTest::newRow("leading point") << ".5" << "";
        QTest::newRow("leading minus") << "-12" << "";
        // A trailing point stays, otherwise nobody could type the decimals after it.
        QTest::newRow("trailing point") << "12." << "12.";
        QTest::newRow("decimals") << "0.50" << "0.50";
        QTest::newRow("letters") << "abc" << "";
        QTest::newRow("other digits") << "١٢" << "";
    }
    void numberFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(NumberInputFilter::keepNumber(typed), kept);
        // Entered into a field on the plain number keyboard.
        QString changed;
        // The callback writes to a local by reference. That local is declared before the field, so
        // it outlives it.
        std::unique_ptr<AppFormField> field(formField(
            w->page, FormFieldOptions{.keyboardType = TextInputType::number(),
                                      .onChanged = [&](const QString &t) { changed = t; }}));
        field->show();
        enter(field->lineEdit(), typed);
        QCOMPARE(field->text(), kept);
        QCOMPARE(changed, kept); // listeners only ever see the kept text
    }

    void pointOrMinusTypedAtTheStartClearsTheField_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("point") << ".";
        QTest::newRow("minus") << "-";
    }
    void pointOrMinusTypedAtTheStartClearsTheField()
    {
        QFETCH(QString, key);
        std::unique_ptr<AppFormField> field(formField(w->page, FormFieldOptions{.keyboardType = TextInputType::number()}));
        field->show();
        QTest::keyClicks(field->lineEdit(), "125");
        QCOMPARE(field->text(), QStringLiteral("125"));
        // With the cursor at the start the next key makes ".125" or "-125". The filter reads the
        // whole text from its first character, finds no number there and leaves nothing.
        field->lineEdit()->setCursorPosition(0);
        QTest::keyClicks(field->lineEdit(), key);
        QCOMPARE(field->text(), QString());
        // Typed key by key, a second point is dropped and digits go on.
        QTest::keyClicks(field->lineEdit(), "12.5.3");
        // After "12.5" the second point is refused by itself, and the 3 then joins the text. The
        // same string entered as one edit stops at "12.5".
        QCOMPARE(field->text(), QStringLiteral("12.53"));
    }

    void numberFilterOnlyForThePlainNumberKeyboard_data()
    {
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<FormFieldOptions>("options");
        QTest::newRow("plain number") << true << FormFieldOptions{.keyboardType = TextInputType::number()};
        // The two arguments are signed, then decimal. Setting either one turns the filter off.
        QTest::newRow("decimal") << false << FormFieldOptions{.keyboardType = TextInputType::number(false, true)};
        QTest::newRow("signed") << false << FormFieldOptions{.keyboardType = TextInputType::number(true)};
        // Even an empty set of formatters counts as given and replaces the built-in filter.
        QTest::newRow("formatters given") << false
                                          << FormFieldOptions{.formatters = TextInputFormatters{},
                                                              .keyboardType = TextInputType::number()};
        QTest::newRow("text") << false << FormFieldOptions{};
    }
    void numberFilterOnlyForThePlainNumberKeyboard()
    {
        QFETCH(bool, filtered);
        QFETCH(FormFieldOptions, options);
        std::unique_ptr<AppFormField> field(formField(nullptr, options));
        QTest::keyClicks(field->lineEdit(), "12a");
        // The letter is the telltale: it is dropped with the filter on and kept with it off.
        QCOMPARE(field->text(), filtered ? QStringLiteral("12") : QStringLiteral("12a"));
    }

    void cartCellCase()
    {
        open("ar");
        ScreenUtil::setWindowSize({760 * 2, 416.812 * 2}); // radius units worth 2 px
        // 10 px at this scale. A field counts as a cart cell when its radius equals this scaled
        // value, so the radius doubles as the switch for centring, direction and read-only state.
        const double cell = Length::r(5).px();
        std::unique_ptr<AppFormField> field(formField(w->page, FormFieldOptions{.radius = cell}));
        QVERIFY(field->isCell());
        QCOMPARE(field->textAlignment(), Qt::AlignCenter);
        QCOMPARE(field->textDirection(), Qt::LeftToRight); // even in Arabic
        QVERIFY(field->isReadOnly());
        QVERIFY(field->lineEdit()->isReadOnly());

        // An explicit value wins over the read-only default of a cell, while the centring stays.
        std::unique_ptr<AppFormField> editable(formField(w->page, FormFieldOptions{.radius = cell, .readOnly = false}));
        QCOMPARE(editable->textAlignment(), Qt::AlignCenter);
        QVERIFY(!editable->lineEdit()->isReadOnly());

        // An unscaled 5 matches only when the radius factor is exactly 1.
        std::unique_ptr<AppFormField> plain(formField(w->page, FormFieldOptions{.radius = 5}));
        QVERIFY(!plain->isCell());
        QCOMPARE(plain->textDirection(), Qt::RightToLeft);
        QVERIFY(!plain->isReadOnly());
        // Back at factor 1 the scaled 5 equals the plain 5, and the same field object now counts
        // as a cell: the case is worked out on each call, not fixed at construction.
        ScreenUtil::setWindowSize({760, 416.812});
        QVERIFY(plain->isCell());
    }

    void fieldLook()
    {
        // A factor of 2 keeps scaled and unscaled lengths apart, so a radius or font size that
        // skipped the scaling would fail here.
        ScreenUtil::setWindowSize({760 * 2, 416.812 * 2});
        std::unique_ptr<AppFormField> plain(formField(w->page, FormFieldOptions{.hint = "no_such_key", .label = "email"}));
        QCOMPARE(plain->effectiveBorder().radius, BorderRadius::all(Length::r(25)));
        QCOMPARE(plain->effectiveBorder().side.style(), Qt::NoPen);
        QCOMPARE(plain->fillColor(), inputFillColor(themeOf())); // set apart from the card in either theme
        QCOMPARE(plain->labelWidget()->text(), QStringLiteral("E-mail"));
        QCOMPARE(plain->labelWidget()->textFormat(), Qt::PlainText);
        QCOMPARE(plain->lineEdit()->placeholderText(), QStringLiteral("no_such_key")); // a missing key shows itself
        QCOMPARE(plain->lineEdit()->font().pixelSize(), Length::sp(18).rounded());

        std::unique_ptr<AppFormField> disabled(formField(w->page, FormFieldOptions{.enabled = false}));
        // A disabled field keeps the normal fill at 60 % opacity instead of using a colour of its
        // own.
        QColor expected = inputFillColor(themeOf());
        expected.setAlphaF(0.6f);
        QCOMPARE(disabled->fillColor(), expected);
        QVERIFY(!disabled->lineEdit()->isEnabled());
    }

    void validationThroughTheFormKey()
    {
        // Declared before the field, which holds a pointer to it, so the key is destroyed last.
        FormKey key;
        // A rule returns the message for a bad text and no value for a good one: seven characters
        // fail, eight pass.
        auto rule = [](const QString &text) -> std::optional<QString> {
            return text.size() < 8 ? std::optional<QString>("min_8") : std::nullopt;
        };
        std::unique_ptr<AppFormField> field(formField(w->page, FormFieldOptions{.key = &key, .validate = rule}));
        field->show();
        QCOMPARE(field->errorText(), QString()); // nothing shown before the user edits or a validation
        QVERIFY(!key.validate());
        // Validating through the key both returns the result and makes the field show its message.
        QCOMPARE(field->errorText(), QStringLiteral("min_8"));
        QTest::keyClicks(field->lineEdit(), "12345678"); // validated on every change once edited
        QCOMPARE(field->errorText(), QString());
        QVERIFY(key.validate());
        // The shared keys must be the same object on each call, or a field and the code validating
        // it would hold different keys. The two must also differ from each other.
        QCOMPARE(&emailKey(), &emailKey());
        QVERIFY(&emailKey() != &passKey());
    }

    // Small widgets.

    void cardWithTitle()
    {
        // Created without a parent. The card takes it into its own widget tree, which mapTo()
        // below relies on.
        auto *content = new AppText("content", nullptr);
        auto *holder = new QWidget(w->page);
        auto *row = new QHBoxLayout(holder);
        auto *card = new AppCard(AppCardOptions{.content = content, .title = QStringLiteral("open_shift")}, holder);
        row->addWidget(card);
        holder->resize(800, 200);
        holder->show();
        // Layouts are applied in the event loop, so positions and widths mean nothing before this.
        // In the position check, bottom() is the last row inside a rectangle: a header 40 px high
        // at y = 0 has bottom 39, and the content starts at 40.
        settle();
        QCOMPARE(card->titleText()->displayedText(), QStringLiteral("Open a shift"));
        // No padding: the content starts right under the header strip.
        QCOMPARE(content->mapTo(card, QPoint(0, 0)).y(), card->header()->geometry().bottom() + 1);
        // Neither full width nor a width: as wide as its content.
        QVERIFY(card->width() < 400);
        QCOMPARE(card->cardColor(), themeOf().cardColor);

        auto *wide = new AppCard(AppCardOptions{.content = new AppText("x", nullptr), .fullWidth = true}, holder);
        row->addWidget(wide);
        settle();
        // Both cards share the 800 px row, and the full-width one takes the space the other
        // leaves.
        QVERIFY(wide->width() > card->width());
    }

    void networkErrorScreenTryAgain()
    {
        // As the route "/networkError": back to the screen below.
        w->navigator->push(std::make_unique<Route>(RouteSettings{"/networkError", {}},
                                                   [] { return new NetworkErrorScreen(true); }));
        auto *route = qobject_cast<NetworkErrorScreen *>(w->navigator->currentPage());
        QVERIFY(route);
        QCOMPARE(route->button()->box()->width(), int(w->window->width() / 2.5));
        route->button()->tap();
        // One route left and the same page object on top: the error screen was popped and the page
        // below was not rebuilt.
        QCOMPARE(w->navigator->routeCount(), 1);
        QCOMPARE(w->navigator->currentPage(), w->page);

        // As a plain page: every route goes and the sign-in screen is left.
        pushPage(w->page, new NetworkErrorScreen(false));
        qobject_cast<NetworkErrorScreen *>(w->navigator->currentPage())->tryAgain();
        // A count of one also holds after a simple pop, so the check for the sign-in screen is
        // what shows that the old page went as well.
        QCOMPARE(w->navigator->routeCount(), 1);
        QVERIFY(qobject_cast<LoginScreen *>(w->navigator->currentPage()));
    }
};

// Supplies main() with the application object the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestFeedbackWidgets)
#include "tst_feedback_widgets.moc"
