#pragma once

#include <QImage>
#include <QString>
#include <optional>

// The store's logo as printouts show it. It comes from outside, so it is
// taken only within the bounds a stored logo keeps to
// (UserRepository::logoBounds); a logo over a bound is left out with a log
// line. The decoded logo is kept for the next printout, so a receipt decodes
// it at most once per stored logo; the print path's warm-up decodes it off
// the UI thread.
namespace ReceiptLogo {

// The decoded logo of the stored Base64 text; null without one or when it is
// over a bound. Safe from any thread.
QImage image(const std::optional<QString> &base64);

// The stored text when its picture keeps within the bounds (read from its
// header only, for pages the browser draws); none otherwise.
std::optional<QString> checked(const std::optional<QString> &base64);

} // namespace ReceiptLogo
