/*
 * Drives a table in an SQLite file as a cursor: Inactive until open(), Browse over a list of row
 * ids with a current position, and Insert or Edit while the current record buffer is changed.
 * open() builds the connection, schema, query, row statement and grid pages, then loads the rows;
 * close() releases them. Setters write into the buffer through setStored(), which marks it
 * modified; post() writes it in one transaction and deleteRecord() removes the current row. Both
 * compare the connection's data version with the one saved after this handle's last write to
 * choose between reloading the row list and patching it.
 */
#include "record_table.h"

#include "app_error.h"
#include "record_table_collation.h"
#include "record_table_db.h"
#include "record_table_grid.h"
#include "record_table_query.h"
#include "record_table_values.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

using RecordTableDb::Connection;
using RecordTableDb::quoted;
using RecordTableDb::Statement;
using RecordTableDb::Transaction;

RecordTable::RecordTable(QObject* parent)
    : QObject(parent) {}

RecordTable::~RecordTable() = default;

// Kept for the next open() and applied at once to an open connection.
void RecordTable::setBusyTimeout(int ms) {
    m_busyTimeoutMs = ms;
    if (m_db)
        m_db->setBusyTimeout(ms);
}

void RecordTable::open() {
    if (isOpen())
        return;
    if (m_folder.isEmpty() || m_fileName.isEmpty())
        throw AppError(QStringLiteral("No table folder or file name is set."));
    const QString path = QDir(m_folder).filePath(m_fileName);
    // Any failure while opening closes what was built, so the table stays Inactive, and the error
    // is passed on.
    try {
        m_db = std::make_unique<Connection>(path, Connection::Mode::OpenExisting, m_busyTimeoutMs);
        // Registered on the handle before the schema is loaded and the sort keys are refreshed,
        // which run the first statements on the file.
        RecordTableCollation::registerFunctions(m_db->handle());
        m_schema = std::make_unique<TableSchema>(TableSchema::load(*m_db));
        refreshSortKeys();
        addPrefixIndexes();
        m_query = std::make_unique<RecordQuery>(*m_schema);
        m_query->setIndex(m_schema->index(QString()));
        QStringList columns;
        for (const FieldDef& f : m_schema->fields())
            columns << quoted(f.name);
        m_selectRow = std::make_unique<Statement>(
            *m_db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                       .arg(columns.join(QStringLiteral(", ")), TableSchema::dataTable));
        m_grid = std::make_unique<RecordGridPages>(*m_db, *m_schema);
        m_state = State::Browse;
        m_filterConditions = resolveFilter(m_filterText);
        if (m_master)
            m_linkValue = masterValue();
        applyFilter();
        // Taken after the open's own writes (sort keys, prefix indexes), so post() and
        // deleteRecord() compare against the file as this open left it.
        m_dataVersion = m_db->dataVersion();
        reloadRows(std::nullopt);
    } catch (...) {
        close();
        throw;
    }
    // Positioning and signals follow only a complete open.
    moveToPosition(0);
    notifyRecords();
    Q_EMIT stateChanged();
}

void RecordTable::close() {
    // Statements, grid pages and the query are released before the connection they were made on.
    m_selectRow.reset();
    m_grid.reset();
    m_query.reset();
    m_db.reset();
    m_rows.clear();
    m_record.clear();
    m_pos = -1;
    m_modified = false;
    m_eof = m_bof = true;
    // stateChanged is emitted only when the state actually changes, so closing a closed table is
    // silent.
    if (m_state != State::Inactive) {
        m_state = State::Inactive;
        Q_EMIT stateChanged();
    }
    m_schema.reset();
}

const TableSchema& RecordTable::schema() const {
    requireOpen();
    return *m_schema;
}

int RecordTable::fieldIndex(const QString& name) const {
    requireOpen();
    const int index = m_schema->fieldIndex(name);
    if (index < 0)
        throw AppError(QStringLiteral("Field '%1' not found in table \"%2\".").arg(name, m_fileName));
    return index;
}

