#include "contact_export.h"

#include "vcard_writer.h"

#include "contacts/contact_tables.h"
#include "core/app_error.h"
#include "core/record_table_batch.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The picture file's bytes and suffix into the card, or a remark why they cannot go there.
void readPicture(const QString& path, ContactCard& contact, QStringList& remarks) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        remarks << QStringLiteral("%1: the picture \"%2\" cannot be read: %3")
                       .arg(contact.displayName(), path, file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    const QString suffix = QLatin1Char('.') + QFileInfo(path).suffix().toLower();
    static const QStringList embeddable = {QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"),
                                           QStringLiteral(".gif"), QStringLiteral(".bmp")};
    if (!embeddable.contains(suffix)) {
        remarks << QStringLiteral("%1: the picture \"%2\" is in a format other programs do not show in a card")
                       .arg(contact.displayName(), path);
        return;
    }
    contact.picture = bytes;
    contact.pictureSuffix = suffix == QStringLiteral(".jpeg") ? QStringLiteral(".jpg") : suffix;
}

} // namespace

namespace ContactExport {

Result write(const QString& dataDir, const QString& filePath, ContactCardMap::Version version,
             const std::function<void(int)>& progress) {
    RecordTableBatch contacts(dataDir, ContactTables::contactsFile);
    const auto& fields = contacts.schema().fields();
    const int picture = contacts.fieldIndex(QStringLiteral("Picture"));
    const qint64 total = contacts.recordCount();
    Result result;
    QByteArray out;
    contacts.forEachRecord([&](qint64, const std::vector<QVariant>& record) {
        ContactCard contact;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].type != FieldType::AutoInc && int(i) != picture && record[i].isValid())
                contact.fields.insert(fields[i].name, record[i]);
        }
        const QString picturePath = record[size_t(picture)].toString();
        if (!picturePath.isEmpty())
            readPicture(picturePath, contact, result.remarks);
        VCardWriter::append(out, ContactCardMap::toCard(contact, version));
        ++result.written;
        if (progress && result.written % 256 == 0)
            progress(int(result.written * 1000 / std::max<qint64>(total, 1)));
    });
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
        throw AppError(QStringLiteral("\"%1\" cannot be written: %2").arg(filePath, file.errorString()));
    return result;
}

} // namespace ContactExport
