/*
 * Adapts the shared EventListStore to ScheduleEvent. The constructor names the Schedule family's
 * five columns, and every read and write converts through toRecord() and fromRecord(). Their field
 * order must match the Column enum.
 */
#include "schedule_store.h"

#include "core/settings_names.h"

using namespace Qt::StringLiterals;

// The header order Event, Kind, Date, Time, Play Sound matches EventColumn to SoundColumn.
ScheduleStore::ScheduleStore(SettingsStore& settings, QObject* parent)
    : EventListStore(settings, Settings::ScheduleEventFamily,
                     {u"Event"_s, u"Kind"_s, u"Date"_s, u"Time"_s, u"Play Sound"_s}, parent) {}

// All rows, converted in row order.
QList<ScheduleEvent> ScheduleStore::events() const {
    QList<ScheduleEvent> events;
    events.reserve(count());
    for (int row = 0; row < count(); ++row)
        events.append(at(row));
    return events;
}

// Every event is converted before the single base call, so the base's all-or-none append sees the
// whole batch.
void ScheduleStore::appendAll(const QList<ScheduleEvent>& events) {
    QList<EventRecord> records;
    records.reserve(events.size());
    for (const ScheduleEvent& event : events)
        records.append(toRecord(event));
    EventListStore::appendAll(records);
}

void ScheduleStore::reschedule(int row, const QDate& date, const QString& time) {
    // Only the date and time columns change; the name, kind and sound stay as they were.
    change(row, {{DateColumn, date}, {TimeColumn, time}});
}

ScheduleEvent ScheduleStore::readRecord(const SettingsStore& settings, int number) {
    return fromRecord(EventListStore::readRecord(settings, Settings::ScheduleEventFamily, number));
}

void ScheduleStore::writeHandOff(SettingsStore& settings, const EventHandOff& handOff, const ScheduleEvent& event) {
    EventListStore::writeHandOff(settings, Settings::ScheduleEventFamily, handOff, toRecord(event));
}

ScheduleEvent ScheduleStore::readHandOff(const SettingsStore& settings, const EventHandOff& handOff) {
    return fromRecord(EventListStore::readHandOff(settings, Settings::ScheduleEventFamily, handOff));
}

// The positions follow the Column enum; fromRecord() reads them back by the same indexes.
EventRecord ScheduleStore::toRecord(const ScheduleEvent& event) {
    return {event.name, event.kind, event.date, event.time, event.sound};
}

ScheduleEvent ScheduleStore::fromRecord(const EventRecord& record) {
    return {record.at(EventColumn).toString(), record.at(KindColumn).toString(), record.at(DateColumn).toDate(),
            record.at(TimeColumn).toString(), record.at(SoundColumn).toString()};
}
