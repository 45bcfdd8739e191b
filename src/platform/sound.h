#pragma once

#include <QString>
#include <QStringList>

// Plays sound files one after the other. The speakers queue them and return at once, so
// nothing waits for a sound; a machine whose audio does not play stays silent.
// Tests install a recorder instead of the speakers.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    virtual void playFile(const QString &path) = 0;
    // The system's default sound, for a file that is missing.
    virtual void playDefault() = 0;

    static SoundPlayer &instance();
    static void install(SoundPlayer *player); // nullptr: the speakers again
};

class RecordingSoundPlayer : public SoundPlayer
{
public:
    RecordingSoundPlayer() { install(this); }
    ~RecordingSoundPlayer() override { install(nullptr); }
    void playFile(const QString &path) override { played << path; }
    void playDefault() override { played << QStringLiteral("<default>"); }
    QStringList played;
};
