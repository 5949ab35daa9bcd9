#include "backup_sets.h"

#include "core/app_folders.h"
#include "core/record_table_db.h"
#include "core/record_table_schema.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace BackupSets {
namespace {
constexpr int busyTimeoutMs = 5000;

// The contacts' pictures in table order; a relative name is taken in the data folder.
QStringList contactPictures(const QString& dataDir) {
    const QString contacts = QDir(dataDir).filePath(u"Contacts.dat"_s);
    if (!QFileInfo::exists(contacts))
        return {};
    RecordTableDb::Connection db(contacts, RecordTableDb::Connection::Mode::OpenExisting, busyTimeoutMs);
    RecordTableDb::Statement scan(db, u"SELECT Picture FROM "_s + TableSchema::dataTable +
                                          u" ORDER BY \"Record No\""_s);
    QStringList pictures;
    while (scan.step()) {
        const QString picture = scan.column(0).toString();
        if (!picture.isEmpty())
            pictures.append(QDir(dataDir).filePath(picture));
    }
    return pictures;
}

QStringList setFiles(const AppFolders& folders, Set set) {
    const QDir data(folders.dataDir());
    auto inData = [&data](const QStringList& names) {
        QStringList paths;
        for (const QString& name : names)
            paths.append(data.filePath(name));
        return paths;
    };
    switch (set) {
    case Set::Contacts:
        // The sync state goes with the contacts it describes.
        return inData({u"Contacts.idx"_s, u"Contacts.dat"_s, u"Contacts.blb"_s, u"Nopicture.jpg"_s, u"Sync.dat"_s}) +
               contactPictures(folders.dataDir());
    case Set::Diary:
        return inData({u"Entries.dat"_s});
    case Set::Parameters:
        return inData({u"Cities.dat"_s, u"Cities.idx"_s, u"Countries.dat"_s, u"Countries.idx"_s,
                       u"BloodTypes.dat"_s, u"BloodTypes.idx"_s, u"Categories.dat"_s, u"Categories.idx"_s,
                       u"Interests.dat"_s, u"Interests.idx"_s});
    case Set::ConfFile:
        return {folders.layoutIniPath()};
    }
    return {};
}
} // namespace

QList<Set> allSets() {
    return {Set::Contacts, Set::Diary, Set::Parameters, Set::ConfFile};
}

QStringList files(const AppFolders& folders, const QList<Set>& sets) {
    QStringList list;
    for (Set set : allSets()) {
        if (!sets.contains(set))
            continue;
        // The companion files of the old table engine never exist here; they are passed over
        // quietly, as is a picture whose file is gone. Anything else that exists is listed, so
        // the archive names what it could not read.
        for (const QString& file : setFiles(folders, set)) {
            if (QFileInfo::exists(file))
                list.append(file);
        }
    }
    return list;
}

QString safetyCopyPath(const AppFolders& folders) {
    return folders.userDir() + safetyCopyName;
}

} // namespace BackupSets
