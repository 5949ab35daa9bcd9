// The cursor side of RecordTable: moving, ordering, filters, the master link, bookmarks and
// the rows a grid shows.
#include "app_error.h"
#include "record_table.h"
#include "record_table_db.h"
#include "record_table_filter.h"
#include "record_table_grid.h"
#include "record_table_query.h"
#include "record_table_values.h"

#include <algorithm>

// Another handle may have posted since this one last looked: reload the rows then.
void RecordTable::syncWithFile() {
    const qint64 version = m_db->dataVersion();
    if (version == m_dataVersion)
        return;
    m_dataVersion = version;
    // The current rowid is taken before reloadRows replaces m_rows, because m_pos indexes the old
    // list.
    const std::optional<qint64> current =
        m_pos >= 0 ? std::optional<qint64>(m_rows[size_t(m_pos)]) : std::nullopt;
    reloadRows(current);
    // While editing, m_record holds values not yet posted, so only a browsing cursor reloads its
    // record; with no current record it becomes one invalid value per field.
    if (!isEditing()) {
        if (m_pos >= 0)
            loadCurrent();
        else
            m_record.assign(m_schema->fields().size(), QVariant());
    }
    notifyRecords();
}

// Rereads every visible rowid in query order and drops the cached grid pages, whose positions no
// longer hold. When the kept record is gone, the old position is clamped into the new list:
// previous 7 with 5 rows left gives 4. With no record to keep, the cursor goes to the first row,
// and an empty list gives -1.
void RecordTable::reloadRows(std::optional<qint64> keep) {
    const int previous = m_pos;
    m_grid->clear();
    m_rows = m_query->rowIds(*m_db);
    m_pos = keep ? positionOf(*keep) : -1;
    // A kept record that is no longer visible leaves the cursor where it was.
    if (m_pos < 0 && !m_rows.empty())
        m_pos = keep ? std::clamp(previous, 0, recordCount() - 1) : 0;
}

// Only this handle wrote since the rows were read: the one written row moves to its place,
// or out of sight when it no longer passes the filter or the link, and the rest stay.
void RecordTable::placeWrittenRow(qint64 rowId, bool inserted) {
    m_grid->clear();
    const int previous = m_pos;
    // An edited row is the one at the cursor, so it is taken out before its new place is searched.
    if (!inserted && m_pos >= 0)
        m_rows.erase(m_rows.begin() + m_pos);
    if (m_query->isVisible(*m_db, rowId)) {
        // The search starts where the row sat: the insert position for a new row, the cursor for
        // an edited one.
        const size_t hint = size_t(std::max(inserted ? m_insertPos : m_pos, 0));
        const size_t place = m_query->placeOf(*m_db, m_rows, rowId, hint);
        m_rows.insert(m_rows.begin() + qsizetype(place), rowId);
        m_pos = int(place);
    } else {
        // The row left sight and the cursor keeps its position, which now shows the following row:
        // editing 20 in [10, 20, 30] at position 1 leaves [10, 30] with the cursor on 30.
        m_pos = m_rows.empty() ? -1 : std::clamp(previous, 0, recordCount() - 1);
    }
}

int RecordTable::positionOf(qint64 rowId) const {
    // Rows in record order are sorted: a binary search finds one among a million at once.
    if (m_query->followsRowIds()) {
        const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), rowId);
        return it == m_rows.end() || *it != rowId ? -1 : int(it - m_rows.begin());
    }
    const auto it = std::find(m_rows.begin(), m_rows.end(), rowId);
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

void RecordTable::loadCurrent() {
    if (m_pos < 0) {
        m_record.assign(m_schema->fields().size(), QVariant());
        return;
    }
    std::vector<QVariant> values = readRow(m_rows[size_t(m_pos)]);
    if (values.empty()) { // deleted by another handle since the rows were read
        const int position = m_pos;
        // The rows are read again with no record kept, then the cursor takes the same position or
        // the last one, so it lands on the record that followed the deleted one.
        reloadRows(std::nullopt);
        m_pos = m_rows.empty() ? -1 : std::min(position, recordCount() - 1);
        notifyRecords();
        values = m_pos >= 0 ? readRow(m_rows[size_t(m_pos)]) : std::vector<QVariant>();
        // A second empty read (no rows left, or another deletion) leaves a blank record of one
        // invalid value per field.
        if (values.empty())
            values.assign(m_schema->fields().size(), QVariant());
    }
    m_record = std::move(values);
}

