/*
 * Implements ReplacementFile with POSIX calls. The constructor opens an unnamed O_TMPFILE in the
 * target's folder, or falls back to a mkostemp name registered with TemporaryFiles, and takes an
 * exclusive flock. write and truncate keep m_size in step with the file offset. commit sets
 * permissions, may sync, names an unnamed file, renames it over the target and closes it; the
 * destructor acts only when commit has not taken the descriptor.
 */
#include "backup/replacement_file.h"

#include "backup/archive_errors.h"
#include "backup/local_files.h"
#include "backup/temporary_files.h"

#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t defaultMode() {
    static const mode_t mode = [] {
        // The umask can only be read by setting it, so it is set to 0 and restored at once; this
        // runs once per process. A umask of 022 gives 0644.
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

// "archive.zlb" gives ".", "/a" gives "/", "/a/b/c" gives "/a/b".
QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

[[noreturn]] void fail(int error = errno) {
    throw ArchiveFault::Output{error};
}

QByteArray temporaryPattern(const QByteArray& folder) {
    // mkostemp replaces the six X's and giveName fills the same places; removeStale recognizes
    // names of this shape.
    return folder + "/ZLBXXXXXX";
}

} // namespace

ReplacementFile::ReplacementFile(const QString& target, Naming naming)
    : m_target(LocalFiles::toLocal(target))
    , m_folder(folderOf(m_target)) {
    if (naming == Naming::UnnamedWherePossible)
        m_fd = ::open(m_folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        // No unnamed files here (a FAT stick, a network share): a named one, remembered so
        // that a signal removes it.
        m_tempPath = temporaryPattern(m_folder);
        m_fd = ::mkostemp(m_tempPath.data(), O_CLOEXEC);
        if (m_fd < 0)
            fail();
        m_slot = TemporaryFiles::remember(m_tempPath);
    }
    // Held while the file exists, so a later run can tell a live file from one left by a kill.
    ::flock(m_fd, LOCK_EX);
}

ReplacementFile::~ReplacementFile() {
    if (m_fd < 0)
        return;
    dropName();
    ::close(m_fd);
}

void ReplacementFile::dropName() {
    if (m_tempPath.isEmpty())
        return;
    ::unlink(m_tempPath.constData());
    TemporaryFiles::forget(m_slot);
    m_slot = -1;
    m_tempPath.clear();
}

void ReplacementFile::write(const char* data, qint64 size) {
    while (size > 0) {
        // write may take only part, so the loop continues from where it stopped; EINTR is retried,
        // and zero bytes written is reported as ENOSPC so the loop cannot spin.
        const ssize_t written = ::write(m_fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            fail();
        if (written == 0)
            fail(ENOSPC);
        data += written;
        size -= written;
        m_size += written;
    }
}

void ReplacementFile::truncate(qint64 size) {
    // The offset is moved as well, since ftruncate leaves it where it was and the next write would
    // land beyond the new end.
    if (::ftruncate(m_fd, off_t(size)) != 0 || ::lseek(m_fd, off_t(size), SEEK_SET) != off_t(size))
        fail();
    m_size = size;
}

// Links the unnamed file in under a temporary name beside the target; rename needs a name.
void ReplacementFile::giveName() {
    // Linking the /proc/self/fd entry with AT_SYMLINK_FOLLOW links the file behind the descriptor
    // itself, not the entry.
    const QByteArray fdPath = "/proc/self/fd/" + QByteArray::number(m_fd);
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray path = temporaryPattern(m_folder);
        for (qsizetype i = path.size() - 6; i < path.size(); ++i)
            path[i] = Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)];
        // The slot is taken before linkat, so the name never exists without being registered for
        // removal on a signal.
        m_slot = TemporaryFiles::remember(path);
        if (::linkat(AT_FDCWD, fdPath.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0) {
            m_tempPath = path;
            return;
        }
        const int error = errno;
        TemporaryFiles::forget(m_slot);
        m_slot = -1;
        // EEXIST means the random name is taken, so another is tried, up to 100 times; any other
        // error ends it at once.
        if (error != EEXIST)
            fail(error);
    }
    fail(EEXIST);
}

void ReplacementFile::commit(Durability durability) {
    struct stat existing {};
    // An existing target's bits, special ones included, carry over; a new target gets 0666 minus
    // the umask.
    const mode_t mode = ::stat(m_target.constData(), &existing) == 0 ? existing.st_mode & 07777 : defaultMode();
    if (::fchmod(m_fd, mode) != 0)
        fail();
    if (durability == Durability::Synced && ::fsync(m_fd) != 0)
        fail();
    if (m_tempPath.isEmpty())
        giveName();
    if (::rename(m_tempPath.constData(), m_target.constData()) != 0)
        fail();
    // After rename the temporary name is gone, so the slot is freed and the path cleared, keeping
    // the destructor from unlinking anything.
    TemporaryFiles::forget(m_slot);
    m_slot = -1;
    m_tempPath.clear();
    const int fd = m_fd;
    // m_fd is reset before close, so a throw from a failed close leaves the destructor nothing to
    // do.
    m_fd = -1;
    if (::close(fd) != 0)
        fail();
    if (durability == Durability::Synced)
        syncFolder(m_folder);
}
