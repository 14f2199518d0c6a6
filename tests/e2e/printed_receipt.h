#pragma once

// What the walks expect on paper, worked out from figures the test states
// and what the back office serves and stored, never from the program's
// holders or store: the codes a receipt carries (read back by zbarimg), the
// store's logo at its head, and the receipt switches and customers a kitchen
// ticket is drawn with.

#include <QDateTime>
#include <QImage>
#include <QPainter>

#include "../printing/printed_codes.h"
#include "core/helpers/invoice/receipt_builder.h"
#include "core/helpers/invoice/receipt_data.h"
#include "core/enums/order_type.h"
#include "core/model/category.h"
#include "core/model/customer.h"
#include "core/model/init/invoice_settings.h"
#include "core/model/invoice.h"
#include "core/model/product.h"
#include "reckoner.h"
#include "test_support.h"
#include "ui/helper/app_date_formatter.h"

namespace printed {

// The store as the back office writes it into every sale's QR.
inline const QString seller = QStringLiteral("Zorvi Demo Store");
inline const QString vatNumber = QStringLiteral("300000000000003");

// The receipt switches of the back office's start-up data.
inline QList<bool> receiptSwitches(BackOffice &bo)
{
    return InvoiceSettings::fromJson(bo.data(QStringLiteral("init_data"))["invoice_config"]).switches();
}

// What a kitchen ticket reads besides its sale: the back office's customers,
// and dates as the screens show them.
inline ReceiptData ticketData(BackOffice &bo)
{
    ReceiptData data;
    for (const auto &c : bo.data(QStringLiteral("customers")))
        data.customers << Customer::fromJson(c);
    data.formatDate = [](const std::optional<QString> &date, const QString &pattern, bool withTime) {
        return AppDateFormatter::getDate(date, pattern, withTime);
    };
    return data;
}

// A kitchen ticket's head (number, date, customer, order number and type)
// as the back office received the sale's post.
inline Invoice saleHeadOf(const BackOffice::Json &post)
{
    Invoice sale;
    sale.invoiceNo = QString::fromStdString(post.value("invoice_no", std::string()));
    sale.invoiceDate = QString::fromStdString(post.value("invoice_date", std::string()));
    if (post.contains("customer_id") && post["customer_id"].is_number_integer())
        sale.customerId = post["customer_id"].get<qint64>();
    if (post.contains("order_no") && post["order_no"].is_number_integer())
        sale.orderNo = post["order_no"].get<qint64>();
    if (post.contains("order_type") && post["order_type"].is_string())
        sale.orderType = OrderTypeEx::fromString(QString::fromStdString(post["order_type"].get<std::string>()));
    return sale;
}

// The back office's catalogue product of that barcode, `count` of it.
inline Product catalogueProduct(BackOffice &bo, const QString &barcode, double count = 1)
{
    for (const auto &p : bo.data(QStringLiteral("products")))
        if (p.value("barcode", std::string()) == barcode.toStdString()) {
            Product product = Product::fromJson(p);
            product.count = count;
            return product;
        }
    return {};
}

// What is wrong with the codes on a printed receipt (empty: nothing): one
// ZATCA QR carrying the store, its VAT number, a time from `from` to `to`,
// and the sale's total and VAT (halalas); and, when `number` is given, the
// sale's number as a barcode. `dir`: a folder for the picture.
inline QString receiptCodesDiffer(const QImage &receipt, const QString &number, qint64 total, qint64 vat,
                                  const QDateTime &from, const QDateTime &to, const QString &dir)
{
    const QStringList codes = decodeCodes(receipt, dir);
    QStringList qrs;
    QStringList others;
    for (const QString &code : codes)
        (readTlv(code.toLatin1()).size() == 5 ? qrs : others) << code;
    if (qrs.size() != 1)
        return QStringLiteral("not one ZATCA QR among the codes read: ") + codes.join(QStringLiteral(" | "));
    const QStringList fields = zatcaFields(qrs.first());
    const QDateTime at = QDateTime::fromString(fields.value(2), Qt::ISODate);
    const QStringList expected{seller, vatNumber, fields.value(2), reckoner::Cart::text(total), reckoner::Cart::text(vat)};
    if (fields != expected)
        return QStringLiteral("the QR reads %1, expected %2").arg(fields.join(QLatin1Char('|')), expected.join(QLatin1Char('|')));
    if (!at.isValid() || at < from.addSecs(-1) || at > to.addSecs(1))
        return QStringLiteral("the QR's time %1 is not from %2 to %3")
            .arg(fields.value(2), from.toString(Qt::ISODate), to.toString(Qt::ISODate));
    if (!number.isEmpty() && others != QStringList{number})
        return QStringLiteral("the barcodes read %1, expected %2").arg(others.join(QLatin1Char('|')), number);
    return {};
}

// What is wrong with the head of a printed receipt (empty: nothing): it
// opens with the back office's logo, a third of the paper wide, centred,
// with nothing beside it. The logo is scaled and thresholded here again, so
// its dots are compared as counts.
inline QString logoOnTopDiffers(const QImage &receipt)
{
    QImage logo(BackOffice::dataDir() + QStringLiteral("/logo_black.png"));
    if (logo.isNull())
        return QStringLiteral("the back office's logo cannot be read");
    const int w = receipt.width() / 3;
    const int h = int(std::lround(qreal(logo.height()) * w / logo.width()));
    QImage drawn(w, h, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter p(&drawn);
        p.drawImage(0, 0, logo.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    const QImage grey = ReceiptBuilder::greyImage(drawn);
    qint64 expected = 0;
    int logoTop = h;
    int logoBottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (qGray(grey.pixel(x, y)) < 128) {
                ++expected;
                logoTop = std::min(logoTop, y);
                logoBottom = y;
            }
    const auto dark = [&receipt](int x, int y) { return qGray(receipt.pixel(x, y)) < 128; };
    int top = 0;
    while (top < receipt.height() && [&] {
        for (int x = 0; x < receipt.width(); ++x)
            if (dark(x, top))
                return false;
        return true;
    }())
        ++top;
    qint64 found = 0;
    int left = receipt.width();
    int right = -1;
    const int rows = logoBottom - logoTop + 1; // the logo's dark rows, its clear margins left out
    for (int y = top; y < std::min(receipt.height(), top + rows); ++y)
        for (int x = 0; x < receipt.width(); ++x)
            if (dark(x, y)) {
                ++found;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    const QString seen = QStringLiteral("%1 dark dots from x %2 to %3 in the rows from %4; the logo has %5 in %6x%7")
                             .arg(found).arg(left).arg(right).arg(top).arg(expected).arg(w).arg(rows);
    if (expected == 0 || std::abs(found - expected) > expected / 10 || right - left >= w
        || std::abs((left + right) / 2 - receipt.width() / 2) > 8)
        return QStringLiteral("no logo on top: ") + seen;
    return {};
}

} // namespace printed
