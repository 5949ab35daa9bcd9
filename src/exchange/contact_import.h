#pragma once

#include "contact_card.h"
#include "contact_picture_files.h"

#include <QSet>
#include <QVariant>

#include <functional>

class RecordTableBatch;
#include <vector>

// Importing a vCard file into Contacts.dat in two steps: prepare() reads and maps every card
// and finds the contacts already there with the same name and birth date, changing nothing;
// after the duplicates are decided, apply() writes everything in one transaction.
enum class DuplicateChoice { Skip, Replace, KeepBoth };

struct ImportCandidate {
    ContactCard contact;
    int cardNumber = 0;       // 1-based, in the file
    qint64 duplicateOf = 0;   // row of the contact with the same name and birth date; 0: none
    DuplicateChoice choice = DuplicateChoice::KeepBoth;
};

struct ContactImportPlan {
    QString filePath;
    std::vector<ImportCandidate> candidates;
    int duplicateCount() const;
};

struct ContactImportSummary {
    int added = 0;
    int replaced = 0;
    int skipped = 0;
    QStringList remarks; // "Card 2, Anne Lee: ..." for what was not kept
    QString text() const;
};

// The answer to "a contact with this name and birth date exists": a choice, for this
// contact alone or for every duplicate still to come.
struct DuplicateAnswer {
    DuplicateChoice choice = DuplicateChoice::Skip;
    bool forAll = false;
};

namespace ContactImport {

using Progress = std::function<void(int permille)>;

// Raises AppError (naming the file and line) for a file that cannot be read or parsed.
ContactImportPlan prepare(const QString& filePath, const QString& dataDir, const Progress& progress = {});

// Asks about each duplicate in turn until an answer is given for all.
void decideDuplicates(ContactImportPlan& plan,
                      const std::function<DuplicateAnswer(const ImportCandidate& candidate)>& ask);

// The contact as a record of `contacts`; its picture is written into the data folder under a
// free name, and listed in `pictures` so that a write that fails removes it again.
std::vector<QVariant> recordOf(const RecordTableBatch& contacts, const ContactCard& contact, const QString& dataDir,
                               QSet<QString>& takenNames, ContactPictureFiles::Written& pictures);

// Writes the plan: pictures into the data folder under free names, then every record in one
// transaction. On failure the pictures written are removed and the table is as it was.
ContactImportSummary apply(const ContactImportPlan& plan, const QString& dataDir, const Progress& progress = {});

} // namespace ContactImport
