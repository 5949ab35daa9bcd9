/*
 * Hands KeyringPassword the keyring entry "Sync Password" and the Settings::SyncPassword value.
 */
#include "sync_password.h"

#include "core/settings_names.h"

SyncPassword::SyncPassword(SettingsStore& store, QObject* parent)
    : KeyringPassword(store, QStringLiteral("Sync Password"), Settings::SyncPassword, parent) {}
