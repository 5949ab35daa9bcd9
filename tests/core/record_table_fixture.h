/*
 * Builds two table files in a temporary folder from fixed schemas, a people table and a groups
 * table, and hands out RecordTable objects opened on them. Static helpers append rows, list names
 * in the active order and hash a file's bytes. The constructor creates both files before anything
 * else, so open() can be called at once. Each call to open() returns a new table of its own on the
 * same folder. The folder and its files last as long as the fixture.
 */
#pragma once

#include "core/record_table.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

// A folder with a small "People.dat" table: every field type, a case-insensitive index on
// Name, a unique index on Code, and a 16-bit link field for master/detail.
class RecordTableFixture {
public:
    // Each index entry gives a name, its key fields in order, then three flags. By the class
    // comment, ByCode's second flag is the unique one and ByName's third flag is the
    // case-insensitive one. ByGroup keys on GroupKey first and then Name.
    static TableSchema peopleSchema() {
        return TableSchema({{QStringLiteral("Id"), FieldType::AutoInc, 0},
                            {QStringLiteral("Name"), FieldType::Text, 10},
                            {QStringLiteral("City"), FieldType::Text, 20},
                            {QStringLiteral("Code"), FieldType::Text, 8},
                            {QStringLiteral("Active"), FieldType::Boolean, 0},
                            {QStringLiteral("Score"), FieldType::Integer, 0},
                            {QStringLiteral("GroupKey"), FieldType::SmallInt, 0},
                            {QStringLiteral("Born"), FieldType::Date, 0},
                            {QStringLiteral("Notes"), FieldType::Memo, 0}},
                           {{QStringLiteral("PeopleIndex1"), {QStringLiteral("Id")}, true, true, false},
                            {QStringLiteral("ByName"), {QStringLiteral("Name")}, false, false, true},
                            {QStringLiteral("ByCode"), {QStringLiteral("Code")}, false, true, false},
                            {QStringLiteral("ByGroup"),
                             {QStringLiteral("GroupKey"), QStringLiteral("Name")},
                             false,
                             false,
                             true}});
    }

    // GroupKey is the auto-increment key here and a SmallInt field in People, which is what lets
    // the two tables pair up as master and detail.
    static TableSchema groupsSchema() {
        return TableSchema(
            {{QStringLiteral("GroupKey"), FieldType::AutoInc, 0},
             {QStringLiteral("Title"), FieldType::Text, 20}},
            {{QStringLiteral("GroupsIndex1"), {QStringLiteral("GroupKey")}, true, true, false}});
    }

    // Both files exist before any table is opened, so every test starts from the same empty
    // tables.
    RecordTableFixture() {
        peopleSchema().createFile(path(QStringLiteral("People.dat")));
        groupsSchema().createFile(path(QStringLiteral("Groups.dat")));
    }

    QString folder() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The table is named by file name inside the fixture folder. What open() reports is not looked
    // at here, so a test sees any failure only through the returned table.
    std::unique_ptr<RecordTable> open(const QString& name = QStringLiteral("People.dat")) const {
        auto table = std::make_unique<RecordTable>();
        table->setDatabaseName(folder());
        table->setTableName(name);
        table->open();
        return table;
    }

    // Appends people by name (and optional city), in the order given.
    static void add(RecordTable& table, const QStringList& names, const QString& city = QString()) {
        for (const QString& name : names) {
            // Every name goes through the same insert, set, post cycle, so rows are stored in the
            // order given. An empty city leaves City as insert left it.
            table.insert();
            table.setText(QStringLiteral("Name"), name);
            if (!city.isEmpty())
                table.setText(QStringLiteral("City"), city);
            table.post();
        }
    }

    // The visible names in the active order, read by a scan.
    static QStringList names(RecordTable& table) {
        QStringList result;
        // The guard lives until the function returns, so it stays in place for every step of the
        // scan.
        const RecordTable::ControlsDisabled quiet(table);
        for (table.first(); !table.eof(); table.next())
            result << table.text(QStringLiteral("Name"));
        return result;
    }

    // An unreadable or missing file gives an empty array, which never equals a 32-byte SHA-256
    // digest of a readable file.
    static QByteArray fileHash(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

private:
    QTemporaryDir m_dir;
};
