// The Launcher window's costs: one firing tick when none is due (1,000 to 100,000 events), and
// a tick that fires a one-shot event at the top of a list of 1,000 and deletes it (999 records
// renumbered).
// Run offscreen: QT_QPA_PLATFORM=offscreen ./bench_launcher
#include "launcher/frm_launcher.h"
#include "launcher_app.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {
constexpr int eventCount = 1000;

// Events of every period, none due at the clock's time (start-up events are handled by
// the first tick, connect events wait for a connection).
QList<LauncherEvent> waitingEvents(const LauncherApp& app, int count) {
    QList<LauncherEvent> events;
    for (int n = 0; n < count; ++n) {
        const QString period = LauncherPeriods::all().at(n % 6);
        const bool timed = LauncherPeriods::hasMoment(period);
        events.append({QStringLiteral("Event number %1").arg(n), app.clock.today().addDays(1 + n % 300),
                       timed ? QStringLiteral("%1:30").arg(n % 24, 2, 10, QLatin1Char('0')) : noTimeMarker(), period,
                       app.program()});
    }
    return events;
}

void firingTickNoneDue(benchmark::State& state) {
    LauncherApp app;
    app.writeEvents(waitingEvents(app, int(state.range(0))));
    TFrmLauncher window(app.context);
    window.load();
    window.EventsTimerTimer(); // the start-up events
    const qsizetype launched = app.shell.started.size();
    for (auto _ : state) {
        window.EventsTimerTimer();
        app.clock.advanceSeconds(1);
        if (app.clock.now().time().hour() >= 23)
            app.clock.set(QDateTime(app.clock.today(), QTime(0, 0)));
    }
    if (app.shell.started.size() != launched)
        state.SkipWithError("an event was launched");
}
BENCHMARK(firingTickNoneDue)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void firingTickDeletingTheFirstOfOneThousand(benchmark::State& state) {
    LauncherApp app;
    // Every event is a one-shot of this minute: each tick launches and deletes the first one.
    QList<LauncherEvent> events;
    const QString minute = app.clock.now().time().toString(QStringLiteral("HH:mm"));
    for (int n = 0; n < eventCount + 100; ++n)
        events.append({QStringLiteral("Event number %1").arg(n), app.clock.today(), minute,
                       LauncherPeriods::justOnce(), app.program()});
    app.writeEvents(events);
    TFrmLauncher window(app.context);
    window.load();
    for (auto _ : state)
        window.EventsTimerTimer();
    state.counters["events left"] = window.store().count();
}
// 100 ticks: the list stays between 1,100 and 1,000 events.
BENCHMARK(firingTickDeletingTheFirstOfOneThousand)->Iterations(100)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
