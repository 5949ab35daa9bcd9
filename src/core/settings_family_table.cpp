/*
 * Maps a family's record numbers to the fixed sequence numbers its fields are stored under, and
 * holds those fields by sequence number. marks() turns the gaps and insertion anchors into a
 * sorted, cached list of marks, and seqOf, numberOf and insertionAt search that list. Every method
 * that edits gaps or insertions calls changed(), so the next lookup rebuilds the list. Field edits
 * through set and take leave the marks alone, since they move no numbering.
 */
#include "settings_family_table.h"

#include <algorithm>
#include <tuple>

FamilyTable::FamilyTable(const Family& family, QList<qint64> gaps, QHash<qint64, qint64> insertions)
    : m_family(family)
    , m_gaps(std::move(gaps))
    , m_inserted(std::move(insertions))
    , m_highestSeq(family.firstNumber - 1) {
    // The gaps are kept ascending, so the last one is the highest; with the inserted sequence
    // numbers it sets where insertionAt's next new sequence number starts.
    if (!m_gaps.isEmpty())
        m_highestSeq = std::max(m_highestSeq, m_gaps.last());
    for (auto it = m_inserted.cbegin(); it != m_inserted.cend(); ++it)
        m_highestSeq = std::max(m_highestSeq, it.key());
}

std::optional<int> FamilyTable::recordNumber(QStringView suffix, int firstNumber) {
    constexpr qsizetype maxDigits = 9; // every such number fits an int
    // Leading zeros are refused so each number has one spelling: "07" gives nullopt, while a lone
    // "0" is read as 0.
    if (suffix.isEmpty() || suffix.size() > maxDigits || (suffix.size() > 1 && suffix.front() == u'0'))
        return std::nullopt;
    int number = 0;
    for (const QChar digit : suffix) {
        if (digit < u'0' || digit > u'9')
            return std::nullopt;
        number = number * 10 + (digit.unicode() - u'0');
    }
    // With a first number of 1, "0" is refused here, as is any suffix naming a number below the
    // first.
    return number >= firstNumber ? std::optional(number) : std::nullopt;
}

// The key form (position, -change, seq) sorts a +1 insertion mark before a -1 mark at the same
// position, and lets this one function serve both the sort and the lower_bound searches in
// numberOf and insertionAt.
bool FamilyTable::orderedBefore(const Mark& mark, const std::tuple<qint64, int, qint64>& place) {
    return std::tuple(mark.position, -mark.change, mark.seq) < place;
}

const QList<FamilyTable::Mark>& FamilyTable::marks() const {
    if (m_marksValid)
        return m_marks;
    m_marks.clear();
    m_marks.reserve(m_gaps.size() + 2 * m_inserted.size());
    for (const qint64 gap : m_gaps)
        m_marks.append({gap, -1, gap, 0, 0});
    // Each gap gave one -1 mark at its own position; each inserted record gives a +1 mark at its
    // anchor and a -1 mark at its own sequence number, which is kept out of the run.
    for (auto it = m_inserted.cbegin(); it != m_inserted.cend(); ++it) {
        m_marks.append({it.value(), +1, it.key(), 0, 0});
        m_marks.append({it.key(), -1, it.key(), 0, 0});
    }
    // At one position the inserted records come first (they sit before the slot), in the
    // order of their sequence numbers.
    std::sort(m_marks.begin(), m_marks.end(),
              [](const Mark& a, const Mark& b) { return orderedBefore(a, std::tuple(b.position, -b.change, b.seq)); });
    // Example with first number 1, a gap at 3 and record 11 inserted at anchor 2: the sorted marks
    // (2,+1,11), (3,-1,3), (11,-1,11) get numbers 2, 4, 11 and changeAfter 1, 0, -1.
    int sum = 0;
    for (Mark& mark : m_marks) {
        mark.number = mark.position + sum;
        sum += mark.change;
        mark.changeAfter = sum;
    }
    m_marksValid = true;
    return m_marks;
}

qint64 FamilyTable::seqOf(int number) const {
    // The marks' numbers only grow along the run, so the marks passed on the way to the
    // number are found by a binary search. It is an inserted record's own number, or lies
    // in the run of slots after the last mark passed.
    const QList<Mark>& all = marks();
    const auto passed = std::upper_bound(all.cbegin(), all.cend(), qint64(number),
                                         [](qint64 n, const Mark& mark) { return n < mark.number; });
    // No mark passed means no numbering change below, so the number and the sequence number agree.
    if (passed == all.cbegin())
        return number;
    const Mark& last = *(passed - 1);
    if (last.change > 0 && last.number == number)
        return last.seq;
    // In the marks() example, record 3 passes only the mark numbered 2, an insertion of another
    // number, so its sequence number is 3 - 1 = 2; record 2 lands on that insertion itself and
    // gives 11; record 11 passes all three and gives 11 + 1 = 12.
    return qint64(number) - last.changeAfter;
}

