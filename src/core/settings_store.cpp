/*
 * Keeps the settings file's plain rows in memory, one hash per key by case-folded name, and loads
 * each numbered family's fields into a FamilyTable the first time that family is touched. Family
 * fields are stored under sequence numbers rather than the numbers the user sees; gap and
 * insertion rows in the file map one onto the other, so deleting or inserting a record renames
 * nothing after it. Each write goes to the database first and then to memory, and while a
 * transaction is open every memory change leaves an undo step that a rollback replays. Opening a
 * file that looks damaged rebuilds it through SettingsRecovery, and the constructor then repairs
 * the families.
 */
#include "settings_store.h"

#include "app_error.h"
#include "date_text.h"
#include "settings_database.h"
#include "settings_family_table.h"
#include "settings_names.h"
#include "settings_recovery.h"

#include <QHash>
#include <QLoggingCategory>
#include <QtEndian>
#include <array>
#include <bit>
#include <functional>
#include <optional>

Q_LOGGING_CATEGORY(lcSettings, "quillory.settings")

namespace {

// The three raisers carry the name the caller asked for, not the stored spelling.
[[noreturn]] void failGet(const QString& name) {
    throw AppError(QStringLiteral("Failed to get data for '%1'").arg(name));
}

[[noreturn]] void failType(const QString& name) {
    throw AppError(QStringLiteral("Invalid data type for '%1'").arg(name));
}

[[noreturn]] void failSet(const QString& name) {
    throw AppError(QStringLiteral("Failed to set data for '%1'").arg(name));
}

// The size the registry reports for the data: text with its terminator in UTF-16.
qsizetype storedSize(const StoredData& data) {
    // For example, "abc" counts as (3 + 1) * 2 = 8 bytes.
    if (const auto* text = std::get_if<QString>(&data))
        return (text->size() + 1) * qsizetype(sizeof(char16_t));
    if (std::holds_alternative<qint32>(data))
        return qsizetype(sizeof(qint32));
    return std::get<QByteArray>(data).size();
}

// Data of another type than asked: too long for the reader's buffer is a failed read,
// otherwise a wrong type.
[[noreturn]] void failMismatch(const QString& name, const StoredData& data, qsizetype wantedSize) {
    // For example, a date read (8 bytes wanted) that meets the text "abc" (8) fails as a wrong
    // type, while "abcd" (10) fails as a failed read.
    if (storedSize(data) > wantedSize)
        failGet(name);
    failType(name);
}

QByteArray dateBytes(const QDate& date) {
    // The day number's double bits are written little-endian, so the eight bytes are the same on
    // every host.
    const quint64 bits = qToLittleEndian(std::bit_cast<quint64>(DateText::dayNumber(date)));
    return QByteArray(reinterpret_cast<const char*>(&bits), sizeof bits);
}

std::optional<QDate> dateFromBytes(const QByteArray& bytes) {
    // The caller has already checked that there are exactly eight bytes. A day number that gives
    // no date comes back as nullopt.
    return DateText::fromDayNumber(std::bit_cast<double>(qFromLittleEndian<quint64>(bytes.constData())));
}

// The family's name in the table of gaps.
QString familyId(const Family& family) {
    // This id keys the family's rows in the gap and insertion tables.
    return family.count.name.toCaseFolded();
}

// A field of a family record as the file names it: by the record's sequence number.
QString storedFieldName(const Family& family, int field, qint64 seq) {
    // With seq 7, the name is the prefix followed by "7", even when the record shows as a lower
    // number.
    return family.fieldPrefixes.at(field) + QString::number(seq);
}

} // namespace

struct SettingsStore::Impl {
    // Holds the name as first stored, so later writes in another case keep the original spelling.
    struct Entry {
        QString name;
        StoredData data;
    };
    using Values = QHash<QString, Entry>; // by folded name
    // A name parsed as a family field. `number` is the number the user sees; seqOf turns it into a
    // sequence number.
    struct FieldName {
        int family; // index in Settings::Families
        int field;
        int number;
    };

