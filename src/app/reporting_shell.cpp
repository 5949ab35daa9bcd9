/*
 * Wraps another Shell and forwards every call to it unchanged. Only a failed openUrl is also
 * reported, using the text from openFailureText, before false is returned.
 */
#include "reporting_shell.h"

#include <QUrl>

ReportingShell::ReportingShell(Shell& shell, std::function<void(const QString&)> report)
    : m_shell(shell)
    , m_report(std::move(report)) {}

bool ReportingShell::openFile(const QString& path, const QString& workingDir) {
    // A file that fails to open is not reported; the caller only sees the false result.
    return m_shell.openFile(path, workingDir);
}

bool ReportingShell::openUrl(const QUrl& url) {
    if (m_shell.openUrl(url))
        return true;
    m_report(openFailureText(url));
    return false;
}

bool ReportingShell::startProgram(const QString& program, const QStringList& arguments,
                                  const QString& workingDir) {
    return m_shell.startProgram(program, arguments, workingDir);
}
