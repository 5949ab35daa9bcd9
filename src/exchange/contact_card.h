#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// A contact on its way in or out: values of Contacts.dat fields by field name, typed as the
// record tables give them (QString, bool, QDate), and the picture's bytes.
struct ContactCard {
    QHash<QString, QVariant> fields;
    QByteArray picture;       // image bytes; empty without a picture
    QString pictureSuffix;    // ".jpg", ".png", ...
    QStringList remarks;      // what the contact could not hold, in words, for the summary

    QString text(const QString& field) const { return fields.value(field).toString(); }
    bool has(const QString& field) const;
    // First name and surname, or the nickname, for messages.
    QString displayName() const;
};
