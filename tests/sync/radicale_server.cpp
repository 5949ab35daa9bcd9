/*
 * Runs radicale as a child process out of a temporary folder. The first start() writes the
 * configuration and the users file, plus a self-signed certificate for TLS; later starts reuse
 * these and the same port. Collections are made by writing radicale's folders and property files
 * directly, so they can be added while the server is stopped. All output goes to one log file,
 * which log() reads back.
 */
#include "radicale_server.h"

#include "local_server.h"

#include "process_stop.h"
#include "server_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

using namespace Qt::StringLiterals;


RadicaleServer::RadicaleServer(Transport transport)
    : m_transport(transport) {}

RadicaleServer::~RadicaleServer() {
    stop();
}

QUrl RadicaleServer::url() const {
    return QUrl(u"%1://127.0.0.1:%2/"_s.arg(m_transport == Transport::Tls ? u"https"_s : u"http"_s).arg(m_port));
}

bool RadicaleServer::start() {
    const QString radicale = QStandardPaths::findExecutable(u"radicale"_s, {u"/usr/bin"_s});
    if (radicale.isEmpty()) {
        m_error = u"radicale is not installed (scripts/install-deps --test)"_s;
        return false;
    }
    const QString d = m_dir.path();
    // m_port is 0 only before the first start, so a restart after stop() keeps the same port,
    // configuration and collections.
    if (m_port == 0 && !writeConfiguration())
        return false;
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Appending keeps the output of earlier runs in the log across restarts.
    m_process.setStandardOutputFile(d + u"/radicale.log"_s, QIODevice::Append);
    startServerProcess(m_process, radicale, {u"--config"_s, d + u"/config"_s});
    const QDeadlineTimer deadline(15000);
    // Polls every 50 ms for up to 15 s. A port that accepts connections means the server is ready;
    // a process that exits ends the wait early, with its log as the reason.
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        if (LocalServer::accepts(m_port))
            return true;
        QThread::msleep(50);
    }
    m_error = u"radicale did not start: "_s + log();
    return false;
}

bool RadicaleServer::writeConfiguration() {
    const QString d = m_dir.path();
    m_port = LocalServer::freePort();
    QString tls = u"ssl = False\n"_s;
    if (m_transport == Transport::Tls) {
        tls = u"ssl = True\ncertificate = %1/cert.pem\nkey = %1/key.pem\n"_s.arg(d);
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.setStandardOutputFile(QProcess::nullDevice());
        openssl.start(u"openssl"_s, {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-subj"_s,
                                     u"/CN=127.0.0.1"_s, u"-days"_s, u"2"_s, u"-keyout"_s, d + u"/key.pem"_s,
                                     u"-out"_s, d + u"/cert.pem"_s});
        const bool made = openssl.waitForFinished(20000) && openssl.exitCode() == 0;
        if (!made) {
            m_error = u"openssl could not make a certificate"_s;
            return false;
        }
    }
    // No delay after a wrong password: the tests try one.
    const QString config = uR"([server]
hosts = 127.0.0.1:%2
%3[auth]
type = htpasswd
htpasswd_filename = %1/users
htpasswd_encryption = plain
delay = 0
[rights]
type = owner_only
[storage]
filesystem_folder = %1/collections
[logging]
level = info
)"_s.arg(d, QString::number(m_port), tls);
    // The users file holds one plain-text line "name:password", matching htpasswd_encryption =
    // plain.
    if (!LocalServer::writeConfig(d + u"/config"_s, config.toUtf8())
        || !LocalServer::writeConfig(d + u"/users"_s, (UserName + u':' + Password + u'\n').toUtf8())) {
        m_error = u"cannot write the configuration"_s;
        return false;
    }
    return true;
}

void RadicaleServer::stop() {
    stopProcess(m_process, 10000);
}

QString RadicaleServer::collectionFolder(const QString& name) const {
    return u"%1/collections/collection-root/%2/%3"_s.arg(m_dir.path(), UserName, name);
}

void RadicaleServer::addItem(const QUrl& collection, const QString& fileName, const QByteArray& text) {
    // The collection name is the URL's last path segment: "/tester/contacts/" gives "contacts".
    LocalServer::writeConfig(collectionFolder(collection.path().section(u'/', -2, -2)) + u'/' + fileName, text);
}

QUrl RadicaleServer::createCollection(const QString& name, const QByteArray& properties) {
    const QString folder = collectionFolder(name);
    // An empty URL tells the caller that the folder or the property file could not be written.
    if (!QDir().mkpath(folder) || !LocalServer::writeConfig(folder + u"/.Radicale.props"_s, properties))
        return {};
    return url().resolved(QUrl(u"/%1/%2/"_s.arg(UserName, name)));
}

QUrl RadicaleServer::createAddressBook(const QString& name, const QString& displayName) {
    return createCollection(name, R"({"tag": "VADDRESSBOOK", "D:displayname": ")" + displayName.toUtf8() + R"("})");
}

QUrl RadicaleServer::createCalendar(const QString& name, const QString& displayName, const QStringList& components) {
    // Components are joined with commas, so {"VEVENT", "VTODO"} becomes "VEVENT,VTODO".
    return createCollection(name, R"({"tag": "VCALENDAR", "D:displayname": ")" + displayName.toUtf8()
                                      + R"(", "C:supported-calendar-component-set": ")"
                                      + components.join(u',').toUtf8() + R"("})");
}

QString RadicaleServer::log() const {
    QFile file(m_dir.path() + u"/radicale.log"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
