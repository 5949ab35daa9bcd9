// The Launcher tick's decisions at growing sizes, none due: the work each second costs while
// the Launcher window exists. ./bench_launcher_firing
#include "launcher/launcher_firing.h"

#include <benchmark/benchmark.h>

namespace {
const QDate today(2026, 12, 2);

// Events of every period, all waiting: one-shots and repeating events on later days, start-up
// events already handled, connect events while off-line.
QList<LauncherEvent> waitingEvents(int count) {
    QList<LauncherEvent> rows;
    rows.reserve(count);
    for (int n = 0; n < count; ++n) {
        const QString period = LauncherPeriods::all().at(n % 6);
        const bool timed = LauncherPeriods::hasMoment(period);
        rows.append({QStringLiteral("Event number %1").arg(n), today.addDays(1 + n % 300),
                     timed ? QStringLiteral("%1:30").arg(n % 24, 2, 10, QLatin1Char('0')) : noTimeMarker(), period,
                     QStringLiteral("/usr/bin/program%1").arg(n)});
    }
    return rows;
}

void firingTickNoneDue(benchmark::State& state) {
    const QList<LauncherEvent> rows = waitingEvents(int(state.range(0)));
    const LauncherFiring::State seen{true, false};
    QDateTime now(today, QTime(10, 0));
    for (auto _ : state) {
        auto plan = LauncherFiring::plan(rows, now, seen, false);
        benchmark::DoNotOptimize(plan);
        now = now.addSecs(1);
    }
}
BENCHMARK(firingTickNoneDue)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
