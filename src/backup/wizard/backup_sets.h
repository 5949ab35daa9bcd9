#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class AppFolders;

// The files a backup holds, set by set, in the order they go into the archive: the contacts
// with their pictures, the diary, the parameter tables and the layout file (which carries
// the Quick Note).
namespace BackupSets {

enum class Set { Contacts, Diary, Parameters, ConfFile };

inline const QString layoutFileName = QStringLiteral("Quillory.ini");
inline const QString safetyCopyName = QStringLiteral("Datas.bak");

QList<Set> allSets();

// Full paths of the sets' files that exist, in archive order. A picture named by a contact
// is listed for every contact naming it. A contact table that cannot be read raises AppError.
QStringList files(const AppFolders& folders, const QList<Set>& sets);

// The safety copy written before a restore, beside the user's files.
QString safetyCopyPath(const AppFolders& folders);

} // namespace BackupSets
