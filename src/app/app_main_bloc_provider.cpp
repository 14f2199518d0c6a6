/*
 * Creates the app-wide state holders on demand and owns them together with the root POS widget. A
 * lookup by type goes through provide() to a getter, which builds the holder on first use, keeps
 * it in a member and returns that same one afterwards. The destructor ends them all, the root
 * before the holders it may still use.
 */
#include "app/app_main_bloc_provider.h"

#include <QVBoxLayout>

#include "app/pos.h"
#include "core/cubit/auth/login/login_cubit.h"
#include "core/cubit/home/invoice/printers/printers_cubit.h"
#include "core/cubit/language/language_cubit.h"
#include "core/cubit/network/network_cubit.h"
#include "core/cubit/theme/theme_cubit.h"
#include "ui/helper/app_printers_feedback.h"
#include "ui/screens/home/open_shift/open_shift.h"

AppMainBlocProvider::AppMainBlocProvider(Session &session, QWidget *parent) : QWidget(parent), _session(session)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Widgets built in here may already look holders up; pos() returns null until this constructor
    // returns.
    _pos = new POS(_session, this);
    layout->addWidget(_pos);
}

AppMainBlocProvider::~AppMainBlocProvider()
{
    // The root goes first, then the holders are closed, newest first.
    delete _pos;
    _pos = nullptr;
    // The order is fixed, whatever order the lookups came in. A holder nobody looked up is still
    // null, and deleting null does nothing.
    for (Cubit *cubit : {static_cast<Cubit *>(_printers), static_cast<Cubit *>(_language),
                         static_cast<Cubit *>(_login), static_cast<Cubit *>(_theme), static_cast<Cubit *>(_network)}) {
        delete cubit;
    }
}

Cubit *AppMainBlocProvider::provide(const QMetaObject &type)
{
    // Meta-objects are compared by address, so only the exact class matches, not a base or derived
    // one.
    if (&type == &NetworkCubit::staticMetaObject)
        return networkCubit();
    if (&type == &ThemeCubit::staticMetaObject)
        return themeCubit();
    if (&type == &LoginCubit::staticMetaObject)
        return loginCubit();
    if (&type == &LanguageCubit::staticMetaObject)
        return languageCubit();
    if (&type == &PrintersCubit::staticMetaObject)
        return printersCubit();
    return nullptr;
}

NetworkCubit *AppMainBlocProvider::networkCubit()
{
    if (!_network) {
        // The monitor is read at the first lookup, so NetworkCubit::useMonitor() has to run before
        // the root is built.
        _network = new NetworkCubit(NetworkCubit::monitorSource());
        _network->init(NetworkCubit::monitor());
    }
    return _network;
}

ThemeCubit *AppMainBlocProvider::themeCubit()
{
    if (!_theme) {
        // The member is set before onAppStart() runs, so a lookup made during that step gets this
        // holder, not a second one.
        _theme = new ThemeCubit(_session);
        _theme->onAppStart();
    }
    return _theme;
}

LoginCubit *AppMainBlocProvider::loginCubit()
{
    // Its start-up step is run by the splash screen.
    if (!_login) {
        _login = new LoginCubit(_session);
        // The prompt captures the session's address, not the provider, and so relies on the
        // session outliving the holder.
        _login->setPrompts(LoginPrompts{.openShift = [s = &_session](QWidget *context, bool allowLogout) {
            return openShift(*s, context, allowLogout);
        }});
    }
    return _login;
}

LanguageCubit *AppMainBlocProvider::languageCubit()
{
    if (!_language) {
        _language = new LanguageCubit(_session);
        _language->onAppStart();
    }
    return _language;
}

PrintersCubit *AppMainBlocProvider::printersCubit()
{
    if (!_printers) {
        _printers = new PrintersCubit(_session);
        // Set before init(), so the feedback is already in place while init() runs.
        _printers->setFeedback(AppPrintersFeedback::instance());
        _printers->init();
    }
    return _printers;
}
