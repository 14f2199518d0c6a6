#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/helper/bloc_provider.h"

class NetworkCubit;
class ThemeCubit;
class LoginCubit;
class LanguageCubit;
class PrintersCubit;
class POS;
class Session;

// Provides the five app-wide state holders to every screen of the main
// window, in this order: NetworkCubit, ThemeCubit, LoginCubit, LanguageCubit,
// PrintersCubit. Each is created the first time a widget below looks it up
// and closed when the provider goes away. Its only child is the root POS.
class AppMainBlocProvider : public QWidget, public BlocProviderScope
{
    Q_OBJECT
public:
    // The holders work for `session`, which outlives the provider.
    explicit AppMainBlocProvider(Session &session, QWidget *parent = nullptr);
    ~AppMainBlocProvider() override;

    Cubit *provide(const QMetaObject &type) override;

    NetworkCubit *networkCubit();
    ThemeCubit *themeCubit();
    LoginCubit *loginCubit();
    LanguageCubit *languageCubit();
    PrintersCubit *printersCubit();

    POS *pos() const { return _pos; }

private:
    Session &_session;
    NetworkCubit *_network = nullptr;
    ThemeCubit *_theme = nullptr;
    LoginCubit *_login = nullptr;
    LanguageCubit *_language = nullptr;
    PrintersCubit *_printers = nullptr;
    POS *_pos = nullptr;
};
