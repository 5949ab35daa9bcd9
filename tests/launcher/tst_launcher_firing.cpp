/*
 * Tests LauncherFiring::plan, which turns the event rows, the current moment, the previous State
 * and the connection flag into a Plan. A Plan holds an ordered list of steps (launch, move a date,
 * or ask about an expired event), at most one row index to delete, and the next State. The oneTick
 * table checks single decisions. RunningLauncher applies plans tick by tick the way the window
 * does, so sequences over many seconds can be checked. The remaining tests cover date advancement
 * per period, the question texts and the list's date and time columns.
 */
#include "launcher/launcher_firing.h"
#include "launcher/launcher_periods.h"

#include <QTest>

using namespace Qt::StringLiterals;
using LauncherFiring::Plan;
using LauncherFiring::State;
using LauncherFiring::Step;
using LauncherFiring::StepKind;

// State is used as a QTest data column, which requires a registered metatype.
Q_DECLARE_METATYPE(LauncherFiring::State)

namespace {
// A fixed day, so every row's date and expected result is computed relative to it.
const QDate today(2026, 12, 2);

// The program is never started: these tests only look at plans.
LauncherEvent makeEvent(const QString& period, const QDate& date, const QString& time, const QString& name = u"e"_s) {
    return {name, date, time, period, u"/usr/bin/true"_s};
}
LauncherEvent once(const QDate& date, const QString& time, const QString& name = u"e"_s) {
    return makeEvent(LauncherPeriods::justOnce(), date, time, name);
}
// Start-up and connect events carry no moment, only the marker in place of a time.
LauncherEvent atStart() {
    return makeEvent(LauncherPeriods::whenStarting(), today, noTimeMarker());
}
LauncherEvent onConnect() {
    return makeEvent(LauncherPeriods::whenConnecting(), today, noTimeMarker());
}
// A launch step carries a default, null date.
Step launch(int row) {
    return {row, StepKind::Launch, {}};
}
Step moveTo(int row, const QDate& date) {
    return {row, StepKind::MoveDate, date};
}
Step ask(int row, StepKind kind) {
    return {row, kind, {}};
}

// The rows as the window keeps them, ticked like the window does: dates moved, the handled
// one-shot deleted, every question answered Yes. Records what was launched.
struct RunningLauncher {
    // The event rows, edited in place as the window would edit them.
    QList<LauncherEvent> rows;
    // Carried from each plan's next state into the next tick.
    State state;
    // The connection flag passed to the next tick.
    bool connected = false;
    // Names of rows launched, and of rows asked about, since every question is answered Yes.
    QStringList launched;
    // How many expired-event questions were asked.
    int questions = 0;

    // Applies the steps in order. A MoveDate step changes the row's date, and every other kind
    // counts as a launch. The deletion runs after the loop, so the row indexes in the steps still
    // point at the rows they were planned for.
    void tick(const QDateTime& now) {
        const Plan plan = LauncherFiring::plan(rows, now, state, connected);
        for (const Step& step : plan.steps) {
            if (step.kind == StepKind::MoveDate)
                rows[step.row].date = step.date;
            else
                launched.append(rows.at(step.row).name);
            if (step.kind == StepKind::AskDateExpired || step.kind == StepKind::AskTimeExpired)
                ++questions;
        }
        if (plan.deleteRow >= 0)
            rows.removeAt(plan.deleteRow);
        state = plan.next;
    }
    // Every second from `from` to `to`, both included.
    void tickEverySecond(const QDateTime& from, const QDateTime& to) {
        // Inclusive at both ends, so 06:59:50 to 07:01:10 is 81 ticks.
        for (QDateTime now = from; now <= to; now = now.addSecs(1))
            tick(now);
    }
};
} // namespace

// The Launcher tick's decisions over plain rows at chosen times; no window, no store.
class TestLauncherFiring : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneTick_data() {
        QTest::addColumn<QList<LauncherEvent>>("rows");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<int>("deleteRow");

        // State is {started, lastConnected}. first is the window's first tick; running means later
        // ticks while off-line.
        const State first{false, false};
        const State running{true, false};
        const auto at = [](const QTime& time, const QDate& date = today) { return QDateTime(date, time); };
        // An empty step list; a deleteRow of -1 means no row is removed.
        const QList<Step> none;

