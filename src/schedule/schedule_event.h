#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// One schedule event: a row of the Schedule list and one numbered record of the store.
struct ScheduleEvent {
    QString name; // the reminder note, or the person to meet or call
    QString kind; // one of ScheduleKinds::all(); other texts are kept but never shown
    QDate date;
    QString time;  // "HH:MM"
    QString sound; // "Yes" or "No"

    bool playsSound() const { return sound == QLatin1String("Yes"); }
    friend bool operator==(const ScheduleEvent&, const ScheduleEvent&) = default;
};

namespace ScheduleKinds {
inline QString reminder() {
    return QStringLiteral("Reminder");
}
inline QString appointment() {
    return QStringLiteral("Appointment");
}
inline QString call() {
    return QStringLiteral("Call");
}
inline QString business() {
    return QStringLiteral("Business");
}
// In the order of the wizard's kind choice and of the pop-up's pages.
inline QStringList all() {
    return {reminder(), appointment(), call(), business()};
}
// 0 to 3, or -1 for a text that is not a kind.
inline int indexOf(const QString& kind) {
    return int(all().indexOf(kind));
}
} // namespace ScheduleKinds

inline QString soundText(bool playSound) {
    return playSound ? QStringLiteral("Yes") : QStringLiteral("No");
}
