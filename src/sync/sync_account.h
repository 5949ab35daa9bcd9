#pragma once

#include <QString>
#include <QUrl>

class SettingsStore;

// The sync account as the settings store keeps it ("Sync Server", "Sync User Name",
// "Sync Address Book", "Sync Calendar", "Sync Minutes"). The password is not here: it is
// kept in the desktop keyring like the mailbox password (SyncPassword).
struct SyncAccount {
    QUrl server;       // what the user typed, e.g. https://dav.example.org/
    QString user;
    QUrl addressBook;  // the chosen address book; empty: contacts are not synced
    QUrl calendar;     // the chosen calendar; empty: events are not synced
    int minutes = 0;   // sync every N minutes while on-line; 0: only on "Sync now"

    bool isSet() const { return server.isValid() && !server.isEmpty() && (!addressBook.isEmpty() || !calendar.isEmpty()); }

    static SyncAccount read(const SettingsStore& store);
    void write(SettingsStore& store) const;
};
