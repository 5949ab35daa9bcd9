#pragma once

#include "sync_local.h"

#include "exchange/schedule_calendar.h"

#include <QTimeZone>

class ScheduleStore;

// The schedule's events as one side of the sync, on the user-interface thread through the
// Schedule's store, so that an open Schedule window shows every change at once. An event is
// found by the store's row id; its name anchors it across edits. Times are the wall-clock
// times of `zone`.
class EventsSyncLocal : public SyncLocal {
public:
    EventsSyncLocal(ScheduleStore& store, const QTimeZone& zone);

    QList<LocalItem> items() override;
    RemoteForm read(const QByteArray& text) override;
    LocalItem store(const QString& key, const QByteArray& text) override;
    LocalItem copyAsConflict(const QString& key) override;
    void remove(const QString& key) override;
    QByteArray text(const QString& key, const QString& uid) override;
    // Every change of the store is a transaction of its own; a step that stops halfway is
    // put right by the next sync.
    void begin() override {}
    void commit() override {}

    // What marks the conflict copy of an event.
    static QString conflictMark();

private:
    int rowOf(const QString& key) const;
    LocalItem itemAt(int row) const;
    qint64 startOf(const ScheduleEvent& event) const;
    ScheduleEvent eventOf(const QByteArray& text) const;
    ScheduleCalendar::CalendarEvent calendarEventOf(const QByteArray& text) const;

    ScheduleStore& m_store;
    QTimeZone m_zone;
};
