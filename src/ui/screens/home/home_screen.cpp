/*
 * Builds the cashier's main screen: the state holders of a sale, an app bar, and under it a stack
 * of body screens. The constructor makes the holders first, hands the drawer holder its hooks,
 * shows the first body and only then listens for changes. From there the drawer holder drives the
 * screen: its "ChangeScreen" state swaps the body, and its hooks call back for dialogs, reloads
 * and printing. Bodies are made on first visit and kept in _screens, except the entry forms, which
 * are dropped on leaving. Changes of the watched holders end in askForShift, which folds a burst
 * of them into one later check.
 */
#include "ui/screens/home/refused_invoices/refused_at_start.h"
#include "ui/screens/home/home_screen.h"
#include "base/future_anchor.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/utils/feedback_bridge.h"
#include "core/cubit/auth/login/login_cubit.h"
#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "ui/screens/home/widgets/print_routing.h"
#include "core/cubit/home/invoice/printers/printers_cubit.h"
#include "core/cubit/home/invoice/unit_cubit.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/cubit/home/products/tables_cubit.h"
#include "core/cubit/home/queue/offline_queue_cubit.h"
#include "core/helpers/failure_message.h"
#include "core/cubit/language/language_cubit.h"
#include "core/cubit/network/network_cubit.h"
#include "core/helpers/invoice/print_warm_up.h"
#include "core/helpers/web_socket_helper/web_socket_helper.h"
#include "core/repository/settings_repository.h"
#include "core/network/api_service.h"
#include "core/session/session.h"
#include "base/log.h"
#include "core/utils/multi_window_service.h"
#include "core/utils/version_check.h"
#include "ui/helper/app_toast.h"
#include "ui/helper/bloc_provider.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/auth/change_password.h"
#include "core/cubit/home/invoice/print_request.h"
#include "ui/screens/home/app_bar/my_app_bar.h"
#include "ui/screens/home/drawer/my_drawer.h"
#include "ui/screens/home/drawer_screens/app_settings/app_settings_screen.h"
#include "ui/screens/home/drawer_screens/invoice_settings/invoice_settings_screen.h"
#include "ui/screens/home/drawer_screens/todays_sales/todays_sales.h"
#include "ui/screens/home/drawer_screens/add_customer.h"
#include "ui/screens/home/drawer_screens/add_expenses/add_expenses.h"
#include "ui/screens/home/drawer_screens/add_product/add_product.h"
#include "ui/screens/home/home_bloc_provider.h"
#include "ui/screens/home/drawer_screens/printers/printers_screen.h"
#include "ui/screens/home/home_body.h"
#include "ui/screens/home/open_shift/open_shift.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/no_access_dialog.h"

HomeScreen::HomeScreen(Session &session, QWidget *parent) : BuildableWidget(parent), _session(session)
{
    setObjectName(QStringLiteral("homeScreen"));
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _holders = new HomeBlocProvider(_session, true, this);
    outer->addWidget(_holders);

    // The holders are created in the provider's order as the screen first asks for them.
    _holders->invoiceCubit();
    _holders->payCubit();
    _holders->productsCubit();
    _holders->drawerCubit();
    _holders->unitCubit();
    // The hooks go in before the first body is built and before this screen listens to the drawer
    // holder, so no state change handled here meets an unwired drawer.
    wireDrawer();

    auto *column = new QVBoxLayout(_holders);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _appBar = new MyAppBar(_session, _holders);
    column->addWidget(_appBar);
    _bodies = new QStackedWidget(_holders);
    column->addWidget(_bodies, 1);
    // Must come before showBody(): while the list is empty bodyScreen() turns down each index, and
    // the clean-up loop in showBody() would index past its end.
    _screens.resize(DrawerCubit::screenCount);
    showBody();

    // Every change of these holders may follow a closed shift or a new
    // sign-in: the shift is checked again after each.
    const QList<Cubit *> watched{_holders->drawerCubit(), _holders->invoiceCubit(), _holders->unitCubit(),
                                 _holders->payCubit()};
    // One action may change several of these holders in a row; askForShift() queues a single check
    // for them all, so connecting all four costs no extra dialogs.
    for (Cubit *holder : watched)
        connect(holder, &Cubit::stateChanged, this, [this] { askForShift(); });
    connect(_holders->drawerCubit(), &Cubit::stateChanged, this, [this](const QString &state) {
        if (state == QStringLiteral("ChangeScreen"))
            showBody();
    });

    // The palette is set by hand for the first time through build(). The screen is not visible
    // inside its constructor, so the shift check in build() is skipped and showEvent() makes the
    // first one.
    openingSteps();
    build();
}

