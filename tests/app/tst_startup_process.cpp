#include "core/layout_ini.h"
#include "core/password_store.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "file_contents.h"
#include "program_run.h"
#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

class TestStartupProcess : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void secondStartBringsFirstForward();
    void killedCopyDoesNotBlockTheNextStart();
    void terminationSignalEndsTheProgramInOrder();
    void terminationSignalAtEveryStepOfTheStart_data();
    void terminationSignalAtEveryStepOfTheStart();
    void aDamagedScheduleValueDoesNotStopTheProgram_data();
    void aDamagedScheduleValueDoesNotStopTheProgram();
    void terminationSignalEndsAProgramThatCannotWrite_data();
    void terminationSignalEndsAProgramThatCannotWrite();

private:
    // Settings that make a copy start in the tray (not the first run, no tips).
    void startInTray();
    // A Schedule window with one event, open at the last exit; the event falls on the day
    // `daysFromToday` at noon.
    void scheduleWindowWithOneEvent(int daysFromToday);

    std::unique_ptr<TempHome> m_home;
    QProcessEnvironment m_environment;
};

void TestStartupProcess::init() {
    m_home = std::make_unique<TempHome>();
    m_environment = ProgramRun::environment(*m_home);
}

void TestStartupProcess::cleanup() {
    m_home.reset();
}

void TestStartupProcess::startInTray() {
    SettingsStore store(m_home->settingsPath());
    store.write(Settings::FirstRun, false);
    store.write(Settings::ShowTipsAtStartup, false);
    store.write(Settings::StartMinimized, true);
}

