/*
 * Rebuilds a damaged settings database by reading every row, gap and insertion still readable and
 * writing them to a new file beside it. The damaged file and its logs are then moved aside under a
 * timestamped name, and the new file is put in its place. Any failure throws an AppError through
 * fail. The returned report lists what was lost and whether a start-up password may be gone.
 */
#include "settings_recovery.h"

#include "app_error.h"
#include "settings_database.h"
#include "settings_family_table.h"
#include "settings_names.h"
#include "settings_store.h"

#include <QDateTime>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Log files live next to the database under its path plus these suffixes; they are moved with a
// damaged file and deleted before a fresh write.
const QStringList logSuffixes{u"-wal"_s, u"-journal"_s};

[[noreturn]] void fail(const QString& path, const QString& what) {
    throw AppError(u"Cannot open the settings database \"%1\": %2."_s.arg(path, what));
}

// Whether the name is a field of a family record (those are reported as whole records).
bool isFamilyField(const QString& folded) {
    for (const Family* family : Settings::Families) {
        for (const QString& prefix : family->fieldPrefixes) {
            // The name must be a prefix followed by a valid record number: "schedulename12"
            // matches, but "schedulename0" does not, since schedule events start at 1, and neither
            // does "schedulename012".
            if (folded.startsWith(prefix, Qt::CaseInsensitive) &&
                FamilyTable::recordNumber(QStringView(folded).mid(prefix.size()), family->firstNumber))
                return true;
        }
    }
    return false;
}

// Writes the rows into a fresh database at path, in one transaction.
void writeFresh(const QString& path, const RowScan& scan, const std::vector<FamilyGap>& gaps,
                const std::vector<FamilyInsertion>& insertions) {
    // The empty suffix first removes a leftover file at path itself, then its logs, so the fresh
    // database starts empty.
    for (const QString& suffix : QStringList{QString()} + logSuffixes)
        QFile::remove(path + suffix);
    SettingsDatabase fresh(path);
    fresh.prepareForWriting();
    bool written = fresh.begin(0);
    // The && chain stops writing at the first failed call; any failure rolls the transaction back
    // and throws with the database's last error.
    for (const StoredValue& row : scan.rows)
        written = written && fresh.put(row.key, row.folded, row.name, row.data);
    for (const FamilyGap& gap : gaps)
        written = written && fresh.addGap(gap.family, gap.seq);
    for (const FamilyInsertion& insertion : insertions)
        written = written && fresh.addInsertion(insertion.family, insertion.seq, insertion.anchor);
    if (!written || !fresh.commit(1)) {
        fresh.rollback(1);
        fail(path, fresh.lastError());
    }
}

// Moves the damaged file and its log aside; returns where the file went.
QString moveAside(const QString& path) {
    const QString base = path + u".corrupt-"_s + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString aside = base;
    // A second damaged copy within the same second gets "-2", then "-3", and so on, so no earlier
    // copy is overwritten.
    for (int n = 2; QFile::exists(aside); ++n)
        aside = base + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, aside))
        fail(path, u"it is damaged and could not be moved aside"_s);
    // The log belongs to the damaged file; the fresh file must not replay it.
    for (const QString& suffix : logSuffixes) {
        if (QFile::exists(path + suffix) && !QFile::rename(path + suffix, aside + suffix))
            fail(path, u"its log could not be moved aside"_s);
    }
    // The -shm file is deleted rather than moved with the copy.
    QFile::remove(path + u"-shm"_s);
    return aside;
}

} // namespace

SettingsLoadReport SettingsRecovery::rebuild(std::unique_ptr<SettingsDatabase>& damaged, const QString& path) {
    damaged->readDespiteDamage();
    const RowScan scan = damaged->scan(RowRange::all());
    // The families' numbering: their gaps and inserted records.
    bool gapsDamaged = false;
    bool insertionsDamaged = false;
    const std::vector<FamilyGap> gaps = damaged->allGaps(&gapsDamaged);
    const std::vector<FamilyInsertion> insertions = damaged->allInsertions(&insertionsDamaged);
    const bool numberingDamaged = gapsDamaged || insertionsDamaged;
    // The damaged database is closed, which also clears the caller's pointer, before its file is
    // moved aside.
    damaged.reset();

    SettingsLoadReport report;
    // A file with no readable rows is reported as a total loss; otherwise any damage to rows or
    // numbering gives one general line.
    if (scan.rows.empty() && scan.damaged)
        report.lost << u"all settings: the file could not be read as a settings file"_s;
    else if (scan.damaged || numberingDamaged)
        report.lost << u"the values in a damaged part of the file"_s;
    for (const QString& name : scan.unusable) {
        if (!isFamilyField(name.toCaseFolded()))
            report.lost << u"the value \"%1\" (it holds data of a kind the program never writes)"_s.arg(name);
    }
    // An unreadable start-up password, or its switch under the main toolbar, counts as a possible
    // password loss.
    const bool passwordUnreadable = std::any_of(scan.unusable.cbegin(), scan.unusable.cend(), [](const QString& name) {
        return name.compare(Settings::StartupPassword.name, Qt::CaseInsensitive) == 0 ||
               name.compare(Settings::FloatLeftX.name, Qt::CaseInsensitive) == 0;
    });
    if (scan.damaged || numberingDamaged || passwordUnreadable)
        report.password = SettingsLoadReport::Password::MaybeLost;

    // The new file is complete before the damaged one leaves path, so if writeFresh throws, the
    // damaged file is still in place.
    const QString rebuilt = path + u".rebuilt"_s;
    writeFresh(rebuilt, scan, gaps, insertions);
    report.damagedCopy = moveAside(path);
    if (!QFile::rename(rebuilt, path))
        fail(path, u"the recovered file could not be put in its place"_s);
    return report;
}
