/*
 * Builds an archive file block by block, then closes it with a registry and a trailer. Blocks come
 * from copyBlocks, copyBlock, appendMember and appendPacked. Each of them goes through put, which
 * enforces the size limit and keeps a running CRC-32 of every byte written. rewindTo undoes a
 * partly written block by truncating the file and restoring the CRC saved before it. finish must
 * come last: it appends the registry, then the trailer holding that CRC, and commits the file.
 */
#include "backup/archive_writer.h"

#include "backup/archive_errors.h"
#include "backup/local_files.h"
#include "backup/temporary_files.h"
#include "backup/zlib_stream.h"

#include <QFile>
#include <memory>
#include <type_traits>

using namespace ArchiveFormat;

namespace {

constexpr qint64 PieceSize = 256 * 1024;

// Reads a file in pieces until its end; a read error throws fault.
template <typename Fault> qint64 readAll(QFile& file, const ByteSink& sink, qint64 limit = -1) {
    const auto buffer = std::make_unique<char[]>(size_t(PieceSize));
    qint64 total = 0;
    // A negative limit reads to the end of the file; otherwise reading stops after limit bytes.
    while (limit < 0 || total < limit) {
        const qint64 want = limit < 0 ? PieceSize : qMin(PieceSize, limit - total);
        const qint64 got = file.read(buffer.get(), want);
        if (got < 0) {
            // Only Source faults carry the file's error text; other fault types are thrown empty.
            if constexpr (std::is_same_v<Fault, ArchiveFault::Source>)
                throw Fault{file.errorString()};
            else
                throw Fault();
        }
        // End of file ends the loop, so the total can fall short of limit; callers compare it
        // themselves.
        if (got == 0)
            break;
        sink(buffer.get(), qsizetype(got));
        total += got;
    }
    return total;
}

} // namespace

namespace {

QString realPlace(const QString& archivePath) {
    // For a link, the block writes go to the resolved target's path.
    const QString place = LocalFiles::isLink(archivePath) ? LocalFiles::resolved(archivePath) : archivePath;
    // Whatever an earlier run killed on the spot left behind is cleaned before this one adds its own.
    const QByteArray local = LocalFiles::toLocal(place);
    const qsizetype slash = local.lastIndexOf('/');
    // The folder is taken from the local byte form. With no slash it is ".", and a name like
    // "/b.qar" gives "/".
    TemporaryFiles::removeStale(slash < 0 ? QByteArrayLiteral(".") : slash == 0 ? QByteArrayLiteral("/") : local.left(slash));
    return place;
}

} // namespace

ArchiveWriter::ArchiveWriter(const QString& archivePath, qint64 sizeLimit)
    : m_file(realPlace(archivePath))
    , m_sizeLimit(qMin(sizeLimit, MaxOffset)) {}

void ArchiveWriter::put(const char* data, qint64 size) {
    // A piece that would pass the limit is refused whole, before its bytes touch the CRC or the
    // file.
    if (m_file.size() + size > m_sizeLimit)
        throw ArchiveFault::TooLarge();
    m_crc = crc32Update(m_crc, data, qsizetype(size));
    m_file.write(data, size);
}

void ArchiveWriter::rewindTo(qint64 size, quint32 crc) {
    // The CRC is restored with the length, so it still covers exactly the bytes left in the file.
    m_file.truncate(size);
    m_crc = crc;
}

// Copies the old archive's first length bytes unchanged. Their entry offsets stay valid when the
// new file was empty before this call.
void ArchiveWriter::copyBlocks(QFile& archive, qint64 length) {
    if (!archive.seek(0))
        throw ArchiveFault::Block();
    const qint64 copied = readAll<ArchiveFault::Block>(
        archive, [&](const char* d, qsizetype n) { put(d, n); }, length);
    if (copied != length)
        throw ArchiveFault::Block();
}

void ArchiveWriter::copyBlock(QFile& archive, qint64 dataEnd, Entry& entry) {
    const qint64 length = entry.storedSize;
    if (qint64(entry.dataOffset) + length > dataEnd || !archive.seek(entry.dataOffset))
        throw ArchiveFault::Block();
    // The new offset is taken before copying, since put moves the end forward.
    const quint32 newOffset = quint32(size());
    const qint64 copied = readAll<ArchiveFault::Block>(
        archive, [&](const char* d, qsizetype n) { put(d, n); }, length);
    if (copied != length)
        throw ArchiveFault::Block();
    entry.dataOffset = newOffset;
}

Entry ArchiveWriter::appendMember(const QString& source, int levelOrdinal, ArchiveProgress& progress) {
    QFile file;
    const QString failure = LocalFiles::openForReading(file, source);
    if (!failure.isEmpty())
        throw ArchiveFault::Source{failure};
    progress.setTotal(file.size());
    const qint64 start = size();
    const quint32 crcAtStart = m_crc;
    // An Output fault passes on as it is, while any other fault truncates the partial block and
    // restores the CRC before rethrowing, so later members start at the same place.
    try {
        Entry entry = writeMember(file, levelOrdinal, progress);
        // writeMember does not set the offset; the block starts where the file ended before it.
        entry.dataOffset = quint32(start);
        return entry;
    } catch (const ArchiveFault::Output&) {
        throw;
    } catch (...) {
        rewindTo(start, crcAtStart);
        throw;
    }
}