HomeScreen::~HomeScreen()
{
    // Leaving the home screen (sign-out) ends what opening it started.
    WebSocketHelper::close();
    // Null when no customer display is open, for instance because its switch was off at opening.
    if (CustomerWindow *display = MultiWindowService::customerWindow())
        display->close();
}

void HomeScreen::openingSteps()
{
    // Nothing here is awaited: the cashier can sell at once.
    VersionCheck::checkVersion(_session.api(), this, true);
    // Stays false when the settings read throws: an unreadable switch costs the customer display,
    // not the opening of the screen.
    bool display = false;
    try {
        display = SettingsRepository(_session.store()).customerPOV();
    } catch (const std::exception &e) {
        qCWarning(lcApp) << "customer display switch unreadable:" << e.what();
    }
    if (display)
        MultiWindowService::createWindow();
    WebSocketHelper::connect(_session.store(), _session.api().trust());
    // The first customer's receipt waits for no font, encoder or browser start.
    PrintWarmUp::start(PrintersCubit::getPaper(_session.store()), ReceiptData::ofSession(_session));
}

void HomeScreen::wireDrawer()
{
    // The hooks are kept by the drawer holder and may be called from work that ends late, so each
    // captures a guarded pointer and tests it before touching the screen.
    QPointer<HomeScreen> self(this);
    DrawerHooks hooks;
    hooks.noAccess = [self] {
        if (self)
            noAccessDialog(self->_holders);
    };
    hooks.toast = [self](const QString &key) {
        if (self)
            Feedback::toast(key, self);
    };
    // With the screen gone, the hooks that return a future give a finished one, so a caller that
    // chains on it still goes on.
    hooks.reloadStoreData = [self]() -> QFuture<void> {
        if (!self)
            return QtFuture::makeReadyFuture();
        return self->reloadStoreData();
    };
    hooks.reloadProducts = [self]() -> QFuture<void> {
        if (!self)
            return QtFuture::makeReadyFuture();
        return self->reloadCatalogue();
    };
    hooks.showTodaysSales = [self]() -> QFuture<void> {
        if (!self)
            return QtFuture::makeReadyFuture();
        return showTodaysSales(self->_session, self->_holders);
    };
    // No screen means nobody can be asked, and the answer is then false: closing with queued work
    // must not pass as confirmed.
    hooks.confirmQueuedClose = [self](qsizetype queued) -> QFuture<bool> {
        if (!self)
            return QtFuture::makeReadyFuture(false);
        return confirmQueuedClose(self->_holders, queued);
    };
    hooks.printTodaysSales = [self](const Sales &sales) -> QFuture<void> {
        if (!self)
            return QtFuture::makeReadyFuture();
        // Only the sales figures are set here; the other fields of the request keep their
        // defaults.
        PrintRequest report;
        report.todaysSales = sales;
        return self->_holders->printing()->print(self->_holders, report);
    };
    hooks.shiftClosed = [self] {
        // Both dialogs close; the open-shift dialog follows (no shift now).
        if (self)
            closeTodaysSalesDialogs(self->_holders);
    };
    _holders->drawerCubit()->setHooks(std::move(hooks));
}

namespace {

// A step of a reload that failed and has told the cashier so.
struct ReloadStepFailed : std::runtime_error
{
    // Marks a failure whose message has been shown, so that a later handler can pass it on without
    // a second one.
    ReloadStepFailed() : std::runtime_error("a reload step failed") {}
};

} // namespace

