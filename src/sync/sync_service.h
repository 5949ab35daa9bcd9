#pragma once

#include "core/app_context.h"
#include "core/worker_outcome.h"
#include "sync_engine.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class ScheduleStore;

// Runs the sync of the address book and the schedule with the account's server: on
// syncNow(), every "Sync Minutes" while on-line, and at once when the connection turns
// on-line. The network work and the address book's writes run on a worker thread; the
// schedule's events change on this thread through the Schedule window's store (or a store
// of its own while that window is closed). status() says when the last sync ended and how.
class SyncService : public QObject {
    Q_OBJECT
public:
    // `openSchedule` gives the store of the open Schedule window, or nullptr.
    SyncService(AppContext& context, std::function<ScheduleStore*()> openSchedule, QObject* parent = nullptr);
    ~SyncService() override;

    // Reads the account and its password and starts the timer; called once the start-up
    // password was accepted, and again after the account was changed.
    void start();
    void syncNow();
    bool isRunning() const;
    QString status() const { return m_status; }

Q_SIGNALS:
    void statusChanged(const QString& status);
    // The address book was changed by a sync: open views of it refresh.
    void contactsChanged();
    void finished(bool ok);

private:
    struct Run;
    // The worker's first step: the address book synced, the calendar's changes fetched.
    struct RemoteStep;
    void remoteStepDone(const WorkerOutcome<RemoteStep>& outcome);
    // The calendar's changes, one part per turn of the event loop, then in a turn of its own
    // the plan of what changed here.
    void applyEventPart();
    ScheduleStore& scheduleStore();
    void pushEvents(SyncEngine::PushPlan plan);
    void setStatus(const QString& status);
    // Told from the worker thread; shown on this one.
    void reportProgress(const QString& text);
    void end(const QString& outcome, bool ok);

    AppContext& m_context;
    std::function<ScheduleStore*()> m_openSchedule;
    QTimer m_timer;
    QString m_status;
    std::unique_ptr<Run> m_run;
};
