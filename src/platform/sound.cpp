#include "platform/sound.h"

#include <QApplication>
#include <QAudioOutput>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

namespace {

class MediaSoundPlayer : public SoundPlayer
{
public:
    void playFile(const QString &path) override
    {
        QMediaPlayer player;
        QAudioOutput output;
        player.setAudioOutput(&output);
        QEventLoop loop;
        QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &loop, [&](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::EndOfMedia || s == QMediaPlayer::InvalidMedia)
                loop.quit();
        });
        QObject::connect(&player, &QMediaPlayer::errorOccurred, &loop, [&] { loop.quit(); });
        // A sound that never reports its end must not hold the counter for long.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        player.setSource(QUrl::fromLocalFile(path));
        player.play();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        player.stop();
    }

    void playDefault() override { QApplication::beep(); }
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
