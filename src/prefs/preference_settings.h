#pragma once

#include "core/settings_value.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <variant>

class AppFolders;
class SettingsStore;

// The Preferences dialog's controls that show one settings value each, in the order the
// dialog saves them: the control's object name, the value, and what "&Defaults" puts into
// the control. A check box holds a bool, the minutes field an int, the rest text.
struct PreferenceSetting {
    QString control;
    std::variant<BoolValue, IntValue, StringValue> value;
    QVariant defaultValue;

    QString name() const;
    // The stored value, or the default when there is none.
    QVariant read(const SettingsStore& store) const;
    // `data` converted to the value's type.
    void write(SettingsStore& store, const QVariant& data) const;
};

QList<PreferenceSetting> preferenceSettings(const AppFolders& folders);
