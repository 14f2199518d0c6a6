/*
 * Draws an order as a one-page price quotation by building HTML for A4Page. Each public drawing
 * method first turns the order into an Invoice with toInvoice() and passes both to content(). The
 * lines, subtotal, discount, tax and total come from that invoice; the buyer, date, number and
 * shipping come from the order itself. The store is the order's own or, failing that, the one in
 * the receipt data.
 */
#include "core/helpers/invoice/a4_quotation.h"

#include <QTextDocument>

#include "core/helpers/invoice/a4_page.h"
#include "core/pricing/money.h"
#include "core/pricing/sale_figures.h"
#include "core/model/invoice.h"

namespace {

using A4Page::escape;

// An absent number becomes empty text, so it can be told from a 0 that was really given.
QString numberText(const std::optional<JsonNumber> &n)
{
    return n ? JsonRead::textForm(n->toJson()) : QString();
}

// Spans the three cells that infoSegment() and partyLine() put in a row; with another number of
// cells there the line would no longer fit the table's width.
QString divider() { return QStringLiteral("<tr><td colspan=\"3\"><hr></td></tr>"); }

// Writes the page from top to bottom and adds its pictures to `doc` on the way, so the returned
// HTML belongs to that document alone.
QString content(const Order &order, const Invoice &sale, const ReceiptData &data, QTextDocument &doc)
{
    // The order's own store; the till's (the same store) when it came without one.
    std::optional<Store> store = order.store;
    // With neither store the seller block is still printed, its labels beside empty values.
    if (!store && data.init)
        store = data.init->store;
    const QString invoiceNo = jsonText(order.invoiceId);

    QString h;
    h += QStringLiteral("<p style=\"font-size:14pt\">Quotation عرض سعر</p><hr>");
    // Seller: the logo in a fifth of the width, the store in the rest.
    h += QStringLiteral("<table width=\"100%\"><tr><td width=\"20%\">%1</td><td width=\"80%\"><table width=\"100%\">")
             .arg(A4Page::imageTag(doc, A4Page::logo(data), QStringLiteral("zorvi://logo"), 43));
    h += A4Page::partyLine(QStringLiteral("From"), store ? store->enName.value_or(QString()) : QString(),
                           store ? store->arName.value_or(QString()) : QString(), QStringLiteral("من"));
    // hideEmpty is false throughout this page: a missing tax number keeps its labelled row, and
    // the dividers stay between rows instead of piling up.
    h += divider() + A4Page::infoSegment(QStringLiteral("رقم ضريبة القيمة المضافة"), QStringLiteral("VAT"), store ? jsonText(store->taxNumber) : QString(), false);
    h += divider() + A4Page::infoSegment(QStringLiteral("السجل التجاري"), QStringLiteral("Commercial Number"), store ? jsonText(store->commercialNum) : QString(), false);
    h += divider() + A4Page::infoSegment(QStringLiteral("العنوان"), QStringLiteral("Address"), store ? jsonText(store->address) : QString(), false);
    h += QStringLiteral("</table></td></tr></table><hr>");
    // Buyer
    h += QStringLiteral("<table width=\"100%\">");
    // Without a customer only the two labels are printed, so the line is there but names no buyer.
    h += A4Page::partyLine(QStringLiteral("To"), order.customer ? order.customer->enName.value_or(QString()) : QString(),
                           order.customer ? order.customer->arName.value_or(QString()) : QString(), QStringLiteral("الي"));
    h += QStringLiteral("</table><hr>");
    // Number and date beside the barcode of the number.
    h += QStringLiteral("<table width=\"100%\"><tr><td>%1</td><td width=\"30%\"><table width=\"100%\">")
             .arg(A4Page::imageTag(doc, A4Page::barcode(invoiceNo), QStringLiteral("zorvi://barcode"), 80));
    // An empty number leaves this value blank, while barcode() draws "Inv" in its place.
    h += A4Page::infoSegment(QStringLiteral("رقم الفاتورة"), QStringLiteral("INV NO"), invoiceNo, false);
    h += QStringLiteral("</table></td><td width=\"45%\"><table width=\"100%\">");
    // The date is printed as the text the order carries; it is not parsed or put into another
    // format here.
    h += A4Page::infoSegment(QStringLiteral("تاريخ الاصدار"), QStringLiteral("Invoice date"), order.invoiceDate.value_or(QString()), false);
    h += QStringLiteral("</table></td></tr></table><hr>");

    // The lines, last first, numbered from the top.
    const QList<A4Page::Column> columns{
        {QString(), QStringLiteral("#"), 5}, {QStringLiteral("المنتج"), QStringLiteral("Product"), 18},
        {QStringLiteral("سعر الوحدة"), QStringLiteral("Price"), 11}, {QStringLiteral("الكمية"), QStringLiteral("QTY"), 10},
        {QStringLiteral("الوحدة"), QStringLiteral("Unit"), 10}, {QStringLiteral("الاجمالي"), QStringLiteral("Total"), 11},
        {QStringLiteral("نسبة الضريبة"), QStringLiteral("Tax rate"), 11}, {QStringLiteral("فيمة الضريبة"), QStringLiteral("Tax Value"), 11},
        {QStringLiteral("الاجمالي شامل (ض.ق.م)"), QStringLiteral("Total with Tax"), 13}};
    QList<QList<A4Page::Cell>> rows;
    const QList<Product> lines = sale.products.value_or(QList<Product>{});
    int number = 0;
    // Goes from the last product to the first while the number goes up, so with two products the
    // second one is printed as 1.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const Product &p = *it;
        const SoldLine sold = soldLine(p);
        // The order of the cells has to match `columns`, since only the position ties a value to
        // its head. Amounts come from soldLine(), and a product without a tax rate shows 15%. The
        // names are escaped one by one, so that the line break between them stays a tag.
        rows.append({{QString::number(++number)}, {escape(p.arName) + QStringLiteral("<br>") + escape(p.enName)},
                     {Money::text2(sold.unitPrice)}, {A4Page::quantity(p.count)}, {escape(p.unitName)}, {sold.net.text()},
                     {QString::number(p.taxRate.value_or(15)) + QLatin1Char('%')}, {Money::text2(sold.unitTax)},
                     {sold.total().text()}});
    }
    h += A4Page::table(columns, rows) + QStringLiteral("<br>");

