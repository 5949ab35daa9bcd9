#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <ctime>

// The longest the user-interface thread went without turning its event loop: a 1 ms timer
// on that thread notes the gap between its ticks. A gap far over 1 ms means something held
// the thread (a window would not have repainted or taken a key for that long). The thread's
// own CPU time over that gap tells the two causes apart: near the gap, the thread was busy
// with work of its own; near zero, it was ready but waited for a core (a loaded machine).
class UiStallWatchdog {
public:
    UiStallWatchdog() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
    }

    // Watching again keeps the longest gap of the earlier watches.
    void start() {
        m_sinceTick.start();
        m_cpuAtTick = threadCpuNs();
        m_timer.start();
    }
    // Stops and counts the gap up to now, so a stall at the very end is not missed.
    void stop() {
        tick();
        m_timer.stop();
    }

    // Over every watch since the watchdog was made.
    double longestGapMs() const { return double(m_longestNs) / 1e6; }
    // The thread's CPU time during that longest gap.
    double longestGapCpuMs() const { return double(m_longestCpuNs) / 1e6; }

private:
    static qint64 threadCpuNs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    void tick() {
        const qint64 gap = m_sinceTick.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        if (gap > m_longestNs) {
            m_longestNs = gap;
            m_longestCpuNs = cpu - m_cpuAtTick;
        }
        m_sinceTick.start();
        m_cpuAtTick = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longestNs = 0;
    qint64 m_longestCpuNs = 0;
    qint64 m_cpuAtTick = 0;
};
