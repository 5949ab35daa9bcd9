/*
 * Builds one iCalendar from the contacts file: each record with a valid birth date becomes a
 * yearly repeating, all-day VEVENT named from the first name and surname. The serialized calendar
 * is returned together with the number of events. day turns a QDate into a date-only time, and
 * yearly chooses the recurrence rule; write's loop calls both for each record.
 */
#include "birthday_calendar.h"

#include "contact_card_map.h"
#include "ical_text.h"

#include "contacts/contact_tables.h"
#include "core/record_table_batch.h"

#include <QDate>
#include <libical/ical.h>

namespace BirthdayCalendar {
namespace {

icaltimetype day(const QDate& date) {
    // Starting from a null date keeps the value date-only, so the events carry no time of day.
    icaltimetype result = icaltime_null_date();
    result.year = date.year();
    result.month = date.month();
    result.day = date.day();
    return result;
}

// Every year on the day; a 29 February birthday falls on the month's last day, so it is
// shown in the years without one too.
icalrecurrencetype yearly(const QDate& birthDate) {
    const bool leapDay = birthDate.month() == 2 && birthDate.day() == 29;
    return icalrecurrencetype_from_string(leapDay ? "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1" : "FREQ=YEARLY");
}

} // namespace

Result write(const QString& dataDir) {
    RecordTableBatch contacts(dataDir, ContactTables::contactsFile);
    const int surname = contacts.fieldIndex(QStringLiteral("SurName"));
    const int firstName = contacts.fieldIndex(QStringLiteral("FirstName"));
    const int birthDate = contacts.fieldIndex(QStringLiteral("BirthDate"));
    IcalText::Component calendar = IcalText::newCalendar();
    // Taken once, so every VEVENT of one export carries the same DTSTAMP.
    const icaltimetype stamp = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
    Result result;
    contacts.forEachRecord([&](qint64 rowId, const std::vector<QVariant>& record) {
        QDate born = record[size_t(birthDate)].toDate();
        // A record with a missing or unreadable birth date gives no event and is not counted.
        if (!born.isValid())
            return;
        // A birthday kept without its year starts in a leap year, so 29 February stays.
        if (born.year() == ContactCardMap::noYear)
            born = QDate(2000, born.month(), born.day());
        const QString name = QStringList{record[size_t(firstName)].toString(), record[size_t(surname)].toString()}
                                 .join(QLatin1Char(' '))
                                 .trimmed();
        icalcomponent* vevent = icalcomponent_new_vevent();
        icalcomponent_add_property(vevent, icalproperty_new_uid(
            IcalText::uid(QStringLiteral("birthday %1 %2").arg(rowId).arg(name)).toUtf8().constData()));
        icalcomponent_add_property(vevent, icalproperty_new_dtstamp(stamp));
        icalcomponent_add_property(vevent, icalproperty_new_dtstart(day(born)));
        // DTEND is the next day, the exclusive end of a one-day event; for 2000-02-29 it is
        // 2000-03-01.
        icalcomponent_add_property(vevent, icalproperty_new_dtend(day(born.addDays(1))));
        icalcomponent_add_property(vevent, icalproperty_new_rrule(yearly(born)));
        icalcomponent_add_property(vevent, icalproperty_new_summary(
            QStringLiteral("Birthday: %1").arg(name).toUtf8().constData()));
        icalcomponent_add_property(vevent, icalproperty_new_categories("Birthday"));
        // Transparent, so calendars do not show the birthday as busy time.
        icalcomponent_add_property(vevent, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
        icalcomponent_add_component(calendar.get(), vevent);
        ++result.birthdays;
    });
    result.calendar = IcalText::serialize(calendar.get());
    return result;
}

} // namespace BirthdayCalendar
