/*
 * Opens one dialog or notice per data row over a signed-in window and measures what appears. Each
 * row carries a function that opens the item, so a single test body serves them all. That body
 * starts a session, waits for the sign-in notices to go, calls the function, lets the movement end
 * and then checks position and texts. The order matters: a notice left over from signing in would
 * be counted as the one under test.
 */
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>

#include "../e2e/pos_session.h"
#include "app/app_main_bloc_provider.h"
#include "app/pos.h"
#include "awaiting.h"
#include "ui/helper/app_snack_bar.h"
#include "ui/helper/app_toast.h"
#include "ui/helper/navigator.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "ui/widgets/floating_bar.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/no_access_dialog.h"

using Show = std::function<void(QWidget *context)>;
// Lets QTest keep the function in a data column and QFETCH take it out again.
Q_DECLARE_METATYPE(Show)

// Each dialog kind and the notices over the real main window on an X
// server, in both languages, once the cashier has signed in against the
// local back office: they sit inside the window and no text is cut.
// With ZORVI_SCREENSHOT_DIR set, each is saved there as PNG.
class TestFeedbackScreens : public QObject
{
    Q_OBJECT
    std::unique_ptr<PosSession> s;

private Q_SLOTS:
    // Runs after each row, failed ones too, so the next language and theme start without the
    // previous window.
    void cleanup() { s.reset(); }

