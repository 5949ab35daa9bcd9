/*
 * Keeps one password in the desktop keyring through QtKeychain jobs, with a settings value to fall
 * back on. load starts a read job, whose result sets the place and emits loaded. save records the
 * latest password and runs at most one write or delete job at a time. When a job ends, a save
 * asked for in the meantime starts the next job; otherwise saved is emitted. waitForSaved runs a
 * local event loop until saved arrives or the timeout ends.
 */
#include "keyring_password.h"

#include "core/settings_store.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

KeyringPassword::KeyringPassword(SettingsStore& store, QString keyringKey, StringValue fallback, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_keyringKey(std::move(keyringKey))
    , m_fallback(std::move(fallback)) {}

QString KeyringPassword::keyringService() {
    return u"Quillory"_s;
}

void KeyringPassword::load() {
    // Jobs have no parent and delete themselves once finished: the keyring library calls back
    // into a job it started even when the job's owner is gone.
    auto* job = new QKeychain::ReadPasswordJob(keyringService());
    job->setKey(m_keyringKey);
    connect(job, &QKeychain::Job::finished, this, [this, job] {
        // Any read error, including a missing entry, falls back to the settings value and marks
        // the place as Settings.
        if (job->error() == QKeychain::NoError) {
            m_place = Place::Keyring;
            Q_EMIT loaded(job->textData());
            return;
        }
        m_place = Place::Settings;
        Q_EMIT loaded(m_store.read(m_fallback));
    });
    job->start();
}

void KeyringPassword::waitForSaved(int timeoutMs) {
    // Returns at once when no save is running. Because saved comes only after the last chained
    // job, the loop also waits through saves merged in the meantime, up to the timeout.
    if (!m_saving)
        return;
    QEventLoop loop;
    connect(this, &KeyringPassword::saved, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
}

void KeyringPassword::save(const QString& password) {
    m_pending = password;
    m_savePending = true;
    if (!m_saving)
        startSave();
}

void KeyringPassword::startSave() {
    m_saving = true;
    m_savePending = false;
    QKeychain::Job* job = nullptr;
    // An empty password deletes the keyring entry instead of writing an empty one.
    if (m_pending.isEmpty()) {
        job = new QKeychain::DeletePasswordJob(keyringService());
    } else {
        auto* write = new QKeychain::WritePasswordJob(keyringService());
        write->setTextData(m_pending);
        job = write;
    }
    job->setKey(m_keyringKey);
    // The password is copied into the handler, so the handler judges the password this job wrote
    // and not a newer m_pending.
    const QString password = m_pending;
    connect(job, &QKeychain::Job::finished, this, [this, job, password] {
        // Deleting an entry that is not there counts as success. An empty password kept this way
        // leaves the place unchanged.
        const bool inKeyring = job->error() == QKeychain::NoError
                               || (password.isEmpty() && job->error() == QKeychain::EntryNotFound);
        // The settings store holds the password only where no keyring does.
        m_store.write(m_fallback, inKeyring ? QString() : password);
        if (!inKeyring)
            m_place = Place::Settings;
        else if (!password.isEmpty())
            m_place = Place::Keyring;
        m_saving = false;
        if (m_savePending)
            startSave();
        else
            Q_EMIT saved();
    });
    job->start();
}
