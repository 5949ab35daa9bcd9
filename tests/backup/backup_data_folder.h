#pragma once

#include "backup/tzlb_archive.h"
#include "core/app_error.h"
#include "core/app_folders.h"
#include "core/record_table_db.h"
#include "core/record_table_schema.h"
#include "file_contents.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>

// The names of an archive's members, in archive order.
inline QStringList memberNames(const QString& archiveName) {
    TZLBArchive archive;
    archive.OpenArchive(archiveName);
    QStringList names;
    for (int i = 0; i < archive.FileCount(); ++i)
        names.append(archive.GetFileEntry(i).fileName());
    return names;
}

// A data folder as the program leaves it: the contact table with pictures named in its
// records (two contacts sharing one), the placeholder picture, the diary archive, the
// parameter tables and the layout file beside them.
struct BackupDataFolder {
    const AppFolders& folders;

    QString data(const QString& name) const { return QDir(folders.dataDir()).filePath(name); }

    // Only the columns the backup reads, in the table file's own form.
    void writeContacts(const QStringList& pictures) const {
        QDir().mkpath(folders.dataDir());
        RecordTableDb::Connection db(data(QStringLiteral("Contacts.dat")),
                                     RecordTableDb::Connection::Mode::Create, 1000);
        RecordTableDb::Statement(db,
                                 QStringLiteral("CREATE TABLE ") + TableSchema::dataTable +
                                     QStringLiteral(" (\"Record No\" INTEGER PRIMARY KEY, FirstName TEXT, "
                                                    "Picture TEXT)"))
            .run();
        RecordTableDb::Statement insert(db, QStringLiteral("INSERT INTO ") + TableSchema::dataTable +
                                                QStringLiteral(" (FirstName, Picture) VALUES (?1, ?2)"));
        for (const QString& picture : pictures) {
            insert.bind(1, QStringLiteral("Contact"));
            insert.bind(2, picture);
            insert.run();
        }
    }

    void fill() const {
        writeFile(data(QStringLiteral("Nopicture.jpg")), "placeholder picture");
        writeFile(data(QStringLiteral("Sync.dat")), randomBytes(1500));
        writeFile(data(QStringLiteral("shared.jpg")), QByteArray(70000, 'S'));
        writeFile(data(QStringLiteral("own.jpg")), randomBytes(5000));
        writeContacts({data(QStringLiteral("shared.jpg")), QString(), QStringLiteral("own.jpg"),
                       data(QStringLiteral("shared.jpg")), data(QStringLiteral("gone.jpg"))});
        writeFile(data(QStringLiteral("Entries.dat")), randomBytes(3000));
        for (const char* table : {"Cities", "Countries", "BloodTypes", "Categories", "Interests"})
            writeFile(data(QString::fromLatin1(table) + QStringLiteral(".dat")),
                      QByteArray("table ") + table + QByteArray(2000, '.'));
        writeFile(folders.layoutIniPath(),
                  "[TFrmQuickNote.QuickNoteMemo_Lines]\nCount=2\nItem0=\"  blanks \"\nItem1=a = b; c\n");
    }

    static QByteArray randomBytes(int size) {
        QByteArray bytes(size, Qt::Uninitialized);
        quint32 state = 2463534242u;
        for (char& byte : bytes) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            byte = char(state);
        }
        return bytes;
    }

    // Every file of the data folder and the layout file, by name, with its bytes.
    QMap<QString, QByteArray> snapshot() const {
        QMap<QString, QByteArray> files;
        QDirIterator it(folders.dataDir(), QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(it.fileName(), readFile(path));
        }
        files.insert(QStringLiteral("(layout)"), readFile(folders.layoutIniPath()));
        return files;
    }

    void empty() const {
        QDir(folders.dataDir()).removeRecursively();
        QFile::remove(folders.layoutIniPath());
    }
};
