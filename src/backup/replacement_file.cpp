#include "backup/replacement_file.h"

#include "backup/archive_errors.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t defaultMode() {
    static const mode_t mode = [] {
        const mode_t mask = umask(0);
        umask(mask);
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

void syncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

ReplacementFile::ReplacementFile(const QString& target)
    : m_target(target) {
    const QString folder = QFileInfo(target).absolutePath();
    m_tempPath = QFile::encodeName(folder + QStringLiteral("/ZLBXXXXXX"));
    m_fd = ::mkostemp(m_tempPath.data(), O_CLOEXEC);
    if (m_fd < 0)
        throw ArchiveFault::Output();
}

ReplacementFile::~ReplacementFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_tempPath.constData());
    }
}

void ReplacementFile::write(const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw ArchiveFault::Output();
        data += written;
        size -= written;
        m_size += written;
    }
}

void ReplacementFile::truncate(qint64 size) {
    if (::ftruncate(m_fd, off_t(size)) != 0 || ::lseek(m_fd, off_t(size), SEEK_SET) != off_t(size))
        throw ArchiveFault::Output();
    m_size = size;
}

void ReplacementFile::commit(Durability durability) {
    const QByteArray target = QFile::encodeName(m_target);
    struct stat existing {};
    const mode_t mode = ::stat(target.constData(), &existing) == 0 ? existing.st_mode & 07777 : defaultMode();
    if (::fchmod(m_fd, mode) != 0)
        throw ArchiveFault::Output();
    if (durability == Durability::Synced && ::fsync(m_fd) != 0)
        throw ArchiveFault::Output();
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 || ::rename(m_tempPath.constData(), target.constData()) != 0) {
        ::unlink(m_tempPath.constData());
        throw ArchiveFault::Output();
    }
    if (durability == Durability::Synced)
        syncFolder(QFile::encodeName(QFileInfo(m_target).absolutePath()));
}
