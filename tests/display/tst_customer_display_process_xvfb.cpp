#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "core/model/customer_pov_model.h"
#include "core/utils/multi_window_service.h"
#include "test_support.h"

// The customer display as it runs: the real program's display role, a
// process of its own on the X server, fed through its input the way the
// main window feeds it. It is judged by what the back office served and
// what the display drew, never by anything inside it.
class TestCustomerDisplayProcess : public QObject
{
    Q_OBJECT

    // The display's window: its own size, centred on the screen.
    static QRect displayFrame()
    {
        QRect frame(0, 0, MultiWindowService::windowWidth, MultiWindowService::windowHeight);
        frame.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
        return frame;
    }

    // Pixels of the back office's slide picture (a plain 200,40,40 red) in `area` of the screen.
    static int slidePixels(const QRect &area)
    {
        const QImage shot = QGuiApplication::primaryScreen()
                                ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < shot.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
            for (int x = 0; x < shot.width(); ++x)
                count += std::abs(qRed(line[x]) - 200) < 12 && std::abs(qGreen(line[x]) - 40) < 12
                         && std::abs(qBlue(line[x]) - 40) < 12;
        }
        return count;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString exe = qEnvironmentVariable("ZORVI_POS_EXE");
        QVERIFY2(QFileInfo(exe).isExecutable(), "ZORVI_POS_EXE must name the program");
        MultiWindowService::setProgram(exe);
        // The display opens on this X server (the suite's default is
        // offscreen) and takes its language from the platform: English puts
        // its slides on the left.
        qputenv("QT_QPA_PLATFORM", QGuiApplication::platformName().toUtf8());
        qputenv("LC_ALL", "C.UTF-8");
    }

    void slidesComeFromTheBackOffice()
    {
        // The back office, over TLS with its own authority, serves the pictures.
        BackOfficeFixture office;
        await(MultiWindowService::createWindow());
        CustomerWindow *window = MultiWindowService::customerWindow();
        QVERIFY(window && window->isRunning());

        // The store's slides, in both languages, as the main window sends them.
        CustomerPOVModel cart;
        cart.sliderImages = Slider{{office.url("/storage/images/slide-ar.png")}, {office.url("/storage/images/slide-en.png")}};
        QCOMPARE(await(MultiWindowService::emitModel(cart)), MultiWindowService::successReply);

        // The display asked for its language's picture and got it.
        QTRY_VERIFY_WITH_TIMEOUT(!office->requestsTo("/storage/images/slide-ar.png").isEmpty()
                                     || !office->requestsTo("/storage/images/slide-en.png").isEmpty(),
                                 60000);
        // The slide shows in the display's left half (a tenth of it at least).
        const QRect frame = displayFrame();
        const QRect left(frame.topLeft(), QSize(frame.width() / 2, frame.height()));
        QTRY_VERIFY_WITH_TIMEOUT(slidePixels(left) > left.width() * left.height() / 10, 60000);

        const QByteArray dir = qgetenv("ZORVI_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                        .save(QString::fromLocal8Bit(dir) + "/customer-display-process.png"));
        window->close();
        QVERIFY(!window->isRunning());
    }
};

QTEST_MAIN(TestCustomerDisplayProcess)
#include "tst_customer_display_process_xvfb.moc"
