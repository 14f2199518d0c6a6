/*
 * Drives the quick-pay and full pay dialogs with synthesized keys and taps, then checks the field
 * texts and the sale that reaches the back office. init() gives each test a fresh PayFixture, and
 * open() builds the window, the theme and the home page over it, so open() has to run before pay()
 * or quickPay() is given the home page. The helpers search the topmost dialog at the moment of the
 * call. Dialogs, focus and saving are therefore polled with the QTRY macros before a widget is
 * used or a posted sale is read.
 */
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include "core/utils/app_localizations.h"

#include "../feedback/feedback_fixture.h"
#include "pay_fixture.h"
#include "ui/helper/app_pay_feedback.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_fonts.h"
#include "ui/screens/home/body/invoice/pay/pay_dialogs.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_form_field.h"
#include "ui/screens/home/body/invoice/pay/widgets/quick_pay_body.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/alert_dialog.h"
#include "ui/widgets/dialog/checkout_button.h"

using namespace pay_test;

// The pay dialogs driven with the keyboard and the mouse over the home
// screen's holders, against the TLS back office.
class TestPayDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<PayFixture> fx;
    // Declared after fx, so that even without cleanup() the window would be destroyed before the
    // fixture whose holders its page was given.
    std::unique_ptr<FeedbackWindow> win;
    // Set by open() and not nulled in cleanup(), so use it only after open() in the same test.
    ProviderPage *home = nullptr;

    void open(const QString &language, bool dark)
    {
        AppFonts::load();
        AppTheme::setCurrent(dark ? darkTheme() : lightTheme());
        win = std::make_unique<FeedbackWindow>(fx->session, language, QSize(1280, 800));
        home = new ProviderPage({&fx->cart, &fx->pay}, win->page);
        home->resize(win->page->size());
        home->show();
        fx->pay.setFeedback(AppPayFeedback::instance()); // the real dialogs and notices
        // Qt reports hasFocus() only for a widget in the active window, and the tests wait on the
        // focus before typing.
        QApplication::setActiveWindow(win->window.get());
    }
    // Returns null while no dialog is up or nothing under it has that name, which is what lets
    // QTRY_VERIFY poll it during opening. The match is by name and type, and T may be a base
    // class: find<QWidget> accepts any widget of that name.
    template <typename T>
    T *find(const QString &name) const
    {
        DialogFrame *dialog = win->topDialog();
        return dialog ? dialog->findChild<T *>(name) : nullptr;
    }
    // The name belongs to the surrounding PayFormField, not to the line edit inside. Callers
    // dereference the result at once, so they first wait until the dialog's body is found.
    QLineEdit *edit(const QString &field) const
    {
        auto *f = find<PayFormField>(field);
        return f ? f->lineEdit() : nullptr;
    }
    // Does nothing unless the environment names a directory. A failed check in here returns from
    // this helper alone: the test is marked as failed, but its remaining steps still run.
    void saveShot(const QString &name)
    {
        const QByteArray dir = qgetenv("ZORVI_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        // Every card has slid in.
        for (DialogFrame *frame : win->window->findChildren<DialogFrame *>())
            if (!frame->isClosing())
                QTRY_COMPARE(frame->card()->geometry(), frame->cardGeometry());
        // QPixmap::save() does not create directories, so the path is made first.
        QDir().mkpath(QString::fromLocal8Bit(dir));
        QVERIFY(win->window->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png"));
    }

private Q_SLOTS:
    void init() { fx = std::make_unique<PayFixture>(); }
    void cleanup()
    {
        // The page inside the window was handed pointers to the fixture's cart and pay holders, so
        // the window goes first.
        win.reset();
        fx.reset();
        // The current localization and the layout direction outlive the window, so an Arabic test
        // would otherwise leave its settings to the next one. The theme needs no reset because
        // open() sets it each time.
        AppLocalizations::setCurrent(nullptr);
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    void quickPayByKeyboard()
    {
        open("en", false);
        fx->add(product(1, 43.48)); // 50.00
        quickPay(fx->session, home, true);
        QTRY_VERIFY(find<QuickPayBody>("quickPayBody"));
        auto *body = find<QuickPayBody>("quickPayBody");
        QTRY_VERIFY(edit("receivedField")->hasFocus());
        QCOMPARE(edit("cashField")->text(), QStringLiteral("50.00"));
        QCOMPARE(edit("cardField")->text(), QString());

        QTest::keyClicks(edit("receivedField"), "100"); // replaces the selected total
        QCOMPARE(edit("receivedField")->text(), QStringLiteral("100"));
        // 100.00 received less the 50.00 total.
        QCOMPARE(body->remainingText()->displayedText(), QStringLiteral("50.00 SAR"));

        // Negative amounts and text are refused as typed; the card takes the rest.
        QLineEdit *cash = edit("cashField");
        cash->selectAll();
        QTest::keyClick(cash, Qt::Key_Backspace);
        // With the cash emptied, the whole total moves to the card.
        QCOMPARE(edit("cardField")->text(), QStringLiteral("50.00"));
        QTest::keyClicks(cash, "-");
        QTest::keyClicks(cash, "a");
        QCOMPARE(cash->text(), QString());
        QTest::keyClicks(cash, "6");
        // 50.00 less the 6 in cash leaves 44.00.
        QCOMPARE(edit("cardField")->text(), QStringLiteral("44.00"));
        QTest::keyClicks(cash, ".255");
        QCOMPARE(cash->text(), QStringLiteral("6.25")); // two decimals at most
        QLineEdit *card = edit("cardField");
        // The "6" is accepted and turns the cash into 44.00; the "1" would make 61, above 50.00,
        // and is refused.
        card->selectAll();
        QTest::keyClicks(card, "61");
        QCOMPARE(card->text(), QStringLiteral("6")); // the card never takes more than the total
        QCOMPARE(cash->text(), QStringLiteral("44.00"));
        cash->selectAll();
        QTest::keyClicks(cash, "50");
        QCOMPARE(edit("cardField")->text(), QStringLiteral("0.00"));
        saveShot("quick-pay-en-light");

        // F10 finishes without printing; repeated presses start nothing more.
        QTest::keyClick(cash, Qt::Key_F10);
        QTest::keyClick(cash, Qt::Key_F10);
        QTest::keyClick(cash, Qt::Key_Return);
        QTRY_COMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        QTRY_VERIFY(!win->topDialog());
        // Two F10 presses and a Return must have produced one sale.
        QCOMPARE(fx->posts().size(), 1);
        const Json sale = fx->lastPosted();
        // Amounts are compared in halalas, 5000 for 50.00; the first payment is the cash and the
        // second the card.
        QCOMPARE(h(sale["payments"][0]["amount"]), 5000);
        QCOMPARE(h(sale["payments"][1]["amount"]), 0);
        QVERIFY(fx->cart.selectedProducts().isEmpty());
    }

    // 20 typed into "Cash" for a 16.90 sale: the customer handed over 20.
    // The cash pays the total, nothing moves to the card, the change is
    // 3.10 under "Change", and further digits go on in the received field.
    void cashAboveTheTotalIsTheAmountReceived()
    {
        open("en", false);
        fx->add(product(1, 16.90, true));
        quickPay(fx->session, home, true);
        QTRY_VERIFY(find<QuickPayBody>("quickPayBody"));
        auto *body = find<QuickPayBody>("quickPayBody");
        QTRY_VERIFY(edit("receivedField")->hasFocus());
        QLineEdit *cash = edit("cashField");
        // The focus is moved here only after the dialog has settled on the received field. Its
        // return there after the typing is then caused by the amount, not by the opening.
        cash->setFocus();
        cash->selectAll();
        // "2" is still below 16.90 and stays in the cash field; "20" passes the total and triggers
        // the move.
        QTest::keyClicks(cash, "20");
        QTRY_VERIFY(edit("receivedField")->hasFocus());
        QCOMPARE(cash->text(), QStringLiteral("16.90"));
        QCOMPARE(edit("cardField")->text(), QStringLiteral("0.00"));
        QCOMPARE(edit("receivedField")->text(), QStringLiteral("20"));
        QCOMPARE(body->remainingText()->displayedText(), QStringLiteral("3.10 SAR"));
        QCOMPARE(body->remainingLabel()->displayedText(), LocaleEx::tr(QStringLiteral("change_due")));
        // Sent to whichever widget has the focus, as a real keyboard would. The result "200" shows
        // that the moved text is not left selected, or the "0" would have replaced it.
        QTest::keyClicks(QApplication::focusWidget(), "0");
        QCOMPARE(edit("receivedField")->text(), QStringLiteral("200"));
        QCOMPARE(body->remainingText()->displayedText(), QStringLiteral("183.10 SAR"));
        // Too little received: what is missing, in red, under "Remaining".
        QLineEdit *received = edit("receivedField");
        received->selectAll();
        QTest::keyClicks(received, "10");
        // 10.00 less 16.90.
        QCOMPARE(body->remainingText()->displayedText(), QStringLiteral("-6.90 SAR"));
        QCOMPARE(body->remainingLabel()->displayedText(), LocaleEx::tr(QStringLiteral("remaining_amount")));
        received->selectAll();
        QTest::keyClicks(received, "20");
        QTest::keyClick(received, Qt::Key_F10);
        QTRY_COMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        const Json sale = fx->lastPosted();
        // The sale records the 16.90 paid, not the 20 handed over.
        QCOMPARE(h(sale["payments"][0]["amount"]), 1690);
        QCOMPARE(h(sale["payments"][1]["amount"]), 0);
    }

    // A back office that lists split payment itself still gets one tile,
    // lit alone when chosen.
    void splitPaymentIsOneTile()
    {
        fx->bo->data(QStringLiteral("init_data"))["payment_methods"].push_back(
            Json{{"id", 0}, {"en_name", "Split"}, {"ar_name", "تقسيم"}, {"type", 1}});
        // The added method is in the answer before it is fetched, and the load is finished before
        // the dialog builds its tiles.
        await(fx->pay.getInitData());
        open("en", false);
        fx->add(product(1, 100));
        pay(fx->session, home);
        QTRY_VERIFY(find<QWidget>("payDialogBody"));
        // Counts by object name, so a second split tile of the same name would give 2.
        QCOMPARE(win->topDialog()->findChildren<AppButton *>("method_multipayment").size(), 1);
        find<AppButton>("method_multipayment")->tap();
        QTRY_VERIFY(find<QWidget>("paymentRow0"));
        int lit = 0;
        // A chosen tile is one that is not grey. The name prefix keeps the dialog's other buttons
        // out of the count.
        for (AppButton *tile : win->topDialog()->findChildren<AppButton *>())
            if (tile->objectName().startsWith(QLatin1String("method_")) && tile->buttonColor() != AppColors::grey())
                ++lit;
        QCOMPARE(lit, 1);
    }

    void payDialogWithMouseAndKeys()
    {
        open("en", false);
        fx->add(product(1, 100)); // 115.00
        pay(fx->session, home);
        QTRY_VERIFY(find<QWidget>("payDialogBody"));
        // A rate above 100 is refused; 10 takes 11.50 off.
        QLineEdit *rate = edit("discountField");
        // "1" and "15" are accepted; the "0" would make 150 and is dropped.
        QTest::keyClicks(rate, "150");
        QCOMPARE(rate->text(), QStringLiteral("15"));
        rate->selectAll();
        QTest::keyClicks(rate, "10");
        QCOMPARE(fx->pay.totalAfterDiscount().toDouble(), 103.5);
        QCOMPARE(find<AppText>("totalValue")->displayedText(), QStringLiteral("103.50"));

        // Split: the rows appear and refuse what is not an amount.
        find<AppButton>("method_multipayment")->tap();
        QTRY_VERIFY(find<QWidget>("paymentRow0"));
        // The search starts at the row, since further rows may hold an amount field of the same
        // name.
        QLineEdit *amount = find<QWidget>("paymentRow0")->findChild<PayFormField *>("amountField")->lineEdit();
        amount->selectAll();
        QTest::keyClick(amount, Qt::Key_Backspace);
        QTest::keyClicks(amount, "-x");
        QCOMPARE(amount->text(), QString());
        QTest::keyClicks(amount, "100");
        find<AppButton>("addPayment")->tap();
        QTRY_VERIFY(find<QWidget>("paymentRow1"));
        // The new row is filled with what is left of 103.50 after 100. The typed text keeps its
        // form while the filled one gets two decimals.
        QCOMPARE(fx->pay.amountTexts(), (QList<QString>{"100", "3.50"}));
        QCOMPARE(find<AppText>("remainingValue")->displayedText(), QStringLiteral("0.00"));
        saveShot("pay-dialog-en-light");

        auto *dialog = win->topDialog()->findChild<AppAlertDialog *>();
        dialog->checkoutButton()->tap();
        dialog->checkoutButton()->tap(); // while saving: only "paying"
        QTRY_COMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        QTRY_VERIFY(!win->topDialog());
        QCOMPARE(fx->posts().size(), 1);
        QCOMPARE(h(fx->lastPosted()["total"]), 10350);
    }

    void emptyCartOpensNothing()
    {
        open("en", false);
        pay(fx->session, home);
        quickPay(fx->session, home, false);
        // Runs the event loop briefly so a dialog opened with a delay would show up; polling for
        // its absence would succeed at once.
        QTest::qWait(20);
        QVERIFY(!win->topDialog());
        QVERIFY(win->barTexts().contains(LocaleEx::tr(QStringLiteral("thereAreNoSelectedProducts"))));
    }

    // Arabic, dark: right to left, translated, nothing raw.
    void arabicDarkScreenshots()
    {
        open("ar", true);
        fx->add(product(1, 43.48));
        fx->add(product(2, 20, true));
        quickPay(fx->session, home, false);
        QTRY_VERIFY(find<QuickPayBody>("quickPayBody"));
        // With the last argument of quickPay() false the dialog starts in the approval field, with
        // true in the received field.
        QTRY_VERIFY(edit("approvalField")->hasFocus());
        QCOMPARE(find<QuickPayBody>("quickPayBody")->layoutDirection(), Qt::RightToLeft);
        saveShot("quick-pay-ar-dark");
        find<AppButton>("exit")->tap();
        // The first dialog must be gone before the next opens, because find() looks only in the
        // topmost one.
        QTRY_VERIFY(!win->topDialog());
        pay(fx->session, home);
        QTRY_VERIFY(find<QWidget>("payDialogBody"));
        find<AppButton>("method_multipayment")->tap();
        QTRY_VERIFY(find<QWidget>("paymentRow0"));
        saveShot("pay-dialog-ar-dark");
        // The fields stand out against the dialog's card, not against a
        // window-coloured sheet laid over it.
        auto *dialog = win->topDialog()->findChild<AppAlertDialog *>();
        const QImage shot = dialog->grab().toImage();
        const QWidget *body = find<QWidget>("payDialogBody");
        // The grabbed image is in device pixels while widget positions are logical, hence the
        // scaling. Two pixels inside the body's corner there is bare background rather than a
        // field.
        const QPoint gap = body->mapTo(dialog, QPoint(2, 2)) * shot.devicePixelRatio();
        QCOMPARE(shot.pixelColor(gap).name(), themeOf(dialog).cardColor.name());
        QVERIFY(fx->posts().isEmpty());
    }
};

QTEST_MAIN(TestPayDialogs)
#include "tst_pay_dialogs.moc"
