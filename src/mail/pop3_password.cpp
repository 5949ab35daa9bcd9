/*
 * Ties the keyring password loader to the POP3 password's names.
 */
#include "pop3_password.h"

#include "core/settings_names.h"

Pop3Password::Pop3Password(SettingsStore& store, QObject* parent)
    : KeyringPassword(store, QStringLiteral("POP3 Password"), Settings::Pop3Password, parent) {}
