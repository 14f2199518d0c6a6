/*
 * Lays a dimmed layer over its parent with a menu panel at the reading direction's start side. The
 * entries come from one table, and a tap on any of them ends in act, which closes the drawer and
 * then switches the page, opens a list, starts a product update or asks about signing out. The
 * cubits it works with are looked up from the home widget each time and may be missing. Opening
 * refreshes the site's name and logo, the marked entry and the colours, so the drawer can stay
 * hidden between uses without being kept current.
 */
#include "ui/screens/home/drawer/my_drawer.h"
#include "core/session/session.h"
#include "ui/screens/home/widgets/sign_out.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/cubit/auth/login/login_cubit.h"
#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/queue/offline_queue_cubit.h"
#include "core/helpers/app_name.h"
#include "core/utils/link_launcher.h"
#include "core/utils/package_info.h"
#include "core/utils/feedback_bridge.h"
#include "ui/helper/bloc_provider.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_images.h"
#include "ui/resources/app_theme.h"
#include "ui/resources/size_extension.h"
#include "ui/screens/home/drawer/drawer_item.h"
#include "ui/screens/home/drawer_screens/invoices/show_invoices.h"
#include "ui/widgets/app_image.h"
#include "ui/widgets/app_text.h"

namespace {

// One entry of the menu. The index identifies it in act and in the selection, and red is handed on
// as the entry's isRed.
struct EntrySpec
{
    char16_t icon;
    int index;
    const char *key;
    bool red;
};

// The order here is the order on the screen. Entries are recognised by index, not by position, so
// rows can be moved freely. A new row also needs a case in act, or tapping it only closes the
// drawer.
const EntrySpec kEntries[] = {
    {0xE825, MyDrawer::homePage, "homePage", false},
    {0xE813, MyDrawer::addCustomer, "addCustomer", false},
    {0xE821, MyDrawer::addProduct, "addProduct", false},
    {0xE80B, MyDrawer::addExpenses, "add_expenses", false},
    {0xE80B, MyDrawer::customerCredit, "customerCredit", false},
    {0xE80B, MyDrawer::offlineInvoices, "offlineInvoices", false},
    {0xE80A, MyDrawer::printers, "printers", false},
    {0xE808, MyDrawer::appSettings, "appSettings", false},
    {0xE81D, MyDrawer::updateProducts, "updateProducts", false},
    {0xE81B, MyDrawer::logout, "logout", true},
};

} // namespace

