#pragma once

#include <QDate>
#include <QList>
#include <QString>

// A contact whose birthday is today, with what the birthday reminder shows of it.
struct BirthdayContact {
    int recordNumber = 0; // position in "Record No" order, from 1
    QString firstName;
    QString surName;
    QString gender;
    QDate birthDate;
    QString interests;
};

// The once-a-day look for birthdays: contacts born on today's month and day (any year; a
// blank birth date never matches), in "Record No" order. It reads the table file on its own
// connection in one pass, so it can run on a worker thread while the program goes on.
namespace BirthdayCheck {

inline constexpr int MaxShown = 10;

struct Result {
    QList<BirthdayContact> contacts; // the first MaxShown found
    QString error;                   // why the table could not be read; what was found stands
};

Result run(const QString& contactsPath, const QDate& today);

// The age reached this year: the year of today minus the year of birth.
int age(const QDate& birthDate, const QDate& today);

} // namespace BirthdayCheck
