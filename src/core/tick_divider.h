#pragma once

// Something that runs every n-th second rides the shared tick through one of these instead of
// a timer of its own, which would wake the program once more.
class TickDivider {
public:
    explicit TickDivider(int every)
        : m_every(every) {}
    // True on every n-th call.
    bool next() {
        if (++m_count < m_every)
            return false;
        m_count = 0;
        return true;
    }

private:
    int m_every;
    int m_count = 0;
};
