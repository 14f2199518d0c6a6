#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

// Stamps the sale's payment status (the picture
// "assets/images/payment_status/<code>.png") over the middle of a receipt,
// two thirds of its width. No code: the receipt as it was. Throws
// ReceiptError when there is no picture for the code or the receipt cannot
// be read.
QByteArray displayPaid(const QByteArray &receiptPng, std::optional<qint64> paymentStatus);
// The same on a receipt already drawn; the stamped receipt comes back in
// 8-bit grey, dot for dot what the PNG form gives.
QImage displayPaid(const QImage &receipt, std::optional<qint64> paymentStatus);
