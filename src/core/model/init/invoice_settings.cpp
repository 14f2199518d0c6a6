/*
 * Carries the receipt settings between JSON and their struct, and derives the list of invoice
 * switches from them. One visitor, forEachField, names each key with its member; reading and
 * writing both run through it and differ just in what they do per field. The switch list is worked
 * out from the members on each call and is not stored, so it cannot fall out of step with them.
 */
#include "core/model/init/invoice_settings.h"

#include <QStringList>

using namespace JsonRead;

namespace {

// "print_times": an integer or a text holding a whole number. Unlike the
// lenient numeric texts elsewhere, any other text fails the reader.
std::optional<qint64> readPrintTimes(const Json &json)
{
    // Null gives nullopt, and the number 2 gives 2. The text " 3 " is trimmed and gives 3, but
    // "3.5" and a blank text fail the conversion and throw. The number 2.0 throws as well, since
    // JSON holds it as a float and not as an integer.
    const Json value = anyValue(json, "print_times");
    if (value.is_null())
        return std::nullopt;
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_string()) {
        bool ok = false;
        const qint64 n = toQString(value).trimmed().toLongLong(&ok);
        if (ok)
            return n;
        throw DataFormatError("data format error: \"print_times\" should be a whole number, got \""
                              + value.get<std::string>() + "\"");
    }
    throw DataFormatError(std::string("data format error: \"print_times\" should be a whole number, got ")
                          + value.type_name());
}

// Joins several lambdas into one callable, so that the type of the field passed picks the lambda
// that runs. The guide below lets the compiler deduce the types from the braces.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

// Self is deduced as const when called from toJson and as non-const from fromJson, which lets one
// list serve both. A member missing from this list is neither read nor written, so a new setting
// must be added here to survive in the cached copy.
template <typename Self, typename Visitor>
void InvoiceSettings::forEachField(Self &s, Visitor &&v)
{
    v("print_times", s.printTimes);
    v("print_cats", s.printCats);
    v("print_employee", s.printEmployee);
    v("products_props", s.productsProps);
    v("products_images", s.productsImages);
    v("full_seals_mode", s.fullSealsMode);
    v("scale_status", s.scaleStatus);
    v("scale_type", s.scaleType);
    v("show_price_after_dis", s.showPriceAfterDis);
    v("pay_with_customer_balance", s.payWithCustomerBalance);
    v("hide_zorvi_logo", s.hideZorviLogo);
    v("end_without_print", s.endWithoutPrint);
    v("save_on_local", s.saveOnLocal);
    v("discount_after_tax", s.discountAfterTax);
    v("light_payment_btn", s.lightPaymentBtn);
    v("show_options_on_print", s.showOptionsOnPrint);
    v("show_unit", s.showUnit);
    v("show_image", s.showImage);
    v("show_count", s.showCount);
    v("show_barcode_big", s.showBarcodeBig);
    v("show_sort_number", s.showSortNumber);
    v("show_barcode", s.showBarcode);
    v("show_currency_with_items", s.showCurrencyWithItems);
    v("show_simple_sub_total", s.showSimpleSubTotal);
    v("show_item_tax", s.showItemTax);
    v("show_item_tax_rate", s.showItemTaxRate);
    v("show_total_with_tax", s.showTotalWithTax);
    v("show_item_discount", s.showItemDiscount);
    v("show_customer_info", s.showCustomerInfo);
    v("show_customer_phone", s.showCustomerPhone);
    v("show_customer_commercial_num", s.showCustomerCommercialNum);
    v("show_signature", s.showSignature);
    v("show_empty_rows", s.showEmptyRows);
    v("invoice_note", s.invoiceNote);
    v("show_english", s.showEnglish);
    v("show_multi_currency", s.showMultiCurrency);
    v("show_service_fee", s.showServiceFee);
    v("custom_cols_name", s.customColsName);
    v("show_seller_name", s.showSellerName);
    v("hide_currency", s.hideCurrency);
    v("show_seal", s.showSeal);
    v("show_order_number", s.showOrderNumber);
    v("show_total_as_text", s.showTotalAsText);
    v("show_logo", s.showLogo);
    v("active_custom_cols", s.activeCustomCols);
    v("small_invoice_emp_note_size", s.smallInvoiceEmpNoteSize);
    v("qr_size", s.qrSize);
    v("address_qr", s.addressQr);
    v("auto_print", s.autoPrint);
    v("show_remaining", s.showRemaining);
    v("small_invoice_note", s.smallInvoiceNote);
    v("show_barcode_simple", s.showBarcodeSimple);
}

InvoiceSettings InvoiceSettings::fromJson(const Json &json)
{
    requireObject(json, "\"invoice_config\"");
    InvoiceSettings s;
    // The field's type selects the reader. The qint64 overload ignores its key and reads
    // "print_times", which holds while printTimes is the one field of that type; a second integer
    // setting would need an overload that uses the key.
    forEachField(s, Overloaded{
        [&](const char *key, std::optional<bool> &f) { f = optBool(json, key); },
        [&](const char *key, std::optional<QString> &f) { f = optString(json, key); },
        [&](const char *key, Json &f) { f = anyValue(json, key); },
        [&](const char *, std::optional<qint64> &f) { f = readPrintTimes(json); },
    });
    return s;
}

Json InvoiceSettings::toJson() const
{
    Json j = Json::object();
    forEachField(*this, [&](const char *key, const auto &f) {
        using T = std::decay_t<decltype(f)>;
        // Members held as Json are copied as received, whatever their kind; the optionals go
        // through JsonWrite::value. The decay is needed because f is a const reference here and
        // would not compare equal to Json.
        if constexpr (std::is_same_v<T, Json>)
            j[key] = f;
        else
            j[key] = JsonWrite::value(f);
    });
    return j;
}

QList<bool> InvoiceSettings::switches() const
{
    // The order must match enum Switch, as callers look switches up by position: addressQr stands
    // fourth, at index AddressQr = 3. An extra entry would not compile, but a missing one would
    // just leave an unset slot at the end that reads as false.
    const std::optional<bool> bySwitch[SwitchCount] = {
        showEnglish, showBarcode, showSellerName, addressQr, showSeal, printCats, showOptionsOnPrint,
        autoPrint, showLogo, showCustomerPhone, showSimpleSubTotal, showOrderNumber, showUnit, showBarcodeSimple};
    QList<bool> out;
    for (const auto &s : bySwitch)
        out.append(s.value_or(false));
    return out;
}

QString InvoiceSettings::switchesText() const
{
    // With just showEnglish and addressQr on, the text begins "[true, false, false, true, false"
    // and goes on to 14 entries. Unset and false look the same in it.
    QStringList parts;
    for (bool on : switches())
        parts.append(on ? QStringLiteral("true") : QStringLiteral("false"));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

bool InvoiceSettings::operator==(const InvoiceSettings &) const = default;
