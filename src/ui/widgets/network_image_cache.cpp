/*
 * Answers picture requests from memory, then from disk, then from the network, with the decoding
 * done on a worker. Requests for one address are gathered under its text form in _waiting while
 * the first of them does the work, and deliver() then answers them together. Once a request is
 * queued there, its path has to end in deliver(), or later requests for that address would only
 * join a list nobody empties. Pictures enter memory and get their disk lifetime only after they
 * have decoded.
 */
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

#include "core/utils/bounded_picture.h"
#include "base/app_settings.h"
#include "base/log.h"
#include "base/future_anchor.h"

namespace {
constexpr qint64 kDiskCacheBytes = 200LL * 1024 * 1024;
// The memory cache counts cost in bytes of decoded pixels, not in pictures.
constexpr int kMemoryCacheBytes = 64 * 1024 * 1024;
// A fetched picture is reused from disk for this long, whatever the
// server's caching headers say; then it is fetched again.
constexpr int kDiskKeepDays = 30;

} // namespace

NetworkImageCache &NetworkImageCache::instance()
{
    // Held by pointer and never deleted, so its network manager is not torn down among the statics
    // after the application object is gone.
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
    // An unchanged folder keeps the present cache object, so this is cheap enough to run before
    // each load.
    if (_disk && directory == _diskDirectory)
        return;
    QDir().mkpath(directory);
    auto *disk = new QNetworkDiskCache(this);
    disk->setCacheDirectory(directory);
    disk->setMaximumCacheSize(kDiskCacheBytes);
    _network->setCache(disk); // takes ownership and deletes the previous cache
    // A borrowed pointer: setCache() has just deleted the object it pointed to before, so it must
    // be replaced in the same step.
    _disk = disk;
    _diskDirectory = directory;
}

QImage NetworkImageCache::cached(const QUrl &url) const
{
    // The cache owns the object and may delete it at a later insert, so a QImage is handed out by
    // value instead of the pointer.
    const QImage *image = _memory.object(url.toString());
    return image ? *image : QImage();
}

void NetworkImageCache::clearMemory() { _memory.clear(); }

void NetworkImageCache::fetch(const QUrl &url, QObject *receiver, Callback done)
{
    const QString key = url.toString();
    if (const QImage *image = _memory.object(key)) {
        // Copied because the entry may be evicted before the timer fires. The answer is posted so
        // that `done` never runs inside fetch(), and the timer's context drops it if the receiver
        // dies first.
        const QImage copy = *image;
        QTimer::singleShot(0, receiver ? receiver : this, [done, copy] { done(copy); });
        return;
    }
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        qCDebug(lcNetwork) << "picture address refused (only https is fetched)";
        QTimer::singleShot(0, receiver ? receiver : this, [done] { done(QImage()); });
        return;
    }

    // Has to be asked before the next line, where operator[] creates the entry. If three cells
    // want the same picture, the first starts the load and the other two only append themselves.
    const bool alreadyAsked = _waiting.contains(key);
    _waiting[key].append(Waiter{receiver, std::move(done)});
    if (alreadyAsked)
        return;

    // Sets _disk, which readDisk() and the network manager's cache both depend on.
    ensureDiskCache();
    if (const std::optional<QByteArray> kept = readDisk(url)) {
        decodeThen(*kept, [this, key, url](const QImage &image) {
            if (image.isNull()) {
                // Unusable as kept: fetched again next time.
                if (_disk)
                    _disk->remove(url);
            } else {
                // Stored before delivery, so a callback that asks again for the same address
                // already finds it in memory.
                remember(key, image);
            }
            deliver(key, image);
        });
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    // The reply has to be saved by the network manager itself, since keepOnDisk() only changes the
    // expiry of an entry that exists.
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    request.setTransferTimeout(AppSettings::current().replyTimeoutMs);
    request.setSslConfiguration(_trust.sslConfigurationFor(url));
    QNetworkReply *reply = _network->get(request);
    // A picture over the cap is dropped as its bytes arrive, never kept.
    const qint64 cap = AppSettings::current().maxPictureBytes;
    // The total is -1 when the server declares no length, so the received count is checked too. A
    // declared length over the cap stops the load at the first progress report; exactly the cap is
    // allowed.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, cap](qint64 received, qint64 total) {
        if (received > cap || total > cap) {
            // Marked before abort(), which can emit finished() before it returns; finished() reads
            // this mark.
            reply->setProperty("zorviOversize", true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, key] { finished(reply, key); });
}

