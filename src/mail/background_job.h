#pragma once

#include <QObject>
#include <atomic>
#include <thread>

// Runs one piece of network work on a thread of its own and hands its outcome to the
// user-interface thread. The owner's destructor asks the work to stop and waits for it, so
// no outcome arrives for an object that is gone.
class BackgroundJob {
public:
    BackgroundJob() = default;
    ~BackgroundJob() { stop(); }
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    bool isRunning() const { return m_running; }

    // `work` runs on the worker thread and returns a callable; that callable then runs on the
    // thread of `receiver`, after the worker has ended.
    template <typename Work> void start(QObject* receiver, Work work) {
        stop();
        const unsigned generation = ++m_generation;
        m_abort = false;
        m_running = true;
        m_thread = std::thread([this, receiver, generation, work = std::move(work)]() mutable {
            auto deliver = work(m_abort);
            QMetaObject::invokeMethod(
                receiver,
                [this, generation, deliver = std::move(deliver)]() mutable {
                    // An outcome of work that was stopped meanwhile is dropped.
                    if (generation != m_generation)
                        return;
                    join();
                    deliver();
                },
                Qt::QueuedConnection);
        });
    }

    // Asks the running work to end early and waits for it.
    void stop() {
        ++m_generation;
        m_abort = true;
        join();
    }

private:
    void join() {
        if (m_thread.joinable())
            m_thread.join();
        m_running = false;
    }

    std::atomic_bool m_abort{false};
    std::thread m_thread;
    bool m_running = false;
    unsigned m_generation = 0;
};
