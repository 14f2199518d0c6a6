/*
 * Builds the ticket from top to bottom in one ReceiptBuilder: date, category heading, number,
 * customer, then each product with its extras. The add calls only queue blocks, so their order is
 * the order on paper, and nothing is laid out or painted until receipt() is called at the end. Two
 * switches from the settings steer the text: one adds English to the Arabic, the other chooses the
 * order number over the invoice number.
 */
#include "core/helpers/invoice/mini_invoice_generator.h"

#include "core/helpers/invoice/invoice_helper.h"
#include "core/helpers/invoice/receipt_builder.h"
#include "core/pricing/money.h"
#include "core/model/init/invoice_settings.h"

namespace {
// A missing name and an empty one both become a single blank.
QString orBlank(const std::optional<QString> &text) { return text && !text->isEmpty() ? *text : QStringLiteral(" "); }
} // namespace

QString MiniInvoiceGenerator::checkEnglish(const QString &english, const QString &arabic, bool bilingual)
{
    const QString ar = arabic.isEmpty() ? QStringLiteral(" ") : arabic;
    return bilingual ? english + ar : ar;
}

QString MiniInvoiceGenerator::getOrderType(OrderType type, bool bilingual)
{
    if (bilingual)
        return InvoiceHelper::getOrderType(type);
    // Without a default case, a value outside these three falls through to the null string below.
    switch (type) {
    case OrderType::pickUpOrder: return QStringLiteral("طلب سفري");
    case OrderType::localOrder: return QStringLiteral("طلب محلي");
    case OrderType::deliveryOrder: return QStringLiteral("طلب توصيل");
    }
    return {};
}

QByteArray MiniInvoiceGenerator::generateMiniInvoice(const Category &category, const Invoice &sale, PrinterPaper paper,
                                                     const QList<Product> &products, const QList<bool> &settings,
                                                     const ReceiptData &data)
{
    // A settings list too short to hold a switch counts as that switch being off.
    const bool bi = settings.value(InvoiceSettings::ShowEnglish, false);
    const bool orderNumber = settings.value(InvoiceSettings::ShowOrderNumber, false);
    const auto M = ReceiptTextSize::medium;
    ReceiptBuilder b(paper);
    // The builder takes the left text first, so the value stands at the left edge and the label at
    // the right. The weight w reaches the value alone: addLeftRightText draws its right text bold
    // whatever is passed.
    auto line = [&](const QString &label, const QString &value, QFont::Weight w) {
        b.addLeftRightText(value, label, M, w, M);
    };

    // Without a date the empty text still takes up one line of height.
    b.addText(sale.invoiceDate ? data.date(sale.invoiceDate, QStringLiteral("EEE, M/d/y"), true) : QString());
    b.addSpacer();
    b.addText(bi ? category.enName.value_or(QString()) + QStringLiteral(" - ") + checkEnglish({}, category.arName.value_or(QString()), false)
                 : checkEnglish({}, category.arName.value_or(QString()), false),
              Qt::AlignHCenter, M, QFont::Bold);
    // There is no fallback between the two numbers: when the chosen one is missing, only "#" is
    // printed.
    const QString number = orderNumber ? (sale.orderNo ? QString::number(*sale.orderNo) : QString()) : sale.invoiceNo.value_or(QString());
    b.addText(QStringLiteral("#") + number, Qt::AlignHCenter, ReceiptTextSize::large, QFont::Bold);
    b.addSpacer(2);
    if (orderNumber && sale.orderType)
        line(bi ? QStringLiteral("Order Type / نوع الطلب") : QStringLiteral("نوع الطلب"), getOrderType(*sale.orderType, bi),
             QFont::Bold);
    // The sale's own customer comes first, then the selected one; with neither, the label is
    // printed beside an empty value.
    std::optional<Customer> customer = data.customerById(sale.customerId);
    if (!customer)
        customer = data.selectedCustomer;
    line(bi ? QStringLiteral("Customer / عميل") : QStringLiteral("عميل"), customer ? customer->arName.value_or(QString()) : QString(),
         QFont::Medium);
    line(bi ? QStringLiteral("Product / المنتج") : QStringLiteral("المنتج"),
         bi ? QStringLiteral("Quantity / الكمية") : QStringLiteral("الكمية"), QFont::Medium);
    b.addSpacer();
    for (const Product &p : products) {
        b.addSpacer();
        // A count of 2 prints as "2.0".
        line(orBlank(p.arName), InvoiceHelper::shortestWithFraction(p.count), QFont::Bold);
        if (bi)
            b.addText(orBlank(p.enName), Qt::AlignRight, M, QFont::Bold);
        for (const Extras &group : p.extras) {
            const QList<SupOptions> &chosen = group.supOptions;
            // Free-text extras print only their first entry, Arabic if set and otherwise English,
            // without the group's heading or a price.
            if (group.options == Options::text || group.options == Options::textArea) {
                if (!chosen.isEmpty())
                    b.addText(chosen.first().arText ? *chosen.first().arText : chosen.first().enText.value_or(QString()), Qt::AlignRight,
                              M, QFont::Bold);
                continue;
            }
            b.addText(bi ? group.enText.value_or(QString()) + QStringLiteral("  - ") + group.arText.value_or(QString()) : orBlank(group.arText),
                      Qt::AlignRight, M, QFont::Bold);
            // An option without a price is printed with a price of 0.
            for (const SupOptions &o : chosen)
                b.addText(Money::text2(o.price.value_or(0)) + QStringLiteral(" :")
                              + (bi ? o.enText.value_or(QString()) + QStringLiteral(" - ") + o.arText.value_or(QString()) : o.arText.value_or(QString())),
                          Qt::AlignRight, M, QFont::Medium);
        }
        b.addSpacer(2);
    }
    return b.receipt();
}
