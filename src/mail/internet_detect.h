#pragma once

#include <QObject>
#include <QString>
#include <functional>

class SecondTick;

// The connection detector the main window owns (object name "InternetDetect"). On every
// tick of the program's one-second heartbeat it reads the address the machine is on-line
// with (by default the IPv4 address of the default route's interface) and judges it:
// on-line exactly when the text is not empty, not "127.0.0.1" and not one space. It raises
// OnConnect when the verdict turns true and OnDisconnect when it turns false, never for an
// unchanged verdict. It has no timer of its own.
class TVqInternetDetect : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Connected READ isConnected WRITE setConnected)
    Q_PROPERTY(QString IP READ ip WRITE setIp)
public:
    // Gives the current address text; empty when off-line.
    using AddressSource = std::function<QString()>;

    explicit TVqInternetDetect(SecondTick& tick, QObject* parent = nullptr);

    // The verdict of the last look; false until a look finds an address. Setting it raises
    // nothing.
    bool isConnected() const { return m_connected; }
    void setConnected(bool connected) { m_connected = connected; }
    // The address text of the last look, whatever the verdict ("127.0.0.1" before the first).
    QString ip() const { return m_ip; }
    void setIp(const QString& ip) { m_ip = ip; }

    // Where the address comes from (tests hand in their own).
    void setAddressSource(AddressSource source) { m_addressSource = std::move(source); }

    // One look, as each tick runs it.
    void poll();

    static bool isOnlineAddress(const QString& address);

Q_SIGNALS:
    void OnConnect();
    void OnDisconnect();

protected:
    // Run when the verdict changes; they raise the signals, and a subclass may do more.
    virtual void notifyConnect();
    virtual void notifyDisconnect();

private:
    AddressSource m_addressSource;
    bool m_connected = false;
    QString m_ip = QStringLiteral("127.0.0.1");
};