    // Totals in five eighths of the width, shipping in the rest.
    const QString rate = QString::number(order.taxRate ? qint64(order.taxRate->value()) : 15);
    // The reading order of a row is Arabic label, amount, English label. Both labels are aligned
    // left and the amount stays centred by default.
    auto totalRow = [](const QString &ar, Money amount, const QString &en) {
        return QList<A4Page::Cell>{{escape(ar), Qt::AlignLeft}, {amount.text()}, {escape(en), Qt::AlignLeft}};
    };
    QList<QList<A4Page::Cell>> totals;
    totals << totalRow(QStringLiteral("المجموع الفرعي"), sale.subTotal.value_or(Money()), QStringLiteral("SupTotal"));
    // A sale without a discount counts as zero here, and the row is then left out.
    const Money discount = sale.discount ? sale.discount->amount() : Money();
    if (!discount.isZero()) // sub total - discount + tax = total, on the page as on the receipt
        totals << totalRow(QStringLiteral("الخصم"), discount, QStringLiteral("Discount"));
    // The rate in the labels is cut to a whole number, 15 when the order has none: 15.0 reads "VAT
    // Amount 15%". It is only text; the amount beside it is the sale's own tax and is not worked
    // out from it.
    totals << totalRow(QStringLiteral("ضريبة القيمة المضافة (") + rate + QStringLiteral("%)"), sale.tax.value_or(Money()),
                       QStringLiteral("VAT Amount ") + rate + QLatin1Char('%'));
    totals << totalRow(QStringLiteral("الاجمالي مع ضريبة القيمة المضافة"), sale.total.value_or(Money()), QStringLiteral("Total Amount With VAT"));
    // Three cases: no price leaves the text empty, a price of 0 prints the words for free
    // delivery, and another price is printed as the number it is, without going through
    // Money::text().
    const QString shipping = !order.shippingPrice ? QString()
        : Money::of(order.shippingPrice->value()).isZero() ? QStringLiteral("توصيل مجاني")
                                                      : numberText(order.shippingPrice);
    // The three texts go in with a single arg() call. The totals table is itself full of percent
    // signs, and text inserted this way is not searched again for place markers.
    h += QStringLiteral("<table width=\"100%\"><tr><td width=\"62%\">%1</td><td width=\"38%\" align=\"right\">"
                        "<p align=\"right\">%2 <b>وسيلة الشحن</b></p><p align=\"right\">%3 <b>رقم التتبع</b></p></td></tr></table>")
             .arg(A4Page::table({{QString(), QString(), 40}, {QString(), QString(), 20}, {QString(), QString(), 40}}, totals),
                  escape(shipping), escape(numberText(order.shippingId)));
    return h;
}

} // namespace

// Order number 58 gives "58.pdf"; an order without a number gets the fixed name, since ".pdf"
// alone would be no usable one.
QString A4Quotation::fileName(const Order &order)
{
    const QString number = jsonText(order.invoiceId);
    return number.isEmpty() ? QStringLiteral("invoice.pdf") : number + QStringLiteral(".pdf");
}

QString A4Quotation::html(const Order &order, const std::optional<Init> &init, std::optional<qint64> shiftId,
                          const ReceiptData &data)
{
    // The sale has to outlive the lambda that refers to it; A4Page runs the lambda before it
    // returns, so a local is enough.
    const Invoice sale = order.toInvoice(init, shiftId);
    return A4Page::html([&](QTextDocument &doc) { return content(order, sale, data, doc); });
}

QImage A4Quotation::image(const Order &order, const std::optional<Init> &init, std::optional<qint64> shiftId,
                          const ReceiptData &data, int width)
{
    // The same conversion as for html() and pdf(), so a preview and the printed page agree when
    // they get the same arguments.
    const Invoice sale = order.toInvoice(init, shiftId);
    return A4Page::image([&](QTextDocument &doc) { return content(order, sale, data, doc); }, width);
}

QString A4Quotation::pdf(const Order &order, const std::optional<Init> &init, std::optional<qint64> shiftId,
                         const ReceiptData &data)
{
    const Invoice sale = order.toInvoice(init, shiftId);
    // A ReceiptError from A4Page::pdf() passes through to the caller; nothing is caught here.
    return A4Page::pdf([&](QTextDocument &doc) { return content(order, sale, data, doc); }, fileName(order));
}