int FamilyTable::numberOf(qint64 seq) const {
    const QList<Mark>& all = marks();
    if (const auto anchor = m_inserted.constFind(seq); anchor != m_inserted.cend()) {
        // The key (anchor, -1, seq) is exactly the one the record's own +1 mark sorts by, so
        // lower_bound lands on it; in the example seq 11 gives number 2.
        const auto own = std::lower_bound(all.cbegin(), all.cend(), std::tuple(*anchor, -1, seq), orderedBefore);
        return int(own->number);
    }
    // The marks before the slot: those at lower positions and the records inserted before it.
    const auto before = std::partition_point(all.cbegin(), all.cend(), [seq](const Mark& mark) {
        return mark.position < seq || (mark.position == seq && mark.change > 0);
    });
    // In the example, seq 4 passes the marks at 2 and 3 and stays record 4 + 0; seq 2 passes only
    // the insertion at its own position and becomes record 3.
    return int(seq + (before == all.cbegin() ? 0 : (before - 1)->changeAfter));
}

bool FamilyTable::isGap(qint64 seq) const {
    return std::binary_search(m_gaps.cbegin(), m_gaps.cend(), seq);
}

const StoredData* FamilyTable::field(qint64 seq, int field) const {
    const auto it = m_records.constFind(seq);
    // The field index must be below the family's field count, the size set gives every record; the
    // pointer goes into the hash and may be invalidated by a later insert or removal.
    if (it == m_records.constEnd() || !it->at(field))
        return nullptr;
    return &*it->at(field);
}

std::optional<StoredData> FamilyTable::take(qint64 seq, int field) {
    const auto it = m_records.find(seq);
    if (it == m_records.end())
        return std::nullopt;
    std::optional<StoredData> data = std::exchange((*it)[field], std::nullopt);
    // A record whose fields are all empty is erased, so m_records holds only records with at least
    // one field, which lastNumber and isEmpty rely on.
    if (std::none_of(it->cbegin(), it->cend(), [](const auto& value) { return value.has_value(); }))
        m_records.erase(it);
    return data;
}

void FamilyTable::set(qint64 seq, int field, std::optional<StoredData> data) {
    // Setting nullopt is the same as taking the field.
    if (!data) {
        take(seq, field);
        return;
    }
    Record& record = m_records[seq];
    // Resizing keeps the fields already there and gives a new record empty slots for every other
    // field of the family.
    record.resize(m_family.fieldPrefixes.size());
    record[field] = std::move(data);
    // Raising m_highestSeq keeps insertionAt's next sequence number above every stored record.
    m_highestSeq = std::max(m_highestSeq, seq);
}

int FamilyTable::lastNumber() const {
    int last = m_family.firstNumber - 1;
    // An empty table gives firstNumber - 1, for example 0 for a family numbered from 1.
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it)
        last = std::max(last, numberOf(it.key()));
    return last;
}

std::optional<qint64> FamilyTable::removeRecord(qint64 seq) {
    m_records.remove(seq);
    // Taking the record out of m_inserted drops its +1 mark at the anchor, while the new gap keeps
    // its own sequence number out of the run.
    const std::optional<qint64> anchor =
        m_inserted.contains(seq) ? std::optional(m_inserted.take(seq)) : std::nullopt;
    // Inserted at its lower_bound place so m_gaps stays ascending for isGap's binary search and
    // the constructor's use of last().
    m_gaps.insert(std::lower_bound(m_gaps.begin(), m_gaps.end(), seq) - m_gaps.begin(), seq);
    changed();
    return anchor;
}

void FamilyTable::restoreGap(qint64 seq, std::optional<qint64> anchor) {
    // Expects seq and anchor exactly as removeRecord returned them.
    m_gaps.removeOne(seq);
    if (anchor)
        m_inserted.insert(seq, *anchor);
    changed();
}

FamilyTable::Insertion FamilyTable::insertionAt(int number) const {
    // When the slot now holding record number is a plain one, the new record goes just before it
    // and nothing moves.
    const qint64 at = seqOf(number);
    const auto inserted = m_inserted.constFind(at);
    if (inserted == m_inserted.cend())
        return {m_highestSeq + 1, at, {}};
    // Before a record inserted earlier: it and those after it at its anchor move up.
    Insertion insertion{m_highestSeq + 1, *inserted, {}};
    const QList<Mark>& all = marks();
    // The scan starts at the found record's own +1 mark and runs through the later +1 marks at
    // that anchor, in sequence order; a second insert at record 2 in the marks() example gives
    // anchor 2 and moved [11].
    for (auto mark = std::lower_bound(all.cbegin(), all.cend(), std::tuple(insertion.anchor, -1, at), orderedBefore);
         mark != all.cend() && mark->position == insertion.anchor && mark->change > 0; ++mark)
        insertion.moved.append(mark->seq);
    return insertion;
}

void FamilyTable::addInsertion(qint64 seq, qint64 anchor) {
    m_inserted.insert(seq, anchor);
    m_highestSeq = std::max(m_highestSeq, seq);
    changed();
}

void FamilyTable::removeInsertion(qint64 seq) {
    m_inserted.remove(seq);
    changed();
}

// The marks are invalidated first because the gaps are emptied by the exchange; setGaps expects an
// ascending list.
QList<qint64> FamilyTable::takeGaps() {
    changed();
    return std::exchange(m_gaps, {});
}

void FamilyTable::setGaps(QList<qint64> gaps) {
    m_gaps = std::move(gaps);
    changed();
}
