#pragma once

#include <QByteArray>
#include <QString>

// Helpers for the private servers the tests start on 127.0.0.1.
namespace LocalServer {

// A port nobody listens on at the moment of asking.
int freePort();
// Whether something accepts connections on the port yet.
bool accepts(int port);
// Writes a configuration file; false when it cannot be written.
bool writeConfig(const QString& path, const QByteArray& contents);

} // namespace LocalServer
