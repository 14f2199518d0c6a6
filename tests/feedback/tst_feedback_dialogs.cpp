/*
 * Drives the program's dialogs in a shown window and reads the outcome off the widgets. Each test
 * gets a new session and a FeedbackWindow, opens a dialog from w->page, then taps its buttons,
 * presses Escape or clicks beside the card. The navigator tells whether a dialog is open: one
 * route means the plain page alone, and a popup on top is the dialog. Sounds are observed through
 * the shared SoundPlayer, whose on/off switch reads the current session's store, so setup and
 * teardown follow a fixed order.
 */
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/repository/settings_repository.h"
#include "feedback_fixture.h"
#include "ui/helper/app_feedback.h"
#include "ui/helper/app_printers_feedback.h"
#include "ui/helper/file_opener.h"
#include "ui/helper/sound.h"
#include "ui/resources/app_colors.h"
#include "ui/screens/home/body/invoice/pop_ups/cart_pop_ups.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_loading.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/alert_dialog.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/dialog/checkout_button.h"
#include "ui/widgets/dialog/dialog_message.h"
#include "ui/widgets/no_access_dialog.h"
#include "core/session/session.h"

namespace {
// Prefers the message widget and otherwise takes the first AppText in the body; a body with
// neither gives an empty text.
QString bodyText(const DialogFrame *dialog)
{
    if (const auto *message = dialog->body()->findChild<DialogMessage *>())
        return message->text();
    const auto texts = dialog->body()->findChildren<AppText *>();
    return texts.isEmpty() ? QString() : texts.first()->displayedText();
}
QString caption(const AppButton *button) { return button->caption()->displayedText(); }
// The frame reaches beyond its card, so a click 3 pixels from its corner lands on the backdrop.
void pressOutside(DialogFrame *dialog) { QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3)); }
void pressEscape(DialogFrame *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }
} // namespace

class TestFeedbackDialogs : public QObject
{
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx;
    // Declared after fx so that it is destroyed first: the window's routes keep a reference to the
    // fixture's session.
    std::unique_ptr<FeedbackWindow> w;

