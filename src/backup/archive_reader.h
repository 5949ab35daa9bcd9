#pragma once

#include "backup/archive_format.h"
#include "backup/archive_progress.h"
#include "backup/zlib_stream.h"

#include <QList>

class QFile;

// Reading an archive that may come from anywhere: every size, offset and count is checked
// against the file before it is used, so a damaged or hostile file fails cleanly.
namespace ArchiveReader {

struct Contents {
    ArchiveFormat::Trailer trailer;
    QList<ArchiveFormat::Entry> entries;
};

// Checks the trailer's CRC-32 and reads the registry. Throws AppError with the archive texts.
Contents readContents(QFile& archive, ArchiveProgress& progress);

// Streams the entry's content to sink, checking that its block lies before dataEnd and that
// it yields exactly the entry's size. Throws ArchiveFault::Block.
void readBlock(QFile& archive, const ArchiveFormat::Entry& entry, qint64 dataEnd, const ByteSink& sink,
               const ArchiveProgress& progress);

} // namespace ArchiveReader
