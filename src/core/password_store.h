#pragma once

#include "settings_value.h"

#include <QString>

class SettingsStore;

// A password that is only ever compared (the start-up and the diary password). Its settings
// value holds a salted Argon2id hash, never the password; nothing here logs or shows either.
class PasswordStore {
public:
    PasswordStore(SettingsStore& store, StringValue value);

    // An empty password clears the value.
    void set(const QString& password);
    // With no password set, only empty text matches (nothing to ask for).
    bool verify(const QString& password) const;
    bool isSet() const;
    void clear();

private:
    SettingsStore& m_store;
    StringValue m_value;
};
