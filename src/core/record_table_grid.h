#pragma once

#include <QHash>
#include <QStringList>
#include <memory>
#include <vector>

class TableSchema;
namespace RecordTableDb {
class Connection;
class Statement;
} // namespace RecordTableDb

// The texts a grid shows, read a page of rows at a time with one statement and kept for a
// while. Only the fields a grid has asked for are read, so long memos it does not show cost
// nothing.
class RecordGridPages {
public:
    RecordGridPages(RecordTableDb::Connection& db, const TableSchema& schema);
    ~RecordGridPages();

    // The text of a field of the record at position in rows (the visible rowids in order).
    QString text(const std::vector<qint64>& rows, int position, int field);
    void clear();

private:
    using Page = std::vector<QStringList>;
    const Page& page(const std::vector<qint64>& rows, int number);
    void addField(int field);

    RecordTableDb::Connection& m_db;
    const TableSchema& m_schema;
    std::vector<int> m_fields;      // the fields read, in statement order
    std::vector<int> m_slotOfField; // field -> slot in a row's texts, -1 when not read
    std::unique_ptr<RecordTableDb::Statement> m_select;
    QHash<int, Page> m_pages;
    int m_lastNumber = -1;
    const Page* m_last = nullptr;
};
