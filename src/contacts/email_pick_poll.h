#pragma once

#include <QObject>
#include <QTimer>

class MainWindowActions;
class SettingsStore;

// The E-mail Client's side of the address picker: 100 ms after the picker has closed it looks
// at "Email Pick"; when it is set, the picked address is handed on through picked() and the
// flag cleared. The picker writes both values before it closes, so one look is enough and the
// program does not keep waking up for a pick that will not come.
class EmailPickPoll : public QObject {
    Q_OBJECT
public:
    static constexpr int DelayMs = 100;

    // A failure to read or write the store goes to `errors`.
    EmailPickPoll(SettingsStore& store, MainWindowActions& errors, QObject* parent);

    // Starts the wait; call it once the picker has returned.
    void start();
    void poll();

Q_SIGNALS:
    void picked(const QString& address);

private:
    SettingsStore& m_store;
    QTimer m_timer;
};
