#pragma once

#include "record_table_schema.h"

#include <QVariant>
#include <optional>
#include <vector>

namespace RecordTableDb {
class Connection;
}

// Which records a handle sees and in which order: the active index, the master link and
// the filter become one WHERE and ORDER BY; every value is bound, never pasted.
class RecordQuery {
public:
    explicit RecordQuery(const TableSchema& schema);

    // nullptr orders by rowid (the order rows were added).
    void setIndex(const IndexDef* index);
    const IndexDef* index() const { return m_index; }
    // Only rows whose field equals value; an invalid value shows nothing.
    void setLink(int field, const QVariant& storedValue);
    void clearLink();
    // Conditions on (field position, stored value); caseInsensitive compares text without case.
    void setFilter(std::vector<std::pair<int, QVariant>> conditions, bool caseInsensitive);
    void clearFilter();

    // The visible rowids in order.
    std::vector<qint64> rowIds(RecordTableDb::Connection& db) const;
    // The first visible row whose first index field is not less than (or equals) value,
    // compared as the index compares (without case on a case-insensitive index).
    std::optional<qint64> findNearest(RecordTableDb::Connection& db, const QVariant& storedValue) const;
    std::optional<qint64> findKey(RecordTableDb::Connection& db, const QVariant& storedValue) const;
    // The first visible row, in order, whose text field begins with text without regard to case.
    std::optional<qint64> findPrefix(RecordTableDb::Connection& db, int field, const QString& text) const;

    // Whether the row passes the master link and the filter.
    bool isVisible(RecordTableDb::Connection& db, qint64 rowId) const;
    // Where the row belongs among rows (visible rowids in order, not holding it), looking
    // first whether it belongs at hint, where it was before a change.
    size_t placeOf(RecordTableDb::Connection& db, const std::vector<qint64>& rows, qint64 rowId,
                   size_t hint) const;
    // The ORDER BY columns of the active index, ending with rowid.
    QStringList orderColumns() const;
    // Whether the active order is the order of the rowids (no index, or one led by the
    // auto-increment field).
    bool followsRowIds() const;

private:
    struct Condition {
        QString sql;
        QVariant value;
    };
    std::optional<qint64> findFirst(RecordTableDb::Connection& db, const Condition& condition) const;
    std::optional<qint64> findByIndex(RecordTableDb::Connection& db, const QVariant& storedValue,
                                      const char* comparison) const;
    QString columnFor(int field, bool caseInsensitive) const;
    QVariant valueFor(int field, bool caseInsensitive, const QVariant& storedValue) const;
    QString select(const std::vector<Condition>& filter, const std::vector<Condition>& extra,
                   QVariantList& binds, bool ordered, const QString& column = QStringLiteral("rowid")) const;
    std::vector<qint64> readRowIds(RecordTableDb::Connection& db, const std::vector<Condition>& filter,
                                   bool ordered) const;
    std::vector<qint64> filteredInIndexOrder(RecordTableDb::Connection& db) const;

    const TableSchema& m_schema;
    const IndexDef* m_index = nullptr;
    std::optional<Condition> m_link;
    std::vector<Condition> m_filter;
};
