#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <optional>

#include "core/network/trust_anchor.h"

class QNetworkAccessManager;
class QNetworkDiskCache;
class QNetworkReply;

// Pictures from the back office (products, categories, logos), always
// fetched through a disk cache in the data folder and a small memory cache.
// Only https addresses are fetched, the back office's host trusting only
// the anchor it was given (the REST client's); anything else fails at once. A picture is judged from its
// header (bytes, pixels, shape: PictureBounds) and decoded on a worker.
class NetworkImageCache : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void(const QImage &image)>;

    static NetworkImageCache &instance();

    // Whom the back office's host is trusted by from the next fetch on;
    // until set, nothing (its pictures fail).
    void setTrust(const TrustAnchor &trust) { _trust = trust; }

    // Calls `done` on the UI event loop with the picture, or with a null
    // image when it cannot be had. Nothing is called once `receiver` is gone.
    void fetch(const QUrl &url, QObject *receiver, Callback done);
    // The picture when it is already in memory.
    QImage cached(const QUrl &url) const;
    // Drops the memory copies (the disk cache stays).
    void clearMemory();
    QString cacheDirectory() const;

private:
    NetworkImageCache();
    void ensureDiskCache();
    // The bytes kept on disk for the address, when they are still fresh.
    std::optional<QByteArray> readDisk(const QUrl &url) const;
    void finished(QNetworkReply *reply, const QString &key);
    // Bounds and decodes the bytes on a worker; `then` gets the picture
    // (null when refused or undecodable) on the UI thread.
    void decodeThen(const QByteArray &bytes, std::function<void(const QImage &)> then);
    void keepOnDisk(const QUrl &url);
    void remember(const QString &key, const QImage &image);
    void deliver(const QString &key, const QImage &image);

    struct Waiter
    {
        QPointer<QObject> receiver;
        Callback done;
    };

    QNetworkAccessManager *_network;
    TrustAnchor _trust;
    QNetworkDiskCache *_disk = nullptr;
    QString _diskDirectory;
    QCache<QString, QImage> _memory;
    QHash<QString, QList<Waiter>> _waiting;
};
