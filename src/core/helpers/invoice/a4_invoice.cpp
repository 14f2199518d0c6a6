/*
 * Builds the A4 page of a sale as one HTML string and hands it to A4Page, which turns it into rich
 * text, an image or a PDF. content() is the single source of the page, so the three outputs show
 * the same figures. It runs from top to bottom: seller, invoice data with barcode, QR code with
 * buyer, product lines, totals and closing note. Missing data mostly shrinks the page instead of
 * stopping it: empty rows and null pictures are left out.
 */
#include "core/helpers/invoice/a4_invoice.h"

#include <QTextDocument>

#include "core/enums/payment_method.h"
#include "core/helpers/invoice/a4_page.h"
#include "core/helpers/invoice/invoice_helper.h"
#include "core/pricing/money.h"
#include "core/pricing/sale_figures.h"
#include "core/utils/bounded_picture.h"
#include "base/log.h"

namespace {

using A4Page::escape;

// Fixes hideEmpty to true, so the callers below can pass an empty string for a missing value and
// the row disappears, label included.
QString segment(const QString &arabic, const QString &english, const QString &value)
{
    return A4Page::infoSegment(arabic, english, value, true);
}

// A ready QR picture from the back office: a small square PNG, nothing else.
PictureBounds serverQrBounds()
{
    // maxPixels is maxSide squared, 1440000, so the two belong together: when one is raised, the
    // other has to follow.
    PictureBounds b;
    b.maxBytes = 512 * 1024;
    b.maxSide = 1200;
    b.maxPixels = 1200 * 1200;
    b.maxTall = 1.25;
    b.maxWide = 1.25;
    b.formats = {QByteArrayLiteral("png")};
    return b;
}

QString content(const Invoice &sale, const ReceiptData &data, QTextDocument &doc)
{
    const std::optional<Store> store = data.init ? data.init->store : std::nullopt;
    const QString invoiceNo = sale.invoiceNo.value_or(QString());
    // Without a number the barcode still reads "Inv", while the INV NO row below is dropped.
    const QImage barcode = A4Page::barcode(invoiceNo);
    const QImage qr = A4Invoice::qrCode(sale, data);
    const std::optional<Customer> customer = data.customerById(sale.customerId);

    QString h;
    h += QStringLiteral("<p style=\"font-size:14pt\">Tax Invoice - فاتورة ضريبية</p>");
    // Seller
    const QString logo = A4Page::imageTag(doc, A4Page::logo(data), QStringLiteral("zorvi://logo"), 43);
    h += QStringLiteral("<table width=\"100%\"><tr><td width=\"20%\">%1</td><td width=\"80%\"><table width=\"100%\">").arg(logo);
    h += A4Page::partyLine(QStringLiteral("From"), store ? store->enName.value_or(QString()) : QString(),
                           store ? store->arName.value_or(QString()) : QString(), QStringLiteral("من"));
    h += segment(QStringLiteral("رقم ضريبة القيمة المضافة"), QStringLiteral("VAT"), store ? jsonText(store->taxNumber) : QString());
    h += segment(QStringLiteral("السجل التجاري"), QStringLiteral("Commercial Number"), store ? jsonText(store->commercialNum) : QString());
    h += segment(QStringLiteral("العنوان"), QStringLiteral("Address"), store ? jsonText(store->address) : QString());
    h += QStringLiteral("</table></td></tr></table><hr>");
    // Invoice
    h += QStringLiteral("<table width=\"100%\"><tr><td>%1</td><td width=\"40%\"><table width=\"100%\">")
             .arg(A4Page::imageTag(doc, barcode, QStringLiteral("zorvi://barcode"), 80));
    h += segment(QStringLiteral("رقم الفاتورة"), QStringLiteral("INV NO"), invoiceNo);
    h += segment(QStringLiteral("طريقة الدفع"), QStringLiteral("Pay method"), A4Invoice::payments(sale));
    h += QStringLiteral("</table></td><td width=\"40%\"><table width=\"100%\">");
    h += segment(QStringLiteral("رقم الطلب"), QStringLiteral("Order number"), sale.orderNo ? QString::number(*sale.orderNo) : QString());
    h += segment(QStringLiteral("تاريخ الاصدار"), QStringLiteral("Invoice date"), sale.invoiceDate ? data.date(sale.invoiceDate, QStringLiteral("yMd"), true) : QString());
    h += QStringLiteral("</table></td></tr></table>");
    // Buyer
    h += QStringLiteral("<table width=\"100%\"><tr><td width=\"25%\">%1</td><td><table width=\"100%\">")
             .arg(A4Page::imageTag(doc, qr, QStringLiteral("zorvi://qr"), 150));
    // A sale without a known customer leaves the cell beside the QR code empty; the table around
    // it stays, so the code keeps its place.
    if (customer) {
        h += segment(QStringLiteral("رقم الهاتف"), QStringLiteral("Phone"), customer->phone.value_or(QString()));
        h += segment(QStringLiteral("الرقم الضريبي"), QStringLiteral("Tax No"), customer->taxNumber ? QString::number(*customer->taxNumber) : QString());
        h += A4Page::partyLine(QStringLiteral("To"), customer->enName.value_or(QString()), customer->arName.value_or(QString()), QStringLiteral("الي"));
        h += A4Page::partyLine(QStringLiteral("Country"), customer->enCountry.value_or(QString()), customer->arCountry.value_or(QString()), QStringLiteral("الدولة"));
        h += A4Page::partyLine(QStringLiteral("Address"), customer->enAddress.value_or(QString()), customer->arAddress.value_or(QString()), QStringLiteral("العنوان"));
    }
    h += QStringLiteral("</table></td></tr></table><br>");
    // Products, last first, numbered from the top
    const QList<A4Page::Column> columns{
        {QStringLiteral("الاجمالي شامل (ض.ق.م)"), QStringLiteral("Total with Tax"), 13}, {QStringLiteral("فيمة الضريبة"), QStringLiteral("Tax Value"), 18},
        {QStringLiteral("نسبة الضريبة"), QStringLiteral("Tax rate"), 11}, {QStringLiteral("الاجمالي"), QStringLiteral("Total"), 11},
        {QStringLiteral("الوحدة"), QStringLiteral("Unit"), 11}, {QStringLiteral("الكمية"), QStringLiteral("QTY"), 10},
        {QStringLiteral("سعر الوحدة"), QStringLiteral("Price"), 10}, {QStringLiteral("المنتج"), QStringLiteral("Product"), 11},
        {QString(), QStringLiteral("#"), 5}};
    QList<QList<A4Page::Cell>> rows;
    const QList<Product> products = sale.products.value_or(QList<Product>{});
    int number = 0;
    // Walks backwards while the number counts up: of three products the third is printed as 1 and
    // the first as 3.
    for (auto it = products.crbegin(); it != products.crend(); ++it) {
        const Product &p = *it;
        const SoldLine sold = soldLine(p);
        // The cells must stand in the order of `columns`, because table() matches them by position
        // only. The column widths add up to 100, so a new column has to take its share from the
        // others. A product without a tax rate prints 15%.
        rows.append({{sold.total().text()}, {Money::text2(sold.unitTax)}, {QString::number(p.taxRate.value_or(15)) + QLatin1Char('%')},
                     {sold.net.text()}, {escape(p.unitName)}, {A4Page::quantity(p.count)}, {Money::text2(sold.unitPrice)},
                     {escape(p.arName) + QStringLiteral("<br>") + escape(p.enName)}, {QString::number(++number)}});
    }
    h += A4Page::table(columns, rows) + QStringLiteral("<br>");
    // Totals
    auto totalRow = [](const QString &en, const QString &amount, const QString &ar) {
        // The amount keeps the cell's default alignment and sits in the middle, between the
        // English label at the left and the Arabic one at the right.
        return QList<A4Page::Cell>{{escape(en), Qt::AlignLeft}, {amount}, {escape(ar), Qt::AlignRight}};
    };
    QList<QList<A4Page::Cell>> totals;
    totals << totalRow(QStringLiteral("Sub Total"), sale.subTotal.value_or(Money()).text(), QStringLiteral("المجموع الفرعي"));
    totals << totalRow(QStringLiteral("Discount"), (sale.discount ? sale.discount->amount() : Money()).text(), QStringLiteral("الخصم"));
    // Gives one row per tax entry, so a sale with two rates shows two VAT rows and a sale with
    // none shows no VAT row. The Arabic side is the entry's own name.
    for (const Tax &t : sale.taxesType)
        totals << totalRow(QStringLiteral("VAT Amount %1%").arg(t.rate.value_or(15)), t.tax.value_or(Money()).text(), t.name.value_or(QString()));
    totals << totalRow(QStringLiteral("Total Amount With VAT"), sale.total.value_or(Money()).text(), QStringLiteral("الاجمالي مع ضريبة القيمة المضافة"));
    // The columns have no heads, so table() writes no head row and puts the widths 40, 20 and 40
    // on the cells instead.
    h += A4Page::table({{QString(), QString(), 40}, {QString(), QString(), 20}, {QString(), QString(), 40}}, totals, 62) + QStringLiteral("<br>");
    QString note;
    // The setting is free-form JSON, and get<std::string>() throws on a null or a number; the type
    // test lets these fall back to the standard thanks below.
    if (data.init && data.init->invoiceConfig.smallInvoiceNote.is_string())
        note = QString::fromStdString(data.init->invoiceConfig.smallInvoiceNote.get<std::string>());
    h += QStringLiteral("<p>%1</p>").arg(escape(note.isEmpty() ? QStringLiteral("شكرا لمعاملتكم معنا نتمنا زيارتكم مره اخري") : note));
    return h;
}

} // namespace

