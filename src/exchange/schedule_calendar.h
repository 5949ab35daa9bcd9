#pragma once

#include "schedule/schedule_event.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTimeZone>
#include <optional>

// Schedule events as iCalendar (through libical): each event a VEVENT at its minute, with a
// VALARM at that minute (AUDIO when it plays its sound, DISPLAY otherwise), its kind in
// CATEGORIES and its note in DESCRIPTION. The schedule's times are wall-clock times of
// `zone`; the file carries them with their TZID and VTIMEZONE, or in UTC when the zone has
// no name libical knows.
namespace ScheduleCalendar {

QByteArray write(const QList<ScheduleEvent>& events, const QTimeZone& zone);

// One event as a calendar object of its own (a CalDAV resource) with the given UID.
QByteArray writeEvent(const ScheduleEvent& event, const QString& uid, const QTimeZone& zone);

struct CalendarEvent {
    ScheduleEvent event;
    QString uid;
};
// The first VEVENT of a calendar object, past or not; nullopt when there is none or it has
// no start time. Raises AppError naming `name` for text that is not iCalendar.
std::optional<CalendarEvent> readEvent(const QByteArray& data, const QString& name, const QTimeZone& zone);

struct ReadResult {
    QList<ScheduleEvent> events; // to import, in the zone's wall-clock time
    QStringList past;            // events before `now`, named with their time
    QStringList skipped;         // VEVENTs without a start time, and why
};

// Raises AppError naming fileName for text that is not iCalendar.
ReadResult read(const QByteArray& data, const QString& fileName, const QTimeZone& zone, const QDateTime& now);

} // namespace ScheduleCalendar
