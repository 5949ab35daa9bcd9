/*
 * Finds the contacts whose birthday falls on a given day and reads what the reminder shows of
 * each. run opens the table file, and matchingRecords walks the rows in "Record No" order to
 * collect up to MaxShown matching ids with their positions. readContact then fetches each of them
 * through one prepared statement, rebound for each id. An AppError ends the work and leaves its
 * message in the result.
 */
#include "birthday_check.h"

#include "core/app_error.h"
#include "core/record_table_db.h"
#include "core/record_table_schema.h"

using namespace Qt::StringLiterals;

namespace BirthdayCheck {
namespace {
constexpr int busyTimeoutMs = 5000;

// Dates are stored as "YYYY-MM-DD"; month and day are the five characters from the sixth.
QList<qint64> matchingRecords(RecordTableDb::Connection& db, const QDate& today, QList<int>& positions) {
    RecordTableDb::Statement scan(
        db, u"SELECT \"Record No\", substr(BirthDate, 6, 5) = ?1 FROM "_s + TableSchema::dataTable +
                u" ORDER BY \"Record No\""_s);
    // The "MM-dd" format gives a zero-padded month and day, e.g. 7 March becomes "03-07", the same
    // form the substring takes.
    scan.bind(1, today.toString(u"MM-dd"_s));
    QList<qint64> ids;
    int position = 0;
    while (ids.size() < MaxShown && scan.step()) {
        // position counts every row, matching or not, so the third row gives 3 even when it is the
        // first match.
        ++position;
        if (scan.columnInt(1) == 1) {
            ids.append(scan.columnInt(0));
            positions.append(position);
        }
    }
    scan.reset();
    return ids;
}

BirthdayContact readContact(RecordTableDb::Statement& select, qint64 id, int position) {
    BirthdayContact contact;
    contact.recordNumber = position;
    select.bind(1, id);
    if (select.step()) {
        contact.firstName = select.column(0).toString();
        contact.surName = select.column(1).toString();
        contact.gender = select.column(2).toString();
        contact.birthDate = QDate::fromString(select.column(3).toString(), Qt::ISODate);
        contact.interests = select.column(4).toString();
    }
    // The reset lets the same statement be bound to the next id. If no row is found, only the
    // position is set.
    select.reset();
    return contact;
}
} // namespace

Result run(const QString& contactsPath, const QDate& today) {
    Result result;
    try {
        RecordTableDb::Connection db(contactsPath, RecordTableDb::Connection::Mode::OpenExisting, busyTimeoutMs);
        QList<int> positions;
        const QList<qint64> ids = matchingRecords(db, today, positions);
        RecordTableDb::Statement select(db, u"SELECT FirstName, SurName, Gender, BirthDate, Interests FROM "_s +
                                                TableSchema::dataTable + u" WHERE \"Record No\" = ?1"_s);
        for (qsizetype i = 0; i < ids.size(); ++i)
            result.contacts.append(readContact(select, ids[i], positions[i]));
    } catch (const AppError& error) {
        result.error = error.message();
    }
    return result;
}

int age(const QDate& birthDate, const QDate& today) {
    return today.year() - birthDate.year();
}

} // namespace BirthdayCheck
