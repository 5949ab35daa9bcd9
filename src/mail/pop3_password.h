#pragma once

#include "keyring_password.h"

// The mailbox password, in the keyring under "POP3 Password", else in the settings value of
// that name.
class Pop3Password : public KeyringPassword {
    Q_OBJECT
public:
    explicit Pop3Password(SettingsStore& store, QObject* parent = nullptr);
};
