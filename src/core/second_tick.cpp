#include "second_tick.h"

SecondTick::SecondTick(QObject* parent)
    : QObject(parent) {
    m_timer.setObjectName(QStringLiteral("SecondTick"));
    m_timer.setInterval(1000);
    // A very coarse timer fires on whole seconds, where Qt also puts the program's coarse
    // timers of many seconds (the birthday check, the status reset), so they share its wake-up.
    // (A coarse one-second timer may fire anywhere within the second.)
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SecondTick::ticked);
}

void SecondTick::start() {
    m_timer.start();
}

void SecondTick::stop() {
    m_timer.stop();
}
