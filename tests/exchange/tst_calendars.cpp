/*
 * Tests the schedule calendar writer and reader and the birthday feed. Schedule events written in
 * Berlin time are read back unchanged, read in New York time, and also passed to an external
 * Python script (read_calendar.py) whose printed lines must match fixed UTC instants. Calendars
 * from other programs are checked for the kind, local time, sound and name they yield, or for the
 * past and skipped lists they land in instead. The birthday test fills a fresh AddressBook with
 * contacts and checks the feed's count and the occurrences the script reports.
 */
#include "address_book.h"

#include "core/app_error.h"
#include "exchange/birthday_calendar.h"
#include "exchange/schedule_calendar.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Zone used by every write and most reads; the schedule's dates straddle both of its
// daylight-saving changes in 2026.
const QTimeZone berlin("Europe/Berlin");

// Field order is name, kind, date, time, sound; the flag goes through soundText so it holds the
// text that read produces and the events compare equal after a round trip.
ScheduleEvent event(const QString& name, const QString& kind, QDate date, const QString& time, bool sound) {
    return {name, kind, date, time, soundText(sound)};
}

// Across the spring change of 29 March 2026 (02:00 CET becomes 03:00 CEST) and the autumn one.
QList<ScheduleEvent> schedule() {
    // Worked instants: 09:00 on 28 March is still CET (UTC+1), giving 08:00 UTC; 09:00 on 29 March
    // is CEST (UTC+2), giving 07:00 UTC; 01:30 on 25 October comes before the 03:00 fall-back, so
    // it is still CEST and gives 23:30 UTC on the 24th; 14:15 on 26 October is CET, giving 13:15
    // UTC.
    return {event(u"Dentist"_s, ScheduleKinds::appointment(), QDate(2026, 3, 28), u"09:00"_s, true),
            event(u"Call Anne"_s, ScheduleKinds::call(), QDate(2026, 3, 29), u"09:00"_s, false),
            event(u"Two lines\nof note, with; marks"_s, ScheduleKinds::reminder(), QDate(2026, 10, 25), u"01:30"_s, true),
            event(u"Board meeting"_s, ScheduleKinds::business(), QDate(2026, 10, 26), u"14:15"_s, false)};
}

