#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

class TempHome;

// One run of the real program as a child process: offscreen, in the test's home, with the
// window's diagnostics ("quillory.window: shown", "... in tray") on its stderr. A run still
// going when the object is destroyed is killed.
class ProgramRun {
public:
    // The environment for runs in `home`: a private runtime folder (so the single-instance
    // socket is the test's own), the offscreen platform and the window's diagnostics on.
    static QProcessEnvironment environment(const TempHome& home);

    explicit ProgramRun(const QProcessEnvironment& environment, const QStringList& arguments = {});
    // A run of another copy of the program (an installed one).
    ProgramRun(const QString& program, const QProcessEnvironment& environment);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool started();
    // The diagnostic log so far.
    QString log();
    // How often the window has reported `state` so far.
    int count(const QString& state);
    bool finishes(int timeoutMs);
    bool running() const { return m_process.state() == QProcess::Running; }
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    // SIGTERM, as the desktop session sends it at logout.
    void terminate() const;
    void killHard() { m_process.kill(); }

private:
    QProcess m_process;
    QString m_log;
};
