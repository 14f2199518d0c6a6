#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/model/json_reader.h"

// The back office's receipt settings ("invoice_config" of the start-up
// data). The client acts on the copy count and on the 14 invoice switches;
// every other value is carried so the cached copy is written back whole.
struct InvoiceSettings
{
    // Positions of the 14 invoice switches in the stored list.
    enum Switch {
        ShowEnglish, ShowBarcode, ShowSellerName, AddressQr, ShowSeal, PrintCats, ShowOptionsOnPrint,
        AutoPrint, ShowLogo, ShowCustomerPhone, ShowSimpleSubTotal, ShowOrderNumber, ShowUnit,
        ShowBarcodeSimple, SwitchCount
    };

    std::optional<qint64> printTimes;
    std::optional<bool> printCats, printEmployee, productsProps, productsImages, fullSealsMode, scaleStatus;
    std::optional<QString> scaleType;
    std::optional<bool> showPriceAfterDis, payWithCustomerBalance, hideZorviLogo, endWithoutPrint, saveOnLocal,
        discountAfterTax, lightPaymentBtn, showOptionsOnPrint, showUnit, showImage, showCount, showBarcodeBig,
        showSortNumber, showBarcode, showCurrencyWithItems, showSimpleSubTotal, showItemTax, showItemTaxRate,
        showTotalWithTax, showItemDiscount, showCustomerInfo, showCustomerPhone, showCustomerCommercialNum,
        showSignature, showEmptyRows;
    std::optional<QString> invoiceNote;
    std::optional<bool> showEnglish, showMultiCurrency, showServiceFee, customColsName, showSellerName,
        hideCurrency, showSeal, showOrderNumber, showTotalAsText, showLogo, activeCustomCols;
    std::optional<QString> smallInvoiceEmpNoteSize;
    Json qrSize;
    std::optional<bool> addressQr, autoPrint, showRemaining;
    Json smallInvoiceNote;
    std::optional<bool> showBarcodeSimple;

    // The 14 switches, by position; an absent key gives false.
    QList<bool> switches() const;
    // The switches as stored locally: "[true, false, ...]".
    QString switchesText() const;

    static InvoiceSettings fromJson(const Json &json);
    // Writes every key the reader reads (also "address_qr" and "auto_print",
    // so a cached copy keeps its switches); the switch list is derived, not written.
    Json toJson() const;
    bool operator==(const InvoiceSettings &) const;

private:
    // Visits every field in wire order with its JSON key (reader and writer share it).
    template <typename Self, typename Visitor>
    static void forEachField(Self &s, Visitor &&v);
};
