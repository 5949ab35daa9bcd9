#pragma once

#include "core/settings_names.h"
#include "core/settings_store.h"

#include <QString>

// The schedule family the crash test renumbers again and again. Every field of a record
// names the record's id; ids run without gaps from the first record to the last.
namespace RenumberFamily {

using namespace Qt::StringLiterals;

inline const IntValue NextId{u"Test Next Id"_s};
inline const IntValue Round{u"Test Round"_s};

inline QString text(const char16_t* field, int id) {
    return QString::fromUtf16(field) + QString::number(id);
}

inline QDate date(int id) {
    return QDate(2000, 1, 1).addDays(id);
}

inline void writeRecord(SettingsStore& store, int number, int id) {
    using namespace Settings;
    store.write(ScheduleName.at(number), text(u"event ", id));
    store.write(ScheduleKind.at(number), text(u"kind ", id));
    store.write(ScheduleDate.at(number), date(id));
    store.write(ScheduleTime.at(number), text(u"time ", id));
    store.write(ScheduleSound.at(number), text(u"sound ", id));
}

inline void create(SettingsStore& store, int records) {
    store.transaction([&] {
        for (int n = 1; n <= records; ++n)
            writeRecord(store, n, n);
        store.write(Settings::ScheduleEventCount, records);
        store.write(NextId, records + 1);
        store.write(Round, 0);
    });
}

// One round: drop the first record (renumbering all others), then append a new last one.
// A run killed between the two appends first.
inline int step(SettingsStore& store, int records) {
    if (store.read(Settings::ScheduleEventCount) == records)
        store.deleteFamilyRecord(Settings::ScheduleEvents, 1);
    const int round = store.read(Round) + 1;
    store.transaction([&] {
        const int id = store.read(NextId);
        writeRecord(store, records, id);
        store.write(Settings::ScheduleEventCount, records);
        store.write(NextId, id + 1);
        store.write(Round, round);
    });
    return round;
}

// What is wrong with the family; empty when it is whole.
inline QString check(const SettingsStore& store, int records) {
    using namespace Settings;
    const int count = store.read(ScheduleEventCount);
    if (count != records && count != records - 1)
        return u"count %1"_s.arg(count);
    const int lastId = store.read(NextId) - 1;
    const int firstId = lastId - count + 1;
    for (int n = 1; n <= count; ++n) {
        const int id = firstId + n - 1;
        if (store.read(ScheduleName.at(n)) != text(u"event ", id) ||
            store.read(ScheduleKind.at(n)) != text(u"kind ", id) || !store.exists(ScheduleDate.at(n)) ||
            store.read(ScheduleDate.at(n)) != date(id) ||
            store.read(ScheduleTime.at(n)) != text(u"time ", id) ||
            store.read(ScheduleSound.at(n)) != text(u"sound ", id))
            return u"record %1 is not id %2"_s.arg(n).arg(id);
    }
    for (const QString& prefix : ScheduleEvents.fieldPrefixes) {
        if (store.exists(SettingsKey::Main, prefix + QString::number(count + 1)))
            return u"%1%2 left behind"_s.arg(prefix).arg(count + 1);
    }
    return {};
}

} // namespace RenumberFamily