// Writes the calendar to a temporary file, runs the Python reader on it and returns its non-empty
// output lines. If the file cannot be written the result is empty. A failing script is only
// logged, so it shows up as a mismatch in the caller's comparison.
QStringList readByVobject(const QByteArray& calendar) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"c.ics"_s);
    QFile file(path);
    // A short write would hand the script a truncated calendar, so it counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(calendar) != calendar.size())
        return {};
    // Closing flushes the bytes before the other process opens the file.
    file.close();
    QProcess reader;
    reader.start(u"/usr/bin/python3"_s, {QStringLiteral(QUILLORY_SOURCE_DIR "/tests/exchange/read_calendar.py"), path});
    // Waits at most 60 seconds. The exit code is checked afterwards, so a timeout is not reported
    // on its own.
    reader.waitForFinished(60000);
    if (reader.exitCode() != 0)
        qWarning().noquote() << reader.readAllStandardError();
    return QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestCalendars : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Same zone on both sides. The cutoff of 1 January 2026 comes before every event, so nothing
    // should land in past.
    void scheduleRoundTripAcrossDaylightSaving() {
        const QByteArray calendar = ScheduleCalendar::write(schedule(), berlin);
        QVERIFY(calendar.contains("TZID="));
        // The last argument is the moment before which read puts events into past instead of
        // events.
        const auto back = ScheduleCalendar::read(calendar, u"s.ics"_s, berlin, QDateTime(QDate(2026, 1, 1), QTime(0, 0), berlin));
        QCOMPARE(back.events, schedule());
        QVERIFY(back.past.isEmpty() && back.skipped.isEmpty());

        // The same instants in UTC, one hour apart on either side of each change.
        QCOMPARE(readByVobject(calendar),
                 (QStringList{u"Appointment: Dentist|Appointment|2026-03-28 08:00|AUDIO|"_s,
                              u"Call: Call Anne|Call|2026-03-29 07:00|DISPLAY|"_s,
                              u"Reminder: Two lines|Reminder|2026-10-24 23:30|AUDIO|"_s,
                              u"Business: Board meeting|Business|2026-10-26 13:15|DISPLAY|"_s}));
    }

    void readInAnotherZone() {
        // Written in Berlin, read by a schedule kept in New York time.
        const QTimeZone newYork("America/New_York");
        // The cutoff is given in New York time so that it is still earlier than every event.
        const auto back = ScheduleCalendar::read(ScheduleCalendar::write(schedule(), berlin), u"s.ics"_s, newYork,
                                                 QDateTime(QDate(2026, 1, 1), QTime(0, 0), newYork));
        QCOMPARE(back.events.size(), 4);
        QCOMPARE(back.events[0].date, QDate(2026, 3, 28));
        QCOMPARE(back.events[0].time, u"04:00"_s); // 08:00 UTC, New York already on summer time
        QCOMPARE(back.events[2].date, QDate(2026, 10, 24));
        // 23:30 UTC on 24 October is 19:30 in New York, which stays on summer time (UTC−4) until
        // November.
        QCOMPARE(back.events[2].time, u"19:30"_s);
    }

    void importedFromOtherCalendars_data() {
        QTest::addColumn<QByteArray>("vevent");
        // Each row gives only the body of one VEVENT. The test wraps it into a whole calendar.
        QTest::addColumn<QString>("expected"); // kind|date|time|sound, or "past ..." / "skipped ..."
        // 07:00 UTC on 29 March is 09:00 in Berlin after the spring change. With no category the
        // kind falls back to Reminder, and with no alarm the sound is No.
        QTest::newRow("UTC") << QByteArray("DTSTART:20260329T070000Z\r\nSUMMARY:Standup\r\n")
                             << u"Reminder|03.29.2026|09:00|No|Standup"_s;
        // A floating time without a zone is taken as Berlin local time unchanged. DESCRIPTION
        // supplies the name when there is no SUMMARY, and the Business entry of CATEGORIES picks
        // the kind.
        QTest::newRow("floating") << QByteArray("DTSTART:20260701T101500\r\nDESCRIPTION:Lunch\r\nCATEGORIES:WORK,Business\r\n")
                                  << u"Business|07.01.2026|10:15|No|Lunch"_s;
        // 10:15 London summer time is 11:15 in Berlin, and the AUDIO alarm turns into sound Yes.
        QTest::newRow("zone by name") << QByteArray("DTSTART;TZID=Europe/London:20260701T101500\r\nSUMMARY:Call\r\n"
                                                    "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n")
                                      << u"Reminder|07.01.2026|11:15|Yes|Call"_s;
        // A date-only start has no time, so the event is skipped and the remark quotes its
        // summary.
        QTest::newRow("all day") << QByteArray("DTSTART;VALUE=DATE:20260701\r\nSUMMARY:Holiday\r\n")
                                 << u"skipped \"Holiday\": no start time"_s;
        // 09:00 UTC on 1 January 2025 is 10:00 CET. That is before the 2026 cutoff, so the event
        // is listed as past in Berlin time.
        QTest::newRow("past") << QByteArray("DTSTART:20250101T090000Z\r\nSUMMARY:Old\r\n")
                              << u"past 01.01.2025 10:00 \"Old\""_s;
    }
    void importedFromOtherCalendars() {
        QFETCH(QByteArray, vevent);
        QFETCH(QString, expected);
        // UID and DTSTAMP are the properties iCalendar requires in every VEVENT, so the wrapped
        // input is a complete, well-formed calendar.
        const QByteArray calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VEVENT\r\nUID:1\r\n"
                                    "DTSTAMP:20260101T000000Z\r\n" + vevent + "END:VEVENT\r\nEND:VCALENDAR\r\n";
        const auto result = ScheduleCalendar::read(calendar, u"o.ics"_s, berlin, QDateTime(QDate(2026, 1, 1), QTime(0, 0), berlin));
        // Only the first entry of the first non-empty list is compared. If all three lists are
        // empty, actual stays empty and cannot match any row.
        QString actual;
        if (!result.events.isEmpty()) {
            const ScheduleEvent& e = result.events.first();
            actual = QStringList{e.kind, e.date.toString(u"MM.dd.yyyy"_s), e.time, e.sound, e.name}.join(u'|');
        } else if (!result.past.isEmpty()) {
            actual = u"past "_s + result.past.first();
        } else if (!result.skipped.isEmpty()) {
            actual = u"skipped "_s + result.skipped.first();
        }
        QCOMPARE(actual, expected);
    }

    void notACalendar() {
        // A vCard wrapper is not a calendar, so read must throw AppError. The cutoff here is a
        // default QDateTime.
        QVERIFY_THROWS_EXCEPTION(AppError, ScheduleCalendar::read("BEGIN:VCARD\r\nEND:VCARD\r\n", u"x.ics"_s, berlin, QDateTime()));
    }

    // Yearly all-day events, 29 February on the month's last day in other years, a birthday
    // kept without its year included, contacts without a birth date left out.
    void birthdayFeed() {
        AddressBook book;
        auto table = ContactTables::openContacts(book.dataDir());
        // 1604 is the year an import gives a birthday without one. In the feed that birthday
        // starts in 2000 instead. The last contact has no birth date at all.
        const QList<QStringList> contacts = {{u"Anne"_s, u"Lee"_s, u"03.14.1980"_s},
                                             {u"Leap"_s, u"Day"_s, u"02.29.1984"_s},
                                             {u"No"_s, u"Year"_s, u"12.24.1604"_s},
                                             {u"No"_s, u"Date"_s, QString()}};
        for (const QStringList& c : contacts) {
            table->insert();
            table->setText(u"FirstName"_s, c[0]);
            table->setText(u"SurName"_s, c[1]);
            table->setText(u"BirthDate"_s, c[2]);
            table->post();
        }
        const auto feed = BirthdayCalendar::write(book.dataDir());
        // Only the three contacts with a birth date are counted.
        QCOMPARE(feed.birthdays, 3);
        // After the start date come an empty alarm field and the first three occurrences. Leap Day
        // moves to 28 February in 1985 and 1986.
        QCOMPARE(readByVobject(feed.calendar),
                 (QStringList{u"Birthday: Anne Lee|Birthday|1980-03-14||1980-03-14,1981-03-14,1982-03-14"_s,
                              u"Birthday: Leap Day|Birthday|1984-02-29||1984-02-29,1985-02-28,1986-02-28"_s,
                              u"Birthday: No Year|Birthday|2000-12-24||2000-12-24,2001-12-24,2002-12-24"_s}));
    }
};

// Runs the slots without creating a GUI application.
QTEST_GUILESS_MAIN(TestCalendars)
#include "tst_calendars.moc"
