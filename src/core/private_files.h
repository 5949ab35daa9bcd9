#pragma once

#include <QFileDevice>
#include <QString>

// The user's folders and files are theirs alone: folders 0700 and files 0600, whatever the
// umask says, so other local users cannot read the address book, the layout or the log.
namespace PrivateFiles {

inline constexpr QFileDevice::Permissions fileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Makes the folder, and the missing folders above it, closed to others. An existing folder
// of this user that others may enter (one an earlier version made 0755) is closed as well;
// a symbolic link or another user's folder is left as it is. False when there is no folder
// at the path afterwards or it could not be closed.
bool makeFolder(const QString& path);

// Closes a file opened for writing to others: a QSaveFile before its commit (the file it
// replaces may have been 0644), or a log opened for appending.
bool restrict(QFileDevice& file);

} // namespace PrivateFiles
