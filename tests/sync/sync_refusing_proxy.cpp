/*
 * Starts the Python proxy script on a free local port, forwarding to the target's port, and stops
 * it when the object is destroyed.
 */
#include "sync_refusing_proxy.h"

#include "dovecot_server.h"
#include "process_stop.h"

using namespace Qt::StringLiterals;

SyncRefusingProxy::~SyncRefusingProxy() {
    stopProcess(m_process, 5000);
}

bool SyncRefusingProxy::start(const QUrl& target) {
    m_port = freeLocalPort();
    m_process.start(u"/usr/bin/python3"_s, {QStringLiteral(QUILLORY_SYNC_TEST_DIR) + u"/sync_refusing_proxy.py"_s,
                                            QString::number(m_port), QString::number(target.port())});
    // The proxy is ready when the script's first line starts with "ready"; otherwise its standard
    // error is kept as the reason.
    if (!m_process.waitForStarted(5000) || !m_process.waitForReadyRead(15000)
        || !m_process.readLine().startsWith("ready")) {
        m_error = u"the proxy did not start: "_s + QString::fromUtf8(m_process.readAllStandardError());
        return false;
    }
    return true;
}

QUrl SyncRefusingProxy::url() const {
    return QUrl(u"http://127.0.0.1:%1/"_s.arg(m_port));
}
