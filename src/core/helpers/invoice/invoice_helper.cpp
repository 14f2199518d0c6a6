/*
 * Turns a sale into the picture of its paper receipt and supplies the texts and codes printed on
 * it. generateInvoiceImage builds one ReceiptLayout and draws it once; its parts append to a
 * shared ReceiptBuilder, so the order of calls is the order on paper. The product table also sums
 * the line counts that the totals print afterwards, while the money totals come from the posted
 * sale and are not added up again. The QR text is built as tagged bytes in Base64, and both code
 * pictures are encoded by zint and painted module by module. A part that cannot be drawn throws
 * ReceiptError, except the invoice barcode, which is left out.
 */
#include "core/helpers/invoice/invoice_helper.h"
#include "core/session/session.h"
#include "core/helpers/invoice/receipt_logo.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QPainter>
#include <cmath>
#include <memory>
#include <zint.h>

#include "core/helpers/invoice/receipt_builder.h"
#include "core/helpers/invoice/receipt_fonts.h"
#include "core/helpers/invoice/size_chart.h"
#include "core/pricing/money.h"
#include "core/pricing/price_formatter.h"
#include "core/pricing/sale_figures.h"
#include "core/model/init/invoice_settings.h"

namespace {

using S = InvoiceSettings;

// One byte tag, one byte length, the UTF-8 value cut to 255 bytes on a
// character boundary (a length byte cannot say more).
QByteArray tlv(char tag, const QString &value)
{
    // The limit counts bytes, not characters. With 254 ASCII bytes and then a two-byte Arabic
    // letter, byte 255 is a continuation byte, so the cut steps back to 254 and drops the whole
    // letter.
    QByteArray bytes = value.toUtf8();
    if (bytes.size() > 255) {
        qsizetype end = 255;
        while (end > 0 && (uchar(bytes.at(end)) & 0xC0) == 0x80)
            --end; // never split a character
        bytes.truncate(end);
    }
    QByteArray out;
    out.append(tag);
    out.append(char(uchar(bytes.size())));
    out.append(bytes);
    return out;
}

// Owns one zint symbol and frees it with zint's own delete function, also when an encoding error
// throws.
struct Symbol
{
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> s{ZBarcode_Create(), ZBarcode_Delete};
    // Modules are packed eight to a byte, lowest bit first: column 10 is bit 2 of byte 1. The
    // caller keeps row and col inside the encoded symbol, as nothing is checked here.
    bool module(int row, int col) const { return (s->encoded_data[row][col >> 3] >> (col & 7)) & 1; }
};

// The customer's receipt drawn top to bottom, one part at a time, each
// adding to the builder in the order the paper shows it.
class ReceiptLayout
{
public:
    // Keeps references to the sale, the switches and the data, so all three must outlive the
    // layout. The currency prefix ends in a space, which lets the totals put it straight before a
    // figure.
    ReceiptLayout(const Invoice &sale, PrinterPaper paper, const QList<bool> &settings, const ReceiptData &data,
                  QList<std::pair<QString, QString>> *printed)
        : _sale(sale), _settings(settings), _data(data), _printed(printed), _b(paper), D(_b.width()), Q(D / 2.5),
          _store(data.init ? data.init->store : std::nullopt), _customer(data.customerById(sale.customerId)),
          _selected(data.selectedCustomer), _payments(sale.payments && !sale.payments->isEmpty()),
          _invoiceNo(sale.invoiceNo.value_or(QString())),
          _currency((data.init && data.init->currency ? *data.init->currency : QStringLiteral(" ")) + QLatin1Char(' '))
    {
        // The sale's embedded customer is used only when the lookup found nobody, and only if its
        // id agrees with the sale's customerId or the sale has none. Otherwise another customer's
        // details could reach the paper.
        if (!_customer && sale.customer && (!sale.customerId || sale.customer->id == sale.customerId))
            _customer = sale.customer; // a customer recorded with the sale itself
    }

