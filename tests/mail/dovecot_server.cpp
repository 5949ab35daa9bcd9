/*
 * Runs a private dovecot POP3 server for tests, rooted in a temporary directory that holds its
 * configuration, user list, logs and one user's maildir. start() must come first: it picks a free
 * port, writes the configuration with that port, hands the mailbox to nobody:nogroup, launches
 * dovecot in the foreground and polls until the port accepts connections. host() reports the port
 * that start() chose. setMessageCount() then rewrites the maildir between checks, and the
 * destructor stops the process before the directory is removed.
 */
#include "dovecot_server.h"

#include "local_server.h"
#include "process_stop.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

using namespace Qt::StringLiterals;

DovecotServer::DovecotServer() = default;

// The body runs before any member is destroyed, so dovecot is stopped while m_dir still exists;
// m_dir is declared first and so is removed last.
DovecotServer::~DovecotServer() {
    // The master takes a few seconds to end after its children.
    stopProcess(m_process, 15000);
}

// Before start() has run, m_port is still 0.
QString DovecotServer::host() const {
    return u"127.0.0.1:%1"_s.arg(m_port);
}

bool DovecotServer::writeConfiguration() {
    const QString d = m_dir.path();
    // The state and run folders are the ones named in the configuration below, and Maildir needs
    // its new, cur and tmp subfolders before dovecot can open it.
    for (const QString& sub : {u"run"_s, u"state"_s, u"home/%1/Maildir/new"_s.arg(UserName),
                               u"home/%1/Maildir/cur"_s.arg(UserName), u"home/%1/Maildir/tmp"_s.arg(UserName)})
        QDir().mkpath(d + u'/' + sub);
    // arg() replaces only the lowest-numbered markers, so the first call fills %1 with the
    // directory and the second fills %2 with the port, in both places each appears. Dovecot's own
    // %u is not a numbered marker and reaches dovecot unchanged.
    const QString config = uR"(base_dir = %1/run
state_dir = %1/state
instance_name = quillory-test-pop3-%2
protocols = pop3
listen = 127.0.0.1
ssl = no
disable_plaintext_auth = no
auth_mechanisms = plain login
auth_failure_delay = 0
log_path = %1/dovecot.log
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u %1/users
}
userdb {
  driver = static
  args = uid=nobody gid=nogroup home=%1/home/%u
}
mail_location = maildir:~/Maildir
service pop3-login {
  inet_listener pop3 {
    port = %2
  }
}
pop3_uidl_format = %08Xu%08Xv
)"_s.arg(d)
                               .arg(m_port);
    // The users file has one line in passwd-file form, user:{PLAIN}password, which matches the
    // scheme=PLAIN passdb above; the second file is written only if the first succeeds.
    return LocalServer::writeConfig(d + u"/dovecot.conf"_s, config.toUtf8())
           && LocalServer::writeConfig(d + u"/users"_s, (UserName + u":{PLAIN}"_s + Password + u'\n').toUtf8());
}

bool DovecotServer::start() {
    // Only the two system folders are searched, not PATH.
    const QString dovecot = QStandardPaths::findExecutable(u"dovecot"_s, {u"/usr/sbin"_s, u"/usr/bin"_s});
    if (dovecot.isEmpty()) {
        m_error = u"dovecot is not installed (scripts/install-deps --test)"_s;
        return false;
    }
    // The port is chosen before the configuration is written, because the configuration embeds it.
    m_port = LocalServer::freePort();
    if (!writeConfiguration()) {
        m_error = u"cannot write the configuration"_s;
        return false;
    }
    // The mailbox belongs to the user dovecot reads it as.
    QProcess::execute(u"chown"_s, {u"-R"_s, u"nobody:nogroup"_s, m_dir.path() + u"/home"_s});
    // Adding read and execute for others lets dovecot, which reads the mail as nobody, enter the
    // temporary directory.
    QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ExeOther | QFile::ReadOther);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // All of dovecot's console output goes to fg.out, which is shown as the error text if startup
    // fails.
    m_process.setStandardOutputFile(m_dir.path() + u"/fg.out"_s);
    // -F keeps dovecot in the foreground so that m_process tracks it, and -c points it at the
    // private configuration.
    m_process.start(dovecot, {u"-F"_s, u"-c"_s, m_dir.path() + u"/dovecot.conf"_s});
    const QDeadlineTimer deadline(10000);
    // Polls every 50 ms for up to 10 seconds, stopping early if dovecot has already exited;
    // success means the POP3 port accepts a connection.
    while (!deadline.hasExpired()) {
        if (m_process.state() == QProcess::NotRunning)
            break;
        if (LocalServer::accepts(m_port))
            return true;
        QThread::msleep(50);
    }
    QFile out(m_dir.path() + u"/fg.out"_s);
    out.open(QIODevice::ReadOnly);
    m_error = u"dovecot did not start: "_s + QString::fromUtf8(out.readAll());
    return false;
}

// Empties new and cur but leaves tmp alone, then writes count numbered messages into new; a count
// of 0 or less leaves the mailbox empty.
void DovecotServer::setMessageCount(int count) {
    const QString maildir = m_dir.path() + u"/home/"_s + UserName + u"/Maildir/"_s;
    for (const QString& sub : {u"new"_s, u"cur"_s}) {
        QDir folder(maildir + sub);
        for (const QString& name : folder.entryList(QDir::Files))
            folder.remove(name);
    }
    for (int i = 1; i <= count; ++i) {
        // Names are unique per index: i = 2 gives "1700000002.M2P1.quillory".
        const QString path = maildir + u"new/%1.M%2P1.quillory"_s.arg(1700000000 + i).arg(i);
        LocalServer::writeConfig(path, u"From: a@example.invalid\r\nTo: tester@example.invalid\r\nSubject: message %1\r\n\r\n"
                        u"Body %1.\r\n"_s.arg(i).toUtf8());
        // Each new file is handed to nobody:nogroup, like the rest of the mailbox in start().
        QProcess::execute(u"chown"_s, {u"nobody:nogroup"_s, path});
    }
}
