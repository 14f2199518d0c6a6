#pragma once

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QSoundEffect;
template <typename T>
class QPromise;

// Asset names of the program's short sounds (paths under "assets/").
namespace AppSounds {
inline const QString starting = QStringLiteral("audio/starting.wav");
inline const QString online = QStringLiteral("audio/online.mp3");
inline const QString addToCart = QStringLiteral("audio/add_to_cart.mp3");
inline const QString addToCartFailed = QStringLiteral("audio/add_to_cart_failed.mp3");
inline const QString clearCart = QStringLiteral("audio/clear_cart.mp3");
inline const QString checkoutDone = QStringLiteral("audio/checkout_done.mp3");
} // namespace AppSounds

// The one short-sound player of the process ("audio"): created on first use,
// kept until the application object goes. A new sound replaces one still
// playing. A sound that cannot be loaded or played concerns only itself: the
// caller is never stopped.
//
// The sounds ship as uncompressed WAV beside their names ("audio/x.mp3" plays
// "audio/x.wav") and are played by one QSoundEffect per asset, loaded once.
// The media player's GStreamer pipeline was not usable here: changing its
// source while a decoder was still being linked locked the window's thread.
class SoundPlayer : public QObject
{
    Q_OBJECT
public:
    static SoundPlayer &instance();
    ~SoundPlayer() override;

    // Plays the asset ("audio/add_to_cart.mp3") unless the "sounds" switch is
    // off (absent counts as on). Completes when playback has started, or at
    // once when nothing is played; it never fails.
    QFuture<void> play(const QString &asset);

    // The asset playing (or about to) now; empty once it has ended, failed or was never set.
    QString currentAsset() const { return _current; }
    // How many sounds were asked for while sounds were on.
    int requestCount() const { return _requests; }

    // Where the "sounds" switch is read, at each sound: the program installs
    // its session's setting. With none installed, sounds play.
    void setSoundsSwitch(std::function<bool()> on) { _soundsSwitch = std::move(on); }
    // Whether the "sounds" switch lets a sound play now. A stored value that
    // cannot be read counts as off (a sound is never worth a failure).
    bool soundsOn() const;

    // The file an asset name plays, under the asset folder.
    static QString fileOf(const QString &asset);

Q_SIGNALS:
    void requested(const QString &asset); // sounds are on and the asset is being loaded
    void started(const QString &asset);   // playback has begun
    void finished(const QString &asset);  // played to its end
    void failed(const QString &asset, const QString &reason);

private:
    explicit SoundPlayer(QObject *parent);
    QSoundEffect *effectOf(const QString &asset);
    void startWhenReady();
    void settleStart();
    void end(bool played, const QString &reason = QString());

    QHash<QString, QSoundEffect *> _effects; // one per asset, loaded once
    QHash<QString, int> _lengthMs;            // how long each asset plays
    quint64 _generation = 0;                  // one per played sound: late events of a replaced one are ignored
    QSoundEffect *_playing = nullptr;        // the current sound's effect
    QString _current;
    bool _began = false; // the current effect reported that it plays
    int _requests = 0;
    std::function<bool()> _soundsSwitch;
    std::shared_ptr<QPromise<void>> _starting; // the caller's future, until playback begins

    static QPointer<SoundPlayer> _instance;
};

// Plays one of the program's short sounds through the process's player.
// Callers do not wait for it.
QFuture<void> sound(const QString &asset);