const FieldDef& RecordTable::fieldDef(int field) const {
    return m_schema->fields()[size_t(field)];
}

void RecordTable::requireOpen() const {
    if (!isOpen())
        throw AppError(QStringLiteral("Table \"%1\" is not open.").arg(m_fileName));
}

void RecordTable::requireEditing() const {
    requireOpen();
    if (!isEditing())
        throw AppError(QStringLiteral("Table \"%1\" is not in edit or insert mode.").arg(m_fileName));
}

QVariant RecordTable::value(int field) const {
    requireOpen();
    return RecordTableValues::toValue(fieldDef(field), m_record.at(size_t(field)));
}

QString RecordTable::fieldText(int field) const {
    requireOpen();
    return RecordTableValues::toText(fieldDef(field), m_record.at(size_t(field)));
}

void RecordTable::setValue(int field, const QVariant& value) {
    requireEditing();
    setStored(field, RecordTableValues::fromValue(fieldDef(field), value));
}

// AutoInc fields are refused for every caller. The isValid() check makes a change between blank
// and a value comparing equal to it count; an equal value leaves m_modified and the notifications
// alone.
void RecordTable::setStored(int field, const QVariant& stored) {
    const FieldDef& def = fieldDef(field);
    if (def.type == FieldType::AutoInc)
        throw AppError(
            QStringLiteral("Field '%1' is filled by the table and cannot be changed.").arg(def.name));
    QVariant& current = m_record[size_t(field)];
    if (current == stored && current.isValid() == stored.isValid())
        return;
    current = stored;
    m_modified = true;
    notifyData(def.name);
}

QString RecordTable::text(const QString& field) const {
    return fieldText(fieldIndex(field));
}

void RecordTable::setText(const QString& field, const QString& text) {
    // The field is looked up before the state is checked, so an unknown name raises that error
    // even outside editing.
    const int index = fieldIndex(field);
    requireEditing();
    setStored(index, RecordTableValues::fromText(fieldDef(index), text));
}

bool RecordTable::boolean(const QString& field) const {
    return value(fieldIndex(field)).toBool();
}

void RecordTable::setBoolean(const QString& field, bool value) {
    setValue(fieldIndex(field), value);
}

qint64 RecordTable::integer(const QString& field) const {
    return value(fieldIndex(field)).toLongLong();
}

void RecordTable::setInteger(const QString& field, qint64 value) {
    setValue(fieldIndex(field), value);
}

QDate RecordTable::date(const QString& field) const {
    return value(fieldIndex(field)).toDate();
}

void RecordTable::setDate(const QString& field, const QDate& date) {
    // An invalid date is stored as blank.
    setValue(fieldIndex(field), date.isValid() ? QVariant(date) : QVariant());
}

bool RecordTable::isBlank(const QString& field) const {
    return !m_record.at(size_t(fieldIndex(field))).isValid();
}

// Any pending edit is posted or cancelled first. The new buffer is all blank except, under a
// master, the link field, set from the master's current key; a key the link field's type cannot
// hold raises with the key in the message, before any state changes.
void RecordTable::insert() {
    requireOpen();
    checkBrowseMode();
    syncWithFile();
    std::vector<QVariant> fresh(m_schema->fields().size());
    if (m_master) {
        const int link = fieldIndex(m_linkField);
        const QVariant masterKey = masterValue();
        try {
            fresh[size_t(link)] = RecordTableValues::fromValue(fieldDef(link), masterKey);
        } catch (const AppError& e) {
            throw AppError(QStringLiteral("The master record's key %1 cannot be linked: %2")
                               .arg(masterKey.toString(), e.message()));
        }
    }
    m_record = std::move(fresh);
    // On an empty table m_pos is -1, so the insert position is 0.
    m_insertPos = std::max(m_pos, 0);
    m_state = State::Insert;
    m_modified = false;
    m_eof = m_bof = false;
    Q_EMIT stateChanged();
    notifyRecords();
    notifyData(QString());
    Q_EMIT afterInsert();
}

