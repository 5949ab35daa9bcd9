/*
 * Converts between Entry and Trailer values and their fixed-size records, and between stored name
 * bytes and text. Each serialize starts from a zero-filled buffer of the record's size and writes
 * fields at fixed offsets, so any byte it does not set stays zero. Each parse reads the same
 * offsets back. A name field is one length byte followed by up to 255 bytes. decodeName reads the
 * bytes as UTF-8 and falls back to Windows-1252 when they are not valid UTF-8.
 */
#include "backup/archive_format.h"

#include "backup/local_files.h"

#include <QStringDecoder>
#include <QtEndian>
#include <cstring>

namespace ArchiveFormat {

namespace {

// The name field takes bytes 0-255 (one length byte plus 255) and the path field bytes 256-511.
// From 512 come four 32-bit fields and two flag bytes, ending at 530, so the last two bytes of the
// 532-byte entry stay zero.
constexpr int PathOffset = 256;
constexpr int SizesOffset = 512;

void putName(char* field, const QByteArray& bytes) {
    // The length must fit the single prefix byte, so bytes past 255 are dropped. encodeName
    // already refuses longer names.
    const int length = int(qMin(bytes.size(), qsizetype(MaxNameBytes)));
    field[0] = char(quint8(length));
    std::memcpy(field + 1, bytes.constData(), size_t(length));
}

QByteArray takeName(const char* field) {
    // The length byte is read unsigned, so it is 0-255 and the copy never leaves the 256-byte
    // field.
    return QByteArray(field + 1, quint8(field[0]));
}

void put32(char* at, quint32 value) {
    qToLittleEndian(value, at);
}

quint32 take32(const char* at) {
    return qFromLittleEndian<quint32>(at);
}

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; the five unassigned bytes map to
// the control characters of the same value, as Windows itself does.
constexpr char16_t Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromCp1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint8 byte = quint8(bytes[i]);
        // Bytes 0x80-0x9F are looked up in the table at byte - 0x80, so 0x85 uses entry 5. Every
        // other byte becomes the code point of the same value, so 0x41 gives 'A' and 0xE9 gives
        // U+00E9.
        text[i] = (byte >= 0x80 && byte < 0xA0) ? QChar(Cp1252High[byte - 0x80]) : QChar(char16_t(byte));
    }
    return text;
}

} // namespace

QString Entry::fileName() const {
    return decodeName(nameBytes);
}

QString Entry::storedPath() const {
    return decodeName(pathBytes);
}

QByteArray serialize(const Entry& entry) {
    QByteArray record(EntrySize, '\0');
    char* data = record.data();
    putName(data, entry.nameBytes);
    // With no path, the field stays zero, and parseEntry reads a length of 0 as an empty path.
    if (!entry.pathBytes.isEmpty())
        putName(data + PathOffset, entry.pathBytes);
    put32(data + SizesOffset, entry.uncompressedSize);
    put32(data + SizesOffset + 4, entry.storedSize);
    put32(data + SizesOffset + 8, entry.dataOffset);
    put32(data + SizesOffset + 12, entry.crc);
    data[SizesOffset + 16] = entry.stored ? 1 : 0;
    data[SizesOffset + 17] = char(entry.compressionSetting);
    return record;
}

Entry parseEntry(const char* record) {
    Entry entry;
    entry.nameBytes = takeName(record);
    entry.pathBytes = takeName(record + PathOffset);
    entry.uncompressedSize = take32(record + SizesOffset);
    entry.storedSize = take32(record + SizesOffset + 4);
    entry.dataOffset = take32(record + SizesOffset + 8);
    entry.crc = take32(record + SizesOffset + 12);
    entry.stored = record[SizesOffset + 16] != 0;
    entry.compressionSetting = quint8(record[SizesOffset + 17]);
    return entry;
}

QByteArray serialize(const Trailer& trailer) {
    QByteArray record(TrailerSize, '\0');
    char* data = record.data();
    put32(data, trailer.crc);
    put32(data + 4, quint32(trailer.count));
    // Offset 8 is always written as 1, and parseTrailer does not read it back. Bytes 21-35 of the
    // trailer stay zero.
    put32(data + 8, 1);
    put32(data + 12, trailer.registryLength);
    put32(data + 16, trailer.registryOffset);
    data[20] = char(trailer.registryFlag);
    return record;
}

Trailer parseTrailer(const char* record) {
    Trailer trailer;
    trailer.crc = take32(record);
    // The count is read as signed, so a stored value of 0x80000000 or more becomes negative, and
    // the reader refuses it.
    trailer.count = qint32(take32(record + 4));
    trailer.registryLength = take32(record + 12);
    trailer.registryOffset = take32(record + 16);
    trailer.registryFlag = quint8(record[20]);
    return trailer;
}

std::optional<QByteArray> encodeName(const QString& text) {
    QByteArray bytes = LocalFiles::toLocal(text);
    // Over 255 bytes, the result is nullopt rather than a cut name, so the caller can report the
    // name as unstorable.
    if (bytes.size() > MaxNameBytes)
        return std::nullopt;
    return bytes;
}

QString decodeName(const QByteArray& bytes) {
    // The whole name falls back as one unit: if any sequence is invalid, hasError is set and every
    // byte goes through fromCp1252. A lone 0xE9 byte, for example, comes back as U+00E9.
    auto toUtf16 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = toUtf16(bytes);
    return toUtf16.hasError() ? fromCp1252(bytes) : text;
}

} // namespace ArchiveFormat
