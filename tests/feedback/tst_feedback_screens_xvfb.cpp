#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QTest>

#include "core/model/user_model.h"
#include "core/session/session.h"
#include <functional>
#include <memory>

#include "../shell/shell_fixture.h"
#include "app/app_main_bloc_provider.h"
#include "app/pos.h"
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
Q_DECLARE_METATYPE(Show)

// Each dialog kind and the notices over the real main window on an X
// server, in both languages: they sit inside the window and no text is cut.
// With ZORVI_SCREENSHOT_DIR set, each is saved there as PNG.
class TestFeedbackScreens : public QObject
{
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx;

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<ShellFixture>();
        // As the program does before its window: the home screen's calls go
        // out (and fail, with no back office) as they would there.
        startRestClient();
    }
    void cleanup() { fx.reset(); }

    void shown_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<Show>("show");
        QTest::addColumn<int>("settleMs");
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
        AppLocalStorage::saveData("language", language);
        AppLocalStorage::saveData("app_theme", theme);
        AppLocalStorage::saveData("sounds", false);

        // A cashier with an open shift, so the home page asks for none.
        User cashier;
        cashier.shiftId = 31;
        UserModel session;
        session.user = cashier;
        fx->session.user = session;
        AppLocalStorage::saveMap(session.toJson());

        QMainWindow window;
        window.setMinimumSize(1100, 600);
        auto *root = new AppMainBlocProvider(fx->session, &window);
        window.setCentralWidget(root);
        window.resize(1100, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Navigator *navigator = root->pos()->navigator();
        navigator->pushReplacementNamed("/HomeScreen");
        QTRY_COMPARE(ScreenUtil::windowSize(), QSizeF(window.centralWidget()->size()));

        show(navigator->currentPage());
        QTest::qWait(settleMs);

        const QRect inside = window.rect();
        QWidget *shownWidget = nullptr;
        if (auto *dialog = qobject_cast<DialogFrame *>(navigator->topRoute()->widget())) {
            shownWidget = dialog->card();
            QTRY_COMPARE_WITH_TIMEOUT(dialog->card()->geometry(), dialog->cardGeometry(), 10000); // slid all the way in
        } else {
            const auto bars = window.findChildren<FloatingBar *>();
            QCOMPARE(bars.size(), 1);
            shownWidget = bars.first();
            QTRY_COMPARE_WITH_TIMEOUT(bars.first()->geometry(), bars.first()->restingGeometry(), 10000);
        }
        const QRect at(shownWidget->mapTo(&window, QPoint(0, 0)), shownWidget->size());
        QVERIFY2(inside.contains(at), "outside the window");
        int checked = 0;
        for (AppText *text : shownWidget->findChildren<AppText *>()) {
            if (!text->isVisibleTo(&window) || text->displayedText().isEmpty())
                continue;
            ++checked;
            for (const QString &line : text->visibleLines())
                QVERIFY2(!line.endsWith(QChar(0x2026)), qPrintable("cut: " + text->displayedText()));
        }
        // Messages wrap inside the card: every line of them is within it.
        for (QLabel *label : shownWidget->findChildren<QLabel *>()) {
            if (!label->isVisibleTo(&window) || label->text().isEmpty())
                continue;
            ++checked;
            QVERIFY(label->wordWrap() || label->sizeHint().width() <= label->width());
            QVERIFY2(label->heightForWidth(label->width()) <= label->height() || !label->wordWrap(),
                     qPrintable("cut: " + label->text()));
        }
        QVERIFY(checked > 0);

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
