/*
 * Reads and writes whole sets of records in one table file over its own connection, apart from any
 * RecordTable cursor. Reads build a SELECT with the row id first and every field after it, then
 * turn each column into a typed value through RecordTableValues. Writes must sit between begin()
 * and commit(). The INSERT and UPDATE statements are prepared on first use and kept until commit.
 * Leaving without commit drops the Transaction, which rolls every write back.
 */
#include "record_table_batch.h"

#include "app_error.h"
#include "record_table_db.h"
#include "record_table_values.h"

#include <QDir>
#include <sqlite3.h>

using namespace RecordTableDb;

// m_db is declared before m_schema, so the connection exists when the schema is loaded from it.
// The file must already exist, and a locked write waits up to 5000 ms.
RecordTableBatch::RecordTableBatch(const QString& folder, const QString& fileName)
    : m_fileName(fileName)
    , m_db(std::make_unique<Connection>(QDir(folder).filePath(fileName), Connection::Mode::OpenExisting, 5000))
    , m_schema(TableSchema::load(*m_db)) {
}

// Members go in reverse order: statements, then the transaction (rolling back), then the file.
RecordTableBatch::~RecordTableBatch() = default;

int RecordTableBatch::fieldIndex(const QString& name) const {
    const int index = m_schema.fieldIndex(name);
    if (index < 0)
        throw AppError(QStringLiteral("Table \"%1\" has no field \"%2\".").arg(m_fileName, name));
    return index;
}

// An empty result gives 0 rather than an error.
qint64 RecordTableBatch::recordCount() const {
    Statement count(*m_db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(TableSchema::dataTable));
    const qint64 result = count.step() ? count.columnInt(0) : 0;
    count.reset();
    return result;
}

// Column 0 is the row id and field i is column i + 1, which rowValues and forEachRecord rely on.
QString RecordTableBatch::selectSql(const QString& where) const {
    QStringList columns;
    for (const FieldDef& field : m_schema.fields())
        columns << quoted(field.name);
    return QStringLiteral("SELECT rowid, %1 FROM %2 %3").arg(columns.join(QStringLiteral(", ")), TableSchema::dataTable, where);
}

std::vector<QVariant> RecordTableBatch::rowValues(Statement& select) const {
    const auto& fields = m_schema.fields();
    std::vector<QVariant> record(fields.size());
    for (size_t i = 0; i < fields.size(); ++i)
        record[i] = RecordTableValues::toValue(fields[i], select.column(int(i) + 1));
    return record;
}

void RecordTableBatch::forEachRecord(
    const std::function<void(qint64 rowId, const std::vector<QVariant>& record)>& visit) const {
    Statement select(*m_db, selectSql(QStringLiteral("ORDER BY rowid")));
    while (select.step())
        visit(select.columnInt(0), rowValues(select));
    select.reset();
}

// Round-trips each value through the stored form, so cuts and blanking happen exactly as a real
// write would do them. AutoInc fields come back from the blank stored value, since storedValues
// never fills them.
std::vector<QVariant> RecordTableBatch::asStored(const std::vector<QVariant>& record) const {
    const auto& fields = m_schema.fields();
    const std::vector<QVariant> stored = storedValues(record);
    std::vector<QVariant> result(fields.size());
    for (size_t i = 0; i < fields.size(); ++i)
        result[i] = RecordTableValues::toValue(fields[i], stored[i]);
    return result;
}

// A missing row id leaves the result empty, not a blank record.
std::vector<QVariant> RecordTableBatch::record(qint64 rowId) const {
    Statement select(*m_db, selectSql(QStringLiteral("WHERE rowid = ?")));
    select.bind(1, rowId);
    std::vector<QVariant> result;
    if (select.step())
        result = rowValues(select);
    select.reset();
    return result;
}

void RecordTableBatch::begin() {
    m_transaction = std::make_unique<Transaction>(*m_db);
}

// AutoInc fields stay invalid so the file assigns them. A record shorter than the schema leaves
// its later fields invalid, and extra values are ignored.
std::vector<QVariant> RecordTableBatch::storedValues(const std::vector<QVariant>& record) const {
    const auto& fields = m_schema.fields();
    std::vector<QVariant> stored(fields.size());
    for (size_t i = 0; i < fields.size() && i < record.size(); ++i) {
        if (fields[i].type != FieldType::AutoInc)
            stored[i] = RecordTableValues::fromValue(fields[i], record[i]);
    }
    return stored;
}

// The column list comes from a blank record, so it does not depend on the record being written and
// one prepared statement fits every later call. For UPDATE, the row id is the parameter after the
// columns.
Statement& RecordTableBatch::prepared(std::unique_ptr<Statement>& statement, bool insert) {
    if (!statement) {
        const QStringList columns = RecordTableValues::storedRow(m_schema, blankRecord()).columns;
        QStringList parts;
        for (const QString& column : columns)
            parts << (insert ? QStringLiteral("?") : column + QStringLiteral(" = ?"));
        const QString sql = insert ? QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                         .arg(TableSchema::dataTable, columns.join(QStringLiteral(", ")),
                                              parts.join(QStringLiteral(", ")))
                                   : QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                         .arg(TableSchema::dataTable, parts.join(QStringLiteral(", ")));
        statement = std::make_unique<Statement>(*m_db, sql);
    }
    return *statement;
}

// With 3 columns this binds parameters 1 to 3 and returns 3, so update binds the row id at 4.
int RecordTableBatch::bindRecord(Statement& statement, const std::vector<QVariant>& record) const {
    if (!m_transaction)
        throw AppError(QStringLiteral("Table \"%1\": write outside a transaction.").arg(m_fileName));
    const QVariantList values = RecordTableValues::storedRow(m_schema, storedValues(record)).values;
    for (qsizetype i = 0; i < values.size(); ++i)
        statement.bind(int(i) + 1, values.at(i));
    return int(values.size());
}

qint64 RecordTableBatch::insert(const std::vector<QVariant>& record) {
    Statement& statement = prepared(m_insert, true);
    bindRecord(statement, record);
    statement.run();
    // This is the row id of the latest insert on this connection, which is the one just run.
    return sqlite3_last_insert_rowid(m_db->handle());
}

void RecordTableBatch::update(qint64 rowId, const std::vector<QVariant>& record) {
    Statement& statement = prepared(m_update, false);
    statement.bind(bindRecord(statement, record) + 1, rowId).run();
    // No changed row means the row id no longer exists. The error leaves earlier writes of the
    // transaction pending until commit or rollback.
    if (sqlite3_changes(m_db->handle()) == 0)
        throw AppError(
            QStringLiteral("The record was deleted by another user of table \"%1\".").arg(m_fileName));
}

void RecordTableBatch::remove(qint64 rowId) {
    if (!m_transaction)
        throw AppError(QStringLiteral("Table \"%1\": write outside a transaction.").arg(m_fileName));
    Statement(*m_db, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(TableSchema::dataTable)).bind(1, rowId).run();
}

// Without begin() this does nothing. The cached statements are dropped first, so each later
// transaction prepares them again.
void RecordTableBatch::commit() {
    if (!m_transaction)
        return;
    m_insert.reset();
    m_update.reset();
    m_transaction->commit();
    m_transaction.reset();
}
