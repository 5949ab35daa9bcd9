#pragma once

#include "core/settings_value.h"

#include <QObject>
#include <QString>

class SettingsStore;

// Keeps one password: in the desktop keyring (the Secret Service, through QtKeychain) under
// `keyringKey` where there is one, otherwise in the settings store's `fallback` value, a file
// only the user can read. A password kept in the keyring leaves no copy in the settings store.
// It is never logged or shown. Both directions are asynchronous: the keyring answers over D-Bus.
class KeyringPassword : public QObject {
    Q_OBJECT
public:
    enum class Place { Keyring, Settings };

    KeyringPassword(SettingsStore& store, QString keyringKey, StringValue fallback, QObject* parent = nullptr);

    // Starts reading; loaded() follows.
    void load();
    // Keeps the password (an empty one removes it); saved() follows. Saves asked for while one
    // runs are merged: the last password asked for is the one kept.
    void save(const QString& password);

    bool isSaving() const { return m_saving; }
    // Lets the event loop run until the save under way has ended, at most `timeoutMs`
    // (for a window that closes right after the password was typed).
    void waitForSaved(int timeoutMs);

    // Where the password was last found or kept.
    Place place() const { return m_place; }

    // The service name under which the keyring holds the program's passwords.
    static QString keyringService();

Q_SIGNALS:
    void loaded(const QString& password);
    void saved();

private:
    void startSave();

    SettingsStore& m_store;
    const QString m_keyringKey;
    const StringValue m_fallback;
    Place m_place = Place::Settings;
    bool m_saving = false;
    bool m_savePending = false;
    QString m_pending;
};
