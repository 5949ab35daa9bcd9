/*
 * Builds backup archive images in memory so tests can write valid archives and then damage chosen
 * fields. An image is the member blocks (zlib-compressed, or stored as they are), then a registry
 * of 532-byte entries, then a 36-byte trailer. build lays out the blocks and reserves the trailer,
 * then hands the registry to editRegistry. editRegistry places the registry between the data and
 * the trailer, records its length and flags, and recomputes the trailer CRC. The CRC covers only
 * the bytes before the trailer, so setTrailer32 leaves it valid, while any other change to those
 * bytes needs fixCrc.
 */
#include "archive_image.h"

#include "file_contents.h"
#include "core/app_error.h"

#include <QDir>
#include <QDirIterator>
#include <QRandomGenerator>
#include <QtEndian>
#include <stdexcept>
#include <zlib.h>

QByteArray zlibCompress(const QByteArray& data, int level) {
    // compressBound is the largest output compress2 can produce, so the buffer cannot be too
    // small; compress2 then lowers length to the real size, and the buffer is cut to it below.
    uLongf length = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(length), '\0');
    // A zlib failure throws std::runtime_error, not AppError, so errorOf lets it pass through.
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &length,
                  reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), level) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(qsizetype(length));
    return out;
}

QByteArray zlibUncompress(const QByteArray& data, qsizetype size) {
    QByteArray out(size, '\0');
    uLongf length = uLongf(size);
    // The caller must know the exact uncompressed size: a longer output makes uncompress fail, and
    // a shorter one fails the length check.
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                   reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size())) != Z_OK ||
        qsizetype(length) != size)
        throw std::runtime_error("uncompress failed");
    return out;
}

