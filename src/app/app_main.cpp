#include "app/app_main.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <QStyleFactory>
#include <QThreadPool>
#include <QTimer>

#include "app/app_main_bloc_provider.h"
#include "app/my_bloc_observer.h"
#include "printing/capability_profile.h"
#include "core/cubit/network/network_cubit.h"
#include "core/helpers/invoice/private_pdf_folders.h"
#include "html_snapshot/html_snapshot.h"
#include "core/network/api_service.h"
#include "ui/helper/app_feedback.h"
#include "ui/helper/core_hooks.h"
#include "core/network/my_connectivity.h"
#include "core/repository/local_store.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/auth_repository.h"
#include "core/session/session.h"
#include "ui/widgets/network_image_cache.h"
#include "core/utils/app_localizations.h"
#include "base/app_settings.h"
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
    // no connectivity monitor, no process-wide values. It only trusts the
    // back office's certificate, for the slide pictures it fetches itself.
    NetworkImageCache::instance().setTrust(TrustAnchor::fromSettings());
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

// A text of the start-up messages in both languages: the cashier's choice is
// kept in the store, which is what could not be read.
QString inBothLanguages(const QString &key, const QStringList &args = {})
{
    QStringList texts;
    for (const char *code : {"en", "ar"}) {
        AppLocalizations locale{QString::fromLatin1(code)};
        locale.load();
        const QString text = locale.translate(key);
        texts << (args.size() == 2 ? text.arg(args[0], args[1]) : args.size() == 1 ? text.arg(args[0]) : text);
    }
    return texts.join(QStringLiteral("\n\n"));
}

// What the cashier reads of a damaged store, at start or later.
QString damagedStoreText(const LocalStore::Opening &store)
{
    QStringList parts{inBothLanguages(QStringLiteral("storeDamaged"),
                                      {QDir::toNativeSeparators(store.asidePath), QString::number(store.queued)})};
    if (!store.whole)
        parts << inBothLanguages(QStringLiteral("storeDamagedIncomplete"));
    return parts.join(QStringLiteral("\n\n"));
}

// Opens the local store; false when the program cannot go on without it.
// A damaged or foreign store file is no second copy running: it is set
// aside, the program goes on with what could be read of it, and the cashier
// is told where the file is.
bool openStore(LocalStore &localStore)
{
    const LocalStore::Opening store = localStore.open();
    const QString title = QStringLiteral("Zorvi POS");
    const QString folder = QDir::toNativeSeparators(AppSettings::current().dataPath());
    switch (store.outcome) {
    case LocalStore::Opening::Outcome::Opened:
        return true;
    case LocalStore::Opening::Outcome::Busy:
        qCCritical(lcApp) << "the local store is held by another copy of the program";
        QMessageBox::critical(nullptr, title, inBothLanguages(QStringLiteral("storeBusy")));
        return false;
    case LocalStore::Opening::Outcome::Failed:
        qCCritical(lcApp) << "the local store cannot be opened";
        QMessageBox::critical(nullptr, title, inBothLanguages(QStringLiteral("storeCannotOpen"), {folder}));
        return false;
    case LocalStore::Opening::Outcome::Damaged: {
        qCCritical(lcApp) << "the local store was damaged and set aside";
        QMessageBox::warning(nullptr, title, damagedStoreText(store));
        return true;
    }
    }
    return false;
}

int runMainWindow(QApplication &app)
{
    if (const auto problem = ApiService::serverAddressProblem(AppSettings::current().apiServer)) {
        // Nothing is sent in the clear: no window opens on such an address.
        qCCritical(lcApp).noquote() << *problem;
        QMessageBox::critical(nullptr, QStringLiteral("Zorvi POS"), *problem);
        return 1;
    }
    // The session's REST client. It outlives the session: replies that land
    // after the session went end as nobody's.
    ApiClient api;
    // The main window's session: language, user, start-up data, store,
    // clock and REST client, handed to the holders and repositories built
    // from here. The store outlives it.
    LocalStore store;
    Session session(store);
    Session::install(&session);
    static AuthRepository authRepository; // shared with the REST client for the whole run
    session.setApi(api);
    api.start([] { return authRepository.getToken(); }, session);

    if (!openStore(store))
        return 1;
    // Damage found later (a write read back) is told as at start, once the
    // work that found it is done.
    store.setDamageSink([](const LocalStore::Opening &damaged) {
        const QString text = damagedStoreText(damaged);
        QTimer::singleShot(0, qApp, [text] {
            auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Zorvi POS"), text, QMessageBox::Ok,
                                        QApplication::activeWindow());
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        });
    });
    authRepository.loadToken();
    // Queued sales the disk damaged, or numbers whose sales it lost, are
    // told before the first sale: those numbers are never given out again.
    const JournalCheck journal = InvoiceRepository(session).checkJournal();
    if (!journal.clean()) {
        QStringList texts;
        for (const char *code : {"en", "ar"}) {
            AppLocalizations locale{QString::fromLatin1(code)};
            locale.load();
            texts << OfflineQueue::journalCheckText(journal, [&locale](const QString &key) { return locale.translate(key); });
        }
        QMessageBox::warning(nullptr, QStringLiteral("Zorvi POS"), texts.join(QStringLiteral("\n\n")));
    }
    // Card sales whose terminal answer this machine never received (it
    // stopped while the terminal was asked) go before the cashier.
    InvoiceRepository(session).recoverCharging();
    // PDFs an earlier run handed to a viewer: their folders go once no viewer holds them.
    PrivatePdfFolders::instance().adoptLeftovers();
    // Browser folders a killed run left (its profile): removed off the window's thread.
    QThreadPool::globalInstance()->start([] { HtmlSnapshot::removeLeftovers(); });
    if (!CapabilityProfile::loadProfiles()) // thermal printing then fails with the reason
        qCWarning(lcPrinting) << "the ESC/POS capability profiles are missing";

    CoreHooks::install(session);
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
    auto *root = new AppMainBlocProvider(session, &window);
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