// Tries three sources in turn: a picture carried in zatcaQR, the text of zatcaQR, and, when that
// is missing or empty, a text made from the sale, the store and the print time. A ReceiptError on
// the way gives a null image, which imageTag() turns into no tag, so the page is still made.
QImage A4Invoice::qrCode(const Invoice &sale, const ReceiptData &data)
{
    try {
        if (sale.zatcaQR && !sale.zatcaQR->isEmpty()) {
            // The back office's text is the QR's content; only a small square
            // PNG (the one picture form it sends) is taken as a ready picture.
            // Anything else is never handed to a picture decoder.
            const QByteArray bytes = QByteArray::fromBase64(sale.zatcaQR->toLatin1());
            // fromBase64() skips characters it does not know, so ordinary text decodes to some
            // bytes too; the eight bytes of the PNG signature decide whether a picture was meant.
            if (bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n"))) {
                QString why;
                const QImage ready = BoundedPicture::decode(bytes, serverQrBounds(), &why);
                if (!ready.isNull())
                    return ready;
                qCWarning(lcPrinting).noquote() << "the QR picture of the sale is not taken:" << why;
            }
            // Reached by text that is no PNG and also by a PNG that decode() refused.
            return InvoiceHelper::getQRImage(*sale.zatcaQR, 300);
        }
        const std::optional<Store> store = data.init ? data.init->store : std::nullopt;
        return InvoiceHelper::getQRImage(InvoiceHelper::zatcaQr(sale, store, data.printedAt), 300);
    } catch (const ReceiptError &e) {
        qCWarning(lcPrinting) << "the page goes without its QR code:" << e.what();
        return {};
    }
}

