#pragma once

#include <QImage>
#include <optional>

// Stamps the sale's payment status (the picture
// "assets/images/payment_status/<code>.png") over the middle of a receipt,
// two thirds of its width; the receipt comes back in 8-bit grey. No code:
// the receipt as it was, in grey. Throws ReceiptError when there is no
// picture for the code or no receipt.
QImage displayPaid(const QImage &receipt, std::optional<qint64> paymentStatus);
