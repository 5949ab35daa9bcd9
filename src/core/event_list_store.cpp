/*
 * A table model showing one family of numbered event records that live in the settings store;
 * every change is written to the store first and shown only afterwards. Record N is a set of
 * values named field prefix plus N, Date fields read as dates and the rest as strings, and row r
 * is store record r + 1. Each row also gets an id from a counter that only grows, so a row can be
 * found again after others move. Other windows hand records over through separate named values and
 * a waiting flag: writeHandOff() fills them, and addHandedOver() and modifyHandedOver() consume
 * them.
 */
#include "event_list_store.h"

#include "app_error.h"
#include "date_text.h"
#include "settings_store.h"

namespace {
// Date fields are read through DateValue and all others through StringValue, so a field's type in
// the family decides how its value is stored.
QVariant readValue(const SettingsStore& settings, EventFamily::FieldType type, const QString& name) {
    if (type == EventFamily::FieldType::Date)
        return settings.read(DateValue{name});
    return settings.read(StringValue{name});
}

void writeValue(SettingsStore& settings, EventFamily::FieldType type, const QString& name, const QVariant& value) {
    if (type == EventFamily::FieldType::Date)
        settings.write(DateValue{name}, value.toDate());
    else
        settings.write(StringValue{name}, value.toString());
}

// A prefix "Name" with number 3 gives the value name "Name3".
QString recordValueName(const EventFamily& family, int field, int number) {
    return family.records.fieldPrefixes.at(field) + QString::number(number);
}
} // namespace

EventListStore::EventListStore(SettingsStore& settings, const EventFamily& family, const QStringList& captions,
                               QObject* parent)
    : QAbstractTableModel(parent)
    , m_settings(settings)
    , m_family(family)
    , m_captions(captions) {}

std::optional<EventListStore::LoadStop> EventListStore::load() {
    // The stored count decides how many records are tried.
    const int total = m_settings.read(m_family.records.count);
    beginResetModel();
    m_rows.clear();
    m_ids.clear();
    m_rows.reserve(total);
    m_ids.reserve(total);
    std::optional<LoadStop> stop;
    // A failed record ends the loop and the rows before it stay: with 5 records and record 3
    // failing, 2 rows load, stop names record 3, and 3 records count as unread.
    for (int number = 1; number <= total && !stop; ++number) {
        try {
            m_rows.append(readRecord(m_settings, m_family, number));
            // m_nextId is not reset by a reload, so an id from before the reload never matches a
            // new row.
            m_ids.append(m_nextId++);
        } catch (const AppError& error) {
            stop = LoadStop{number, error.message()};
        }
    }
    m_unreadRecords = total - count();
    endResetModel();
    return stop;
}

int EventListStore::rowOf(Id id) const {
    return int(m_ids.indexOf(id));
}

int EventListStore::append(const EventRecord& record) {
    return appendClearing(record, nullptr);
}

int EventListStore::appendClearing(const EventRecord& record, const BoolValue* flag) {
    // The new record takes the number right after the last shown row, even when unread records
    // follow.
    const int number = count() + 1;
    // The record and the clearing of the flag go into one transaction; the rows are updated only
    // after it returns, so an exception leaves the list unchanged.
    m_settings.transaction([&] {
        writeNewRecord(number, record);
        if (flag)
            m_settings.write(*flag, false);
    });
    showAppended({record});
    // The return value is the new row index, one less than the record number.
    return number - 1;
}

void EventListStore::appendAll(const QList<EventRecord>& records) {
    if (records.isEmpty())
        return;
    // Records are numbered on from the last row: with 4 rows and 2 records they become records 5
    // and 6.
    const int first = count() + 1;
    m_settings.transaction([&] {
        for (int i = 0; i < records.size(); ++i)
            writeNewRecord(first + int(i), records.at(i));
    });
    showAppended(records);
}

void EventListStore::writeNewRecord(int number, const EventRecord& record) {
    // Records the load could not read stay behind the rows, untouched.
    if (m_unreadRecords > 0)
        m_settings.insertFamilyRecord(m_family.records, number);
    else
        m_settings.write(m_family.records.count, number);
    for (int field = 0; field < record.size(); ++field)
        writeValue(number, field, record.at(field));
}

// Only after the store took them: a failed write leaves the list as the store is.
void EventListStore::showAppended(const QList<EventRecord>& records) {
    // beginInsertRows() needs at least one row; append() passes one record and appendAll() returns
    // early on an empty list.
    beginInsertRows({}, count(), count() + int(records.size()) - 1);
    for (const EventRecord& record : records) {
        m_rows.append(record);
        m_ids.append(m_nextId++);
    }
    endInsertRows();
}

