#include "record_table_query.h"

#include "record_table_collation.h"
#include "record_table_db.h"

#include <algorithm>

using RecordTableDb::quoted;
using RecordTableDb::Statement;

RecordQuery::RecordQuery(const TableSchema& schema)
    : m_schema(schema) {}

void RecordQuery::setIndex(const IndexDef* index) {
    m_index = index;
}

void RecordQuery::setLink(int field, const QVariant& storedValue) {
    // "=" and not "IS": a blank master value matches no row.
    m_link = Condition{quoted(m_schema.fields()[size_t(field)].name) + QStringLiteral(" = ?"), storedValue};
}

void RecordQuery::clearLink() {
    m_link.reset();
}

void RecordQuery::setFilter(std::vector<std::pair<int, QVariant>> conditions, bool caseInsensitive) {
    m_filter.clear();
    for (const auto& [field, value] : conditions) {
        const FieldDef& def = m_schema.fields()[size_t(field)];
        if (!def.isText()) {
            m_filter.push_back({quoted(def.name) + QStringLiteral(" IS ?"), value});
        } else if (!caseInsensitive) {
            m_filter.push_back(
                {QStringLiteral("COALESCE(%1, '') = ?").arg(quoted(def.name)), value.toString()});
        } else if (m_schema.hasSortKey(field)) {
            m_filter.push_back(
                {QStringLiteral("COALESCE(%1, X'') = ?").arg(quoted(m_schema.sortKeyColumn(field))),
                 RecordTableCollation::sortKey(value.toString())});
        } else {
            m_filter.push_back(
                {QStringLiteral("quillory_ci_equal(%1, ?)").arg(quoted(def.name)), value.toString()});
        }
    }
}

void RecordQuery::clearFilter() {
    m_filter.clear();
}

QString RecordQuery::columnFor(int field, bool caseInsensitive) const {
    if (caseInsensitive && m_schema.hasSortKey(field))
        return quoted(m_schema.sortKeyColumn(field));
    return quoted(m_schema.fields()[size_t(field)].name);
}

QVariant RecordQuery::valueFor(int field, bool caseInsensitive, const QVariant& storedValue) const {
    if (caseInsensitive && m_schema.hasSortKey(field))
        return RecordTableCollation::sortKey(storedValue.toString());
    return storedValue;
}

QString RecordQuery::select(const std::vector<Condition>& filter, const std::vector<Condition>& extra,
                            QVariantList& binds, bool ordered, const QString& column) const {
    QStringList where;
    auto add = [&](const Condition& c) {
        where << c.sql;
        binds << c.value;
    };
    if (m_link)
        add(*m_link);
    for (const Condition& c : filter)
        add(c);
    for (const Condition& c : extra)
        add(c);
    return QStringLiteral("SELECT %1 FROM %2%3%4")
        .arg(column, TableSchema::dataTable,
             where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")),
             ordered ? QStringLiteral(" ORDER BY ") + orderColumns().join(QStringLiteral(", ")) : QString());
}

QStringList RecordQuery::orderColumns() const {
    QStringList order;
    if (m_index) {
        for (const QString& name : m_index->fields)
            order << columnFor(m_schema.fieldIndex(name), m_index->caseInsensitive);
    }
    order << QStringLiteral("rowid");
    return order;
}

namespace {

// Rowids are mostly dense: marking them in a bitmap orders them in linear time.
void sortRowIds(std::vector<qint64>& rowIds) {
    if (rowIds.empty())
        return;
    const auto [low, high] = std::minmax_element(rowIds.begin(), rowIds.end());
    const qint64 first = *low;
    const qint64 span = *high - first + 1;
    if (first < 0 || span > qint64(rowIds.size()) * 8 + 4096) {
        std::sort(rowIds.begin(), rowIds.end());
        return;
    }
    std::vector<bool> present(size_t(span), false);
    for (const qint64 id : rowIds)
        present[size_t(id - first)] = true;
    size_t out = 0;
    for (qint64 i = 0; i < span; ++i) {
        if (present[size_t(i)])
            rowIds[out++] = first + i;
    }
}

} // namespace

bool RecordQuery::followsRowIds() const {
    return !m_index || m_schema.fieldIndex(m_index->fields.first()) == m_schema.autoIncField();
}

std::vector<qint64> RecordQuery::rowIds(RecordTableDb::Connection& db) const {
    if (!m_filter.empty() && !followsRowIds())
        return filteredInIndexOrder(db);
    // In rowid order SQLite would walk every page of the table; left free to choose, it reads
    // the rowids from the smallest index, and sorting them here is cheaper.
    const bool sortHere = followsRowIds();
    std::vector<qint64> result = readRowIds(db, m_filter, !sortHere);
    if (sortHere)
        sortRowIds(result);
    return result;
}

std::vector<qint64> RecordQuery::readRowIds(RecordTableDb::Connection& db, const std::vector<Condition>& filter,
                                            bool ordered) const {
    QVariantList binds;
    Statement query(db, select(filter, {}, binds, ordered));
    for (int i = 0; i < binds.size(); ++i)
        query.bind(i + 1, binds.at(i));
    std::vector<qint64> result;
    while (query.step())
        result.push_back(query.columnInt(0));
    query.reset();
    return result;
}

