/*
 * Helpers for local test servers: a port picked by letting the system assign one to a throwaway
 * listener, a 200 ms connection probe, and a config-file writer.
 */
#include "local_server.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

namespace LocalServer {

int freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool accepts(int port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    return socket.waitForConnected(200);
}

bool writeConfig(const QString& path, const QByteArray& contents) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

} // namespace LocalServer
