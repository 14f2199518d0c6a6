#include "core/helpers/invoice/a4_invoice.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>

#include "core/enums/payment_method.h"
#include "core/helpers/invoice/convert_image_to_pdf.h"
#include "core/helpers/invoice/invoice_helper.h"
#include "core/helpers/invoice/receipt_fonts.h"
#include "core/helpers/money.h"

namespace {

QString e(const QString &text) { return text.toHtmlEscaped(); }
QString e(const std::optional<QString> &text) { return text ? text->toHtmlEscaped() : QString(); }

QString jsonText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    return {};
}

// One labelled value: English label, value, Arabic label; nothing without a value.
QString segment(const QString &arabic, const QString &english, const QString &value)
{
    if (value.isEmpty())
        return {};
    return QStringLiteral("<tr><td width=\"33%\"><b>%1</b></td><td width=\"34%\">%2</td><td width=\"33%\" align=\"right\"><b>%3</b></td></tr>")
        .arg(e(english), e(value), e(arabic));
}

QString imageTag(const QImage &image, const QString &name, QTextDocument &doc, int height)
{
    if (image.isNull())
        return {};
    doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    return QStringLiteral("<img src=\"%1\" height=\"%2\">").arg(name).arg(height);
}

QTextDocument *buildDocument(const Invoice &sale, const ReceiptData &data, QTextDocument *doc)
{
    ReceiptFonts::ensureLoaded();
    QFont font = ReceiptFonts::font(11);
    doc->setDefaultFont(font);
    const std::optional<Store> store = data.init ? data.init->store : std::nullopt;
    const QString invoiceNo = sale.invoiceNo.value_or(QString());
    QImage barcode;
    try {
        barcode = InvoiceHelper::getBarcode(invoiceNo.isEmpty() ? QStringLiteral("Inv") : invoiceNo, 250, 100);
    } catch (const std::exception &) {
    }
    QImage qr;
    if (sale.zatcaQR && !sale.zatcaQR->isEmpty()) {
        qr = QImage::fromData(QByteArray::fromBase64(sale.zatcaQR->toLatin1()));
        if (qr.isNull())
            qr = InvoiceHelper::getQRImage(*sale.zatcaQR, 300);
    } else {
        qr = InvoiceHelper::getQRImage(
            InvoiceHelper::generateQrCode(sale.invoiceDate.value_or(QString()), Money::text2(sale.total.value_or(0)),
                                          store && store->arName ? *store->arName : QStringLiteral(" "),
                                          Money::text2(sale.tax.value_or(0)),
                                          store && store->hasTaxNumber() ? jsonText(store->taxNumber) : QStringLiteral(" ")),
            300);
    }
    const std::optional<Customer> customer = data.customerById(sale.customerId);

    QString h;
    h += QStringLiteral("<p style=\"font-size:14pt\">Tax Invoice - فاتورة ضريبية</p>");
    // Seller
    QString logo;
    if (data.logoBase64) {
        const QImage image = QImage::fromData(QByteArray::fromBase64(data.logoBase64->toLatin1()));
        logo = imageTag(image, QStringLiteral("zorvi://logo"), *doc, 43);
    }
    h += QStringLiteral("<table width=\"100%\"><tr><td width=\"20%\">%1</td><td width=\"80%\"><table width=\"100%\">").arg(logo);
    h += QStringLiteral("<tr><td><b>From</b> %1</td><td></td><td align=\"right\">%2 <b>من</b></td></tr>")
             .arg(store ? e(store->enName) : QString(), store ? e(store->arName) : QString());
    h += segment(QStringLiteral("رقم ضريبة القيمة المضافة"), QStringLiteral("VAT"), store ? jsonText(store->taxNumber) : QString());
    h += segment(QStringLiteral("السجل التجاري"), QStringLiteral("Commercial Number"), store ? jsonText(store->commercialNum) : QString());
    h += segment(QStringLiteral("العنوان"), QStringLiteral("Address"), store ? jsonText(store->address) : QString());
    h += QStringLiteral("</table></td></tr></table><hr>");
    // Invoice
    h += QStringLiteral("<table width=\"100%\"><tr><td>%1</td><td width=\"40%\"><table width=\"100%\">").arg(imageTag(barcode, QStringLiteral("zorvi://barcode"), *doc, 80));
    h += segment(QStringLiteral("رقم الفاتورة"), QStringLiteral("INV NO"), invoiceNo);
    h += segment(QStringLiteral("طريقة الدفع"), QStringLiteral("Pay method"), A4Invoice::payments(sale));
    h += QStringLiteral("</table></td><td width=\"40%\"><table width=\"100%\">");
    h += segment(QStringLiteral("رقم الطلب"), QStringLiteral("Order number"), sale.orderNo ? QString::number(*sale.orderNo) : QString());
    h += segment(QStringLiteral("تاريخ الاصدار"), QStringLiteral("Invoice date"), sale.invoiceDate ? data.date(sale.invoiceDate, QStringLiteral("yMd"), true) : QString());
    h += QStringLiteral("</table></td></tr></table>");
    // Buyer
    h += QStringLiteral("<table width=\"100%\"><tr><td width=\"25%\">%1</td><td><table width=\"100%\">").arg(imageTag(qr, QStringLiteral("zorvi://qr"), *doc, 150));
    if (customer) {
        h += segment(QStringLiteral("رقم الهاتف"), QStringLiteral("Phone"), customer->phone.value_or(QString()));
        h += segment(QStringLiteral("الرقم الضريبي"), QStringLiteral("Tax No"), customer->taxNumber ? QString::number(*customer->taxNumber) : QString());
        h += QStringLiteral("<tr><td><b>To</b> %1</td><td></td><td align=\"right\">%2 <b>الي</b></td></tr>").arg(e(customer->enName), e(customer->arName));
        h += QStringLiteral("<tr><td><b>Country</b> %1</td><td></td><td align=\"right\">%2 <b>الدولة</b></td></tr>").arg(e(customer->enCountry), e(customer->arCountry));
        h += QStringLiteral("<tr><td><b>Address</b> %1</td><td></td><td align=\"right\">%2 <b>العنوان</b></td></tr>").arg(e(customer->enAddress), e(customer->arAddress));
    }
    h += QStringLiteral("</table></td></tr></table><br>");
    // Products, last first, numbered from the top
    const QStringList heads{QStringLiteral("الاجمالي شامل (ض.ق.م)<br>Total with Tax"), QStringLiteral("فيمة الضريبة<br>Tax Value"),
                            QStringLiteral("نسبة الضريبة<br>Tax rate"), QStringLiteral("الاجمالي<br>Total"),
                            QStringLiteral("الوحدة<br>Unit"), QStringLiteral("الكمية<br>QTY"),
                            QStringLiteral("سعر الوحدة<br>Price"), QStringLiteral("المنتج<br>Product"), QStringLiteral("<br>#")};
    const QList<int> widths{13, 18, 11, 11, 11, 10, 10, 11, 5};
    h += QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" style=\"border-collapse:collapse\"><tr>");
    for (int i = 0; i < heads.size(); ++i)
        h += QStringLiteral("<th width=\"%1%\">%2</th>").arg(widths[i]).arg(heads[i]);
    h += QStringLiteral("</tr>");
    const QList<Product> products = sale.products.value_or(QList<Product>{});
    int number = 0;
    for (auto it = products.crbegin(); it != products.crend(); ++it) {
        const Product &p = *it;
        const double price = p.sellingPrice.value_or(p.price());
        const double unitTax = p.tax.value() + p.tax2.value();
        const double q = p.count;
        const QString qty = q == std::floor(q) ? QString::number(qint64(q)) : Money::text2(q);
        h += QStringLiteral("<tr><td align=\"center\">%1</td><td align=\"center\">%2</td><td align=\"center\">%3%</td>"
                            "<td align=\"center\">%4</td><td align=\"center\">%5</td><td align=\"center\">%6</td>"
                            "<td align=\"center\">%7</td><td align=\"center\">%8<br>%9</td><td align=\"center\">%10</td></tr>")
                 .arg(Money::text2(q * price + q * unitTax), Money::text2(unitTax), QString::number(p.taxRate.value_or(15)),
                      Money::text2(q * price), e(p.unitName), qty, Money::text2(price), e(p.arName), e(p.enName))
                 .arg(++number);
    }
    h += QStringLiteral("</table><br>");
    // Totals
    auto totalRow = [](const QString &en, const QString &amount, const QString &ar) {
        return QStringLiteral("<tr><td width=\"40%\">%1</td><td width=\"20%\" align=\"center\">%2</td><td width=\"40%\" align=\"right\">%3</td></tr>")
            .arg(e(en), amount, e(ar));
    };
    h += QStringLiteral("<table width=\"62%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" style=\"border-collapse:collapse\">");
    h += totalRow(QStringLiteral("Sub Total"), Money::text2(sale.subTotal.value_or(0)), QStringLiteral("المجموع الفرعي"));
    h += totalRow(QStringLiteral("Discount"), Money::text2(sale.discount ? sale.discount->value() : 0), QStringLiteral("الخصم"));
    for (const Tax &t : sale.taxesType)
        h += totalRow(QStringLiteral("VAT Amount %1%").arg(t.rate.value_or(15)), Money::text2(t.tax.value_or(0)), t.name.value_or(QString()));
    h += totalRow(QStringLiteral("Total Amount With VAT"), Money::text2(sale.total.value_or(0)), QStringLiteral("الاجمالي مع ضريبة القيمة المضافة"));
    h += QStringLiteral("</table><br>");
    QString note;
    if (data.init && data.init->invoiceConfig.smallInvoiceNote.is_string())
        note = QString::fromStdString(data.init->invoiceConfig.smallInvoiceNote.get<std::string>());
    h += QStringLiteral("<p>%1</p>").arg(e(note.isEmpty() ? QStringLiteral("شكرا لمعاملتكم معنا نتمنا زيارتكم مره اخري") : note));
    doc->setHtml(h);
    return doc;
}

} // namespace

