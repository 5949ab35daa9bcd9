#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class SoundOutput;

// The program's one wave-audio player. play() checks that the file is wave audio, stops the
// sound before it and starts the new one from the beginning; it returns at once, so two
// sounds never overlap and the caller never waits for the end.
//
// A file that cannot be played (missing, unreadable, not RIFF/WAVE, a damaged or
// unsupported format chunk, no audio data) raises AppError naming the file, before
// anything starts; the sound before it has stopped all the same. Without an audio output device the file is
// still checked, and nothing is played: the sound effect would otherwise stay "playing" forever and warn on
// every play.
//
// The playing itself is done by the sound module (SoundOutput), loaded on the first play of a
// good file, so that starting the program does not load Qt Multimedia and the sound server's
// libraries. A module that cannot be found or loaded raises AppError saying so.
class SoundPlayer {
public:
    // moduleDirs: where to look for the sound module; empty: AppFolders::soundModuleDirs().
    explicit SoundPlayer(QStringList moduleDirs = {});
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    void play(const QString& path);
    void stop();

    // The file of the last play() that passed the check, or empty.
    QString currentFile() const { return m_currentFile; }
    // True while the sound is audible on an output device.
    bool isPlaying() const;

    // Raises AppError with the reason when path is not a playable wave file.
    static void checkWaveFile(const QString& path);

private:
    SoundOutput& output();

    QStringList m_moduleDirs;
    std::unique_ptr<SoundOutput> m_output;
    QString m_currentFile;
    bool m_toldNoDevice = false;
};
