// What the settings store costs where the program leans on it: opening it at every start,
// the load of the settings, the Schedule window reading its events, deleting the first of
// many events or inserting one near the start, and the 100 ms hand-off polls. Sizes of 1,000, 10,000 and 100,000 events.
// Run with --benchmark_repetitions=N to get medians.
#include "core/app_folders.h"
#include "core/configuration.h"
#include "core/settings_names.h"
#include "core/settings_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <optional>

namespace {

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

// A store as a user with `events` schedule events has it after a start.
void fillStore(const BenchHome& home, int events) {
    SettingsStore store(home.path);
    Configuration().load(store, home.folders);
    store.transaction([&] {
        for (int n = 1; n <= events; ++n)
            writeScheduleEvent(store, n, n);
        store.write(Settings::ScheduleEventCount, events);
    });
}

// A filled store whose events have been read once, as the Schedule window's load reads them
// when it opens.
struct OpenSchedule {
    BenchHome home;
    std::optional<SettingsStore> store;
    explicit OpenSchedule(int events) {
        fillStore(home, events);
        store.emplace(home.path);
        benchmark::DoNotOptimize(store->read(Settings::ScheduleName.at(1)));
    }
};

void sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

// Opening the store at start: what the start needs is read, the events are not.
void OpenStore(benchmark::State& state) {
    BenchHome home;
    fillStore(home, int(state.range(0)));
    for (auto _ : state) {
        SettingsStore store(home.path);
        benchmark::DoNotOptimize(store.read(Settings::ShowTipsAtStartup));
    }
}
BENCHMARK(OpenStore)->Apply(sizes);

// Opening the store and reading every event, as a start with the Schedule window open does.
void OpenAndReadSchedule(benchmark::State& state) {
    using namespace Settings;
    BenchHome home;
    fillStore(home, int(state.range(0)));
    for (auto _ : state) {
        SettingsStore store(home.path);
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
BENCHMARK(OpenAndReadSchedule)->Apply(sizes);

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

// Deletes event 1 (every later one is renumbered); the event is put back at the end, untimed.
void DeleteFirstEvent(benchmark::State& state) {
    const int events = int(state.range(0));
    OpenSchedule open(events);
    SettingsStore& store = *open.store;
    int nextId = events + 1;
    for (auto _ : state) {
        store.deleteFamilyRecord(Settings::ScheduleEvents, 1);
        state.PauseTiming();
        store.transaction([&] {
            writeScheduleEvent(store, events, nextId++);
            store.write(Settings::ScheduleEventCount, events);
        });
        state.ResumeTiming();
    }
}
BENCHMARK(DeleteFirstEvent)->Apply(sizes)->Iterations(20);

// Inserts an event as record 2, as an event added while the Schedule could read only its
// first record (every later one answers to a number one higher); the event is deleted
// again, untimed.
void InsertSecondEvent(benchmark::State& state) {
    const int events = int(state.range(0));
    OpenSchedule open(events);
    SettingsStore& store = *open.store;
    int nextId = events + 1;
    for (auto _ : state) {
        store.transaction([&] {
            store.insertFamilyRecord(Settings::ScheduleEvents, 2);
            writeScheduleEvent(store, 2, nextId++);
        });
        state.PauseTiming();
        store.deleteFamilyRecord(Settings::ScheduleEvents, 2);
        state.ResumeTiming();
    }
}
BENCHMARK(InsertSecondEvent)->Apply(sizes)->Iterations(20);

// One tick of a wizard-result poll, in a store that holds many events as well.
void ReadHandOffFlag(benchmark::State& state) {
    BenchHome home;
    fillStore(home, 10000);
    SettingsStore store(home.path);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.read(Settings::NewScheduleEvent.waiting));
}
BENCHMARK(ReadHandOffFlag)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
