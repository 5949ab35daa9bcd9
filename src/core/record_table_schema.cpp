/*
 * Describes a record table's fields and indexes, checks that every index names a known field, and
 * writes or reads that description in SQLite. createFile builds a new database in memory through
 * createIn, which fills three metadata tables, the records table and its SQLite indexes. It then
 * writes the serialized image to a temporary file and renames it into place. load reads the
 * metadata tables back in position order and rebuilds the schema. hasSortKey decides, both at
 * creation and afterwards, which text fields carry an extra BLOB sort key column.
 */
#include "record_table_schema.h"

#include "app_error.h"
#include "private_files.h"
#include "record_table_collation.h"
#include "record_table_db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <array>
#include <sqlite3.h>
#include <unistd.h>

using RecordTableDb::Connection;
using RecordTableDb::quoted;
using RecordTableDb::Statement;

const QString TableSchema::dataTable = QStringLiteral("records");

namespace {

// Pairs each field type with the name stored in the fields table and the SQLite column type used
// for its column; Boolean and SmallInt share INTEGER, and Date is stored as TEXT.
struct TypeName {
    FieldType type;
    const char* name;
    const char* sqlType;
};
constexpr std::array<TypeName, 7> typeNames{{
    {FieldType::Text, "text", "TEXT"},
    {FieldType::Memo, "memo", "TEXT"},
    {FieldType::Boolean, "boolean", "INTEGER"},
    {FieldType::Integer, "integer", "INTEGER"},
    {FieldType::SmallInt, "smallint", "INTEGER"},
    {FieldType::Date, "date", "TEXT"},
    {FieldType::AutoInc, "autoinc", "INTEGER"},
}};

// Linear lookup in typeNames; a type not in the table falls back to the first entry, the text one.
const TypeName& typeName(FieldType type) {
    for (const TypeName& t : typeNames) {
        if (t.type == type)
            return t;
    }
    return typeNames[0];
}

// Maps a stored type name back to its FieldType by exact, case-sensitive comparison; any other
// name makes loading fail with the file's path in the message.
FieldType typeFromName(const QString& name, const QString& path) {
    for (const TypeName& t : typeNames) {
        if (name == QLatin1String(t.name))
            return t.type;
    }
    throw AppError(QStringLiteral("\"%1\" is not a table file: unknown field type \"%2\".").arg(path, name));
}

// Encodes the three flags as a comma-separated list in a fixed order, for example
// "primary,caseinsensitive"; an index with no flags gets the empty string. load splits this on
// commas and looks for each word.
QString indexOptions(const IndexDef& index) {
    QStringList options;
    if (index.primary)
        options << QStringLiteral("primary");
    if (index.unique)
        options << QStringLiteral("unique");
    if (index.caseInsensitive)
        options << QStringLiteral("caseinsensitive");
    return options.join(QLatin1Char(','));
}

} // namespace

// Rejects an index that names a field missing from fields, matching names without case as
// fieldIndex does; load turns the thrown error into a not-a-table-file message.
TableSchema::TableSchema(std::vector<FieldDef> fields, std::vector<IndexDef> indexes)
    : m_fields(std::move(fields))
    , m_indexes(std::move(indexes)) {
    for (const IndexDef& index : m_indexes) {
        for (const QString& field : index.fields) {
            if (fieldIndex(field) < 0)
                throw AppError(
                    QStringLiteral("Index \"%1\" names the unknown field \"%2\".").arg(index.name, field));
        }
    }
}

// Linear scan: with two fields whose names differ only in case, the first one is returned.
int TableSchema::fieldIndex(const QString& name) const {
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// An empty name selects the first index flagged primary and yields nullptr when there is none; a
// non-empty name that matches no index throws instead.
const IndexDef* TableSchema::index(const QString& name) const {
    for (const IndexDef& index : m_indexes) {
        if (name.isEmpty() ? index.primary : index.name.compare(name, Qt::CaseInsensitive) == 0)
            return &index;
    }
    if (!name.isEmpty())
        throw AppError(QStringLiteral("Index \"%1\" does not exist.").arg(name));
    return nullptr;
}

// The first AutoInc field's position. createIn makes that column INTEGER PRIMARY KEY
// AUTOINCREMENT, so its values are the rowids.
int TableSchema::autoIncField() const {
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].type == FieldType::AutoInc)
            return int(i);
    }
    return -1;
}

