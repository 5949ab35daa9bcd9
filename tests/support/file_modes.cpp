/*
 * Reads a path's own permission bits through lstat, and swaps the process umask for the life of a
 * scope.
 */
#include "file_modes.h"

#include <QFile>
#include <sys/stat.h>

int permissionBits(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

UmaskScope::UmaskScope(mode_t mask)
    : m_saved(::umask(mask)) {}

UmaskScope::~UmaskScope() {
    ::umask(m_saved);
}
