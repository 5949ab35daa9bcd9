/*
 * Turns a period text into a whole-day step and derives the dates of repeating events from that
 * step alone.
 */
#include "launcher_periods.h"

namespace LauncherPeriodDates {

int stepDays(const QString& period) {
    if (period == LauncherPeriods::daily())
        return 1;
    if (period == LauncherPeriods::weekly())
        return 7;
    if (period == LauncherPeriods::monthly())
        return 30;
    return 0;
}

bool repeats(const QString& period) {
    return stepDays(period) > 0;
}

QDate advanced(const QString& period, const QDate& today) {
    return today.addDays(stepDays(period));
}

std::optional<QDate> caughtUp(const LauncherEvent& event, const QDate& today) {
    // An event dated today or later is not behind; e.g. a Weekly event dated two days ago gets
    // today, not a week on from its old date.
    if (!repeats(event.period) || !event.hasMoment() || !event.date.isValid() || event.date >= today)
        return std::nullopt;
    return today;
}

} // namespace LauncherPeriodDates