// The home widget is where the cubits are found; the Qt parent is what the drawer covers. The two
// are separate arguments and need not be the same widget.
MyDrawer::MyDrawer(Session &session, QWidget *homeContext, QWidget *parent)
    : BuildableWidget(parent), _session(session), _home(homeContext)
{
    setObjectName(QStringLiteral("myDrawer"));
    // Lets the drawer take the keyboard when opened, without which Escape would not arrive here.
    setFocusPolicy(Qt::StrongFocus);
    hide();

    _panel = new QFrame(this);
    _panel->setObjectName(QStringLiteral("drawerPanel"));
    // The panel's colour is set through its palette in build, and it is painted only with this
    // fill turned on.
    _panel->setAutoFillBackground(true);
    auto *scroll = new QScrollArea(_panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(10, 5, 10, 5);
    column->setSpacing(2);

    _logo = new AppImage(AppImageOptions{.imagePath = AppImages::splashAnimated(session.language),
                                         .width = 60,
                                         .height = 50,
                                         .boxFit = BoxFit::Contain,
                                         .onTap =
                                             [this] {
                                                 close();
                                                 if (auto *drawer = BlocProvider::of<DrawerCubit>(_home))
                                                     drawer->changeScreen(DrawerCubit::homeBodyScreen, homePage);
                                             }},
                         content);
    column->addWidget(_logo, 0, Qt::AlignHCenter);

    auto *site = new QHBoxLayout;
    // Kept so that refreshSite can put the logo at position 1, after the leading stretch and
    // before the name.
    _siteRow = site;
    site->setSpacing(5);
    site->addStretch();
    _siteName = new AppText(AppTextOptions{.maxLines = 2}, content);
    _siteName->setObjectName(QStringLiteral("drawerSiteName"));
    site->addWidget(_siteName, 1);
    site->addStretch();
    column->addLayout(site);
    column->addSpacing(10);

    for (const EntrySpec &e : kEntries) {
        auto *item = new DrawerItem(e.icon, e.index, QString::fromLatin1(e.key), e.red, [this](int i) { act(i); },
                                    content);
        _items.append(item);
        column->addWidget(item);
    }
    column->addSpacing(20);
    _version = new AppText(AppTextOptions{.textAlign = Qt::AlignHCenter}, content);
    column->addWidget(_version);
    column->addSpacing(4);
    column->addWidget(new AppImage(AppImageOptions{.imagePath = QStringLiteral("assets/images/from_zorvi.svg"),
                                                   .width = 50,
                                                   .boxFit = BoxFit::Contain},
                                   content),
                      0, Qt::AlignHCenter);
    column->addStretch();
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turned it on: the panel's colour shows through
    auto *panelLayout = new QVBoxLayout(_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(scroll);

    // With the drawer as the context object, the connection ends when the drawer is destroyed.
    if (auto *drawer = BlocProvider::of<DrawerCubit>(_home))
        connect(drawer, &Cubit::stateChanged, this, [this] { refreshSelection(); });
    // Comes last because it uses the panel and the version text created above.
    build();
}

QWidget *MyDrawer::panel() const
{
    return _panel;
}

// Null when no entry has this index.
DrawerItem *MyDrawer::item(int index) const
{
    for (DrawerItem *i : _items)
        if (i->index() == index)
            return i;
    return nullptr;
}

// The size is taken from the parent first, because build places the panel from it. Raising puts
// the layer above its siblings, and the focus is asked for once the drawer is shown.
void MyDrawer::open()
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    refreshSite();
    refreshSelection();
    build();
    show();
    raise();
    setFocus();
}

void MyDrawer::close()
{
    hide();
}

bool MyDrawer::launch(const std::optional<QString> &url)
{
    // Only an https address is handed to the system; anything else is ignored.
    if (!url || !LinkLauncher::isHttps(*url))
        return false;
    return LinkLauncher::openHttps(*url);
}

void MyDrawer::refreshSite()
{
    const auto *pay = BlocProvider::of<PayCubit>(_home);
    // The conditional makes a temporary, and binding it to a const reference keeps it alive to the
    // end of the function.
    const auto &init = pay ? pay->initData() : std::optional<Init>{};
    // A missing cubit, data not loaded yet and data without a site all end as an empty site, so
    // the lines below have one case to handle.
    const std::optional<Site> site = init ? init->siteInfo : std::nullopt;
    // The site's logo, fetched again only when it changed.
    const std::optional<QString> logo = site ? site->logo : std::nullopt;
    // The pointer test serves the first call: a site without a logo could equal the remembered
    // value, and no image would be made.
    if (!_siteLogo || logo != _shownLogo) {
        // Deleting the widget also takes it out of the row, so position 1 is again the place just
        // before the name.
        delete _siteLogo;
        _shownLogo = logo;
        _siteLogo = new AppImage(AppImageOptions{.image = logo.value_or(QString()), .width = 15, .height = 15, .circle = true},
                                 _siteName->parentWidget());
        _siteRow->insertWidget(1, _siteLogo);
    }
    _siteName->restyle([&](AppTextOptions &o) {
        o.text = AppName::translate(site ? site->arName : std::nullopt, site ? site->enName : std::nullopt, _session.language);
        o.color = themeOf(this).primaryColorDark;
        o.size = Length::sp(12);
        // The address is copied into the handler, since the local site is gone by the time of a
        // tap.
        o.onTap = [url = site ? site->url : std::nullopt] { launch(url); };
    });
}

void MyDrawer::refreshSelection()
{
    const auto *drawer = BlocProvider::of<DrawerCubit>(_home);
    // Without the cubit -1 stands for no selection.
    const int selected = drawer ? drawer->selectedIndex() : -1;
    for (DrawerItem *i : _items)
        i->setSelected(i->index() == selected);
}

// The drawer closes first, whatever the entry does and even when the cubit is missing. Offline
// invoices and customer credit open over the current page without changeScreen, so those two do
// not move the mark themselves.
void MyDrawer::act(int index)
{
    close();
    auto *drawer = BlocProvider::of<DrawerCubit>(_home);
    if (!drawer || !_home)
        return;
    switch (index) {
    case homePage:
        drawer->changeScreen(DrawerCubit::homeBodyScreen, homePage);
        break;
    case printers:
        drawer->changeScreen(DrawerCubit::printersScreen, printers);
        break;
    case appSettings:
        drawer->changeScreen(DrawerCubit::appSettingsScreen, appSettings);
        break;
    case addCustomer:
        drawer->changeScreen(DrawerCubit::addCustomerScreen, addCustomer);
        break;
    case addProduct:
        drawer->changeScreen(DrawerCubit::addProductScreen, addProduct);
        break;
    case addExpenses:
        drawer->changeScreen(DrawerCubit::addExpensesScreen, addExpenses);
        break;
    case logout:
        // The sign-out dialog takes the queue by reference, so without that cubit the entry does
        // nothing more than close the drawer.
        if (auto *queue = BlocProvider::of<OfflineQueueCubit>(_home))
            confirmSignOut(_session, *queue, _home);
        break;
    case offlineInvoices: {
        auto *queue = BlocProvider::of<OfflineQueueCubit>(_home);
        if (!queue)
            return;
        // Refreshed before it is asked anything, so the readable check and the waiting list both
        // come after the new read.
        queue->refresh();
        // An unreadable queue ends in a message; an empty list would look as if no invoice were
        // waiting.
        if (!queue->readable()) {
            Feedback::toast(QStringLiteral("offlineQueueUnreadable"), _home);
            return;
        }
        showInvoices(_session, _home, queue->waiting(), QStringLiteral("offlineInvoices"), false, true);
        break;
    }
    case customerCredit:
        // No invoices are handed over here, unlike the offline entry, which passes the waiting
        // ones.
        showInvoices(_session, _home, {}, QStringLiteral("customerCredit"), true);
        break;
    case updateProducts:
        // A second tap while an update is running starts no other.
        if (!drawer->updatingProducts())
            drawer->updateProducts();
        break;
    default:
        break;
    }
}

void MyDrawer::placePanel()
{
    // A quarter of the width, but at least 180: 1200 gives 300, while 600 would give 150 and gets
    // 180. Right to left, the panel of 300 starts at 900.
    const int width = std::max(180, this->width() / 4);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    _panel->setGeometry(rtl ? this->width() - width : 0, 0, width, height());
}

void MyDrawer::build()
{
    const AppTheme &theme = themeOf(this);
    QPalette p = _panel->palette();
    p.setColor(QPalette::Window, theme.drawerBackgroundColor);
    _panel->setPalette(p);
    // Translated again on each build, so the text follows a change of language at the next rebuild
    // or opening.
    _version->setText(AppText::translate(this, QStringLiteral("version")) + QLatin1Char(' ') + packageInfo.version);
    _version->restyle([](AppTextOptions &o) {
        o.color = AppColors::grey();
        o.size = Length::sp(9);
    });
    placePanel();
}

void MyDrawer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Black at 110 of 255, about 43 percent, dims what lies behind. The panel is a child and is
    // painted over it.
    p.fillRect(rect(), QColor(0, 0, 0, 110));
}

void MyDrawer::mousePressEvent(QMouseEvent *event)
{
    // A press that no widget in the panel accepts also travels up to here, so the position
    // decides: only the dimmed part closes the drawer.
    if (!_panel->geometry().contains(event->position().toPoint()))
        close();
}

void MyDrawer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Other keys keep their usual handling.
    BuildableWidget::keyPressEvent(event);
}

void MyDrawer::resizeEvent(QResizeEvent *event)
{
    BuildableWidget::resizeEvent(event);
    // The panel is in no layout, so it has to be placed by hand whenever the drawer's size
    // changes.
    placePanel();
}
