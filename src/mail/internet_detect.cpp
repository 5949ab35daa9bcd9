/*
 * Watches the network on the program's one-second heartbeat: each tick asks the address source for
 * an address, records it and its verdict, and reports only a change of verdict through the virtual
 * notify methods, which emit the signals.
 */
#include "internet_detect.h"

#include "core/second_tick.h"
#include "default_route.h"

TVqInternetDetect::TVqInternetDetect(SecondTick& tick, QObject* parent)
    : QObject(parent)
    , m_addressSource([] { return DefaultRoute::address(); }) {
    setObjectName(QStringLiteral("InternetDetect"));
    connect(&tick, &SecondTick::ticked, this, &TVqInternetDetect::poll);
}

bool TVqInternetDetect::isOnlineAddress(const QString& address) {
    return !address.isEmpty() && address != QLatin1String("127.0.0.1") && address != QLatin1String(" ");
}

void TVqInternetDetect::poll() {
    const QString address = m_addressSource();
    const bool was = m_connected;
    m_connected = isOnlineAddress(address);
    m_ip = address;
    if (!was && m_connected)
        notifyConnect();
    else if (was && !m_connected)
        notifyDisconnect();
}

void TVqInternetDetect::notifyConnect() {
    Q_EMIT OnConnect();
}

void TVqInternetDetect::notifyDisconnect() {
    Q_EMIT OnDisconnect();
}
