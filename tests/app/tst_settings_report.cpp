/*
 * Checks that a settings file damaged between runs is reported at the next start, through a
 * warning dialog and the error log. The test fills the store in one transaction with a schedule
 * event, a start-up password and start options, then shuts the fixture down. It overwrites the
 * password row directly with SQLite, then rebuilds the fixture and starts the window. It expects
 * the event to be kept, no password prompt, and a second start with no dialog.
 */
#include "app_fixture.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "file_contents.h"

#include <QFile>
#include <QTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

// What a damaged settings file cost is told at start, through the main window's notices.
class TestSettingsReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void damagedSettingsAreToldAtStart() {
        AppFixture app;
        SettingsStore& store = app.services->store;
        store.transaction([&] {
            store.write(Settings::ScheduleName.at(1), u"Dentist"_s);
            store.write(Settings::ScheduleKind.at(1), u"Appointment"_s);
            store.write(Settings::ScheduleDate.at(1), QDate(2027, 1, 4));
            store.write(Settings::ScheduleTime.at(1), u"09:30"_s);
            store.write(Settings::ScheduleSound.at(1), u"ding.wav"_s);
            store.write(Settings::ScheduleEventCount, 1);
            store.write(Settings::StartupPassword, u"$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA"_s);
            store.write(Settings::FloatLeftX, u"1"_s);
            store.write(Settings::ShowTipsAtStartup, false);
            store.write(Settings::StartMinimized, false);
        });
        // The fixture is torn down first, so the direct edit lands in the file that the next build
        // reads.
        app.tearDown();
        // The password's value is damaged while the program is not running.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(app.home.settingsPath()).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "UPDATE setting SET data = 5000000000 WHERE folded = 'startup password'", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);

        app.build();
        // The warning is armed before start() raises it; allAnswered() then confirms it was
        // consumed.
        app.dialogs->expectWarn();
        app.window->start();
        QVERIFY(app.dialogs->allAnswered());
        const QString text = app.dialogs->lastText();
        QVERIFY2(text.contains(u"The settings file was damaged"_s), qPrintable(text));
        // The message must name whatever source the store reports it recovered from.
        QVERIFY2(text.contains(app.services->store.recoveredFrom()), qPrintable(text));
        QVERIFY2(text.contains(u"password protection was lost and must be set again"_s), qPrintable(text));
        QVERIFY(readText(app.home.folders().errorLogPath()).contains(u"The settings file was damaged"_s));
        // The event survived and the window opened with it; no password is asked for.
        QCOMPARE(app.services->store.read(Settings::ScheduleName.at(1)), u"Dentist"_s);
        // FloatLeftX was written as "1" but reads "0" after the damaged start.
        QCOMPARE(app.services->store.read(Settings::FloatLeftX), u"0"_s);
        QTRY_VERIFY(app.window->isShown());

        // The next start has nothing to tell.
        app.restart();
        app.window->start();
        QTRY_VERIFY(app.window->isShown());
        // Zero dialogs shows the damage report is given only once.
        QCOMPARE(app.dialogs->asked().size(), 0);
    }
};

QTEST_MAIN(TestSettingsReport)
#include "tst_settings_report.moc"