    void shown_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<Show>("show");
        // Fixed pause between opening and measuring; the toast gets the longest one.
        QTest::addColumn<int>("settleMs");
        // Declared as Show and not auto, because a row value must have exactly the type of its
        // column.
        const Show error = [](QWidget *c) { AppDialogs::showErrorDialog(c, ErrorDialogOptions{.cancel = true}); };
        const Show warning = [](QWidget *c) { noAccessDialog(c); };
        const Show general = [](QWidget *c) {
            AppDialogs::showAlertDialog(
                c, AppAlertDialogOptions{.title = "open_shift",
                                         .children = {formField(nullptr, FormFieldOptions{.boxWidth = 420,
                                                                                          .hint = "open_box_amount",
                                                                                          .keyboardType =
                                                                                              TextInputType::number(),
                                                                                          .size = 12})},
                                         .confirmText = QStringLiteral("open"),
                                         .cancelText = QStringLiteral("logout"),
                                         .dismissible = false});
        };
        const Show toast = [](QWidget *c) { AppToast::toast("invoiceSaved", c); };
        const Show signInBar = [](QWidget *c) { AppSnackBar::showSnackBar(c); };
        // Five kinds in two languages make ten rows. Pairing English with the light theme and
        // Arabic with the dark one covers both themes without doubling that number.
        for (const char *language : {"en", "ar"}) {
            const QString theme = QString(language) == "en" ? "Light Theme" : "Dark Theme";
            QTest::addRow("dialog-error-%s", language) << language << theme << error << 400;
            QTest::addRow("dialog-warning-%s", language) << language << theme << warning << 400;
            QTest::addRow("dialog-general-%s", language) << language << theme << general << 400;
            QTest::addRow("toast-%s", language) << language << theme << toast << 1300;
            QTest::addRow("sign-in-bar-%s", language) << language << theme << signInBar << 400;
        }
    }
    void shown()
    {
        QFETCH(QString, language);
        QFETCH(QString, theme);
        QFETCH(Show, show);
        QFETCH(int, settleMs);
        // The theme and the sounds as an earlier run left them; the demo
        // cashier signs in on a shift the back office holds open, so the
        // sales screen asks for none.
        s = std::make_unique<PosSession>();
        // Both settings are stored before start, so they are in place when the window comes up.
        s->fx->store.saveData("app_theme", theme);
        s->fx->store.saveData("sounds", false);
        s->start("/LoginScreen", language, QSize(1100, 600));
        s->signIn(false);
        QWidget &window = *s->fx->app;
        Navigator *navigator = s->fx->navigator();
        // Until the two sizes agree, anything measured could belong to a layout for another window
        // size.
        QVERIFY(waitUntil([&] { return ScreenUtil::windowSize() == QSizeF(window.size()); },
                          "ScreenUtil::windowSize() == QSizeF(window.size())"));
        // findChildren also returns hidden bars, which must not count as shown.
        const auto shownBars = [&window] {
            QList<FloatingBar *> shown;
            for (FloatingBar *bar : window.findChildren<FloatingBar *>())
                if (bar->isVisible())
                    shown << bar;
            return shown;
        };
        // The sign-in's own notices have gone.
        QVERIFY(waitUntil([&] { return shownBars().isEmpty(); }, "shownBars().isEmpty()"));

        show(navigator->currentPage());
        QTest::qWait(settleMs);

        const QRect inside = window.rect();
        QWidget *shownWidget = nullptr;
        // A dialog is found as the widget of the top route. For a toast or bar the cast gives
        // null, and the item is looked up among the visible bars.
        if (auto *dialog = qobject_cast<DialogFrame *>(navigator->topRoute()->widget())) {
            shownWidget = dialog->card();
            QVERIFY(waitUntil([&] { return dialog->card()->geometry() == dialog->cardGeometry(); },
                              "dialog->card()->geometry() == dialog->cardGeometry()")); // slid all the way in
        } else {
            const auto bars = shownBars();
            // Exactly one: a second bar would leave it unclear which one is measured.
            QCOMPARE(bars.size(), 1);
            shownWidget = bars.first();
            QVERIFY(waitUntil([&] { return bars.first()->geometry() == bars.first()->restingGeometry(); },
                              "bars.first()->geometry() == bars.first()->restingGeometry()"));
        }
        // A widget's geometry is relative to its parent, so the origin is mapped to the window
        // before comparing. In a window 1100 wide, a card 420 wide at x = 700 would end at 1119,
        // past the last column 1099, and fail.
        const QRect at(shownWidget->mapTo(&window, QPoint(0, 0)), shownWidget->size());
        QVERIFY2(inside.contains(at), "outside the window");
        int checked = 0;
        for (AppText *text : shownWidget->findChildren<AppText *>()) {
            if (!text->isVisibleTo(&window) || text->displayedText().isEmpty())
                continue;
            ++checked;
            // U+2026 is the ellipsis that marks shortened text. A text whose own wording ends a
            // line with it would fail as well.
            for (const QString &line : text->visibleLines())
                QVERIFY2(!line.endsWith(QChar(0x2026)), qPrintable("cut: " + text->displayedText()));
        }
        // Messages wrap inside the card: every line of them is within it.
        for (QLabel *label : shownWidget->findChildren<QLabel *>()) {
            if (!label->isVisibleTo(&window) || label->text().isEmpty())
                continue;
            ++checked;
            // An unwrapped label must be as wide as its text asks for. A wrapped one must be tall
            // enough at its present width: if the text needs 60 pixels and the label has 40, the
            // next check fails.
            QVERIFY(label->wordWrap() || label->sizeHint().width() <= label->width());
            QVERIFY2(label->heightForWidth(label->width()) <= label->height() || !label->wordWrap(),
                     qPrintable("cut: " + label->text()));
        }
        // Without this, a widget in which neither loop found any text would pass.
        QVERIFY(checked > 0);

        // Reached only after the checks above, so a failing row leaves no picture. Files are named
        // after the row, for example toast-ar.png.
        const QByteArray dir = qgetenv("ZORVI_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(dir));
            const QPixmap shot = window.screen()->grabWindow(window.winId());
            QVERIFY(shot.save(QString::fromLocal8Bit(dir) + "/" + QTest::currentDataTag() + ".png"));
        }
    }
};

QTEST_MAIN(TestFeedbackScreens)
#include "tst_feedback_screens_xvfb.moc"