// Asked for filtered rows in an index order, SQLite walks the index and reads every row from
// the table out of order. Two passes in file order cost less: the matching rowids from one
// scan of the table, then the index's order read from the index alone, keeping the matches.
std::vector<qint64> RecordQuery::filteredInIndexOrder(RecordTableDb::Connection& db) const {
    std::vector<qint64> matching = readRowIds(db, m_filter, false);
    if (matching.empty())
        return matching;
    sortRowIds(matching);
    const qint64 first = matching.front();
    const qint64 span = matching.back() - first + 1;
    std::vector<bool> isMatch;
    const bool dense = span <= qint64(matching.size()) * 64 + 4096;
    if (dense) {
        isMatch.assign(size_t(span), false);
        for (const qint64 id : matching)
            isMatch[size_t(id - first)] = true;
    }
    const auto matches = [&](qint64 id) {
        if (id < first || id > matching.back())
            return false;
        return dense ? bool(isMatch[size_t(id - first)])
                     : std::binary_search(matching.begin(), matching.end(), id);
    };
    std::vector<qint64> ordered;
    ordered.reserve(matching.size());
    for (const qint64 id : readRowIds(db, {}, true)) {
        if (matches(id))
            ordered.push_back(id);
    }
    return ordered;
}

namespace {

QVariant firstValue(RecordTableDb::Connection& db, const QString& sql, const QVariantList& binds) {
    Statement query(db, sql);
    for (int i = 0; i < binds.size(); ++i)
        query.bind(i + 1, binds.at(i));
    QVariant result;
    if (query.step())
        result = query.column(0);
    query.reset();
    return result;
}

std::optional<qint64> firstRowId(RecordTableDb::Connection& db, const QString& sql, const QVariantList& binds) {
    const QVariant rowId = firstValue(db, sql, binds);
    return rowId.isValid() ? std::optional<qint64>(rowId.toLongLong()) : std::nullopt;
}

} // namespace

std::optional<qint64> RecordQuery::findFirst(RecordTableDb::Connection& db,
                                             const Condition& condition) const {
    QVariantList binds;
    const QString sql = select(m_filter, {condition}, binds, true) + QStringLiteral(" LIMIT 1");
    return firstRowId(db, sql, binds);
}

std::optional<qint64> RecordQuery::findByIndex(RecordTableDb::Connection& db, const QVariant& storedValue,
                                               const char* comparison) const {
    const int field = m_index ? m_schema.fieldIndex(m_index->fields.first()) : -1;
    if (field < 0)
        return findFirst(db, {QStringLiteral("rowid") + QLatin1String(comparison), storedValue});
    const bool ci = m_index->caseInsensitive;
    return findFirst(db,
                     {columnFor(field, ci) + QLatin1String(comparison), valueFor(field, ci, storedValue)});
}

std::optional<qint64> RecordQuery::findNearest(RecordTableDb::Connection& db,
                                               const QVariant& storedValue) const {
    return findByIndex(db, storedValue, " >= ?");
}

std::optional<qint64> RecordQuery::findKey(RecordTableDb::Connection& db, const QVariant& storedValue) const {
    return findByIndex(db, storedValue, " = ?");
}

std::optional<qint64> RecordQuery::findPrefix(RecordTableDb::Connection& db, int field,
                                              const QString& text) const {
    if (text.isEmpty())
        return findFirst(db, {QStringLiteral("1 = ?"), 1});
    // substr counts characters; the length is ours, the text is bound.
    const Condition beginsWith{QStringLiteral("quillory_ci_equal(substr(%1, 1, %2), ?)")
                                   .arg(quoted(m_schema.fields()[size_t(field)].name))
                                   .arg(text.toUcs4().size()),
                               text};
    if (!m_schema.hasSortKey(field))
        return findFirst(db, beginsWith);
    // A range of the field's sort keys, read from its index, holds every text that begins
    // with this one. The range is as wide as the letters without their accents ("o" for "ö"),
    // so many keys may be passed over: they are read from the index that holds the text beside
    // the key, never from the rows. Of the rows with the first matching key, the first wins.
    const RecordTableCollation::KeyRange range = RecordTableCollation::prefixRange(text);
    const QString key = quoted(m_schema.sortKeyColumn(field));
    std::vector<Condition> conditions{{key + QStringLiteral(" >= ?"), range.low}, beginsWith};
    if (!range.high.isEmpty())
        conditions.push_back({key + QStringLiteral(" < ?"), range.high});
    QVariantList binds;
    const QVariant firstKey = firstValue(
        db, select(m_filter, conditions, binds, false, key) + QStringLiteral(" ORDER BY %1 LIMIT 1").arg(key), binds);
    if (!firstKey.isValid())
        return std::nullopt;
    binds.clear();
    const QString sql = select(m_filter, {{key + QStringLiteral(" = ?"), firstKey}, beginsWith}, binds, false) +
                        QStringLiteral(" ORDER BY rowid LIMIT 1");
    return firstRowId(db, sql, binds);
}
