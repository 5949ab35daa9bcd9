#pragma once

#include "contacts/contact_tables.h"
#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QMap>

// A fresh home with an empty address book, and the contacts in it as texts by field name
// (dates "MM.DD.YYYY"), read through the record tables as the windows read them.
class AddressBook {
public:
    AddressBook() { ContactTables::ensureDataFolder(m_home.folders()); }

    QString dataDir() const { return m_home.folders().dataDir(); }
    const TempHome& home() const { return m_home; }

    QList<QMap<QString, QString>> contacts() const {
        QList<QMap<QString, QString>> result;
        auto table = ContactTables::openContacts(dataDir());
        for (table->first(); !table->eof(); table->next()) {
            QMap<QString, QString> contact;
            for (const FieldDef& field : table->schema().fields()) {
                if (field.type != FieldType::AutoInc)
                    contact.insert(field.name, table->text(field.name));
            }
            result << contact;
        }
        return result;
    }

    // The files of the data folder besides the tables and the placeholder.
    QStringList pictures() const {
        QStringList files = QDir(dataDir()).entryList(QDir::Files, QDir::Name);
        files.removeIf([](const QString& name) {
            return name.endsWith(QStringLiteral(".dat")) || name == ContactTables::noPictureFile;
        });
        return files;
    }

    static QByteArray fileBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QString sample(const QString& name) {
        return QStringLiteral(QUILLORY_TEST_DATA_DIR "/vcard/") + name;
    }

private:
    TempHome m_home;
};
