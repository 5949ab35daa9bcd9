#include "radicale_server.h"

#include "dovecot_server.h"
#include "process_stop.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {
bool writeFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

bool accepts(int port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    return socket.waitForConnected(200);
}
} // namespace

RadicaleServer::RadicaleServer() = default;

RadicaleServer::~RadicaleServer() {
    stop();
}

QUrl RadicaleServer::url() const {
    return QUrl(u"http://127.0.0.1:%1/"_s.arg(m_port));
}

bool RadicaleServer::start() {
    const QString radicale = QStandardPaths::findExecutable(u"radicale"_s, {u"/usr/bin"_s});
    if (radicale.isEmpty()) {
        m_error = u"radicale is not installed (scripts/install-deps --test)"_s;
        return false;
    }
    const QString d = m_dir.path();
    if (m_port == 0) {
        m_port = freeLocalPort();
        // No delay after a wrong password: the tests try one.
        const QString config = uR"([server]
hosts = 127.0.0.1:%2
[auth]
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
)"_s.arg(d)
                                   .arg(m_port);
        if (!writeFile(d + u"/config"_s, config.toUtf8())
            || !writeFile(d + u"/users"_s, (UserName + u':' + Password + u'\n').toUtf8())) {
            m_error = u"cannot write the configuration"_s;
            return false;
        }
    }
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(d + u"/radicale.log"_s, QIODevice::Append);
    m_process.start(radicale, {u"--config"_s, d + u"/config"_s});
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        if (accepts(m_port))
            return true;
        QThread::msleep(50);
    }
    m_error = u"radicale did not start: "_s + log();
    return false;
}

void RadicaleServer::stop() {
    stopProcess(m_process, 10000);
}

QString RadicaleServer::collectionFolder(const QString& name) const {
    return u"%1/collections/collection-root/%2/%3"_s.arg(m_dir.path(), UserName, name);
}

QUrl RadicaleServer::createCollection(const QString& name, const QByteArray& properties) {
    const QString folder = collectionFolder(name);
    if (!QDir().mkpath(folder) || !writeFile(folder + u"/.Radicale.props"_s, properties))
        return {};
    return url().resolved(QUrl(u"/%1/%2/"_s.arg(UserName, name)));
}

QUrl RadicaleServer::createAddressBook(const QString& name, const QString& displayName) {
    return createCollection(name, R"({"tag": "VADDRESSBOOK", "D:displayname": ")" + displayName.toUtf8() + R"("})");
}

QUrl RadicaleServer::createCalendar(const QString& name, const QString& displayName, const QStringList& components) {
    return createCollection(name, R"({"tag": "VCALENDAR", "D:displayname": ")" + displayName.toUtf8()
                                      + R"(", "C:supported-calendar-component-set": ")"
                                      + components.join(u',').toUtf8() + R"("})");
}

QString RadicaleServer::log() const {
    QFile file(m_dir.path() + u"/radicale.log"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