        QTest::newRow("empty list") << QList<LauncherEvent>{} << at(QTime(14, 30)) << first << true << none << -1;
        // A one-shot fires on any second of its minute, from :00 to :59, and is deleted in the
        // same plan.
        QTest::newRow("one-shot, first second of its minute")
            << QList{once(today, u"14:30"_s)} << at(QTime(14, 30, 0)) << running << false << QList{launch(0)} << 0;
        QTest::newRow("one-shot, last second of its minute")
            << QList{once(today, u"14:30"_s)} << at(QTime(14, 30, 59)) << running << false << QList{launch(0)} << 0;
        QTest::newRow("one-shot, a second before its minute")
            << QList{once(today, u"14:30"_s)} << at(QTime(14, 29, 59)) << running << false << none << -1;
        // One second past its minute, it is no longer launched. The user is asked about the
        // expired time, and the row is deleted either way.
        QTest::newRow("one-shot, its minute just passed")
            << QList{once(today, u"14:30"_s)} << at(QTime(14, 31, 0)) << running << false
            << QList{ask(0, StepKind::AskTimeExpired)} << 0;
        // Even on the window's first tick, a one-shot whose time has passed is asked about rather
        // than launched.
        QTest::newRow("one-shot at 09:00, window opened at 10:15")
            << QList{once(today, u"09:00"_s)} << at(QTime(10, 15)) << first << false
            << QList{ask(0, StepKind::AskTimeExpired)} << 0;
        // A one-shot from an earlier day is asked about as an expired date, even when its time of
        // day is only seconds ago.
        QTest::newRow("one-shot of yesterday, just after midnight")
            << QList{once(today.addDays(-1), u"23:59"_s)} << at(QTime(0, 0, 10)) << running << false
            << QList{ask(0, StepKind::AskDateExpired)} << 0;
        // A later date outweighs an earlier time of day: nothing happens.
        QTest::newRow("one-shot of tomorrow at an earlier minute")
            << QList{once(today.addDays(1), u"08:00"_s)} << at(QTime(14, 30)) << running << false << none << -1;
        // As texts "01.01.2027" sorts before "12.02.2026"; as dates it lies ahead.
        QTest::newRow("one-shot next year, seen in December")
            << QList{once(QDate(2027, 1, 1), u"00:00"_s)} << at(QTime(14, 30)) << running << false << none << -1;
        // The row names write dates month first, as the list shows them. Comparison still uses
        // real dates, so a date at the end of one year lies before a date early in the next.
        QTest::newRow("one-shot of 12.30.2001, seen on 01.02.2002")
            << QList{once(QDate(2001, 12, 30), u"10:00"_s)} << at(QTime(9, 0), QDate(2002, 1, 2)) << running
            << false << QList{ask(0, StepKind::AskDateExpired)} << 0;
        // A plan handles at most one one-shot, so the second waits for the next tick.
        QTest::newRow("two one-shots in one minute: the first only")
            << QList{once(today, u"14:30"_s, u"a"_s), once(today, u"14:30"_s, u"b"_s)} << at(QTime(14, 30, 5))
            << running << false << QList{launch(0)} << 0;
        // Rows are handled in list order. The expired row 0 takes this tick's one-shot slot, so
        // row 1, though due, waits.
        QTest::newRow("a past one-shot first: asked, the due one waits")
            << QList{once(today.addDays(-1), u"14:30"_s), once(today, u"14:30"_s)} << at(QTime(14, 30, 5))
            << running << false << QList{ask(0, StepKind::AskDateExpired)} << 0;
        // A one-shot that is not yet due is passed over, so row 1 is launched and deleted.
        QTest::newRow("a waiting one-shot before a due one")
            << QList{once(today, u"20:00"_s), once(today, u"14:30"_s)} << at(QTime(14, 30, 5)) << running << false
            << QList{launch(1)} << 1;
        // Without a time, a one-shot is never due or expired, however old its date.
        QTest::newRow("one-shot without a moment never fires")
            << QList{once(today.addDays(-5), noTimeMarker())} << at(QTime(14, 30)) << running << false << none
            << -1;
        // A repeating row is launched and then moved one period ahead. It is never deleted.
        QTest::newRow("daily at 07:00 moves to tomorrow")
            << QList{makeEvent(LauncherPeriods::daily(), today, u"07:00"_s)} << at(QTime(7, 0, 30)) << running << false
            << QList{launch(0), moveTo(0, today.addDays(1))} << -1;
        QTest::newRow("daily in the last minute of the year")
            << QList{makeEvent(LauncherPeriods::daily(), QDate(2026, 12, 31), u"23:59"_s)}
            << at(QTime(23, 59, 59), QDate(2026, 12, 31)) << running << false
            << QList{launch(0), moveTo(0, QDate(2027, 1, 1))} << -1;
        QTest::newRow("weekly of 12.28.2001 moves to 01.04.2002")
            << QList{makeEvent(LauncherPeriods::weekly(), QDate(2001, 12, 28), u"09:00"_s)}
            << at(QTime(9, 0), QDate(2001, 12, 28)) << running << false
            << QList{launch(0), moveTo(0, QDate(2002, 1, 4))} << -1;
        QTest::newRow("monthly of 01.31.2001 moves 30 days, to 03.02.2001")
            << QList{makeEvent(LauncherPeriods::monthly(), QDate(2001, 1, 31), u"09:00"_s)}
            << at(QTime(9, 0), QDate(2001, 1, 31)) << running << false
            << QList{launch(0), moveTo(0, QDate(2001, 3, 2))} << -1;
        // Three days behind at 10:00, after its 08:00: the row is moved to today without a launch,
        // and today's 08:00 has already passed.
        QTest::newRow("daily three days behind: caught up, not launched")
            << QList{makeEvent(LauncherPeriods::daily(), today.addDays(-3), u"08:00"_s)} << at(QTime(10, 0)) << first
            << false << QList{moveTo(0, today)} << -1;
        QTest::newRow("daily of 12.30.2001 seen on 01.02.2002: caught up")
            << QList{makeEvent(LauncherPeriods::daily(), QDate(2001, 12, 30), u"08:00"_s)}
            << at(QTime(10, 0), QDate(2002, 1, 2)) << running << false << QList{moveTo(0, QDate(2002, 1, 2))}
            << -1;
        // The date is today but its minute has passed: no step. It fires when tomorrow's catch-up
        // brings it due.
        QTest::newRow("daily of today whose minute passed waits for tomorrow")
            << QList{makeEvent(LauncherPeriods::daily(), today, u"08:00"_s)} << at(QTime(10, 0)) << running << false
            << none << -1;
        // A repeating row with no time is never caught up, however far behind its date is.
        QTest::newRow("repeating event without a moment never moves")
            << QList{makeEvent(LauncherPeriods::weekly(), today.addDays(-9), noTimeMarker())} << at(QTime(10, 0))
            << running << false << none << -1;
        // Start-up events fire only while state.started is false.
        QTest::newRow("start-up event on the first tick")
            << QList{atStart()} << at(QTime(10, 0)) << first << false << QList{launch(0)} << -1;
        QTest::newRow("start-up event on later ticks") << QList{atStart()} << at(QTime(10, 0)) << running << false
                                                       << none << -1;
        // Connect events fire when connected is true and the previous tick's lastConnected was
        // false.
        QTest::newRow("connect event: connected on the first tick")
            << QList{onConnect()} << at(QTime(10, 0)) << first << true << QList{launch(0)} << -1;
        QTest::newRow("connect event: still connected")
            << QList{onConnect()} << at(QTime(10, 0)) << State{true, true} << true << none << -1;
        QTest::newRow("connect event: off-line") << QList{onConnect()} << at(QTime(10, 0)) << running << false
                                                 << none << -1;
        // Periods are matched by exact text, so a text that is not one of LauncherPeriods' own
        // strings triggers nothing.
        QTest::newRow("a period of another spelling does nothing")
            << QList{makeEvent(u"daily"_s, today.addDays(-2), u"10:00"_s)} << at(QTime(10, 0)) << first << true
            << none << -1;
        // Traced at 14:30:01 on the first tick while connected: row 0 starts up, row 1 launches
        // and moves a day ahead, row 2 is this tick's one-shot and is deleted, and row 3 connects.
        // Row 4's 14:00 has passed, but the one-shot slot is taken, so it is not asked about yet.
        QTest::newRow("everything due at once, in list order")
            << QList{atStart(), makeEvent(LauncherPeriods::daily(), today, u"14:30"_s), once(today, u"14:30"_s),
                     onConnect(), once(today, u"14:00"_s)}
            << at(QTime(14, 30, 1)) << first << true
            << QList{launch(0), launch(1), moveTo(1, today.addDays(1)), launch(2), launch(3)} << 2;
    }
    // Besides the steps and the deletion, every plan's next state is marked started. lastConnected
    // takes the current flag, except that an empty list keeps the old one.
    void oneTick() {
        QFETCH(QList<LauncherEvent>, rows);
        QFETCH(QDateTime, now);
        QFETCH(State, state);
        QFETCH(bool, connected);
        QFETCH(QList<Step>, steps);
        QFETCH(int, deleteRow);
        const Plan plan = LauncherFiring::plan(rows, now, state, connected);
        QCOMPARE(plan.steps, steps);
        QCOMPARE(plan.deleteRow, deleteRow);
        QVERIFY(plan.next.started);
        // An empty list keeps the connection state the last tick with events saw.
        QCOMPARE(plan.next.lastConnected, rows.isEmpty() ? state.lastConnected : connected);
    }

    // The name is inserted inside the quotes, followed by 's, and only the word time or date
    // differs between the two texts.
    void questions() {
        QCOMPARE(LauncherFiring::question(StepKind::AskTimeExpired, u"Backup"_s),
                 u"The event 'Backup's time is expired. Would you like to execute specified file now?"_s);
        QCOMPARE(LauncherFiring::question(StepKind::AskDateExpired, u"Backup"_s),
                 u"The event 'Backup's date is expired. Would you like to execute specified file now?"_s);
    }

    // remainingRows is 0 for a one-shot, which is deleted after firing. The other periods keep
    // their row, moved ahead by 1, 7 or 30 days.
    void aDueEventLaunchesOnceInItsMinute_data() {
        QTest::addColumn<QString>("period");
        QTest::addColumn<int>("remainingRows");
        QTest::addColumn<QDate>("dateAfter"); // of the remaining row
        QTest::newRow("just once") << LauncherPeriods::justOnce() << 0 << QDate();
        QTest::newRow("daily") << LauncherPeriods::daily() << 1 << today.addDays(1);
        QTest::newRow("weekly") << LauncherPeriods::weekly() << 1 << today.addDays(7);
        QTest::newRow("monthly") << LauncherPeriods::monthly() << 1 << today.addDays(30);
    }
    // Ticks every second across the whole 07:00 minute. It launches exactly once because the first
    // launch either deletes the row or moves its date off today, so later seconds of the minute
    // find nothing due.
    void aDueEventLaunchesOnceInItsMinute() {
        QFETCH(QString, period);
        QFETCH(int, remainingRows);
        QFETCH(QDate, dateAfter);
        RunningLauncher launcher;
        launcher.rows = {makeEvent(period, today, u"07:00"_s, u"seven"_s)};
        launcher.tickEverySecond(QDateTime(today, QTime(6, 59, 50)), QDateTime(today, QTime(7, 1, 10)));
        QCOMPARE(launcher.launched, QStringList{u"seven"_s});
        QCOMPARE(launcher.questions, 0);
        QCOMPARE(launcher.rows.size(), remainingRows);
        if (remainingRows)
            QCOMPARE(launcher.rows.first().date, dateAfter);
    }

    // Three one-shots in one minute: a at :58, b at :59, and c at 14:31:00. By then c's minute is
    // over, so c is asked about and deleted, leaving no rows.
    void twoOneShotsInOneMinuteLaunchOnConsecutiveTicks() {
        RunningLauncher launcher;
        launcher.rows = {once(today, u"14:30"_s, u"a"_s), once(today, u"14:30"_s, u"b"_s),
                         once(today, u"14:30"_s, u"c"_s)};
        launcher.tick(QDateTime(today, QTime(14, 30, 58)));
        launcher.tick(QDateTime(today, QTime(14, 30, 59)));
        QCOMPARE(launcher.launched, (QStringList{u"a"_s, u"b"_s}));
        QCOMPARE(launcher.questions, 0);
        // The third's minute is over by its tick: it is asked about.
        launcher.tick(QDateTime(today, QTime(14, 31, 0)));
        QCOMPARE(launcher.questions, 1);
        QVERIFY(launcher.rows.isEmpty());
    }

    // started is set so the first tick is not treated as the window's first tick. At 10:00, 23
    // days behind and past 09:00, the row is caught up to today without a launch. The next day, at
    // 09:00, it launches and moves 7 days on, to today plus 8.
    void aWeeklyEventWeeksBehindIsCaughtUpAndLaunchesOnceAtItsTime() {
        RunningLauncher launcher;
        launcher.rows = {makeEvent(LauncherPeriods::weekly(), today.addDays(-23), u"09:00"_s, u"weekly"_s)};
        launcher.state.started = true;
        // The window comes up at 10:00, after the event's time of day: caught up to today.
        launcher.tick(QDateTime(today, QTime(10, 0)));
        QCOMPARE(launcher.rows.first().date, today);
        QVERIFY(launcher.launched.isEmpty());
        // The next morning the catch-up brings it to that day, and it launches at 09:00.
        launcher.tickEverySecond(QDateTime(today.addDays(1), QTime(8, 59, 58)),
                                 QDateTime(today.addDays(1), QTime(9, 0, 5)));
        QCOMPARE(launcher.launched, QStringList{u"weekly"_s});
        QCOMPARE(launcher.rows.first().date, today.addDays(8));
    }

    // Launches happen only when the connection goes from down to up: at index 0 (lastConnected
    // starts false) and at index 4. That makes 2 launches, and the row stays.
    void connectEventsLaunchEachTimeTheConnectionComesUp() {
        RunningLauncher launcher;
        launcher.rows = {onConnect()};
        const QDateTime now(today, QTime(10, 0));
        const QList<bool> connection{true, true, false, false, true, true};
        for (const bool up : connection) {
            launcher.connected = up;
            launcher.tick(now);
        }
        QCOMPARE(launcher.launched.size(), 2);
        QCOMPARE(launcher.rows.size(), 1);
    }

    // Six ticks from 10:00:00 to 10:00:05; only the first one, with started still false, launches.
    void startUpEventsLaunchOnTheFirstTickOnly() {
        RunningLauncher launcher;
        launcher.rows = {atStart()};
        launcher.tickEverySecond(QDateTime(today, QTime(10, 0)), QDateTime(today, QTime(10, 0, 5)));
        QCOMPARE(launcher.launched.size(), 1);
        QCOMPARE(launcher.rows.size(), 1);
    }

    // advanced(period, date) gives the next date for each period.
    void periodDates_data() {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("advanced");
        QTest::newRow("daily, year end") << LauncherPeriods::daily() << QDate(2026, 12, 31) << QDate(2027, 1, 1);
        QTest::newRow("weekly, over the year end")
            << LauncherPeriods::weekly() << QDate(2001, 12, 28) << QDate(2002, 1, 4);
        // Monthly adds a flat 30 days, not a calendar month, so from the last day of January it
        // passes over the whole of February.
        QTest::newRow("monthly is 30 days") << LauncherPeriods::monthly() << QDate(2001, 1, 31) << QDate(2001, 3, 2);
        // Across a leap day, the same 30 days lands one day earlier in March than it would in a
        // common year.
        QTest::newRow("monthly over a leap day")
            << LauncherPeriods::monthly() << QDate(2028, 2, 15) << QDate(2028, 3, 16);
        // A one-shot period returns the date unchanged.
        QTest::newRow("just once does not move") << LauncherPeriods::justOnce() << today << today;
    }
    void periodDates() {
        QFETCH(QString, period);
        QFETCH(QDate, today);
        QFETCH(QDate, advanced);
        QCOMPARE(LauncherPeriodDates::advanced(period, today), advanced);
    }

    // Dates are shown month.day.year with zero padding, and times as HH:mm. An event without a
    // moment shows both columns empty. indexOf matches case-sensitively, and the connect period is
    // at index 5. hasMoment is true for monthly and false for start-up.
    void listColumnsOfAnEventWithoutAMoment() {
        const LauncherEvent timed = makeEvent(LauncherPeriods::daily(), QDate(2001, 10, 30), u"07:05"_s);
        QCOMPARE(timed.dateText(), u"10.30.2001"_s);
        QCOMPARE(timed.timeText(), u"07:05"_s);
        const LauncherEvent untimed = onConnect();
        QVERIFY(untimed.dateText().isEmpty());
        QVERIFY(untimed.timeText().isEmpty());
        QCOMPARE(LauncherPeriods::indexOf(u"When Connect to Internet"_s), 5);
        QCOMPARE(LauncherPeriods::indexOf(u"When connect to Internet"_s), -1);
        QVERIFY(LauncherPeriods::hasMoment(LauncherPeriods::monthly()));
        QVERIFY(!LauncherPeriods::hasMoment(LauncherPeriods::whenStarting()));
    }
};

QTEST_GUILESS_MAIN(TestLauncherFiring)
#include "tst_launcher_firing.moc"
