#include "radicale_server.h"
#include "sync_machine.h"

#include "sync/events_sync_local.h"

#include "core/app_error.h"
#include "file_contents.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QtTest>
#include <csignal>

using Fields = QHash<QString, QVariant>;

// Two computers of one user in step through a real CardDAV/CalDAV server.
class TestSyncTwoHomes : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<RadicaleServer> m_server;
    QUrl m_addressBook;
    QUrl m_calendar;
    int m_collection = 0;

    std::unique_ptr<SyncMachine> machine(const char* zone = "Europe/Berlin") {
        return std::make_unique<SyncMachine>(m_server->account(), m_addressBook, m_calendar, QTimeZone(zone));
    }

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<RadicaleServer>();
        QVERIFY2(m_server->start(), qPrintable(m_server->log()));
    }

    // Every test starts with an empty address book and calendar of its own.
    void init() {
        ++m_collection;
        m_addressBook = m_server->createAddressBook(QStringLiteral("contacts%1").arg(m_collection));
        m_calendar = m_server->createCalendar(QStringLiteral("calendar%1").arg(m_collection));
    }

    void contactsTravelBothWays() {
        auto a = machine();
        auto b = machine();
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray picture;
        QBuffer buffer(&picture);
        QVERIFY(image.save(&buffer, "PNG"));
        const QString picturePath = a->dataDir() + QStringLiteral("/anne.png");
        writeFile(picturePath, picture);
        a->addContact({{"FirstName", "Anne"}, {"SurName", "Lee"}, {"MobilePhone", "+44 20 7946 0000"},
                       {"BirthDate", QDate(1980, 2, 29)}, {"Notes", "first line\r\nsecond line"}, {"Picture", picturePath}});
        QCOMPARE(a->sync().sent, 1);
        QCOMPARE(b->sync().received, 1);
        const QStringList fields{"MobilePhone", "BirthDate", "Notes"};
        QCOMPARE(b->contacts(fields), a->contacts(fields));
        QCOMPARE(readFile(b->field(b->contactNamed("Anne"), "Picture")), picture);

        b->changeContact(b->contactNamed("Anne"), "MobilePhone", "+44 20 7946 1111");
        b->addContact({{"FirstName", "Bob"}, {"SurName", "Ray"}});
        QCOMPARE(b->sync().sent, 2);
        QCOMPARE(a->sync().received, 2);
        QCOMPARE(a->contacts({"MobilePhone"}), QStringList({"Anne Lee +44 20 7946 1111", "Bob Ray "}));

        // In step: nothing goes either way any more.
        for (SyncMachine* m : {a.get(), b.get()}) {
            const SyncEngine::Counts counts = m->sync();
            QCOMPARE(counts.sent + counts.received + counts.conflicts + counts.removedHere + counts.removedThere, 0);
        }
    }

    void contactChangedOnBothKeepsBothVersions() {
        auto a = machine();
        auto b = machine();
        a->addContact({{"FirstName", "Anne"}, {"SurName", "Lee"}, {"Notes", "met in Leeds"}});
        a->sync();
        b->sync();
        a->changeContact(a->contactNamed("Anne"), "MobilePhone", "111");
        a->sync();
        b->changeContact(b->contactNamed("Anne"), "MobilePhone", "222");
        const SyncEngine::Counts counts = b->sync();
        QCOMPARE(counts.conflicts, 1);
        QCOMPARE(counts.sent, 1); // the conflict copy
        a->sync();
        for (SyncMachine* m : {a.get(), b.get()}) {
            QCOMPARE(m->contacts({"MobilePhone"}), QStringList({"Anne Lee 111", "Anne Lee 222"}));
            QStringList notes = m->contacts({"Notes"});
            QVERIFY2(notes.last().startsWith("Anne Lee Conflict copy: ") || notes.first().startsWith("Anne Lee Conflict copy: "),
                     qPrintable(notes.join('|')));
            QVERIFY(notes.join('|').contains("met in Leeds"));
        }
    }

    void deletionsTravel() {
        auto a = machine();
        auto b = machine();
        a->addContact({{"FirstName", "Anne"}, {"SurName", "Lee"}});
        a->addContact({{"FirstName", "Bob"}, {"SurName", "Ray"}});
        a->schedule().append(ScheduleEvent{"Dentist", "Appointment", QDate(2027, 1, 5), "09:30", "Yes"});
        a->sync();
        b->sync();
        QCOMPARE(b->contacts().size(), 2);
        b->removeContact(b->contactNamed("Bob"));
        b->schedule().remove(0);
        const SyncEngine::Counts sent = b->sync();
        QCOMPARE(sent.removedThere, 2);
        const SyncEngine::Counts received = a->sync();
        QCOMPARE(received.removedHere, 2);
        QCOMPARE(a->contacts(), QStringList({"Anne Lee"}));
        QVERIFY(a->events().isEmpty());
    }

    // Wall-clock times move with the zone, on either side of a change of daylight-saving time
    // that the two zones make on different days.
    void eventsAcrossTimeZones() {
        auto berlin = machine("Europe/Berlin");
        auto newYork = machine("America/New_York");
        berlin->schedule().append(ScheduleEvent{"Call Jo", "Call", QDate(2027, 3, 27), "10:00", "No"});
        berlin->schedule().append(ScheduleEvent{"Board meeting", "Business", QDate(2027, 3, 28), "10:00", "Yes"});
        QCOMPARE(berlin->sync().sent, 2);
        QCOMPARE(newYork->sync().received, 2);
        QCOMPARE(newYork->events(), QStringList({"2027-03-27 05:00 Call Call Jo", "2027-03-28 04:00 Business Board meeting"}));
        const auto counts = berlin->sync();
        QCOMPARE(counts.received + counts.sent, 0);
    }

    void eventChangedOnBothKeepsBothVersions() {
        auto a = machine();
        auto b = machine();
        a->schedule().append(ScheduleEvent{"Dentist", "Appointment", QDate(2027, 1, 5), "09:30", "Yes"});
        a->sync();
        b->sync();
        a->schedule().reschedule(0, QDate(2027, 1, 6), "10:00");
        a->sync();
        b->schedule().reschedule(0, QDate(2027, 1, 7), "11:00");
        QCOMPARE(b->sync().conflicts, 1);
        a->sync();
        const QStringList both{"2027-01-06 10:00 Appointment Dentist",
                               "2027-01-07 11:00 Appointment Dentist" + EventsSyncLocal::conflictMark()};
        QCOMPARE(a->events(), both);
        QCOMPARE(b->events(), both);
    }

    // A sync killed while it sends, then run again, leaves every contact once on each side.
    void killedSyncResumes() {
        auto a = machine();
        for (int i = 0; i < 600; ++i)
            a->addContact({{"FirstName", QStringLiteral("Person%1").arg(i, 3, 10, QLatin1Char('0'))}, {"SurName", "Kill"}});
        QProcess child;
        child.setProgram(QStringLiteral(QUILLORY_SYNC_CHILD));
        child.setArguments({a->dataDir(), m_addressBook.toString(), m_server->account().user});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLORY_SYNC_PASSWORD"), m_server->account().password);
        child.setProcessEnvironment(env);
        child.start();
        QVERIFY(child.waitForStarted());
        QByteArray out;
        while (!out.contains("Sending: 400") && child.state() == QProcess::Running) {
            child.waitForReadyRead(1000);
            out += child.readAllStandardOutput();
        }
        QVERIFY2(out.contains("Sending: 400"), out.constData());
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();

        const SyncEngine::Counts resumed = a->syncContacts();
        QVERIFY2(resumed.sent < 600, qPrintable(QString::number(resumed.sent)));
        auto b = machine();
        QCOMPARE(b->syncContacts().received, 600);
        QCOMPARE(b->contacts(), a->contacts());
        QCOMPARE(QSet<QString>(a->contacts().begin(), a->contacts().end()).size(), 600);
    }

    // A server that does not answer, or refuses, changes nothing here and says why.
    void failingServerChangesNothing() {
        auto a = machine();
        auto b = machine();
        a->addContact({{"FirstName", "Anne"}, {"SurName", "Lee"}});
        a->sync();
        b->sync();
        a->changeContact(a->contactNamed("Anne"), "City", "Leeds");
        a->addContact({{"FirstName", "Bob"}, {"SurName", "Ray"}});
        a->sync();
        const QStringList before = b->contacts({"City"});
        const QByteArray state = readFile(b->dataDir() + "/Sync.dat");

        DavAccount wrong = m_server->account();
        wrong.password = QStringLiteral("not the password");
        SyncMachine refused(wrong, m_addressBook, m_calendar, QTimeZone("Europe/Berlin"));
        try {
            refused.syncContacts();
            QFAIL("a refused login must fail the sync");
        } catch (const AppError& error) {
            QVERIFY2(error.message().contains("401"), qPrintable(error.message()));
        }

        m_server->stop();
        try {
            b->sync();
            QFAIL("a sync without a server must fail");
        } catch (const AppError& error) {
            QVERIFY2(error.message().contains("127.0.0.1"), qPrintable(error.message()));
        }
        QCOMPARE(b->contacts({"City"}), before);
        QCOMPARE(readFile(b->dataDir() + "/Sync.dat"), state);
        QVERIFY2(m_server->start(), qPrintable(m_server->log()));
        QCOMPARE(b->sync().received, 2);
        QCOMPARE(b->contacts({"City"}), QStringList({"Anne Lee Leeds", "Bob Ray "}));
    }

    // Another program reads what was written: the card's name and number, the event's zone.
    void anotherClientReadsIt() {
        auto a = machine();
        a->addContact({{"FirstName", "Zoë"}, {"SurName", "Ünal"}, {"MobilePhone", "+49 30 1234"}});
        a->schedule().append(ScheduleEvent{"Board meeting", "Business", QDate(2027, 3, 28), "10:00", "Yes"});
        a->sync();
        QProcess reader;
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(QUILLORY_SYNC_TEST_DIR "/read_collections.py"), m_server->storageDir()});
        QVERIFY(reader.waitForFinished(30000));
        const QString out = QString::fromUtf8(reader.readAllStandardOutput());
        QVERIFY2(reader.exitCode() == 0, qPrintable(QString::fromUtf8(reader.readAllStandardError())));
        QVERIFY2(out.contains("card: Zoë Ünal; +49 30 1234"), qPrintable(out));
        QVERIFY2(out.contains("event: Business: Board meeting; 2027-03-28 10:00:00+02:00"), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TestSyncTwoHomes)
#include "tst_sync_two_homes.moc"
