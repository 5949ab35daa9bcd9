#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

// RIFF/WAVE files for tests: the pieces to build good and deliberately broken ones, and a
// short silent file that plays.
namespace WaveFile {

inline QByteArray le16(quint16 value) {
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray le32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A chunk: its id, its size and its body, padded to an even length.
inline QByteArray chunk(const char* id, const QByteArray& body) {
    return QByteArray(id) + le32(quint32(body.size())) + body +
           (body.size() % 2 ? QByteArray(1, '\0') : QByteArray());
}

// The body of a "fmt " chunk.
inline QByteArray formatBody(quint16 format, quint16 channels, quint32 rate, quint16 bits) {
    const quint16 align = quint16(channels * bits / 8);
    return le16(format) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}

// "RIFF", the size, "WAVE" and the chunks.
inline QByteArray riff(const QByteArray& chunks) {
    return "RIFF" + le32(quint32(chunks.size() + 4)) + "WAVE" + chunks;
}

// A short, silent but valid file (PCM, 8 kHz, mono, 8 bit) at path; false when it could not
// be written.
inline bool writeSilent(const QString& path) {
    const QByteArray silence(800, char(0x80));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(riff(chunk("fmt ", formatBody(1, 1, 8000, 8)) + chunk("data", silence))) > 0;
}

} // namespace WaveFile
