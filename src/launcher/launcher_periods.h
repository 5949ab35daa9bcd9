#pragma once

#include "launcher_event.h"

#include <optional>

// The date arithmetic of the repeating events (Daily, Weekly, Monthly), as plain functions of
// the event and today. Dates are calendar days: 12.30.2001 lies before 01.02.2002.
namespace LauncherPeriodDates {

// Whole days a repeating period moves on by (1, 7 or 30: "Monthly" is 30 days, not a
// calendar month); 0 for the other periods.
int stepDays(const QString& period);
bool repeats(const QString& period);

// The date after a launch on `today`: today plus the period's step.
QDate advanced(const QString& period, const QDate& today);

// A repeating event whose day has passed waits for its time today: the date it gets, or
// nullopt when it is not behind (or does not repeat, or has no moment).
std::optional<QDate> caughtUp(const LauncherEvent& event, const QDate& today);

} // namespace LauncherPeriodDates
