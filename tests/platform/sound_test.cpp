#include "testregistry.h"

#include "platform/sound.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A valid one-second silent WAV file (8 kHz, 8 bit, mono).
bool writeSilence(const QString &path)
{
    const quint32 samples = 8000;
    QByteArray wav("RIFF");
    auto u32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) wav.append(char((v >> (8 * i)) & 0xff)); };
    auto u16 = [&](quint16 v) { wav.append(char(v & 0xff)); wav.append(char(v >> 8)); };
    u32(36 + samples);
    wav.append("WAVEfmt ");
    u32(16); u16(1); u16(1); u32(8000); u32(8000); u16(1); u16(8);
    wav.append("data");
    u32(samples);
    wav.append(QByteArray(samples, char(0x80)));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(wav) == wav.size();
}

} // namespace

// Speaking an amount plays one file per character; whatever the audio device does, the caller
// (the counter) must not wait for it.
class SoundPlayerTest : public QObject
{
    Q_OBJECT
private slots:
    void playingNeverHoldsTheCaller()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("1.wav"));
        QVERIFY(writeSilence(file));
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 8; ++i)
            SoundPlayer::instance().playFile(file);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    }
};

#include "sound_test.moc"
PHARMA_TEST(SoundPlayerTest, Plain)