// True only for a Text or Memo field listed anywhere in a case-insensitive index whose first field
// exists. createIn, storedRow and the query code all ask this, so changing the rule changes which
// columns a file must contain.
bool TableSchema::hasSortKey(int field) const {
    if (!m_fields[size_t(field)].isText())
        return false;
    for (const IndexDef& index : m_indexes) {
        if (index.caseInsensitive && fieldIndex(index.fields.value(0)) >= 0) {
            for (const QString& name : index.fields) {
                if (fieldIndex(name) == field)
                    return true;
            }
        }
    }
    return false;
}

// The key column is named after the field with a fixed suffix; field Name gets "Name~key". Callers
// apply quoted.
QString TableSchema::sortKeyColumn(int field) const {
    return m_fields[size_t(field)].name + QStringLiteral("~key");
}

// One prepared existence check serves every sort key field; the reset after each step lets it be
// bound again. The returned statements use IF NOT EXISTS, so running them twice does no harm.
QStringList TableSchema::missingPrefixIndexes(Connection& db) const {
    QStringList statements;
    Statement exists(db, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = ?"));
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (!hasSortKey(int(i)))
            continue;
        const QString name = m_fields[i].name + QStringLiteral("~prefix");
        const bool present = exists.bind(1, name).step();
        exists.reset();
        if (!present)
            statements << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3, %4)")
                              .arg(quoted(name), dataTable, quoted(sortKeyColumn(int(i))), quoted(m_fields[i].name));
    }
    return statements;
}

// Runs on an empty database inside the transaction createFile opens. The order matters: the
// records table with its sort key columns must exist before any index on it, and the prefix
// indexes come last.
void TableSchema::createIn(Connection& db) const {
    db.exec(QStringLiteral("CREATE TABLE quillory_fields(position INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                           "type TEXT NOT NULL, size INTEGER NOT NULL)"));
    db.exec(QStringLiteral("CREATE TABLE quillory_indexes(position INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                           "fields TEXT NOT NULL, options TEXT NOT NULL)"));
    db.exec(QStringLiteral("CREATE TABLE quillory_info(name TEXT PRIMARY KEY, value TEXT)"));

    QStringList columns;
    Statement addField(db, QStringLiteral("INSERT INTO quillory_fields VALUES (?,?,?,?)"));
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const FieldDef& f = m_fields[i];
        // Each field becomes one column, and a field with a sort key is followed at once by its
        // BLOB key column.
        QString column = quoted(f.name) + QLatin1Char(' ') + QLatin1String(typeName(f.type).sqlType);
        if (f.type == FieldType::AutoInc)
            column += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
        if (f.type == FieldType::SmallInt)
            column += QStringLiteral(" CHECK (%1 BETWEEN -32768 AND 32767)").arg(quoted(f.name));
        columns << column;
        if (hasSortKey(int(i)))
            columns << quoted(sortKeyColumn(int(i))) + QStringLiteral(" BLOB");
        // The fields table keeps position, name, stored type name and size, which load reads back
        // in position order.
        addField.bind(1, qint64(i)).bind(2, f.name).bind(3, QLatin1String(typeName(f.type).name));
        addField.bind(4, f.size).run();
    }
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(dataTable, columns.join(QStringLiteral(", "))));

    Statement addIndex(db, QStringLiteral("INSERT INTO quillory_indexes VALUES (?,?,?,?)"));
    for (size_t i = 0; i < m_indexes.size(); ++i) {
        const IndexDef& index = m_indexes[i];
        // Index field names are joined with newlines, and load splits on the same character.
        addIndex.bind(1, qint64(i)).bind(2, index.name).bind(3, index.fields.join(QLatin1Char('\n')));
        addIndex.bind(4, indexOptions(index)).run();
        // An index led by the auto-increment field follows the rowid and needs no SQLite index.
        if (fieldIndex(index.fields.first()) == autoIncField())
            continue;
        // On a case-insensitive index a text field with a sort key is indexed through its key
        // column, so SQLite orders by the collation's keys rather than the raw text; other fields
        // use their own column.
        QStringList keyColumns;
        for (const QString& name : index.fields) {
            const int field = fieldIndex(name);
            keyColumns << quoted(index.caseInsensitive && hasSortKey(field) ? sortKeyColumn(field)
                                                                            : m_fields[size_t(field)].name);
        }
        db.exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                    .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), quoted(index.name), dataTable,
                         keyColumns.join(QStringLiteral(", "))));
    }
    // missingPrefixIndexes looks in sqlite_schema, so on a new file it returns a statement for
    // every sort key field.
    for (const QString& statement : missingPrefixIndexes(db))
        db.exec(statement);
    // Stores the version of the collation that computes the sort keys written into this file.
    Statement info(db, QStringLiteral("INSERT INTO quillory_info VALUES ('collation', ?)"));
    info.bind(1, RecordTableCollation::version()).run();
}