// Clamps to the visible rows, or -1 when there are none. Both end flags are set only for an empty
// list and are cleared otherwise. The empty field name in dataChanged stands for every field, as
// masterChanged reads it.
void RecordTable::moveToPosition(int position) {
    m_pos = m_rows.empty() ? -1 : std::clamp(position, 0, recordCount() - 1);
    m_eof = m_bof = m_rows.empty();
    loadCurrent();
    notifyData(QString());
    Q_EMIT afterScroll();
}

void RecordTable::moveToRow(qint64 rowId) {
    const int position = positionOf(rowId);
    // A rowid that is not visible leaves the cursor on its position, whose record is read again.
    moveToPosition(position >= 0 ? position : m_pos);
}

void RecordTable::first() {
    requireOpen();
    checkBrowseMode();
    syncWithFile();
    moveToPosition(0);
}

void RecordTable::last() {
    requireOpen();
    checkBrowseMode();
    syncWithFile();
    moveToPosition(recordCount() - 1);
}

void RecordTable::next() {
    moveBy(1);
}

void RecordTable::prior() {
    moveBy(-1);
}

void RecordTable::moveBy(int distance) {
    requireOpen();
    checkBrowseMode();
    syncWithFile();
    // The target is computed in 64 bits so that a distance near the int limit cannot overflow.
    const qint64 target = qint64(m_pos) + distance;
    moveToPosition(int(std::clamp<qint64>(target, 0, std::max(recordCount() - 1, 0))));
    // The flags are set after moveToPosition, which clears them: from the last of 10 rows, next
    // aims at 10, stays on position 9 and sets m_eof.
    if (target >= recordCount())
        m_eof = true;
    if (target < 0)
        m_bof = true;
}

int RecordTable::recordNumber() const {
    // An inserted record counts at the place it will appear; no current record gives 0.
    if (m_state == State::Insert)
        return m_insertPos + 1;
    return m_pos + 1;
}

void RecordTable::setRecordNumber(int number) {
    requireOpen();
    checkBrowseMode();
    syncWithFile();
    moveToPosition(number - 1);
}

void RecordTable::refresh() {
    requireOpen();
    checkBrowseMode();
    m_dataVersion = -1; // read again even when no other handle wrote
    syncWithFile();
    moveToPosition(m_pos);
}

QString RecordTable::indexName() const {
    requireOpen();
    const IndexDef* index = m_query->index();
    return index && !index->primary ? index->name : QString();
}

void RecordTable::setIndexName(const QString& name) {
    requireOpen();
    const IndexDef* index = m_schema->index(name);
    checkBrowseMode();
    syncWithFile();
    if (index == m_query->index())
        return;
    // Two indexes led by the auto-increment field give the same order: nothing to read again.
    const bool sameOrder = m_query->followsRowIds();
    m_query->setIndex(index);
    // The old order is sampled before setIndex, so the shortcut applies only when both the old and
    // the new order follow rowids and the row list is therefore unchanged.
    if (sameOrder && m_query->followsRowIds())
        return;
    reapplyKeepingRecord();
}

void RecordTable::findNearest(const QString& text) {
    requireOpen();
    checkBrowseMode();
    syncWithFile();
    const IndexDef* index = m_query->index();
    if (text.isEmpty() || !index) {
        moveToPosition(0);
        return;
    }
    // Only the first field of the index is searched, with the text converted to that field's type.
    const int field = fieldIndex(index->fields.first());
    const auto rowId = m_query->findNearest(*m_db, RecordTableValues::fromText(fieldDef(field), text));
    if (rowId)
        moveToRow(*rowId);
    else
        moveToPosition(recordCount() - 1);
}

