/*
 * Shows the profile menu: a popup widget lays out an AnchoredPopupMenu, which calls back into
 * buildContent when it wants its card. The rows of that card hold callbacks that lead back to the
 * popup's own methods. Changing the password, refused invoices and sign-out first close the menu
 * through the shared controller, then act; mailing the user sends no such request. The user is
 * looked up in the session again on each use and not stored, so a session with nobody signed in
 * gives empty texts.
 */
#include "ui/screens/home/app_bar/profile_popup.h"
#include "ui/screens/home/widgets/sign_out.h"
#include "ui/screens/home/refused_invoices/refused_invoices_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/cubit/auth/login/login_cubit.h"
#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/queue/offline_queue_cubit.h"
#include "core/session/session.h"
#include "base/app_settings.h"
#include "core/utils/link_launcher.h"
#include "core/helpers/app_name.h"
#include "ui/helper/app_toast.h"
#include "ui/helper/bloc_provider.h"
#include "ui/resources/app_theme.h"
#include "ui/resources/size_extension.h"
#include "ui/screens/home/app_bar/app_bar_icon.h"
#include "ui/screens/home/app_bar/signed_in_user.h"
#include "ui/widgets/app_image.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/custom_popup/anchored_popup_menu.h"
#include "ui/widgets/custom_popup/anchored_popup_menu_controller.h"

namespace {
// The menu's card: the theme's card colour with rounded corners.
class MenuCard : public BuildableWidget
{
public:
    using BuildableWidget::BuildableWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without a pen the card has no outline; the fill alone gives its shape.
        painter.setPen(Qt::NoPen);
        // The theme is asked at each paint, so a repaint picks up a changed card colour.
        painter.setBrush(themeOf(this).cardColor);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

// A tappable row of the menu.
class MenuItem : public AppText
{
public:
    MenuItem(const QString &objectName, AppTextOptions options, QWidget *parent) : AppText(std::move(options), parent)
    {
        setObjectName(objectName);
        setCursor(Qt::PointingHandCursor);
    }
};
} // namespace

// The session is kept by reference and must outlive the popup.
ProfilePopup::ProfilePopup(Session &session, QWidget *anchor, QWidget *parent) : QWidget(parent), _session(session)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Made before the menu, which takes it as an argument; the action methods later close the menu
    // through it.
    _controller = new AnchoredPopupMenuController(this);
    _menu = new AnchoredPopupMenu(anchor, _controller, [this] { return buildContent(); }, this);
    layout->addWidget(_menu);
}

// Reads the user and the language at the moment of the call, so the texts are those of the session
// as it is then.
QWidget *ProfilePopup::buildContent()
{
    const User *user = signedInUser(_session);
    // Made without a parent: whoever calls buildContent has to take the card over. The widgets
    // inside have the card as parent and go with it.
    auto *card = new MenuCard;
    card->setObjectName(QStringLiteral("profileMenu"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(10);

    auto *head = new QHBoxLayout;
    const AppImageOptions picture = signedInUserPicture(_session, 20);
    head->addWidget(new AppImage(picture, card));
    head->addSpacing(10);
    auto *names = new QVBoxLayout;
    // The name comes out empty when nobody is signed in.
    names->addWidget(new AppText(AppTextOptions{.text = user ? AppName::translate(user->arName, user->enName, _session.language) : QString()},
                                 card));
    // The rows' callbacks share this guarded pointer. Once the popup is destroyed it turns null,
    // and a late tap then does nothing instead of calling into a dead object.
    QPointer<ProfilePopup> self(this);
    // Both the user and the e-mail may be missing, which leaves the text empty. The callback does
    // not capture `user`, a pointer into the session that could be stale by the time of the tap;
    // mailUser looks it up anew.
    names->addWidget(new MenuItem(QStringLiteral("profileEmail"),
                                  AppTextOptions{.text = user && user->email ? *user->email : QString(),
                                                 .size = Length(12),
                                                 .onTap = [self] { if (self) self->mailUser(); }},
                                  card));
    head->addLayout(names);
    column->addLayout(head);

    column->addWidget(new MenuItem(
        QStringLiteral("changePasswordItem"),
        AppTextOptions{.translation = QStringLiteral("change_password"),
                       .onTap = [self] { if (self) self->changePassword(); },
                       .preIcon = QIcon(AppSettings::assetPath(AppBarIcon::iconAsset(0xE801)))},
        card));
    column->addWidget(new MenuItem(QStringLiteral("refusedInvoicesItem"),
                                   AppTextOptions{.translation = QStringLiteral("refusedInvoices"),
                                                  .onTap = [self] { if (self) self->refusedInvoices(); }},
                                   card));
    column->addWidget(new MenuItem(QStringLiteral("logoutItem"),
                                   AppTextOptions{.translation = QStringLiteral("logout"),
                                                  .color = QColor(0xE5, 0x39, 0x35),
                                                  .onTap = [self] { if (self) self->logout(); },
                                                  .preIcon = QIcon(AppSettings::assetPath(AppBarIcon::iconAsset(0xE81B)))},
                                   card));
    return card;
}

// Tries a mail program first and falls back to the clipboard, so the address is still of use when
// no mail can be opened.
void ProfilePopup::mailUser()
{
    const User *user = signedInUser(_session);
    const QString email = user && user->email ? *user->email : QString();
    // True means the mail was opened, and the clipboard stays untouched.
    if (LinkLauncher::openMail(email))
        return;
    QGuiApplication::clipboard()->setText(email);
    AppToast::toast(QStringLiteral("An error occurred, email copied to clipboard"), this);
}

void ProfilePopup::refusedInvoices()
{
    _controller->hideMenu();
    // The dialog is given the popup's parent as its widget, or the popup itself when it has none.
    showRefusedInvoices(parentWidget() ? parentWidget() : this, _session);
}

void ProfilePopup::changePassword()
{
    _controller->hideMenu();
    // With no DrawerCubit found from this widget, the tap just closes the menu.
    if (auto *drawer = BlocProvider::of<DrawerCubit>(this))
        drawer->changeScreen(DrawerCubit::changePasswordScreen, 8);
}

// Does not end the session itself: it passes the session and the offline queue to confirmSignOut.
// Without a queue cubit it stops after closing the menu.
void ProfilePopup::logout()
{
    _controller->hideMenu();
    if (auto *queue = BlocProvider::of<OfflineQueueCubit>(this))
        confirmSignOut(_session, *queue, this);
}
