#pragma once

#include "record_table_schema.h"

#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace RecordTableDb {
class Connection;
class Statement;
class Transaction;
} // namespace RecordTableDb

// Many records of one table file read or written at once, outside any cursor: an import
// writes all its records in one transaction (nothing of it is kept unless commit() is
// reached), an export reads every record in one pass. Values are typed as RecordTable::value
// gives them (QString, bool, qint64, QDate; invalid for blank), by field position. Handles
// open on the same file see the change the next time they move or refresh.
class RecordTableBatch {
public:
    RecordTableBatch(const QString& folder, const QString& fileName);
    ~RecordTableBatch();
    RecordTableBatch(const RecordTableBatch&) = delete;
    RecordTableBatch& operator=(const RecordTableBatch&) = delete;

    const TableSchema& schema() const { return m_schema; }
    int fieldIndex(const QString& name) const; // raises AppError for an unknown name
    std::vector<QVariant> blankRecord() const { return std::vector<QVariant>(m_schema.fields().size()); }

    qint64 recordCount() const;
    // Every record in the order of its row id (the order of the auto-increment field).
    void forEachRecord(const std::function<void(qint64 rowId, const std::vector<QVariant>& record)>& visit) const;

    // The record as it reads back once written (texts cut to their field's size, blanks
    // invalid), to compare what is stored with what is about to be.
    std::vector<QVariant> asStored(const std::vector<QVariant>& record) const;
    // The record with this row id; empty when there is none.
    std::vector<QVariant> record(qint64 rowId) const;

    // Writing: begin, insert, update or remove any number of records, commit. Leaving without commit
    // (or by an exception) rolls every write back.
    void begin();
    qint64 insert(const std::vector<QVariant>& record);
    void update(qint64 rowId, const std::vector<QVariant>& record);
    void remove(qint64 rowId);
    void commit();

private:
    QString selectSql(const QString& where) const;
    std::vector<QVariant> rowValues(RecordTableDb::Statement& select) const;
    std::vector<QVariant> storedValues(const std::vector<QVariant>& record) const;
    // Binds the record's columns from the first parameter on; returns how many.
    int bindRecord(RecordTableDb::Statement& statement, const std::vector<QVariant>& record) const;
    RecordTableDb::Statement& prepared(std::unique_ptr<RecordTableDb::Statement>& statement, bool insert);

    QString m_fileName;
    std::unique_ptr<RecordTableDb::Connection> m_db;
    TableSchema m_schema;
    std::unique_ptr<RecordTableDb::Transaction> m_transaction;
    std::unique_ptr<RecordTableDb::Statement> m_insert;
    std::unique_ptr<RecordTableDb::Statement> m_update;
};