// Runs start-up data, payment set-up, customers and receipt switches strictly one after another.
// If the start-up data fails, for example, the flag turns true, the later steps are still started,
// and the last one throws, so the returned future fails at the end. The flag is shared because the
// steps run after this method has returned and its locals are gone.
QFuture<void> HomeScreen::reloadStoreData()
{
    // Each step tells its own failure and the reload goes on to its end;
    // only a reload whose every step succeeded is reported as done. The
    // steps stop when the screen has gone (signed out meanwhile).
    auto failed = std::make_shared<bool>(false);
    // The outcome is read from the holder's state name as soon as the load ends, before
    // applyStartupData() works on the same holder and may change that state.
    return _holders->payCubit()->getInitData()
        .then(futureAnchor(), whileAlive(this, [this, failed]() -> QFuture<void> {
                  *failed = _holders->payCubit()->state() == QStringLiteral("GetInitFailed");
                  // The payment set-up is rebuilt from the start-up data just
                  // loaded (never loaded a second time), the charities afresh.
                  return _holders->payCubit()->applyStartupData(false);
              }))
        .unwrap()
        .then(futureAnchor(), whileAlive(this, [this]() -> QFuture<void> {
                  return _holders->invoiceCubit()->getCustomers(this);
              }))
        .unwrap()
        .then(futureAnchor(), whileAlive(this, [this, failed] {
            // Only ever sets the flag and never clears it, so an earlier failure is not lost when
            // the customers load well.
            if (_holders->invoiceCubit()->state() == QStringLiteral("GetCustomersFailed"))
                *failed = true;
            // Comes before the throw, so the receipt switches are read again even when an earlier
            // step failed.
            _holders->drawerCubit()->getInvoiceSettings();
            if (*failed)
                throw ReloadStepFailed();
        }));
}

// Refreshes the products, then the categories, then the tables. Unlike in reloadStoreData(), the
// last step receives the finished future itself, which lets it see an exception from the steps
// before it and turn that into a message.
QFuture<void> HomeScreen::reloadCatalogue()
{
    return _holders->productsCubit()->refresh()
        .then(futureAnchor(), whileAlive(this, [this]() -> QFuture<void> {
                  return _holders->productsCubit()->getCategories();
              }))
        .unwrap()
        .then(futureAnchor(), whileAlive(this, [this]() -> QFuture<void> {
                  return _holders->tablesCubit()->init(false);
              }))
        .unwrap()
        .then(futureAnchor(), whileAlive(this, [this](QFuture<void> done) {
            try {
                // The future has already finished, so this does not block; it is called because it
                // rethrows a stored exception here, inside the try.
                done.waitForFinished();
            } catch (const ReloadStepFailed &) {
                throw;
            } catch (const OwnerGone &) {
                throw; // a holder went with its work: nobody is told
            } catch (...) {
                // The refresh tells nobody itself: the cashier learns why here.
                const QString text = FailureMessage::of(std::current_exception(), "refreshing the catalogue");
                // An ended session opens no dialog from here, yet the reload still counts as
                // failed through the throw below.
                if (text != FailureMessage::key(FailureMessage::Kind::SessionEnded))
                    Feedback::errorDialog(this, text);
                // Replaces the original error, since the cashier has been told its text; whoever
                // receives this learns only that a step failed.
                throw ReloadStepFailed();
            }
            // A failed category load shows in the holder's state, so it is checked apart from the
            // exceptions caught above.
            if (_holders->productsCubit()->state() == QStringLiteral("GetCategoriesFailed"))
                throw ReloadStepFailed();
        }));
}

// Returns the body for an index, building it on first use. An index below 0, one at or past the
// size of _screens, or one without a case gives null, and showBody() then falls back to the sales
// layout.
QWidget *HomeScreen::bodyScreen(int index)
{
    if (index < 0 || index >= _screens.size())
        return nullptr;
    // The entries are guarded pointers: a body that has been deleted reads as null and is built
    // anew.
    if (_screens[index])
        return _screens[index];
    QWidget *screen = nullptr;
    switch (index) {
    case DrawerCubit::homeBodyScreen:
        // Kept in a typed pointer as well, for applySplit() and homeBody(). The sales layout is
        // not among the forms showBody() drops, so this pointer stays good while the screen lives.
        screen = _homeBody = new HomeBody(_session, _bodies);
        break;
    case DrawerCubit::appSettingsScreen:
        screen = new AppSettingsScreen(_session, _bodies);
        break;
    case DrawerCubit::invoiceSettingsScreen:
        screen = new InvoiceSettingsScreen(_bodies);
        break;
    case DrawerCubit::changePasswordScreen: {
        auto *form = new ChangePassword(_session.api(), _bodies);
        // The way back goes through the drawer holder instead of switching the stack here, so its
        // screen index keeps matching the body on show.
        connect(form, &ChangePassword::returnToSales, this, [this] {
            _holders->drawerCubit()->changeScreen(DrawerCubit::homeBodyScreen, 0);
        });
        screen = form;
        break;
    }
    case DrawerCubit::printersScreen:
        screen = new PrintersScreen(BlocProvider::of<PrintersCubit>(this), _session, _bodies);
        break;
    case DrawerCubit::addCustomerScreen:
        screen = new AddCustomer(_session, _bodies);
        break;
    case DrawerCubit::addProductScreen:
        screen = new AddProduct(_session, _bodies);
        break;
    case DrawerCubit::addExpensesScreen:
        screen = new expenses::AddExpenses(_session, _bodies);
        break;
    default:
        break;
    }
    if (screen) {
        _screens[index] = screen;
        _bodies->addWidget(screen);
    }
    return screen;
}

