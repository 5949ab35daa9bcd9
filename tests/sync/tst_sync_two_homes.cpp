/*
 * Runs two or more sync homes against one live CardDAV/CalDAV test server and checks that contacts
 * and events reach the other side intact: added, changed, deleted, in conflict, across zones,
 * after a killed run and through a failing server. initTestCase starts the server once, init gives
 * every test fresh collections, and machine() builds a new home on those collections. Each home
 * changes its own data and then calls sync(), whose Counts (sent, received, conflicts,
 * removedHere, removedThere, remarks) the tests compare. A home sees another's change only after
 * the changer has synced and it has synced in turn, so the order of sync() calls in each test
 * matters.
 */
#include "radicale_server.h"
#include "sync_machine.h"

#include "sync/events_sync_local.h"

#include "core/app_error.h"
#include "file_contents.h"

#include <QBuffer>
#include <QImage>
#include <QDir>
#include <QProcess>
#include <QThread>
#include <QtTest>
#include <csignal>

using namespace Qt::StringLiterals;

// Two computers of one user in step through a real CardDAV/CalDAV server.
class TestSyncTwoHomes : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<RadicaleServer> m_server;
    QUrl m_addressBook;
    QUrl m_calendar;
    // Counts up in init so each test's collections get names of their own (contacts1/calendar1,
    // then contacts2/calendar2, …); pastEventsStayOnTheServer, killedSyncResumes and
    // anotherClientReadsIt rebuild the folder names from it.
    int m_collection = 0;

    // Each call is a separate home with its own data, on the same account and the collections of
    // the running test; the zone decides how event wall-clock times are shown there.
    std::unique_ptr<SyncMachine> machine(const char* zone = "Europe/Berlin") {
        return std::make_unique<SyncMachine>(m_server->account(), m_addressBook, m_calendar, QTimeZone(zone));
    }

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<RadicaleServer>();
        // The server lives for the whole test run; failingServerChangesNothing stops it and must
        // start it again before it returns.
        QVERIFY2(m_server->start(), qPrintable(m_server->error()));
    }

    // Every test starts with an empty address book and calendar of its own.
    void init() {
        ++m_collection;
        // Must run before any machine() call in a test, since machine() reads m_addressBook and
        // m_calendar.
        m_addressBook = m_server->createAddressBook(u"contacts%1"_s.arg(m_collection), u"Contacts"_s);
        m_calendar = m_server->createCalendar(u"calendar%1"_s.arg(m_collection), u"Calendar"_s,
                                              {u"VEVENT"_s});
    }

    void contactsTravelBothWays() {
        auto a = machine();
        auto b = machine();
        // An 8×8 PNG built in memory, so the picture's bytes can be compared exactly once they
        // arrive on the other home.
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray picture;
        QBuffer buffer(&picture);
        QVERIFY(image.save(&buffer, "PNG"));
        const QString picturePath = a->dataDir() + u"/anne.png"_s;
        writeFile(picturePath, picture);
        // A leap-day birth date and a note with a CRLF line break check that both come through the
        // card unchanged.
        a->addContact({{u"FirstName"_s, u"Anne"_s}, {u"SurName"_s, u"Lee"_s}, {u"MobilePhone"_s, u"+44 20 7946 0000"_s},
                       {u"BirthDate"_s, QDate(1980, 2, 29)}, {u"Notes"_s, u"first line\r\nsecond line"_s}, {u"Picture"_s, picturePath}});
        QCOMPARE(a->sync().sent, 1);
        QCOMPARE(b->sync().received, 1);
        const QStringList fields{u"MobilePhone"_s, u"BirthDate"_s, u"Notes"_s};
        QCOMPARE(b->contacts(fields), a->contacts(fields));
        // The picture reaches b as a file of its own; its bytes must equal the PNG written on a.
        QCOMPARE(readFile(b->field(b->contactNamed(u"Anne"_s), u"Picture"_s)), picture);

        b->changeContact(b->contactNamed(u"Anne"_s), u"MobilePhone"_s, u"+44 20 7946 1111"_s);
        b->addContact({{u"FirstName"_s, u"Bob"_s}, {u"SurName"_s, u"Ray"_s}});
        // Two sent: the changed phone on Anne and the new card for Bob.
        QCOMPARE(b->sync().sent, 2);
        QCOMPARE(a->sync().received, 2);
        // Bob has no phone, so his line ends with a space after the name.
        QCOMPARE(a->contacts({u"MobilePhone"_s}), QStringList({u"Anne Lee +44 20 7946 1111"_s, u"Bob Ray "_s}));

        // In step: nothing goes either way any more.
        for (SyncMachine* m : {a.get(), b.get()}) {
            const SyncEngine::Counts counts = m->sync();
            // A third round on each home must find nothing to do, which also shows that the second
            // round left no stale state.
            QCOMPARE(counts.sent + counts.received + counts.conflicts + counts.removedHere + counts.removedThere, 0);
        }
    }

    void contactChangedOnBothKeepsBothVersions() {
        auto a = machine();
        auto b = machine();
        a->addContact({{u"FirstName"_s, u"Anne"_s}, {u"SurName"_s, u"Lee"_s}, {u"Notes"_s, u"met in Leeds"_s}});
        a->sync();
        b->sync();
        a->changeContact(a->contactNamed(u"Anne"_s), u"MobilePhone"_s, u"111"_s);
        // a's change reaches the server first, so b's own change to the same card is found in
        // conflict when b syncs.
        a->sync();
        b->changeContact(b->contactNamed(u"Anne"_s), u"MobilePhone"_s, u"222"_s);
        const SyncEngine::Counts counts = b->sync();
        QCOMPARE(counts.conflicts, 1);
        // b keeps both versions by sending its own as a new card instead of overwriting a's.
        QCOMPARE(counts.sent, 1); // the conflict copy
        a->sync();
        for (SyncMachine* m : {a.get(), b.get()}) {
            QCOMPARE(m->contacts({u"MobilePhone"_s}), QStringList({u"Anne Lee 111"_s, u"Anne Lee 222"_s}));
            QStringList notes = m->contacts({u"Notes"_s});
            // The copy is marked, and both keep what the notes said.
            QVERIFY2(notes.first().startsWith(u"Anne Lee Conflict copy: "_s), qPrintable(notes.join(u'|')));
            QVERIFY(notes.first().endsWith(u"met in Leeds"_s));
            QCOMPARE(notes.last(), u"Anne Lee met in Leeds"_s);
        }
    }

    void deletionsTravel() {
        auto a = machine();
        auto b = machine();
        a->addContact({{u"FirstName"_s, u"Anne"_s}, {u"SurName"_s, u"Lee"_s}});
        a->addContact({{u"FirstName"_s, u"Bob"_s}, {u"SurName"_s, u"Ray"_s}});
        a->schedule().append(ScheduleEvent{u"Dentist"_s, u"Appointment"_s, daysAhead(20), u"09:30"_s, u"Yes"_s});
        a->sync();
        b->sync();
        QCOMPARE(b->contacts().size(), 2);
        b->removeContact(b->contactNamed(u"Bob"_s));
        b->schedule().remove(0);
        const SyncEngine::Counts sent = b->sync();
        // Two removals from b: Bob's card and the dentist event, both deleted on the server.
        QCOMPARE(sent.removedThere, 2);
        const SyncEngine::Counts received = a->sync();
        QCOMPARE(received.removedHere, 2);
        QCOMPARE(a->contacts(), QStringList({u"Anne Lee"_s}));
        QVERIFY(a->events().isEmpty());
    }

    // Wall-clock times move with the zone, on either side of a change of daylight-saving time
    // that the two zones make on different days.
    void eventsAcrossTimeZones() {
        auto berlin = machine("Europe/Berlin");
        auto newYork = machine("America/New_York");
        // The last day on Berlin winter time; by then New York has already moved to summer time.
        const QDate summer = europeanSummerTimeStart();
        const QDate winter = summer.addDays(-1);
        berlin->schedule().append(ScheduleEvent{u"Call Jo"_s, u"Call"_s, winter, u"10:00"_s, u"No"_s});
        berlin->schedule().append(ScheduleEvent{u"Board meeting"_s, u"Business"_s, summer, u"10:00"_s, u"Yes"_s});
        QCOMPARE(berlin->sync().sent, 2);
        QCOMPARE(newYork->sync().received, 2);
        // Worked times: on the winter day Berlin 10:00 is UTC+1, so 09:00 UTC, and New York on
        // UTC−4 shows 05:00; on the summer day Berlin is UTC+2, so 08:00 UTC, and New York shows
        // 04:00.
        QCOMPARE(newYork->events(), QStringList({isoDay(winter) + u" 05:00 Call Call Jo"_s,
                                                 isoDay(summer) + u" 04:00 Business Board meeting"_s}));
        const auto counts = berlin->sync();
        // Showing the events in another zone must not make them look changed to Berlin on its next
        // sync.
        QCOMPARE(counts.received + counts.sent, 0);
    }

    void eventChangedOnBothKeepsBothVersions() {
        auto a = machine();
        auto b = machine();
        a->schedule().append(ScheduleEvent{u"Dentist"_s, u"Appointment"_s, daysAhead(20), u"09:30"_s, u"Yes"_s});
        a->sync();
        b->sync();
        a->schedule().reschedule(0, daysAhead(21), u"10:00"_s);
        a->sync();
        b->schedule().reschedule(0, daysAhead(22), u"11:00"_s);
        QCOMPARE(b->sync().conflicts, 1);
        a->sync();
        const QStringList both{isoDay(daysAhead(21)) + u" 10:00 Appointment Dentist"_s,
                               isoDay(daysAhead(22)) + u" 11:00 Appointment Dentist"_s + EventsSyncLocal::conflictMark()};
        QCOMPARE(a->events(), both);
        QCOMPARE(b->events(), both);
    }

    // An event that is over stays on the server: a home that did not have it does not take it
    // in (its reminder would go off at once), and the home whose reminder was dismissed does
    // not delete it.
    void pastEventsStayOnTheServer() {
        auto a = machine();
        a->schedule().append(ScheduleEvent{u"Old meeting"_s, u"Business"_s, daysAhead(-1), u"10:00"_s, u"No"_s});
        a->schedule().append(ScheduleEvent{u"Dentist"_s, u"Appointment"_s, daysAhead(20), u"09:30"_s, u"Yes"_s});
        QCOMPARE(a->sync().sent, 2);
        auto b = machine();
        // b is created after a's sync and takes in only the future dentist event, not yesterday's
        // meeting.
        QCOMPARE(b->sync().received, 1);
        QCOMPARE(b->events(), QStringList{isoDay(daysAhead(20)) + u" 09:30 Appointment Dentist"_s});

        a->schedule().remove(0); // the old meeting's reminder was dismissed
        // Removing the past event here does not delete it on the server; the folder still holds
        // both .ics files.
        QCOMPARE(a->sync().removedThere, 0);
        const QDir calendar(m_server->collectionFolder(u"calendar%1"_s.arg(m_collection)));
        QCOMPARE(calendar.entryList({u"*.ics"_s}, QDir::Files).size(), 2);
        for (SyncMachine* m : {a.get(), b.get()}) {
            const SyncEngine::Counts quiet = m->sync();
            QCOMPARE(quiet.sent + quiet.received + quiet.removedHere + quiet.removedThere, 0);
        }
    }

    // What this side cannot hold (an all-day event) stays on the server, and is named once.
    void unreadableItemsStayOnTheServer() {
        // Written straight into the server's collection: an event whose DTSTART is a date with no
        // time, which a home cannot hold.
        m_server->addItem(m_calendar, u"holiday.ics"_s,
                          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\n"
                          "UID:holiday-1\r\nDTSTAMP:20261201T000000Z\r\nDTSTART;VALUE=DATE:" +
                              daysAhead(30).toString(u"yyyyMMdd"_s).toLatin1() +
                              "\r\nSUMMARY:Holiday\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
        auto a = machine();
        const SyncEngine::Counts first = a->sync();
        // The first sync names the item in exactly one remark and imports nothing.
        QCOMPARE(first.remarks.size(), 1);
        QVERIFY2(first.remarks.first().contains(u"no start time"_s), qPrintable(first.remarks.first()));
        QVERIFY(a->events().isEmpty());
        const SyncEngine::Counts second = a->sync();
        // A second sync names it no more and leaves the file on the server.
        QVERIFY2(second.remarks.isEmpty(), qPrintable(second.remarks.join(u'|')));
        QCOMPARE(second.removedThere, 0);
        QVERIFY(QFile::exists(m_server->collectionFolder(u"calendar%1"_s.arg(m_collection)) + u"/holiday.ics"_s));
    }

    // A sync killed while it sends, then run again, leaves every contact once on each side.
    void killedSyncResumes() {
        auto a = machine();
        // Zero-padded names (Person000 … Person599) keep them distinct and sorted; 600 is enough
        // for the child to be killed part-way through sending.
        for (int i = 0; i < 600; ++i)
            a->addContact({{u"FirstName"_s, u"Person%1"_s.arg(i, 3, 10, QLatin1Char('0'))}, {u"SurName"_s, u"Kill"_s}});
        QProcess child;
        // The sync runs in a child process on a's data folder, so it can be killed without harming
        // this test process; the password goes through the environment.
        child.setProgram(QStringLiteral(QUILLORY_SYNC_CHILD));
        child.setArguments({a->dataDir(), m_addressBook.toString(), m_server->account().user});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLORY_SYNC_PASSWORD"), m_server->account().password);
        child.setProcessEnvironment(env);
        child.start();
        QVERIFY(child.waitForStarted());
        QByteArray out;
        // Reads the child's output until it reports 400 cards sent, or until it exits.
        while (!out.contains("Sending: 400") && child.state() == QProcess::Running) {
            child.waitForReadyRead(1000);
            out += child.readAllStandardOutput();
        }
        QVERIFY2(out.contains("Sending: 400"), out.constData());
        // Killed once the server holds cards the sync has sent but not yet noted.
        const QDir book(m_server->collectionFolder(u"contacts%1"_s.arg(m_collection)));
        // Then waits for at least 430 cards in the server folder, so the kill lands after cards
        // the child has sent but not yet recorded as sent.
        while (book.entryList({u"*.vcf"_s}, QDir::Files).size() < 430 && child.state() == QProcess::Running)
            QThread::msleep(2);
        // Must still be running here, otherwise the kill would test a finished sync and not a
        // killed one.
        QCOMPARE(child.state(), QProcess::Running);
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();

        const SyncEngine::Counts resumed = a->syncContacts();
        // Fewer than 600 sent on resume shows the work already done was kept, not repeated from
        // the start.
        QVERIFY2(resumed.sent < 600, qPrintable(QString::number(resumed.sent)));
        auto b = machine();
        QCOMPARE(b->syncContacts().received, 600);
        const QStringList names = a->contacts();
        QCOMPARE(b->contacts(), names);
        // b gets all 600, the same names as a, and none twice, so the cards that were sent but not
        // recorded did not come back as duplicates.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 600);
    }

    // A server that does not answer, or refuses, changes nothing here and says why.
    void failingServerChangesNothing() {
        auto a = machine();
        auto b = machine();
        a->addContact({{u"FirstName"_s, u"Anne"_s}, {u"SurName"_s, u"Lee"_s}});
        a->sync();
        b->sync();
        a->changeContact(a->contactNamed(u"Anne"_s), u"City"_s, u"Leeds"_s);
        a->addContact({{u"FirstName"_s, u"Bob"_s}, {u"SurName"_s, u"Ray"_s}});
        a->sync();
        const QStringList before = b->contacts({u"City"_s});
        // The sync state file as bytes, to prove below that the failed syncs do not write to it.
        const QByteArray state = readFile(b->dataDir() + u"/Sync.dat"_s);

        DavAccount wrong = m_server->account();
        wrong.password = u"not the password"_s;
        // A home with the wrong password: the server refuses the login and the error quotes the
        // 401 status.
        SyncMachine refused(wrong, m_addressBook, m_calendar, QTimeZone("Europe/Berlin"));
        try {
            refused.syncContacts();
            QFAIL("a refused login must fail the sync");
        } catch (const AppError& error) {
            QVERIFY2(error.message().contains(u"401"_s), qPrintable(error.message()));
        }

        m_server->stop();
        try {
            b->sync();
            QFAIL("a sync without a server must fail");
        } catch (const AppError& error) {
            // With the server stopped the error names the address it could not reach.
            QVERIFY2(error.message().contains(u"127.0.0.1"_s), qPrintable(error.message()));
        }
        QCOMPARE(b->contacts({u"City"_s}), before);
        // Neither the contacts nor the sync state of b moved while the server was down.
        QCOMPARE(readFile(b->dataDir() + u"/Sync.dat"_s), state);
        QVERIFY2(m_server->start(), qPrintable(m_server->error()));
        // Once the server is back, b receives both the changed Anne and the new Bob.
        QCOMPARE(b->sync().received, 2);
        QCOMPARE(b->contacts({u"City"_s}), QStringList({u"Anne Lee Leeds"_s, u"Bob Ray "_s}));
    }

    // Another program reads what was written: the card's name and number, the event's zone.
    void anotherClientReadsIt() {
        auto a = machine();
        a->addContact({{u"FirstName"_s, u"Zoë"_s}, {u"SurName"_s, u"Ünal"_s}, {u"MobilePhone"_s, u"+49 30 1234"_s}});
        const QDate summer = europeanSummerTimeStart();
        a->schedule().append(ScheduleEvent{u"Board meeting"_s, u"Business"_s, summer, u"10:00"_s, u"Yes"_s});
        a->sync();
        QProcess reader;
        // An outside script reads the server's stored files directly and prints what it found on
        // standard output.
        reader.start(u"/usr/bin/python3"_s,
                     {QStringLiteral(QUILLORY_SYNC_TEST_DIR "/read_collections.py"),
                      m_server->collectionFolder(u"contacts%1"_s.arg(m_collection)),
                      m_server->collectionFolder(u"calendar%1"_s.arg(m_collection))});
        QVERIFY(reader.waitForFinished(30000));
        const QString out = QString::fromUtf8(reader.readAllStandardOutput());
        QVERIFY2(reader.exitCode() == 0, qPrintable(QString::fromUtf8(reader.readAllStandardError())));
        QVERIFY2(out.contains(u"card: Zoë Ünal; +49 30 1234"_s), qPrintable(out));
        // The event written from Berlin on the summer day must carry its zone, shown as the +02:00
        // offset.
        QVERIFY2(out.contains(u"event: Business: Board meeting; "_s + isoDay(summer) + u" 10:00:00+02:00"_s), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TestSyncTwoHomes)
#include "tst_sync_two_homes.moc"
