#include "settings_family_table.h"

#include <algorithm>

FamilyTable::FamilyTable(const Family& family, QList<qint64> gaps)
    : m_family(family)
    , m_gaps(std::move(gaps)) {}

std::optional<int> FamilyTable::recordNumber(QStringView suffix, int firstNumber) {
    constexpr qsizetype maxDigits = 9; // every such number fits an int
    if (suffix.isEmpty() || suffix.size() > maxDigits || (suffix.size() > 1 && suffix.front() == u'0'))
        return std::nullopt;
    int number = 0;
    for (const QChar digit : suffix) {
        if (digit < u'0' || digit > u'9')
            return std::nullopt;
        number = number * 10 + (digit.unicode() - u'0');
    }
    return number >= firstNumber ? std::optional(number) : std::nullopt;
}

qint64 FamilyTable::seqOf(int number) const {
    // Walking up from the number, each gap at or below the walk pushes it one further; gap i
    // is passed exactly when gaps[i] - i <= number, a test that only turns from true to false
    // along the ascending gaps, so the passed ones are found by a binary search.
    qsizetype low = 0;
    qsizetype high = m_gaps.size();
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (m_gaps.at(middle) - middle <= number)
            low = middle + 1;
        else
            high = middle;
    }
    return qint64(number) + low;
}

int FamilyTable::numberOf(qint64 seq) const {
    const auto below = std::lower_bound(m_gaps.cbegin(), m_gaps.cend(), seq) - m_gaps.cbegin();
    return int(seq - below);
}

bool FamilyTable::isGap(qint64 seq) const {
    return std::binary_search(m_gaps.cbegin(), m_gaps.cend(), seq);
}

const StoredData* FamilyTable::field(qint64 seq, int field) const {
    const auto it = m_records.constFind(seq);
    if (it == m_records.constEnd() || !it->at(field))
        return nullptr;
    return &*it->at(field);
}

std::optional<StoredData> FamilyTable::take(qint64 seq, int field) {
    const auto it = m_records.find(seq);
    if (it == m_records.end())
        return std::nullopt;
    std::optional<StoredData> data = std::exchange((*it)[field], std::nullopt);
    if (std::none_of(it->cbegin(), it->cend(), [](const auto& value) { return value.has_value(); }))
        m_records.erase(it);
    return data;
}

void FamilyTable::set(qint64 seq, int field, std::optional<StoredData> data) {
    if (!data) {
        take(seq, field);
        return;
    }
    Record& record = m_records[seq];
    record.resize(m_family.fieldPrefixes.size());
    record[field] = std::move(data);
}

int FamilyTable::lastNumber() const {
    if (m_records.isEmpty())
        return m_family.firstNumber - 1;
    const QList<qint64> seqs = m_records.keys();
    return numberOf(*std::max_element(seqs.cbegin(), seqs.cend()));
}

void FamilyTable::removeRecord(qint64 seq) {
    m_records.remove(seq);
    m_gaps.insert(std::lower_bound(m_gaps.begin(), m_gaps.end(), seq) - m_gaps.begin(), seq);
}

void FamilyTable::restoreGap(qint64 seq) {
    m_gaps.removeOne(seq);
}
