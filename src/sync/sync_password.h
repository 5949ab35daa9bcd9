#pragma once

#include "mail/keyring_password.h"

// The sync account's password, in the keyring under "Sync Password", else in the settings
// value of that name.
class SyncPassword : public KeyringPassword {
    Q_OBJECT
public:
    explicit SyncPassword(SettingsStore& store, QObject* parent = nullptr);
};