void TestStartupProcess::secondStartBringsFirstForward() {
    startInTray();
    ProgramRun first(m_environment);
    QVERIFY(first.started());
    QTRY_COMPARE_WITH_TIMEOUT(first.count(u"in tray"_s), 1, 20000);
    QCOMPARE(first.count(u"shown"_s), 0);

    // From the tray it is shown; when shown already it is brought forward. A command line
    // handed over changes nothing else.
    const QList<std::pair<QStringList, QString>> starts{{{}, u"shown"_s},
                                                        {{u"--anything"_s, u"x y"_s}, u"brought forward"_s}};
    for (const auto& [arguments, reaction] : starts) {
        ProgramRun second(m_environment, arguments);
        QVERIFY(second.started());
        QVERIFY(second.finishes(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.count(u"shown"_s) + second.count(u"in tray"_s), 0);
        QTRY_COMPARE_WITH_TIMEOUT(first.count(reaction), 1, 20000);
        QVERIFY(first.running());
    }
    QCOMPARE(first.count(u"shown"_s), 1);
}

void TestStartupProcess::killedCopyDoesNotBlockTheNextStart() {
    startInTray();
    {
        ProgramRun first(m_environment);
        QVERIFY(first.started());
        QTRY_COMPARE_WITH_TIMEOUT(first.count(u"in tray"_s), 1, 20000);
        first.killHard();
        QVERIFY(first.finishes(10000));
    }
    ProgramRun next(m_environment);
    QVERIFY(next.started());
    QTRY_COMPARE_WITH_TIMEOUT(next.count(u"in tray"_s), 1, 20000);
    QVERIFY(next.running());
    // It is the running copy now: a further start finds it.
    ProgramRun third(m_environment);
    QVERIFY(third.started());
    QVERIFY(third.finishes(20000));
    QCOMPARE(third.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(next.count(u"shown"_s), 1, 20000);
}

void TestStartupProcess::terminationSignalEndsTheProgramInOrder() {
    {
        // No tip of the day (a copy in another process cannot close it) and not to the tray.
        SettingsStore store(m_home->settingsPath());
        store.write(Settings::ShowTipsAtStartup, false);
        store.write(Settings::StartMinimized, false);
    }
    ProgramRun first(m_environment);
    QVERIFY(first.started());
    QTRY_COMPARE_WITH_TIMEOUT(first.count(u"shown"_s), 1, 20000);
    first.terminate();
    QVERIFY(first.finishes(20000));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    // It closed the ordinary way: the placement and the close query's values are written.
    QVERIFY(QFile::exists(m_home->folders().layoutIniPath()));
    SettingsStore store(m_home->settingsPath());
    QVERIFY(store.exists(Settings::MainformMaximized));
    QVERIFY(!store.read(Settings::ToolbarDockState).isEmpty());
    // The first run ends with the first tip of the day, which this copy did not show.
    QCOMPARE(store.read(Settings::FirstRun), true);
}

void TestStartupProcess::scheduleWindowWithOneEvent(int daysFromToday) {
    SettingsStore store(m_home->settingsPath());
    store.write(Settings::ScheduleName.at(1), u"Water the plants"_s);
    store.write(Settings::ScheduleKind.at(1), u"Reminder"_s);
    store.write(Settings::ScheduleDate.at(1), QDate::currentDate().addDays(daysFromToday));
    store.write(Settings::ScheduleTime.at(1), u"12:00"_s);
    store.write(Settings::ScheduleSound.at(1), u"No"_s);
    store.write(Settings::ScheduleEventCount, 1);
    LayoutIni layout(m_home->folders().layoutIniPath());
    layout.setIntValue(u"MDI Children"_s, u"Count"_s, 1);
    layout.setValue(u"MDI Children"_s, u"Item0"_s, u"TFrmSchedule"_s);
    layout.save();
}

void TestStartupProcess::terminationSignalAtEveryStepOfTheStart_data() {
    QTest::addColumn<bool>("password");
    QTest::addColumn<bool>("tips");
    QTest::addColumn<int>("eventDay");
    QTest::addColumn<bool>("sessionStarted");
    // An event of yesterday is asked about at the Schedule window's first check.
    QTest::newRow("start-up password prompt open") << true << false << -1 << false;
    QTest::newRow("tip of the day open") << false << true << 1 << true;
    QTest::newRow("a child window's question open") << false << false << -1 << true;
}

// SIGTERM ends the program normally at each step of the start, each step ending as on
// Cancel: nothing of the user's data changes, and the windows of the last exit stay recorded.
void TestStartupProcess::terminationSignalAtEveryStepOfTheStart() {
    QFETCH(bool, password);
    QFETCH(bool, tips);
    QFETCH(int, eventDay);
    QFETCH(bool, sessionStarted);
    startInTray();
    scheduleWindowWithOneEvent(eventDay);
    {
        SettingsStore store(m_home->settingsPath());
        store.write(Settings::ShowTipsAtStartup, tips);
        store.write(Settings::TipNo, 0);
        if (password) {
            PasswordStore(store, Settings::StartupPassword).set(u"secret"_s);
            store.write(Settings::FloatLeftX, u"1"_s);
        }
    }

    ProgramRun run(m_environment);
    QVERIFY(run.started());
    // The dialog of the step is open: after the password the start's settings report is one
    // modal step of its own before it.
    QTRY_COMPARE_WITH_TIMEOUT(run.count(u"modal dialog open"_s), password ? 1 : 2, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(run.count(u"user session started"_s), sessionStarted ? 1 : 0, 20000);
    if (!sessionStarted) {
        // Behind the prompt nothing runs: the Schedule window would ask about its event at
        // its first check, one second after it was made.
        QTest::qWait(2500);
        QCOMPARE(run.count(u"user session started"_s), 0);
        QCOMPARE(run.count(u"modal dialog open"_s), 1);
    }
    run.terminate();
    QVERIFY(run.finishes(20000));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(run.count(u"modal dialog closed"_s), run.count(u"modal dialog open"_s));

    SettingsStore store(m_home->settingsPath());
    QCOMPARE(store.read(Settings::ScheduleEventCount), 1);
    QCOMPARE(store.read(Settings::ScheduleName.at(1)), u"Water the plants"_s);
    LayoutIni layout(m_home->folders().layoutIniPath());
    QCOMPARE(layout.intValue(u"MDI Children"_s, u"Count"_s, 0), 1);
    QCOMPARE(layout.value(u"MDI Children"_s, u"Item0"_s), u"TFrmSchedule"_s);
    // The tip closed the way its Close button closes it: the tip shown is remembered.
    QCOMPARE(store.read(Settings::TipNo), tips ? 1 : 0);
    QVERIFY(readText(m_home->folders().errorLogPath()).isEmpty());
}

void TestStartupProcess::aDamagedScheduleValueDoesNotStopTheProgram_data() {
    QTest::addColumn<QString>("damaged");
    QTest::addColumn<bool>("windowOpens");
    // The Schedule window lists event 1 and says why it stopped at event 2.
    QTest::newRow("a record's date stored as text") << u"ScheduleDate2"_s << true;
    // The Schedule window cannot open; the error handler says why.
    QTest::newRow("the count stored as text") << u"Schedule Event Count"_s << false;
}

// One damaged value costs the Schedule window what it cannot read, never the program, and
// the start changes nothing of the store.
void TestStartupProcess::aDamagedScheduleValueDoesNotStopTheProgram() {
    QFETCH(QString, damaged);
    QFETCH(bool, windowOpens);
    startInTray();
    scheduleWindowWithOneEvent(1);
    {
        SettingsStore store(m_home->settingsPath());
        store.write(Settings::ScheduleName.at(2), u"Dentist"_s);
        store.write(Settings::ScheduleKind.at(2), u"Reminder"_s);
        store.write(Settings::ScheduleTime.at(2), u"09:00"_s);
        store.write(Settings::ScheduleSound.at(2), u"No"_s);
        store.write(Settings::ScheduleDate.at(2), QDate::currentDate().addDays(2));
        store.write(Settings::ScheduleEventCount, 2);
        store.write(StringValue{damaged}, u"02.12.2026"_s);
    }
    const QString reported = u"'"_s + damaged + u"'"_s;

    ProgramRun run(m_environment);
    QVERIFY(run.started());
    QTRY_COMPARE_WITH_TIMEOUT(run.count(u"user session started"_s), 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(readText(m_home->folders().errorLogPath()).contains(reported), 20000);
    // Told once, and the program goes on (the notice or the error handler's question is open).
    QTest::qWait(1500);
    QCOMPARE(readText(m_home->folders().errorLogPath()).count(reported), 1);
    QVERIFY(run.running());
    // The start runs its settings report as a modal step also when it has nothing to say.
    QCOMPARE(run.count(u"modal dialog open"_s), windowOpens ? 2 : 1);
    run.terminate();
    QVERIFY(run.finishes(20000));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);

    SettingsStore store(m_home->settingsPath());
    QCOMPARE(store.read(Settings::ScheduleName.at(1)), u"Water the plants"_s);
    QCOMPARE(store.read(Settings::ScheduleName.at(2)), u"Dentist"_s);
    QCOMPARE(store.read(StringValue{damaged}), u"02.12.2026"_s);
    LayoutIni layout(m_home->folders().layoutIniPath());
    QCOMPARE(layout.value(u"MDI Children"_s, u"Item0"_s), windowOpens ? u"TFrmSchedule"_s : QString());
}

void TestStartupProcess::terminationSignalEndsAProgramThatCannotWrite_data() {
    QTest::addColumn<bool>("homeExists");
    QTest::addColumn<int>("exitCode");
    // The start stops with a message naming the folder, which waits for its OK.
    QTest::newRow("the user's folder cannot be made") << false << 1;
    // The program runs; at the end neither the layout file nor the error log can be written.
    QTest::newRow("layout file and error log cannot be written") << true << 0;
}

// With nowhere to write, the first SIGTERM still ends the program: no dialog waits for a user
// who is logging out, and what failed goes to the standard error stream.
void TestStartupProcess::terminationSignalEndsAProgramThatCannotWrite() {
    QFETCH(bool, homeExists);
    QFETCH(int, exitCode);
    {
        SettingsStore store(m_home->settingsPath());
        store.write(Settings::FirstRun, false);
        store.write(Settings::ShowTipsAtStartup, false);
        store.write(Settings::StartMinimized, false);
    }
    QProcessEnvironment environment = m_environment;
    // A file where a folder on the way to the user's folder should be.
    const QString blocker = m_home->root() + u"/not-a-folder"_s;
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    if (!homeExists)
        environment.insert(u"QUILLORY_HOME"_s, blocker + u"/Quillory"_s);
    const QString reported = homeExists ? m_home->folders().layoutIniPath() : blocker;

    ProgramRun run(environment);
    QVERIFY(run.started());
    if (homeExists) {
        QTRY_COMPARE_WITH_TIMEOUT(run.count(u"shown"_s), 1, 20000);
        // Folders where the two files are to be written: neither can be replaced or appended to.
        QFile::remove(m_home->folders().layoutIniPath());
        QVERIFY(QDir().mkpath(m_home->folders().layoutIniPath()));
        QVERIFY(QDir().mkpath(m_home->folders().errorLogPath()));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(run.log().contains(reported), 20000);
    }
    run.terminate();
    QVERIFY2(run.finishes(10000), qPrintable(run.log()));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), exitCode);
    QVERIFY2(run.log().contains(reported), qPrintable(run.log()));
}

QTEST_GUILESS_MAIN(TestStartupProcess)
#include "tst_startup_process.moc"
