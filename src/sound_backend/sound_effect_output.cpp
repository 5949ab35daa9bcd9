/*
 * Plays wave files through a single QSoundEffect made on the first play and reused afterwards. The
 * source is set again only when the path differs from the current one.
 */
#include "sound_effect_output.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QUrl>

bool SoundEffectOutput::hasDevice() const {
    return !QMediaDevices::audioOutputs().isEmpty();
}

void SoundEffectOutput::play(const QString& path) {
    if (!m_effect)
        m_effect = std::make_unique<QSoundEffect>();
    const QUrl source = QUrl::fromLocalFile(path);
    if (m_effect->source() != source)
        m_effect->setSource(source);
    m_effect->play();
}

void SoundEffectOutput::stop() {
    if (m_effect)
        m_effect->stop();
}

bool SoundEffectOutput::isPlaying() const {
    return m_effect && m_effect->isPlaying();
}

std::unique_ptr<SoundOutput> SoundEffectOutputFactory::createOutput() {
    return std::make_unique<SoundEffectOutput>();
}
