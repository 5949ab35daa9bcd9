/*
 * Prepares and vets the folders that extracted files land in. The constructor creates the
 * destination with every parent, records its resolved path and clears leftover temporary files
 * there. folderFor then walks an entry's stored folder names one prefix at a time, creating each
 * missing folder and vetting each existing one with checkExisting. Prefixes that passed go into
 * m_ready, so later entries under the same folders skip the system calls.
 */
#include "backup/destination_folders.h"

#include "backup/archive_errors.h"
#include "backup/archive_paths.h"
#include "backup/local_files.h"
#include "backup/temporary_files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace {

[[noreturn]] void cannotCreate(const QByteArray& folder, int error) {
    throw AppError(ArchiveText::cannotCreatePath(LocalFiles::fromLocal(folder), LocalFiles::errorText(error)));
}

bool isFolder(const QByteArray& path) {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A root of "/" is handled apart because appending '/' would give "//", which no resolved path
// starts with. Otherwise the trailing slash keeps "/a/bc" from counting as inside "/a/b".
bool isInside(const QByteArray& path, const QByteArray& root) {
    if (root == "/")
        return path.startsWith('/');
    return path == root || path.startsWith(QByteArray(root + '/'));
}

QByteArray canonical(const QByteArray& path) {
    char buffer[PATH_MAX];
    return ::realpath(path.constData(), buffer) ? QByteArray(buffer) : QByteArray();
}

} // namespace

DestinationFolders::DestinationFolders(const QString& root)
    : m_root(ArchivePaths::cleanFolder(root)) {
    if (m_root.isEmpty() || m_root.contains(QChar(0)))
        throw AppError(ArchiveText::cannotCreatePath());
    const QByteArray local = LocalFiles::toLocal(m_root);
    int error = 0;
    // Tries each parent in turn, skipping the leading slash: for "/x/y/z" it makes "/x", then
    // "/x/y". An error is only remembered, since the final check alone decides whether the
    // destination is usable.
    for (qsizetype slash = local.indexOf('/', 1); slash >= 0; slash = local.indexOf('/', slash + 1)) {
        if (::mkdir(local.left(slash).constData(), 0777) != 0 && errno != EEXIST)
            error = errno;
    }
    if (::mkdir(local.constData(), 0777) != 0 && errno != EEXIST)
        error = errno;
    // The resolved root is what every existing link is compared with later; an empty result means
    // realpath failed, and it is reported with the last mkdir error, or ENOTDIR.
    m_canonicalRoot = canonical(local);
    if (!isFolder(local) || m_canonicalRoot.isEmpty())
        cannotCreate(local, error ? error : ENOTDIR);
    TemporaryFiles::removeStale(local);
}

void DestinationFolders::checkExisting(const QByteArray& path, int index) {
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        cannotCreate(path, errno);
    // A link is accepted only when it resolves inside the resolved root. A dangling link passes
    // the first test but then fails isFolder and is reported as not a folder.
    if (S_ISLNK(info.st_mode)) {
        const QByteArray target = canonical(path);
        if (!target.isEmpty() && !isInside(target, m_canonicalRoot))
            throw AppError(ArchiveText::unsafeName(index));
        if (!isFolder(path))
            cannotCreate(path, ENOTDIR);
    } else if (!S_ISDIR(info.st_mode)) {
        cannotCreate(path, ENOTDIR);
    }
    TemporaryFiles::removeStale(path);
}

QString DestinationFolders::folderFor(const QStringList& components, int index) {
    const QString relative = components.join(u'/');
    if (components.isEmpty())
        return m_root;
    const QString folder = m_root + u'/' + relative;
    if (m_ready.contains(relative))
        return folder;
    QString prefix;
    for (const QString& component : components) {
        prefix += prefix.isEmpty() ? component : u'/' + component;
        if (m_ready.contains(prefix))
            continue;
        const QByteArray path = LocalFiles::toLocal(m_root + u'/' + prefix);
        // A successful mkdir means this run made a real folder, which needs no further check;
        // EEXIST means something was already there and must be vetted.
        if (::mkdir(path.constData(), 0777) != 0) {
            if (errno != EEXIST)
                cannotCreate(path, errno);
            checkExisting(path, index);
        }
        m_ready.insert(prefix);
    }
    return folder;
}
