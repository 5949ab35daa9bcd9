#include "core/layout_ini.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "file_contents.h"
#include "program_run.h"
#include "temp_home.h"

#include <QTest>

using namespace Qt::StringLiterals;

// A minimized Launcher window survives the end of the program: it is recorded among the open
// windows, comes back at the next start, and its start-up event launches again.
class TestLauncherRestart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theStartUpEventLaunchesAtEveryStart() {
        TempHome home;
        const QProcessEnvironment environment = ProgramRun::environment(home);
        // The program of the event: one line per launch, in its own folder.
        const QString script = home.root() + u"/count starts"_s;
        const QString marker = home.root() + u"/starts.txt"_s;
        writeScript(script, "#!/bin/sh\necho started >> starts.txt\n");
        {
            SettingsStore store(home.settingsPath());
            store.write(Settings::FirstRun, false);
            store.write(Settings::ShowTipsAtStartup, false);
            store.write(Settings::StartMinimized, true);
            store.write(Settings::PlaySoundOnLauncherEvents, false);
            store.write(Settings::LauncherName.at(1), u"Count"_s);
            store.write(Settings::LauncherDate.at(1), QDate(2026, 1, 1));
            store.write(Settings::LauncherTime.at(1), u"31:31"_s);
            store.write(Settings::LauncherPeriod.at(1), u"When Quillory Starts"_s);
            store.write(Settings::LauncherProgram.at(1), script);
            store.write(Settings::LauncherEventCount, 1);
            // The window was open, and closed by the user: with its event it only minimized.
            LayoutIni layout(home.folders().layoutIniPath());
            layout.setIntValue(u"MDI Children"_s, u"Count"_s, 1);
            layout.setValue(u"MDI Children"_s, u"Item0"_s, u"TFrmLauncher"_s);
            layout.setIntValue(u"TFrmLauncher"_s, u"WindowState"_s, 1);
            layout.save();
        }
        const auto launches = [&marker] { return readText(marker).count(u"started"_s); };

        {
            ProgramRun first(environment);
            QVERIFY(first.started());
            QTRY_COMPARE_WITH_TIMEOUT(launches(), 1, 30000);
            first.terminate();
            QVERIFY(first.finishes(30000));
            QCOMPARE(first.exitCode(), 0);
        }
        QCOMPARE(launches(), 1);
        LayoutIni layout(home.folders().layoutIniPath());
        QCOMPARE(layout.value(u"MDI Children"_s, u"Item0"_s), u"TFrmLauncher"_s);
        QCOMPARE(layout.intValue(u"TFrmLauncher"_s, u"WindowState"_s, -1), 1);

        ProgramRun second(environment);
        QVERIFY(second.started());
        QTRY_COMPARE_WITH_TIMEOUT(launches(), 2, 30000);
        second.terminate();
        QVERIFY(second.finishes(30000));
        // Launched once per start, and the event stays.
        QCOMPARE(launches(), 2);
        SettingsStore store(home.settingsPath());
        QCOMPARE(store.read(Settings::LauncherEventCount), 1);
        QVERIFY(readText(home.folders().errorLogPath()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLauncherRestart)
#include "tst_launcher_restart.moc"
