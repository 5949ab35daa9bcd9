#pragma once

#include "core/record_table.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The diary's record table Diary.dat: one dated text entry per day, listed by date.
namespace DiaryTable {

const QString fileName = QStringLiteral("Diary.dat");
const QString indexField = QStringLiteral("Index");
const QString dateField = QStringLiteral("Date");
const QString entryField = QStringLiteral("Entry");
const QString datesInOrder = QStringLiteral("DatesInOrder");

// The names the table's files are kept under in the archive. This engine writes only the
// first; the others are listed so that an archive from an engine that also wrote them loses
// its stale copies when the diary is packed.
const QStringList memberNames{fileName, QStringLiteral("Diary.idx"), QStringLiteral("Diary.blb")};

TableSchema schema();

// An open handle on the table in folder, ordered by date.
std::unique_ptr<RecordTable> open(const QString& folder);

// The text a new entry starts with: "MM.DD.YYYY HH:MM" and two carriage returns.
QString newEntryText(const QDate& date, const QTime& time);

// Moves to the last entry dated day (in date order); false, not moving, when there is none.
bool findLastOn(RecordTable& table, const QDate& day);

} // namespace DiaryTable
