#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

// The on-disk records of a backup archive: 532-byte registry entries and the 36-byte
// trailer, all integers little-endian. Names are length-prefixed byte strings.
namespace ArchiveFormat {

inline constexpr int EntrySize = 532;
inline constexpr int TrailerSize = 36;
inline constexpr int MaxNameBytes = 255;
// Sizes and offsets are 32-bit fields that the format treats as signed.
inline constexpr qint64 MaxOffset = 0x7FFFFFFF;

struct Entry {
    QByteArray nameBytes; // file name as stored (at most 255 bytes)
    QByteArray pathBytes; // stored folder with backslashes, empty when no path was saved
    quint32 uncompressedSize = 0;
    quint32 storedSize = 0;
    quint32 dataOffset = 0;
    quint32 crc = 0;
    bool stored = false;           // the block holds the bytes unchanged
    quint8 compressionSetting = 0; // level ordinal used for a compressed block, else 0

    QString fileName() const;
    QString storedPath() const;
    // Stored path followed by the file name: what identifies an entry.
    QString key() const { return storedPath() + fileName(); }
};

struct Trailer {
    quint32 crc = 0;
    qint32 count = 0;
    quint32 registryLength = 0; // bytes as written; 0 when stored unchanged
    quint32 registryOffset = 0;
    quint8 registryFlag = 0; // 1 = registry is a zlib stream
};

QByteArray serialize(const Entry& entry);
Entry parseEntry(const char* record); // record holds EntrySize bytes

QByteArray serialize(const Trailer& trailer);
Trailer parseTrailer(const char* record); // record holds TrailerSize bytes

// Text as stored: UTF-8, and a file name's bytes kept as they are when they are not valid
// UTF-8 (see LocalFiles). Bytes that are not valid UTF-8 are read as Windows-1252, the code
// page archives written on Windows use. Returns nullopt when the text needs more than 255 bytes.
std::optional<QByteArray> encodeName(const QString& text);
QString decodeName(const QByteArray& bytes);

} // namespace ArchiveFormat
