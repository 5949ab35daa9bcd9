/*
 * Turns a vCard file into a plan of contacts, then writes that plan into the contacts table.
 * prepare parses the file and maps each card. It marks a card as a duplicate of an existing row
 * when the trimmed, case-folded surname and first name and the ISO birth date match.
 * decideDuplicates fills each duplicate's choice through a callback. apply then inserts, replaces
 * or skips each candidate between one begin and commit, writing pictures through recordOf. Picture
 * files written during apply are listed in a Written guard and are removed unless the commit is
 * reached.
 */
#include "contact_import.h"

#include "contact_card_map.h"
#include "contact_picture_files.h"
#include "vcard_reader.h"

#include "contacts/contact_rules.h"
#include "contacts/contact_tables.h"
#include "core/app_error.h"
#include "core/record_table_batch.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// The parts are trimmed, case-folded and kept apart by a separator character. So "Lee " with
// "anne" and "LEE" with "Anne" give one key for the same birth date. A missing birth date gives an
// empty date part, so such contacts match on their names alone.
QString duplicateKey(const QString& surname, const QString& firstName, const QDate& birthDate) {
    return surname.trimmed().toCaseFolded() + QChar(0x1f) + firstName.trimmed().toCaseFolded() + QChar(0x1f) +
           birthDate.toString(Qt::ISODate);
}

// Builds the same key from a mapped card, so the file's cards compare against the table's records.
QString duplicateKey(const ContactCard& contact) {
    return duplicateKey(contact.text(QStringLiteral("SurName")), contact.text(QStringLiteral("FirstName")),
                        contact.fields.value(QStringLiteral("BirthDate")).toDate());
}

} // namespace

int ContactImportPlan::duplicateCount() const {
    return int(std::count_if(candidates.begin(), candidates.end(),
                             [](const ImportCandidate& c) { return c.duplicateOf != 0; }));
}

QString ContactImportSummary::text() const {
    QString result = QStringLiteral("%1 contact(s) added, %2 replaced, %3 skipped.").arg(added).arg(replaced).arg(skipped);
    if (!remarks.isEmpty())
        result += QStringLiteral("\nNot kept as it was:\n") + remarks.join(QLatin1Char('\n'));
    return result;
}

namespace ContactImport {

std::vector<QVariant> recordOf(const RecordTableBatch& contacts, const ContactCard& contact, const QString& dataDir,
                               QSet<QString>& takenNames, ContactPictureFiles::Written& pictures) {
    std::vector<QVariant> record = contacts.blankRecord();
    // Each card field goes to the column of the same name. Columns the card has no field for keep
    // the blank record's values.
    for (auto it = contact.fields.constBegin(); it != contact.fields.constEnd(); ++it)
        record[size_t(contacts.fieldIndex(it.key()))] = it.value();
    // Only a card that carries picture bytes gets a file, and its Picture column then holds that
    // file's path.
    if (!contact.picture.isEmpty()) {
        const QString path = ContactPictureFiles::freePath(dataDir, contact, takenNames);
        ContactPictureFiles::write(path, contact.picture);
        pictures.add(path);
        record[size_t(contacts.fieldIndex(QStringLiteral("Picture")))] = path;
    }
    return record;
}

ContactImportPlan prepare(const QString& filePath, const QString& dataDir, const Progress& progress) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("\"%1\" cannot be read: %2").arg(filePath, file.errorString()));
    const QByteArray data = file.readAll();
    const auto report = [&progress](int permille) {
        if (progress)
            progress(permille);
    };
    // Parsing fills the first half of the progress range (0 to 500); mapping the cards fills the
    // second half.
    const std::vector<VCard> cards = VCardReader::read(data, filePath, [&report](int permille) { report(permille / 2); });

    RecordTableBatch contacts(dataDir, ContactTables::contactsFile);
    QHash<QString, qint64> existing;
    const int surname = contacts.fieldIndex(QStringLiteral("SurName"));
    const int firstName = contacts.fieldIndex(QStringLiteral("FirstName"));
    const int birthDate = contacts.fieldIndex(QStringLiteral("BirthDate"));
    // Maps each existing key to its row. When two rows share a key, the one read later replaces
    // the earlier one, so a duplicate points to a single row.
    contacts.forEachRecord([&](qint64 rowId, const std::vector<QVariant>& record) {
        existing.insert(duplicateKey(record[size_t(surname)].toString(), record[size_t(firstName)].toString(),
                                     record[size_t(birthDate)].toDate()),
                        rowId);
    });

    ContactImportPlan plan;
    plan.filePath = filePath;
    plan.candidates.reserve(cards.size());
    for (size_t i = 0; i < cards.size(); ++i) {
        ImportCandidate candidate;
        candidate.contact = ContactCardMap::fromCard(cards[i], contacts.schema());
        candidate.cardNumber = int(i) + 1;
        const auto found = existing.constFind(duplicateKey(candidate.contact));
        if (found != existing.constEnd())
            candidate.duplicateOf = *found;
        plan.candidates.push_back(std::move(candidate));
        // Progress comes every 256 cards: card 256 of 1024 gives 500 + 125 = 625.
        if (i % 256 == 0)
            report(500 + int(i * 500 / cards.size()));
    }
    report(1000);
    return plan;
}

