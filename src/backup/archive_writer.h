#pragma once

#include "backup/archive_format.h"
#include "backup/archive_progress.h"
#include "backup/member_packer.h"
#include "backup/replacement_file.h"

#include <QList>

class QFile;

// Builds a new archive file beside the old one: data blocks, then registry and trailer, and
// only then puts it in the archive's place. Memory stays bounded whatever the member size.
class ArchiveWriter {
public:
    // The file is written beside the archive's real place (a symbolic link is followed) and
    // may grow to sizeLimit bytes; one more throws ArchiveFault::TooLarge.
    ArchiveWriter(const QString& archivePath, qint64 sizeLimit);

    qint64 size() const { return m_file.size(); }

    // Copies length bytes from the start of an existing archive (its data blocks).
    // A read failure throws ArchiveFault::Block.
    void copyBlocks(QFile& archive, qint64 length);
    // Copies one entry's block from an existing archive and points the entry at the copy.
    void copyBlock(QFile& archive, qint64 dataEnd, ArchiveFormat::Entry& entry);

    // Appends a source file as a new member, compressed at level when that makes it strictly
    // smaller, else unchanged. An unreadable source (ArchiveFault::Source) or one larger than
    // a member may be (ArchiveFault::Storage) leaves the file as it was before the call.
    ArchiveFormat::Entry appendMember(const QString& source, int levelOrdinal, ArchiveProgress& progress);

    // Appends a member packed in memory.
    ArchiveFormat::Entry appendPacked(const PackedMember& packed, int levelOrdinal,
                                      ArchiveProgress& progress);

    // Writes registry and trailer and replaces the archive with the result.
    void finish(const QList<ArchiveFormat::Entry>& entries, int levelOrdinal, ArchiveProgress& progress);

private:
    void put(const char* data, qint64 size);
    void rewindTo(qint64 size, quint32 crc);
    ArchiveFormat::Entry writeMember(QFile& source, int levelOrdinal, const ArchiveProgress& progress);
    void storeUnchanged(QFile& source, qint64 size, quint32 crc);

    ReplacementFile m_file;
    qint64 m_sizeLimit;
    quint32 m_crc = 0; // CRC-32 of everything written so far
};
