#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Lists the files beneath a folder in the order the system gives them: a sub-folder's files
// are appended as soon as it has been walked, the folder's own files once it is done. Only
// regular files (or links to them) are listed; whatever cannot be listed or is no file goes
// to refused with a message and the reason, so nothing beneath the folder is passed over
// without a word.
namespace FolderWalk {

using Refusal = std::function<void(const QString& path, const QString& message, const QString& reason)>;

void listFiles(const QString& folder, QStringList& list, const Refusal& refused);

} // namespace FolderWalk
