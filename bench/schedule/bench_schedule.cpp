// The Schedule's costs with 1,000 events: one due-check tick when none is due, and opening
// the window. Run offscreen: QT_QPA_PLATFORM=offscreen ./bench_schedule
#include "schedule/due_check.h"
#include "schedule/frm_schedule.h"
#include "schedule_app.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <benchmark/benchmark.h>

namespace {
constexpr int eventCount = 1000;

// A home whose store holds 1,000 events, all after the clock's day.
struct Home : ScheduleApp {
    // Event n falls 1 + n % 300 days after the clock's today, at hour n % 24 and half past. For
    // example, n = 25 gives 26 days ahead at 01:30, so the dates run from tomorrow to 300 days
    // ahead.
    Home() {
        QList<ScheduleEvent> events;
        for (int n = 1; n <= eventCount; ++n)
            events.append(makeEvent(QStringLiteral("Event number %1").arg(n),
                                    clock.today().addDays(1 + n % 300),
                                    QStringLiteral("%1:30").arg(n % 24, 2, 10, QLatin1Char('0'))));
        settings->transaction([&] { writeRecords(events); });
    }
};

// Answers every prompt with false or 0 without asking anyone, so a tick runs with no interaction.
struct NeverAsked : DueCheck::Presenter {
    std::optional<bool> askToLook(const QString&) override { return false; }
    std::optional<int> remind(const ScheduleEvent&) override { return 0; }
};

void dueCheckTickNoneDue(benchmark::State& state) {
    Home home;
    ScheduleStore events(*home.settings);
    events.load();
    NeverAsked presenter;
    for (auto _ : state) {
        auto result = DueCheck::run(events, home.clock, presenter);
        benchmark::DoNotOptimize(result);
        // Once the hour reaches 23, the clock goes back to midnight of the same day. It therefore
        // never reaches tomorrow, where the earliest events fall, and no event becomes due.
        home.clock.advanceSeconds(1);
        if (home.clock.now().time().hour() >= 23)
            home.clock.set(QDateTime(home.clock.today(), QTime(0, 0)));
    }
}
BENCHMARK(dueCheckTickNoneDue)->Unit(benchmark::kMicrosecond);

void openScheduleWindow(benchmark::State& state) {
    Home home;
    QMdiArea area;
    area.resize(1000, 700);
    area.show();
    // Each iteration opens, loads and shows a new window and turns the event loop once. Closing
    // and delivering deferred deletions happen with timing paused, so windows from earlier
    // iterations do not build up in the area.
    for (auto _ : state) {
        auto* window = new TFrmSchedule(home.context);
        window->load();
        QMdiSubWindow* frame = area.addSubWindow(window);
        frame->show();
        QApplication::processEvents();
        state.PauseTiming();
        window->closeForExit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(openScheduleWindow)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    // QApplication rather than QCoreApplication, because the window benchmark creates widgets.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
