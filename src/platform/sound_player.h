#pragma once

#include <QString>
#include <memory>

class QSoundEffect;

// The program's one wave-audio player. play() checks that the file is wave audio, stops the
// sound before it and starts the new one from the beginning; it returns at once, so two
// sounds never overlap and the caller never waits for the end.
//
// A file that cannot be played (missing, unreadable, not RIFF/WAVE, a damaged or
// unsupported format chunk, no audio data) raises AppError naming the file, before
// anything starts; the sound before it has stopped all the same. Without an audio output device the file is
// still checked, and nothing is played: the sound effect would otherwise stay "playing" forever and warn on
// every play.
class SoundPlayer {
public:
    SoundPlayer();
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
    std::unique_ptr<QSoundEffect> m_effect;
    QString m_currentFile;
    bool m_toldNoDevice = false;
};
