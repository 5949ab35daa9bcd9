#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// Typed names of values in the settings store. Every stored name is spelled once, in
// settings_names.h, as one of these; code reads and writes through them.

// The three keys of the store.
enum class SettingsKey {
    Main,        // "SOFTWARE\Zelmo\Quillory"
    Toolbars,    // "Software\Zelmo\Quillory\Toolbars"
    MainToolbar, // "SOFTWARE\Zelmo\Quillory\Toolbars\MainToolbar"
};

template <typename T>
struct SettingValue {
    QString name;
    SettingsKey key = SettingsKey::Main;
};

using StringValue = SettingValue<QString>;
using BoolValue = SettingValue<bool>;
using IntValue = SettingValue<int>;
using DateValue = SettingValue<QDate>;

// One field of a numbered family: "ScheduleName" followed by the record number.
template <typename T>
struct FamilyField {
    QString prefix;
    SettingValue<T> at(int number) const { return {prefix + QString::number(number)}; }
};

// A numbered family: its count value, the number of its first record (1, or 0 for the
// contact filters) and the name prefixes of its fields.
struct Family {
    IntValue count;
    int firstNumber;
    QStringList fieldPrefixes;
};

// A wizard's result waiting for its window: the flag, set together with one value per field
// of the family, named in the family's field order ("New Schedule Name", ...).
struct EventHandOff {
    BoolValue waiting;
    QStringList fieldNames;
};

// A numbered family of events that a list window shows and its wizard hands over: the
// records, the kind of data each field holds (in the order of the family's prefixes) and
// the hand-offs of the add and the modify wizard.
struct EventFamily {
    enum class FieldType { Text, Date };
    Family records;
    QList<FieldType> fieldTypes;
    EventHandOff added;
    EventHandOff modified;
};