    // Nothing is written before the file passes both checks. prepareForWriting runs only after the
    // file, or its rebuilt replacement, scans whole.
    explicit Impl(const QString& path)
        : families(Settings::Families.size()) {
        db = std::make_unique<SettingsDatabase>(path);
        // Stays empty when the file already fails looksSound, and the rebuild branch is then
        // taken.
        RowScan plain;
        if (db->looksSound())
            plain = scanPlainRows();
        if (!db->looksSound() || !plain.isWhole()) {
            // rebuild closes `db`, so the file has to be opened again on the next line.
            report = SettingsRecovery::rebuild(db, path);
            db = std::make_unique<SettingsDatabase>(path);
            plain = scanPlainRows();
            if (!db->looksSound() || !plain.isWhole())
                throw AppError(
                    QStringLiteral("Cannot open the settings database \"%1\": it could not be rebuilt.").arg(path));
        }
        db->prepareForWriting();
        for (StoredValue& row : plain.rows)
            values(row.key).insert(row.folded, {std::move(row.name), std::move(row.data)});
    }

    Values& values(SettingsKey key) { return cache[size_t(key)]; }

    // Everything but the families' fields, which are read when their family is first used.
    RowScan scanPlainRows() const {
        std::vector<RowRange> familyRanges;
        for (const Family* family : Settings::Families) {
            for (const QString& prefix : family->fieldPrefixes)
                familyRanges.push_back(RowRange::prefixed(SettingsKey::Main, prefix.toCaseFolded()));
        }
        std::sort(familyRanges.begin(), familyRanges.end(),
                  [](const RowRange& a, const RowRange& b) { return a.fromFolded < b.fromFolded; });
        RowScan plain;
        RowRange between = RowRange::all();
        const auto take = [&](const RowRange& range) {
            RowScan part = db->scan(range);
            std::move(part.rows.begin(), part.rows.end(), std::back_inserter(plain.rows));
            // Counts and damage from every stretch are merged, so isWhole speaks for the whole
            // scan.
            plain.unusable += part.unusable;
            plain.damaged = plain.damaged || part.damaged;
        };
        const RowRange all = RowRange::all();
        for (const RowRange& family : familyRanges) {
            take({between.fromKey, between.fromFolded, family.fromKey, family.fromFolded});
            between = {family.toKey, family.toFolded, all.toKey, all.toFolded};
        }
        take(between);
        return plain;
    }

    // The family whose fields' names the folded name begins with; -1 for none.
    static int familyOfName(SettingsKey key, const QString& folded, int* field = nullptr) {
        if (key != SettingsKey::Main)
            return -1;
        for (size_t family = 0; family < Settings::Families.size(); ++family) {
            const QStringList& prefixes = Settings::Families[family]->fieldPrefixes;
            for (int i = 0; i < prefixes.size(); ++i) {
                if (folded.startsWith(prefixes.at(i), Qt::CaseInsensitive)) {
                    if (field)
                        *field = i;
                    return int(family);
                }
            }
        }
        return -1;
    }

    // A name whose text after the prefix is no record number returns nullopt and is handled as a
    // plain value.
    static std::optional<FieldName> familyField(SettingsKey key, const QString& folded) {
        int field = 0;
        const int family = familyOfName(key, folded, &field);
        if (family < 0)
            return std::nullopt;
        const Family& def = *Settings::Families[size_t(family)];
        const std::optional<int> number =
            FamilyTable::recordNumber(QStringView(folded).mid(def.fieldPrefixes.at(field).size()), def.firstNumber);
        if (!number)
            return std::nullopt;
        return FieldName{family, field, *number};
    }

