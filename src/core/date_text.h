#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

// The program's fixed date and time texts, whatever the system locale:
// dates "MM.DD.YYYY", times "HH:MM:SS" (24-hour), event times "HH:MM".
namespace DateText {

QString date(const QDate& date);                 // "12.31.2026"; empty for an invalid date
QString time(const QTime& time);                 // "09:05:00"
QString eventTime(const QTime& time);            // "09:05"
std::optional<QDate> parseDate(const QString& text);       // "MM.DD.YYYY"
std::optional<QTime> parseEventTime(const QString& text);  // "HH:MM", 00:00 to 23:59

// Day numbers counted from 30 December 1899 (day 0), as the settings store keeps dates.
double dayNumber(const QDate& date);
// nullopt for a number that is not a whole day inside the range QDate covers.
std::optional<QDate> fromDayNumber(double dayNumber);

} // namespace DateText
