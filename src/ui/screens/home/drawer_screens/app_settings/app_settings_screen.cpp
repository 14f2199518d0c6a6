/*
 * Lays out the preference tiles in two columns and mirrors the state of the drawer, language and
 * theme cubits in them. A tap only calls a cubit; the cubit's stateChanged signal then runs
 * build(), which reads the values back and sets the switches and texts. Switches and values are
 * matched by the title key, so a title must be spelled alike where the tile is made and in
 * build(). The customer display is the exception in that its toggle also opens or closes a window.
 */
#include "ui/screens/home/drawer_screens/app_settings/app_settings_screen.h"

#include <QGridLayout>
#include <QPainter>
#include <QHBoxLayout>
#include <QToolButton>

#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/language/language_cubit.h"
#include "core/cubit/theme/theme_cubit.h"
#include "core/session/session.h"
#include "base/app_settings.h"
#include "core/utils/link_launcher.h"
#include "core/utils/multi_window_service.h"
#include "core/utils/package_info.h"
#include "ui/helper/tinted_icon.h"
#include "ui/helper/bloc_provider.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_theme.h"
#include "ui/resources/size_extension.h"
#include "ui/screens/home/app_bar/app_bar_icon.h"
#include "ui/screens/home/drawer_screens/widgets/paper_size_switch.h"
#include "ui/screens/home/drawer_screens/widgets/settings_item.h"
#include "ui/screens/home/drawer_screens/widgets/tmp.h"
#include "ui/widgets/app_switch.h"
#include "ui/widgets/app_text.h"

