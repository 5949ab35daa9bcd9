#pragma once

#include "settings_database.h"

#include <QHash>
#include <QList>
#include <optional>
#include <tuple>
#include <utility>

// The records of one numbered family as the store holds them. On disk a record's fields are
// named by a sequence number that never changes ("ScheduleName" + seq); its record number is
// its place among the records not deleted, and every deleted sequence number is remembered as
// a gap. So deleting record 1 of 10,000 drops one record and notes one gap: none of the later
// records is rewritten, yet each of them now answers to a number one lower.
//
// A record inserted between others takes a new sequence number above all others, kept out of
// the run of numbers like a gap, and is noted with the slot it sits just before (its anchor);
// records inserted at the same anchor follow each other by sequence number. So inserting
// before record 2 of 10,000 rewrites none of the later records either.
class FamilyTable {
public:
    // `insertions`: anchor by the sequence number of each inserted record.
    FamilyTable(const Family& family, QList<qint64> gaps, QHash<qint64, qint64> insertions);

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

    // Drops the record's fields and notes its sequence number as a gap; returns the anchor of
    // an inserted record (which is no longer one).
    std::optional<qint64> removeRecord(qint64 seq);
    // Takes a gap back out (undoing a removal), an inserted record with its anchor.
    void restoreGap(qint64 seq, std::optional<qint64> anchor);

    // Where a record inserted as record `number` goes: a new sequence number, its anchor, and
    // the records inserted earlier at that anchor from `number` on, which move one sequence
    // number up (ascending; the new record takes the first one's place, the last one moves to
    // the new number). Nothing else moves.
    struct Insertion {
        qint64 seq;
        qint64 anchor;
        QList<qint64> moved;
    };
    Insertion insertionAt(int number) const;
    void addInsertion(qint64 seq, qint64 anchor);
    void removeInsertion(qint64 seq);

    // The number of the last record with a field; the family's first number - 1 when none.
    int lastNumber() const;
    // With no record left, numbering starts afresh and the gaps are no longer needed.
    bool isEmpty() const { return m_records.isEmpty() && m_inserted.isEmpty(); }
    QList<qint64> takeGaps();
    void setGaps(QList<qint64> gaps);

private:
    using Record = QList<std::optional<StoredData>>; // by field, as the family lists them
    // A point on the run of sequence numbers where the numbering changes: a sequence number
    // that holds no record of the run (a gap, or an inserted record's own) takes one number
    // away; an inserted record adds one just before its anchor.
    struct Mark {
        qint64 position;
        int change;     // -1 or +1
        qint64 seq;
        qint64 number;  // the first record number after the mark (an insertion's own number)
        int changeAfter; // the sum of the changes up to and with this mark
    };
    const QList<Mark>& marks() const;
    // The marks' order: by position, the insertions at one position first (they sit before
    // the slot), then by sequence number. `place` is (position, -change, seq).
    static bool orderedBefore(const Mark& mark, const std::tuple<qint64, int, qint64>& place);
    void changed() { m_marksValid = false; }

    const Family& m_family;
    QHash<qint64, Record> m_records;  // by sequence number
    QList<qint64> m_gaps;             // ascending
    QHash<qint64, qint64> m_inserted; // anchor by sequence number
    qint64 m_highestSeq = 0;          // no record, gap or insertion lies above it
    mutable QList<Mark> m_marks;      // ascending, built from the gaps and insertions
    mutable bool m_marksValid = false;
};
