#pragma once

#include "settings_database.h"

#include <QHash>
#include <QList>
#include <optional>
#include <utility>

// The records of one numbered family as the store holds them. On disk a record's fields are
// named by a sequence number that never changes ("ScheduleName" + seq); its record number is
// its place among the records not deleted, and every deleted sequence number is remembered as
// a gap. So deleting record 1 of 10,000 drops one record and notes one gap: none of the later
// records is rewritten, yet each of them now answers to a number one lower.
class FamilyTable {
public:
    FamilyTable(const Family& family, QList<qint64> gaps);

    // The record number a field name's suffix gives: decimal digits without leading zeros,
    // no lower than the family's first number; nullopt for any other suffix.
    static std::optional<int> recordNumber(QStringView suffix, int firstNumber);

    const Family& family() const { return m_family; }
    // The sequence number of record `number` (whether or not it has fields).
    qint64 seqOf(int number) const;
    // The record number of a sequence number that is not a gap.
    int numberOf(qint64 seq) const;
    bool isGap(qint64 seq) const;

    const StoredData* field(qint64 seq, int field) const;
    std::optional<StoredData> take(qint64 seq, int field);
    void set(qint64 seq, int field, std::optional<StoredData> data);

    // Drops the record's fields and notes its sequence number as a gap.
    void removeRecord(qint64 seq);
    // Takes a gap back out (undoing a removal).
    void restoreGap(qint64 seq);
    // The number of the last record with a field; the family's first number - 1 when none.
    int lastNumber() const;
    // With no record left, numbering starts afresh and the gaps are no longer needed.
    bool isEmpty() const { return m_records.isEmpty(); }
    QList<qint64> takeGaps() { return std::exchange(m_gaps, {}); }
    void setGaps(QList<qint64> gaps) { m_gaps = std::move(gaps); }

private:
    using Record = QList<std::optional<StoredData>>; // by field, as the family lists them

    const Family& m_family;
    QHash<qint64, Record> m_records; // by sequence number
    QList<qint64> m_gaps;            // ascending
};
