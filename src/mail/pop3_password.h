#pragma once

#include <QString>

class SettingsStore;

// Where the mailbox password is kept: the value "POP3 Password" of the settings store, a file
// only the user can read. It is never logged or shown.
class Pop3Password {
public:
    explicit Pop3Password(SettingsStore& store)
        : m_store(store) {}

    QString read() const;
    // An empty password clears the value.
    void write(const QString& password);

private:
    SettingsStore& m_store;
};
