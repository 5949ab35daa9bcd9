/*
 * Turns each record of the contacts table into a ContactCard and appends it as vCard text to one
 * in-memory buffer, then writes that buffer to the target file through QSaveFile. contactOf copies
 * every valid field except auto-increment ones and the picture path, and reads the picture file
 * into the card through ContactPictureFiles. write drives contactOf record by record and reports
 * progress in permille.
 */
#include "contact_export.h"

#include "contact_picture_files.h"
#include "vcard_writer.h"

#include "contacts/contact_tables.h"
#include "core/app_error.h"
#include "core/record_table_batch.h"

#include <QSaveFile>

namespace ContactExport {

ContactCard contactOf(const RecordTableBatch& contacts, const std::vector<QVariant>& record, QStringList& remarks) {
    const auto& fields = contacts.schema().fields();
    const int picture = contacts.fieldIndex(QStringLiteral("Picture"));
    ContactCard contact;
    for (size_t i = 0; i < fields.size(); ++i) {
        // Fields that are unset (invalid variants) stay off the card, as do AutoInc fields and the
        // picture path.
        if (fields[i].type != FieldType::AutoInc && int(i) != picture && record[i].isValid())
            contact.fields.insert(fields[i].name, record[i]);
    }
    const QString picturePath = record[size_t(picture)].toString();
    if (!picturePath.isEmpty())
        ContactPictureFiles::read(picturePath, contact, remarks);
    return contact;
}

Result write(const QString& dataDir, const QString& filePath, ContactCardMap::Version version,
             const std::function<void(int)>& progress) {
    RecordTableBatch contacts(dataDir, ContactTables::contactsFile);
    const qint64 total = contacts.recordCount();
    Result result;
    QByteArray out;
    contacts.forEachRecord([&](qint64, const std::vector<QVariant>& record) {
        const ContactCard contact = contactOf(contacts, record, result.remarks);
        VCardWriter::append(out, ContactCardMap::toCard(contact, version));
        ++result.written;
        // Progress comes every 256 records, in permille of the count taken before the loop: 512 of
        // 2000 gives 256. max(total, 1) keeps an empty table from dividing by zero.
        if (progress && result.written % 256 == 0)
            progress(int(result.written * 1000 / std::max<qint64>(total, 1)));
    });
    // The file is opened only once every card is in the buffer. QSaveFile replaces the target only
    // on commit, so a failed write leaves the old file in place.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
        throw AppError(QStringLiteral("\"%1\" cannot be written: %2").arg(filePath, file.errorString()));
    return result;
}

} // namespace ContactExport
