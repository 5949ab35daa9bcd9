#pragma once

#include "core/settings_names.h"
#include "schedule/schedule_event.h"
#include "settings_home.h"

// Schedule records written the way an earlier run left them, and read back, on a fixture
// whose settings store is `settings`; the schedule starts empty ("Schedule Event Count" = 0).
template <typename Home> struct WithScheduleRecords : Home {
    WithScheduleRecords() { this->settings->write(Settings::ScheduleEventCount, 0); }

    void writeRecords(const QList<ScheduleEvent>& events) {
        SettingsStore& store = *this->settings;
        int number = 0;
        for (const ScheduleEvent& e : events) {
            ++number;
            store.write(Settings::ScheduleName.at(number), e.name);
            store.write(Settings::ScheduleKind.at(number), e.kind);
            store.write(Settings::ScheduleDate.at(number), e.date);
            store.write(Settings::ScheduleTime.at(number), e.time);
            store.write(Settings::ScheduleSound.at(number), e.sound);
        }
        store.write(Settings::ScheduleEventCount, number);
    }

    QList<ScheduleEvent> storedRecords() const {
        const SettingsStore& store = *this->settings;
        QList<ScheduleEvent> result;
        const int count = store.read(Settings::ScheduleEventCount);
        for (int n = 1; n <= count; ++n)
            result.append({store.read(Settings::ScheduleName.at(n)), store.read(Settings::ScheduleKind.at(n)),
                           store.read(Settings::ScheduleDate.at(n)), store.read(Settings::ScheduleTime.at(n)),
                           store.read(Settings::ScheduleSound.at(n))});
        // Nothing is left behind the last record.
        if (store.exists(Settings::ScheduleName.at(count + 1)))
            result.append({QStringLiteral("<stray record>"), {}, {}, {}, {}});
        return result;
    }
};

// A fresh home with an empty schedule.
using ScheduleFixture = WithScheduleRecords<SettingsHome>;

inline ScheduleEvent makeEvent(const QString& name, const QDate& date, const QString& time,
                               const QString& kind = ScheduleKinds::reminder(),
                               const QString& sound = QStringLiteral("No")) {
    return {name, kind, date, time, sound};
}
