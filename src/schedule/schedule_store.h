#pragma once

#include "core/settings_value.h"
#include "schedule_event.h"

#include <QAbstractTableModel>
#include <QList>
#include <optional>

class SettingsStore;
namespace Settings {
struct ScheduleEventHandOff;
}

// The Schedule window's event list and, behind it, the "Schedule" family of the settings
// store. The list is the working copy: every change is written to the store in the same
// step (a record together with its count, in one transaction), so there is no saving step.
// Row i is record i + 1; records have no gaps.
//
// Each row also carries an id that lives as long as the row (never stored), so an action
// that waited for a modal dialog changes the event it started with even when the due check
// removed other rows meanwhile.
class ScheduleStore : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { EventColumn, KindColumn, DateColumn, TimeColumn, SoundColumn, ColumnCount };
    using Id = quint64;

    explicit ScheduleStore(SettingsStore& settings, QObject* parent = nullptr);

    // Fills the list from the store. A record with a missing date stops the load with the
    // store's read error; the rows read before it stay.
    void load();

    int count() const { return int(m_events.size()); }
    const ScheduleEvent& at(int row) const { return m_events.at(row); }
    const QList<ScheduleEvent>& events() const { return m_events; }
    Id idAt(int row) const { return m_ids.at(row); }
    // The row of an id, or -1 when that event is gone.
    int rowOf(Id id) const;

    // Appends the event as the last record; returns its row.
    int append(const ScheduleEvent& event);
    // A snooze: only the day and the minute change.
    void reschedule(int row, const QDate& date, const QString& time);
    // Deletes the record and moves every later one down by one.
    void remove(int row);

    // The wizards' results. When the add flag is set, appends the handed-over event and
    // clears the flag in the same transaction; returns the new row, or nullopt when no
    // event was waiting.
    std::optional<int> addHandedOver();
    enum class ModifyResult { NothingWaiting, Modified, EventGone };
    // When the modify flag is set, applies the handed-over fields to the event `id` and
    // clears the flag; an event removed meanwhile is not replaced by another one.
    ModifyResult modifyHandedOver(Id id);

    // Record `number` (from 1) as stored.
    static ScheduleEvent readRecord(const SettingsStore& settings, int number);
    // What a wizard's Finish writes: the flag, then the five fields.
    static void writeHandOff(SettingsStore& settings, const Settings::ScheduleEventHandOff& handOff,
                             const ScheduleEvent& event);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // The record is written, and a hand-off flag cleared when given, in one transaction.
    int appendClearing(const ScheduleEvent& event, const BoolValue* flag);
    void replaceClearing(int row, const ScheduleEvent& event, const BoolValue* flag);
    void writeRecord(int number, const ScheduleEvent& event);
    ScheduleEvent readHandOff(const Settings::ScheduleEventHandOff& handOff) const;

    SettingsStore& m_settings;
    QList<ScheduleEvent> m_events; // the rows
    QList<Id> m_ids;               // parallel to m_events
    Id m_nextId = 1;
};