    // The family's records, read from the file the first time they are needed.
    FamilyTable& family(int index) {
        std::optional<FamilyTable>& table = families[size_t(index)];
        if (table)
            return *table;
        const Family& def = *Settings::Families[size_t(index)];
        bool gapsDamaged = false;
        bool insertionsDamaged = false;
        const QString id = familyId(def);
        QHash<qint64, qint64> insertions;
        for (const FamilyInsertion& insertion : db->allInsertions(&insertionsDamaged, &id))
            insertions.insert(insertion.seq, insertion.anchor);
        // Gaps and insertions must be in the table before the rows, because isGap decides which
        // rows to keep.
        table.emplace(def, db->gaps(id, &gapsDamaged), std::move(insertions));
        bool damaged = gapsDamaged || insertionsDamaged;
        for (int field = 0; field < def.fieldPrefixes.size(); ++field) {
            const QString prefix = def.fieldPrefixes.at(field).toCaseFolded();
            RowScan scan = db->scan(RowRange::prefixed(SettingsKey::Main, prefix));
            damaged = damaged || !scan.isWhole();
            for (StoredValue& row : scan.rows) {
                const std::optional<int> seq =
                    FamilyTable::recordNumber(QStringView(row.folded).mid(prefix.size()), def.firstNumber);
                // These rows sit in a family's range but name no record. They went to no cache in
                // the plain scan and land there now.
                if (!seq)
                    values(row.key).insert(row.folded, {std::move(row.name), std::move(row.data)});
                else if (!table->isGap(*seq)) // a row left in a gap belongs to no record
                    table->set(*seq, field, std::move(row.data));
            }
        }
        // Damage is logged and reported, but the table keeps whatever could be read.
        if (damaged)
            noteDamage(def.count.name);
        return *table;
    }

    // A read met damage: the family keeps what could be read, and the next open checks the
    // file and recovers it, telling the user what was lost.
    void noteDamage(const QString& what) {
        qCWarning(lcSettings) << "part of the settings database is damaged:" << what;
        if (levels.empty())
            db->requestCheck();
        else
            checkPending = true;
    }

    // Returns a pointer into memory that is valid only until the next change to that table.
    const StoredData* find(SettingsKey key, const QString& name) {
        const QString folded = name.toCaseFolded();
        if (const std::optional<FieldName> field = familyField(key, folded)) {
            const FamilyTable& table = family(field->family);
            return table.field(table.seqOf(field->number), field->field);
        }
        // Rows in a family's range that are no fields reach the cache only when that family loads.
        if (const int index = familyOfName(key, folded); index >= 0)
            family(index); // its range may hold other names too
        const Values& table = values(key);
        const auto it = table.constFind(folded);
        return it == table.constEnd() ? nullptr : &it->data;
    }

    // Keeps how to undo a change while a transaction is open.
    void remember(std::function<void()> undoStep) {
        if (!levels.empty())
            undo.push_back(std::move(undoStep));
    }

    // Steps run newest first, so later changes are undone before earlier ones.
    void undoTo(size_t mark) {
        for (; undo.size() > mark; undo.pop_back())
            undo.back()();
    }

    // Writing a value equal to the stored one does nothing: no database write, no undo step, and
    // lastWritten stays as it was. The database is written before memory, so a failed write leaves
    // the cache as it was.
    void put(SettingsKey key, const QString& name, StoredData data) {
        const QString folded = name.toCaseFolded();
        if (const std::optional<FieldName> field = familyField(key, folded)) {
            FamilyTable& table = family(field->family);
            const qint64 seq = table.seqOf(field->number);
            const StoredData* existing = table.field(seq, field->field);
            if (existing && *existing == data)
                return;
            const QString stored = storedFieldName(table.family(), field->field, seq);
            if (!db->put(key, stored.toCaseFolded(), stored, data))
                failWrite(name);
            std::optional<StoredData> previous = existing ? std::optional(*existing) : std::nullopt;
            // The lambda holds `table` by reference, which works because the FamilyTable lives as
            // long as the store.
            remember([&table, seq, f = field->field, previous] { table.set(seq, f, previous); });
            table.set(seq, field->field, std::move(data));
        } else {
            // This call loads the family whose range the name falls in, so an existing row there
            // is found before the comparison.
            find(key, name);
            Values& table = values(key);
            const auto it = table.constFind(folded);
            if (it != table.constEnd() && it->data == data)
                return;
            // An existing entry keeps its spelling. Writing "foo" over "Foo" leaves the stored
            // name "Foo".
            const QString storedName = it != table.constEnd() ? it->name : name;
            if (!db->put(key, folded, storedName, data))
                failWrite(name);
            rememberPlain(key, folded);
            table.insert(folded, {storedName, std::move(data)});
        }
        lastWritten = name;
    }

