/*
 * Checks wave files and plays them through a sound module that is loaded on first use.
 * checkWaveFile walks the RIFF chunks, validates the format chunk with checkFormat and requires a
 * non-empty data chunk after it; any failure throws AppError with the reason. SoundPlayer::play
 * stops the previous sound, runs that check, gets the output through output(), and only then
 * plays. Without a device it records the file and plays nothing.
 */
#include "sound_player.h"

#include "app_error.h"
#include "app_folders.h"
#include "sound_output.h"

#include <QDir>
#include <QFile>
#include <QPluginLoader>
#include <QtEndian>
#include <optional>

namespace {
struct ChunkHeader {
    QByteArray id;
    quint32 size = 0;
};

std::optional<ChunkHeader> readChunkHeader(QFile& file) {
    const QByteArray bytes = file.read(8);
    if (bytes.size() != 8)
        return std::nullopt;
    // The id is kept as raw bytes and the size is read little-endian, as RIFF stores it. A short
    // read at the end of the file returns nullopt, which ends the chunk walk.
    return ChunkHeader{bytes.left(4), qFromLittleEndian<quint32>(bytes.constData() + 4)};
}

[[noreturn]] void fail(const QString& path, const QString& reason) {
    throw AppError(QStringLiteral("Cannot play the sound file \"%1\": %2").arg(path, reason));
}

// The format chunk: PCM with 8, 16, 24 or 32 bits, or 32-bit float, as Qt's wave decoder
// plays them; WAVE_FORMAT_EXTENSIBLE names the same formats in its sub-format.
void checkFormat(const QString& path, const QByteArray& fmt) {
    if (fmt.size() < 16)
        fail(path, QStringLiteral("its format chunk is cut short."));
    const char* d = fmt.constData();
    quint16 format = qFromLittleEndian<quint16>(d);
    const quint16 channels = qFromLittleEndian<quint16>(d + 2);
    const quint32 rate = qFromLittleEndian<quint32>(d + 4);
    const quint16 blockAlign = qFromLittleEndian<quint16>(d + 12);
    const quint16 bits = qFromLittleEndian<quint16>(d + 14);
    // The sub-format's first two bytes are read at offset 24. A shorter extensible chunk keeps
    // 0xfffe as its format and is refused below.
    if (format == 0xfffe && fmt.size() >= 26)
        format = qFromLittleEndian<quint16>(d + 24);
    const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool floating = format == 3 && bits == 32;
    if (!pcm && !floating)
        fail(path, QStringLiteral("its wave format (%1, %2 bits) cannot be played.").arg(format).arg(bits));
    // blockAlign must be one whole frame: with 2 channels of 16 bits that is 2 * 2 = 4 bytes.
    if (channels == 0 || rate == 0 || rate > 768000 || blockAlign != channels * (bits / 8))
        fail(path, QStringLiteral("its format chunk is damaged."));
}

// The sound module's output, from the first of dirs that holds the module.
std::unique_ptr<SoundOutput> loadOutput(QStringList dirs) {
    const QString module = QStringLiteral(QUILLORY_SOUND_MODULE);
    if (dirs.isEmpty())
        dirs = AppFolders::soundModuleDirs();
    // The first folder that holds the file decides. A module that is present but cannot be loaded
    // throws rather than falling through to later folders.
    for (const QString& dir : std::as_const(dirs)) {
        const QString path = QDir(dir).filePath(module);
        if (!QFile::exists(path))
            continue;
        QPluginLoader loader(path);
        // The module stays loaded for the rest of the run: its outputs live as long as their players.
        if (auto* factory = qobject_cast<SoundOutputFactory*>(loader.instance()))
            return factory->createOutput();
        throw AppError(QStringLiteral("Cannot play sounds: the sound module \"%1\" cannot be loaded. %2")
                           .arg(QDir::toNativeSeparators(path), loader.errorString()));
    }
    throw AppError(QStringLiteral("Cannot play sounds: the sound module \"%1\" is missing (looked in %2).")
                       .arg(module, dirs.join(QStringLiteral(", "))));
}
} // namespace

void SoundPlayer::checkWaveFile(const QString& path) {
    if (path.isEmpty())
        throw AppError(QStringLiteral("Cannot play a sound: no sound file is set."));
    QFile file(path);
    if (!file.exists())
        fail(path, QStringLiteral("the file does not exist."));
    if (!file.open(QIODevice::ReadOnly))
        fail(path, file.errorString());
    const QByteArray riff = file.read(12);
    if (riff.size() != 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        fail(path, QStringLiteral("it is not a wave audio file."));

    bool haveFormat = false;
    while (const std::optional<ChunkHeader> chunk = readChunkHeader(file)) {
        const qint64 body = file.pos();
        if (chunk->id == "fmt ") {
            // Only the first 64 bytes are read. The seek below then skips the rest of the chunk by
            // its declared size.
            checkFormat(path, file.read(qMin<quint32>(chunk->size, 64)));
            haveFormat = true;
        } else if (chunk->id == "data") {
            if (!haveFormat)
                fail(path, QStringLiteral("its format chunk is missing."));
            if (chunk->size == 0 || file.atEnd())
                fail(path, QStringLiteral("it holds no audio data."));
            return;
        }
        // Chunks are padded to an even size.
        if (!file.seek(body + chunk->size + (chunk->size & 1)))
            break;
    }
    // Reached when the chunks run out or a seek fails, so no data chunk was found.
    fail(path, haveFormat ? QStringLiteral("it holds no audio data.")
                          : QStringLiteral("its format chunk is missing."));
}

SoundPlayer::SoundPlayer(QStringList moduleDirs)
    : m_moduleDirs(std::move(moduleDirs)) {}

SoundPlayer::~SoundPlayer() = default;

SoundOutput& SoundPlayer::output() {
    // Loaded once. If loading throws, m_output stays empty and the next call tries again.
    if (!m_output)
        m_output = loadOutput(m_moduleDirs);
    return *m_output;
}

void SoundPlayer::play(const QString& path) {
    // Opening a new file closes the one before, also when the new one then fails.
    stop();
    // Cleared before the check, so a file that fails leaves currentFile empty instead of naming
    // the earlier sound.
    m_currentFile.clear();
    checkWaveFile(path);
    SoundOutput& sound = output();
    m_currentFile = path;
    if (!sound.hasDevice()) {
        if (!m_toldNoDevice)
            qInfo("No audio output device: sounds are checked but not played.");
        m_toldNoDevice = true;
        return;
    }
    sound.play(path);
}

void SoundPlayer::stop() {
    if (m_output)
        m_output->stop();
}

bool SoundPlayer::isPlaying() const {
    // Never loads the module; before the first good play there is no output, so the result is
    // false.
    return m_output && m_output->isPlaying();
}
