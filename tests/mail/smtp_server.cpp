/*
 * Runs an SMTP server for tests as a Python script that saves each received mail as msgN.eml in a
 * temporary directory. It reads mails back through a second script that prints them as JSON.
 * start() picks a free port and waits for the script to print "ready"; the mail counts and the
 * parsed mails come from the saved files.
 */
#include "smtp_server.h"
#include "local_server.h"

#include "dovecot_server.h"
#include "process_stop.h"

#include <QDir>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {
// Debian's Python, which has the aiosmtpd package (another python3 may come first on PATH).
const QString python = u"/usr/bin/python3"_s;
const QString scripts = QStringLiteral(QUILLORY_MAIL_TEST_DIR);
} // namespace

SmtpServer::SmtpServer() = default;

SmtpServer::~SmtpServer() {
    // Stops the script before m_dir, the last member destroyed, removes its files.
    stopProcess(m_process, 10000);
}

bool SmtpServer::start() {
    m_port = LocalServer::freePort();
    m_process.start(python, {scripts + u"/smtp_saver.py"_s, QString::number(m_port), m_dir.path()});
    // Startup fails if the process does not start within 5 s, prints nothing within 15 s, or
    // prints a first line that does not begin with "ready".
    if (!m_process.waitForStarted(5000) || !m_process.waitForReadyRead(15000)
        || !m_process.readLine().startsWith("ready")) {
        m_error = u"aiosmtpd did not start: "_s + QString::fromUtf8(m_process.readAllStandardError());
        return false;
    }
    return true;
}

QString SmtpServer::host() const {
    return u"127.0.0.1:%1"_s.arg(m_port);
}

// Counts only files matching msg*.eml, so other files in the directory are ignored.
int SmtpServer::mailCount() const {
    return int(QDir(m_dir.path()).entryList({u"msg*.eml"_s}, QDir::Files).size());
}

QJsonObject SmtpServer::parsedMail(int n) const {
    QProcess reader;
    reader.start(python, {scripts + u"/read_mail.py"_s, m_dir.path() + u"/msg%1.eml"_s.arg(n)});
    // Waits up to 20 s; output that does not parse as a JSON object yields an empty QJsonObject.
    reader.waitForFinished(20000);
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}