// Compresses while reading and computes the source's CRC. If compression saves nothing, it rewinds
// and stores the bytes as they are. A 100-byte file that deflates to 108 bytes ends up stored,
// with storedSize 100.
Entry ArchiveWriter::writeMember(QFile& source, int levelOrdinal, const ArchiveProgress& progress) {
    const qint64 start = size();
    const quint32 crcAtStart = m_crc;
    Entry entry;
    qint64 compressedSize = 0;
    qint64 sourceSize = 0;
    {
        Deflater deflater(zlibLevel(levelOrdinal));
        const ByteSink out = [&](const char* data, qsizetype length) {
            put(data, length);
            compressedSize += length;
            // Progress counts source bytes consumed, against the file size that appendMember set
            // as the total.
            progress.update(deflater.totalIn());
        };
        sourceSize = readAll<ArchiveFault::Source>(source, [&](const char* data, qsizetype length) {
            entry.crc = crc32Update(entry.crc, data, length);
            // The check comes before the bytes are counted, so a source past 2^31-1 bytes fails as
            // Storage.
            if (sourceSize + length > MaxOffset)
                throw ArchiveFault::Storage();
            sourceSize += length;
            deflater.compress(data, length, false, out);
        });
        // The final call with the finish flag flushes the deflater's remaining output.
        deflater.compress(nullptr, 0, true, out);
    }
    entry.uncompressedSize = quint32(sourceSize);
    // Equal sizes are stored as well, so a compressed block is always strictly smaller.
    if (compressedSize < sourceSize) {
        entry.storedSize = quint32(compressedSize);
        // The level is recorded only for compressed blocks; stored ones keep 0.
        entry.compressionSetting = quint8(levelOrdinal);
        return entry;
    }
    rewindTo(start, crcAtStart);
    storeUnchanged(source, sourceSize, entry.crc);
    entry.storedSize = quint32(sourceSize);
    entry.stored = true;
    return entry;
}

// Writes a block that is already packed, in 256 KiB pieces, with the entry fields taken from the
// packed member.
Entry ArchiveWriter::appendPacked(const PackedMember& packed, int levelOrdinal, ArchiveProgress& progress) {
    const qint64 start = size();
    Entry entry;
    entry.dataOffset = quint32(start);
    entry.uncompressedSize = quint32(packed.size);
    entry.storedSize = quint32(packed.block.size());
    entry.crc = packed.crc;
    entry.stored = packed.stored;
    entry.compressionSetting = packed.stored ? 0 : quint8(levelOrdinal);
    progress.setTotal(packed.block.size());
    for (qsizetype done = 0; done < packed.block.size(); done += PieceSize) {
        const qsizetype piece = qMin(qsizetype(PieceSize), packed.block.size() - done);
        put(packed.block.constData() + done, piece);
        progress.update(done + piece);
    }
    // This also covers an empty block, where the loop never runs.
    progress.update(packed.block.size());
    return entry;
}

// Appends the source's first size bytes; they must still be the bytes compressed a moment
// ago, else the file changed meanwhile and throws ArchiveFault::Source.
void ArchiveWriter::storeUnchanged(QFile& source, qint64 size, quint32 crc) {
    if (!source.seek(0))
        throw ArchiveFault::Source{source.errorString()};
    quint32 again = 0;
    const qint64 copied = readAll<ArchiveFault::Source>(
        source,
        [&](const char* data, qsizetype length) {
            again = crc32Update(again, data, length);
            put(data, length);
        },
        size);
    // Bytes the source gained after size are never read, because limit caps the copy.
    if (copied != size || again != crc)
        throw ArchiveFault::Source{QStringLiteral("the file changed while it was read")};
}

// Serializes the entries in the given order into the registry and writes it deflated right after
// the last block. The trailer follows, carrying the CRC of everything before it.
void ArchiveWriter::finish(const QList<Entry>& entries, int levelOrdinal, ArchiveProgress& progress) {
    QByteArray registry;
    registry.reserve(entries.size() * EntrySize);
    for (const Entry& entry : entries)
        registry.append(serialize(entry));

    Trailer trailer;
    trailer.count = qint32(entries.size());
    trailer.registryOffset = quint32(size());
    // Kept so the fallback can drop partly written compressed output.
    const quint32 crcBefore = m_crc;
    progress.start(QStringLiteral("Writing archive registry"), registry.size());
    try {
        Deflater deflater(zlibLevel(levelOrdinal));
        deflater.compress(registry.constData(), registry.size(), true,
                          [&](const char* data, qsizetype length) {
                              put(data, length);
                              progress.update(deflater.totalIn());
                          });
        // The length is measured from the bytes actually written. On the fallback path, length and
        // flag stay 0.
        trailer.registryLength = quint32(size() - trailer.registryOffset);
        trailer.registryFlag = 1;
    } catch (const std::bad_alloc&) {
        // zlib could not get its memory: the registry goes in unchanged.
        rewindTo(trailer.registryOffset, crcBefore);
        put(registry.constData(), registry.size());
    }
    // The trailer's CRC leaves out the trailer itself, matching the reader, which checksums only
    // up to dataEnd.
    trailer.crc = m_crc;
    const QByteArray trailerBytes = serialize(trailer);
    // The trailer is written directly rather than through put, so it stays out of the CRC; the
    // limit is therefore checked here by hand.
    if (size() + trailerBytes.size() > m_sizeLimit)
        throw ArchiveFault::TooLarge();
    m_file.write(trailerBytes.constData(), trailerBytes.size());
    // Commit is reached only when every step before it succeeded; any throw earlier leaves it
    // uncalled.
    m_file.commit(ReplacementFile::Durability::Synced);
}
