#include "app/app_main.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include "app/pos.h"
#include "core/cubit/bloc_observer.h"
#include "core/cubit/home/invoice/printers/utils/services/capability_profile.h"
#include "core/network/api_service.h"
#include "core/repository/app_local_storage.h"
#include "core/repository/auth_repository.h"
#include "core/utils/log.h"
#include "core/utils/multi_window_service.h"
#include "ui/screens/home/customer_pov.h"

PackageInfo packageInfo;

namespace {

int runCustomerDisplay(QApplication &app)
{
    // The display owns nothing of the main window: no store, no REST client,
    // no connectivity monitor, no process-wide values.
    CustomerPOV display;
    display.setWindowTitle(QStringLiteral("Customer POV"));
    display.resize(1280, 720);
    display.show();
    return app.exec();
}

int runMainWindow(QApplication &app)
{
    static AuthRepository authRepository; // shared with the REST client for the whole run
    ApiService::init(&authRepository);

    if (!AppLocalStorage::init())
        qCCritical(lcApp) << "the local store cannot be opened; nothing will be kept on this machine";
    authRepository.loadToken();
    if (!CapabilityProfile::loadProfiles()) // thermal printing then fails with the reason
        qCWarning(lcPrinting) << "the ESC/POS capability profiles are missing";

    packageInfo = {QStringLiteral("Zorvi POS"), QStringLiteral(ZORVI_VERSION)};

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Zorvi POS"));
    window.setMinimumSize(1100, 600);
    auto *root = new POS(&window);
    window.setCentralWidget(root);

    static BlocObserver observer;
    BlocObserver::install(&observer);

    QTimer::singleShot(0, &window, [&window] { window.showMaximized(); });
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

    MultiWindowService::init(QApplication::arguments().mid(1));
    if (MultiWindowService::isSubWindow())
        return runCustomerDisplay(app);
    return runMainWindow(app);
}
