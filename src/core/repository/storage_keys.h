#pragma once

#include <QString>
#include <QtGlobal>

// Every key the program keeps in the local store, spelled once. Readers that
// have a value for an absent key take it from StorageKeys::Defaults; a key
// without an entry there reads as none and the reader handles that itself.
namespace StorageKeys {

// Not kept in the local store: the sign-in token lives in the credential store
// under this name (AuthRepository).
inline const QString token = QStringLiteral("Token");

// bool: true until the first sign-in, true again after sign-out.
inline const QString firstTime = QStringLiteral("FirstTime");
// JSON text of UserModel without its token (LocalStore::saveMap/getMap).
inline const QString user = QStringLiteral("user");
// text: Base64 of the store logo's bytes.
inline const QString userLogo = QStringLiteral("user_logo");
// JSON text of Init (the store's start-up data).
inline const QString initData = QStringLiteral("initData_data");
// JSON text of Slider ({"ar": [...], "en": [...]}).
inline const QString slider = QStringLiteral("slider");
// text "ar" or "en"; absent: the platform locale's first two letters.
inline const QString language = QStringLiteral("language");
// text "Dark Theme" or "Light Theme"; absent: Defaults::appTheme, which the
// reader then stores.
inline const QString appTheme = QStringLiteral("app_theme");

// Switches (bool).
inline const QString sounds = QStringLiteral("sounds");
inline const QString tablesOption = QStringLiteral("tables_option");
inline const QString charity = QStringLiteral("charity");
inline const QString openDrawer = QStringLiteral("open_drawer");
inline const QString customerPov = QStringLiteral("customer_pov");
inline const QString geideaOption = QStringLiteral("geidea_option");
inline const QString fillPayMode = QStringLiteral("fill_pay_mode");

// JSON text: list of printer addresses ("ip" or "ip:port").
inline const QString networkPrinters = QStringLiteral("network_printers");
// JSON text: the chosen printer ({"kind": "network" or "spooler", "name", "address", "port"}).
inline const QString chosenPrinter = QStringLiteral("chosen_printer");
// JSON text: map printer address -> category id.
inline const QString printersCatId = QStringLiteral("printers_cat_id");

// Catalogue and other caches (JSON text lists unless noted).
inline const QString categories = QStringLiteral("categories");
inline const QString productsCategories = QStringLiteral("products_categories");
inline const QString products = QStringLiteral("products");   // an empty list counts as none
inline const QString totalCount = QStringLiteral("totalCount"); // int: products on the server
inline const QString page = QStringLiteral("page");             // int: last product page loaded
inline const QString customers = QStringLiteral("customers");   // an empty list counts as none
inline const QString charities = QStringLiteral("charities");   // an empty list counts as none
inline const QString tables = QStringLiteral("tables");         // an empty list counts as none
inline const QString tablesCategories = QStringLiteral("tablesCategories"); // an empty list counts as none
inline const QString sales = QStringLiteral("sales");           // JSON text of Sales

// Invoices.
inline const QString invoice = QStringLiteral("invoice");                // the offline queue
inline const QString todayInvoices = QStringLiteral("today_invoices");
// Sales the back office refused at synchronisation, each as {"message",
// "status", "refused_at", "invoice": the sale}; kept until a person retries
// or discards them.
inline const QString refusedInvoices = QStringLiteral("refused_invoices");
inline const QString pendingInvoice = QStringLiteral("pending_invoice"); // suspended carts
inline const QString invoiceNumber = QStringLiteral("invoice_number");   // text: last invoice number
// JSON object: series ("inv-{n}") -> the highest number this machine has
// given out in it. Kept through sign-out: no number is given out twice.
inline const QString usedInvoiceNumbers = QStringLiteral("used_invoice_numbers");
// Card sales journaled before the terminal is asked, one per row, each the
// sale as it will be posted; an approval moves its sale to the queue.
inline const QString chargingInvoices = QStringLiteral("charging_invoices");
// Queued sales found damaged on the disk (no readable sale, or changed since
// written), set aside at start for the support team, each as {"invoice_no":
// its number or null, "text": the row as read, "found_at"}; never removed.
inline const QString damagedInvoices = QStringLiteral("damaged_invoices");
inline const QString orderNumber = QStringLiteral("order_number");       // int
inline const QString invoiceSettings = QStringLiteral("invoice_settings"); // text: JSON list of 14 booleans
inline const QString paperSize = QStringLiteral("paper_size");           // int: 0 = A4, 3 = 80 mm, 1 (or any other) = 58 mm
inline const QString printCount = QStringLiteral("print_count");         // int: copies per receipt

// What a reader uses when the key is absent.
namespace Defaults {
inline constexpr bool firstTime = true;
inline const QString appTheme = QStringLiteral("Dark Theme");

inline constexpr bool sounds = true;
inline constexpr bool tablesOption = false;
inline constexpr bool charity = false;
inline constexpr bool openDrawer = false;
inline constexpr bool customerPov = false;
inline constexpr bool geideaOption = false;
inline constexpr bool fillPayMode = false;

inline const QString networkPrinters = QStringLiteral("[]");
inline const QString printersCatId = QStringLiteral("{}");
inline const QString productsCategories = QStringLiteral("[]");
inline constexpr qint64 page = 1;

inline const QString invoice = QStringLiteral("[]");
inline const QString todayInvoices = QStringLiteral("[]");
inline const QString pendingInvoice = QStringLiteral("[]");
inline constexpr qint64 orderNumber = 0;
inline constexpr int invoiceSettingsCount = 14;
inline const QString invoiceSettings = QStringLiteral(
    "[false,false,false,false,false,false,false,false,false,false,false,false,false,false]");
inline constexpr qint64 paperSize = 1; // 58 mm
inline constexpr qint64 printCount = 1;
} // namespace Defaults

} // namespace StorageKeys