void decideDuplicates(ContactImportPlan& plan, const std::function<DuplicateAnswer(const ImportCandidate&)>& ask) {
    // Once an answer comes with forAll set, the remaining duplicates take that choice without
    // asking. Candidates that are not duplicates keep their default KeepBoth.
    std::optional<DuplicateChoice> forAll;
    for (ImportCandidate& candidate : plan.candidates) {
        if (!candidate.duplicateOf)
            continue;
        if (!forAll) {
            const DuplicateAnswer answer = ask(candidate);
            candidate.choice = answer.choice;
            if (answer.forAll)
                forAll = answer.choice;
        } else {
            candidate.choice = *forAll;
        }
    }
}

ContactImportSummary apply(const ContactImportPlan& plan, const QString& dataDir, const Progress& progress) {
    RecordTableBatch contacts(dataDir, ContactTables::contactsFile);
    ContactImportSummary summary;
    ContactPictureFiles::Written pictures;
    QSet<QString> takenNames;
    // Every insert and update goes into the one transaction opened here and closed by commit
    // below.
    contacts.begin();
    const size_t total = plan.candidates.size();
    for (size_t i = 0; i < total; ++i) {
        const ImportCandidate& candidate = plan.candidates[i];
        const bool duplicate = candidate.duplicateOf != 0;
        // KeepBoth falls through to an insert, just like a candidate that is not a duplicate.
        if (duplicate && candidate.choice == DuplicateChoice::Skip) {
            ++summary.skipped;
            continue;
        }
        // The picture file is written before its row. If a later step throws, `pictures` goes out
        // of scope still armed and removes the file.
        const std::vector<QVariant> record = recordOf(contacts, candidate.contact, dataDir, takenNames, pictures);
        if (duplicate && candidate.choice == DuplicateChoice::Replace) {
            contacts.update(candidate.duplicateOf, record);
            ++summary.replaced;
        } else {
            contacts.insert(record);
            ++summary.added;
        }
        // Remarks are collected only for candidates that were written, each prefixed with the
        // card's 1-based number and display name.
        for (const QString& remark : candidate.contact.remarks)
            summary.remarks << QStringLiteral("Card %1, %2: %3")
                                   .arg(candidate.cardNumber)
                                   .arg(candidate.contact.displayName(), remark);
        // The loop body runs only when total is at least one, so this division has a nonzero
        // divisor.
        if (progress && i % 256 == 0)
            progress(int(i * 1000 / total));
    }
    // commit comes before keep. If commit throws, the pictures are still listed and are removed on
    // unwinding.
    contacts.commit();
    pictures.keep();
    if (progress)
        progress(1000);
    return summary;
}

} // namespace ContactImport
