/*
 * Converts schedule events to and from iCalendar text through libical. On writing, the schedule
 * zone is mapped to a libical built-in zone. A VCALENDAR is then built with that zone's VTIMEZONE,
 * holding one VEVENT per event with a zero-offset VALARM. On reading, the text is parsed and each
 * VEVENT's DTSTART becomes wall-clock time of the schedule zone. The event is rebuilt from
 * DESCRIPTION or SUMMARY, from CATEGORIES and from its alarms' action. Calendars are held in
 * IcalText::Component, so libical's memory is freed on every return and throw.
 */
#include "schedule_calendar.h"

#include "ical_text.h"

#include "core/app_error.h"
#include "core/date_text.h"

#include <libical/ical.h>

namespace ScheduleCalendar {
namespace {

// Seconds are dropped, so events are kept to the minute. The zone pointer only labels the time;
// the fields stay the wall-clock values given.
icaltimetype icalTime(const QDateTime& time, icaltimezone* zone) {
    icaltimetype result = icaltime_null_time();
    result.year = time.date().year();
    result.month = time.date().month();
    result.day = time.date().day();
    result.hour = time.time().hour();
    result.minute = time.time().minute();
    result.second = 0;
    result.zone = zone;
    return result;
}

// The event's start as libical writes it: wall-clock time with the zone's TZID when libical
// knows the zone, else UTC.
icalproperty* startProperty(const QDateTime& start, icaltimezone* zone) {
    if (zone) {
        icalproperty* property = icalproperty_new_dtstart(icalTime(start, zone));
        // The TZID parameter names the VTIMEZONE that calendarFor added to the same calendar.
        icalproperty_set_parameter(property, icalparameter_new_tzid(icaltimezone_get_tzid(zone)));
        return property;
    }
    // Without a libical zone the instant is converted to UTC first: 09:30 in a UTC+2 zone is
    // written as 07:30Z.
    return icalproperty_new_dtstart(icalTime(start.toUTC(), icaltimezone_get_utc_timezone()));
}

icalcomponent* alarm(const ScheduleEvent& event) {
    icalcomponent* valarm = icalcomponent_new_valarm();
    icalcomponent_add_property(valarm, icalproperty_new_action(event.playsSound() ? ICAL_ACTION_AUDIO : ICAL_ACTION_DISPLAY));
    // A trigger of zero seconds makes the alarm fire at the event's start.
    icalcomponent_add_property(valarm, icalproperty_new_trigger(icaltriggertype_from_int(0)));
    // A DISPLAY alarm gets the note as its text; an AUDIO alarm gets none.
    if (!event.playsSound())
        icalcomponent_add_property(valarm, icalproperty_new_description(event.name.toUtf8().constData()));
    return valarm;
}

QString summary(const ScheduleEvent& event) {
    // The kind plus the note's first line: "Call\nbring papers" of kind "Reminder" gives
    // "Reminder: Call".
    return event.kind + QStringLiteral(": ") + event.name.section(QLatin1Char('\n'), 0, 0).trimmed();
}

// The start in the schedule's zone; nullopt for an all-day or missing start.
std::optional<QDateTime> startOf(icalcomponent* calendar, icalcomponent* vevent, const QTimeZone& zone) {
    icalproperty* property = icalcomponent_get_first_property(vevent, ICAL_DTSTART_PROPERTY);
    if (!property)
        return std::nullopt;
    icaltimetype start = icalproperty_get_dtstart(property);
    // An all-day (date-only) start has no minute to import, so it counts as missing.
    if (icaltime_is_null_time(start) || start.is_date)
        return std::nullopt;
    const QDateTime wall(QDate(start.year, start.month, start.day), QTime(start.hour, start.minute, start.second));
    // A UTC start is shifted into the schedule zone.
    if (icaltime_is_utc(start))
        return QDateTime(wall.date(), wall.time(), Qt::UTC).toTimeZone(zone);
    icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    if (!tzid)
        return QDateTime(wall.date(), wall.time(), zone); // floating: the schedule's own time
    const char* name = icalparameter_get_tzid(tzid);
    // The zone is looked up first among the calendar's own VTIMEZONEs, then among libical's
    // built-ins by TZID and by location name. If none of them knows it, Qt's zone of that name is
    // tried. Failing that, the time is taken as the schedule's own.
    icaltimezone* icalZone = icalcomponent_get_timezone(calendar, name);
    if (!icalZone)
        icalZone = icaltimezone_get_builtin_timezone_from_tzid(name);
    if (!icalZone)
        icalZone = icaltimezone_get_builtin_timezone(name);
    if (!icalZone) {
        const QTimeZone named{QByteArray(name)};
        return QDateTime(wall.date(), wall.time(), named.isValid() ? named : zone).toTimeZone(zone);
    }
    start.zone = icalZone;
    // libical computes the instant from the wall time and the zone found, and Qt shows that
    // instant in the schedule zone.
    const time_t seconds = icaltime_as_timet_with_zone(start, icalZone);
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), zone);
}

