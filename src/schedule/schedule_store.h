#pragma once

#include "core/event_list_store.h"
#include "schedule_event.h"

#include <QList>

// The Schedule window's event list over the "Schedule" family of the settings store: the
// shared event-list store, seen as schedule events.
class ScheduleStore : public EventListStore {
public:
    enum Column { EventColumn, KindColumn, DateColumn, TimeColumn, SoundColumn, ColumnCount };

    explicit ScheduleStore(SettingsStore& settings, QObject* parent = nullptr);

    ScheduleEvent at(int row) const { return fromRecord(record(row)); }
    QList<ScheduleEvent> events() const;
    // Only the day and the time of a row, for the due check that reads every row each second.
    QDate dateAt(int row) const { return record(row).at(DateColumn).toDate(); }
    QString timeAt(int row) const { return record(row).at(TimeColumn).toString(); }

    using EventListStore::append;
    // Appends the event as the last record; returns its row.
    int append(const ScheduleEvent& event) { return append(toRecord(event)); }
    // Appends the events as the last records, all of them or none.
    void appendAll(const QList<ScheduleEvent>& events);
    // A snooze: only the day and the minute change.
    void reschedule(int row, const QDate& date, const QString& time);

    // Record `number` (from 1) as stored.
    static ScheduleEvent readRecord(const SettingsStore& settings, int number);
    // What a wizard's Finish writes: the flag, then the five fields.
    static void writeHandOff(SettingsStore& settings, const EventHandOff& handOff, const ScheduleEvent& event);
    static ScheduleEvent readHandOff(const SettingsStore& settings, const EventHandOff& handOff);

    static EventRecord toRecord(const ScheduleEvent& event);
    static ScheduleEvent fromRecord(const EventRecord& record);
};
