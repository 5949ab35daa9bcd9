#include "child_window_fixture.h"
#include "radicale_server.h"
#include "sync_machine.h"

#include "contacts/contact_tables.h"
#include "core/configuration.h"
#include "core/settings_names.h"
#include "schedule/frm_schedule.h"
#include "sync/sync_account.h"
#include "sync/sync_service.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The program's side: its home with the Schedule window open and the sync service, whose
// account is set up on the server; and another computer of the user's in step with the same
// address book and calendar.
struct SyncedHome : ChildWindowFixture {
    RadicaleServer& server;
    QUrl addressBook;
    QUrl calendar;
    TFrmSchedule* schedule = nullptr;
    std::unique_ptr<SyncService> service;
    std::unique_ptr<SyncMachine> otherComputer;

    SyncedHome(RadicaleServer& radicale, const QString& collections, const QString& password)
        : server(radicale) {
        ContactTables::ensureDataFolder(home.folders());
        Configuration().load(*settings, home.folders());
        addressBook = server.createAddressBook(collections + u"-contacts"_s, u"Contacts"_s);
        calendar = server.createCalendar(collections + u"-calendar"_s, u"Calendar"_s, {u"VEVENT"_s});
        SyncAccount{server.url(), RadicaleServer::UserName, addressBook, calendar, 0}.write(*settings);
        settings->write(Settings::SyncPassword, password);
        service = std::make_unique<SyncService>(
            context, [this] { return schedule ? &schedule->store() : nullptr; });
        service->start();
        otherComputer =
            std::make_unique<SyncMachine>(server.account(), addressBook, calendar, QTimeZone::systemTimeZone());
    }

    void openSchedule() {
        schedule = new TFrmSchedule(context);
        schedule->load();
        host(schedule);
    }

    // "Sync now", and the outcome once it has ended.
    bool syncNow() {
        QSignalSpy finished(service.get(), &SyncService::finished);
        service->syncNow();
        if (!finished.wait(60000))
            return false;
        return finished.first().first().toBool();
    }
};

} // namespace

class TestSyncService : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<RadicaleServer> m_server;

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<RadicaleServer>();
        QVERIFY2(m_server->start(), qPrintable(m_server->error()));
    }

    // The open Schedule window shows the events at once, the Contact Manager is told, the
    // status names what happened; a change in the window goes the other way.
    void syncThroughTheOpenWindows() {
        SyncedHome app(*m_server, u"service"_s, RadicaleServer::Password);
        app.openSchedule();
        app.otherComputer->addContact({{u"FirstName"_s, u"Anne"_s}, {u"SurName"_s, u"Lee"_s}});
        app.otherComputer->schedule().append(ScheduleEvent{u"Dentist"_s, u"Appointment"_s, daysAhead(20), u"09:30"_s, u"Yes"_s});
        app.otherComputer->sync();

        QSignalSpy contactsChanged(app.service.get(), &SyncService::contactsChanged);
        QVERIFY(app.syncNow());
        QCOMPARE(contactsChanged.count(), 1);
        QCOMPARE(app.schedule->store().count(), 1);
        QCOMPARE(app.schedule->store().at(0).name, u"Dentist"_s);
        QVERIFY2(app.service->status().startsWith(u"Last sync "_s), qPrintable(app.service->status()));
        QVERIFY2(app.service->status().endsWith(u": done, 2 received."_s), qPrintable(app.service->status()));

        app.schedule->store().append(ScheduleEvent{u"Call Jo"_s, u"Call"_s, daysAhead(21), u"10:00"_s, u"No"_s});
        QVERIFY(app.syncNow());
        QVERIFY2(app.service->status().endsWith(u": done, 1 sent."_s), qPrintable(app.service->status()));
        QCOMPARE(app.otherComputer->syncEvents().received, 1);
        QCOMPARE(app.otherComputer->events(),
                 QStringList({isoDay(daysAhead(20)) + u" 09:30 Appointment Dentist"_s,
                              isoDay(daysAhead(21)) + u" 10:00 Call Call Jo"_s}));
    }

    // A refused login ends the sync with the server's words and changes nothing here.
    void refusedLoginSaysWhy() {
        SyncedHome app(*m_server, u"refused"_s, u"wrong password"_s);
        app.openSchedule();
        app.otherComputer->schedule().append(ScheduleEvent{u"Dentist"_s, u"Appointment"_s, daysAhead(20), u"09:30"_s, u"Yes"_s});
        app.otherComputer->sync();
        QVERIFY(!app.syncNow());
        QVERIFY2(app.service->status().contains(u"failed. The server refused the user name or password"_s),
                 qPrintable(app.service->status()));
        QVERIFY(!app.service->status().contains(u"wrong password"_s));
        QCOMPARE(app.schedule->store().count(), 0);
    }

    // A schedule that could not be read whole is not synced: the events after the damaged one
    // would look deleted here and be deleted on the server.
    void damagedScheduleIsNotSynced() {
        SyncedHome app(*m_server, u"damaged"_s, RadicaleServer::Password);
        {
            ScheduleStore events(*app.settings);
            events.load();
            for (const char* name : {"Dentist", "Call Jo", "Board meeting"})
                events.append(ScheduleEvent{QString::fromLatin1(name), u"Reminder"_s, daysAhead(20), u"09:30"_s, u"No"_s});
        }
        app.openSchedule();
        QVERIFY(app.syncNow());
        QCOMPARE(app.otherComputer->syncEvents().received, 3);
        const QString secondDate = Settings::ScheduleEventFamily.records.fieldPrefixes.at(ScheduleStore::DateColumn) + u"2"_s;
        app.settings->write(StringValue{secondDate}, u"not a date"_s);
        delete app.schedule;
        app.openSchedule();
        QCOMPARE(app.schedule->store().count(), 1);

        QVERIFY(!app.syncNow());
        QVERIFY2(app.service->status().contains(u"The schedule could not be read whole"_s), qPrintable(app.service->status()));
        QCOMPARE(app.otherComputer->syncEvents().removedHere, 0);
        QCOMPARE(app.otherComputer->events().size(), 3);
    }

    // Going on-line starts a sync at once.
    void goingOnlineSyncs() {
        SyncedHome app(*m_server, u"online"_s, RadicaleServer::Password);
        QSignalSpy finished(app.service.get(), &SyncService::finished);
        app.connection.setConnected(true);
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().toBool(), true);
    }
};

QTEST_MAIN(TestSyncService)
#include "tst_sync_service.moc"
