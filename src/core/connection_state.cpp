/*
 * Holds the on-line flag and signals only real changes, so repeated looks with the same result
 * emit nothing.
 */
#include "connection_state.h"

void ConnectionState::setConnected(bool connected) {
    if (connected == m_connected)
        return;
    m_connected = connected;
    Q_EMIT connectedChanged(connected);
}
