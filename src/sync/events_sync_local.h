#pragma once

#include "sync_local.h"

#include "dav_collection.h"

#include "core/worker_outcome.h"
#include "exchange/schedule_calendar.h"

#include <QHash>

#include <QTimeZone>

class ScheduleStore;

// The schedule's events as one side of the sync, on the user-interface thread through the
// Schedule's store, so that an open Schedule window shows every change at once. An event is
// found by the store's row id; its name anchors it across edits. Times are the wall-clock
// times of `zone`.
class EventsSyncLocal : public SyncLocal {
public:
    // The server's texts read beforehand, on a worker thread: reading iCalendar is the costly
    // part, and this side runs on the user-interface thread.
    using Parsed = QHash<QByteArray, WorkerOutcome<ScheduleCalendar::CalendarEvent>>;
    static Parsed parse(const QList<DavResource>& resources, const QTimeZone& zone);

    EventsSyncLocal(ScheduleStore& store, const QTimeZone& zone, Parsed parsed = {});

    QList<LocalItem> items() override;
    RemoteForm read(const QByteArray& text) override;
    LocalItem store(const QString& key, const QByteArray& text) override;
    LocalItem copyAsConflict(const QString& key) override;
    void remove(const QString& key) override;
    QByteArray text(const QString& key, const QString& uid) override;
    // New events wait for commit() and are appended in one transaction (a first sync brings
    // many); a change or removal is a transaction of its own. A step that stops halfway is
    // put right by the next sync.
    void begin() override { m_appends.clear(); }
    void commit() override;

    // What marks the conflict copy of an event.
    static QString conflictMark();

private:
    int rowOf(const QString& key) const;
    LocalItem itemAt(int row) const;
    // A new event, appended with the others at commit(); its key is known only then.
    LocalItem appendLater(const ScheduleEvent& event);
    qint64 startOf(const ScheduleEvent& event) const;
    ScheduleEvent eventOf(const QByteArray& text) const;
    ScheduleCalendar::CalendarEvent calendarEventOf(const QByteArray& text) const;

    ScheduleStore& m_store;
    QTimeZone m_zone;
    QList<ScheduleEvent> m_appends;
    Parsed m_parsed;
};
