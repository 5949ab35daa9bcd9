#pragma once

#include "core/sound_output.h"

#include <QObject>
#include <QSoundEffect>
#include <memory>

// The sound module: wave files played by Qt Multimedia's QSoundEffect.
class SoundEffectOutput : public SoundOutput {
public:
    bool hasDevice() const override;
    void play(const QString& path) override;
    void stop() override;
    bool isPlaying() const override;

private:
    // Made on the first play on a device: without one it would warn and stay "playing".
    std::unique_ptr<QSoundEffect> m_effect;
};

class SoundEffectOutputFactory : public QObject, public SoundOutputFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QuillorySoundOutputFactory_iid)
    Q_INTERFACES(SoundOutputFactory)
public:
    std::unique_ptr<SoundOutput> createOutput() override;
};
