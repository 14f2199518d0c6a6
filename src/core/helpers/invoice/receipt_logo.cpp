/*
 * Turns the stored Base64 logo into a picture, or only checks it, against the same bounds. image
 * remembers the last text with its result behind a mutex; checked keeps nothing and examines the
 * text on each call.
 */
#include "core/helpers/invoice/receipt_logo.h"

#include <QMutex>

#include "core/repository/user_repository.h"
#include "base/log.h"

namespace ReceiptLogo {

QImage image(const std::optional<QString> &base64)
{
    if (!base64 || base64->isEmpty())
        return {};
    static QMutex mutex;
    static QString lastText;
    static QImage lastImage;
    {
        const QMutexLocker lock(&mutex);
        if (*base64 == lastText)
            return lastImage;
    }
    // Decoding runs outside the lock, so two threads may both decode the same new logo; the later
    // one's result stays.
    QString why;
    QImage decoded =
        BoundedPicture::decode(QByteArray::fromBase64(base64->toLatin1()), UserRepository::logoBounds(), &why);
    if (decoded.isNull())
        qCWarning(lcPrinting).noquote() << "the store logo is left out:" << why;
    const QMutexLocker lock(&mutex);
    lastText = *base64;
    // A null result is kept too, so an unusable logo is neither decoded nor logged again until the
    // text changes.
    lastImage = decoded;
    return decoded;
}

std::optional<QString> checked(const std::optional<QString> &base64)
{
    if (!base64 || base64->isEmpty())
        return std::nullopt;
    QString why;
    if (!BoundedPicture::check(QByteArray::fromBase64(base64->toLatin1()), UserRepository::logoBounds(), &why)) {
        qCWarning(lcPrinting).noquote() << "the store logo is left out:" << why;
        return std::nullopt;
    }
    return base64;
}

} // namespace ReceiptLogo
