#pragma once

#include <QString>
#include <QStringList>

// What opening the settings store found wrong and what it did about it, for the program to
// tell the user once its window is up (and, as it may name events, only after the start-up
// password). Empty when the file was sound.
struct SettingsLoadReport {
    enum class Password {
        Kept,      // nothing is known to be lost
        Lost,      // the store asked for a start-up password and its password is gone
        MaybeLost, // part of the store could not be read: a password there would be gone
    };

    QString damagedCopy; // where the damaged file is kept
    QStringList lost;    // what could not be recovered, one line each
    Password password = Password::Kept;

    bool isEmpty() const { return damagedCopy.isEmpty(); }
    // The text shown to the user.
    QString message() const;
};
