#include "ui/helper/sound.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPromise>
#include <QTimer>
#include <QUrl>

#include "core/repository/settings_repository.h"
#include "core/utils/app_settings.h"
#include "core/utils/log.h"

QPointer<SoundPlayer> SoundPlayer::_instance;

SoundPlayer &SoundPlayer::instance()
{
    if (!_instance)
        _instance = new SoundPlayer(QCoreApplication::instance());
    return *_instance;
}

SoundPlayer::SoundPlayer(QObject *parent) : QObject(parent) {}

SoundPlayer::~SoundPlayer() { settleStart(); }

bool SoundPlayer::soundsOn()
{
    try {
        return SettingsRepository().getSound();
    } catch (const std::exception &e) {
        qCWarning(lcApp) << "the sounds switch cannot be read, no sound:" << e.what();
        return false;
    }
}

void SoundPlayer::ensurePlayer()
{
    if (_player)
        return;
    _player = new QMediaPlayer(this);
    _output = new QAudioOutput(this);
    _player->setAudioOutput(_output);
    connect(_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        if (state == QMediaPlayer::PlayingState && !_current.isEmpty()) {
            settleStart();
            Q_EMIT started(_current);
        }
    });
    connect(_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (_current.isEmpty())
            return;
        if (status == QMediaPlayer::EndOfMedia) {
            const QString asset = _current;
            const quint64 generation = _generation;
            // Released after the player has finished its own handling.
            QTimer::singleShot(0, this, [this, asset, generation] {
                if (generation != _generation || _current.isEmpty())
                    return; // replaced meanwhile
                release();
                Q_EMIT finished(asset);
            });
        } else if (status == QMediaPlayer::InvalidMedia) {
            fail(QStringLiteral("the sound cannot be decoded"));
        }
    });
    connect(_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString &text) {
        if (error != QMediaPlayer::NoError && !_current.isEmpty())
            fail(text.isEmpty() ? QStringLiteral("the sound cannot be played") : text);
    });
}

QFuture<void> SoundPlayer::play(const QString &asset)
{
    if (!soundsOn())
        return QtFuture::makeReadyFuture();
    ++_requests;
    Q_EMIT requested(asset);

    // A sound still playing (or still starting) is replaced.
    settleStart();
    if (_player && !_current.isEmpty())
        _player->stop();

    const QString path = AppSettings::assetPath(QStringLiteral("assets/") + asset);
    if (!QFileInfo(path).isFile()) {
        qCWarning(lcApp) << "sound asset missing:" << asset;
        _current.clear();
        Q_EMIT failed(asset, QStringLiteral("the sound asset is missing"));
        return QtFuture::makeReadyFuture();
    }

    ensurePlayer();
    ++_generation;
    _current = asset;
    _starting = std::make_shared<QPromise<void>>();
    _starting->start();
    QFuture<void> future = _starting->future();
    _player->setSource(QUrl::fromLocalFile(path));
    _player->play();
    return future;
}

void SoundPlayer::settleStart()
{
    if (!_starting)
        return;
    _starting->finish();
    _starting.reset();
}

void SoundPlayer::release()
{
    settleStart();
    _current.clear();
    if (_player) {
        _player->stop();
        _player->setSource(QUrl());
    }
}

void SoundPlayer::fail(const QString &reason)
{
    const QString asset = _current;
    const quint64 generation = _generation;
    // Released after the player has finished its own handling.
    QTimer::singleShot(0, this, [this, asset, reason, generation] {
        if (generation != _generation || _current.isEmpty())
            return; // already replaced or released
        qCWarning(lcApp).noquote() << "sound" << asset << "not played:" << reason;
        release();
        Q_EMIT failed(asset, reason);
    });
}

QFuture<void> sound(const QString &asset) { return SoundPlayer::instance().play(asset); }