void RecordTable::edit() {
    requireOpen();
    if (isEditing())
        return;
    if (isEmpty()) {
        insert();
        return;
    }
    // Start from what the file holds now; a record another handle deleted cannot be edited.
    if (readRow(m_rows[size_t(m_pos)]).empty()) {
        refresh();
        throw AppError(
            QStringLiteral("The record was deleted by another user of table \"%1\".").arg(m_fileName));
    }
    loadCurrent();
    m_state = State::Edit;
    m_modified = false;
    Q_EMIT stateChanged();
    notifyData(QString());
    Q_EMIT afterEdit();
}

void RecordTable::post() {
    requireOpen();
    if (!isEditing())
        return;
    // Emitted first, so its handlers can still change the buffer before it is written.
    Q_EMIT beforePost();
    // Read before writeRecord(), which stores the new data version; after it the comparison would
    // always find them equal.
    const bool othersWrote = m_db->dataVersion() != m_dataVersion;
    const bool wasInsert = m_state == State::Insert;
    // If the write raises, the state stays Insert or Edit with the buffer intact, since nothing
    // below has run.
    const qint64 rowId = writeRecord();
    m_state = State::Browse;
    m_modified = false;
    if (othersWrote)
        reloadRows(rowId);
    else
        placeWrittenRow(rowId, wasInsert);
    loadCurrent();
    Q_EMIT stateChanged();
    notifyRecords();
    notifyData(QString());
    Q_EMIT afterPost();
}

void RecordTable::cancel() {
    requireOpen();
    if (!isEditing())
        return;
    const bool wasInsert = m_state == State::Insert;
    m_state = State::Browse;
    m_modified = false;
    // After cancelling an insert into an empty table there is no current row, so the buffer
    // becomes all blank.
    if (m_pos >= 0)
        loadCurrent();
    else
        m_record.assign(m_schema->fields().size(), QVariant());
    Q_EMIT stateChanged();
    if (wasInsert)
        notifyRecords();
    notifyData(QString());
    Q_EMIT afterCancel();
}

void RecordTable::deleteRecord() {
    requireOpen();
    // An unsaved new record is dropped rather than deleted from the file.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (isEmpty())
        throw AppError(QStringLiteral("Table \"%1\" has no record to delete.").arg(m_fileName));
    Q_EMIT beforeDelete();
    const int position = m_pos;
    // Read before the DELETE, for the same reason as in post(): the stored version is updated
    // right after it.
    const bool othersWrote = m_db->dataVersion() != m_dataVersion;
    Statement remove(*m_db, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(TableSchema::dataTable));
    remove.bind(1, m_rows[size_t(position)]).run();
    m_dataVersion = m_db->dataVersion();
    const bool wasEditing = isEditing();
    m_state = State::Browse;
    m_modified = false;
    if (othersWrote) {
        reloadRows(std::nullopt);
    } else {
        m_grid->clear();
        m_rows.erase(m_rows.begin() + position);
    }
    if (wasEditing)
        Q_EMIT stateChanged();
    // Example: deleting position 2 of three rows leaves two and moves to min(2, 1) = 1, the new
    // last row; deleting the only row gives -1.
    moveToPosition(std::min(position, recordCount() - 1));
    notifyRecords();
    Q_EMIT afterDelete();
}

// Posts a modified buffer and drops an unchanged one, so callers continue in Browse.
void RecordTable::checkBrowseMode() {
    if (!isEditing())
        return;
    if (m_modified)
        post();
    else
        cancel();
}

