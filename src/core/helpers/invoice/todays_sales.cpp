/*
 * Fills one ReceiptSectionText from top to bottom, each figure as the left text and its Arabic
 * label as the right one, and returns what content() makes of it.
 */
#include "core/helpers/invoice/todays_sales.h"

#include <QDate>

#include "core/helpers/invoice/receipt_logo.h"
#include "core/helpers/invoice/receipt_section_text.h"
#include "core/pricing/money.h"

QString getTodaysSales(const Sales &sales, const std::optional<Init> &init, const std::optional<QString> &logoBase64,
                       const QDate &today)
{
    // Carries its own leading space, so without an init or a currency an amount ends right after
    // its number.
    const QString currency = init && init->currency ? QLatin1Char(' ') + *init->currency : QString();
    auto amount = [&](Money value) { return value.text() + currency; };
    ReceiptSectionText page;
    if (const std::optional<QString> logo = ReceiptLogo::checked(logoBase64))
        page.addImage(*logo);
    page.addSpacer(2);
    QString store;
    // The English name stands in only when the Arabic one is absent; one that is present but empty
    // is still used.
    if (init && init->store)
        store = init->store->arName.value_or(init->store->enName.value_or(QString()));
    // Month first and without padding: 5 March 2024 prints as 3/5/2024.
    page.addLeftRightText(QStringLiteral("%1/%2/%3").arg(today.month()).arg(today.day()).arg(today.year())
                              + QStringLiteral(" :تاريخ"),
                          store + QStringLiteral(" :مبيعات فرع"));
    page.addSpacer(2, true);
    page.addLeftRightText(amount(sales.openCash), QStringLiteral("مبلغ فتح الصندوق"));
    page.addSpacer(1, true);
    // An absent list adds no rows, and a method without a text still gets its line.
    for (const Methods &m : sales.methods.value_or(QList<Methods>{})) {
        page.addLeftRightText(amount(m.amount.value_or(Money())), m.text.value_or(QString()));
        page.addSpacer(1, true);
    }
    page.addLeftRightText(amount(sales.totalSales), QStringLiteral("اجمالي المبيعات"));
    page.addSpacer(1, true);
    page.addLeftRightText(amount(sales.totalCashBox), QStringLiteral("اجمالي النقدية"));
    page.addSpacer(2, true);
    return page.content();
}