bool RecordTable::findKey(const QVariant& value) {
    requireOpen();
    checkBrowseMode();
    syncWithFile();
    const IndexDef* index = m_query->index();
    if (!index)
        throw AppError(QStringLiteral("Table \"%1\" has no active index to search.").arg(m_fileName));
    const int field = fieldIndex(index->fields.first());
    const auto rowId = m_query->findKey(*m_db, RecordTableValues::fromValue(fieldDef(field), value));
    if (!rowId)
        return false;
    moveToRow(*rowId);
    return true;
}

bool RecordTable::locatePrefix(const QString& field, const QString& text) {
    requireOpen();
    const int index = fieldIndex(field);
    checkBrowseMode();
    syncWithFile();
    const auto rowId = m_query->findPrefix(*m_db, index, text);
    if (!rowId)
        return false;
    moveToRow(*rowId);
    return true;
}

std::vector<std::pair<int, QVariant>> RecordTable::resolveFilter(const QString& expression) const {
    std::vector<std::pair<int, QVariant>> conditions;
    for (const FilterCondition& c : RecordFilter::parse(expression)) {
        const int field = fieldIndex(c.field);
        const FieldDef& def = fieldDef(field);
        // Text fields keep the raw string; other fields get the value converted into the field's
        // type, so the query binds a value of that type.
        conditions.emplace_back(field,
                                def.isText() ? QVariant(c.value) : RecordTableValues::fromText(def, c.value));
    }
    return conditions;
}

void RecordTable::setFilter(const QString& expression) {
    if (!isOpen()) {
        RecordFilter::parse(expression); // fields are checked on opening
        m_filterText = expression;
        return;
    }
    // Conditions are resolved before anything is stored, so an unknown field or bad syntax leaves
    // the current filter in force.
    auto conditions = resolveFilter(expression);
    checkBrowseMode();
    m_filterText = expression;
    m_filterConditions = std::move(conditions);
    if (m_filtered)
        reapplyKeepingRecord();
}

void RecordTable::setFiltered(bool on) {
    if (!isOpen()) {
        m_filtered = on;
        return;
    }
    checkBrowseMode();
    m_filtered = on;
    reapplyKeepingRecord();
}

// The visible rows or their order changed: read them again and stay on the current record
// when it is still visible.
void RecordTable::reapplyKeepingRecord() {
    applyFilter();
    // The version is taken now so that the next syncWithFile does not read the rows a second time.
    m_dataVersion = m_db->dataVersion();
    reloadRows(m_pos >= 0 ? std::optional<qint64>(m_rows[size_t(m_pos)]) : std::nullopt);
    if (!isEditing() && m_pos < 0)
        m_record.assign(m_schema->fields().size(), QVariant());
    notifyRecords();
    // max turns a lost cursor into 0, which moveToPosition turns into -1 on an empty list; the
    // move also reloads the record and signals it.
    moveToPosition(std::max(m_pos, 0));
}

void RecordTable::setFilterCaseInsensitive(bool on) {
    m_filterCaseInsensitive = on;
    if (isOpen() && m_filtered)
        setFiltered(true);
}

void RecordTable::applyFilter() {
    if (m_filtered)
        m_query->setFilter(m_filterConditions, m_filterCaseInsensitive);
    else
        m_query->clearFilter();
    if (m_master)
        m_query->setLink(fieldIndex(m_linkField), m_linkValue);
    else
        m_query->clearLink();
}

void RecordTable::setMaster(RecordTable* master, const QString& linkField) {
    if (isOpen() && master)
        fieldIndex(linkField); // an unknown field fails here and changes nothing
    // The old master's signal is cut before the new one is connected, so a table follows at most
    // one master.
    disconnect(m_masterConnection);
    m_master = master;
    m_linkField = linkField;
    if (master)
        m_masterConnection = connect(master, &RecordTable::dataChanged, this, &RecordTable::masterChanged);
    if (!isOpen())
        return;
    checkBrowseMode();
    m_linkValue = masterValue();
    applyFilter();
    reloadRows(std::nullopt);
    notifyRecords();
    moveToPosition(0);
}

