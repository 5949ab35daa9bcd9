/*
 * Serves grid texts from pages of 128 consecutive positions. Each page is read with one prepared
 * SELECT of 128 rowid parameters and converted to text field by field. A field joins the statement
 * the first time it is asked for, which rebuilds the statement and drops every page. Up to 32
 * pages are kept, and a request for one more clears them all. m_last remembers the last page used,
 * so reads within it skip the hash lookup.
 */
#include "record_table_grid.h"

#include "record_table_db.h"
#include "record_table_schema.h"
#include "record_table_values.h"

#include <algorithm>

namespace {
constexpr int pageSize = 128;
constexpr int pagesKept = 32;
} // namespace

RecordGridPages::RecordGridPages(RecordTableDb::Connection& db, const TableSchema& schema)
    : m_db(db)
    , m_schema(schema)
    , m_slotOfField(schema.fields().size(), -1) {}

RecordGridPages::~RecordGridPages() = default;

void RecordGridPages::clear() {
    m_pages.clear();
    m_lastNumber = -1;
    m_last = nullptr;
}

QString RecordGridPages::text(const std::vector<qint64>& rows, int position, int field) {
    if (m_slotOfField[size_t(field)] < 0)
        addField(field);
    const int number = position / pageSize;
    if (number != m_lastNumber) {
        m_last = &page(rows, number);
        m_lastNumber = number;
    }
    const QStringList& texts = (*m_last)[size_t(position % pageSize)];
    // An empty row means its rowid matched no stored row, for example one deleted since the list
    // was read, and it shows as empty text.
    return texts.isEmpty() ? QString() : texts.at(m_slotOfField[size_t(field)]);
}

void RecordGridPages::addField(int field) {
    m_slotOfField[size_t(field)] = int(m_fields.size());
    m_fields.push_back(field);
    QStringList columns;
    for (const int f : m_fields)
        columns << RecordTableDb::quoted(m_schema.fields()[size_t(f)].name);
    const QStringList marks(pageSize, QStringLiteral("?"));
    m_select = std::make_unique<RecordTableDb::Statement>(
        m_db,
        QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid IN (%3)")
            .arg(columns.join(QStringLiteral(", ")), TableSchema::dataTable, marks.join(QLatin1Char(','))));
    clear();
}

const RecordGridPages::Page& RecordGridPages::page(const std::vector<qint64>& rows, int number) {
    const auto found = m_pages.constFind(number);
    if (found != m_pages.constEnd())
        return *found;
    if (m_pages.size() >= pagesKept)
        clear();
    const size_t first = size_t(number) * pageSize;
    // The last page can be short: with 300 rows, page 2 starts at 256 and holds 44.
    const size_t count = std::min(rows.size() - first, size_t(pageSize));
    // Rows come back in rowid order; find each one's place in the page.
    std::vector<std::pair<qint64, int>> places;
    for (size_t i = 0; i < size_t(pageSize); ++i) {
        // Unused parameters are bound to NULL, which matches no rowid.
        m_select->bind(int(i) + 1, i < count ? QVariant(rows[first + i]) : QVariant());
        if (i < count)
            places.emplace_back(rows[first + i], int(i));
    }
    std::sort(places.begin(), places.end());
    Page texts(count);
    while (m_select->step()) {
        // places is sorted by rowid, so this finds the returned rowid's entry and its position in
        // the page.
        const auto place =
            std::lower_bound(places.begin(), places.end(), std::pair(m_select->columnInt(0), 0));
        QStringList& row = texts[size_t(place->second)];
        row.reserve(qsizetype(m_fields.size()));
        for (size_t slot = 0; slot < m_fields.size(); ++slot) {
            const FieldDef& def = m_schema.fields()[size_t(m_fields[slot])];
            row << RecordTableValues::toText(def, m_select->column(int(slot) + 1));
        }
    }
    m_select->reset();
    return *m_pages.insert(number, std::move(texts));
}