void TableSchema::createFile(const QString& path) const {
    // A directory at path gets its own message, checked before the existence test.
    if (QFileInfo(path).isDir())
        throw AppError(RecordTableDb::folderInPlaceMessage(path));
    if (QFileInfo::exists(path))
        throw AppError(QStringLiteral("Table file \"%1\" already exists.").arg(path));
    // Built in memory and written beside as a whole, then renamed: one flush to disk, where a
    // journal on the new file took several.
    QByteArray image;
    {
        // The connection and transaction live only in this block, so the in-memory database is
        // gone before the file is written; the image is taken after commit.
        Connection db(QStringLiteral(":memory:"), Connection::Mode::Create, 0);
        RecordTableDb::Transaction transaction(db);
        createIn(db);
        transaction.commit();
        sqlite3_int64 size = 0;
        // Called with no flags, sqlite3_serialize returns a fresh copy that is freed with
        // sqlite3_free once it is copied into image; nullptr means no copy could be made.
        unsigned char* bytes = sqlite3_serialize(db.handle(), "main", &size, 0);
        if (!bytes)
            throw AppError(QStringLiteral("Table file \"%1\" cannot be created: out of memory.").arg(path));
        image = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
        sqlite3_free(bytes);
    }
    // Renamed into place only where no file is (Qt renames without replacing): a table made
    // meanwhile by another process, which may already hold records, is never put over.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    // Each step must succeed before the next: open, restrict access, write every byte, flush Qt's
    // buffer, then fsync, so the bytes are on disk before the rename makes the file visible.
    if (!file.open() || !PrivateFiles::restrict(file) || file.write(image) != image.size() || !file.flush() ||
        ::fsync(file.handle()) != 0)
        throw AppError(
            QStringLiteral("Table file \"%1\" cannot be created: %2").arg(path, file.errorString()));
    // When the rename fails because a file appeared at path meanwhile, the message is the same as
    // the earlier existence check's.
    if (!file.rename(path)) {
        if (QFileInfo::exists(path))
            throw AppError(QStringLiteral("Table file \"%1\" already exists.").arg(path));
        throw AppError(
            QStringLiteral("Table file \"%1\" cannot be created: %2").arg(path, file.errorString()));
    }
    // Auto-removal is turned off only after a successful rename; on any throw above, the temporary
    // file is deleted when it goes out of scope.
    file.setAutoRemove(false);
}

// The file must hold all three of the fields, indexes and records tables before anything is read,
// so a plain SQLite file or a partial one is refused; the info table is not checked.
TableSchema TableSchema::load(Connection& db) {
    const QString& path = db.path();
    Statement check(db, QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type='table' AND name IN "
                                       "('quillory_fields','quillory_indexes','records')"));
    check.step();
    const bool complete = check.columnInt(0) == 3;
    check.reset();
    if (!complete)
        throw AppError(QStringLiteral("\"%1\" is not a table file.").arg(path));

    std::vector<FieldDef> fields;
    Statement readFields(db,
                         QStringLiteral("SELECT name, type, size FROM quillory_fields ORDER BY position"));
    while (readFields.step())
        fields.push_back({readFields.column(0).toString(),
                          typeFromName(readFields.column(1).toString(), path), int(readFields.columnInt(2))});
    readFields.reset();

    std::vector<IndexDef> indexes;
    Statement readIndexes(
        db, QStringLiteral("SELECT name, fields, options FROM quillory_indexes ORDER BY position"));
    while (readIndexes.step()) {
        // Splitting an empty options string yields one empty entry, which matches none of the
        // flags.
        const QStringList options = readIndexes.column(2).toString().split(QLatin1Char(','));
        indexes.push_back(
            {readIndexes.column(0).toString(), readIndexes.column(1).toString().split(QLatin1Char('\n')),
             options.contains(QStringLiteral("primary")), options.contains(QStringLiteral("unique")),
             options.contains(QStringLiteral("caseinsensitive"))});
    }
    readIndexes.reset();
    // Validation errors from the constructor, such as an index naming a field that is not in the
    // file, are rethrown with the file's path.
    try {
        return TableSchema(std::move(fields), std::move(indexes));
    } catch (const AppError& e) {
        throw AppError(QStringLiteral("\"%1\" is not a table file: %2").arg(path, e.message()));
    }
}
