/*
 * Starts the Python proxy script on a free local port, pointed at the target's port, and ties the
 * proxy's lifetime to this object.
 */
#include "plain_dav_proxy.h"
#include "local_server.h"

#include "process_stop.h"
#include "server_process.h"

using namespace Qt::StringLiterals;

PlainDavProxy::~PlainDavProxy() {
    stopProcess(m_process, 5000);
}

bool PlainDavProxy::start(const QUrl& target) {
    m_port = LocalServer::freePort();
    const QString script = QStringLiteral(QUILLORY_SYNC_TEST_DIR) + u"/plain_dav_proxy.py"_s;
    startServerProcess(m_process, u"/usr/bin/python3"_s,
                       {script, QString::number(m_port), QString::number(target.port())});
    // The script prints a line starting with "ready" once it listens; if that line does not arrive
    // within the waits, the script's standard error becomes the reason.
    if (!m_process.waitForStarted(5000) || !m_process.waitForReadyRead(15000)
        || !m_process.readLine().startsWith("ready")) {
        m_error = u"the proxy did not start: "_s + QString::fromUtf8(m_process.readAllStandardError());
        return false;
    }
    return true;
}

QUrl PlainDavProxy::url() const {
    return QUrl(u"http://127.0.0.1:%1/"_s.arg(m_port));
}