QVariant RecordTable::masterValue() const {
    if (!m_master || !m_master->isOpen() || m_master->isEmpty())
        return QVariant();
    const int field = m_master->fieldIndex(m_linkField);
    // The master's record buffer is read, so a value being edited there links too.
    return m_master->m_record.at(size_t(field));
}

void RecordTable::masterChanged(const QString& field) {
    // An empty field name means any field changed; a named one must be the link field, compared
    // without case.
    if (!isOpen() || (!field.isEmpty() && field.compare(m_linkField, Qt::CaseInsensitive) != 0))
        return;
    const QVariant value = masterValue();
    // Both value and validity must match to skip the reload, so switching between no master record
    // and a record counts as a change.
    if (value == m_linkValue && value.isValid() == m_linkValue.isValid())
        return;
    checkBrowseMode();
    m_linkValue = value;
    applyFilter();
    reloadRows(std::nullopt);
    notifyRecords();
    moveToPosition(0);
}

RecordTable::Bookmark RecordTable::bookmark() const {
    requireOpen();
    return {m_pos >= 0 ? m_rows[size_t(m_pos)] : 0};
}

void RecordTable::gotoBookmark(const Bookmark& bookmark) {
    requireOpen();
    checkBrowseMode();
    syncWithFile();
    const int position = positionOf(bookmark.rowId);
    // A bookmark to a deleted or filtered-out row raises an error.
    if (position < 0)
        throw AppError(QStringLiteral("Record not found in table \"%1\".").arg(m_fileName));
    moveToPosition(position);
}

bool RecordTable::bookmarkValid(const Bookmark& bookmark) const {
    return isOpen() && positionOf(bookmark.rowId) >= 0;
}

void RecordTable::disableControls() {
    ++m_controlsDisabled;
}

void RecordTable::enableControls() {
    // Calls nest: only the call that brings the count back to zero sends the signals, once each,
    // for all the changes held back. An extra call at zero does nothing.
    if (m_controlsDisabled == 0 || --m_controlsDisabled > 0)
        return;
    notifyRecords();
    notifyData(QString());
}

RecordTable::ControlsDisabled::ControlsDisabled(RecordTable& table)
    : m_table(table) {
    m_table.disableControls();
}

RecordTable::ControlsDisabled::~ControlsDisabled() {
    m_table.enableControls();
}

void RecordTable::notifyData(const QString& field) {
    if (m_controlsDisabled == 0)
        Q_EMIT dataChanged(field);
}

void RecordTable::notifyRecords() {
    if (m_controlsDisabled == 0)
        Q_EMIT recordsChanged();
}

int RecordTable::gridRowCount() const {
    return recordCount() + (m_state == State::Insert ? 1 : 0);
}

int RecordTable::gridCurrentRow() const {
    return recordNumber() - 1;
}

QString RecordTable::gridText(int row, int field) const {
    // The current row in edit or insert state shows the record buffer rather than stored texts.
    if (row == gridCurrentRow() && m_state != State::Browse)
        return fieldText(field);
    // Rows after the inserted one map back one place in m_rows: with m_insertPos 2, grid row 5
    // shows m_rows[4].
    if (m_state == State::Insert && row > m_insertPos)
        --row;
    if (row < 0 || row >= recordCount())
        return QString();
    return m_grid->text(m_rows, row, field);
}

void RecordTable::setGridCurrentRow(int row) {
    requireOpen();
    if (row == gridCurrentRow())
        return;
    if (m_state == State::Insert && row > m_insertPos)
        --row;
    if (row < 0 || row >= recordCount())
        return;
    // The rowid is taken before syncWithFile can change the row list, so the cursor goes to the
    // clicked record rather than to a position.
    const qint64 rowId = m_rows[size_t(row)];
    checkBrowseMode();
    syncWithFile();
    moveToRow(rowId);
}
