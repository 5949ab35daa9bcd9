#include "contact_import.h"

#include "contact_card_map.h"
#include "vcard_reader.h"

#include "contacts/contact_rules.h"
#include "contacts/contact_tables.h"
#include "core/app_error.h"
#include "core/private_files.h"
#include "core/record_table_batch.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace {

QString duplicateKey(const QString& surname, const QString& firstName, const QDate& birthDate) {
    return surname.trimmed().toCaseFolded() + QChar(0x1f) + firstName.trimmed().toCaseFolded() + QChar(0x1f) +
           birthDate.toString(Qt::ISODate);
}

QString duplicateKey(const ContactCard& contact) {
    return duplicateKey(contact.text(QStringLiteral("SurName")), contact.text(QStringLiteral("FirstName")),
                        contact.fields.value(QStringLiteral("BirthDate")).toDate());
}

// A name in the data folder that no file has and this import has not taken: the picture
// rules' name, numbered when it is taken, so no picture of another contact is overwritten.
QString freePicturePath(const QString& dataDir, const ContactCard& contact, QSet<QString>& taken) {
    const QString ruleName =
        ContactRules::pictureCopyPath(dataDir, contact.text(QStringLiteral("FirstName")),
                                      contact.text(QStringLiteral("SurName")), QLatin1Char('x') + contact.pictureSuffix);
    QString path = ruleName;
    const QString stem = ruleName.left(ruleName.size() - contact.pictureSuffix.size());
    for (int n = 2; QFileInfo::exists(path) || taken.contains(path); ++n)
        path = stem + QStringLiteral(" (%1)").arg(n) + contact.pictureSuffix;
    taken.insert(path);
    return path;
}

void writePicture(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrict(file) || file.write(bytes) != bytes.size() ||
        !file.commit())
        throw AppError(QStringLiteral("The picture \"%1\" cannot be written: %2").arg(path, file.errorString()));
}

// Removes the pictures written unless disarmed by a finished import.
class WrittenPictures {
public:
    ~WrittenPictures() {
        for (const QString& path : m_paths)
            QFile::remove(path);
    }
    void add(const QString& path) { m_paths << path; }
    void keep() { m_paths.clear(); }

private:
    QStringList m_paths;
};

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

ContactImportPlan prepare(const QString& filePath, const QString& dataDir, const Progress& progress) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("\"%1\" cannot be read: %2").arg(filePath, file.errorString()));
    const QByteArray data = file.readAll();
    const auto report = [&progress](int permille) {
        if (progress)
            progress(permille);
    };
    const std::vector<VCard> cards = VCardReader::read(data, filePath, [&report](int permille) { report(permille / 2); });

    RecordTableBatch contacts(dataDir, ContactTables::contactsFile);
    QHash<QString, qint64> existing;
    const int surname = contacts.fieldIndex(QStringLiteral("SurName"));
    const int firstName = contacts.fieldIndex(QStringLiteral("FirstName"));
    const int birthDate = contacts.fieldIndex(QStringLiteral("BirthDate"));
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
        if (i % 256 == 0)
            report(500 + int(i * 500 / cards.size()));
    }
    report(1000);
    return plan;
}

void decideDuplicates(ContactImportPlan& plan, const std::function<DuplicateAnswer(const ImportCandidate&)>& ask) {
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
    WrittenPictures pictures;
    QSet<QString> takenNames;
    contacts.begin();
    const size_t total = plan.candidates.size();
    for (size_t i = 0; i < total; ++i) {
        const ImportCandidate& candidate = plan.candidates[i];
        const bool duplicate = candidate.duplicateOf != 0;
        if (duplicate && candidate.choice == DuplicateChoice::Skip) {
            ++summary.skipped;
            continue;
        }
        std::vector<QVariant> record = contacts.blankRecord();
        for (auto it = candidate.contact.fields.constBegin(); it != candidate.contact.fields.constEnd(); ++it)
            record[size_t(contacts.fieldIndex(it.key()))] = it.value();
        if (!candidate.contact.picture.isEmpty()) {
            const QString path = freePicturePath(dataDir, candidate.contact, takenNames);
            writePicture(path, candidate.contact.picture);
            pictures.add(path);
            record[size_t(contacts.fieldIndex(QStringLiteral("Picture")))] = path;
        }
        if (duplicate && candidate.choice == DuplicateChoice::Replace) {
            contacts.update(candidate.duplicateOf, record);
            ++summary.replaced;
        } else {
            contacts.insert(record);
            ++summary.added;
        }
        for (const QString& remark : candidate.contact.remarks)
            summary.remarks << QStringLiteral("Card %1, %2: %3")
                                   .arg(candidate.cardNumber)
                                   .arg(candidate.contact.displayName(), remark);
        if (progress && i % 256 == 0)
            progress(int(i * 1000 / total));
    }
    contacts.commit();
    pictures.keep();
    if (progress)
        progress(1000);
    return summary;
}

} // namespace ContactImport
