/*
 * Loads and saves the sync account as five settings in the settings store. read() turns the stored
 * texts into URLs and leaves the interval at 0 when none is stored. write() stores all five
 * settings inside one store transaction.
 */
#include "sync_account.h"

#include "core/settings_names.h"
#include "core/settings_store.h"

namespace {
QUrl urlOf(const QString& text) {
    // Empty text gives an empty URL. Text that fails strict parsing gives an invalid URL, which
    // isSet() rejects for the server.
    return text.isEmpty() ? QUrl() : QUrl(text, QUrl::StrictMode);
}
} // namespace

SyncAccount SyncAccount::read(const SettingsStore& store) {
    SyncAccount account;
    account.server = urlOf(store.read(Settings::SyncServer));
    account.user = store.read(Settings::SyncUserName);
    account.addressBook = urlOf(store.read(Settings::SyncAddressBook));
    account.calendar = urlOf(store.read(Settings::SyncCalendar));
    // A store the configuration has not loaded yet has no interval: no timed sync.
    if (store.exists(Settings::SyncMinutes))
        account.minutes = qMax(0, store.read(Settings::SyncMinutes));
    return account;
}

void SyncAccount::write(SettingsStore& store) const {
    store.transaction([&] {
        store.write(Settings::SyncServer, server.toString());
        store.write(Settings::SyncUserName, user);
        store.write(Settings::SyncAddressBook, addressBook.toString());
        store.write(Settings::SyncCalendar, calendar.toString());
        store.write(Settings::SyncMinutes, minutes);
    });
}
