#include "core/helpers/invoice/display_paid.h"

#include <QImage>
#include <QPainter>

#include "core/helpers/invoice/invoice_helper.h"
#include "core/helpers/invoice/receipt_builder.h"
#include "core/utils/app_settings.h"

QByteArray displayPaid(const QByteArray &receiptPng, std::optional<qint64> paymentStatus)
{
    if (!paymentStatus)
        return receiptPng;
    const QString asset = QStringLiteral("assets/images/payment_status/%1.png").arg(*paymentStatus);
    const QImage stamp(AppSettings::assetPath(asset));
    if (stamp.isNull())
        throw ReceiptError(("no payment-status picture " + asset).toStdString());
    QImage receipt = QImage::fromData(receiptPng, "PNG");
    if (receipt.isNull())
        throw ReceiptError("the receipt image cannot be read");
    receipt = receipt.convertToFormat(QImage::Format_RGB32);
    const int w = receipt.width() * 2 / 3;
    const QImage scaled = stamp.scaledToWidth(w, Qt::SmoothTransformation);
    QPainter painter(&receipt);
    painter.drawImage(QPoint((receipt.width() - scaled.width()) / 2, (receipt.height() - scaled.height()) / 2), scaled);
    painter.end();
    return ReceiptBuilder::greyPng(receipt);
}
