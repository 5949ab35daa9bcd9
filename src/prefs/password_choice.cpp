/*
 * Turns the password box's state, the typed text and whether a hash is stored into the save check
 * and the save action.
 */
#include "password_choice.h"

bool PasswordChoice::acceptable(bool boxOn, const QString& typed, bool isSet) {
    if (!boxOn)
        return true;
    if (typed.isEmpty())
        return isSet;
    return typed.size() >= MinimumLength;
}

PasswordChoice::Action PasswordChoice::action(bool boxOn, const QString& typed) {
    if (!boxOn)
        return Action::Clear;
    return typed.isEmpty() ? Action::Keep : Action::Replace;
}