AppSettingsScreen::AppSettingsScreen(const Session &session, QWidget *parent) : BuildableWidget(parent), _session(session)
{
    setObjectName(QStringLiteral("appSettings"));
    // Held in a QPointer, so it reads as null once the cubit is gone. It is null from the start if
    // no drawer cubit is provided, and the screen still builds then.
    _drawer = BlocProvider::of<DrawerCubit>(parent);

    auto *grid = new QWidget;
    auto *tiles = new QGridLayout(grid);
    tiles->setContentsMargins(0, 10, 0, 10);
    tiles->setSpacing(5);
    // Places tiles by their running number, left to right and then down: the fifth tile has n = 4
    // and lands in row 2, column 0. The order of the add calls below is therefore the order on
    // screen.
    const auto add = [&](SettingsItem *item) {
        const int n = int(_items.size());
        tiles->addWidget(item, n / 2, n % 2);
        _items.append(item);
    };
    // Makes a tile whose switch and whose own tap run the same toggle. The inner lambda copies the
    // function, since the parameter is gone by the time of a click. The switch is recorded under
    // its title so that build() can find it.
    const auto withSwitch = [&](const QString &title, std::function<void()> toggle) {
        auto *s = new AppSwitch(AppColors::primaryColorAccentLight());
        connect(s, &AppSwitch::clicked, this, [toggle] { toggle(); });
        _switches.append({title, s});
        add(new SettingsItem(SettingsItem::Options{.title = title, .suffix = s, .onTap = toggle}, grid));
    };
    // A copy of the QPointer for the toggle lambdas. Each copy turns null with the cubit, hence
    // the check in every lambda before the call.
    auto drawer = _drawer;
    _languageValue = new AppText(AppTextOptions{.size = Length::sp(10)});
    add(new SettingsItem(SettingsItem::Options{.title = QStringLiteral("appLanguage"),
                                               .icon = tintedIcon(AppSettings::assetPath(AppBarIcon::iconAsset(char16_t(59398))), AppColors::textColor()),
                                               .suffix = _languageValue,
                                               .onTap =
                                                   [this] {
                                                       // The cubit is looked up at the tap, and without one
                                                       // the tap does nothing. The tile's text is not
                                                       // changed here but in build(), after the cubit
                                                       // reports its new state.
                                                       if (auto *language = BlocProvider::of<LanguageCubit>(this))
                                                           language->changeLanguage();
                                                   }},
                         grid));
    _themeValue = new AppText(AppTextOptions{.size = Length::sp(10)});
    add(new SettingsItem(SettingsItem::Options{.title = QStringLiteral("appTheme"),
                                               .icon = tintedIcon(AppSettings::assetPath(AppBarIcon::iconAsset(char16_t(59427))), AppColors::textColor()),
                                               .suffix = _themeValue,
                                               .onTap =
                                                   [this] {
                                                       if (auto *theme = BlocProvider::of<ThemeCubit>(this))
                                                           theme->toggleTheme();
                                                   }},
                         grid));
    withSwitch(QStringLiteral("sounds"), [drawer] {
        if (drawer)
            drawer->toggleSoundsSwitch();
    });
    withSwitch(QStringLiteral("fullPayMode"), [drawer] {
        if (drawer)
            drawer->toggleFullPayModeSwitch();
    });
    withSwitch(QStringLiteral("gedieaOption"), [drawer] {
        if (drawer)
            drawer->toggleGeideaOption();
    });
    {
        // The customer display: the switch, and a button that opens a window now.
        auto *suffix = new QWidget;
        auto *row = new QHBoxLayout(suffix);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        auto *open = new QToolButton(suffix);
        open->setObjectName(QStringLiteral("openCustomerPOV"));
        open->setText(QStringLiteral("⧉"));
        open->setAutoRaise(true);
        // Opens a window without looking at the switch or at windows already open, unlike
        // toggleCustomerDisplay.
        connect(open, &QToolButton::clicked, this, [] { MultiWindowService::createWindow(); });
        _openDisplay = open;
        row->addWidget(open);
        auto *s = new AppSwitch(AppColors::primaryColorAccentLight(), suffix);
        connect(s, &AppSwitch::clicked, this, [this] { toggleCustomerDisplay(); });
        row->addWidget(s);
        // Entered by hand, as this switch does not pass through withSwitch; without the entry
        // build() would not find it and would leave its state unset.
        _switches.append({QStringLiteral("customerPOV"), s});
        add(new SettingsItem(SettingsItem::Options{.title = QStringLiteral("customerPOV"),
                                                   .suffix = suffix,
                                                   .onTap = [this] { toggleCustomerDisplay(); }},
                             grid));
    }
    withSwitch(QStringLiteral("openDrawer"), [drawer] {
        if (drawer)
            drawer->toggleOpenDrawer();
    });
    withSwitch(QStringLiteral("tables"), [drawer] {
        if (drawer)
            drawer->toggleTables();
    });
    withSwitch(QStringLiteral("charity"), [drawer] {
        if (drawer)
            drawer->toggleCharity();
    });

    auto *paper = new PaperSizeSwitch(parent);
    _privacy = new AppText(AppTextOptions{.translation = QStringLiteral("privacy"),
                                          .color = AppColors::primaryColorAccentLight(),
                                          .textAlign = Qt::AlignHCenter,
                                          .onTap = [] { LinkLauncher::openHttps(privacyAddress()); }});
    _privacy->setObjectName(QStringLiteral("privacyLink"));
    _version = new AppText(AppTextOptions{.text = QStringLiteral("Zorvi POS ") + packageInfo.version,
                                          .size = Length::sp(8),
                                          .textAlign = Qt::AlignHCenter});
    // An empty widget that may grow in height: it takes up the spare room between the paper size
    // and the last two texts.
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    Temp::fill(this, _drawer,
               Temp::Options{.title = QStringLiteral("appSettings"), .body = {grid, paper, spacer, _privacy, _version}},
               5);

    // Any drawer state triggers a full refresh, so a switch also follows a change made elsewhere.
    if (_drawer)
        connect(_drawer, &Cubit::stateChanged, this, [this] { build(); });
    // Language and theme are handled alike through the common base class; a cubit that isn't
    // provided is null and is skipped.
    for (Cubit *holder : {static_cast<Cubit *>(BlocProvider::of<LanguageCubit>(parent)),
                          static_cast<Cubit *>(BlocProvider::of<ThemeCubit>(parent))})
        if (holder)
            connect(holder, &Cubit::stateChanged, this, [this] { build(); });
    // The first fill: up to here the switches and the two value texts show nothing from the
    // cubits.
    build();
}

