#pragma once

#include "core/app_error.h"

#include <QString>

// The archive's failure texts, spelled once.
namespace ArchiveText {

inline QString noArchive() {
    return QStringLiteral("No archive is currently open");
}
inline QString notFound() {
    return QStringLiteral("Archive file not found");
}
inline QString cannotOpen(const QString& file) {
    return QStringLiteral("Unable to open file (%1)").arg(file);
}
inline QString corrupted() {
    return QStringLiteral("The archive file appears to be corrupted");
}
inline QString unreadableList() {
    return QStringLiteral("Unable to read archive file list");
}
inline QString fileExists() {
    return QStringLiteral("File already exists");
}
inline QString alreadyInArchive(const QString& file) {
    return QStringLiteral("%1 already exists in the archive").arg(file);
}
inline QString indexOutOfBounds() {
    return QStringLiteral("Index out of bounds");
}
inline QString notInArchive() {
    return QStringLiteral("File not found in archive");
}
inline QString cannotCreatePath() {
    return QStringLiteral("Unable to create destination path");
}
inline QString corruptFile(int index) {
    return QStringLiteral("File (%1) is corrupt").arg(index);
}
inline QString failedCrc(int index) {
    return QStringLiteral("File (%1) failed CRC check").arg(index);
}
// Texts of our own for faults the format's texts do not cover.
inline QString unsafeName(int index) {
    return QStringLiteral("File (%1) has a name that would be written outside the destination folder")
        .arg(index);
}
inline QString cannotWrite(const QString& file) {
    return QStringLiteral("Unable to write file (%1)").arg(file);
}
inline QString cannotStore(const QString& file) {
    return QStringLiteral("%1 is too large or its name too long for the archive").arg(file);
}

} // namespace ArchiveText

// Internal failures, turned into the texts above where the operation knows the context.
namespace ArchiveFault {
struct Source {};  // a member's source file could not be read to its end
struct Output {};  // the file being written refused bytes (disk full, size limit, ...)
struct Block {};   // an archive block cannot be read or does not inflate to its size
struct Storage {}; // a member cannot be represented (size or name beyond the format's limits)
} // namespace ArchiveFault
