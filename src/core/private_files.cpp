/*
 * Creates folders and narrows file permissions so that only the owner has access.
 */
#include "private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

bool makeFolder(const QString& path) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // From the top down, so that every folder made here is made closed.
    for (qsizetype at = clean.indexOf(u'/', 1); at != -1; at = clean.indexOf(u'/', at + 1))
        ::mkdir(QFile::encodeName(clean.left(at)).constData(), S_IRWXU);
    // Example: for /home/u/a/b the loop tries /home, /home/u and /home/u/a, then the leaf; mkdir
    // failures on existing folders are ignored, and the checks below decide the result.
    const QByteArray leaf = QFile::encodeName(clean);
    ::mkdir(leaf.constData(), S_IRWXU);

    struct stat st {};
    if (::lstat(leaf.constData(), &st) != 0)
        return false;
    // lstat() does not follow links, so a symbolic link is never S_ISDIR and is left alone; chmod
    // keeps only the owner bits.
    const bool openToOthers =
        S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0;
    if (openToOthers && ::chmod(leaf.constData(), st.st_mode & S_IRWXU) != 0)
        return false;
    return QFileInfo(clean).isDir();
}

bool restrict(QFileDevice& file) {
    return file.setPermissions(fileMode);
}

} // namespace PrivateFiles
