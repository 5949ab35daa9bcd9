#pragma once

#include "core/app_error.h"
#include "core/settings_store.h"
#include "temp_home.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// A fresh home with an open settings store, one per test function.
struct StoreHome {
    TempHome home;
    std::optional<SettingsStore> store{std::in_place, home.settingsPath()};

    void reopen() {
        store.reset();
        store.emplace(home.settingsPath());
    }
};

// Base of the test classes that work on a store: a fresh home and store per test function.
class StoreTest : public QObject {
    Q_OBJECT
protected:
    SettingsStore& store() { return *m_env->store; }
    const AppFolders& folders() const { return m_env->home.folders(); }
    QString homeRoot() const { return m_env->home.root(); }
    void reopen() { m_env->reopen(); }

private Q_SLOTS:
    void init() { m_env.emplace(); }
    void cleanup() { m_env.reset(); }

private:
    std::optional<StoreHome> m_env;
};

// Base of the test classes that work on the settings file itself: a fresh home per test
// function, and no store open.
class SettingsFileTest : public QObject {
    Q_OBJECT
protected:
    QString path() const { return m_home->settingsPath(); }
    QString homeRoot() const { return m_home->root(); }

private Q_SLOTS:
    void init() { m_home.emplace(); }
    void cleanup() { m_home.reset(); }

private:
    std::optional<TempHome> m_home;
};

// The message of the AppError the call raises; empty when it raises none.
template <typename F> QString errorOf(F&& call) {
    try {
        call();
    } catch (const AppError& error) {
        return error.message();
    }
    return {};
}

// Every record of a family as "field|field|..." texts, reading each field as a string
// (dates as "<date>"), in record order; a missing field shows as "-".
inline QStringList familyRows(const SettingsStore& store, const Family& family,
                              const QStringList& dateFields = {}) {
    QStringList rows;
    const int count = store.read(family.count);
    for (int n = family.firstNumber; n < family.firstNumber + count; ++n) {
        QStringList fields;
        for (const QString& prefix : family.fieldPrefixes) {
            const QString name = prefix + QString::number(n);
            if (!store.exists(SettingsKey::Main, name))
                fields << QStringLiteral("-");
            else if (dateFields.contains(prefix))
                fields << store.read(DateValue{name}).toString(Qt::ISODate);
            else
                fields << store.read(StringValue{name});
        }
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}
