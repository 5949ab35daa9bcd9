/*
 * Describes, opens and searches the diary table: the schema has three fields and two indexes, a
 * new handle is ordered by date, and one search finds the last entry of a day.
 */
#include "diary_table.h"

#include "core/date_text.h"

namespace DiaryTable {

TableSchema schema() {
    return TableSchema({{indexField, FieldType::AutoInc, 0},
                        {dateField, FieldType::Date, 0},
                        {entryField, FieldType::Memo, 0}},
                       {{QStringLiteral("TableIndex1"), {indexField}, true, true, false},
                        {datesInOrder, {dateField}, false, false, true}});
}

std::unique_ptr<RecordTable> open(const QString& folder) {
    auto table = std::make_unique<RecordTable>();
    table->setDatabaseName(folder);
    table->setTableName(fileName);
    table->open();
    table->setIndexName(datesInOrder);
    return table;
}

QString newEntryText(const QDate& date, const QTime& time) {
    return DateText::date(date) + u' ' + DateText::eventTime(time) + QStringLiteral("\r\r");
}

bool findLastOn(RecordTable& table, const QDate& day) {
    if (!table.findKey(day))
        return false;
    // The index finds one entry of the day; later ones of the same day follow it.
    int last = table.recordNumber();
    // Record numbers run up to recordCount, so they start at 1. For example, if the day is found
    // at 7, 8 and 9 hold the same day and 10 another, then last ends as 9.
    for (int number = last + 1; number <= table.recordCount(); ++number) {
        table.setRecordNumber(number);
        if (table.date(dateField) != day)
            break;
        last = number;
    }
    // The loop leaves the table one past the day's last entry, so it steps back. When the day runs
    // to the end of the table, it is already on that entry.
    if (table.recordNumber() != last)
        table.setRecordNumber(last);
    return true;
}

} // namespace DiaryTable
