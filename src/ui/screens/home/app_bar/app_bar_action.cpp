/*
 * Makes one app bar chip whose icon, label and action all follow from a fixed index from 0 to 3. A
 * tap runs act(), which opens a view or hands the work to the drawer cubit. A state change of that
 * cubit runs build() again, and build() asks busy() whether the icon or the spinner shows, so the
 * chip keeps no busy flag of its own.
 */
#include "ui/screens/home/app_bar/app_bar_action.h"

#include <QHBoxLayout>

#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/storage_keys.h"
#include "core/session/session.h"
#include "ui/resources/app_corners.h"
#include "ui/resources/app_theme.h"
#include "ui/resources/size_extension.h"
#include "ui/screens/home/app_bar/app_bar_icon.h"
#include "ui/screens/home/widgets/show_shortcuts.h"
#include "ui/widgets/app_image.h"
#include "ui/widgets/app_loading.h"
#include "ui/widgets/app_text.h"
#include "ui/screens/home/drawer_screens/invoices/show_invoices.h"

char16_t AppBarAction::icon(int index)
{
    static const char16_t icons[] = {0xE80B, 0xE81D, 0xE80F, 0xE803};
    // Any other index gives code point 0 rather than reading past the table; textKey() answers
    // with an empty key in the same way.
    return index >= 0 && index < 4 ? icons[index] : 0;
}

QString AppBarAction::textKey(int index)
{
    static const char *keys[] = {"todayInvoices", "update_data", "todaySales", "shortcuts"};
    return index >= 0 && index < 4 ? QString::fromLatin1(keys[index]) : QString();
}

AppBarAction::AppBarAction(Session &session, int index, DrawerCubit *drawer, QWidget *parent)
    : AppBarChip(Length::r(AppCorners::sm), parent), _session(session), _index(index), _drawer(drawer)
{
    setObjectName(QStringLiteral("appBarAction%1").arg(index));
    _text = new AppText(AppTextOptions{.translation = textKey(index), .size = Length::sp(7)}, this);
    _spinner = new AppLoading(7, this);
    row()->addWidget(_spinner);
    row()->addWidget(SizeExtensionBox::widthBox(5, this));
    row()->addWidget(_text);
    setOnTap([this] { act(); });
    if (_drawer)
        connect(_drawer, &DrawerCubit::stateChanged, this, [this] { build(); });
    build();
}

bool AppBarAction::busy() const
{
    return _index == 1 && _drawer && _drawer->updatingData();
}

void AppBarAction::build()
{
    if (!_text)
        return;
    // Made anew to take the current theme's colour, then put back at place 0, before the spinner,
    // gap and label, which stay in the row.
    delete _icon;
    _icon = new AppImage(AppImageOptions{.imagePath = AppBarIcon::iconAsset(icon(_index)),
                                         .width = 7,
                                         .boxFit = BoxFit::Contain,
                                         .color = themeOf(this).primaryColorDark},
                         this);
    row()->insertWidget(0, _icon);
    _icon->setVisible(!busy());
    _spinner->setVisible(busy());
    // A press while it turns would start nothing: the chip takes none then,
    // rather than look ready and drop it.
    setEnabled(!busy());
    AppBarChip::build();
}

void AppBarAction::act()
{
    // tap() does not look at the enabled state, so a call from code while chip 1 is loading is
    // stopped here.
    if (busy())
        return;
    switch (_index) {
    case 0:
        showInvoices(_session, this, InvoiceRepository(_session).getCachedInvoices(StorageKeys::todayInvoices),
                                QStringLiteral("todayInvoices"));
        break;
    case 1:
        // The cubit may be null or already destroyed; the tap then does nothing.
        if (_drawer)
            _drawer->updateDate();
        break;
    case 2:
        if (_drawer)
            _drawer->todaysSales();
        break;
    case 3:
        showShortcuts(this);
        break;
    default:
        break;
    }
}
