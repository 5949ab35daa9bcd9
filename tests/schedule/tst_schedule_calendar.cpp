// The Schedule window's iCalendar commands through the real window and real files: the
// events out and back in, an import's summary of what it left out, a broken file that
// changes nothing, and the birthdays of the address book.
#include "schedule/frm_schedule.h"
#include "schedule/schedule_calendar_commands.h"
#include "schedule_app.h"

#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The events below are dated from this day: one 3 days and one 40 days after it. Both are
// therefore in the future when they are imported again.
const QDate today(2026, 12, 2); // the ManualClock's day

// The window loads its events before the app hosts it. The pointer is used only while the app that
// hosts it lives.
TFrmSchedule* openSchedule(ScheduleApp& app) {
    auto* window = new TFrmSchedule(app.context);
    window->load();
    app.host(window);
    return window;
}

// Runs a command and waits until its worker has finished and the window has taken the result.
void runCommand(TFrmSchedule& window, QAction* action) {
    // The spy exists before the trigger, so a finished signal that comes quickly is still caught.
    // The command runs on a worker: right after the trigger the calendar is busy and the action is
    // disabled, which keeps a second run from starting. Only after finished do both return to
    // idle.
    QSignalSpy finished(window.calendar(), &ScheduleCalendarCommands::finished);
    action->trigger();
    QVERIFY(window.calendar()->isBusy());
    QVERIFY(!action->isEnabled());
    QVERIFY(finished.wait(30000));
    QVERIFY(!window.calendar()->isBusy());
    QVERIFY(action->isEnabled());
}

// The QFile is closed when it goes out of scope, so the data is on disk by the time the helper
// returns.
void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// The first name holds a comma, which iCalendar text has to escape. The second uses a phone number
// as its name and turns the sound off, so the export and import must keep every field.
const QList<ScheduleEvent> events = {
    {u"Dentist, bring the card"_s, u"Appointment"_s, today.addDays(3), u"09:30"_s, u"Yes"_s},
    {u"555-0134"_s, u"Call"_s, today.addDays(40), u"18:05"_s, u"No"_s},
};

} // namespace

