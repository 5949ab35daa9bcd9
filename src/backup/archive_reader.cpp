/*
 * Reads and checks an archive. readContents checksums every byte before the trailer, reads the
 * trailer, loads the registry (raw or zlib), and parses fixed-size entries. readBlock later
 * streams one member's block. Every offset and length is compared with dataEnd, the file size less
 * the trailer. Internal ArchiveFault::Block faults become AppError texts in readContents, while
 * readBlock leaves them to its caller.
 */
#include "backup/archive_reader.h"

#include "backup/archive_errors.h"

#include <QFile>
#include <memory>

using namespace ArchiveFormat;

namespace ArchiveReader {

namespace {

constexpr qint64 PieceSize = 256 * 1024;
// Deflate cannot expand data by more than this factor, so a block claiming more is damaged.
constexpr qint64 MaxInflateRatio = 1032;

qint64 maxInflatedSize(qint64 compressed) {
    // The 64 bytes cover the zlib header and tail. A 1,000-byte stream may claim at most 1,032,064
    // bytes.
    return compressed * MaxInflateRatio + 64;
}

// Reads length bytes from offset in pieces; a short read throws ArchiveFault::Block.
void readRange(QFile& file, qint64 offset, qint64 length, const ByteSink& sink) {
    if (!file.seek(offset))
        throw ArchiveFault::Block();
    const auto buffer = std::make_unique<char[]>(size_t(PieceSize));
    while (length > 0) {
        const qint64 got = file.read(buffer.get(), qMin(length, PieceSize));
        // Zero means the file ended before length bytes; a negative value is a read error. Either
        // way the range is treated as damaged.
        if (got <= 0)
            throw ArchiveFault::Block();
        sink(buffer.get(), qsizetype(got));
        length -= got;
    }
}

// Inflates a zlib stream of compressedLength bytes that must yield exactly expected bytes.
void inflateRange(QFile& file, qint64 offset, qint64 compressedLength, qint64 expected,
                  const ByteSink& sink) {
    // The claimed size is checked before any inflating, so an impossible size fails without work.
    if (expected > maxInflatedSize(compressedLength))
        throw ArchiveFault::Block();
    Inflater inflater;
    qint64 produced = 0;
    // Output is counted as it arrives, so a stream that yields too much stops at the first extra
    // byte, before the sink sees it.
    const ByteSink counted = [&](const char* data, qsizetype size) {
        produced += size;
        if (produced > expected)
            throw ArchiveFault::Block();
        sink(data, size);
    };
    bool ended = false;
    readRange(file, offset, compressedLength, [&](const char* data, qsizetype size) {
        // Once inflate reports the end of the stream, later input pieces are not fed to it.
        if (!ended)
            ended = inflater.inflate(data, size, counted);
    });
    // A stream that stops early, or ends short of expected, counts as damaged, just as one that
    // yields too much does.
    if (!ended || produced != expected)
        throw ArchiveFault::Block();
}

QByteArray readRegistry(QFile& file, const Trailer& trailer, qint64 dataEnd, ArchiveProgress& progress) {
    // Computed in 64 bits, so a large count cannot overflow. A count of 5 expects 2,660 bytes.
    const qint64 expected = qint64(trailer.count) * EntrySize;
    const qint64 offset = trailer.registryOffset;
    QByteArray registry;
    const ByteSink append = [&](const char* data, qsizetype size) {
        registry.append(data, size);
        progress.update(registry.size());
    };
    // Flag 0 means a raw registry whose size comes from the count alone. registryLength is not
    // used.
    if (trailer.registryFlag == 0) {
        if (offset + expected > dataEnd)
            throw ArchiveFault::Block();
        readRange(file, offset, expected,
                  [&](const char* data, qsizetype size) { registry.append(data, size); });
        return registry;
    }
    if (offset + qint64(trailer.registryLength) > dataEnd)
        throw ArchiveFault::Block();
    progress.start(QStringLiteral("Extracting archive registry"), expected);
    inflateRange(file, offset, trailer.registryLength, expected, append);
    return registry;
}

} // namespace

Contents readContents(QFile& archive, ArchiveProgress& progress) {
    // A file shorter than the 36-byte trailer gives a negative dataEnd and is refused.
    const qint64 dataEnd = archive.size() - TrailerSize;
    if (dataEnd < 0)
        throw AppError(ArchiveText::corrupted());
    quint32 crc = 0;
    char trailerBytes[TrailerSize];
    try {
        // Reading up to dataEnd leaves the file position at the trailer, so the next read takes
        // it.
        readRange(archive, 0, dataEnd,
                  [&](const char* data, qsizetype size) { crc = crc32Update(crc, data, size); });
        if (archive.read(trailerBytes, TrailerSize) != TrailerSize)
            throw ArchiveFault::Block();
    } catch (const ArchiveFault::Block&) {
        throw AppError(ArchiveText::corrupted());
    }
    Contents contents;
    contents.trailer = parseTrailer(trailerBytes);
    const Trailer& trailer = contents.trailer;
    // The stored CRC must match the CRC of every byte before the trailer.
    if (trailer.crc != crc)
        throw AppError(ArchiveText::corrupted());
    // A negative count, or a registry offset past the data, is refused before any allocation based
    // on it.
    if (trailer.count < 0 || qint64(trailer.registryOffset) > dataEnd)
        throw AppError(ArchiveText::unreadableList());
    try {
        const QByteArray registry = readRegistry(archive, trailer, dataEnd, progress);
        // The registry was proved to hold exactly count × 532 bytes, so every parseEntry stays
        // inside it.
        contents.entries.reserve(trailer.count);
        for (qint32 i = 0; i < trailer.count; ++i)
            contents.entries.append(parseEntry(registry.constData() + qsizetype(i) * EntrySize));
    } catch (const ArchiveFault::Block&) {
        throw AppError(ArchiveText::unreadableList());
    }
    return contents;
}

void readBlock(QFile& archive, const Entry& entry, qint64 dataEnd, const ByteSink& sink,
               const ArchiveProgress& progress) {
    const qint64 size = entry.uncompressedSize;
    // The range is checked even for empty entries, so a bad offset fails before the size-0 return.
    if (qint64(entry.dataOffset) + qint64(entry.storedSize) > dataEnd)
        throw ArchiveFault::Block();
    if (size == 0)
        return;
    qint64 done = 0;
    const ByteSink reported = [&](const char* data, qsizetype length) {
        sink(data, length);
        done += length;
        progress.update(done);
    };
    if (!entry.stored) {
        inflateRange(archive, entry.dataOffset, entry.storedSize, size, reported);
        return;
    }
    // A stored block must hold exactly the uncompressed size.
    if (entry.storedSize != entry.uncompressedSize)
        throw ArchiveFault::Block();
    readRange(archive, entry.dataOffset, size, reported);
}

} // namespace ArchiveReader
