#include "app/app_main.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>

#include "app/app_main_bloc_provider.h"
#include "app/my_bloc_observer.h"
#include "printing/capability_profile.h"
#include "core/cubit/network/network_cubit.h"
#include "core/helpers/invoice/private_pdf_folders.h"
#include "core/network/api_service.h"
#include "ui/helper/app_feedback.h"
#include "ui/helper/core_hooks.h"
#include "core/network/my_connectivity.h"
#include "core/repository/app_local_storage.h"
#include "core/repository/auth_repository.h"
#include "core/utils/desktop_notifications.h"
#include "base/log.h"
#include "base/log_settings.h"
#include "core/utils/multi_window_service.h"
#include "ui/resources/app_fonts.h"
#include "ui/screens/home/customer_pov.h"

namespace {

int runCustomerDisplay(QApplication &app)
{
    // The display owns nothing of the main window: no store, no REST client,
    // no connectivity monitor, no process-wide values.
    AppFonts::load();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const auto spec = MultiWindowService::windowSpec(QApplication::arguments().mid(2));
    CustomerPOV display; // listens to the main window from here on
    display.setWindowTitle(spec.title);
    // Centred on its screen at its own size, whatever the main window's state.
    QRect frame(0, 0, spec.width, spec.height);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        frame.moveCenter(screen->availableGeometry().center());
    display.setGeometry(frame);
    display.show();
    return app.exec();
}

int runMainWindow(QApplication &app)
{
    if (const auto problem = ApiService::serverAddressProblem()) {
        // Nothing is sent in the clear: no window opens on such an address.
        qCCritical(lcApp).noquote() << *problem;
        QMessageBox::critical(nullptr, QStringLiteral("Zorvi POS"), *problem);
        return 1;
    }
    static AuthRepository authRepository; // shared with the REST client for the whole run
    ApiService::init(&authRepository);

    if (!AppLocalStorage::init()) {
        // Without its store the program could neither queue a sale nor keep the
        // session; the usual cause is a second copy already running.
        qCCritical(lcApp) << "the local store cannot be opened";
        QMessageBox::critical(nullptr, QStringLiteral("Zorvi POS"),
                              QStringLiteral("Zorvi POS is already running on this machine, or its data folder "
                                             "cannot be opened.\n\nClose the other window and start it again."));
        return 1;
    }
    authRepository.loadToken();
    // PDFs an earlier run handed to a viewer: their folders go once no viewer holds them.
    PrivatePdfFolders::instance().adoptLeftovers();
    if (!CapabilityProfile::loadProfiles()) // thermal printing then fails with the reason
        qCWarning(lcPrinting) << "the ESC/POS capability profiles are missing";

    packageInfo = {QStringLiteral("Zorvi POS"), QStringLiteral(ZORVI_VERSION)};
    CoreHooks::install();
    MyConnectivity::setSoundSink(AppFeedback::soundSink());
    connectivity().initialise(); // not awaited: the window does not wait for the probe
    NetworkCubit::useMonitor(&connectivity());

    // Asked in the background: notifications wait for the answer, and start-up
    // goes on without them where the platform has no notification service.
    DesktopNotifications::instance().initialize(QStringLiteral("Zorvi POS"), QStringLiteral("Zorvi POS"),
                                                QStringLiteral("zorvi"));

    AppFonts::load();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // The window: never smaller than 1100 x 600, titled, shown maximised once ready.
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Zorvi POS"));
    window.setMinimumSize(1100, 600);
    QTimer::singleShot(0, &window, [&window] {
        // Without a window manager (kiosk set-ups, Xvfb) "maximised" is only a
        // hint, so the window is also given the whole available screen.
        if (const QScreen *screen = window.screen())
            window.setGeometry(screen->availableGeometry());
        window.showMaximized();
    });

    // The observer and the root with the app-wide holders, in one run before
    // the first frame. Building a widget here creates the holders it looks
    // up, so the observer goes in just before the root: every holder of the
    // main window reports to it.
    static MyBlocObserver observer;
    BlocObserver::install(&observer);
    auto *root = new AppMainBlocProvider(&window);
    window.setCentralWidget(root);

    const int rc = app.exec();
    BlocObserver::install(nullptr);
    return rc;
}

} // namespace

int appMain(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zorvi-pos"));
    QApplication::setOrganizationName(QStringLiteral("zorvi"));
    applyLogSettings();

    MultiWindowService::init(QApplication::arguments().mid(1));
    if (MultiWindowService::isSubWindow())
        return runCustomerDisplay(app);
    return runMainWindow(app);
}
