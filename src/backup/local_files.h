#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// File names as the system has them are bytes. A name that is not valid UTF-8 still has to
// be opened, stored and reported, so its stray bytes are kept in the text as lone surrogates
// U+DC80..U+DCFF (the scheme Python calls surrogateescape) and turned back on the way out.
// The file operations here take such names.
namespace LocalFiles {

QString fromLocal(const QByteArray& bytes);
QByteArray toLocal(const QString& name);
inline QString fromLocal(const char* bytes) {
    return fromLocal(QByteArray(bytes));
}

// The system's text for an errno value, such as "Permission denied".
QString errorText(int error);

enum class Kind { Missing, File, Folder, Other };
// What the name leads to, following symbolic links.
Kind kindOf(const QString& name);
// The file's size in bytes, 0 when it cannot be read.
qint64 sizeOf(const QString& name);
// Whether there is anything by that name, a dangling symbolic link included.
bool exists(const QString& name);
// Whether the name is itself a symbolic link.
bool isLink(const QString& name);
// The name with every symbolic link resolved; the name itself when that fails.
QString resolved(const QString& name);
// Opens a regular file for reading (others may still read and write it). Returns an empty
// text, or why it failed ("Permission denied", "not a regular file").
QString openForReading(QFile& file, const QString& name);

} // namespace LocalFiles
