/*
 * Turns caller names into entry keys and stored folders, and checks names read from an archive
 * before they become places on disk. Both "/" and "\" count as separators everywhere. Key
 * comparison folds only ASCII letters.
 */
#include "backup/archive_paths.h"

#include <QDir>
#include <QFileInfo>

namespace ArchivePaths {

namespace {

bool isSeparator(QChar c) {
    return c == u'/' || c == u'\\';
}

qsizetype lastSeparator(const QString& name) {
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        if (isSeparator(name[i]))
            return i;
    }
    return -1;
}

QChar asciiLower(QChar c) {
    // Only A-Z are shifted by 32, so non-ASCII letters that differ in case make different keys.
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
}

} // namespace

QString fileNameOf(const QString& name) {
    // With no separator, lastSeparator is -1 and the whole name is returned.
    return name.mid(lastSeparator(name) + 1);
}

QString folderOf(const QString& name, bool stripDrive) {
    // The trailing separator is kept. "C:/a/b.txt" gives "C:/a/", then "C:\a\", and "\a\" with
    // stripDrive.
    QString folder = name.left(lastSeparator(name) + 1);
    folder.replace(u'/', u'\\');
    if (stripDrive)
        folder.remove(0, folder.indexOf(u':') + 1);
    return folder;
}

QString storedFolderOf(const QString& file) {
    // cleanPath drops the trailing slash, so one is appended to keep the last folder before
    // folderOf cuts at its last separator.
    return folderOf(QDir::cleanPath(QFileInfo(file).absolutePath()) + u'/', true);
}

bool sameKey(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

QString foldedKey(const QString& key) {
    QString folded = key;
    for (QChar& c : folded)
        c = asciiLower(c);
    return folded;
}

bool isSafeFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

std::optional<QStringList> pathComponents(const QString& storedPath) {
    QStringList components;
    QString part;
    const auto take = [&] {
        // Empty parts from leading or doubled separators, and "." parts, are dropped. "\a\\.\b"
        // gives ["a", "b"].
        if (!part.isEmpty() && part != QLatin1String("."))
            components.append(part);
        part.clear();
    };
    for (const QChar c : storedPath) {
        if (isSeparator(c))
            take();
        else
            part.append(c);
    }
    take();
    // The check runs after splitting, so a ".." anywhere, as in "a\..\b", refuses the whole path.
    if (components.contains(QLatin1String("..")) || storedPath.contains(QChar(0)))
        return std::nullopt;
    return components;
}

QString cleanFolder(const QString& folder) {
    QString clean;
    clean.reserve(folder.size());
    for (const QChar c : folder) {
        if (!isSeparator(c))
            clean.append(c);
        else if (!clean.endsWith(u'/'))
            clean.append(u'/');
    }
    // A lone "/" is kept so a root destination stays non-empty.
    if (clean.size() > 1 && clean.endsWith(u'/'))
        clean.chop(1);
    return clean;
}

} // namespace ArchivePaths