    // Call it once per object: the parts append to the builder and productTable adds to _count, so
    // a second call would print everything twice with a doubled count. productTable has to run
    // before totals for the same reason.
    QImage draw()
    {
        heading();
        customerLines();
        productTable();
        totals();
        sellerLines();
        codes();
        closing();
        return _b.image();
    }

private:
    static constexpr auto M = ReceiptTextSize::medium;
    static constexpr auto W7 = QFont::Bold;
    static constexpr auto W5 = QFont::Medium;

    // The switch is an index into the settings list, and a list too short to hold it counts as
    // off.
    bool on(S::Switch s) const { return _settings.value(s, false); }

    // A customer's field: the found customer's, else the selected one's.
    QString field(std::optional<QString> Customer::*member) const
    {
        // A field that is present but empty still counts as found and stops the fallback.
        if (_customer && (*_customer).*member)
            return *((*_customer).*member);
        if (_selected && (*_selected).*member)
            return *((*_selected).*member);
        return {};
    }

    // The value is passed before the label, while the record in _printed keeps label then value.
    // With a null _printed the line is only drawn.
    void line(const QString &label, const QString &value, QFont::Weight w = QFont::Bold)
    {
        _b.addLeftRightText(value, label, M, w, M);
        if (_printed)
            _printed->append({label, value});
    }

    // Like line, but always bold and with a choice of size. Only the grand total passes a size
    // other than small, which switches the pair to extraLarge.
    void totalLine(const QString &label, const QString &value, ReceiptTextSize size = ReceiptTextSize::small)
    {
        _b.addLeftRightText(value, label, size == ReceiptTextSize::small ? M : ReceiptTextSize::extraLarge, W7, size);
        if (_printed)
            _printed->append({label, value});
    }

    // A sale without payments is titled as a quotation. Otherwise the title depends on how many
    // sides have a tax number: both make a tax invoice, one a simple tax invoice, none a simple
    // invoice. Once a customer is found, the selected one is not consulted.
    QString title() const
    {
        if (!_payments)
            return QStringLiteral("Quotation - عرض سعر");
        const bool storeTax = _store && _store->hasTaxNumber();
        const bool custTax = _customer ? _customer->taxNumber.has_value() : (_selected && _selected->taxNumber.has_value());
        return storeTax && custTax ? QStringLiteral("Tax Invoice - فاتورة ضريبية")
             : storeTax || custTax ? QStringLiteral("Simple Tax Invoice - فاتورة ضريبية مبسطة")
                                   : QStringLiteral("Simple Invoice - فاتورة مبسطة");
    }

    // The logo, title, store, number, address and the store's numbers.
    void heading()
    {
        if (on(S::ShowLogo) && _data.logoBase64 && !_data.logoBase64->isEmpty()) {
            // A logo that does not decode gives a null image and is skipped, so the receipt still
            // prints.
            const QImage logo = ReceiptLogo::image(_data.logoBase64);
            if (!logo.isNull())
                _b.addImage(logo, D / 3);
        }
        _b.addText(title(), Qt::AlignHCenter, M, W7);
        _b.addText(_store ? _store->arName.value_or(QString()) : QString(), Qt::AlignHCenter, M, W7);
        // A quotation shows no number here. With ShowOrderNumber on, a paid sale shows its order
        // number large, 0 when it has none, and the invoice number moves down to customerLines,
        // which tests the same switch.
        if (_payments) {
            if (on(S::ShowOrderNumber)) {
                _b.addText(QString::number(_sale.orderNo.value_or(0)) + QStringLiteral(" # الطلب"), Qt::AlignHCenter,
                           ReceiptTextSize::large, W7);
            } else {
                _b.addText(QStringLiteral("Invoice Number - رقم الفاتورة"), Qt::AlignHCenter, M, W7);
                _b.addText(_invoiceNo, Qt::AlignHCenter, ReceiptTextSize::large, W7);
            }
        }
        _b.addText(_store ? jsonText(_store->address) : QString());
        _b.addSpacer();
        _b.addLeftRightText(QStringLiteral("C.R # ") + (_store ? jsonText(_store->commercialNum) : QString()),
                            QStringLiteral("VAT # ") + (_store ? jsonText(_store->taxNumber) : QString()),
                            ReceiptTextSize::small, W5, ReceiptTextSize::small);
        _b.addSpacer();
    }

