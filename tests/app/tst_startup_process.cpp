#include "platform/settings_names.h"
#include "platform/settings_store.h"
#include "temp_home.h"

#include <QProcess>
#include <QTest>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {
// One copy of the real program, started offscreen in the test's home. It reports "shown" and
// "in tray" on its diagnostic log as it changes between them.
class Copy {
public:
    explicit Copy(const QProcessEnvironment& environment, const QStringList& arguments = {}) {
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(QUILLORY_EXECUTABLE), arguments);
    }
    ~Copy() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool started() { return m_process.waitForStarted(10000); }
    QString log() {
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        return m_log;
    }
    int count(const QString& line) { return int(log().count(u"quillory.window: "_s + line)); }
    bool finishes(int timeoutMs) { return m_process.waitForFinished(timeoutMs); }
    bool running() const { return m_process.state() == QProcess::Running; }
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    void signal(int number) const { ::kill(pid_t(m_process.processId()), number); }
    void killHard() { m_process.kill(); }

private:
    QProcess m_process;
    QString m_log;
};
} // namespace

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
    QDir(m_home->root()).mkdir(u"run"_s);
    QFile::setPermissions(m_home->root() + u"/run"_s,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(u"XDG_RUNTIME_DIR"_s, m_home->root() + u"/run"_s);
    m_environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    m_environment.insert(u"QT_LOGGING_RULES"_s, u"quillory.window.info=true;qt.qpa.*=false"_s);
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
    Copy first(m_environment);
    QVERIFY(first.started());
    QTRY_COMPARE_WITH_TIMEOUT(first.count(u"in tray"_s), 1, 20000);
    QCOMPARE(first.count(u"shown"_s), 0);

    // From the tray it is shown; when shown already it is brought forward. A command line
    // handed over changes nothing else.
    const QList<std::pair<QStringList, QString>> starts{{{}, u"shown"_s},
                                                        {{u"--anything"_s, u"x y"_s}, u"brought forward"_s}};
    for (const auto& [arguments, reaction] : starts) {
        Copy second(m_environment, arguments);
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
        Copy first(m_environment);
        QVERIFY(first.started());
        QTRY_COMPARE_WITH_TIMEOUT(first.count(u"in tray"_s), 1, 20000);
        first.killHard();
        QVERIFY(first.finishes(10000));
    }
    Copy next(m_environment);
    QVERIFY(next.started());
    QTRY_COMPARE_WITH_TIMEOUT(next.count(u"in tray"_s), 1, 20000);
    QVERIFY(next.running());
    // It is the running copy now: a further start finds it.
    Copy third(m_environment);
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
    Copy first(m_environment);
    QVERIFY(first.started());
    QTRY_COMPARE_WITH_TIMEOUT(first.count(u"shown"_s), 1, 20000);
    first.signal(SIGTERM);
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
