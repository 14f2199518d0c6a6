#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <memory>

#include "app/app_main_bloc_provider.h"
#include "app/pos.h"
#include "core/session/session.h"
#include "shell_fixture.h"
#include "ui/helper/navigator.h"
#include "ui/widgets/app_button.h"
#include "ui/resources/app_text_styles.h"
#include "ui/widgets/app_text.h"

// The main window on a real X server, in both looks and at the smallest and
// a full-HD size: every text fits unclipped inside the window. With
// ZORVI_SCREENSHOT_DIR set, the window is saved there as PNG.
class TestShellWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx;

private Q_SLOTS:
    void init() { fx = std::make_unique<ShellFixture>(); }
    void cleanup() { fx.reset(); }

    void window_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QSize>("size");
        // The selling screen needs a signed-in cashier: the end-to-end test checks it.
        QTest::newRow("ar-dark-login-1920x1080") << "ar" << "Dark Theme" << "/LoginScreen" << QSize(1920, 1080);
        QTest::newRow("en-light-login-1100x600") << "en" << "Light Theme" << "/LoginScreen" << QSize(1100, 600);
        QTest::newRow("ar-light-login-1100x600") << "ar" << "Light Theme" << "/LoginScreen" << QSize(1100, 600);
        QTest::newRow("en-dark-error-1100x600") << "en" << "Dark Theme" << "/nowhere" << QSize(1100, 600);
    }
    void window()
    {
        QFETCH(QString, language);
        QFETCH(QString, theme);
        QFETCH(QString, route);
        QFETCH(QSize, size);
        fx->store.saveData(QStringLiteral("language"), language);
        fx->store.saveData(QStringLiteral("app_theme"), theme);

        QMainWindow window;
        window.setMinimumSize(1100, 600);
        auto *root = new AppMainBlocProvider(fx->session, &window);
        window.setCentralWidget(root);
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        root->pos()->navigator()->pushReplacementNamed(route);
        QTRY_COMPARE(ScreenUtil::windowSize(), QSizeF(window.centralWidget()->size()));
        QTest::qWait(100);

        QCOMPARE(window.windowTitle(), QStringLiteral("Zorvi POS"));
        QCOMPARE(window.layoutDirection(), language == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        const QRect inside = window.rect();
        int checked = 0;
        for (AppText *text : window.findChildren<AppText *>()) {
            if (!text->isVisibleTo(&window) || text->displayedText().isEmpty())
                continue;
            ++checked;
            const QStringList lines = text->visibleLines();
            for (const QString &line : lines)
                QVERIFY2(!line.endsWith(QChar(0x2026)), qPrintable("cut: " + text->displayedText()));
            const QRect at(text->mapTo(&window, QPoint(0, 0)), text->size());
            QVERIFY2(inside.contains(at), qPrintable("outside the window: " + text->displayedText()));
        }
        QVERIFY(checked > 0);

        const QByteArray dir = qgetenv("ZORVI_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            const QPixmap shot = window.screen()->grabWindow(window.winId());
            QVERIFY(shot.save(QString::fromLocal8Bit(dir) + "/main-window-" + QTest::currentDataTag() + ".png"));
        }
    }

    void nativeControlsMatchTheTexts_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("pixels"); // 12 design units at the window's width
        QTest::newRow("1280x720") << QSize(1280, 720) << 20;
        QTest::newRow("1100x600") << QSize(1100, 600) << 17;
    }
    void nativeControlsMatchTheTexts()
    {
        // A control without a font of its own (a message box, a plain input)
        // shows the program's text size for the window from the first screen
        // on: built before the window had its size it was 11 px, and 20 px
        // only once a sign-in had rebuilt the screens.
        QFETCH(QSize, size);
        QFETCH(int, pixels);
        QMainWindow window;
        auto *root = new AppMainBlocProvider(fx->session, &window);
        window.setCentralWidget(root);
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(ScreenUtil::windowSize(), QSizeF(window.centralWidget()->size()));
        QCOMPARE(AppTextStyles::regular_12().font().pixelSize(), pixels);
        QLineEdit input(&window);
        QMessageBox box(QMessageBox::Information, QStringLiteral("Zorvi POS"), QStringLiteral("Saved"), QMessageBox::Ok, &window);
        // The screens are drawn again for the size on the next turn of the loop, the font with them.
        for (const QWidget *native : {static_cast<QWidget *>(&input), static_cast<QWidget *>(&box)})
            QTRY_COMPARE(QFontInfo(native->font()).pixelSize(), pixels);
    }
};

QTEST_MAIN(TestShellWindow)
#include "tst_shell_window_xvfb.moc"
