/*
 * Plays one short sound at a time and reports its progress by signals and a future. play() drops
 * the current sound, picks the cached effect and tries to start it; if the effect is still
 * loading, its statusChanged signal starts it later. playingChanged then settles the caller's
 * future, and end() closes the sound. The handlers of all cached effects stay connected, so they
 * compare their effect with _playing to tell whether an event still matters.
 */
#include "ui/helper/sound.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QtEndian>
#include <QSoundEffect>
#include <QPromise>
#include <QUrl>
#include <utility>

#include "base/app_settings.h"
#include "base/log.h"

// The application object owns the player; QPointer turns null when the player is deleted, so no
// dangling pointer stays here.
QPointer<SoundPlayer> SoundPlayer::_instance;

SoundPlayer &SoundPlayer::instance()
{
    if (!_instance)
        _instance = new SoundPlayer(QCoreApplication::instance());
    return *_instance;
}

SoundPlayer::SoundPlayer(QObject *parent) : QObject(parent) {}

// A QPromise destroyed unfinished cancels its future; finishing it first lets a waiting caller
// complete normally.
SoundPlayer::~SoundPlayer() { settleStart(); }

bool SoundPlayer::soundsOn() const
{
    if (!_soundsSwitch)
        return true;
    try {
        return _soundsSwitch();
    } catch (const std::exception &e) {
        qCWarning(lcApp) << "the sounds switch cannot be read, no sound:" << e.what();
        return false;
    }
}

QString SoundPlayer::fileOf(const QString &asset)
{
    QString file = asset;
    if (file.endsWith(QLatin1String(".mp3")))
        file = file.chopped(4) + QStringLiteral(".wav");
    return AppSettings::assetPath(QStringLiteral("assets/") + file);
}

namespace {

// How long a PCM WAV file plays, from its "fmt " and "data" chunks; 0 when unreadable.
int wavDurationMs(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Only the first 4096 bytes are searched, so a "data" header further in gives 0.
    const QByteArray head = file.read(4096);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return 0;
    quint32 byteRate = 0;
    // A chunk is a 4-byte name, a 4-byte size and the body. A 16-byte "fmt " chunk at 12 puts the
    // next chunk at 12 + 8 + 16 = 36.
    for (qsizetype at = 12; at + 8 <= head.size();) {
        const QByteArray id = head.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(head.constData() + at + 4);
        if (id == "fmt " && at + 20 <= head.size())
            byteRate = qFromLittleEndian<quint32>(head.constData() + at + 16);
        // 44100 data bytes at 88200 bytes per second give 500 ms. The 64-bit product keeps the
        // multiplication from overflowing.
        if (id == "data")
            return byteRate ? int(qint64(size) * 1000 / byteRate) : 0;
        // Chunk bodies are padded to an even length, and the size field leaves the padding byte
        // out.
        at += 8 + qsizetype(size) + (size & 1);
    }
    return 0;
}

} // namespace

// Signals are connected before the source is set. Events raised during setSource are still
// ignored, because play() assigns _playing only after this returns; its own startWhenReady() call
// picks up the state reached by then.
QSoundEffect *SoundPlayer::effectOf(const QString &asset)
{
    if (QSoundEffect *effect = _effects.value(asset))
        return effect;
    auto *effect = new QSoundEffect(this);
    connect(effect, &QSoundEffect::statusChanged, this, [this, effect] {
        if (effect != _playing)
            return;
        if (effect->status() == QSoundEffect::Ready)
            startWhenReady();
        else if (effect->status() == QSoundEffect::Error)
            end(false, QStringLiteral("the sound cannot be decoded"));
    });
    connect(effect, &QSoundEffect::playingChanged, this, [this, effect] {
        if (effect != _playing)
            return; // a replaced sound stopping
        if (effect->isPlaying()) {
            _began = true;
            settleStart();
            Q_EMIT started(_current);
            // Without an audio device the effect says it plays forever; a
            // sound is over after its length either way.
            const quint64 generation = _generation;
            // A 500 ms sound is closed 750 ms after it began, unless it ended earlier. The
            // generation check is needed because replaying the same asset reuses the same effect
            // pointer.
            QTimer::singleShot(_lengthMs.value(_current) + 250, this, [this, generation] {
                if (generation == _generation && _playing)
                    end(true);
            });
        } else if (_began) {
            end(true);
        }
    });
    effect->setSource(QUrl::fromLocalFile(fileOf(asset)));
    _effects.insert(asset, effect);
    _lengthMs.insert(asset, wavDurationMs(fileOf(asset)));
    return effect;
}

QFuture<void> SoundPlayer::play(const QString &asset)
{
    if (!soundsOn())
        return QtFuture::makeReadyFuture();
    ++_requests;
    Q_EMIT requested(asset);

    // A sound still playing (or still loading) is replaced.
    settleStart();
    // _playing is cleared before stop(), so the handler takes the stop for a replaced sound's: it
    // emits neither finished nor failed.
    if (QSoundEffect *previous = std::exchange(_playing, nullptr))
        previous->stop();
    _current.clear();

    if (!QFileInfo(fileOf(asset)).isFile()) {
        qCWarning(lcApp) << "sound asset missing:" << asset;
        Q_EMIT failed(asset, QStringLiteral("the sound asset is missing"));
        return QtFuture::makeReadyFuture();
    }

    _current = asset;
    _began = false;
    ++_generation;
    _starting = std::make_shared<QPromise<void>>();
    _starting->start();
    // The future is taken before startWhenReady(), which may settle and reset _starting at once.
    QFuture<void> future = _starting->future();
    _playing = effectOf(asset);
    // A cached effect that is already loaded sends no new status change, so it has to be started
    // here.
    startWhenReady();
    return future;
}

void SoundPlayer::startWhenReady()
{
    if (!_playing)
        return;
    if (_playing->status() == QSoundEffect::Ready) {
        if (!_playing->isPlaying())
            _playing->play();
    } else if (_playing->status() == QSoundEffect::Error) {
        end(false, QStringLiteral("the sound cannot be decoded"));
    }
    // Still loading: its status change starts it.
}

// May be called repeatedly: the first call finishes the promise and drops it, later ones do
// nothing.
void SoundPlayer::settleStart()
{
    if (!_starting)
        return;
    _starting->finish();
    _starting.reset();
}

// All state is cleared before the signals go out, so a slot may call play() again. Clearing
// _playing before stop() also keeps playingChanged from entering end() a second time.
void SoundPlayer::end(bool played, const QString &reason)
{
    const QString asset = std::exchange(_current, QString());
    if (QSoundEffect *effect = std::exchange(_playing, nullptr))
        effect->stop();
    settleStart();
    if (played) {
        Q_EMIT finished(asset);
    } else {
        qCWarning(lcApp).noquote() << "sound" << asset << "not played:" << reason;
        Q_EMIT failed(asset, reason);
    }
}

QFuture<void> sound(const QString &asset) { return SoundPlayer::instance().play(asset); }
