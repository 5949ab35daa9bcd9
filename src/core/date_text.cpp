/*
 * Formats and parses the program's fixed date and time texts with Qt's format strings, and
 * converts dates to and from day numbers counted from 30 December 1899.
 */
#include "date_text.h"

#include <cmath>

namespace DateText {
namespace {
const QDate dayZero(1899, 12, 30);
}

QString date(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("MM.dd.yyyy")) : QString();
}

QString time(const QTime& t)
{
    return t.toString(QStringLiteral("HH:mm:ss"));
}

QString eventTime(const QTime& t)
{
    return t.toString(QStringLiteral("HH:mm"));
}

std::optional<QDate> parseDate(const QString& text)
{
    // Any text that is not exactly ten characters, such as "12.31.2026 " with a trailing space, is
    // rejected before parsing.
    if (text.size() != 10)
        return std::nullopt;
    const QDate d = QDate::fromString(text, QStringLiteral("MM.dd.yyyy"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

std::optional<QTime> parseEventTime(const QString& text)
{
    // Only the five-character form passes, so "9:05" is rejected.
    if (text.size() != 5)
        return std::nullopt;
    const QTime t = QTime::fromString(text, QStringLiteral("HH:mm"));
    return t.isValid() ? std::optional<QTime>(t) : std::nullopt;
}

double dayNumber(const QDate& d)
{
    // 1 January 1900 is day 2, and 29 December 1899 is day -1.
    return static_cast<double>(dayZero.daysTo(d));
}

std::optional<QDate> fromDayNumber(double number)
{
    // Whole days only, and far inside what QDate and qint64 can hold.
    if (!std::isfinite(number) || std::fabs(number) > 1e8)
        return std::nullopt;
    // floor() takes the day that the number falls in: 2.75 is day 2 (1 January 1900) and -0.5 is
    // day -1 (29 December 1899).
    return dayZero.addDays(static_cast<qint64>(std::floor(number)));
}

} // namespace DateText
