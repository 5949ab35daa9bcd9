#include "file_contents.h"
#include "core/layout_ini.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "program_run.h"
#include "temp_home.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

// A Schedule window that holds an event survives the end of the program: it is recorded
// among the open windows, comes back at the next start, and its due check fires the event.
class TestScheduleRestart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theEventFiresAfterARestart() {
        TempHome home;
        const QProcessEnvironment environment = ProgramRun::environment(home);

        // Its sound cannot be played: the reminder says so in the error log, which is what
        // this test can see of a pop-up in another process.
        const QString brokenSound = home.folders().userDir() + u"broken.wav"_s;
        writeFile(brokenSound, "not a wave file");
        {
            SettingsStore store(home.settingsPath());
            store.write(Settings::FirstRun, false);
            store.write(Settings::ShowTipsAtStartup, false);
            store.write(Settings::StartMinimized, true);
            store.write(Settings::ReminderSound, brokenSound);
            // Tomorrow: nothing is due in the first run.
            store.write(Settings::ScheduleName.at(1), u"Water the plants"_s);
            store.write(Settings::ScheduleKind.at(1), u"Reminder"_s);
            store.write(Settings::ScheduleDate.at(1), QDate::currentDate().addDays(1));
            store.write(Settings::ScheduleTime.at(1), u"12:00"_s);
            store.write(Settings::ScheduleSound.at(1), u"Yes"_s);
            store.write(Settings::ScheduleEventCount, 1);
            // The window was open, and closed by the user: with its event it only minimized.
            LayoutIni layout(home.folders().layoutIniPath());
            layout.setIntValue(u"MDI Children"_s, u"Count"_s, 1);
            layout.setValue(u"MDI Children"_s, u"Item0"_s, u"TFrmSchedule"_s);
            layout.setIntValue(u"TFrmSchedule"_s, u"WindowState"_s, 1);
            layout.save();
        }

        {
            ProgramRun first(environment);
            QVERIFY(first.started());
            // The start has re-created the open windows. Then the program ends.
            QTRY_VERIFY_WITH_TIMEOUT(first.count(u"user session started"_s) > 0, 30000);
            QTRY_VERIFY_WITH_TIMEOUT(first.count(u"in tray"_s) > 0, 30000);
            first.terminate();
            QVERIFY(first.finishes(30000));
            QCOMPARE(first.exitStatus(), QProcess::NormalExit);
            QCOMPARE(first.exitCode(), 0);
        }
        LayoutIni layout(home.folders().layoutIniPath());
        QCOMPARE(layout.value(u"MDI Children"_s, u"Item0"_s), u"TFrmSchedule"_s);
        QCOMPARE(layout.intValue(u"TFrmSchedule"_s, u"WindowState"_s, -1), 1);
        QVERIFY(readText(home.folders().errorLogPath()).isEmpty());

        // Meanwhile the event fell due: this minute, with at least 20 seconds of it left for
        // the next start to find it due rather than past.
        while (QTime::currentTime().second() > 40)
            QTest::qWait(500);
        {
            const QDateTime now = QDateTime::currentDateTime();
            SettingsStore store(home.settingsPath());
            store.write(Settings::ScheduleDate.at(1), now.date());
            store.write(Settings::ScheduleTime.at(1), now.time().toString(u"HH:mm"_s));
        }

        ProgramRun second(environment);
        QVERIFY(second.started());
        QTRY_VERIFY_WITH_TIMEOUT(readText(home.folders().errorLogPath()).contains(u"broken.wav"_s), 30000);
        // The pop-up is open and unanswered: the event waits for its answer, also after the
        // program ends (the store is only readable once it has let go of it).
        second.terminate();
        QVERIFY(second.finishes(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        SettingsStore store(home.settingsPath());
        QCOMPARE(store.read(Settings::ScheduleEventCount), 1);
    }
};

QTEST_GUILESS_MAIN(TestScheduleRestart)
#include "tst_schedule_restart.moc"