void EventListStore::change(int row, const QList<std::pair<int, QVariant>>& fields) {
    // The store is written first; if the transaction throws, the rows stay unchanged and no signal
    // is sent.
    m_settings.transaction([&] {
        for (const auto& [field, value] : fields)
            writeValue(row + 1, field, value);
    });
    // first and last start outside the column range and the loop narrows them to the changed
    // columns: fields 2 and 0 signal columns 0 to 2, and an empty list sends no signal.
    int first = columnCount();
    int last = -1;
    for (const auto& [field, value] : fields) {
        m_rows[row][field] = value;
        first = qMin(first, field);
        last = qMax(last, field);
    }
    if (last >= 0)
        Q_EMIT dataChanged(index(row, first), index(row, last));
}

void EventListStore::remove(int row) {
    // The store record is deleted before the row, so a failed delete leaves the list as it was.
    m_settings.deleteFamilyRecord(m_family.records, row + 1);
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    m_ids.removeAt(row);
    endRemoveRows();
}

std::optional<int> EventListStore::addHandedOver() {
    const EventHandOff& handOff = m_family.added;
    // With nothing waiting, the store is left untouched.
    if (!m_settings.read(handOff.waiting))
        return std::nullopt;
    return appendClearing(readHandOff(m_settings, m_family, handOff), &handOff.waiting);
}

EventListStore::ModifyResult EventListStore::modifyHandedOver(Id id) {
    const EventHandOff& handOff = m_family.modified;
    if (!m_settings.read(handOff.waiting))
        return ModifyResult::NothingWaiting;
    // The row is found by id, not by position, so it is still found after rows before it were
    // removed.
    const int row = rowOf(id);
    // When the event was deleted in the meantime, the flag is cleared so the hand-off is dropped
    // rather than applied to another row.
    if (row < 0) {
        m_settings.write(handOff.waiting, false);
        return ModifyResult::EventGone;
    }
    const EventRecord record = readHandOff(m_settings, m_family, handOff);
    m_settings.transaction([&] {
        for (int field = 0; field < record.size(); ++field)
            writeValue(row + 1, field, record.at(field));
        m_settings.write(handOff.waiting, false);
    });
    m_rows[row] = record;
    // Every column of the row may have changed, so the whole row is signalled.
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    return ModifyResult::Modified;
}

// The leading :: calls the free writeValue(), which this member function's own name would
// otherwise hide.
void EventListStore::writeValue(int number, int field, const QVariant& value) {
    ::writeValue(m_settings, m_family.fieldTypes.at(field), recordValueName(m_family, field, number), value);
}

EventRecord EventListStore::readRecord(const SettingsStore& settings, const EventFamily& family, int number) {
    EventRecord record;
    record.reserve(family.fieldTypes.size());
    // Static, so it reads a record straight from the store without a model.
    for (int field = 0; field < family.fieldTypes.size(); ++field)
        record.append(readValue(settings, family.fieldTypes.at(field), recordValueName(family, field, number)));
    return record;
}

EventRecord EventListStore::readHandOff(const SettingsStore& settings, const EventFamily& family,
                                        const EventHandOff& handOff) {
    EventRecord record;
    record.reserve(family.fieldTypes.size());
    for (int field = 0; field < family.fieldTypes.size(); ++field)
        record.append(readValue(settings, family.fieldTypes.at(field), handOff.fieldNames.at(field)));
    return record;
}

void EventListStore::writeHandOff(SettingsStore& settings, const EventFamily& family, const EventHandOff& handOff,
                                  const EventRecord& record) {
    // The waiting flag is set in the same transaction as the values; the loop uses record.size(),
    // and fieldTypes.at() requires the record to have no more fields than the family.
    settings.transaction([&] {
        settings.write(handOff.waiting, true);
        for (int field = 0; field < record.size(); ++field)
            ::writeValue(settings, family.fieldTypes.at(field), handOff.fieldNames.at(field), record.at(field));
    });
}

QString EventListStore::displayText(int row, int field) const {
    const QVariant& value = m_rows.at(row).at(field);
    // Dates show as MM.dd.yyyy text; for other fields "\r\n" is replaced before "\n", so a Windows
    // line end becomes one space, not two.
    if (m_family.fieldTypes.at(field) == EventFamily::FieldType::Date)
        return DateText::date(value.toDate());
    // A note of several lines shows on one line here; the pop-up and the wizard show it whole.
    return value.toString()
        .replace(QLatin1String("\r\n"), QLatin1String(" "))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

int EventListStore::rowCount(const QModelIndex& parent) const {
    // The table is flat: any valid parent has no children.
    return parent.isValid() ? 0 : count();
}

int EventListStore::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_family.fieldTypes.size());
}

QVariant EventListStore::data(const QModelIndex& index, int role) const {
    // An index past the last row or column gives an empty value.
    if (!index.isValid() || index.row() >= count() || index.column() >= columnCount())
        return {};
    // The first column's tool tip is the row's name().
    if (role == Qt::ToolTipRole && index.column() == 0)
        return name(index.row());
    if (role != Qt::DisplayRole)
        return {};
    return displayText(index.row(), index.column());
}

QVariant EventListStore::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // value() returns an empty string for a section past the captions, so such a column gets a
    // blank header.
    return m_captions.value(section);
}
