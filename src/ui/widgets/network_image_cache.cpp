#include "ui/widgets/network_image_cache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <memory>

#include "core/network/api_service.h"
#include "core/utils/app_settings.h"
#include "core/utils/log.h"

namespace {
constexpr qint64 kDiskCacheBytes = 200LL * 1024 * 1024;
constexpr int kMemoryCacheBytes = 64 * 1024 * 1024;
// A fetched picture is reused from disk for this long, whatever the
// server's caching headers say; then it is fetched again.
constexpr int kDiskKeepDays = 30;

} // namespace

NetworkImageCache &NetworkImageCache::instance()
{
    static NetworkImageCache *cache = new NetworkImageCache;
    return *cache;
}

NetworkImageCache::NetworkImageCache() : _network(new QNetworkAccessManager(this))
{
    _memory.setMaxCost(kMemoryCacheBytes);
}

QString NetworkImageCache::cacheDirectory() const { return _diskDirectory; }

void NetworkImageCache::ensureDiskCache()
{
    // Tests move the data folder between cases; follow it.
    const QString directory = AppSettings::current().dataPath() + QStringLiteral("/image_cache");
    if (_disk && directory == _diskDirectory)
        return;
    QDir().mkpath(directory);
    auto *disk = new QNetworkDiskCache(this);
    disk->setCacheDirectory(directory);
    disk->setMaximumCacheSize(kDiskCacheBytes);
    _network->setCache(disk); // takes ownership and deletes the previous cache
    _disk = disk;
    _diskDirectory = directory;
}

QImage NetworkImageCache::cached(const QUrl &url) const
{
    const QImage *image = _memory.object(url.toString());
    return image ? *image : QImage();
}

void NetworkImageCache::clearMemory() { _memory.clear(); }

void NetworkImageCache::fetch(const QUrl &url, QObject *receiver, Callback done)
{
    const QString key = url.toString();
    if (const QImage *image = _memory.object(key)) {
        const QImage copy = *image;
        QTimer::singleShot(0, receiver ? receiver : this, [done, copy] { done(copy); });
        return;
    }
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        qCDebug(lcNetwork) << "picture address refused (only https is fetched)";
        QTimer::singleShot(0, receiver ? receiver : this, [done] { done(QImage()); });
        return;
    }

    const bool alreadyAsked = _waiting.contains(key);
    _waiting[key].append(Waiter{receiver, std::move(done)});
    if (alreadyAsked)
        return;

    ensureDiskCache();
    const QImage fromDisk = readDisk(url);
    if (!fromDisk.isNull()) {
        _memory.insert(key, new QImage(fromDisk), int(std::min<qsizetype>(fromDisk.sizeInBytes(), kMemoryCacheBytes)));
        QTimer::singleShot(0, this, [this, key, fromDisk] { deliver(key, fromDisk); });
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    request.setTransferTimeout(AppSettings::current().replyTimeoutMs);
    request.setSslConfiguration(ApiService::sslConfigurationFor(url));
    QNetworkReply *reply = _network->get(request);
    // A picture over the cap is dropped as its bytes arrive, never kept.
    const qint64 cap = AppSettings::current().maxPictureBytes;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, cap](qint64 received, qint64 total) {
        if (received > cap || total > cap) {
            reply->setProperty("zorviOversize", true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, key] { finished(reply, key); });
}

void NetworkImageCache::finished(QNetworkReply *reply, const QString &key)
{
    reply->deleteLater();
    QImage image;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->property("zorviOversize").toBool()) {
        qCWarning(lcNetwork) << "picture refused: larger than the limit of"
                             << AppSettings::current().maxPictureBytes << "bytes";
        if (_disk)
            _disk->remove(reply->url());
    } else if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        image = QImage::fromData(reply->readAll());
        if (image.isNull())
            qCDebug(lcNetwork) << "picture could not be decoded";
    } else {
        qCDebug(lcNetwork) << "picture not loaded:" << reply->errorString();
        if (_disk)
            _disk->remove(reply->url());
    }
    if (!image.isNull() && _disk) {
        QNetworkCacheMetaData meta = _disk->metaData(reply->url());
        if (meta.isValid()) {
            meta.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(kDiskKeepDays));
            _disk->updateMetaData(meta);
        }
    }
    if (!image.isNull())
        _memory.insert(key, new QImage(image), int(std::min<qsizetype>(image.sizeInBytes(), kMemoryCacheBytes)));
    deliver(key, image);
}

QImage NetworkImageCache::readDisk(const QUrl &url) const
{
    if (!_disk)
        return {};
    const QNetworkCacheMetaData meta = _disk->metaData(url);
    if (!meta.isValid() || !meta.expirationDate().isValid()
        || meta.expirationDate() < QDateTime::currentDateTimeUtc())
        return {};
    std::unique_ptr<QIODevice> data(_disk->data(url));
    return data ? QImage::fromData(data->readAll()) : QImage();
}

void NetworkImageCache::deliver(const QString &key, const QImage &image)
{
    const QList<Waiter> waiters = _waiting.take(key);
    for (const Waiter &waiter : waiters) {
        if (waiter.receiver)
            waiter.done(image);
    }
}
