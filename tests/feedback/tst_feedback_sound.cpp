#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "../shell/shell_fixture.h"
#include "core/repository/settings_repository.h"
#include "ui/helper/app_feedback.h"
#include "ui/helper/sound.h"
#include "core/session/session.h"

// The one short-sound player over a real media pipeline (no audio device:
// it plays into nothing and still reaches its end).
class TestFeedbackSound : public QObject
{
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx;

    static SoundPlayer &player() { return SoundPlayer::instance(); }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<ShellFixture>();
        player().setSoundsSwitch([this] { return fx && SettingsRepository(fx->session.store()).getSound(); });
    }
    void cleanup()
    {
        // Nothing still sounding leaks into the next case.
        QTRY_VERIFY_WITH_TIMEOUT(player().currentAsset().isEmpty(), 10000);
        fx.reset();
    }

    void everyAssetPlaysToItsEnd_data()
    {
        QTest::addColumn<QString>("asset");
        for (const QString &asset : {AppSounds::starting, AppSounds::online, AppSounds::addToCart,
                                     AppSounds::addToCartFailed, AppSounds::clearCart, AppSounds::checkoutDone})
            QTest::newRow(qPrintable(asset)) << asset;
    }
    void everyAssetPlaysToItsEnd()
    {
        QFETCH(QString, asset);
        QSignalSpy started(&player(), &SoundPlayer::started);
        QSignalSpy finished(&player(), &SoundPlayer::finished);
        QSignalSpy failed(&player(), &SoundPlayer::failed);

        // "sounds" never stored: sounds are on.
        QFuture<void> playing = sound(asset);
        QTRY_VERIFY_WITH_TIMEOUT(playing.isFinished(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(started.size(), 1);
        QCOMPARE(finished.first().first().toString(), asset);
        // Played out: the player holds nothing until the next call.
        QVERIFY(player().currentAsset().isEmpty());
    }

    void switchedOffPlaysNothing()
    {
        QVERIFY(SettingsRepository(fx->session.store()).saveSound(false));
        QSignalSpy requested(&player(), &SoundPlayer::requested);
        const int before = player().requestCount();
        QFuture<void> playing = sound(AppSounds::checkoutDone);
        QVERIFY(playing.isFinished()); // at once
        QCOMPARE(requested.size(), 0);
        QCOMPARE(player().requestCount(), before);
        QVERIFY(player().currentAsset().isEmpty());

        // Switched back on, the same call plays.
        QVERIFY(SettingsRepository(fx->session.store()).saveSound(true));
        sound(AppSounds::checkoutDone);
        QCOMPARE(requested.size(), 1);
    }

    void unreadableSwitchCountsAsOffAndNeverThrows()
    {
        QVERIFY(fx->store.saveData("sounds", QStringLiteral("loud")));
        QSignalSpy requested(&player(), &SoundPlayer::requested);
        QFuture<void> playing = sound(AppSounds::addToCart);
        QVERIFY(playing.isFinished());
        QCOMPARE(requested.size(), 0);
    }

    void newSoundReplacesOneStillPlaying()
    {
        QSignalSpy finished(&player(), &SoundPlayer::finished);
        QSignalSpy failed(&player(), &SoundPlayer::failed);
        QFuture<void> first = sound(AppSounds::starting);
        QFuture<void> second = sound(AppSounds::addToCart);
        // The first caller is released at once; only the second sound plays on.
        QVERIFY(first.isFinished());
        QCOMPARE(player().currentAsset(), AppSounds::addToCart);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QCOMPARE(finished.first().first().toString(), AppSounds::addToCart);
        QVERIFY(second.isFinished());
        QCOMPARE(failed.size(), 0);
        // Nothing of the replaced sound turns up late.
        QTest::qWait(600);
        QCOMPARE(finished.size(), 1);
    }

    // A cashier scanning fast asks for a sound per scan, each replacing the
    // last while it still loads or plays: the burst ends with the last sound
    // played and every caller released.
    void burstOfSoundsEndsWithTheLastOne()
    {
        QSignalSpy finished(&player(), &SoundPlayer::finished);
        QList<QFuture<void>> callers;
        for (int i = 0; i < 25; ++i) {
            callers << sound(i % 2 ? AppSounds::addToCart : AppSounds::addToCartFailed);
            QCoreApplication::processEvents(); // the player's own events interleave as in the window
        }
        for (const QFuture<void> &caller : callers)
            QTRY_VERIFY_WITH_TIMEOUT(caller.isFinished(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 10000);
        QCOMPARE(finished.last().first().toString(), AppSounds::addToCartFailed);
    }

    void missingAssetConcernsOnlyItself()
    {
        QSignalSpy failed(&player(), &SoundPlayer::failed);
        QFuture<void> playing = sound("audio/no_such_sound.mp3");
        QVERIFY(playing.isFinished());
        QCOMPARE(failed.size(), 1);
        QVERIFY(player().currentAsset().isEmpty());
        // The player still plays the next sound.
        QSignalSpy finished(&player(), &SoundPlayer::finished);
        sound(AppSounds::addToCart);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    }

    void soundSinkGoesThroughThePlayerAndItsSwitch()
    {
        QSignalSpy requested(&player(), &SoundPlayer::requested);
        const auto sink = AppFeedback::soundSink();
        sink(AppSounds::online);
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested.first().first().toString(), AppSounds::online);
        QVERIFY(SettingsRepository(fx->session.store()).saveSound(false));
        sink(AppSounds::online);
        QCOMPARE(requested.size(), 1);
    }
};

QTEST_MAIN(TestFeedbackSound)
#include "tst_feedback_sound.moc"
