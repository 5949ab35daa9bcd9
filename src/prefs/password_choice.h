#pragma once

#include <QString>

// What saving the Preferences does with one password (the start-up or the diary password).
// The stored password is a hash and is never shown: its edit starts empty, typing replaces
// the password, an empty edit keeps it, and turning its box off clears it.
struct PasswordChoice {
    enum class Action { Keep, Replace, Clear };

    static constexpr int MinimumLength = 2;
    static QString tooShortMessage() { return QStringLiteral("Your password must be at least 2 characters"); }
    // The edit's placeholder while a password is stored.
    static QString isSetHint() { return QStringLiteral("A password is set; type a new one to change it"); }

    // The box on with nothing typed and nothing stored, or a new password that is too short,
    // cannot be saved.
    static bool acceptable(bool boxOn, const QString& typed, bool isSet);
    static Action action(bool boxOn, const QString& typed);
};
