#include "core/settings_names.h"
#include "core/settings_store.h"
#include "program_run.h"
#include "temp_home.h"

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

private:
    // Settings that make a copy start in the tray (not the first run, no tips).
    void startInTray();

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

QTEST_GUILESS_MAIN(TestStartupProcess)
#include "tst_startup_process.moc"