QString kindOf(icalcomponent* vevent) {
    for (icalproperty* p = icalcomponent_get_first_property(vevent, ICAL_CATEGORIES_PROPERTY); p;
         p = icalcomponent_get_next_property(vevent, ICAL_CATEGORIES_PROPERTY)) {
        // CATEGORIES may hold several comma-separated values, and several CATEGORIES lines may
        // appear. The first value that matches a known kind, ignoring case, wins; with no match
        // the event becomes a reminder.
        for (const QString& value : IcalText::text(icalproperty_get_categories(p)).split(QLatin1Char(','))) {
            for (const QString& kind : ScheduleKinds::all()) {
                if (value.trimmed().compare(kind, Qt::CaseInsensitive) == 0)
                    return kind;
            }
        }
    }
    return ScheduleKinds::reminder();
}

bool playsSound(icalcomponent* vevent) {
    // Any AUDIO alarm among the VEVENT's alarms makes the event play its sound.
    for (icalcomponent* a = icalcomponent_get_first_component(vevent, ICAL_VALARM_COMPONENT); a;
         a = icalcomponent_get_next_component(vevent, ICAL_VALARM_COMPONENT)) {
        icalproperty* action = icalcomponent_get_first_property(a, ICAL_ACTION_PROPERTY);
        if (action && icalproperty_get_action(action) == ICAL_ACTION_AUDIO)
            return true;
    }
    return false;
}

icaltimezone* icalZoneOf(const QTimeZone& zone) {
    // UTC maps to no libical zone, so UTC schedules are written as plain UTC times without a
    // VTIMEZONE. Other ids are looked up among libical's built-in zones, which can also give null.
    return zone.id() == "UTC" ? nullptr : icaltimezone_get_builtin_timezone(zone.id().constData());
}

// A VCALENDAR with the zone's VTIMEZONE when libical knows the zone.
IcalText::Component calendarFor(icaltimezone* icalZone) {
    IcalText::Component calendar = IcalText::newCalendar();
    if (icalZone)
        icalcomponent_add_component(calendar.get(), icalcomponent_new_clone(icaltimezone_get_component(icalZone)));
    return calendar;
}

