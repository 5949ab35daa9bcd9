#pragma once

#include <QObject>

// Whether the computer is on-line, as the connection detector last saw it. Windows read
// isConnected() and follow connectedChanged(); only the detector sets it. Off-line until the
// detector has looked.
class ConnectionState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isConnected() const { return m_connected; }
    // Emits connectedChanged() when the value changes, not on every look.
    void setConnected(bool connected);

Q_SIGNALS:
    void connectedChanged(bool connected);

private:
    bool m_connected = false;
};
