#pragma once

#include <QElapsedTimer>
#include <QTimer>

// The longest the user-interface thread went without turning its event loop: a 1 ms timer
// on that thread notes the gap between its ticks. A gap far over 1 ms means something held
// the thread (a window would not have repainted or taken a key for that long).
class UiStallWatchdog {
public:
    UiStallWatchdog() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
    }

    void start() {
        m_longestNs = 0;
        m_ticks = 0;
        m_sinceTick.start();
        m_timer.start();
    }
    // Stops and counts the gap up to now, so a stall at the very end is not missed.
    void stop() {
        tick();
        m_timer.stop();
    }

    double longestGapMs() const { return double(m_longestNs) / 1e6; }
    qint64 ticks() const { return m_ticks; }

private:
    void tick() {
        m_longestNs = qMax(m_longestNs, m_sinceTick.nsecsElapsed());
        m_sinceTick.start();
        ++m_ticks;
    }

    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longestNs = 0;
    qint64 m_ticks = 0;
};
