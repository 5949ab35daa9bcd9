/*
 * A Clock whose time moves only when the test sets it or advances it, starting from a fixed
 * default moment so that runs repeat.
 */
#pragma once

#include "core/clock.h"

// A clock the test sets.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 12, 2), QTime(14, 7, 45)))
        : m_now(std::move(start))
    {
    }
    QDateTime now() const override { return m_now; }
    void set(const QDateTime& now) { m_now = now; }
    void advanceSeconds(qint64 seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now;
};
