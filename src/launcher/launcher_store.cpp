/*
 * Adapts the shared event-list store to launcher events. Records convert to and from LauncherEvent
 * by field position. A typed copy of all rows is cached for the tick and dropped on any model
 * change. Rows without a moment blank their date and time cells.
 */
#include "launcher_store.h"

#include "core/settings_names.h"

using namespace Qt::StringLiterals;

LauncherStore::LauncherStore(SettingsStore& settings, QObject* parent)
    : EventListStore(settings, Settings::LauncherEventFamily,
                     {u"Event"_s, u"Date"_s, u"Time"_s, u"Period"_s, u"Program to Launch"_s}, parent) {
    // Every change of the list goes through one of these.
    const auto forget = [this] { m_events.reset(); };
    connect(this, &QAbstractItemModel::modelReset, this, forget);
    connect(this, &QAbstractItemModel::rowsInserted, this, forget);
    connect(this, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(this, &QAbstractItemModel::dataChanged, this, forget);
}

QList<LauncherEvent> LauncherStore::events() const {
    if (!m_events) {
        QList<LauncherEvent> rows;
        rows.reserve(count());
        for (int row = 0; row < count(); ++row)
            rows.append(event(row));
        // The cache is stored only after the full walk; m_events is mutable so that this const
        // reader can fill it.
        m_events = std::move(rows);
    }
    return *m_events;
}

void LauncherStore::moveDate(int row, const QDate& date) {
    change(row, {{DateField, date}});
}

LauncherEvent LauncherStore::readEvent(const SettingsStore& settings, int number) {
    return fromRecord(readRecord(settings, Settings::LauncherEventFamily, number));
}

void LauncherStore::writeHandOff(SettingsStore& settings, bool modify, const LauncherEvent& event) {
    const EventFamily& family = Settings::LauncherEventFamily;
    EventListStore::writeHandOff(settings, family, modify ? family.modified : family.added, toRecord(event));
}

EventRecord LauncherStore::toRecord(const LauncherEvent& event) {
    // The order of these values must follow the Field enum, because fromRecord reads them back by
    // those indexes.
    return {event.name, event.date, event.time, event.period, event.program};
}

LauncherEvent LauncherStore::fromRecord(const EventRecord& record) {
    return {record.at(NameField).toString(), record.at(DateField).toDate(), record.at(TimeField).toString(),
            record.at(PeriodField).toString(), record.at(ProgramField).toString()};
}

QString LauncherStore::displayText(int row, int field) const {
    if ((field == DateField || field == TimeField) && text(row, TimeField) == noTimeMarker())
        return {};
    return EventListStore::displayText(row, field);
}
