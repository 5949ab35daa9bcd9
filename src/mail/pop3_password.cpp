#include "pop3_password.h"

#include "core/settings_names.h"
#include "core/settings_store.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

namespace {
const QString keyringKey = u"POP3 Password"_s;
} // namespace

Pop3Password::Pop3Password(SettingsStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store) {}

QString Pop3Password::keyringService() {
    return u"Quillory"_s;
}

void Pop3Password::load() {
    // Jobs have no parent and delete themselves once finished: the keyring library calls back
    // into a job it started even when the job's owner is gone.
    auto* job = new QKeychain::ReadPasswordJob(keyringService());
    job->setKey(keyringKey);
    connect(job, &QKeychain::Job::finished, this, [this, job] {
        if (job->error() == QKeychain::NoError) {
            m_place = Place::Keyring;
            Q_EMIT loaded(job->textData());
            return;
        }
        m_place = Place::Settings;
        Q_EMIT loaded(m_store.read(Settings::Pop3Password));
    });
    job->start();
}

void Pop3Password::waitForSaved(int timeoutMs) {
    if (!m_saving)
        return;
    QEventLoop loop;
    connect(this, &Pop3Password::saved, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
}

void Pop3Password::save(const QString& password) {
    m_pending = password;
    m_savePending = true;
    if (!m_saving)
        startSave();
}

void Pop3Password::startSave() {
    m_saving = true;
    m_savePending = false;
    QKeychain::Job* job = nullptr;
    if (m_pending.isEmpty()) {
        job = new QKeychain::DeletePasswordJob(keyringService());
    } else {
        auto* write = new QKeychain::WritePasswordJob(keyringService());
        write->setTextData(m_pending);
        job = write;
    }
    job->setKey(keyringKey);
    const QString password = m_pending;
    connect(job, &QKeychain::Job::finished, this, [this, job, password] {
        const bool inKeyring = job->error() == QKeychain::NoError
                               || (password.isEmpty() && job->error() == QKeychain::EntryNotFound);
        // The settings store holds the password only where no keyring does.
        m_store.write(Settings::Pop3Password, inKeyring ? QString() : password);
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
