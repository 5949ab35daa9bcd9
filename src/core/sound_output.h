#pragma once

#include <QString>
#include <QtPlugin>
#include <memory>

// What the sound module (src/sound_backend, loaded on the first play) gives SoundPlayer: an
// output for already checked wave files. Qt Multimedia and the sound server's libraries come
// with the module, so a program that never plays a sound never loads them.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // False on a machine without an audio output device.
    virtual bool hasDevice() const = 0;
    // Starts the file from its beginning, in place of whatever played before; returns at once.
    virtual void play(const QString& path) = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
};

// The module's root object: one output for each player.
class SoundOutputFactory {
public:
    virtual ~SoundOutputFactory() = default;
    virtual std::unique_ptr<SoundOutput> createOutput() = 0;
};

#define QuillorySoundOutputFactory_iid "org.quillory.SoundOutputFactory/1"
Q_DECLARE_INTERFACE(SoundOutputFactory, QuillorySoundOutputFactory_iid)
