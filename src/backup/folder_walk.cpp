/*
 * Walks a folder tree depth first with raw directory streams. Each entry is sorted by kind and is
 * collected, descended into or passed to the refusal callback. A folder's own files are gathered
 * in a local list and appended only after its sub-folders have been walked.
 */
#include "backup/folder_walk.h"

#include "backup/archive_errors.h"
#include "backup/local_files.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FolderWalk {

namespace {

enum class Item { File, Folder, LinkedFolder, Other };

// Trusts d_type when the file system fills it in, and calls fstatat only for links and unknown
// types, which saves a stat for each ordinary entry. A link is examined itself first, then
// followed.
Item itemKind(int folderFd, const dirent& entry) {
    switch (entry.d_type) {
    case DT_REG:
        return Item::File;
    case DT_DIR:
        return Item::Folder;
    case DT_LNK:
    case DT_UNKNOWN:
        break;
    default:
        return Item::Other;
    }
    struct stat info {};
    if (::fstatat(folderFd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return Item::File; // gone meanwhile: opening it will say so
    if (S_ISDIR(info.st_mode))
        return Item::Folder;
    if (!S_ISLNK(info.st_mode))
        return S_ISREG(info.st_mode) ? Item::File : Item::Other;
    // A link to a file stands for the file; a dangling one is reported when it is opened.
    if (::fstatat(folderFd, entry.d_name, &info, 0) != 0 || S_ISREG(info.st_mode))
        return Item::File;
    return S_ISDIR(info.st_mode) ? Item::LinkedFolder : Item::Other;
}

} // namespace

void listFiles(const QString& folder, QStringList& list, const Refusal& refused) {
    // The descriptor is opened apart and handed to fdopendir, so itemKind can use it with fstatat;
    // once fdopendir succeeds, closedir closes it.
    const int fd = ::open(LocalFiles::toLocal(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        refused(folder, ArchiveText::cannotOpenFolder(folder), LocalFiles::errorText(error));
        return;
    }
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    QStringList files;
    for (;;) {
        // readdir returns null both at the end and on an error, so errno is cleared first and only
        // a non-zero errno afterwards means a failure.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0)
                refused(folder, ArchiveText::cannotOpenFolder(folder), LocalFiles::errorText(errno));
            break;
        }
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QString path = prefix + LocalFiles::fromLocal(name);
        switch (itemKind(fd, *entry)) {
        case Item::File:
            files.append(path);
            break;
        case Item::Folder:
            listFiles(path, list, refused);
            break;
        case Item::LinkedFolder:
            // Not entered: it may lead back up and never end.
            refused(path, ArchiveText::cannotOpenFolder(path), QStringLiteral("a link to a folder, not followed"));
            break;
        case Item::Other:
            refused(path, ArchiveText::cannotOpen(path), QStringLiteral("not a regular file"));
            break;
        }
    }
    ::closedir(dir);
    // Appended after the loop, so the files of sub-folders walked during it come before this
    // folder's own files.
    list.append(files);
}

} // namespace FolderWalk
