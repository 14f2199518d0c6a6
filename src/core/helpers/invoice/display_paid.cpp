/*
 * Greys the receipt, blends the picture for the status code over its centre and greys the result
 * again, so a coloured stamp leaves no colour behind.
 */
#include "core/helpers/invoice/display_paid.h"

#include <QPainter>

#include "core/helpers/invoice/invoice_helper.h"
#include "core/helpers/invoice/receipt_builder.h"
#include "base/app_settings.h"

namespace {

QImage stampFor(qint64 paymentStatus)
{
    const QString asset = QStringLiteral("assets/images/payment_status/%1.png").arg(paymentStatus);
    const QImage stamp(AppSettings::assetPath(asset));
    if (stamp.isNull())
        throw ReceiptError(("no payment-status picture " + asset).toStdString());
    return stamp;
}

// The receipt is grey before the stamp goes on.
QImage stamped(const QImage &source, const QImage &stamp)
{
    // Painting needs a colour format, hence RGB32 in between. On a 576-dot receipt the stamp
    // becomes 384 wide with its height in proportion; one taller than the receipt gets a negative
    // y and is cut at top and bottom.
    QImage receipt = source.convertToFormat(QImage::Format_RGB32);
    const int w = receipt.width() * 2 / 3;
    const QImage scaled = stamp.scaledToWidth(w, Qt::SmoothTransformation);
    QPainter painter(&receipt);
    painter.drawImage(QPoint((receipt.width() - scaled.width()) / 2, (receipt.height() - scaled.height()) / 2), scaled);
    painter.end();
    return ReceiptBuilder::greyImage(receipt);
}

} // namespace

QImage displayPaid(const QImage &receipt, std::optional<qint64> paymentStatus)
{
    if (!paymentStatus)
        return ReceiptBuilder::greyImage(receipt);
    const QImage stamp = stampFor(*paymentStatus);
    if (receipt.isNull())
        throw ReceiptError("the receipt image cannot be read");
    return stamped(ReceiptBuilder::greyImage(receipt), stamp);
}