quint32 crcOf(const QByteArray& data) {
    // Starting from 0 gives the plain CRC-32 of the whole array in one call.
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

ArchiveImage ArchiveImage::build(const QList<Member>& members) {
    ArchiveImage image;
    QByteArray registry;
    for (const Member& member : members) {
        const QByteArray compressed = zlibCompress(member.content, Z_DEFAULT_COMPRESSION);
        // A member is stored when asked, or when compressing does not shrink it: randomBytes(3000)
        // grows slightly, and empty content compresses to a few bytes, which is at least 0, so
        // both are stored.
        const bool store = member.store || compressed.size() >= member.content.size();
        const QByteArray block = store ? member.content : compressed;
        // The name and the path each take a one-byte length followed by their bytes, at 0 and at
        // 256; the numeric fields start at 512.
        QByteArray entry(532, '\0');
        entry[0] = char(member.name.size());
        entry.replace(1, member.name.size(), member.name);
        if (!member.path.isEmpty()) {
            entry[256] = char(member.path.size());
            entry.replace(257, member.path.size(), member.path);
        }
        qToLittleEndian(quint32(member.content.size()), entry.data() + Size);
        qToLittleEndian(quint32(block.size()), entry.data() + StoredSize);
        // The offset is the data length before this block is appended, so the first block starts
        // at 0 and the blocks follow each other without gaps.
        qToLittleEndian(quint32(image.bytes.size()), entry.data() + DataOffset);
        qToLittleEndian(crcOf(member.content), entry.data() + Crc);
        entry[Flag] = store ? 1 : 0;
        entry[Flag + 1] = store ? 0 : 2;
        registry.append(entry);
        image.bytes.append(block);
    }
    // These zero bytes reserve the trailer, so that trailerStart points at them before any trailer
    // field is set.
    image.bytes.append(QByteArray(36, '\0'));
    // The registry starts where the data ends: with stored blocks of 10 and 20 bytes, bytes is 66
    // long and the registry offset is 30.
    image.setTrailer32(RegistryOffset, quint32(image.bytes.size() - 36));
    image.setTrailer32(Count, quint32(members.size()));
    // Count must already be set, because editRegistry reads it; at this point nothing lies between
    // the offset and the trailer, so the edit starts from an empty registry.
    image.editRegistry([&](QByteArray& raw) { raw = registry; });
    return image;
}

QByteArray ArchiveImage::registry() const {
    const quint32 offset = trailer32(RegistryOffset);
    // The uncompressed size always follows from the entry count, e.g. 3 entries give 1596 bytes;
    // RegistryLength matters only for the compressed form.
    const qsizetype size = qsizetype(trailer32(Count)) * 532;
    if (bytes[trailerStart() + RegistryFlag] == 0)
        return bytes.mid(offset, size);
    return zlibUncompress(bytes.mid(offset, trailer32(RegistryLength)), size);
}

void ArchiveImage::editRegistry(const std::function<void(QByteArray&)>& edit, bool compress) {
    const quint32 offset = trailer32(RegistryOffset);
    // Reading is skipped when nothing lies between the registry offset and the trailer, as in a
    // fresh build, where registry() would read trailer bytes.
    QByteArray raw = bytes.size() > offset + 36 ? registry() : QByteArray();
    edit(raw);
    const QByteArray written = compress ? zlibCompress(raw, Z_DEFAULT_COMPRESSION) : raw;
    QByteArray trailer = bytes.right(36);
    // Everything from the registry offset on is replaced, so the member data stays in place while
    // the trailer moves with the registry's new length. Count is not updated here, so an edit that
    // adds or drops entries must set it.
    bytes.truncate(offset);
    bytes.append(written);
    bytes.append(trailer);
    setTrailer32(RegistryLength, compress ? quint32(written.size()) : 0);
    bytes[trailerStart() + 8] = 1;
    bytes[trailerStart() + RegistryFlag] = compress ? 1 : 0;
    // This comes last because the CRC covers the rewritten registry.
    fixCrc();
}

void ArchiveImage::setEntry32(int index, EntryField field, quint32 value) {
    // Going through editRegistry recompresses the registry by default and redoes the CRC; the
    // field lies at index times 532 plus its offset.
    editRegistry([&](QByteArray& raw) { qToLittleEndian(value, raw.data() + index * 532 + field); });
}

void ArchiveImage::setTrailer32(TrailerField field, quint32 value) {
    // Offsets are relative to the last 36 bytes, so they stay right after the registry changes
    // length.
    qToLittleEndian(value, bytes.data() + trailerStart() + field);
}

quint32 ArchiveImage::trailer32(TrailerField field) const {
    return qFromLittleEndian<quint32>(bytes.constData() + trailerStart() + field);
}

void ArchiveImage::fixCrc() {
    // Only the data and the registry are covered; the trailer itself is not.
    setTrailer32(TrailerCrc, crcOf(bytes.left(trailerStart())));
}

void ArchiveImage::save(const QString& path) const {
    writeFile(path, bytes);
}

QByteArray textLike(qsizetype size) {
    static const char* const words[] = {"appointment ", "birthday ", "contact ",  "diary ",   "reminder ",
                                        "schedule ",    "launcher ", "Quillory ", "note\r\n", "the "};
    QByteArray text;
    // The fixed seed makes every call repeat the same word sequence, so textLike(n) is always a
    // prefix of textLike(m) when n is less than m. Ten repeating words compress well.
    QRandomGenerator random(7);
    while (text.size() < size)
        text.append(words[random.bounded(10)]);
    text.truncate(size);
    return text;
}

QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, '\0');
    // Each byte is drawn uniformly from 0 to 255, so zlib cannot shrink the result; seed 11 makes
    // it repeatable.
    QRandomGenerator random(11);
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

QStringList filesBelow(const QString& folder) {
    QStringList files;
    // Hidden and System widen the listing to dot files, pipes and broken links, so a test sees
    // everything that was extracted.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // Sorting makes the result independent of the order the iterator visits entries.
    files.sort();
    return files;
}

QString errorOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const AppError& error) {
        // Other exception types propagate out of here. An AppError with an empty message cannot be
        // told apart from no error.
        return error.message();
    }
    return QString();
}
