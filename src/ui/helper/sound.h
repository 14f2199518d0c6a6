#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QAudioOutput;
class QMediaPlayer;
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
// playing; a sound that has played to its end releases the media pipeline, so
// the next call loads its asset again. A sound that cannot be loaded or
// played concerns only itself: the caller is never stopped.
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

    // The asset loaded now; empty once it has ended, failed or was never set.
    QString currentAsset() const { return _current; }
    // How many sounds were asked for while sounds were on.
    int requestCount() const { return _requests; }

    // Whether the "sounds" switch lets a sound play now. A stored value that
    // cannot be read counts as off (a sound is never worth a failure).
    static bool soundsOn();

Q_SIGNALS:
    void requested(const QString &asset); // sounds are on and the asset is being loaded
    void started(const QString &asset);   // playback has begun
    void finished(const QString &asset);  // played to its end; resources released
    void failed(const QString &asset, const QString &reason);

private:
    explicit SoundPlayer(QObject *parent);
    void ensurePlayer();
    void settleStart();
    void release();
    void fail(const QString &reason);

    QMediaPlayer *_player = nullptr;
    QAudioOutput *_output = nullptr;
    QString _current;
    quint64 _generation = 0; // one per loaded sound: late player events of a replaced one are ignored
    int _requests = 0;
    std::shared_ptr<QPromise<void>> _starting; // the caller's future, until playback begins

    static QPointer<SoundPlayer> _instance;
};

// Plays one of the program's short sounds through the process's player.
// Callers do not wait for it.
QFuture<void> sound(const QString &asset);
