#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class Navigator;
class ScreenInit;
class NetworkCubit;
class ThemeCubit;
class LoginCubit;
class LanguageCubit;
class Session;

// The root of the main window. It keeps no state of its own: it builds the
// application (locale and text direction, theme, title, the navigator with
// the route table) and builds it again on every state of the language,
// theme, sign-in and network holders.
class POS : public QWidget
{
    Q_OBJECT
public:
    static constexpr int themeAnimationMs = 200;

    // The screens it builds work for `session`, which outlives it.
    explicit POS(Session &session, QWidget *parent = nullptr);

    Navigator *navigator() const { return _navigator; }
    // The language code the application is built with: currentLanguage
    // (the platform's until the language holder has started) resolved to a
    // supported locale, "ar" or "en".
    QString appLanguage() const;
    // Resolves a language code to a supported locale ("en" when unsupported).
    static QString resolveLanguage(const QString &code);

    // Builds the application with the current values.
    void build();

private:
    void applyTheme();
    void fadeFromPreviousLook(const QPixmap &previous);

    Session &_session;
    NetworkCubit *_network = nullptr;
    ThemeCubit *_theme = nullptr;
    LoginCubit *_login = nullptr;
    LanguageCubit *_language = nullptr;
    ScreenInit *_screen = nullptr;
    Navigator *_navigator = nullptr;
    QString _builtLanguage;
    QString _builtTheme;
};
