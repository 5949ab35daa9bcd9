#include "reporting_shell.h"

#include <QUrl>

using namespace Qt::StringLiterals;

ReportingShell::ReportingShell(Shell& shell, std::function<void(const QString&)> report)
    : m_shell(shell)
    , m_report(std::move(report)) {}

bool ReportingShell::openFile(const QString& path, const QString& workingDir) {
    return m_shell.openFile(path, workingDir);
}

bool ReportingShell::openUrl(const QUrl& url) {
    if (m_shell.openUrl(url))
        return true;
    m_report(failureText(url));
    return false;
}

bool ReportingShell::startProgram(const QString& program, const QStringList& arguments,
                                  const QString& workingDir) {
    return m_shell.startProgram(program, arguments, workingDir);
}

QString ReportingShell::failureText(const QUrl& url) {
    if (url.scheme() == u"mailto"_s)
        return u"Cannot write to "_s + url.path() + u": no mail program could be started."_s;
    return u"Cannot open "_s + url.toString() + u": no web browser could be started."_s;
}
