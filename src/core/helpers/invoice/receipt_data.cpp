/*
 * Gathers the facts a printout needs besides the sale and answers lookups on them. ofSession
 * copies the user, the clock's time and the logo into a fresh value; customerById and date then
 * work from that value without the session.
 */
#include "core/helpers/invoice/receipt_data.h"

#include "core/repository/user_repository.h"
#include "core/session/session.h"
#include "base/log.h"

std::optional<Customer> ReceiptData::customerById(std::optional<qint64> id) const
{
    if (!id)
        return std::nullopt;
    for (const Customer &c : customers)
        if (c.id == id)
            return c;
    return std::nullopt;
}

QString ReceiptData::date(const std::optional<QString> &text, const QString &pattern, bool withTime) const
{
    // Without a formatter the text comes back as stored: pattern and withTime have no effect, and
    // an absent date gives an empty string.
    if (formatDate)
        return formatDate(text, pattern, withTime);
    return text.value_or(QString());
}

ReceiptData ReceiptData::ofSession(Session &session)
{
    ReceiptData data;
    if (session.user)
        data.user = session.user->user;
    data.printedAt = session.clock().now();
    // A logo that throws while being read costs the printout only its logo.
    try {
        data.logoBase64 = UserRepository(session.store()).getUserLogo();
    } catch (const std::exception &e) {
        qCWarning(lcPrinting) << "stored logo unreadable:" << e.what();
    }
    return data;
}

ReceiptData::ReceiptData() = default;
ReceiptData::ReceiptData(const ReceiptData &) = default;
ReceiptData::ReceiptData(ReceiptData &&) noexcept = default;
ReceiptData &ReceiptData::operator=(const ReceiptData &) = default;
ReceiptData &ReceiptData::operator=(ReceiptData &&) noexcept = default;
ReceiptData::~ReceiptData() = default;
