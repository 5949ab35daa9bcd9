/*
 * Tests DueCheck: which row findDue picks at a given moment, the text question builds, the date
 * and minute snoozed gives, and a full run over a ScheduleStore loaded from a ScheduleFixture.
 * ScriptedPresenter answers the questions and reminders as each test sets. The run tests rely on
 * ManualClock starting on today at 14:07:45, as a comment below notes. main sets the time zone to
 * Europe/Berlin so the daylight-saving snooze rows hold.
 */
#include "manual_clock.h"
#include "core/date_text.h"
#include "schedule/due_check.h"
#include "schedule_fixture.h"

#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;
using DueCheck::Finding;

namespace {
// All rows are dated relative to this day. In the run tests, events on this date at 14:07 are due
// at the clock's starting moment.
const QDate today(2026, 12, 2);

// Answers the check's questions and reminders as the test says, and records them.
struct ScriptedPresenter : DueCheck::Presenter {
    // Each question takes the next answer from the front, so a test must supply at least one
    // answer per question asked.
    QList<std::optional<bool>> answers;   // one per question
    // In the run tests, 0 ends with the event deleted, a positive number snoozes it, and nullopt
    // leaves the reminder unanswered, so the event is kept.
    std::optional<int> snoozeMinutes = 0; // the reminder's answer
    // Runs inside remind(), before it returns, so a test can move the clock or change the store
    // while the reminder is open.
    std::function<void()> whileReminding; // what else happens while the reminder is open
    QStringList asked;
    QList<ScheduleEvent> reminded;

    std::optional<bool> askToLook(const QString& question) override {
        asked.append(question);
        return answers.takeFirst();
    }
    std::optional<int> remind(const ScheduleEvent& event) override {
        reminded.append(event);
        if (whileReminding)
            whileReminding();
        return snoozeMinutes;
    }
};
} // namespace

// The due check's decisions over plain rows at chosen times; no window, no store.
class TestDueCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findsTheFirstDueOrPastRow_data() {
        QTest::addColumn<QList<ScheduleEvent>>("rows");
        QTest::addColumn<QTime>("now");
        // When row is -1, finding is not checked and is written as 0.
        QTest::addColumn<int>("row"); // -1: nothing is due
        QTest::addColumn<int>("finding");

