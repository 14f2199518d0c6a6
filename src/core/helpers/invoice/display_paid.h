#pragma once

#include <QByteArray>
#include <optional>

// Stamps the sale's payment status (the picture
// "assets/images/payment_status/<code>.png") over the middle of a receipt,
// two thirds of its width. No code: the receipt as it was. Throws
// ReceiptError when there is no picture for the code or the receipt cannot
// be read.
QByteArray displayPaid(const QByteArray &receiptPng, std::optional<qint64> paymentStatus);
