/*
 * Looks once per start(): the single-shot timer fires poll(), which acts only when the Email Pick
 * flag is set. It then reads the address, clears the flag and emits picked().
 */
#include "email_pick_poll.h"

#include "core/guarded_slot.h"
#include "core/settings_names.h"
#include "core/settings_store.h"

EmailPickPoll::EmailPickPoll(SettingsStore& store, MainWindowActions& errors, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_timer(this) {
    m_timer.setObjectName(QStringLiteral("EmailPickTimer"));
    m_timer.setSingleShot(true);
    m_timer.setInterval(DelayMs);
    guardedConnect(&m_timer, &QTimer::timeout, this, &EmailPickPoll::poll, errors);
}

void EmailPickPoll::start() {
    m_timer.start();
}

void EmailPickPoll::poll() {
    if (!m_store.read(Settings::EmailPick))
        return;
    const QString address = m_store.read(Settings::PickedEmailAddress);
    m_store.write(Settings::EmailPick, false);
    Q_EMIT picked(address);
}