void NetworkImageCache::finished(QNetworkReply *reply, const QString &key)
{
    // Deferred because this runs inside the reply's own signal; the reply stays readable until
    // control is back in the event loop.
    reply->deleteLater();
    const QUrl url = reply->url();
    // A reply without an HTTP status reads as 0 here and so falls outside the 2xx range below.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Tested first, because an aborted reply also carries an error and would otherwise be logged
    // as an ordinary failed load.
    if (reply->property("zorviOversize").toBool()) {
        qCWarning(lcNetwork) << "picture refused: larger than the limit of"
                             << AppSettings::current().maxPictureBytes << "bytes";
    } else if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        decodeThen(reply->readAll(), [this, key, url](const QImage &image) {
            if (image.isNull()) {
                if (_disk)
                    _disk->remove(url);
            } else {
                // Done only after a successful decode, so that a body that is no picture does not
                // gain the long lifetime.
                keepOnDisk(url);
                remember(key, image);
            }
            deliver(key, image);
        });
        return;
    } else {
        qCDebug(lcNetwork) << "picture not loaded:" << reply->errorString();
    }
    // Reached by refused and failed replies only; the successful branch has returned and answers
    // from its decode step.
    if (_disk)
        _disk->remove(url);
    deliver(key, QImage());
}

void NetworkImageCache::decodeThen(const QByteArray &bytes, std::function<void(const QImage &)> then)
{
    // Bounded before decoding, and decoded on a worker: a big picture never
    // holds the window up.
    PictureBounds bounds;
    // The limit is read here, before the work is handed over; bytes and bounds are captured by
    // value because the worker runs on after this method returns.
    bounds.maxBytes = AppSettings::current().maxPictureBytes;
    runOffUiThread([bytes, bounds] {
        QString why;
        const QImage image = BoundedPicture::decode(bytes, bounds, &why);
        if (image.isNull())
            qCWarning(lcNetwork).noquote() << "picture left out:" << why;
        return image;
    })
        .then(futureAnchor(), whileAlive(this, [then = std::move(then)](const QImage &image) { then(image); }));
}

void NetworkImageCache::keepOnDisk(const QUrl &url)
{
    if (!_disk)
        return;
    QNetworkCacheMetaData meta = _disk->metaData(url);
    // The entry is invalid when the disk cache did not store the reply; there is then nothing to
    // extend. Otherwise a picture fetched on 1 March stays usable until 31 March.
    if (meta.isValid()) {
        meta.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(kDiskKeepDays));
        _disk->updateMetaData(meta);
    }
}

void NetworkImageCache::remember(const QString &key, const QImage &image)
{
    // QCache owns the new image and deletes at once one whose cost exceeds the maximum. Capping
    // the cost avoids that: a 5000 x 5000 picture at 4 bytes a pixel takes 100,000,000 bytes but
    // is entered as 67,108,864, pushing out the others.
    _memory.insert(key, new QImage(image), int(std::min<qsizetype>(image.sizeInBytes(), kMemoryCacheBytes)));
}

std::optional<QByteArray> NetworkImageCache::readDisk(const QUrl &url) const
{
    if (!_disk)
        return std::nullopt;
    // An entry without an expiry date counts as stale, just like one whose date has passed.
    const QNetworkCacheMetaData meta = _disk->metaData(url);
    if (!meta.isValid() || !meta.expirationDate().isValid()
        || meta.expirationDate() < QDateTime::currentDateTimeUtc())
        return std::nullopt;
    // The device returned by data() belongs to the caller.
    std::unique_ptr<QIODevice> data(_disk->data(url));
    if (!data)
        return std::nullopt;
    // One byte past the cap is enough to show the decoder's bounds that an entry is too large,
    // without loading all of it.
    return data->read(AppSettings::current().maxPictureBytes + 1);
}

void NetworkImageCache::deliver(const QString &key, const QImage &image)
{
    // Taken out before any callback runs, so a callback that fetches this address again starts a
    // new round instead of changing the list being walked.
    const QList<Waiter> waiters = _waiting.take(key);
    for (const Waiter &waiter : waiters) {
        // Checked at each turn, as an earlier callback may have destroyed a later receiver.
        if (waiter.receiver)
            waiter.done(image);
    }
}
