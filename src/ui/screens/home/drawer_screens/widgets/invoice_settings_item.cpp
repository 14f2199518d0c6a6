/*
 * Shows one flag of the drawer cubit's invoice settings as a button with a switch inside it. Taps
 * on either part end in tap(), which only asks the cubit to toggle; the cubit's stateChanged
 * signal then runs build(), which sets the switch from the cubit's list. The same index picks the
 * label, the flag that is read and the flag that is toggled.
 */
#include "ui/screens/home/drawer_screens/widgets/invoice_settings_item.h"

#include <QVBoxLayout>

#include "core/cubit/home/drawer/drawer_cubit.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_corners.h"
#include "ui/resources/app_theme.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_switch.h"

const QStringList &InvoiceSettingsItem::labels()
{
    // The order is part of the contract: index 7 is labelled autoPrint and reads flag 7. A key
    // inserted in the middle would shift every later label against its flag.
    static const QStringList keys{
        QStringLiteral("showInfoInEN"),       QStringLiteral("showBarcode"),     QStringLiteral("showSellerName"),
        QStringLiteral("printAddressQR"),     QStringLiteral("showSeal"),        QStringLiteral("printMiniInvoices"),
        QStringLiteral("printOptions"),       QStringLiteral("autoPrint"),       QStringLiteral("showLogo"),
        QStringLiteral("showCustomerNumber"), QStringLiteral("showProductTotal"), QStringLiteral("showOrderNumber"),
        QStringLiteral("showUnit"),           QStringLiteral("showBarcodeSimple")};
    return keys;
}

InvoiceSettingsItem::InvoiceSettingsItem(int index, DrawerCubit *drawer, QWidget *parent)
    : BuildableWidget(parent), _index(index), _drawer(drawer)
{
    setObjectName(QStringLiteral("invoiceSettingsItem%1").arg(index));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    // Made before the button, whose options take it as the suffix.
    _switch = new AppSwitch(AppColors::primaryColorLight());
    connect(_switch, &AppSwitch::clicked, this, [this] { tap(); });
    const AppTheme &theme = themeOf(this);
    _button = new AppButton(theme.primaryColor,
                            AppButtonOptions{.translation = labels().value(index),
                                             .textColor = theme.primaryColorDark,
                                             .fontSize = Length::sp(9),
                                             .suffix = _switch,
                                             .centerText = false,
                                             .height = Length::h(26),
                                             .borderRadius = AppCorners::medBorder(),
                                             .onTap = [this] { tap(); }},
                            this);
    column->addWidget(_button);
    if (_drawer)
        connect(_drawer, &Cubit::stateChanged, this, [this] { build(); });
    build();
}

void InvoiceSettingsItem::tap()
{
    // _drawer is a QPointer, so it turns null when the cubit is destroyed and a late tap does
    // nothing.
    if (_drawer)
        _drawer->toggleInvoiceSettingsSwitch(_index);
}

void InvoiceSettingsItem::build()
{
    const AppTheme &theme = themeOf(this);
    _button->setColor(theme.primaryColor);
    _button->setTextColor(theme.primaryColorDark);
    // Without a cubit, or with a flag list shorter than the index, the switch shows off.
    _switch->setChecked(_drawer && _drawer->invoiceSettings().value(_index, false));
}
