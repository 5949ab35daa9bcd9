#pragma once

#include "core/record_table.h"
#include "diary/diary_table.h"

#include <QDate>
#include <QList>
#include <QString>

// A diary's entries as the test writes and reads them: date and text, in date order.
struct DiaryEntry {
    QDate date;
    QString text;
    bool operator==(const DiaryEntry&) const = default;
};

inline void appendEntries(const QString& folder, const QList<DiaryEntry>& entries) {
    auto table = DiaryTable::open(folder);
    for (const DiaryEntry& entry : entries) {
        table->insert();
        table->setDate(DiaryTable::dateField, entry.date);
        table->setText(DiaryTable::entryField, entry.text);
        table->post();
    }
}

inline QList<DiaryEntry> readEntries(const QString& folder) {
    auto table = DiaryTable::open(folder);
    QList<DiaryEntry> entries;
    for (table->first(); !table->isEmpty() && !table->eof(); table->next())
        entries.append({table->date(DiaryTable::dateField), table->text(DiaryTable::entryField)});
    return entries;
}

// n entries from day on, one a day, each with a text that tells it apart.
inline QList<DiaryEntry> dailyEntries(const QDate& day, int n, const QString& tag) {
    QList<DiaryEntry> entries;
    for (int i = 0; i < n; ++i)
        entries.append({day.addDays(i), QStringLiteral("%1 entry %2\r\r").arg(tag).arg(i)});
    return entries;
}