void addEvent(icalcomponent* calendar, const ScheduleEvent& event, const QString& uid, const QTimeZone& zone,
              icaltimezone* icalZone) {
    // DTSTAMP is the current time in UTC, so two writes of the same event differ here.
    const icaltimetype stamp = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
    const auto time = DateText::parseEventTime(event.time);
    // An event time that does not parse becomes midnight of its date.
    const QDateTime start(event.date, time.value_or(QTime(0, 0)), zone);
    icalcomponent* vevent = icalcomponent_new_vevent();
    icalcomponent_add_property(vevent, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(vevent, icalproperty_new_dtstamp(stamp));
    icalcomponent_add_property(vevent, startProperty(start, icalZone));
    icalcomponent_add_property(vevent, icalproperty_new_summary(summary(event).toUtf8().constData()));
    icalcomponent_add_property(vevent, icalproperty_new_description(event.name.toUtf8().constData()));
    icalcomponent_add_property(vevent, icalproperty_new_categories(event.kind.toUtf8().constData()));
    icalcomponent_add_component(vevent, alarm(event));
    icalcomponent_add_component(calendar, vevent);
}

// The event of a VEVENT in the zone's wall-clock time. Without a start time (`start` empty)
// only its name is filled in.
ScheduleEvent eventOf(icalcomponent* calendar, icalcomponent* vevent, const QTimeZone& zone,
                      std::optional<QDateTime>& start) {
    ScheduleEvent event;
    event.name = IcalText::text(icalcomponent_get_description(vevent));
    // DESCRIPTION carries the full note. SUMMARY, which holds only the kind and the first line on
    // export, is the fallback.
    if (event.name.isEmpty())
        event.name = IcalText::text(icalcomponent_get_summary(vevent));
    start = startOf(calendar, vevent, zone);
    // Without a start only the name is set, so callers can still name the VEVENT they skip.
    if (!start)
        return event;
    event.kind = kindOf(vevent);
    event.date = start->date();
    event.time = DateText::eventTime(start->time());
    event.sound = soundText(playsSound(vevent));
    return event;
}

IcalText::Component parse(const QByteArray& data, const QString& fileName) {
    // A parse failure, or text whose top component is not a VCALENDAR, raises AppError. Component
    // frees whatever was parsed in either case.
    IcalText::Component calendar(icalparser_parse_string(data.constData()));
    if (!calendar || icalcomponent_isa(calendar.get()) != ICAL_VCALENDAR_COMPONENT)
        throw AppError(QStringLiteral("\"%1\" is not an iCalendar file.").arg(fileName));
    return calendar;
}

} // namespace

QByteArray write(const QList<ScheduleEvent>& events, const QTimeZone& zone) {
    icaltimezone* icalZone = icalZoneOf(zone);
    IcalText::Component calendar = calendarFor(icalZone);
    for (const ScheduleEvent& event : events)
        addEvent(calendar.get(), event,
                 IcalText::uid(event.kind + event.name + event.date.toString(Qt::ISODate) + event.time), zone, icalZone);
    return IcalText::serialize(calendar.get());
}

QByteArray writeEvent(const ScheduleEvent& event, const QString& uid, const QTimeZone& zone) {
    icaltimezone* icalZone = icalZoneOf(zone);
    IcalText::Component calendar = calendarFor(icalZone);
    addEvent(calendar.get(), event, uid, zone, icalZone);
    return IcalText::serialize(calendar.get());
}

std::optional<CalendarEvent> readEvent(const QByteArray& data, const QString& name, const QTimeZone& zone) {
    IcalText::Component calendar = parse(data, name);
    // Only the first VEVENT is read; any further ones are ignored.
    icalcomponent* vevent = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
    if (!vevent)
        return std::nullopt;
    std::optional<QDateTime> start;
    const ScheduleEvent event = eventOf(calendar.get(), vevent, zone, start);
    if (!start)
        return std::nullopt;
    return CalendarEvent{event, IcalText::text(icalcomponent_get_uid(vevent))};
}

ReadResult read(const QByteArray& data, const QString& fileName, const QTimeZone& zone, const QDateTime& now) {
    IcalText::Component calendar = parse(data, fileName);
    ReadResult result;
    for (icalcomponent* vevent = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT); vevent;
         vevent = icalcomponent_get_next_component(calendar.get(), ICAL_VEVENT_COMPONENT)) {
        std::optional<QDateTime> start;
        const ScheduleEvent event = eventOf(calendar.get(), vevent, zone, start);
        // Each VEVENT lands in exactly one list: skipped when it has no start, past when its start
        // is before now, otherwise imported.
        if (!start)
            result.skipped << QStringLiteral("\"%1\": no start time").arg(event.name);
        else if (*start < now)
            result.past << QStringLiteral("%1 %2 \"%3\"").arg(DateText::date(event.date), event.time, event.name);
        else
            result.events << event;
    }
    return result;
}

} // namespace ScheduleCalendar