    // 1 is the page alone; an open dialog adds one.
    int routes() const { return w->navigator->routeCount(); }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<ShellFixture>();
        w = std::make_unique<FeedbackWindow>(fx->session, "en");
        // The player is one shared object that outlives each fixture, so the switch is set again
        // here. It reads the setting at every call, which lets a test turn sounds off midway, and
        // the check of fx covers calls made while no fixture exists.
        SoundPlayer::instance().setSoundsSwitch([this] { return fx && SettingsRepository(fx->session.store()).getSound(); });
    }
    void cleanup()
    {
        // The window goes first because it uses the session. Then a sound still playing is given
        // up to 10 seconds to end, while the store its switch reads is still there.
        w.reset();
        QTRY_VERIFY_WITH_TIMEOUT(SoundPlayer::instance().currentAsset().isEmpty(), 10000);
        fx.reset();
    }

    void errorDialogDefaults()
    {
        // The spy has to exist before the dialog, because the sound is requested while the dialog
        // is being shown.
        QSignalSpy sounds(&SoundPlayer::instance(), &SoundPlayer::requested);
        DialogFrame *dialog = AppDialogs::showErrorDialog(w->page);
        QCOMPARE(w->topDialog(), dialog);
        QCOMPARE(dialog->options().kind, DialogFrameOptions::Kind::Error);
        QCOMPARE(bodyText(dialog), QStringLiteral("There was an error, please try again"));
        QVERIFY(dialog->confirmButton());
        QVERIFY(!dialog->cancelButton());
        QCOMPARE(caption(dialog->confirmButton()), QStringLiteral("Try again"));
        QCOMPARE(dialog->confirmButton()->buttonColor(), AppColors::primaryColorAccentLight());
        // Then the failure sound ("sounds" never stored: on).
        QCOMPARE(sounds.size(), 1);
        QCOMPARE(sounds.first().first().toString(), QStringLiteral("audio/add_to_cart_failed.mp3"));

        // Without onOkTap the button only closes the dialog; the page stays.
        dialog->confirmButton()->tap();
        // Checked without running the event loop: the route must be gone as soon as tap returns.
        QCOMPARE(routes(), 1);
        QVERIFY(w->navigator->currentPage() == w->page);
        QVERIFY(!w->topDialog());
    }

    void errorDialogShowsOutsideTextUnchanged_data()
    {
        QTest::addColumn<QString>("error");
        QTest::newRow("failure text") << "Exception: Connection TimeOut";
        QTest::newRow("back-office markup") << "<b>Refused</b> &amp; <a href='x'>x</a>";
    }
    void errorDialogShowsOutsideTextUnchanged()
    {
        QFETCH(QString, error);
        DialogFrame *dialog = AppDialogs::showErrorDialog(w->page, ErrorDialogOptions{.error = error});
        QCOMPARE(bodyText(dialog), error);
        // The label returns its source text even when it renders markup, so the format needs its
        // own check. As rich text, "&amp;" would appear as "&" and the tags would vanish.
        QCOMPARE(dialog->body()->findChild<DialogMessage *>()->textFormat(), Qt::PlainText);
    }

    void errorDialogCancelAndOkAction()
    {
        int ok = 0;
        // -1 stands for "never ran", which no real route count can be.
        int routesDuringOk = -1;
        DialogFrame *dialog = AppDialogs::showErrorDialog(
            w->page, ErrorDialogOptions{.cancel = true, .onOkTap = [&] {
                                            ++ok;
                                            routesDuringOk = routes();
                                        }});
        QVERIFY(dialog->cancelButton());
        QCOMPARE(caption(dialog->cancelButton()), QStringLiteral("Cancel"));
        QCOMPARE(dialog->cancelButton()->buttonColor(), AppColors::red());
        // Cancel first, confirm second.
        QVERIFY(dialog->cancelButton()->mapTo(dialog, QPoint(0, 0)).x() < dialog->confirmButton()->mapTo(dialog, QPoint(0, 0)).x());
        // Cancel closes the dialog without running onOkTap.
        dialog->cancelButton()->tap();
        QCOMPARE(ok, 0);
        QCOMPARE(routes(), 1);

        dialog = AppDialogs::showErrorDialog(w->page, ErrorDialogOptions{.onOkTap = [&] {
                                                 ++ok;
                                                 routesDuringOk = routes();
                                             }});
        dialog->confirmButton()->tap();
        QCOMPARE(ok, 1);
        QCOMPARE(routesDuringOk, 1); // the dialog was closed before the action ran
    }

    void errorDialogClosesOnTapOutsideAndEscape()
    {
        pressOutside(AppDialogs::showErrorDialog(w->page));
        QCOMPARE(routes(), 1);
        pressEscape(AppDialogs::showErrorDialog(w->page));
        QCOMPARE(routes(), 1);
    }

    void errorSinkShowsTheErrorDialogOverTheNavigator()
    {
        QSignalSpy sounds(&SoundPlayer::instance(), &SoundPlayer::requested);
        // The sink receives only the text, no widget, so it must find the navigator by itself.
        AppFeedback::errorSink()("Exception: Connection TimeOut");
        QVERIFY(w->topDialog());
        QCOMPARE(bodyText(w->topDialog()), QStringLiteral("Exception: Connection TimeOut"));
        QCOMPARE(sounds.size(), 1);
    }

    void errorDialogSilentWhenSoundsOff()
    {
        // Stored before the dialog opens, because the switch is read when the sound is due. With
        // sounds off the request signal itself stays away.
        QVERIFY(SettingsRepository(fx->session.store()).saveSound(false));
        QSignalSpy sounds(&SoundPlayer::instance(), &SoundPlayer::requested);
        AppDialogs::showErrorDialog(w->page);
        QVERIFY(w->topDialog());
        QCOMPARE(sounds.size(), 0);
    }

    void warningDialog()
    {
        int ok = 0;
        // Builds a new body for each call, since a widget can sit in only one dialog. Both dialogs
        // share the counter ok.
        auto show = [&](bool dismissible) {
            return AppDialogs::showWarningDialog(
                w->page, WarningDialogOptions{.body = new AppText(AppTextOptions{.translation = "no_access"}),
                                              .confirmText = "update_data",
                                              .dismissible = dismissible,
                                              .onOkTap = [&] { ++ok; }});
        };
        DialogFrame *dialog = show(true);
        QCOMPARE(dialog->options().kind, DialogFrameOptions::Kind::Warning);
        QVERIFY(!dialog->cancelButton());
        QCOMPARE(caption(dialog->confirmButton()), QStringLiteral("Update data"));
        pressOutside(dialog);
        QCOMPARE(routes(), 1);
        QCOMPARE(ok, 0); // a tap outside does not confirm

        // Not dismissible: the backdrop and Escape leave it open, and only the confirm button
        // closes it. The count of 1 at the end is this single confirmation.
        dialog = show(false);
        pressOutside(dialog);
        pressEscape(dialog);
        QCOMPARE(w->topDialog(), dialog);
        dialog->confirmButton()->tap();
        QCOMPARE(routes(), 1);
        QCOMPARE(ok, 1);
    }

    void noAccessDialogAsksToUpdateData()
    {
        DialogFrame *dialog = noAccessDialog(w->page);
        QCOMPARE(dialog->options().kind, DialogFrameOptions::Kind::Warning);
        QVERIFY(dialog->options().dismissible);
        QCOMPARE(bodyText(dialog), QStringLiteral("You do not have permission to do this"));
        QCOMPARE(caption(dialog->confirmButton()), QStringLiteral("Update data"));
        pressOutside(dialog);
        QCOMPARE(routes(), 1);
    }

    void generalDialogParts()
    {
        // Empty title: no header. Default cancel text: a cancel button.
        AppDialogs::showAlertDialog(w->page, AppAlertDialogOptions{.children = {new AppText("body", nullptr)}});
        // The title and the buttons belong to the AppAlertDialog inside the frame, so it must be
        // looked up again for every dialog opened.
        auto *dialog = w->topDialog()->findChild<AppAlertDialog *>();
        QVERIFY(!dialog->header());
        QVERIFY(!dialog->confirmButton());
        QVERIFY(dialog->cancelButton());
        QCOMPARE(caption(dialog->cancelButton()), QStringLiteral("Cancel"));
        // The single cancel button takes the whole row (less its 10-unit sides).
        QCoreApplication::processEvents();
        // The margin is given in design units and converted to pixels here; 2 pixels of difference
        // are allowed for rounding.
        const int side = Length::w(10).rounded();
        QVERIFY(qAbs(dialog->cancelButton()->width() - (dialog->width() - 2 * side)) <= 2);
        dialog->cancelButton()->tap();
        QCOMPARE(routes(), 1);

        // A title gives the header; hasActions false: no buttons at all.
        AppDialogs::showAlertDialog(w->page, AppAlertDialogOptions{.title = "open_shift",
                                                                   .children = {new AppText("body", nullptr)},
                                                                   .confirmText = QStringLiteral("open"),
                                                                   .hasActions = false});
        // hasActions wins over the other options: confirmText is set, yet no button is made.
        dialog = w->topDialog()->findChild<AppAlertDialog *>();
        QVERIFY(dialog->header());
        QCOMPARE(dialog->titleText()->displayedText(), QStringLiteral("Open a shift"));
        QVERIFY(!dialog->confirmButton());
        QVERIFY(!dialog->cancelButton());
    }

    // A list that arrives after its dialog opened (a customer's saved
    // sizes) gets the room it needs: the card grows and nothing scrolls.
    void generalDialogGrowsWithItsContent()
    {
        // The test keeps hold of the list and its layout so that it can add rows after the dialog
        // has taken the widget in.
        auto *list = new QWidget;
        auto *rows = new QVBoxLayout(list);
        rows->addWidget(new AppText("loading", list));
        AppDialogs::showAlertDialog(w->page, AppAlertDialogOptions{.children = {list}, .hasActions = false});
        QTRY_VERIFY(w->topDialog());
        auto *dialog = w->topDialog()->findChild<AppAlertDialog *>();
        // Lets the first layout settle, so that the height taken next belongs to the single
        // "loading" row and not to an unfinished card.
        QTest::qWait(50);
        QTRY_VERIFY(dialog->height() > 0);
        const int before = dialog->height();
        for (int i = 0; i < 5; ++i)
            rows->addWidget(new AppText(QStringLiteral("row %1").arg(i), list));
        // Each new row needs at least one line of text: with a line height of 16 pixels the card
        // must gain 80.
        QTRY_VERIFY2(dialog->height() >= before + 5 * QFontMetrics(list->font()).height(),
                     qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(dialog->height())));
        // A scroll range ending at 0 means that the content fits.
        QTRY_COMPARE(dialog->content()->verticalScrollBar()->maximum(), 0);
        // The row's geometry is relative to the list, so it is moved by the list's position in the
        // viewport before checking that the last row is really in view.
        QVERIFY(dialog->content()->viewport()->rect().contains(
            list->findChildren<AppText *>().last()->geometry().translated(list->mapTo(dialog->content()->viewport(), QPoint()))));
    }

    // Behind a general dialog the window shows blurred (a sharp edge of the
    // page turns into a ramp); the error dialog keeps the plain backdrop.
    void generalDialogBlursWhatLiesBehind()
    {
        // Paints the left half of the page black over white, which gives one sharp vertical edge
        // at half the width.
        auto *half = new QWidget(w->page);
        half->setGeometry(0, 0, w->page->width() / 2, w->page->height());
        // Without this a plain child widget does not paint its palette's background.
        half->setAutoFillBackground(true);
        QPalette p = half->palette();
        p.setColor(QPalette::Window, Qt::black);
        half->setPalette(p);
        QPalette white = w->page->palette();
        white.setColor(QPalette::Window, Qt::white);
        w->page->setPalette(white);
        w->page->setAutoFillBackground(true);
        // A child added to a parent already on screen stays hidden until it is shown.
        half->show();
        AppDialogs::showAlertDialog(w->page, AppAlertDialogOptions{.children = {new AppText("body", nullptr)}});
        QTRY_VERIFY(w->topDialog());
        const QImage behind = w->topDialog()->behind();
        QCOMPARE(behind.size(), w->topDialog()->size());
        // Along a row through the edge: more than black and white, and every step small.
        const int y = behind.height() / 8;
        // For a page 1100 wide the edge is at 550, and the loop reads the 25 pixels from 538 to
        // 562. An unblurred edge would give just two greys.
        const int edge = w->page->width() / 2;
        QSet<int> greys;
        for (int x = edge - 12; x <= edge + 12; ++x)
            greys << qGray(behind.pixel(x, y));
        QVERIFY2(greys.size() > 6, qPrintable(QString::number(greys.size())));
        // 30 pixels away from the edge the colours must still be nearly black and nearly white:
        // the picture is softened locally, not dimmed as a whole.
        QVERIFY(qGray(behind.pixel(edge - 30, y)) < 20 && qGray(behind.pixel(edge + 30, y)) > 235);
        w->topDialog()->close();
        QTRY_VERIFY(!w->topDialog());
        DialogFrame *error = AppDialogs::showErrorDialog(w->page);
        QVERIFY(error->behind().isNull());
    }

    void generalDialogClosingAndActions()
    {
        int confirmed = 0;
        // The future stands for the dialog being open: callers wait on it, so every way of closing
        // has to finish it.
        QFuture<void> closed = AppDialogs::showAlertDialog(
            w->page, AppAlertDialogOptions{.title = "open_shift",
                                           .confirmText = QStringLiteral("open"),
                                           .cancelText = std::nullopt,
                                           .onConfirm = [&] { ++confirmed; },
                                           .dismissible = false});
        auto *dialog = w->topDialog()->findChild<AppAlertDialog *>();
        // An explicit nullopt removes the cancel button, whereas leaving cancelText out gives the
        // default one.
        QVERIFY(!dialog->cancelButton());
        // Not dismissible: stays on Escape and on a tap outside.
        pressEscape(w->topDialog());
        pressOutside(w->topDialog());
        QVERIFY(w->topDialog());
        QVERIFY(!closed.isFinished());
        // An onConfirm decides for itself: the dialog stays.
        dialog->confirmButton()->tap();
        QCOMPARE(confirmed, 1);
        QVERIFY(w->topDialog());
        QVERIFY(!closed.isFinished());
        w->topDialog()->close();
        QVERIFY(closed.isFinished()); // the operation completes when the dialog is closed

        // Without actions the buttons close the dialog; the future completes.
        closed = AppDialogs::showAlertDialog(w->page, AppAlertDialogOptions{.confirmText = QStringLiteral("open")});
        // With no onConfirm given, the confirm button closes the dialog itself.
        w->topDialog()->findChild<AppAlertDialog *>()->confirmButton()->tap();
        QTRY_VERIFY(closed.isFinished());
        QCOMPARE(routes(), 1);

        // Navigation that removes the dialog completes it too.
        closed = AppDialogs::showAlertDialog(w->page, AppAlertDialogOptions{});
        // Replaces all routes without touching the dialog. A caller waiting on the future would
        // wait forever if this path did not finish it.
        w->navigator->pushNamedAndRemoveAll("/");
        QTRY_VERIFY(closed.isFinished());
    }

    void checkoutButtonGuardsAgainstADoubleStart()
    {
        ScriptedPayCubit pay(fx->session);
        int started = 0;
        AppDialogs::showAlertDialog(w->page, AppAlertDialogOptions{.confirmText = QStringLiteral("pay"),
                                                                   .isPay = true,
                                                                   .payCubit = &pay,
                                                                   .checkout = [&](QWidget *) {
                                                                       // Enters the saving state inside the checkout call,
                                                                       // so the button is already blocked when the first
                                                                       // tap returns.
                                                                       ++started;
                                                                       pay.emitNow("SaveInvoiceLoading");
                                                                   }});
        auto *dialog = w->topDialog()->findChild<AppAlertDialog *>();
        // isPay puts a CheckoutButton into the dialog, and it takes its loading state from the
        // payCubit passed in.
        CheckoutButton *button = dialog->checkoutButton();
        QVERIFY(button);
        QCOMPARE(button->button()->buttonColor(), AppColors::greenLight());
        QCOMPARE(caption(button->button()), QStringLiteral("Pay"));
        QVERIFY(!button->button()->isLoading());

        button->tap();
        QCOMPARE(started, 1);
        QVERIFY(button->button()->isLoading()); // the spinner while the sale is saved
        QVERIFY(dialog->rebuildCount() >= 1);   // the card follows the holder

        // A second tap, and a click on the spinner, only tell the cashier.
        button->tap();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(started, 1);
        QCOMPARE(w->barTexts(), QStringList{"The payment is being saved, please wait"});
        // A real mouse click at the centre, where the spinner is, complements the direct tap
        // above. It adds a second notice, hence two bars, but starts nothing.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCoreApplication::processEvents();
        QCOMPARE(started, 1);
        QCOMPARE(w->bars().size(), 2);

        // Once the holder leaves the saving state the button starts again.
        pay.emitNow("SaveInvoiceError");
        QVERIFY(!button->button()->isLoading());
        button->tap();
        QCOMPARE(started, 2);
    }

    void dialogFindsTheCallersHoldersAgain()
    {
        ScriptedPayCubit pay(fx->session);
        auto *screen = new ProviderPage({&pay});
        w->navigator->push(std::make_unique<Route>(RouteSettings{}, [screen] { return screen; }));
        auto *child = new QWidget;
        // payCubit is not passed. It has to be found through the widget that opened the dialog,
        // here the providing screen.
        AppDialogs::showAlertDialog(screen, AppAlertDialogOptions{.children = {child}, .isPay = true});
        // The dialog lives outside the screen, yet its content finds the same holder.
        QCOMPARE(BlocProvider::of<PayCubit>(child), &pay);
        // The option left empty was filled in with the holder found.
        QCOMPARE(w->topDialog()->findChild<AppAlertDialog *>()->options().payCubit.data(), &pay);
    }

    // A PDF goes to the desktop's opener; when no program takes it the
    // cashier is told so, with where the file is (not silence).
    void pdfWithoutAViewerSaysWhereTheFileIs_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<bool>("told");
        // The text becomes the last line of a small shell script, so its exit code plays the
        // viewer's answer: 0 for opened, anything else for refused.
        QTest::newRow("a viewer opens it") << "exit 0" << false;
        QTest::newRow("no program for PDF files") << "exit 3" << true;
        // No script is written for this row, so the program set below does not exist.
        QTest::newRow("no opener at all") << QString() << true;
    }
    void pdfWithoutAViewerSaysWhereTheFileIs()
    {
        QFETCH(QString, opener);
        QFETCH(bool, told);
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("opener"));
        const QString handed = dir.filePath(QStringLiteral("handed"));
        if (!opener.isEmpty()) {
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The script first writes its argument to the file "handed" and then runs the row's
            // line. The $1 belongs to the shell; %1 and %2 are filled in here.
            file.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\n%2\n").arg(handed, opener).toUtf8());
            // Closed before it is run, since Linux refuses to execute a file that is still open
            // for writing.
            file.close();
            QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
        }
        FileOpener::setProgram(script);
        const QString pdf = dir.filePath(QStringLiteral("INV-1.pdf"));
        // Empty until the callback runs, which keeps "no answer yet" apart from the answer false.
        std::optional<bool> opened;
        FileOpener::open(pdf, [&opened](bool ok) { opened = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(opened.has_value(), 20000);
        QCOMPARE(*opened, !told);
        if (!opener.isEmpty()) {
            QFile got(handed);
            QVERIFY(got.open(QIODevice::ReadOnly));
            // The opener must get the full path as one argument; trimmed() drops the newline that
            // echo adds.
            QCOMPARE(QString::fromUtf8(got.readAll()).trimmed(), pdf);
        }
        if (told) {
            // The same failure once more, now through the printers' feedback, which has to turn it
            // into a dialog.
            AppPrintersFeedback::instance()->openPdf(pdf);
            QTRY_VERIFY_WITH_TIMEOUT(w->topDialog(), 20000);
            const QString text = bodyText(w->topDialog());
            QVERIFY2(text.startsWith(LocaleEx::tr(QStringLiteral("noPdfViewer"))) && text.endsWith(pdf), qPrintable(text));
        }
        // The program is a setting shared by the whole process, so it is cleared for the tests
        // that follow.
        FileOpener::setProgram({});
    }

    // A question of several lines is shown whole in its narrow dialog: the
    // dialog is as high as its wrapped lines, nothing scrolls out of view.
    void longQuestionShownWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::newRow("en 1280") << "en" << QSize(1280, 720);
        QTest::newRow("en 1100") << "en" << QSize(1100, 600);
        QTest::newRow("ar 1920") << "ar" << QSize(1920, 1080);
    }
    void longQuestionShownWhole()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        // Replaces the window made by init. The constructor sets language, text direction and
        // size, so this must come before the question is translated and shown.
        w = std::make_unique<FeedbackWindow>(fx->session, language, size);
        (void)confirmDialog(w->page, QStringLiteral("logout"),
                            LocaleEx::tr(QStringLiteral("signOutConfirm")).arg(QStringLiteral("2"), QStringLiteral("3")));
        QTRY_VERIFY_WITH_TIMEOUT(w->topDialog(), 20000);
        auto *message = w->topDialog()->findChild<DialogMessage *>();
        QVERIFY(message);
        auto *area = w->topDialog()->findChild<DialogScrollArea *>();
        QVERIFY(area);
        // The card may still be on its way to its final place; measuring before it matches the
        // computed geometry would give passing sizes.
        QTRY_VERIFY(w->topDialog()->card()->geometry() == w->topDialog()->cardGeometry());
        QCOMPARE(area->verticalScrollBar()->maximum(), 0);
        // heightForWidth is the height the wrapped text needs at its present width; anything less
        // would cut lines off.
        QVERIFY2(message->height() >= message->heightForWidth(message->width()),
                 qPrintable(QStringLiteral("%1 px for %2").arg(message->height()).arg(message->heightForWidth(message->width()))));
        w->topDialog()->close();
    }

    // A printing failure on an Arabic screen reads in Arabic: the job and
    // the printer's answer are translated, only the address stays as it is.
    void printFailureInTheCashiersLanguage()
    {
        w = std::make_unique<FeedbackWindow>(fx->session, "ar");
        AppPrintersFeedback::instance()->printFailed(QStringLiteral("192.0.2.10:9100"),
                                                     QStringLiteral("kitchen ticket: Error. Printer not connected"), {});
        QTRY_VERIFY_WITH_TIMEOUT(w->topDialog(), 20000);
        const QString text = bodyText(w->topDialog());
        QVERIFY2(text.contains(QStringLiteral("192.0.2.10:9100")), qPrintable(text));
        QString rest = text;
        rest.remove(QStringLiteral("192.0.2.10:9100"));
        // One Latin letter left is enough to fail, so neither "kitchen ticket" nor the printer's
        // English answer may come through untranslated.
        for (const QChar c : std::as_const(rest))
            QVERIFY2(!(c >= QLatin1Char('a') && c <= QLatin1Char('z')) && !(c >= QLatin1Char('A') && c <= QLatin1Char('Z')),
                     qPrintable(QStringLiteral("English in: ") + text));
    }
};

// Creates the QApplication that the widgets need. The .moc file is included because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestFeedbackDialogs)
#include "tst_feedback_dialogs.moc"
