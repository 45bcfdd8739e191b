#include "platform/sound.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

// Plays the files queued to it one after the other while the program goes on: a cashier's
// keys never wait for a sound. A device that does not start playing within a moment is given
// up for the rest of the run, so a machine without working audio stays silent instead of slow.
class MediaSoundPlayer : public SoundPlayer
{
public:
    void playFile(const QString &path) override
    {
        if (mGivenUp || !ready())
            return;
        mQueue << path;
        if (!mBusy)
            next();
    }

    void playDefault() override { QApplication::beep(); }

private:
    bool ready()
    {
        if (mPlayer)
            return true;
        if (!QCoreApplication::instance() || QMediaDevices::audioOutputs().isEmpty()) {
            mGivenUp = true;
            return false;
        }
        // Owned by the application, so they go before it does.
        mPlayer = new QMediaPlayer(QCoreApplication::instance());
        auto *output = new QAudioOutput(mPlayer);
        mPlayer->setAudioOutput(output);
        mStall = new QTimer(mPlayer);
        mStall->setSingleShot(true);
        QObject::connect(mStall, &QTimer::timeout, mPlayer, [this] { giveUp(); });
        QObject::connect(mPlayer, &QMediaPlayer::mediaStatusChanged, mPlayer, [this](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::EndOfMedia || s == QMediaPlayer::InvalidMedia)
                next();
        });
        QObject::connect(mPlayer, &QMediaPlayer::positionChanged, mPlayer, [this] {
            if (mBusy)
                mStall->start(kStallMs);
        });
        QObject::connect(mPlayer, &QMediaPlayer::errorOccurred, mPlayer, [this] { next(); });
        return true;
    }

    void next()
    {
        if (mQueue.isEmpty() || mGivenUp) {
            mBusy = false;
            mStall->stop();
            return;
        }
        mBusy = true;
        mPlayer->setSource(QUrl::fromLocalFile(mQueue.takeFirst()));
        mPlayer->play();
        mStall->start(kStallMs);
    }

    void giveUp()
    {
        qWarning("sound: the audio output does not play; sounds are off for this run");
        mGivenUp = true;
        mQueue.clear();
        mBusy = false;
        mPlayer->stop();
    }

    static constexpr int kStallMs = 1500;
    QPointer<QMediaPlayer> mPlayer;
    QTimer *mStall = nullptr;
    QStringList mQueue;
    bool mBusy = false;
    bool mGivenUp = false;
};

SoundPlayer *gInstalled = nullptr;

} // namespace

SoundPlayer &SoundPlayer::instance()
{
    static MediaSoundPlayer speakers;
    return gInstalled ? *gInstalled : static_cast<SoundPlayer &>(speakers);
}

void SoundPlayer::install(SoundPlayer *player)
{
    gInstalled = player;
}