void HomeScreen::showBody()
{
    QWidget *screen = bodyScreen(_holders->drawerCubit()->screenIndex());
    if (!screen) {
        AppToast::toast(AppText::translate(this, QStringLiteral("networkError")), this);
        screen = bodyScreen(DrawerCubit::homeBodyScreen);
    }
    // The full-pay switch may have changed while another body was open, so the split is applied
    // each time the sales layout comes up.
    if (screen == _homeBody)
        _homeBody->applySplit();
    _bodies->setCurrentWidget(screen);
    // The entry forms (customer, product, expenses, password) end when another
    // body takes their place: an unsaved form is dropped (typed passwords
    // with it), the next visit starts afresh.
    for (int entry : {int(DrawerCubit::addCustomerScreen), int(DrawerCubit::addProductScreen),
                      int(DrawerCubit::addExpensesScreen), int(DrawerCubit::changePasswordScreen)}) {
        QWidget *form = _screens[entry];
        if (form && form != screen) {
            // Cleared by hand because a guarded pointer turns null only on the real deletion,
            // which comes later; a visit before that would get the dying form back.
            _screens[entry] = nullptr;
            // Taking a widget out of the stack neither deletes it nor changes its parent, hence
            // the hide and the deletion after it.
            _bodies->removeWidget(form);
            form->hide();
            // Deferred because the form may be the sender of the very signal that led here, as the
            // password form is with returnToSales.
            form->deleteLater();
        }
    }
}

QWidget *HomeScreen::currentBody() const
{
    return _bodies->currentWidget();
}

void HomeScreen::openDrawer()
{
    // Made on first opening and then reused; this screen is its parent and deletes it.
    if (!_drawer)
        _drawer = new MyDrawer(_session, _holders, this);
    _drawer->open();
}

bool HomeScreen::userHasShift(const Session &session)
{
    const auto &user = session.user;
    // Tested from the outside in: nobody signed in, a sign-in without a user record and a user
    // without a shift id all give false.
    return user && user->user && user->user->shiftId;
}

void HomeScreen::askForShift()
{
    // Once the current work is done; the dialog's own guard keeps one at a time.
    if (_shiftCheckQueued)
        return;
    // Three state changes before control returns to the event loop find this set after the first,
    // so one check runs, not three.
    _shiftCheckQueued = true;
    QPointer<HomeScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // Cleared before the dialog opens, so that changes made while it is up can queue the next
        // check.
        self->_shiftCheckQueued = false;
        // A hidden screen asks nothing; showEvent() queues the check again when it is shown.
        if (self->isVisible() && !userHasShift(self->_session))
            openShift(self->_session, self, true);
    });
}

void HomeScreen::showEvent(QShowEvent *event)
{
    BuildableWidget::showEvent(event);
    // The app-wide holders are reachable once the screen hangs in the window.
    if (!_appHoldersWatched) {
        // A widget can be shown many times; without this flag each showing would add another set
        // of connections.
        _appHoldersWatched = true;
        for (Cubit *holder : {static_cast<Cubit *>(BlocProvider::of<LanguageCubit>(this)),
                              static_cast<Cubit *>(BlocProvider::of<NetworkCubit>(this))}) {
            if (holder)
                connect(holder, &Cubit::stateChanged, this, [this] { askForShift(); });
        }
    }
    askForShift();
    tellRefusedAtStart(_session, _holders);
}

void HomeScreen::build()
{
    QPalette p = palette();
    // The constructor turned on autoFillBackground, which paints with this palette role, so
    // setting it is enough to recolour the whole screen.
    p.setColor(QPalette::Window, themeOf(this).scaffoldBackgroundColor);
    setPalette(p);
    if (isVisible())
        askForShift();
}
