#pragma once

#include <QByteArray>
#include <QString>

// The address book's birthdays as iCalendar: one all-day VEVENT per contact with a birth
// date, repeating every year, so a phone's or a desktop's calendar shows them.
namespace BirthdayCalendar {

struct Result {
    QByteArray calendar;
    int birthdays = 0;
};

Result write(const QString& dataDir);

} // namespace BirthdayCalendar
