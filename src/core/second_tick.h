#pragma once

#include <QObject>
#include <QTimer>

// The program's one-second heartbeat. Everything that checks once a second (the status
// clock, the connection poll, the Schedule and Launcher due checks) connects to ticked(),
// so the program wakes once a second however many of them run.
class SecondTick : public QObject {
    Q_OBJECT
public:
    explicit SecondTick(QObject* parent = nullptr);

    // Starts the timer; ticks come only while it runs.
    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }
    int intervalMs() const { return m_timer.interval(); }

signals:
    void ticked();

private:
    QTimer m_timer;
};