        const QTime now(14, 7, 45);
        QTest::newRow("empty list") << QList<ScheduleEvent>{} << now << -1 << 0;
        // Any second within the event's minute counts as due now: here 14:07:45 against 14:07.
        QTest::newRow("this minute") << QList{makeEvent(u"a"_s, today, u"14:07"_s)} << now << 0
                                     << int(Finding::DueNow);
        QTest::newRow("first second of the minute")
            << QList{makeEvent(u"a"_s, today, u"14:07"_s)} << QTime(14, 7) << 0 << int(Finding::DueNow);
        QTest::newRow("next minute waits") << QList{makeEvent(u"a"_s, today, u"14:08"_s)} << now << -1 << 0;
        // 14:02 is earlier today at 14:07:45, so the time has passed. A row from an earlier day is
        // DatePassed, whatever its time.
        QTest::newRow("started five minutes late")
            << QList{makeEvent(u"a"_s, today, u"14:02"_s)} << now << 0 << int(Finding::TimePassed);
        QTest::newRow("yesterday") << QList{makeEvent(u"a"_s, today.addDays(-1), u"23:59"_s)} << now << 0
                                   << int(Finding::DatePassed);
        // Date texts would order 01.01.2027 before 12.02.2026; the check compares days.
        QTest::newRow("1 January next year on 2 December")
            << QList{makeEvent(u"a"_s, QDate(2027, 1, 1), u"00:00"_s)} << now << -1 << 0;
        QTest::newRow("two in the same minute: the first in list order")
            << QList{makeEvent(u"a"_s, today, u"14:07"_s), makeEvent(u"b"_s, today, u"14:07"_s)} << now << 0
            << int(Finding::DueNow);
        // The 20:00 row is still waiting, so the search goes on and finds the past row at index 1.
        QTest::newRow("a waiting row before a past one")
            << QList{makeEvent(u"later"_s, today, u"20:00"_s),
                     makeEvent(u"old"_s, today.addDays(-3), u"10:00"_s)}
            << now << 1 << int(Finding::DatePassed);
        // The first match in list order wins, even though row 1 at 09:00 is also past.
        QTest::newRow("list order, not time order")
            << QList{makeEvent(u"now"_s, today, u"14:07"_s), makeEvent(u"earlier"_s, today, u"09:00"_s)}
            << now << 0 << int(Finding::DueNow);
        QTest::newRow("midnight minute")
            << QList{makeEvent(u"a"_s, today, u"00:00"_s)} << QTime(0, 0, 30) << 0 << int(Finding::DueNow);
    }
    void findsTheFirstDueOrPastRow() {
        QFETCH(QList<ScheduleEvent>, rows);
        QFETCH(QTime, now);
        QFETCH(int, row);
        QFETCH(int, finding);
        // The row's date and the chosen time of day form the moment being checked.
        const auto due = DueCheck::findDue(rows, QDateTime(today, now));
        QCOMPARE(due.has_value(), row >= 0);
        if (due) {
            QCOMPARE(due->row, row);
            QCOMPARE(int(due->finding), finding);
        }
    }

    void twoEventsInOneMinuteFireInTwoChecks() {
        // The first is handled (and deleted) by one check; the next check, a second later
        // and still in the minute, finds the second as due; a minute later it is expired.
        QList rows{makeEvent(u"a"_s, today, u"14:07"_s), makeEvent(u"b"_s, today, u"14:07"_s)};
        // a is found first. Removing it plays the part of the deletion done by the run.
        QCOMPARE(DueCheck::findDue(rows, QDateTime(today, QTime(14, 7, 45)))->row, 0);
        rows.removeFirst();
        QCOMPARE(int(DueCheck::findDue(rows, QDateTime(today, QTime(14, 7, 46)))->finding),
                 int(Finding::DueNow));
        QCOMPARE(int(DueCheck::findDue(rows, QDateTime(today, QTime(14, 8, 0)))->finding),
                 int(Finding::TimePassed));
    }

    // The event name sits inside the quotes, followed by 's as written.
    void questions() {
        QCOMPARE(DueCheck::question(Finding::TimePassed, u"Dentist"_s),
                 u"The event 'Dentist's time is expired. Would you like to take a look at it?"_s);
        QCOMPARE(DueCheck::question(Finding::DatePassed, u"Dentist"_s),
                 u"The event 'Dentist's date is expired. Would you like to take a look at it?"_s);
    }

    // snoozed drops the seconds and milliseconds of now, then adds the minutes. For example,
    // 14:07:45 + 5 becomes 14:07 + 5 = 14:12.
    void snoozeMovesToTheMinutePlusExactlyTheMinutes_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("14:07:45 + 5") << QDateTime(today, QTime(14, 7, 45)) << 5 << today << u"14:12"_s;
        // 14:07:59.999 is cut back to 14:07, so + 1 gives 14:08, not 14:09.
        QTest::newRow("seconds never round up")
            << QDateTime(today, QTime(14, 7, 59, 999)) << 1 << today << u"14:08"_s;
        QTest::newRow("60 minutes") << QDateTime(today, QTime(9, 30, 10)) << 60 << today << u"10:30"_s;
        QTest::newRow("last minute of the day")
            << QDateTime(today, QTime(22, 59)) << 60 << today << u"23:59"_s;
        // 23:58:30 is cut to 23:58, and + 5 gives 00:03 on the next day.
        QTest::newRow("across midnight: next day")
            << QDateTime(today, QTime(23, 58, 30)) << 5 << today.addDays(1) << u"00:03"_s;
        QTest::newRow("across the year")
            << QDateTime(QDate(2026, 12, 31), QTime(23, 30)) << 45 << QDate(2027, 1, 1) << u"00:15"_s;
        // Berlin's clocks go back from 03:00 to 02:00 on 25 October 2026 and forward from
        // 02:00 to 03:00 on 29 March 2026 (main() sets the zone).
        const QDate autumn(2026, 10, 25);
        // 00:58:20 UTC is 02:58:20 local in summer time. Five real minutes later is 01:03 UTC,
        // which is 02:03 after the clocks go back.
        QTest::newRow("clocks go back: 02:58 of the first hour + 5")
            << QDateTime(autumn, QTime(0, 58, 20), Qt::UTC).toLocalTime() << 5 << autumn << u"02:03"_s;
        // 01:10 UTC is 02:10 in winter time, the repeated hour, so + 5 gives 02:15.
        QTest::newRow("clocks go back: in the second hour")
            << QDateTime(autumn, QTime(1, 10), Qt::UTC).toLocalTime() << 5 << autumn << u"02:15"_s;
        const QDate spring(2026, 3, 29);
        // 00:58:20 UTC is 01:58:20 local. Five real minutes later is 01:03 UTC, which is 03:03
        // because 02:xx does not exist that night.
        QTest::newRow("clocks go forward: lands on a time that exists")
            << QDateTime(spring, QTime(0, 58, 20), Qt::UTC).toLocalTime() << 5 << spring << u"03:03"_s;
    }
    void snoozeMovesToTheMinutePlusExactlyTheMinutes() {
        QFETCH(QDateTime, now);
        QFETCH(int, minutes);
        QFETCH(QDate, date);
        QFETCH(QString, time);
        const DueCheck::Moment at = DueCheck::snoozed(now, minutes);
        QCOMPARE(at.date, date);
        QCOMPARE(at.time, time);
        // The snoozed event is due after exactly that many real minutes, and not before.
        const QList rows{makeEvent(u"a"_s, at.date, at.time)};
        // Now cut back to the start of its minute, the same base that snoozed uses.
        const QDateTime thisMinute = now.addSecs(-now.time().second()).addMSecs(-now.time().msec());
        for (int minute = 0; minute < minutes; ++minute) {
            // The last second of each minute before the target. With 5 minutes from 14:07, this
            // checks 14:07:59 up to 14:11:59. addSecs counts real seconds, so across a clock
            // change these are real minutes.
            const QDateTime waiting = thisMinute.addSecs(minute * 60 + 59);
            QVERIFY2(!DueCheck::findDue(rows, waiting), qPrintable(waiting.toString(Qt::ISODate)));
        }
        const QDateTime newMinute = thisMinute.addSecs(minutes * 60);
        // The minute reached by adding real seconds shows as the stored time text.
        QCOMPARE(DateText::eventTime(newMinute.time()), time);
        QCOMPARE(int(DueCheck::findDue(rows, newMinute)->finding), int(Finding::DueNow));
    }

    // One whole check over the store: what is shown, asked, deleted or moved.
    void aDueEventRemindsAndIsDeleted() {
        ScheduleFixture f;
        const ScheduleEvent due =
            makeEvent(u"Call mum"_s, today, u"14:07"_s, ScheduleKinds::call(), u"Yes"_s);
        const ScheduleEvent later = makeEvent(u"Later"_s, today, u"14:09"_s);
        f.writeRecords({due, later});
        ScheduleStore store(*f.settings);
        store.load();
        ManualClock clock;
        ScriptedPresenter ui;
        // At 14:07:45, Call mum at 14:07 is due now. It is reminded without a question and, with
        // snooze 0, deleted. Later, at 14:09, stays.
        const DueCheck::Result result = DueCheck::run(store, clock, ui);
        QCOMPARE(int(result.action), int(DueCheck::Result::Action::Deleted));
        QCOMPARE(result.row, 0);
        QCOMPARE(ui.reminded, QList{due});
        QVERIFY(ui.asked.isEmpty());
        QCOMPARE(f.storedRecords(), QList{later});
        // Nothing else is due: the next check does nothing.
        QCOMPARE(int(DueCheck::run(store, clock, ui).action), int(DueCheck::Result::Action::Nothing));
    }

    void snoozeStartsFromTheMinuteTheReminderClosed() {
        ScheduleFixture f;
        f.writeRecords({makeEvent(u"Tea"_s, today, u"14:07"_s)});
        ScheduleStore store(*f.settings);
        store.load();
        ManualClock clock; // 14:07:45
        ScriptedPresenter ui;
        ui.snoozeMinutes = 5;
        // The reminder closes at 14:07:45, so 5 minutes gives 14:12, both in the store and in the
        // settings.
        QCOMPARE(int(DueCheck::run(store, clock, ui).action), int(DueCheck::Result::Action::Snoozed));
        QCOMPARE(store.at(0).time, u"14:12"_s);
        QCOMPARE(f.storedRecords().at(0).time, u"14:12"_s);

        // The reminder stays open past midnight: the new minute is tomorrow's.
        clock.set(QDateTime(today, QTime(14, 12, 3)));
        ui.snoozeMinutes = 10;
        ui.whileReminding = [&] {
            // The snooze counts from when the reminder closes: 23:55 + 10 = 00:05 tomorrow.
            clock.set(QDateTime(today, QTime(23, 55, 10)));
        };
        DueCheck::run(store, clock, ui);
        QCOMPARE(store.at(0).date, today.addDays(1));
        QCOMPARE(store.at(0).time, u"00:05"_s);
        QCOMPARE(f.storedRecords().at(0).date, today.addDays(1));
    }

    void pastEventsAreAskedAboutOneAtATime_data() {
        QTest::addColumn<bool>("look");
        QTest::newRow("Yes shows the reminder") << true;
        QTest::newRow("No still deletes") << false;
    }
    void pastEventsAreAskedAboutOneAtATime() {
        QFETCH(bool, look);
        ScheduleFixture f;
        const ScheduleEvent missed = makeEvent(u"Dentist"_s, today, u"10:00"_s, ScheduleKinds::appointment());
        const ScheduleEvent old = makeEvent(u"Old"_s, today.addDays(-1), u"18:00"_s);
        f.writeRecords({missed, old});
        ScheduleStore store(*f.settings);
        store.load();
        ManualClock clock;
        ScriptedPresenter ui;
        // Each run asks one question. The first answer serves Dentist and the second serves Old.
        ui.answers = {look, look};
        // At 14:07:45, Dentist at 10:00 today has TimePassed. It is deleted whether or not the
        // reminder is shown, and Old is left for the next run.
        DueCheck::run(store, clock, ui);
        QCOMPARE(ui.asked, QStringList{DueCheck::question(Finding::TimePassed, u"Dentist"_s)});
        QCOMPARE(ui.reminded, look ? QList{missed} : QList<ScheduleEvent>{});
        QCOMPARE(store.events(), QList{old});
        // One more second passes, so the second run is a new check. It finds Old from yesterday as
        // DatePassed.
        clock.advanceSeconds(1);
        DueCheck::run(store, clock, ui);
        QCOMPARE(ui.asked.last(), DueCheck::question(Finding::DatePassed, u"Old"_s));
        QCOMPARE(store.count(), 0);
        QCOMPARE(f.settings->read(Settings::ScheduleEventCount), 0);
    }

    void anUnknownKindShowsNothingAndIsDeleted() {
        ScheduleFixture f;
        // Holiday is not one of the ScheduleKinds, so no reminder is shown, yet the row is still
        // removed.
        f.writeRecords({makeEvent(u"x"_s, today, u"14:07"_s, u"Holiday"_s)});
        ScheduleStore store(*f.settings);
        store.load();
        ManualClock clock;
        ScriptedPresenter ui;
        QCOMPARE(int(DueCheck::run(store, clock, ui).action), int(DueCheck::Result::Action::Deleted));
        QVERIFY(ui.reminded.isEmpty());
        QCOMPARE(store.count(), 0);
    }

    void theHandledEventIsFoundAgainAfterTheReminder() {
        // While the reminder is open an event before it is removed: the right one is
        // deleted afterwards; an event removed itself is left alone.
        ScheduleFixture f;
        const ScheduleEvent first = makeEvent(u"first"_s, today, u"20:00"_s);
        const ScheduleEvent due = makeEvent(u"due"_s, today, u"14:07"_s);
        const ScheduleEvent last = makeEvent(u"last"_s, today, u"21:00"_s);
        f.writeRecords({first, due, last});
        ScheduleStore store(*f.settings);
        store.load();
        ManualClock clock;
        ScriptedPresenter ui;
        // While the reminder is open, removing first moves due from row 1 to row 0. The run must
        // then delete due at its new row, which is the row 0 that result reports.
        ui.whileReminding = [&] {
            store.remove(0);
        };
        const DueCheck::Result result = DueCheck::run(store, clock, ui);
        QCOMPARE(result.row, 0);
        QCOMPARE(f.storedRecords(), QList{last});

        // writeRecords overwrites slot 1 and sets the count to 1, and load() rereads the store, so
        // due is the only event.
        f.writeRecords({due});
        store.load();
        ui.whileReminding = [&] {
            store.remove(0);
        };
        // The event being reminded about is removed while the reminder is open. Nothing is deleted
        // afterwards, and the run reports Gone.
        QCOMPARE(int(DueCheck::run(store, clock, ui).action), int(DueCheck::Result::Action::Gone));
        QCOMPARE(store.count(), 0);
    }

    void anUnansweredQuestionOrReminderKeepsItsEvent_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("questionUnanswered");
        QTest::newRow("reminder open at the exit") << QTime(14, 7) << false;
        QTest::newRow("question open at the exit") << QTime(10, 0) << true;
    }
    void anUnansweredQuestionOrReminderKeepsItsEvent() {
        // The program ends while the question or the reminder is open: the event waits for
        // the next start.
        QFETCH(QTime, time);
        QFETCH(bool, questionUnanswered);
        ScheduleFixture f;
        // 14:07 is due now against the clock's 14:07:45, so only the reminder opens. 10:00 has
        // passed, so a question comes first.
        const ScheduleEvent event = makeEvent(u"due"_s, today, DateText::eventTime(time));
        f.writeRecords({event});
        ScheduleStore store(*f.settings);
        store.load();
        ManualClock clock;
        ScriptedPresenter ui;
        // The question row gets no answer. The reminder row's answer is never used, because no
        // question is asked.
        ui.answers = {questionUnanswered ? std::optional<bool>() : true};
        ui.snoozeMinutes = std::nullopt;
        QCOMPARE(int(DueCheck::run(store, clock, ui).action), int(DueCheck::Result::Action::Kept));
        QCOMPARE(ui.reminded.isEmpty(), questionUnanswered);
        QCOMPARE(f.storedRecords(), QList{event});
    }
};

int main(int argc, char* argv[]) {
    // The snooze rows with a daylight-saving change are written for Berlin's clock.
    qputenv("TZ", "Europe/Berlin");
    QCoreApplication app(argc, argv);
    TestDueCheck test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_due_check.moc"
