/*
 * Presents the schedule's events to the sync engine as one side of a sync, backed by
 * ScheduleStore. items() lists every row as a LocalItem whose key is the row id, whose hash covers
 * the event's fields and whose anchor is its name. read() and store() turn the server's iCalendar
 * text into events, using the texts parse() read beforehand when they are there. Changes and
 * removals go to the store at once, while new events and conflict copies wait in m_appends until
 * commit() appends them all together.
 */
#include "events_sync_local.h"

#include "core/app_error.h"
#include "core/date_text.h"
#include "exchange/schedule_calendar.h"
#include "schedule/schedule_store.h"

#include <QCryptographicHash>

namespace {

// The fields are joined with the unit separator 0x1f so that neighbours cannot run into each
// other: name "ab" with kind "c" hashes differently from name "a" with kind "bc".
QByteArray hashOf(const ScheduleEvent& event) {
    const QString joined = QStringList{event.name, event.kind, event.date.toString(Qt::ISODate), event.time, event.sound}
                               .join(QChar(0x1f));
    return QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Sha1);
}

} // namespace

EventsSyncLocal::EventsSyncLocal(ScheduleStore& store, const QTimeZone& zone, Parsed parsed)
    : m_store(store)
    , m_zone(zone)
    , m_parsed(std::move(parsed)) {}

QString EventsSyncLocal::conflictMark() {
    return QStringLiteral(" (conflict copy)");
}

// The key is the row id written as decimal text; an id the store no longer has raises AppError
// rather than touching another row.
int EventsSyncLocal::rowOf(const QString& key) const {
    const int row = m_store.rowOf(key.toULongLong());
    if (row < 0)
        throw AppError(QStringLiteral("The event was deleted meanwhile."));
    return row;
}

// An event whose time text does not parse counts as starting at midnight of its date in m_zone.
qint64 EventsSyncLocal::startOf(const ScheduleEvent& event) const {
    const auto time = DateText::parseEventTime(event.time);
    return QDateTime(event.date, time.value_or(QTime(0, 0)), m_zone).toMSecsSinceEpoch();
}

LocalItem EventsSyncLocal::itemAt(int row) const {
    const ScheduleEvent event = m_store.at(row);
    return {QString::number(m_store.idAt(row)), hashOf(event), event.name, startOf(event)};
}

ScheduleEvent EventsSyncLocal::eventOf(const QByteArray& text) const {
    return calendarEventOf(text).event;
}

namespace {

// A text with no start time becomes an error outcome instead of an exception, so parse() can run
// on a worker and calendarEventOf raises the error later.
WorkerOutcome<ScheduleCalendar::CalendarEvent> parsed(const QByteArray& text, const QTimeZone& zone) {
    return attemptWork<ScheduleCalendar::CalendarEvent>([&] {
        auto read = ScheduleCalendar::readEvent(text, QStringLiteral("the server's event"), zone);
        if (!read)
            throw AppError(QStringLiteral("the event has no start time"));
        return std::move(*read);
    });
}

} // namespace

EventsSyncLocal::Parsed EventsSyncLocal::parse(const QList<DavResource>& resources, const QTimeZone& zone) {
    Parsed result;
    for (const DavResource& resource : resources)
        result.insert(resource.data, parsed(resource.data, zone));
    return result;
}

ScheduleCalendar::CalendarEvent EventsSyncLocal::calendarEventOf(const QByteArray& text) const {
    const auto found = m_parsed.constFind(text);
    // A text that parse() did not see beforehand is read here, on the calling thread.
    const auto outcome = found != m_parsed.constEnd() ? *found : parsed(text, m_zone);
    if (const auto* error = std::get_if<QString>(&outcome))
        throw AppError(*error);
    return std::get<ScheduleCalendar::CalendarEvent>(outcome);
}

QList<LocalItem> EventsSyncLocal::items() {
    QList<LocalItem> result;
    for (int row = 0; row < m_store.count(); ++row)
        result << itemAt(row);
    return result;
}

RemoteForm EventsSyncLocal::read(const QByteArray& text) {
    const ScheduleCalendar::CalendarEvent read = calendarEventOf(text);
    return {hashOf(read.event), read.uid, startOf(read.event)};
}

LocalItem EventsSyncLocal::appendLater(const ScheduleEvent& event) {
    m_appends << event;
    // The key stays empty because the row id exists only after commit() appends the event.
    return {QString(), hashOf(event), event.name, startOf(event)};
}

void EventsSyncLocal::commit() {
    if (!m_appends.isEmpty())
        m_store.appendAll(m_appends);
    m_appends.clear();
}

LocalItem EventsSyncLocal::store(const QString& key, const QByteArray& text) {
    const ScheduleEvent event = eventOf(text);
    if (key.isEmpty())
        return appendLater(event);
    const int row = rowOf(key);
    const EventRecord record = ScheduleStore::toRecord(event);
    QList<std::pair<int, QVariant>> fields;
    // Every field of the record is written, so the stored event is replaced whole in one change.
    for (int field = 0; field < record.size(); ++field)
        fields.append({field, record.at(field)});
    m_store.change(row, fields);
    return itemAt(row);
}

LocalItem EventsSyncLocal::copyAsConflict(const QString& key) {
    // The copy is made from the event as it is in the store now, before store() overwrites that
    // row with the server's version.
    ScheduleEvent copy = m_store.at(rowOf(key));
    copy.name += conflictMark();
    return appendLater(copy);
}

void EventsSyncLocal::remove(const QString& key) {
    m_store.remove(rowOf(key));
}

QByteArray EventsSyncLocal::text(const QString& key, const QString& uid) {
    return ScheduleCalendar::writeEvent(m_store.at(rowOf(key)), uid, m_zone);
}
