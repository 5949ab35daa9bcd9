// What the settings store costs where the program leans on it: the load at every start,
// the Schedule window reading its events, deleting the first of many events, and the
// 100 ms hand-off polls. Run with --benchmark_repetitions=N to get medians.
#include "core/app_folders.h"
#include "core/configuration.h"
#include "core/settings_names.h"
#include "core/settings_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <optional>

namespace {

constexpr int familySize = 1000;

struct BenchHome {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("settings.sqlite"));
    AppFolders folders{dir.path()};
};

void writeScheduleEvent(SettingsStore& store, int number, int id) {
    using namespace Settings;
    const QString text = QString::number(id);
    store.write(ScheduleName.at(number), QStringLiteral("Dentist appointment ") + text);
    store.write(ScheduleKind.at(number), QStringLiteral("Appointment"));
    store.write(ScheduleDate.at(number), QDate(2027, 1, 1).addDays(id % 365));
    store.write(ScheduleTime.at(number), QStringLiteral("09:30"));
    store.write(ScheduleSound.at(number), QStringLiteral("/home/user/Sounds/Appointment.wav"));
}

void fillSchedule(SettingsStore& store) {
    store.transaction([&] {
        for (int n = 1; n <= familySize; ++n)
            writeScheduleEvent(store, n, n);
        store.write(Settings::ScheduleEventCount, familySize);
    });
}

void LoadConfigurationFreshStore(benchmark::State& state) {
    BenchHome home;
    std::optional<SettingsStore> store;
    for (auto _ : state) {
        state.PauseTiming();
        store.reset();
        QFile::remove(home.path);
        store.emplace(home.path);
        state.ResumeTiming();
        Configuration config;
        config.load(*store, home.folders);
        benchmark::DoNotOptimize(config.shortcutCount);
    }
}
// Each fresh store costs a few flushed commits untimed, so the iterations are fixed.
BENCHMARK(LoadConfigurationFreshStore)->Unit(benchmark::kMillisecond)->Iterations(100);

void LoadConfigurationFullStore(benchmark::State& state) {
    BenchHome home;
    SettingsStore store(home.path);
    Configuration().load(store, home.folders);
    for (auto _ : state) {
        Configuration config;
        config.load(store, home.folders);
        benchmark::DoNotOptimize(config.shortcutCount);
    }
}
BENCHMARK(LoadConfigurationFullStore)->Unit(benchmark::kMillisecond);

void ReadScheduleFamily(benchmark::State& state) {
    using namespace Settings;
    BenchHome home;
    SettingsStore store(home.path);
    fillSchedule(store);
    for (auto _ : state) {
        const int count = store.read(ScheduleEventCount);
        qsizetype total = 0;
        for (int n = 1; n <= count; ++n) {
            total += store.read(ScheduleName.at(n)).size() + store.read(ScheduleKind.at(n)).size() +
                     store.read(ScheduleTime.at(n)).size() + store.read(ScheduleSound.at(n)).size() +
                     store.read(ScheduleDate.at(n)).day();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(ReadScheduleFamily)->Unit(benchmark::kMillisecond);

// Deletes record 1 of 1000 (999 renumbered); the record is put back at the end, untimed.
void DeleteFirstOfThousand(benchmark::State& state) {
    BenchHome home;
    SettingsStore store(home.path);
    fillSchedule(store);
    int nextId = familySize + 1;
    for (auto _ : state) {
        store.deleteFamilyRecord(Settings::ScheduleEvents, 1);
        state.PauseTiming();
        store.transaction([&] {
            writeScheduleEvent(store, familySize, nextId++);
            store.write(Settings::ScheduleEventCount, familySize);
        });
        state.ResumeTiming();
    }
}
BENCHMARK(DeleteFirstOfThousand)->Unit(benchmark::kMillisecond)->Iterations(40);

// One tick of a wizard-result poll, in a store that holds a large family as well.
void ReadHandOffFlag(benchmark::State& state) {
    BenchHome home;
    SettingsStore store(home.path);
    Configuration().load(store, home.folders);
    fillSchedule(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.read(Settings::NewScheduleEvent.waiting));
}
BENCHMARK(ReadHandOffFlag)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