// The path is already percent-encoded and begins with a slash, so the configured base should end
// without one. It is joined with + because QString::arg would take a sequence such as %84 for a
// place marker.
QString AppSettingsScreen::privacyAddress()
{
    return AppSettings::current().webBase
        + QStringLiteral("/sa/ar/%D8%B3%D9%8A%D8%A7%D8%B3%D8%A9-%D8%A7%D9%84%D8%AE%D8%B5%D9%88%D8%B5%D9%8A%D8%A9");
}

// Finds a tile by its title key, not by the translated text; an unknown key gives nullptr.
SettingsItem *AppSettingsScreen::item(const QString &title) const
{
    for (SettingsItem *i : _items)
        if (i->title() == title)
            return i;
    return nullptr;
}

// Knows only the tiles that have a switch: "tables" gives its switch, while "appLanguage" gives
// nullptr although item() finds that tile.
AppSwitch *AppSettingsScreen::switchOf(const QString &title) const
{
    for (const auto &[t, s] : _switches)
        if (t == title)
            return s;
    return nullptr;
}

void AppSettingsScreen::toggleCustomerDisplay()
{
    if (!_drawer)
        return;
    // Toggled first and read back afterwards, so the branches below act on the new value: going
    // from off to on opens a window, going from on to off closes it.
    _drawer->toggleCustomerPOVSwitch();
    // The switch acts now, not only at the next start of the sales screen.
    if (_drawer->customerPOVSwitch()) {
        // Keeps a display that is already open, for instance through the tile's button, instead of
        // adding a second one.
        if (!MultiWindowService::hasDisplayWindow())
            MultiWindowService::createWindow();
    } else if (CustomerWindow *display = MultiWindowService::customerWindow()) {
        display->close();
    }
}

// Runs at the end of the constructor and again for each state of the connected cubits. It only
// copies state into the widgets and changes no setting.
void AppSettingsScreen::build()
{
    // The key stays the same in every language; setting it again makes the text follow the locale
    // now in use.
    if (_languageValue)
        _languageValue->setTranslation(QStringLiteral("lbl_language"));
    if (_openDisplay) {
        // The window button's sign at the size of the row's words: it fits the row at every window size.
        QFont font = _openDisplay->font();
        // QFont accepts only pixel sizes above zero, so a length that rounds to 0 in a very small
        // window is raised to 1.
        font.setPixelSize(std::max(1, Length::sp(10).rounded()));
        _openDisplay->setFont(font);
    }
    if (_themeValue)
        _themeValue->setTranslation(_session.themeName); // the theme's name is its key
    // Without the drawer cubit there are no values to show, so the switches stay as they are.
    if (!_drawer)
        return;
    // Pairs each title key with the cubit's current value. A new switch needs a line here as well
    // as its tile; otherwise it never shows its stored state.
    const QList<QPair<QString, bool>> values{{QStringLiteral("sounds"), _drawer->soundsSwitch()},
                                             {QStringLiteral("fullPayMode"), _drawer->fillPayMode()},
                                             {QStringLiteral("gedieaOption"), _drawer->geideaOptionSwitch()},
                                             {QStringLiteral("customerPOV"), _drawer->customerPOVSwitch()},
                                             {QStringLiteral("openDrawer"), _drawer->openDrawerSwitch()},
                                             {QStringLiteral("tables"), _drawer->tablesSwitch()},
                                             {QStringLiteral("charity"), _drawer->charitySwitch()}};
    for (const auto &[title, on] : values)
        if (AppSwitch *s = switchOf(title))
            s->setChecked(on);
}
