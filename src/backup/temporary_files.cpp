/*
 * Keeps a fixed table of temporary file paths that a signal handler can delete, and removes such
 * files left by runs that ended without cleaning up. remember claims a free slot by
 * compare-exchange, copies the path and marks it Named; forget frees it; removeOnSignals installs
 * the handler; removeStale deletes pattern-named files that no live writer holds locked.
 */
#include "backup/temporary_files.h"

#include <array>
#include <atomic>
#include <cctype>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TemporaryFiles {

namespace {

// Claimed reserves a slot while its path is being copied; the handler reads only Named slots, so
// it never sees a half-written path.
enum SlotState : int { Free, Claimed, Named };

// Fixed storage the signal handler may read without allocating or locking.
struct Slot {
    std::atomic<int> state{Free};
    char path[PATH_MAX]{};
};
std::array<Slot, 32> remembered;

// Unlinks every Named path, then restores the default action and raises the signal again, so the
// process ends as that signal would end it.
void removeNamed(int signal) {
    for (Slot& slot : remembered) {
        if (slot.state.load() == Named)
            ::unlink(slot.path);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

int remember(const QByteArray& path) {
    // A path too long for the slot buffer gets -1 and is not removed on a signal; forget ignores
    // -1.
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < int(remembered.size()); ++i) {
        int expected = Free;
        if (remembered[i].state.compare_exchange_strong(expected, Claimed)) {
            std::memcpy(remembered[i].path, path.constData(), size_t(path.size()) + 1);
            remembered[i].state.store(Named);
            return i;
        }
    }
    return -1;
}

void forget(int slot) {
    if (slot >= 0)
        remembered[size_t(slot)].state.store(Free);
}

void removeOnSignals() {
    struct sigaction action {};
    action.sa_handler = &removeNamed;
    sigemptyset(&action.sa_mask);
    // The three signals are blocked while the handler runs, so a second one cannot interrupt the
    // removal.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&action.sa_mask, signal);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

bool isTemporaryName(const char* name) {
    // Accepts exactly "ZLB" followed by six letters or digits, nine characters in all.
    if (std::strncmp(name, "ZLB", 3) != 0 || std::strlen(name) != 9)
        return false;
    for (int i = 3; i < 9; ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

void removeStale(const QByteArray& folder) {
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return;
    DIR* dir = ::fdopendir(folderFd);
    if (!dir) {
        ::close(folderFd);
        return;
    }
    while (const dirent* item = ::readdir(dir)) {
        if (!isTemporaryName(item->d_name))
            continue;
        // O_NOFOLLOW keeps a link with such a name from being followed, and O_NONBLOCK keeps a
        // named pipe from stalling the open.
        const int fd = ::openat(folderFd, item->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        // A writer holds its lock for as long as the file has its name; no lock, no writer.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folderFd, item->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace TemporaryFiles
