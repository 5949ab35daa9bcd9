#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The time text of an event that has no date and time (started with the program or on
// connecting); its stored date is only the day it was last saved.
inline QString noTimeMarker() {
    return QStringLiteral("31:31");
}

// One launcher event: a row of the Launcher list and one numbered record of the store.
struct LauncherEvent {
    QString name;
    QDate date;
    QString time;    // "HH:MM", or noTimeMarker()
    QString period;  // one of LauncherPeriods::all(); the text is the period's identity
    QString program; // the program or document, one path (or an address) never split

    bool hasMoment() const { return time != noTimeMarker(); }
    // What the list's Date and Time columns show: nothing for an event without a moment.
    QString dateText() const;
    QString timeText() const { return hasMoment() ? time : QString(); }
    friend bool operator==(const LauncherEvent&, const LauncherEvent&) = default;
};

namespace LauncherPeriods {
inline QString justOnce() {
    return QStringLiteral("Just Once");
}
inline QString daily() {
    return QStringLiteral("Daily");
}
inline QString weekly() {
    return QStringLiteral("Weekly");
}
inline QString monthly() {
    return QStringLiteral("Monthly");
}
inline QString whenStarting() {
    return QStringLiteral("When Quillory Starts");
}
inline QString whenConnecting() {
    return QStringLiteral("When Connect to Internet");
}
// In the order of the wizard's period choice.
inline QStringList all() {
    return {justOnce(), daily(), weekly(), monthly(), whenStarting(), whenConnecting()};
}
// 0 to 5, or -1 for a text that is no period (compared exactly, case and all).
inline int indexOf(const QString& period) {
    return int(all().indexOf(period));
}
// The last two periods have no date and time.
inline bool hasMoment(const QString& period) {
    const int index = indexOf(period);
    return index >= 0 && index < 4;
}
} // namespace LauncherPeriods
