#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// How file names become entry keys and stored paths, and how stored names become places on
// disk. Stored paths use backslashes; names read from an archive are outside input.
namespace ArchivePaths {

// The file name after the last "/" or "\".
QString fileNameOf(const QString& name);
// The name's folder text up to its last separator, in backslash form; with stripDrive,
// everything up to and including the first ":" is removed.
QString folderOf(const QString& name, bool stripDrive);
// The key a caller's name stands for: folderOf plus the file name.
inline QString keyOf(const QString& name, bool stripDrive) {
    return folderOf(name, stripDrive) + fileNameOf(name);
}
// The stored path of a file being added: its absolute folder with a trailing backslash.
QString storedFolderOf(const QString& file);
// Keys compare without regard to ASCII letter case.
bool sameKey(const QString& a, const QString& b);
// The key with ASCII letters in lower case, for looking keys up in a set.
QString foldedKey(const QString& key);

// A stored file name that names one file inside a folder: not empty, ".", "..", and
// without separators or NUL.
bool isSafeFileName(const QString& name);
// The folders of a stored path, or nullopt when one of them climbs up ("..") or holds NUL.
std::optional<QStringList> pathComponents(const QString& storedPath);

// A destination folder text with "/" separators, repeated separators reduced to one and
// no trailing separator.
QString cleanFolder(const QString& folder);
} // namespace ArchivePaths