// Keeps the order of the payments and does not merge equal ones, so two payments of the same kind
// are named twice.
QString A4Invoice::payments(const Invoice &sale)
{
    QStringList names;
    for (const Payments &p : sale.payments.value_or(QList<Payments>{})) {
        bool ok = false;
        // A missing method id counts as "2". An id that is no number, such as "x", leaves `ok`
        // false and is skipped, as is a number that fromId() does not know.
        const int id = p.methodId.value_or(QStringLiteral("2")).toInt(&ok);
        if (!ok)
            continue;
        // Handled ahead of fromId(), so 0 gets its own word and is not looked up as a payment
        // kind.
        if (id == 0) {
            names << QStringLiteral("multipayment");
            continue;
        }
        if (const auto kind = PaymentMethodsEx::fromId(id))
            names << PaymentMethodsEx::name(*kind);
    }
    return names.join(QStringLiteral(", "));
}

QString A4Invoice::html(const Invoice &sale, const ReceiptData &data)
{
    // The lambda holds references to the arguments; that works because A4Page calls it before
    // returning and does not keep it.
    return A4Page::html([&](QTextDocument &doc) { return content(sale, data, doc); });
}

QImage A4Invoice::image(const Invoice &sale, const ReceiptData &data, int width)
{
    return A4Page::image([&](QTextDocument &doc) { return content(sale, data, doc); }, width);
}

QString A4Invoice::pdf(const Invoice &sale, const ReceiptData &data)
{
    // Number "1024" gives "1024.pdf"; a missing or empty number gives the fixed name, so the file
    // is never called just ".pdf".
    const QString name = sale.invoiceNo && !sale.invoiceNo->isEmpty() ? *sale.invoiceNo + QStringLiteral(".pdf") : QStringLiteral("invoice.pdf");
    return A4Page::pdf([&](QTextDocument &doc) { return content(sale, data, doc); }, name);
}
