#include "second_tick.h"

SecondTick::SecondTick(QObject* parent)
    : QObject(parent) {
    m_timer.setObjectName(QStringLiteral("SecondTick"));
    m_timer.setInterval(1000);
    // A coarse timer lands on whole-second boundaries, where the other coarse timers of the
    // program (multiples of a second) fire too, so they share one wake-up.
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SecondTick::ticked);
}

void SecondTick::start() {
    m_timer.start();
}

void SecondTick::stop() {
    m_timer.stop();
}
