#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace RecordTableDb {
class Connection;
}

// The stored shape of a record table: its fields in order and its named indexes. A table
// file carries its own schema, so opening a file by name gives its fields and indexes.
enum class FieldType { Text, Memo, Boolean, Integer, SmallInt, Date, AutoInc };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0; // characters, for Text only

    bool isText() const { return type == FieldType::Text || type == FieldType::Memo; }
};

struct IndexDef {
    QString name;
    QStringList fields;
    bool primary = false;
    bool unique = false;
    bool caseInsensitive = false;
};

class TableSchema {
public:
    TableSchema() = default;
    TableSchema(std::vector<FieldDef> fields, std::vector<IndexDef> indexes);

    const std::vector<FieldDef>& fields() const { return m_fields; }
    const std::vector<IndexDef>& indexes() const { return m_indexes; }

    // Position of a field by name without regard to case; -1 when there is none.
    int fieldIndex(const QString& name) const;
    // The index of that name without regard to case; "" is the primary index, which is
    // nullptr for a table without one (rows then stay in the order they were added).
    const IndexDef* index(const QString& name) const;
    int autoIncField() const; // -1 without one
    // Whether a field orders case-insensitively somewhere, and so keeps a sort key column.
    bool hasSortKey(int field) const;
    QString sortKeyColumn(int field) const;
    // A prefix search reads a field's sort key and its text together from an index of their
    // own, never from the rows. The statements making those the file lacks (tables written
    // before these indexes existed get them when opened).
    QStringList missingPrefixIndexes(RecordTableDb::Connection& db) const;

    // Writes a new empty table file at path; refuses to replace an existing file.
    void createFile(const QString& path) const;
    static TableSchema load(RecordTableDb::Connection& db);

    static const QString dataTable; // the SQLite table holding the records

private:
    void createIn(RecordTableDb::Connection& db) const;

    std::vector<FieldDef> m_fields;
    std::vector<IndexDef> m_indexes;
};
