/*
 * Starts the program, or another executable, as a QProcess with an environment tied to the test's
 * home. It reads the process's stderr into a growing log that count() searches for window states,
 * and it kills any run still alive when the object is destroyed.
 */
#include "program_run.h"

#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <csignal>

using namespace Qt::StringLiterals;

QProcessEnvironment ProgramRun::environment(const TempHome& home) {
    const QString runtime = home.root() + u"/run"_s;
    QDir().mkpath(runtime);
    // Owner-only access, as a runtime folder is expected to have.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"QT_LOGGING_RULES"_s, u"quillory.window.info=true;qt.qpa.*=false"_s);
    return environment;
}

ProgramRun::ProgramRun(const QProcessEnvironment& environment, const QStringList& arguments) {
    m_process.setProcessEnvironment(environment);
    m_process.start(QStringLiteral(QUILLORY_EXECUTABLE), arguments);
}

ProgramRun::ProgramRun(const QString& program, const QProcessEnvironment& environment) {
    m_process.setProcessEnvironment(environment);
    m_process.start(program, QStringList());
}

ProgramRun::~ProgramRun() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool ProgramRun::started() {
    return m_process.waitForStarted(10000);
}

QString ProgramRun::log() {
    // readAllStandardError drains what it returns, so the text is kept in m_log for later calls.
    m_log += QString::fromUtf8(m_process.readAllStandardError());
    return m_log;
}

int ProgramRun::count(const QString& state) {
    // Counts lines such as "quillory.window: shown" in the log gathered so far.
    return int(log().count(u"quillory.window: "_s + state));
}

bool ProgramRun::finishes(int timeoutMs) {
    return m_process.waitForFinished(timeoutMs);
}

void ProgramRun::terminate() const {
    ::kill(pid_t(m_process.processId()), SIGTERM);
}