class TestScheduleCalendar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first app exports both events and is destroyed at the end of its block. A fresh app then
    // imports the file into a list that already holds the first event.
    void eventsGoOutAndComeBack() {
        QTemporaryDir files;
        const QString path = files.filePath(u"schedule.ics"_s);
        {
            ScheduleApp app;
            app.writeRecords(events);
            TFrmSchedule* window = openSchedule(app);
            QVERIFY(window->findChild<QToolButton*>(u"ICalendarButton"_s)->isVisible());
            // The file dialog's answer is queued before the trigger. allAnswered then confirms
            // that the export consumed it.
            app.dialogs.answerSaveFile(path);
            runCommand(*window, window->calendar()->ExportICalendarAction);
            QCOMPARE(window->statusText(), u"2 event(s) exported."_s);
            QVERIFY(app.dialogs.allAnswered());
        }
        ScheduleApp app;
        app.writeRecords({events.first()});
        TFrmSchedule* window = openSchedule(app);
        app.dialogs.answerOpenFile(path);
        runCommand(*window, window->calendar()->ImportICalendarAction);
        // Duplicates are not merged on import. The file's two events are appended after the record
        // that was already there, in file order, so the first event is stored twice.
        QCOMPARE(app.storedRecords(), (QList<ScheduleEvent>{events.first(), events.first(), events.last()}));
        QCOMPARE(window->store().count(), 3);
        QCOMPARE(window->statusText(), u"2 event(s) imported."_s);
        QCOMPARE(window->windowTitle(), u"Schedule [3 Events]"_s);
    }

    // What an import leaves out is listed; a file that is not iCalendar changes nothing.
    void importsReportWhatTheyLeaveOut_data() {
        // content is written to the file only when readable is true. imported is the number of
        // events expected to be added. said lists the fragments the last dialog text must contain.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("imported");
        QTest::addColumn<QStringList>("said");
        const QByteArray head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n";
        // UID 1 is after the clock's day and is imported. UID 2 lies in 2020 and is listed as
        // past. UID 3 has a date but no time and is listed as skipped.
        QTest::newRow("a past event and a day without a time")
            << head + "BEGIN:VEVENT\r\nUID:1\r\nDTSTART:20270105T081500Z\r\nSUMMARY:Call\r\nEND:VEVENT\r\n"
                      "BEGIN:VEVENT\r\nUID:2\r\nDTSTART:20200105T081500Z\r\nSUMMARY:Long ago\r\nEND:VEVENT\r\n"
                      "BEGIN:VEVENT\r\nUID:3\r\nDTSTART;VALUE=DATE:20270105\r\nSUMMARY:Holiday\r\nEND:VEVENT\r\n"
                      "END:VCALENDAR\r\n"
            << true << 1 << QStringList{u"1 event(s) imported."_s, u"In the past, not imported:"_s, u"Long ago"_s,
                                       u"Skipped:"_s, u"Holiday"_s};
        // A vCard is not a calendar, so nothing is imported and the warning names the file.
        QTest::newRow("not a calendar") << QByteArray("BEGIN:VCARD\r\nFN:Anne\r\nEND:VCARD\r\n") << true << 0
                                        << QStringList{u"nothing.ics"_s};
        QTest::newRow("missing file") << QByteArray() << false << 0
                                      << QStringList{u"nothing.ics"_s, u"cannot be read"_s};
    }

    void importsReportWhatTheyLeaveOut() {
        QFETCH(QByteArray, content);
        QFETCH(bool, readable);
        QFETCH(int, imported);
        QFETCH(QStringList, said);
        QTemporaryDir files;
        const QString path = files.filePath(u"nothing.ics"_s);
        // When readable is false, the path is never created, so the open answer points at a
        // missing file.
        if (readable)
            writeFile(path, content);
        ScheduleApp app;
        app.writeRecords({events.last()});
        TFrmSchedule* window = openSchedule(app);
        app.dialogs.answerOpenFile(path);
        // An import that adds events ends with an information dialog, and any other outcome ends
        // with a warning. The expectation has to be queued before the command runs.
        if (imported > 0)
            app.dialogs.expectInform();
        else
            app.dialogs.expectWarn();
        runCommand(*window, window->calendar()->ImportICalendarAction);
        QVERIFY(app.dialogs.allAnswered());
        for (const QString& text : said)
            QVERIFY2(app.dialogs.lastText().contains(text), qPrintable(app.dialogs.lastText()));
        // The one record that was there before stays in place, so a failed import loses nothing.
        QCOMPARE(app.storedRecords().size(), 1 + imported);
        QCOMPARE(window->store().count(), 1 + imported);
        QCOMPARE(window->statusText(), imported > 0 ? u"%1 event(s) imported."_s.arg(imported) : u"Nothing imported."_s);
    }

    // With no events, export starts no worker. The message comes straight from the trigger, so
    // runCommand is not used and the calendar is not busy afterwards.
    void anEmptyListHasNothingToExport() {
        ScheduleApp app;
        TFrmSchedule* window = openSchedule(app);
        app.dialogs.expectInform();
        window->calendar()->ExportICalendarAction->trigger();
        QCOMPARE(app.dialogs.lastText(), u"There are no events to export."_s);
        QVERIFY(!window->calendar()->isBusy());
    }

    // Only the first contact gets a birth date. The export must hold one yearly recurring event
    // for Anne Lee and leave out the contact without a date.
    void birthdaysOfTheAddressBook() {
        QTemporaryDir files;
        const QString path = files.filePath(u"birthdays.ics"_s);
        ScheduleApp app;
        app.addContact(u"Anne"_s, u"Lee"_s);
        app.addContact(u"No"_s, u"Date"_s);
        {
            // The contact table handle is dropped at the end of this block, before the window is
            // opened. "03.14.1980" puts the month first, the same order the store shows its dates
            // in.
            auto contacts = ContactTables::openContacts(app.home.folders().dataDir());
            contacts->first();
            contacts->edit();
            contacts->setText(u"BirthDate"_s, u"03.14.1980"_s);
            contacts->post();
        }
        TFrmSchedule* window = openSchedule(app);
        app.dialogs.answerSaveFile(path);
        runCommand(*window, window->calendar()->ExportBirthdaysAction);
        QCOMPARE(window->statusText(), u"1 birthday(s) exported."_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray calendar = file.readAll();
        QVERIFY(calendar.contains("RRULE:FREQ=YEARLY"));
        QVERIFY(calendar.contains("Anne Lee"));
        QVERIFY(!calendar.contains("No Date"));
    }
};

QTEST_MAIN(TestScheduleCalendar)
#include "tst_schedule_calendar.moc"