    // Removing a missing value does nothing and leaves lastWritten as it was.
    void remove(SettingsKey key, const QString& name) {
        const QString folded = name.toCaseFolded();
        if (const std::optional<FieldName> field = familyField(key, folded)) {
            FamilyTable& table = family(field->family);
            const qint64 seq = table.seqOf(field->number);
            if (!table.field(seq, field->field))
                return;
            if (!db->remove(key, storedFieldName(table.family(), field->field, seq).toCaseFolded()))
                failWrite(name);
            std::optional<StoredData> previous = table.take(seq, field->field);
            remember([&table, seq, f = field->field, previous] { table.set(seq, f, previous); });
        } else {
            if (!find(key, name))
                return;
            if (!db->remove(key, folded))
                failWrite(name);
            rememberPlain(key, folded);
            values(key).remove(folded);
        }
        lastWritten = name;
    }

    // Has to be called before the cache changes, so that the previous entry, or its absence, is
    // what gets captured.
    void rememberPlain(SettingsKey key, const QString& folded) {
        const Values& table = values(key);
        const auto it = table.constFind(folded);
        std::optional<Entry> previous = it == table.constEnd() ? std::nullopt : std::optional(*it);
        remember([this, key, folded, previous] {
            if (previous)
                values(key).insert(folded, *previous);
            else
                values(key).remove(folded);
        });
    }

    // Deletes the record's fields and adds a gap at its sequence number, so later records show one
    // number lower without being renamed. The caller lowers the count.
    void removeRecord(int index, int number) {
        FamilyTable& table = family(index);
        const Family& def = table.family();
        const qint64 seq = table.seqOf(number);
        QList<std::optional<StoredData>> previous;
        for (int field = 0; field < def.fieldPrefixes.size(); ++field) {
            const QString stored = storedFieldName(def, field, seq);
            if (table.field(seq, field) && !db->remove(SettingsKey::Main, stored.toCaseFolded()))
                failWrite(def.fieldPrefixes.at(field) + QString::number(number));
            previous << table.take(seq, field);
        }
        if (!db->addGap(familyId(def), seq))
            failWrite(def.count.name);
        const std::optional<qint64> anchor = table.removeRecord(seq);
        // The undo step is registered before the insertion row is removed, so a failure there
        // still restores the record when the transaction rolls back.
        remember([&table, seq, anchor, previous] {
            table.restoreGap(seq, anchor);
            for (int field = 0; field < previous.size(); ++field)
                table.set(seq, field, previous.at(field));
        });
        if (anchor && !db->removeInsertion(familyId(def), seq))
            failWrite(def.count.name);
        // Once no record is left, the table's gaps are taken out and the file's gap rows cleared,
        // so numbering starts afresh.
        if (table.isEmpty()) {
            // Numbering starts afresh: the gaps are no longer needed.
            if (!db->clearGaps(familyId(def)))
                failWrite(def.count.name);
            remember([&table, gaps = table.takeGaps()] { table.setGaps(gaps); });
        }
    }

    // A new empty record `number` of the family; it and the records after it answer to one
    // number more. Only records inserted earlier at the same place are rewritten.
    void insertRecord(int index, int number) {
        FamilyTable& table = family(index);
        const Family& def = table.family();
        const FamilyTable::Insertion insertion = table.insertionAt(number);
        qint64 to = insertion.seq;
        for (auto from = insertion.moved.crbegin(); from != insertion.moved.crend(); ++from) {
            moveRecord(table, *from, to);
            to = *from;
        }
        if (!db->addInsertion(familyId(def), insertion.seq, insertion.anchor))
            failWrite(def.count.name);
        table.addInsertion(insertion.seq, insertion.anchor);
        remember([&table, seq = insertion.seq] { table.removeInsertion(seq); });
    }

    // Moves a record's fields to a sequence number that holds none.
    void moveRecord(FamilyTable& table, qint64 from, qint64 to) {
        const Family& def = table.family();
        for (int field = 0; field < def.fieldPrefixes.size(); ++field) {
            if (!table.field(from, field))
                continue;
            const QString stored = storedFieldName(def, field, to);
            if (!db->rename(SettingsKey::Main, storedFieldName(def, field, from).toCaseFolded(), stored.toCaseFolded(),
                            stored))
                failWrite(def.fieldPrefixes.at(field) + QString::number(table.numberOf(from)));
            table.set(to, field, table.take(from, field));
            remember([&table, from, to, field] { table.set(from, field, table.take(to, field)); });
        }
    }