    // The order, the customer, how it was paid and when.
    void customerLines()
    {
        if (on(S::ShowOrderNumber)) {
            const std::optional<OrderType> type = _sale.orderType ? _sale.orderType : _data.payOrderType;
            line(QStringLiteral("Order Type / نوع الطلب"), type ? InvoiceHelper::getOrderType(*type) : QString());
            line(QStringLiteral("Invoice Number - رقم الفاتورة"), _invoiceNo);
        }
        // A found customer without an id falls through to the selected one. With no id at all the
        // line is still printed, its value blank.
        const std::optional<qint64> customerId = _customer && _customer->id ? _customer->id : (_selected ? _selected->id : std::nullopt);
        line(QStringLiteral("Customer ID / رقم العميل"), customerId ? QString::number(*customerId) : QString());
        line(QStringLiteral("Name / إسم"), field(&Customer::arName));
        if (on(S::ShowCustomerPhone))
            line(QStringLiteral("Phone / جوال"), field(&Customer::phone));
        // Customer tax number: the found customer's, else the selected one's.
        QString customerTax;
        if (_customer && _customer->taxNumber)
            customerTax = QString::number(*_customer->taxNumber);
        else if (_selected && _selected->taxNumber)
            customerTax = QString::number(*_selected->taxNumber);
        // The tax number and address lines disappear when empty, unlike the ID and name lines
        // above, which stay.
        if (!customerTax.isEmpty())
            line(QStringLiteral("Tax Number / الرقم الضريبي"), customerTax);
        const QString address = field(&Customer::arAddress);
        if (!address.isEmpty())
            line(QStringLiteral("Address / العنوان"), address);
        if (_payments)
            line(QStringLiteral("Pay Method / طريقة الدفع"), InvoiceHelper::payMethodNames(_sale, _data));
        // A sale without a date takes the time of printing, written out as text so that both cases
        // go through the same date call.
        const QString invoiceTime =
            _sale.invoiceDate.value_or(_data.printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        line(QStringLiteral("Date / تاريخ"), _data.date(invoiceTime, QStringLiteral("yMd"), true));
        _b.addSpacer(2);
    }

    bool unitColumn() const { return on(S::ShowUnit); }
    bool lineTotalColumn() const { return on(S::ShowSimpleSubTotal); }
    // The name gives up a share only when both optional columns are on: the row is then 2+1+1+1+1
    // = 6 shares. With one of them it is 3+1+1+1 = 6, with neither 3+1+1 = 5.
    int nameFlex() const { return unitColumn() && lineTotalColumn() ? 2 : 3; }

    void productTable()
    {
        // The headings must follow the same switches, order and shares as the cells in productRow,
        // or the columns no longer line up.
        QList<ReceiptBuilder::Cell> head{{QStringLiteral("PRODUCT / المنتج"), nameFlex(), W7, Qt::AlignRight}};
        if (unitColumn())
            head.append({QStringLiteral("Unit الوحدة"), 1, W7, Qt::AlignHCenter});
        head.append({QStringLiteral("QTY الكمية"), 1, W7, Qt::AlignHCenter});
        head.append({QStringLiteral("Price السعر"), 1, W7, Qt::AlignHCenter});
        if (lineTotalColumn())
            head.append({QStringLiteral("Sub Total\nالمجموع"), 1, W7, Qt::AlignHCenter});
        _b.addRow(head);
        _b.addSpacer();

        // The size charts' figure: the customer's gender, male when none is known.
        const QString gender = _customer ? _customer->gender : _selected ? _selected->gender : QStringLiteral("1");
        for (const Product &p : _sale.products.value_or(QList<Product>{})) {
            productRow(p);
            // A made-to-measure line: its measurement set as the size chart, half the paper wide.
            if (p.size)
                _b.addImage(SizeChart::renderForPaper(*p.size, gender, D / 2), D / 2);
            if (on(S::ShowOptionsOnPrint))
                productOptions(p);
        }
        _b.addSpacer(2);
    }

    // The printed price is derived from the line's net: a net of 10.00 for a count of 3 shows
    // 3.33, and 4.00 for half a unit shows 8.00. Dividing by a count near zero would give a huge
    // or infinite price, hence the test on 0.005.
    void productRow(const Product &p)
    {
        // Net of tax and before discounts, as the sub total sums the lines.
        const LinePricing listed = listedLine(p, _data.init && _data.init->zatcaPhase2);
        // A count that shows as 0.00 gives no price of its own; else the
        // line's net per unit, so price times count is the line.
        const double price = std::fabs(p.count) < 0.005 ? listed.listTaxes.price : listed.net.toDouble() / p.count;
        // The sum uses the raw count, not the formatted text, so rounding on the lines does not
        // add up in the total count.
        _count += p.count;
        const QString second = on(S::ShowBarcode) ? p.barcode.value_or(QString()) : p.enName.value_or(QStringLiteral(" "));
        QList<ReceiptBuilder::Cell> row{
            {p.arName.value_or(QStringLiteral(" ")) + QLatin1Char('\n') + second, nameFlex(), W5, Qt::AlignRight}};
        if (unitColumn())
            row.append({p.unitName.value_or(QString()), 1, W7, Qt::AlignHCenter});
        row.append({PriceFormatter::format(p.count), 1, W7, Qt::AlignHCenter});
        row.append({Money::text2(price), 1, W7, Qt::AlignHCenter});
        if (lineTotalColumn())
            row.append({listed.net.text(), 1, W7, Qt::AlignHCenter});
        _b.addRow(row);
        // The record takes the Arabic name alone as its label and skips cell 0, which also holds
        // the second name line. With every column on, the rest reads unit | quantity | price |
        // line total.
        if (_printed) {
            QStringList cells;
            for (qsizetype i = 1; i < row.size(); ++i)
                cells << row[i].text;
            _printed->append({p.arName.value_or(QString()), cells.join(QStringLiteral(" | "))});
        }
    }

    void productOptions(const Product &p)
    {
        for (const Extras &group : p.extras) {
            const QList<SupOptions> &chosen = group.supOptions;
            // Free-text groups print only their first entry, without heading or price, and prefer
            // its Arabic text when there is one. An empty text group prints nothing.
            if (group.options == Options::text || group.options == Options::textArea) {
                if (!chosen.isEmpty())
                    _b.addText(chosen.first().arText ? *chosen.first().arText : chosen.first().enText.value_or(QString()),
                               Qt::AlignRight, M, W7);
                continue;
            }
            // Groups of the other kinds print their heading even when nothing was chosen, then one
            // line per chosen option, a missing price counting as 0.
            _b.addText(group.enText.value_or(QString()) + QStringLiteral("  - ") + group.arText.value_or(QString()),
                       Qt::AlignRight, M, W7);
            for (const SupOptions &o : chosen)
                _b.addText(Money::text2(o.price.value_or(0)) + QStringLiteral(" :") + o.enText.value_or(QString())
                               + QStringLiteral(" - ") + o.arText.value_or(QString()),
                           Qt::AlignRight, M, W5);
        }
    }

    // The posted sale's own totals.
    void totals()
    {
        // A figure missing from the sale counts as zero. That hides the discount and the paid and
        // wanted lines, while the sub total and grand total are printed regardless.
        const Money total = _sale.total.value_or(Money());
        const Money wanted = _sale.wantedAmount.value_or(Money());
        const Money discount = _sale.discount ? _sale.discount->amount() : Money();
        totalLine(QStringLiteral("Total Count / اجمالي الكمية"), Money::text2(_count));
        totalLine(QStringLiteral("Sub Total /المجموع الفرعي"), _currency + _sale.subTotal.value_or(Money()).text());
        if (discount > Money())
            totalLine(QStringLiteral("Discount / الخصم"), _currency + discount.text());
        for (const Tax &t : _sale.taxesType)
            totalLine(t.name.value_or(QString()), _currency + t.tax.value_or(Money()).text());
        // Only a sale with an amount still owed gets these two lines: a total of 100 with 30
        // wanted shows 70.0 paid and 30.0 wanted. What was paid is worked out from the two, not
        // summed from the payments.
        if (wanted > Money()) {
            line(QStringLiteral("Payed / مدفوع"), _currency + InvoiceHelper::shortestWithFraction((total - wanted).toDouble()));
            line(QStringLiteral("Wanted / مستحق"), _currency + InvoiceHelper::shortestWithFraction(wanted.toDouble()));
        }
        _b.addSpacer();
        totalLine(QStringLiteral("الاجمالي شامل الضريبة\nTotal (VAT Includes)"), _currency + total.text(), M);
        _b.addSpacer(2);
    }

    void sellerLines()
    {
        // The seller's number and, when switched on, name keep their lines even when no user is
        // known; the note's line needs a text.
        line(QStringLiteral("Seller No / رقم البائع"), _data.user ? _data.user->number.value_or(QString()) : QString(), W5);
        if (on(S::ShowSellerName))
            line(QStringLiteral("Seller Name / اسم البائع"),
                 _data.user && _data.user->arName ? *_data.user->arName : QStringLiteral(" "), W5);
        if (_sale.employeeNote && !_sale.employeeNote->isEmpty())
            line(QStringLiteral("Seller Notes / ملاحظات البائع"), *_sale.employeeNote, W5);
        _b.addSpacer();
    }

    // The ZATCA QR, the invoice number's barcode and the customer's map code.
    void codes()
    {
        // The back office's QR text when the sale carries it, else our own
        // from the posted total and VAT.
        if (_sale.zatcaQR && !_sale.zatcaQR->isEmpty()) {
            // This code is drawn at about the full paper width, our own below at two fifths of it:
            // 384 against 153 dots on paper 384 dots wide.
            _b.addImage(InvoiceHelper::getQRImage(*_sale.zatcaQR, int(2.5 * Q)), int(2.5 * Q));
        } else {
            const QString qr = InvoiceHelper::zatcaQr(_sale, _store, _data.printedAt);
            _b.addImage(InvoiceHelper::getQRImage(qr, int(Q)), int(Q));
        }
        _b.addText(QStringLiteral("E-Invoice - الفاتورة الالكترونية"), Qt::AlignHCenter, M, W7);
        if (on(S::ShowBarcodeSimple) && !_invoiceNo.isEmpty()) {
            try {
                // getBarcode may return a picture wider than the third asked for, so the real
                // width is checked and a barcode too wide for the paper is left out. It is placed
                // at its own width, because scaling would blur the whole-dot bars.
                const QImage barcode = InvoiceHelper::getBarcode(_invoiceNo, D / 3, 60);
                if (barcode.width() <= _b.innerWidth())
                    _b.addImage(barcode, barcode.width());
            } catch (const ReceiptError &) {
                // left out when the number cannot be drawn as a barcode
            }
        }
        _b.addSpacer();
        if (on(S::AddressQr)) {
            // The lookup is repeated on purpose of the sale's customerId alone: the customer
            // embedded in the sale and the selected one get no map code. Both coordinates must be
            // present.
            const std::optional<Customer> found = _data.customerById(_sale.customerId);
            if (found && found->lat && found->lng) {
                // Twelve significant digits keep the coordinates from being rounded to the default
                // six; %2C is the comma between them, escaped for the URL.
                const QString url = _data.mapsHost + QStringLiteral("/maps/search/?api=1&query=")
                    + QString::number(*found->lat, 'g', 12) + QStringLiteral("%2C") + QString::number(*found->lng, 'g', 12);
                _b.addImage(InvoiceHelper::getQRImage(url, int(Q)), int(Q));
                _b.addSpacer();
            }
        }
    }

    // The store's note (or the thanks) and the product's logo.
    void closing()
    {
        QString note;
        // The note is a JSON value, and get<std::string> throws on any other kind, so a note that
        // is not a string counts as none and the thanks are printed.
        if (_data.init && _data.init->invoiceConfig.smallInvoiceNote.is_string())
            note = QString::fromStdString(_data.init->invoiceConfig.smallInvoiceNote.get<std::string>());
        _b.addText(note.isEmpty() ? QStringLiteral("شكرا لمعاملتكم معنا نتمنا زيارتكم مره اخري") : note);
        _b.addSpacer();
        _b.addSvg(int(Q / 2));
    }

    const Invoice &_sale;
    const QList<bool> &_settings;
    const ReceiptData &_data;
    QList<std::pair<QString, QString>> *_printed;
    // Must stay declared before D, and D before Q: members are initialised in this order, and each
    // of the two is computed from the one before.
    ReceiptBuilder _b;
    const int D;   // the paper's dots
    const qreal Q; // the QR's size
    const std::optional<Store> _store;
    // Not const, unlike its neighbours, because the constructor may replace it with the sale's own
    // customer.
    std::optional<Customer> _customer;
    const std::optional<Customer> &_selected;
    const bool _payments;
    const QString _invoiceNo;
    const QString _currency;
    double _count = 0; // the lines' counts, summed as they are drawn
};

} // namespace

// Joins the two texts with no separator between them. An empty Arabic text becomes one space, so
// "Tea" alone gives "Tea ".
QString InvoiceHelper::checkEnglish(const QString &english, const QString &arabic)
{
    return english + (arabic.isEmpty() ? QStringLiteral(" ") : arabic);
}

// A value outside the three cases gives an empty text, not an error.
QString InvoiceHelper::getOrderType(OrderType type)
{
    switch (type) {
    case OrderType::pickUpOrder: return QStringLiteral("Pickup / طلب سفري");
    case OrderType::localOrder: return QStringLiteral("Dine in / طلب محلي");
    case OrderType::deliveryOrder: return QStringLiteral("Delivery / طلب توصيل");
    }
    return {};
}

// Whole numbers gain a fraction: 70 becomes "70.0", while 12.5 stays as it is. A text with an
// exponent is left alone, since ".0" after it would not be a number.
QString InvoiceHelper::shortestWithFraction(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// Tries three sources in turn: the date-and-time pattern, then an RFC 2822 date, then the undated
// time. A text holding only a date matches neither format and so ends up with the undated time.
QString InvoiceHelper::qrTime(const std::optional<QString> &date, const QDateTime &undated)
{
    const QString text = date.value_or(QString()).trimmed();
    // "yyyy-MM-dd HH:mm:ss" with or without "T", fraction or zone after it.
    static const QRegularExpression local(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})[ T](\\d{2}:\\d{2}:\\d{2})"));
    const QRegularExpressionMatch m = local.match(text);
    QDateTime when;
    if (m.hasMatch()) {
        // With the fraction removed, whatever is left should be a zone. 14:07:09Z on a till three
        // hours ahead of UTC becomes 17:07:09; a rest that does not parse leaves the time as
        // written.
        const QString rest = text.mid(m.capturedLength()).remove(QRegularExpression(QStringLiteral("^\\.\\d+")));
        when = QDateTime::fromString(m.captured(1) + QLatin1Char('T') + m.captured(2), Qt::ISODate);
        // A time given with its zone is shown in the till's local time.
        if (!rest.isEmpty()) {
            const QDateTime zoned = QDateTime::fromString(m.captured(1) + QLatin1Char('T') + m.captured(2) + rest, Qt::ISODate);
            if (zoned.isValid())
                when = zoned.toLocalTime();
        }
    }
    // Also reached when the pattern matched but the date is impossible, such as month 13. An
    // invalid result stays invalid through toLocalTime, so the next check still catches it.
    if (!when.isValid())
        when = QDateTime::fromString(text, Qt::RFC2822Date).toLocalTime();
    if (!when.isValid())
        when = undated;
    return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// If the lines name tax 1 first and the sale lists 15.00 for tax 1 and 3.00 for tax 2, the result
// is 15.00. Sets are used, so an entry is added once however many lines name it; with no match the
// result is zero.
Money InvoiceHelper::vatTotal(const Invoice &sale)
{
    // An entry is the VAT when a line names its number (or, without a
    // number, its rate) as the line's first tax.
    QSet<qint64> firstIds;
    QSet<qint64> firstRatesWithoutId;
    for (const Product &p : sale.products.value_or(QList<Product>{})) {
        if (p.taxNum)
            firstIds.insert(*p.taxNum);
        else if (p.taxRate)
            firstRatesWithoutId.insert(*p.taxRate);
    }
    Money vat;
    for (const Tax &t : sale.taxesType) {
        // An entry that has a number is matched by number only, even when its rate equals that of
        // a line without one.
        const bool first = t.taxNum ? firstIds.contains(*t.taxNum) : (t.rate && firstRatesWithoutId.contains(*t.rate));
        if (first)
            vat += t.tax.value_or(Money());
    }
    return vat;
}

QString InvoiceHelper::zatcaQr(const Invoice &sale, const std::optional<Store> &store, const QDateTime &undated)
{
    // The arguments are all strings, so a swapped pair would still compile; keep them in
    // generateQrCode's order. A missing seller name or tax number goes in as one space, which
    // keeps its entry from having length zero.
    return generateQrCode(qrTime(sale.invoiceDate, undated), sale.total.value_or(Money()).text(),
                          store && store->arName ? *store->arName : QStringLiteral(" "), vatTotal(sale).text(),
                          store && store->hasTaxNumber() ? jsonText(store->taxNumber) : QStringLiteral(" "));
}

// Payments of zero or less and ids without a known name are skipped, and a name is listed once: 50
// and 20 by one method plus 0 by another print just the first name. The method from payRowMethodId
// is tried only when this leaves nothing, and the cash text is the last resort.
QString InvoiceHelper::payMethodNames(const Invoice &sale, const ReceiptData &data)
{
    const QList<PaymentMethods> methods = data.init && data.init->paymentMethods ? *data.init->paymentMethods : QList<PaymentMethods>{};
    const auto nameOf = [&methods](const QString &id) {
        // A payment holds its method id as text, so the numeric ids are compared in their decimal
        // form.
        for (const PaymentMethods &m : methods)
            if (m.id && QString::number(*m.id) == id)
                return m.arName.value_or(QString());
        return QString();
    };
    QStringList names;
    for (const Payments &p : sale.payments.value_or(QList<Payments>{})) {
        if (!(p.amount.value_or(Money()) > Money()))
            continue;
        const QString name = nameOf(p.methodId.value_or(QString()));
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    if (names.isEmpty() && data.payRowMethodId)
        names.append(nameOf(*data.payRowMethodId));
    // The fallback above may have added an empty name, which would otherwise keep the list from
    // counting as empty and print a blank method.
    names.removeAll(QString());
    return names.isEmpty() ? QStringLiteral("دفع نقدى") : names.join(QStringLiteral(" + "));
}

QString InvoiceHelper::generateQrCode(const QString &invoiceTime, const QString &total, const QString &sellerName,
                                      const QString &vatTotal, const QString &vatNumber)
{
    // Tags run from 1 to 5 in an order that differs from the parameters. A total of "115.00"
    // becomes byte 4, byte 6 and its six characters. Base64 is plain ASCII, so reading it as
    // Latin-1 loses nothing.
    QByteArray bytes = tlv(1, sellerName) + tlv(2, vatNumber) + tlv(3, invoiceTime) + tlv(4, total) + tlv(5, vatTotal);
    return QString::fromLatin1(bytes.toBase64());
}

QImage InvoiceHelper::getQRImage(const QString &text, int size)
{
    Symbol symbol;
    if (!symbol.s)
        throw ReceiptError("the QR encoder is not available");
    symbol.s->symbology = BARCODE_QRCODE;
    symbol.s->option_1 = 1; // error correction L
    // DATA_MODE makes zint take the UTF-8 bytes as they are, with no conversion to another
    // character set.
    symbol.s->input_mode = DATA_MODE;
    const QByteArray data = text.toUtf8();
    const int rc = ZBarcode_Encode(symbol.s.get(), reinterpret_cast<const unsigned char *>(data.constData()),
                                   int(data.size()));
    // Codes below ZINT_ERROR are warnings; the symbol is usable then and is drawn.
    if (rc >= ZINT_ERROR)
        throw ReceiptError(std::string("the QR code cannot hold the text: ") + symbol.s->errtxt);
    const int modules = symbol.s->width;
    // Guarantees at least one dot per module, so the picture can come back larger than asked for.
    size = std::max(size, modules);
    QImage image(size, size, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Whole-pixel module edges keep the code sharp at any size.
    auto edge = [&](int i) { return int(std::lround(qreal(i) * size / modules)); };
    // For 25 modules on 153 dots the edges fall at 0, 6, 12, 18, 24, 31, so modules are 6 or 7
    // dots wide. Each rectangle ends one dot before the next edge, because QRect's corner points
    // are inclusive; that leaves neither gaps nor overlaps.
    for (int row = 0; row < symbol.s->rows; ++row)
        for (int col = 0; col < modules; ++col)
            if (symbol.module(row, col))
                painter.fillRect(QRect(QPoint(edge(col), edge(row)), QPoint(edge(col + 1) - 1, edge(row + 1) - 1)),
                                 Qt::black);
    return image;
}

QImage InvoiceHelper::getBarcode(const QString &text, int width, int height)
{
    Symbol symbol;
    symbol.s->symbology = BARCODE_CODE128;
    symbol.s->input_mode = UNICODE_MODE;
    const QByteArray data = text.toUtf8();
    if (data.isEmpty())
        throw ReceiptError("the barcode has no text");
    const int rc = ZBarcode_Encode(symbol.s.get(), reinterpret_cast<const unsigned char *>(data.constData()),
                                   int(data.size()));
    if (rc >= ZINT_ERROR)
        throw ReceiptError(std::string("the barcode cannot hold the text: ") + symbol.s->errtxt);
    // Whole dots per module, at least two: narrower bars no scanner reads
    // (a 58 mm receipt's third is 128 dots for some 100 modules).
    const int moduleDots = std::max(2, int(std::lround(qreal(width) / symbol.s->width)));
    width = moduleDots * symbol.s->width;
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    // At a height of 60 the text gets 12 dots and the bars 46; the text box starts at 47 and fills
    // the remaining 13.
    const int textHeight = std::max(8, height / 5);
    const int bars = height - textHeight - 2;
    const int modules = symbol.s->width;
    // The width is a whole multiple of the modules by now, so the rounding changes nothing and
    // every bar is an exact number of dots.
    auto edge = [&](int i) { return int(std::lround(qreal(i) * width / modules)); };
    for (int col = 0; col < modules; ++col)
        if (symbol.module(0, col))
            painter.fillRect(QRect(edge(col), 0, std::max(1, edge(col + 1) - edge(col)), bars), Qt::black);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(textHeight);
    painter.setFont(mono);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, bars + 1, width, textHeight + 1), Qt::AlignHCenter | Qt::AlignTop, text);
    return image;
}

QImage InvoiceHelper::generateInvoiceImage(const Invoice &sale, PrinterPaper paper, const QList<bool> &settings,
                                           const ReceiptData &data, QList<std::pair<QString, QString>> *printed)
{
    // The layout lives only for this expression, so the references it holds stay valid. Lines are
    // appended to printed when it is not null; entries already there are kept.
    return ReceiptLayout(sale, paper, settings, data, printed).draw();
}
