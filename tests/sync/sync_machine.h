#pragma once

#include "sync/dav_collection.h"
#include "sync/sync_engine.h"

#include "core/app_folders.h"
#include "core/settings_store.h"
#include "schedule/schedule_store.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <memory>

// A day `days` from today: the tests' events lie ahead, as a sync takes in no event that is over.
QDate daysAhead(int days);
// The last Sunday of March next year, when Europe turns to summer time (the United States did
// two weeks or more before).
QDate europeanSummerTimeStart();
// "2027-01-05", as SyncMachine::events() writes a day.
QString isoDay(const QDate& day);

// One computer of the user's: a data folder with the contact tables, a settings store with
// the schedule, and the time zone its clock runs in. sync() runs both collections' whole
// sync against the server, as the program does, on this thread.
class SyncMachine {
public:
    SyncMachine(const DavAccount& account, const QUrl& addressBook, const QUrl& calendar, const QTimeZone& zone);

    QString dataDir() const { return m_folders.dataDir(); }
    ScheduleStore& schedule() { return *m_schedule; }

    SyncEngine::Counts sync();
    SyncEngine::Counts syncContacts();
    SyncEngine::Counts syncEvents();

    // The contacts as "FirstName SurName" with the named fields after them, sorted.
    QStringList contacts(const QStringList& fields = {}) const;
    qint64 addContact(const QHash<QString, QVariant>& values);
    void changeContact(qint64 rowId, const QString& field, const QVariant& value);
    void removeContact(qint64 rowId);
    qint64 contactNamed(const QString& firstName) const;
    QString field(qint64 rowId, const QString& field) const;

    // The events as "date time kind name", sorted.
    QStringList events() const;

private:
    DavAccount m_account;
    QUrl m_addressBook;
    QUrl m_calendar;
    QTimeZone m_zone;
    QTemporaryDir m_dir;
    AppFolders m_folders;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<ScheduleStore> m_schedule;
};
