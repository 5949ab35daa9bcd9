#pragma once

#include "platform/app_error.h"
#include "platform/settings_store.h"

#include <QString>
#include <QStringList>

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
