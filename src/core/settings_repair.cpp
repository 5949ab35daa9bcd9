// After a damaged settings file was rebuilt: the numbered families and the start-up password
// switch are made whole again, and the report says what could not be kept.
#include "app_error.h"
#include "settings_names.h"
#include "settings_store.h"

using namespace Qt::StringLiterals;

namespace {

// What the user calls a record of the family.
QString recordLabel(const Family& family) {
    if (&family == &Settings::ScheduleEvents)
        return u"schedule event"_s;
    if (&family == &Settings::LauncherEvents)
        return u"launcher event"_s;
    if (&family == &Settings::Shortcuts)
        return u"shortcut"_s;
    if (&family == &Settings::ContactFilters)
        return u"contact filter"_s;
    return family.count.name;
}

// The stored value, or nullopt when it is missing or of another type.
template <typename T>
std::optional<T> readIfSound(const SettingsStore& store, const SettingValue<T>& value) {
    if (!store.exists(value))
        return std::nullopt;
    try {
        return store.read(value);
    } catch (const AppError&) {
        return std::nullopt;
    }
}

QString fieldName(const Family& family, int field, int number) {
    return family.fieldPrefixes.at(field) + QString::number(number);
}

// Whether each field holds text: a missing text field reads as empty text, but a record
// without its date, or without any field, cannot be shown or fired.
QList<bool> textFields(const SettingsStore& store, const Family& family, int last) {
    QList<bool> text;
    for (int field = 0; field < family.fieldPrefixes.size(); ++field) {
        int number = family.firstNumber;
        while (number <= last && !store.exists(SettingsKey::Main, fieldName(family, field, number)))
            ++number;
        text << (number > last || readIfSound(store, StringValue{fieldName(family, field, number)}));
    }
    return text;
}

// Records the program could not use are dropped (the later ones move down) and named in the
// report, as are records that lost a field; the count matches the records kept.
void repairFamily(SettingsStore& store, const Family& family, QStringList& lost) {
    const int found = store.lastRecordNumber(family) - family.firstNumber + 1;
    const int stored = readIfSound(store, family.count).value_or(found);
    const int count = std::clamp(stored, 0, found);
    store.write(family.count, count);
    const int last = family.firstNumber + count - 1;
    const QList<bool> text = textFields(store, family, last);
    QStringList damaged;
    for (int number = last; number >= family.firstNumber; --number) {
        int present = 0;
        bool usable = true;
        for (int field = 0; field < family.fieldPrefixes.size(); ++field) {
            const bool exists = store.exists(SettingsKey::Main, fieldName(family, field, number));
            present += exists ? 1 : 0;
            usable = usable && (exists || text.at(field));
        }
        if (present == family.fieldPrefixes.size())
            continue;
        QString line = recordLabel(family) + u' ' + QString::number(number);
        if (const auto title = readIfSound(store, StringValue{fieldName(family, 0, number)}); title && !title->isEmpty())
            line += u" \""_s + *title + u'"';
        if (usable && present > 0) {
            damaged.prepend(u"part of "_s + line);
        } else {
            damaged.prepend(line);
            store.deleteFamilyRecord(family, number);
        }
    }
    lost += damaged;
    if (stored > found) {
        lost << u"%1s %2 to %3 (the end of the list)"_s.arg(recordLabel(family))
                    .arg(family.firstNumber + found)
                    .arg(family.firstNumber + stored - 1);
    }
}

// A switch that asks for a password that is gone would lock the user out: it is turned off
// and the user is told. A password whose switch is gone stays asked for.
SettingsLoadReport::Password repairPassword(SettingsStore& store, SettingsLoadReport::Password known) {
    const std::optional<QString> hash = readIfSound(store, Settings::StartupPassword);
    const std::optional<QString> switchText = readIfSound(store, Settings::FloatLeftX);
    const bool hasPassword = hash && !hash->isEmpty();
    if (switchText == u"1"_s && !hasPassword) {
        store.write(Settings::FloatLeftX, u"0"_s);
        return SettingsLoadReport::Password::Lost;
    }
    if (!switchText && hasPassword)
        store.write(Settings::FloatLeftX, u"1"_s);
    if (hasPassword || switchText)
        return SettingsLoadReport::Password::Kept;
    return known;
}

} // namespace

void SettingsStore::repairAfterRecovery() {
    transaction([&] {
        QStringList lost;
        for (const Family* family : Settings::Families)
            repairFamily(*this, *family, lost);
        m_report.lost += lost;
        m_report.password = repairPassword(*this, m_report.password);
    });
}
