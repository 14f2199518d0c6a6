/*
 * Applies language, text direction, theme and title through one function, build(), and rebuilds
 * the screen with them. The constructor looks up the four state holders, connects their
 * stateChanged to build(), calls it once directly, and only then creates the screen with its
 * navigator. _builtLanguage and _builtTheme remember what the last build used, so the next one can
 * tell a real change from a repeat.
 */
#include "app/pos.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include "ui/helper/screen_init.h"
#include "core/cubit/auth/login/login_cubit.h"
#include "core/cubit/language/language_cubit.h"
#include "core/cubit/network/network_cubit.h"
#include "core/cubit/theme/theme_cubit.h"
#include "core/session/session.h"
#include "ui/helper/bloc_provider.h"
#include "ui/helper/navigator.h"
#include "ui/helper/rebuild.h"
#include "ui/helper/route_generator.h"
#include "core/utils/app_localizations.h"
#include "ui/resources/app_theme.h"

POS::POS(Session &session, QWidget *parent) : QWidget(parent), _session(session)
{
    // The four holders exist from the first frame, in the providers' order.
    _network = BlocProvider::of<NetworkCubit>(this);
    _theme = BlocProvider::of<ThemeCubit>(this);
    _login = BlocProvider::of<LoginCubit>(this);
    _language = BlocProvider::of<LanguageCubit>(this);
    for (Cubit *cubit : {static_cast<Cubit *>(_language), static_cast<Cubit *>(_theme), static_cast<Cubit *>(_login),
                         static_cast<Cubit *>(_network)}) {
        // build() and appLanguage() also allow for a null language or theme holder.
        if (cubit)
            connect(cubit, &Cubit::stateChanged, this, &POS::build);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Locale and theme are in place before the first screen is built.
    build();
    // _screen is still null during the build() above, so that first pass skips rebuildTree.
    // _navigator stays null until this builder has run.
    _screen = new ScreenInit(
        [this](QWidget *parent) {
            _navigator = new Navigator(
                [this](const RouteSettings &settings) { return RouteGenerator::generateRoute(settings, _session); },
                QStringLiteral("/"), parent);
            return _navigator;
        },
        this);
    layout->addWidget(_screen);
}

QString POS::resolveLanguage(const QString &code)
{
    // Supported locales en-US and ar-EG; anything else falls back to the first.
    return AppLocalizationsDelegate::isSupported(code) ? code : QStringLiteral("en");
}

QString POS::appLanguage() const
{
    QString code = _session.language;
    // The session's language wins; the holder's default is asked for only when the session has
    // none.
    if (code.isEmpty() && _language)
        code = _language->defaultLanguage();
    return resolveLanguage(code);
}

void POS::build()
{
    const QString language = appLanguage();
    // Translations are loaded again only when the code differs, since theme, sign-in and network
    // changes come through here too.
    if (language != _builtLanguage) {
        AppLocalizations::setCurrent(AppLocalizationsDelegate::load(language));
        _builtLanguage = language;
    }
    QApplication::setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);

    QPixmap previousLook;
    const QString themeName = _theme && _theme->themeName() ? *_theme->themeName() : QString();
    // An empty _builtTheme means the last build had no theme name, or there was none yet; neither
    // case fades.
    const bool themeChanged = !_builtTheme.isEmpty() && themeName != _builtTheme;
    // The picture has to be taken before applyTheme(), while the widgets still show the old
    // colours.
    if (themeChanged && isVisible())
        previousLook = grab();
    applyTheme();
    _builtTheme = themeName;

    if (QWidget *top = window())
        top->setWindowTitle(QStringLiteral("Zorvi POS"));
    if (_screen)
        rebuildTree(_screen);
    // Comes last so that the cover lies over the tree just rebuilt.
    if (!previousLook.isNull())
        fadeFromPreviousLook(previousLook);
}

void POS::applyTheme()
{
    // Without a theme holder or a chosen name the dark theme applies.
    const AppTheme theme = _theme && _theme->themeName() ? themeNamed(*_theme->themeName()) : darkTheme();
    AppTheme::setCurrent(theme);
    QApplication::setPalette(theme.palette());
}

void POS::fadeFromPreviousLook(const QPixmap &previous)
{
    // The new theme shows through the old look as it fades out.
    auto *cover = new QLabel(this);
    // Clicks reach the new screen beneath while the cover is still fading.
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    cover->setPixmap(previous);
    cover->setGeometry(rect());
    auto *effect = new QGraphicsOpacityEffect(cover);
    cover->setGraphicsEffect(effect);
    cover->show();
    cover->raise();
    auto *fade = new QPropertyAnimation(effect, "opacity", cover);
    fade->setDuration(themeAnimationMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    // The effect and the animation both belong to the cover, so deleting it frees all three. The
    // deletion is deferred because the signal comes from the animation, one of its children.
    connect(fade, &QPropertyAnimation::finished, cover, &QObject::deleteLater);
    fade->start();
}
