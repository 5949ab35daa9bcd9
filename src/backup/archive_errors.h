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
// The same with the folder and the system's reason, where they are known.
inline QString cannotCreatePath(const QString& folder, const QString& reason) {
    return cannotCreatePath() + QStringLiteral(" (%1): %2").arg(folder, reason);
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
inline QString cannotOpenFolder(const QString& folder) {
    return QStringLiteral("Unable to open folder (%1)").arg(folder);
}
inline QString tooLarge(const QString& archive, qint64 limit) {
    return QStringLiteral("Unable to write file (%1): the archive would pass the format's size limit of %2 bytes")
        .arg(archive)
        .arg(limit);
}
// The text with the system's reason appended, when there is one.
inline QString withReason(const QString& text, const QString& reason) {
    return reason.isEmpty() ? text : text + QStringLiteral(": ") + reason;
}

} // namespace ArchiveText

// Internal failures, turned into the texts above where the operation knows the context.
namespace ArchiveFault {
struct Source {      // a member's source file could not be read to its end
    QString reason;  // the system's text, when it gave one
};
struct Output {     // the file being written refused bytes (disk full, ...)
    int error = 0;
};
struct TooLarge {}; // the archive would pass its size limit
struct Block {};   // an archive block cannot be read or does not inflate to its size
struct Storage {}; // a member cannot be represented (size or name beyond the format's limits)
} // namespace ArchiveFault
