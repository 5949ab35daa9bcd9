#pragma once

#include "settings_value.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVariant>
#include <optional>
#include <utility>

class SettingsStore;

// One event of a family: one value per field, in the family's field order; a QString for a
// text field, a QDate for a date field.
using EventRecord = QList<QVariant>;

// The list of a numbered event family (the Schedule's, the Launcher's) and, behind it, its
// records in the settings store. The list is the working copy: every change is written to
// the store in the same step (a record together with its count, in one transaction), so
// there is no saving step. Row i is record i + 1; records have no gaps. Column i shows
// field i.
//
// Each row also carries an id that lives as long as the row (never stored), so an action
// that waited for a modal dialog changes the event it started with even when other rows
// were removed meanwhile.
class EventListStore : public QAbstractTableModel {
    Q_OBJECT
public:
    using Id = quint64;
    enum class ModifyResult { NothingWaiting, Modified, EventGone };

    // `captions` are the column headers, one per field.
    EventListStore(SettingsStore& settings, const EventFamily& family, const QStringList& captions,
                   QObject* parent = nullptr);

    // Where a load stopped: the record that could not be read and why.
    struct LoadStop {
        int number;
        QString reason;
    };
    // Fills the list from the store. A record that cannot be read (a value missing or of
    // another type) stops the load there: the rows before it stay, and that record and the
    // ones after it are kept in the store as they are (an event added meanwhile goes before
    // them). Raises when the count itself cannot be read.
    std::optional<LoadStop> load();

    int count() const { return int(m_rows.size()); }
    // False when the last load stopped at a record it could not read: the list is not all
    // there is.
    bool loadedWhole() const { return m_unreadRecords == 0; }
    const EventRecord& record(int row) const { return m_rows.at(row); }
    QString text(int row, int field) const { return m_rows.at(row).at(field).toString(); }
    // The first field names the event ("Are you sure want to delete the event '...'?").
    QString name(int row) const { return text(row, 0); }
    Id idAt(int row) const { return m_ids.at(row); }
    // The row of an id, or -1 when that event is gone.
    int rowOf(Id id) const;

    // Appends the record as the last one; returns its row.
    int append(const EventRecord& record);
    // Appends the records as the last ones, in one transaction: all of them or none.
    void appendAll(const QList<EventRecord>& records);
    // Changes some fields of one record (a snooze, a period's next date): (field, value) pairs.
    void change(int row, const QList<std::pair<int, QVariant>>& fields);
    // Deletes the record and moves every later one down by one.
    void remove(int row);

    // The wizards' results. When the add flag is set, appends the handed-over record and
    // clears the flag in the same transaction; returns the new row, or nullopt when no
    // record was waiting.
    std::optional<int> addHandedOver();
    // When the modify flag is set, applies the handed-over fields to the event `id` and
    // clears the flag; an event removed meanwhile is not replaced by another one.
    ModifyResult modifyHandedOver(Id id);

    // Record `number` (from 1) as stored.
    static EventRecord readRecord(const SettingsStore& settings, const EventFamily& family, int number);
    // The values waiting in a hand-off, by the family's field types.
    static EventRecord readHandOff(const SettingsStore& settings, const EventFamily& family,
                                   const EventHandOff& handOff);
    // What a wizard's Finish writes: the flag, then the fields, in one transaction.
    static void writeHandOff(SettingsStore& settings, const EventFamily& family, const EventHandOff& handOff,
                             const EventRecord& record);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    // The text a cell shows: the value's text, a date as date text, a text of several lines
    // on one line. A family may show some values otherwise.
    virtual QString displayText(int row, int field) const;

private:
    // The record is written, and a hand-off flag cleared when given, in one transaction.
    int appendClearing(const EventRecord& record, const BoolValue* flag);
    void writeNewRecord(int number, const EventRecord& record);
    void showAppended(const QList<EventRecord>& records);
    void writeValue(int number, int field, const QVariant& value);

    SettingsStore& m_settings;
    EventFamily m_family;
    QStringList m_captions;
    QList<EventRecord> m_rows;
    QList<Id> m_ids; // parallel to m_rows
    Id m_nextId = 1;
    int m_unreadRecords = 0; // stored behind the rows, from the record the load stopped at
};