    // Logs the database's error and raises the set failure under the caller's name.
    [[noreturn]] void failWrite(const QString& name) const {
        qCWarning(lcSettings) << "writing a setting failed:" << db->lastError();
        failSet(name);
    }

    // Unlike text, a missing integer raises. A value of another type fails according to its size
    // against four bytes.
    qint32 readInteger(SettingsKey key, const QString& name) {
        const StoredData* data = find(key, name);
        if (!data)
            failGet(name);
        if (const auto* number = std::get_if<qint32>(data))
            return *number;
        failMismatch(name, *data, sizeof(qint32));
    }

    std::unique_ptr<SettingsDatabase> db;
    // Indexed by SettingsKey's underlying value.
    std::array<Values, 3> cache; // by key
    std::vector<std::optional<FamilyTable>> families; // as Settings::Families lists them
    // Undo steps in the order the changes were made. The log is cleared when the outermost
    // transaction ends.
    std::vector<std::function<void()>> undo;
    std::vector<size_t> levels; // the undo log's length when each open transaction began
    // True while full sync is turned off for an outermost deferred transaction.
    bool deferredSync = false;
    bool checkPending = false;
    // The name used in the error raised when a commit fails.
    QString lastWritten;
    SettingsLoadReport report;
};

// m_report is declared after `d`, so it is copied from the report that Impl filled in. Only the
// copy is updated by the repair.
SettingsStore::SettingsStore(const QString& databasePath)
    : d(std::make_unique<Impl>(databasePath))
    , m_report(d->report) {
    if (m_report.isEmpty())
        return;
    qCWarning(lcSettings) << "the settings database was damaged; kept aside as" << m_report.damagedCopy;
    repairAfterRecovery();
}

SettingsStore::~SettingsStore() = default;

// A value of another type always fails as a wrong type here, whatever its size.
QString SettingsStore::read(const StringValue& value) const {
    const StoredData* data = d->find(value.key, value.name);
    if (!data)
        return {};
    if (const auto* text = std::get_if<QString>(data))
        return *text;
    failType(value.name);
}

// Any nonzero integer reads as true.
bool SettingsStore::read(const BoolValue& value) const {
    return d->readInteger(value.key, value.name) != 0;
}

int SettingsStore::read(const IntValue& value) const {
    return d->readInteger(value.key, value.name);
}

QDate SettingsStore::read(const DateValue& value) const {
    constexpr qsizetype dateSize = sizeof(double);
    const StoredData* data = d->find(value.key, value.name);
    if (!data)
        failGet(value.name);
    const auto* bytes = std::get_if<QByteArray>(data);
    // For example, a stored 4-byte integer is not larger than 8, so it fails as a wrong type.
    if (!bytes || bytes->size() != dateSize)
        failMismatch(value.name, *data, dateSize);
    const std::optional<QDate> date = dateFromBytes(*bytes);
    if (!date)
        failType(value.name);
    return *date;
}

void SettingsStore::write(const StringValue& value, const QString& data) {
    d->put(value.key, value.name, data);
}

void SettingsStore::write(const BoolValue& value, bool data) {
    d->put(value.key, value.name, qint32(data ? 1 : 0));
}

void SettingsStore::write(const IntValue& value, int data) {
    d->put(value.key, value.name, qint32(data));
}

void SettingsStore::write(const DateValue& value, const QDate& data) {
    // An invalid date is refused before anything is written.
    if (!data.isValid())
        failSet(value.name);
    d->put(value.key, value.name, dateBytes(data));
}

bool SettingsStore::exists(SettingsKey key, const QString& name) const {
    return d->find(key, name) != nullptr;
}

void SettingsStore::remove(SettingsKey key, const QString& name) {
    d->remove(key, name);
}

// A rename between names that differ only in case finds newName and does nothing.
void SettingsStore::rename(SettingsKey key, const QString& oldName, const QString& newName) {
    const StoredData* data = d->find(key, oldName);
    if (!data || d->find(key, newName))
        return;
    // The value is copied first because put may change the table the pointer points into.
    const StoredData moved = *data;
    transaction([&] {
        d->put(key, newName, moved);
        d->remove(key, oldName);
    });
}