// Returns the row id written: SQLite's last insert row id for an insert, the current row's id for
// an edit.
qint64 RecordTable::writeRecord() {
    const auto [columns, values] = RecordTableValues::storedRow(*m_schema, m_record);
    Transaction transaction(*m_db);
    qint64 rowId = 0;
    if (m_state == State::Insert) {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        Statement insert(*m_db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(TableSchema::dataTable, columns.join(QStringLiteral(", ")),
                                         marks.join(QStringLiteral(", "))));
        for (qsizetype i = 0; i < values.size(); ++i)
            insert.bind(int(i) + 1, values.at(i));
        insert.run();
        rowId = sqlite3_last_insert_rowid(m_db->handle());
    } else {
        rowId = m_rows.at(size_t(m_pos));
        // Example: columns a, b and c give SET a = ?, b = ?, c = ?, and the row id is bound
        // fourth.
        QStringList assignments;
        for (const QString& column : columns)
            assignments << column + QStringLiteral(" = ?");
        Statement update(*m_db, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                    .arg(TableSchema::dataTable, assignments.join(QStringLiteral(", "))));
        for (qsizetype i = 0; i < values.size(); ++i)
            update.bind(int(i) + 1, values.at(i));
        update.bind(int(values.size()) + 1, rowId).run();
        // No changed row means no row has that id any more; the error is raised before commit().
        if (sqlite3_changes(m_db->handle()) == 0)
            throw AppError(
                QStringLiteral("The record was deleted by another user of table \"%1\".").arg(m_fileName));
    }
    transaction.commit();
    m_dataVersion = m_db->dataVersion();
    return rowId;
}

// Sort keys depend on the collation rules; a table written under other rules gets new keys.
void RecordTable::refreshSortKeys() {
    // With no stored row the stored version is a null string.
    Statement readVersion(*m_db, QStringLiteral("SELECT value FROM quillory_info WHERE name = 'collation'"));
    const QString stored = readVersion.step() ? readVersion.column(0).toString() : QString();
    // Reset so this read is finished before the transaction starts.
    readVersion.reset();
    const QString current = RecordTableCollation::version();
    if (stored == current)
        return;
    Transaction transaction(*m_db);
    // Each sort-key column is recomputed from its field's text for every row where the field is
    // not NULL; the new version is written in the same transaction as the keys.
    for (int field = 0; field < int(m_schema->fields().size()); ++field) {
        if (!m_schema->hasSortKey(field))
            continue;
        const QString name = quoted(fieldDef(field).name);
        Statement read(*m_db, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %1 IS NOT NULL")
                                  .arg(name, TableSchema::dataTable));
        Statement write(*m_db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                                   .arg(TableSchema::dataTable, quoted(m_schema->sortKeyColumn(field))));
        while (read.step())
            write.bind(1, RecordTableCollation::sortKey(read.column(1).toString()))
                .bind(2, read.columnInt(0))
                .run();
        read.reset();
    }
    Statement writeVersion(*m_db,
                           QStringLiteral("INSERT OR REPLACE INTO quillory_info VALUES ('collation', ?)"));
    writeVersion.bind(1, current).run();
    transaction.commit();
}

// A file this handle may not write keeps its prefix searches on the sort-key indexes alone.
void RecordTable::addPrefixIndexes() {
    const QStringList statements = m_schema->missingPrefixIndexes(*m_db);
    // sqlite3_db_readonly() returns 1 for a read-only main database, and then the indexes are not
    // created.
    if (statements.isEmpty() || sqlite3_db_readonly(m_db->handle(), "main") == 1)
        return;
    Transaction transaction(*m_db);
    for (const QString& statement : statements)
        m_db->exec(statement);
    transaction.commit();
}

// Returns the row's values in schema field order, or an empty vector when no row has that id,
// which edit() checks for. The shared statement is reset so the next call can bind again.
std::vector<QVariant> RecordTable::readRow(qint64 rowId) const {
    std::vector<QVariant> values;
    m_selectRow->bind(1, rowId);
    if (m_selectRow->step()) {
        values.reserve(m_schema->fields().size());
        for (int i = 0; i < m_selectRow->columnCount(); ++i)
            values.push_back(m_selectRow->column(i));
    }
    m_selectRow->reset();
    return values;
}

// The meta-object code beside the class, so linking it pulls in no other class of this library.
