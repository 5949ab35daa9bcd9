#include "platform/layout_ini.h"
#include "platform/settings_names.h"
#include "platform/settings_store.h"
#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {
// One run of the real program, offscreen, in the test's home.
class Run {
public:
    explicit Run(const QProcessEnvironment& environment) {
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(QUILLORY_EXECUTABLE));
    }
    ~Run() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool started() { return m_process.waitForStarted(10000); }
    // The program's diagnostic log so far.
    QString log() {
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        return m_log;
    }
    void terminate() const { ::kill(pid_t(m_process.processId()), SIGTERM); }
    bool finishes(int timeoutMs) { return m_process.waitForFinished(timeoutMs); }
    int exitCode() const { return m_process.exitCode(); }

private:
    QProcess m_process;
    QString m_log;
};

QString errorLog(const TempHome& home) {
    QFile log(home.folders().errorLogPath());
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}
} // namespace

// A Schedule window that holds an event survives the end of the program: it is recorded
// among the open windows, comes back at the next start, and its due check fires the event.
class TestScheduleRestart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theEventFiresAfterARestart() {
        TempHome home;
        QDir(home.root()).mkdir(u"run"_s);
        QFile::setPermissions(home.root() + u"/run"_s,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_RUNTIME_DIR"_s, home.root() + u"/run"_s);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"QT_LOGGING_RULES"_s, u"quillory.window.info=true;qt.qpa.*=false"_s);

        // The event falls due at the start of a minute the first run ends well before.
        QDateTime due = QDateTime::currentDateTime().addSecs(60);
        if (due.time().second() > 40)
            due = due.addSecs(60);
        due.setTime(QTime(due.time().hour(), due.time().minute()));
        // Its sound cannot be played: the reminder says so in the error log, which is what
        // this test can see of a pop-up in another process.
        const QString brokenSound = home.folders().exeDir() + u"broken.wav"_s;
        {
            QFile broken(brokenSound);
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("not a wave file");
        }
        {
            SettingsStore store(home.settingsPath());
            store.write(Settings::FirstRun, false);
            store.write(Settings::ShowTipsAtStartup, false);
            store.write(Settings::StartMinimized, true);
            store.write(Settings::ReminderSound, brokenSound);
            store.write(Settings::ScheduleName.at(1), u"Water the plants"_s);
            store.write(Settings::ScheduleKind.at(1), u"Reminder"_s);
            store.write(Settings::ScheduleDate.at(1), due.date());
            store.write(Settings::ScheduleTime.at(1), due.time().toString(u"HH:mm"_s));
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
            Run first(environment);
            QVERIFY(first.started());
            // In the tray: the start has re-created the open windows. Then the program ends.
            QTRY_VERIFY_WITH_TIMEOUT(first.log().contains(u"quillory.window: in tray"_s), 30000);
            first.terminate();
            QVERIFY(first.finishes(30000));
            QCOMPARE(first.exitCode(), 0);
        }
        QVERIFY(QDateTime::currentDateTime() < due);
        LayoutIni layout(home.folders().layoutIniPath());
        QCOMPARE(layout.value(u"MDI Children"_s, u"Item0"_s), u"TFrmSchedule"_s);
        QCOMPARE(layout.intValue(u"TFrmSchedule"_s, u"WindowState"_s, -1), 1);
        QVERIFY(errorLog(home).isEmpty());

        Run second(environment);
        QVERIFY(second.started());
        const int waitMs = int(QDateTime::currentDateTime().msecsTo(due)) + 30000;
        QTRY_VERIFY_WITH_TIMEOUT(errorLog(home).contains(u"broken.wav"_s), waitMs);
        // The pop-up is open and unanswered: the event waits for its answer, also after the
        // program ends (the store is only readable once it has let go of it).
        second.terminate();
        QVERIFY(second.finishes(30000));
        SettingsStore store(home.settingsPath());
        QCOMPARE(store.read(Settings::ScheduleEventCount), 1);
    }
};

QTEST_GUILESS_MAIN(TestScheduleRestart)
#include "tst_schedule_restart.moc"
