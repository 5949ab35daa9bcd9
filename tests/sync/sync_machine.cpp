/*
 * SyncMachine plays one computer: its own temporary data folder, settings store and schedule. It
 * runs the contact and event syncs against the server directly on the calling thread. Each sync,
 * and each contact read or edit, opens its own session or table, so only the settings and schedule
 * stores stay open between calls. The free functions give the days and day strings the tests
 * compare against.
 */
#include "sync_machine.h"

#include "sync/contacts_sync.h"
#include "sync/events_sync_local.h"

#include "contacts/contact_tables.h"
#include "core/configuration.h"
#include "core/record_table_batch.h"

#include <QtTest>

QDate daysAhead(int days) {
    return QDate::currentDate().addDays(days);
}

QDate europeanSummerTimeStart() {
    // Starts at 31 March next year and steps back to a Sunday; if 31 March is a Wednesday, this
    // gives 28 March.
    QDate day(QDate::currentDate().year() + 1, 3, 31);
    while (day.dayOfWeek() != Qt::Sunday)
        day = day.addDays(-1);
    return day;
}

QString isoDay(const QDate& day) {
    return day.toString(Qt::ISODate);
}

SyncMachine::SyncMachine(const DavAccount& account, const QUrl& addressBook, const QUrl& calendar,
                         const QTimeZone& zone)
    : m_account(account)
    , m_addressBook(addressBook)
    , m_calendar(calendar)
    , m_zone(zone)
    , m_folders(m_dir.path() + QLatin1Char('/')) {
    // Order matters here: first the data folder and contact tables, then the settings, then the
    // configuration loaded from them, then the schedule store built on the settings.
    ContactTables::ensureDataFolder(m_folders);
    m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.db")));
    Configuration().load(*m_settings, m_folders);
    m_schedule = std::make_unique<ScheduleStore>(*m_settings);
    m_schedule->load();
}

SyncEngine::Counts SyncMachine::sync() {
    SyncEngine::Counts counts = syncContacts();
    counts += syncEvents();
    return counts;
}

SyncEngine::Counts SyncMachine::syncContacts() {
    // Each sync gets a fresh session whose abort flag is never set, so nothing stops the sync from
    // outside.
    std::atomic_bool abort{false};
    DavSession session(m_account, abort);
    return ContactsSync::run(session, m_addressBook, dataDir(), QDateTime::currentDateTime(), {});
}

SyncEngine::Counts SyncMachine::syncEvents() {
    constexpr auto kind = SyncState::Collection::Events;
    std::atomic_bool abort{false};
    DavSession session(m_account, abort);
    DavCollection calendar(session, m_calendar, DavCollection::Kind::Calendar);
    SyncState state(dataDir());
    // The calendar URL is given to the state before its stored items and token are read for the
    // fetch.
    state.useUrl(kind, m_calendar);
    const auto remote = SyncEngine::fetchRemote(calendar, state.items(kind), state.token(kind), {});
    EventsSyncLocal local(*m_schedule, m_zone);
    const QDateTime now = QDateTime::currentDateTime();
    // Remote changes are applied first. The push is then planned from the local schedule and the
    // state as they stand after that, and its counts are added.
    SyncEngine::Counts counts = SyncEngine::applyRemote(remote, local, state, kind, now);
    counts += SyncEngine::executePush(SyncEngine::planPush(local, state, kind, now), calendar, state, kind, {});
    return counts;
}

QStringList SyncMachine::contacts(const QStringList& fields) const {
    RecordTableBatch table(dataDir(), ContactTables::contactsFile);
    QStringList result;
    // Each line is FirstName, SurName and the requested fields joined by single spaces, so an
    // empty field leaves a double space.
    table.forEachRecord([&](qint64, const std::vector<QVariant>& record) {
        QStringList parts{record[size_t(table.fieldIndex(QStringLiteral("FirstName")))].toString(),
                          record[size_t(table.fieldIndex(QStringLiteral("SurName")))].toString()};
        for (const QString& field : fields)
            parts << record[size_t(table.fieldIndex(field))].toString();
        result << parts.join(QLatin1Char(' '));
    });
    result.sort();
    return result;
}

qint64 SyncMachine::addContact(const QHash<QString, QVariant>& values) {
    RecordTableBatch table(dataDir(), ContactTables::contactsFile);
    std::vector<QVariant> record = table.blankRecord();
    for (auto it = values.begin(); it != values.end(); ++it)
        record[size_t(table.fieldIndex(it.key()))] = it.value();
    table.begin();
    const qint64 rowId = table.insert(record);
    table.commit();
    return rowId;
}

void SyncMachine::changeContact(qint64 rowId, const QString& field, const QVariant& value) {
    RecordTableBatch table(dataDir(), ContactTables::contactsFile);
    std::vector<QVariant> record = table.record(rowId);
    // On a missing row, QVERIFY returns from this helper only, so nothing is written; the failure
    // is recorded, but the caller runs on.
    QVERIFY(!record.empty());
    record[size_t(table.fieldIndex(field))] = value;
    table.begin();
    table.update(rowId, record);
    table.commit();
}

void SyncMachine::removeContact(qint64 rowId) {
    RecordTableBatch table(dataDir(), ContactTables::contactsFile);
    table.begin();
    table.remove(rowId);
    table.commit();
}

qint64 SyncMachine::contactNamed(const QString& firstName) const {
    RecordTableBatch table(dataDir(), ContactTables::contactsFile);
    qint64 found = 0;
    table.forEachRecord([&](qint64 rowId, const std::vector<QVariant>& record) {
        // Keeps the first match in table order, and 0 when no first name matches.
        if (!found && record[size_t(table.fieldIndex(QStringLiteral("FirstName")))].toString() == firstName)
            found = rowId;
    });
    return found;
}

QString SyncMachine::field(qint64 rowId, const QString& field) const {
    RecordTableBatch table(dataDir(), ContactTables::contactsFile);
    const std::vector<QVariant> record = table.record(rowId);
    return record.empty() ? QString() : record[size_t(table.fieldIndex(field))].toString();
}

QStringList SyncMachine::events() const {
    QStringList result;
    for (const ScheduleEvent& event : m_schedule->events())
        result << QStringLiteral("%1 %2 %3 %4").arg(event.date.toString(Qt::ISODate), event.time, event.kind, event.name);
    result.sort();
    return result;
}
