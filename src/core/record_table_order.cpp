// Placing one changed row among the visible rows without reading them all again: a binary
// search that compares the row's ordering values with those of the rows it probes.
#include "record_table_db.h"
#include "record_table_query.h"
#include "record_table_schema.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace {

// One ordering value as SQLite's ORDER BY compares it: NULL first, then numbers, then text
// by its UTF-8 bytes (the columns order with the binary collation), then blobs by their bytes.
struct OrderValue {
    // This order of kinds follows SQLite's order of storage classes.
    int kind = 0; // 0 NULL, 1 number, 2 text, 3 blob
    qint64 number = 0;
    QByteArray bytes;
};

// Different kinds order by kind, and numbers by value. Text and blobs order by their common bytes,
// then the shorter first, so "ab" comes before "abc".
int compare(const OrderValue& a, const OrderValue& b) {
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.kind == 1)
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    const qsizetype common = std::min(a.bytes.size(), b.bytes.size());
    const int bytes = common ? std::memcmp(a.bytes.constData(), b.bytes.constData(), size_t(common)) : 0;
    if (bytes != 0)
        return bytes;
    return a.bytes.size() < b.bytes.size() ? -1 : (a.bytes.size() > b.bytes.size() ? 1 : 0);
}

class OrderReader {
public:
    OrderReader(RecordTableDb::Connection& db, const QStringList& columns)
        : m_db(db) {
        const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                   .arg(columns.join(QStringLiteral(", ")), TableSchema::dataTable)
                                   .toUtf8();
        const int rc = sqlite3_prepare_v2(db.handle(), sql.constData(), int(sql.size()), &m_stmt, nullptr);
        if (rc != SQLITE_OK)
            db.fail(rc);
    }
    ~OrderReader() { sqlite3_finalize(m_stmt); }
    OrderReader(const OrderReader&) = delete;
    OrderReader& operator=(const OrderReader&) = delete;

    // A rowid with no row gives an empty list. The statement is reset before any error is raised,
    // so no read lock stays.
    std::vector<OrderValue> key(qint64 rowId) {
        sqlite3_bind_int64(m_stmt, 1, rowId);
        std::vector<OrderValue> values;
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(m_stmt); ++i)
                values.push_back(column(i));
        }
        sqlite3_reset(m_stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            m_db.fail(rc);
        return values;
    }

private:
    OrderValue column(int i) const {
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return {1, sqlite3_column_int64(m_stmt, i), {}};
        case SQLITE_TEXT:
            return {2, 0,
                    QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)),
                               sqlite3_column_bytes(m_stmt, i))};
        case SQLITE_BLOB:
            return {3, 0,
                    QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, i)),
                               sqlite3_column_bytes(m_stmt, i))};
        default:
            return {};
        }
    }

    RecordTableDb::Connection& m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// Only the common length is compared, so an empty list from a missing row compares equal to any
// other.
int compare(const std::vector<OrderValue>& a, const std::vector<OrderValue>& b) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (const int c = compare(a[i], b[i]))
            return c;
    }
    return 0;
}

} // namespace

bool RecordQuery::isVisible(RecordTableDb::Connection& db, qint64 rowId) const {
    // Without a filter or link every row is visible and no query runs; otherwise the query's own
    // conditions are tried on this one rowid.
    if (!m_link && m_filter.empty())
        return true;
    return findFirst(db, {QStringLiteral("rowid = ?"), rowId}).has_value();
}

size_t RecordQuery::placeOf(RecordTableDb::Connection& db, const std::vector<qint64>& rows, qint64 rowId,
                            size_t hint) const {
    if (followsRowIds())
        return size_t(std::lower_bound(rows.begin(), rows.end(), rowId) - rows.begin());
    OrderReader reader(db, orderColumns());
    const std::vector<OrderValue> key = reader.key(rowId);
    // before(p) says the row at p orders strictly before the written row; each call reads that
    // row's values, one query per probe. Rows with equal values place the written row ahead of
    // them.
    const auto before = [&](size_t position) { return compare(reader.key(rows[position]), key) < 0; };
    // Most changes leave a row where it was: check the neighbours before searching.
    hint = std::min(hint, rows.size());
    const bool afterPrevious = hint == 0 || before(hint - 1);
    const bool beforeNext = hint == rows.size() || !before(hint);
    if (afterPrevious && beforeNext)
        return hint;
    // The neighbours show which side to search: the part from hint on if the row belongs after the
    // previous one, otherwise only the part before hint. With 100 rows and hint 40 where row 39 is
    // not before, the search covers [0, 40).
    size_t low = afterPrevious ? hint : 0;
    size_t high = afterPrevious ? rows.size() : hint;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (before(middle))
            low = middle + 1;
        else
            high = middle;
    }
    // low ends at the first row that does not order before the written one.
    return low;
}