QString A4Invoice::payments(const Invoice &sale)
{
    QStringList names;
    for (const Payments &p : sale.payments.value_or(QList<Payments>{})) {
        bool ok = false;
        const int id = p.methodId.value_or(QStringLiteral("2")).toInt(&ok);
        if (!ok)
            continue;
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
    QTextDocument doc;
    buildDocument(sale, data, &doc);
    return doc.toHtml();
}

QImage A4Invoice::image(const Invoice &sale, const ReceiptData &data, int width)
{
    QTextDocument doc;
    buildDocument(sale, data, &doc);
    doc.setTextWidth(width - 40);
    QImage out(width, int(std::ceil(doc.size().height())) + 40, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.translate(20, 20);
    doc.drawContents(&painter);
    return out;
}

QString A4Invoice::pdf(const Invoice &sale, const ReceiptData &data)
{
    QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("zorvi-pdf-XXXXXX")));
    if (!dir.isValid())
        throw ReceiptError("no private temporary folder");
    dir.setAutoRemove(false); // the desktop's viewer opens it after we return
    const QString name = sale.invoiceNo && !sale.invoiceNo->isEmpty() ? *sale.invoiceNo + QStringLiteral(".pdf") : QStringLiteral("invoice.pdf");
    const QString path = dir.filePath(safePdfName(name));
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    writer.setResolution(300);
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&writer); // else the text comes out a third of its size
    buildDocument(sale, data, &doc);
    const QRectF page = writer.pageLayout().paintRectPixels(writer.resolution());
    doc.setPageSize(page.size());
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReceiptError("the PDF file cannot be written");
    // One page: a long sale is scaled down to fit.
    const qreal scale = std::min(1.0, page.height() / doc.size().height());
    painter.scale(scale, scale);
    doc.drawContents(&painter);
    painter.end();
    return path;
}
