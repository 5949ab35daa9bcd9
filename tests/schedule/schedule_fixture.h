#pragma once

#include "core/settings_names.h"
#include "core/settings_store.h"
#include "schedule/schedule_event.h"
#include "temp_home.h"

#include <memory>

// A fresh home with an empty settings store holding "Schedule Event Count" = 0, and helpers
// to write schedule records the way an earlier run left them.
struct ScheduleFixture {
    TempHome home;
    std::unique_ptr<SettingsStore> settings = std::make_unique<SettingsStore>(home.settingsPath());

    ScheduleFixture() { settings->write(Settings::ScheduleEventCount, 0); }

    void writeRecords(const QList<ScheduleEvent>& events) {
        int number = 0;
        for (const ScheduleEvent& e : events) {
            ++number;
            settings->write(Settings::ScheduleName.at(number), e.name);
            settings->write(Settings::ScheduleKind.at(number), e.kind);
            settings->write(Settings::ScheduleDate.at(number), e.date);
            settings->write(Settings::ScheduleTime.at(number), e.time);
            settings->write(Settings::ScheduleSound.at(number), e.sound);
        }
        settings->write(Settings::ScheduleEventCount, number);
    }

    QList<ScheduleEvent> storedRecords() const {
        QList<ScheduleEvent> result;
        const int count = settings->read(Settings::ScheduleEventCount);
        for (int n = 1; n <= count; ++n)
            result.append(
                {settings->read(Settings::ScheduleName.at(n)), settings->read(Settings::ScheduleKind.at(n)),
                 settings->read(Settings::ScheduleDate.at(n)), settings->read(Settings::ScheduleTime.at(n)),
                 settings->read(Settings::ScheduleSound.at(n))});
        // Nothing is left behind the last record.
        if (settings->exists(Settings::ScheduleName.at(count + 1)))
            result.append({QStringLiteral("<stray record>"), {}, {}, {}, {}});
        return result;
    }
};

inline ScheduleEvent makeEvent(const QString& name, const QDate& date, const QString& time,
                               const QString& kind = ScheduleKinds::reminder(),
                               const QString& sound = QStringLiteral("No")) {
    return {name, kind, date, time, sound};
}