namespace {
// The family's place in Settings::Families; -1 for a family not listed there.
int familyIndex(const Family& family) {
    // Families are matched by their count name, ignoring case, not by address.
    const auto known = std::find_if(Settings::Families.cbegin(), Settings::Families.cend(), [&](const Family* f) {
        return f->count.name.compare(family.count.name, Qt::CaseInsensitive) == 0;
    });
    return known == Settings::Families.cend() ? -1 : int(known - Settings::Families.cbegin());
}

// A family not listed cannot be changed.
int changeableFamily(const Family& family) {
    const int index = familyIndex(family);
    if (index < 0)
        failSet(family.count.name);
    return index;
}
} // namespace

// The count and the removal share one transaction. A count that is missing or not an integer
// raises before anything changes.
void SettingsStore::deleteFamilyRecord(const Family& family, int number) {
    const int index = changeableFamily(family);
    transaction([&] {
        const int count = read(family.count);
        // For example, with firstNumber 1 and count 3, only 1 to 3 are accepted.
        if (number < family.firstNumber || number >= family.firstNumber + count)
            failGet(family.fieldPrefixes.value(0) + QString::number(number));
        d->removeRecord(index, number);
        write(family.count, count - 1);
    });
}

// With firstNumber 0 and count 2, numbers 0 to 2 are accepted. 2 shifts nothing and only clears
// fields stored under that number.
void SettingsStore::insertFamilyRecord(const Family& family, int number) {
    const int index = changeableFamily(family);
    transaction([&] {
        const int count = read(family.count);
        const int end = family.firstNumber + count;
        if (number < family.firstNumber || number > end)
            failSet(family.fieldPrefixes.value(0) + QString::number(number));
        if (number < end) {
            d->insertRecord(index, number);
        } else {
            // Past the last record nothing moves; a value left there by an earlier fault goes.
            for (const QString& prefix : family.fieldPrefixes)
                remove(SettingsKey::Main, prefix + QString::number(number));
        }
        write(family.count, count + 1);
    });
}

// A family that isn't listed answers firstNumber - 1 without loading anything.
int SettingsStore::lastRecordNumber(const Family& family) const {
    const int index = familyIndex(family);
    return index < 0 ? family.firstNumber - 1 : d->family(index).lastNumber();
}

// `depth` counts the transactions already open, so only the outermost transaction's sync takes
// effect.
void SettingsStore::begin(Sync sync) {
    const int depth = int(d->levels.size());
    if (depth == 0 && sync == Sync::Deferred) {
        d->db->setFullSync(false);
        d->deferredSync = true;
    }
    // On failure the level is not pushed yet. endTransaction then restores full sync when this
    // would have been the outermost transaction.
    if (!d->db->begin(depth)) {
        qCWarning(lcSettings) << "starting a settings transaction failed:" << d->db->lastError();
        const QString reason = d->db->lastError();
        endTransaction();
        throw AppError(QStringLiteral("The settings cannot be written: %1.").arg(reason));
    }
    // Records the undo log's length as this level's rollback mark.
    d->levels.push_back(d->undo.size());
}

void SettingsStore::commit() {
    // A failed commit rolls this level back, which pops it, and then raises with the name of the
    // last value written.
    if (!d->db->commit(int(d->levels.size()))) {
        qCWarning(lcSettings) << "committing settings failed:" << d->db->lastError();
        const QString name = d->lastWritten;
        rollback();
        failSet(name);
    }
    d->levels.pop_back();
    endTransaction();
}

void SettingsStore::rollback() {
    // Undoes both the database and memory changes down to this level's mark.
    d->db->rollback(int(d->levels.size()));
    d->undoTo(d->levels.back());
    d->levels.pop_back();
    endTransaction();
}

// Acts only once the outermost transaction has ended, and then also requests any check that damage
// deferred.
void SettingsStore::endTransaction() {
    if (!d->levels.empty())
        return;
    d->undo.clear();
    if (d->deferredSync) {
        d->db->setFullSync(true);
        d->deferredSync = false;
    }
    if (d->checkPending) {
        d->db->requestCheck();
        d->checkPending = false;
    }
}
