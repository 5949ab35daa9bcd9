#pragma once

#include "core/event_list_store.h"
#include "launcher_event.h"

#include <optional>

// The Launcher window's event list on the settings store's launcher family: the shared
// event-list store, read and written as launcher events. An event without a moment (the
// "31:31" marker) shows neither its date nor its time.
class LauncherStore : public EventListStore {
    Q_OBJECT
public:
    enum Field { NameField, DateField, TimeField, PeriodField, ProgramField };

    explicit LauncherStore(SettingsStore& settings, QObject* parent = nullptr);

    LauncherEvent event(int row) const { return fromRecord(record(row)); }
    // Every row, in list order, for the firing tick. Kept typed between changes, so an idle
    // tick copies nothing.
    QList<LauncherEvent> events() const;
    void moveDate(int row, const QDate& date);

    // Record `number` (from 1) as stored (the wizard's modify mode reads it).
    static LauncherEvent readEvent(const SettingsStore& settings, int number);
    // What the wizard's Finish writes: the add or the modify hand-off, flag first.
    static void writeHandOff(SettingsStore& settings, bool modify, const LauncherEvent& event);

    static EventRecord toRecord(const LauncherEvent& event);
    static LauncherEvent fromRecord(const EventRecord& record);

protected:
    QString displayText(int row, int field) const override;

private:
    mutable std::optional<QList<LauncherEvent>> m_events;
};
