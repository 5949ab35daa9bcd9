#pragma once

#include <QString>
#include <sys/types.h>

// The permission bits (such as 0600) of the file or folder itself, a symbolic link not
// followed; -1 when there is nothing at the path.
int permissionBits(const QString& path);

// Sets the process's umask while it lives: a test of the modes the program gives its files
// runs under the usual 022, so a mode that only the umask made private would show.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask);
    ~UmaskScope();
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t m_saved;
};
