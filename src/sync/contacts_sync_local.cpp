/*
 * Presents Contacts.dat to the sync engine, keyed by row id. itemOf() gives each contact a content
 * key (a SHA-1 over the text fields, without the picture) and a hash that also covers the
 * picture's path. read() and sameContent() map a server card through ContactImport into the stored
 * form, so it compares with local records on equal terms. begin() must come before store(), which
 * writes pictures into the set begin() creates. commit() keeps those files only after the table
 * has committed.
 */
#include "contacts_sync_local.h"

#include "contacts/contact_tables.h"
#include "core/app_error.h"
#include "exchange/contact_card_map.h"
#include "exchange/contact_export.h"
#include "exchange/contact_import.h"
#include "exchange/vcard_reader.h"
#include "exchange/vcard_writer.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

// Only the first card is used; a text with no card throws AppError.
VCard cardOf(const QByteArray& text) {
    std::vector<VCard> cards = VCardReader::read(text, QStringLiteral("the server's card"));
    if (cards.empty())
        throw AppError(QStringLiteral("the server's text holds no card"));
    return std::move(cards.front());
}

ContactCard contactFrom(const QByteArray& text, const TableSchema& schema) {
    return ContactCardMap::fromCard(cardOf(text), schema);
}

// The first UID property's text, or an empty string when the card has none.
QString uidOf(const VCard& card) {
    for (const VCardProperty& property : card.properties) {
        if (property.name == QLatin1String("UID"))
            return property.text();
    }
    return {};
}

// An empty path and an unreadable file both give empty bytes, so sameContent() cannot tell them
// apart.
QByteArray pictureBytes(const QString& path) {
    if (path.isEmpty())
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

ContactsSyncLocal::ContactsSyncLocal(const QString& dataDir, const QDateTime& now)
    : m_dataDir(dataDir)
    , m_now(now)
    , m_contacts(dataDir, ContactTables::contactsFile)
    , m_picture(m_contacts.fieldIndex(QStringLiteral("Picture"))) {}

// Each field is followed by the byte 0x1f, so ("ab", "c") and ("a", "bc") hash differently. The
// auto-increment row id and the picture are left out, so equal contacts at different rows share a
// key.
QByteArray ContactsSyncLocal::contentKeyOf(const std::vector<QVariant>& record) const {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const auto& fields = m_contacts.schema().fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].type == FieldType::AutoInc || int(i) == m_picture)
            continue;
        hash.addData(record[i].toString().toUtf8());
        hash.addData(QByteArrayView("\x1f", 1));
    }
    return hash.result();
}

LocalItem ContactsSyncLocal::itemOf(qint64 rowId, const std::vector<QVariant>& record) const {
    const QByteArray content = contentKeyOf(record);
    // The picture's path stands for the picture: choosing another one changes the contact.
    const QByteArray hash = QCryptographicHash::hash(QByteArray(content + record[size_t(m_picture)].toString().toUtf8()),
                                                     QCryptographicHash::Sha1);
    // The key is the row id as decimal text, as recordAt() and remove() expect.
    return {QString::number(rowId), hash, QString::number(rowId), content};
}

QList<LocalItem> ContactsSyncLocal::items() {
    QList<LocalItem> result;
    m_contacts.forEachRecord([&](qint64 rowId, const std::vector<QVariant>& record) { result << itemOf(rowId, record); });
    return result;
}

RemoteForm ContactsSyncLocal::read(const QByteArray& text) {
    const VCard card = cardOf(text);
    ContactCard contact = ContactCardMap::fromCard(card, m_contacts.schema());
    contact.picture.clear(); // compared on its own: no file is written for a comparison
    // recordOf() gets throw-away name and file sets here, so reading a card reserves no picture
    // name and keeps no file.
    QSet<QString> noNames;
    ContactPictureFiles::Written none;
    return {contentKeyOf(m_contacts.asStored(ContactImport::recordOf(m_contacts, contact, m_dataDir, noNames, none))),
            uidOf(card)};
}

std::vector<QVariant> ContactsSyncLocal::recordAt(const QString& key) const {
    std::vector<QVariant> record = m_contacts.record(key.toLongLong());
    if (record.empty())
        throw AppError(QStringLiteral("The contact %1 was deleted meanwhile.").arg(key));
    return record;
}

// Two checks must both hold: the text fields, through the content key, and the card's picture
// bytes against the bytes of the file at the stored path.
bool ContactsSyncLocal::sameContent(const QString& key, const QByteArray& text) {
    const std::vector<QVariant> record = recordAt(key);
    const ContactCard contact = contactFrom(text, m_contacts.schema());
    return read(text).contentKey == contentKeyOf(record) &&
           contact.picture == pictureBytes(record[size_t(m_picture)].toString());
}

void ContactsSyncLocal::begin() {
    // Each transaction gets a fresh set of written picture files.
    m_pictures = std::make_unique<ContactPictureFiles::Written>();
    m_contacts.begin();
}

void ContactsSyncLocal::commit() {
    // The table commits first. If it throws, keep() is never reached.
    m_contacts.commit();
    m_pictures->keep();
}

LocalItem ContactsSyncLocal::store(const QString& key, const QByteArray& text) {
    const ContactCard contact = contactFrom(text, m_contacts.schema());
    const std::vector<QVariant> record =
        m_contacts.asStored(ContactImport::recordOf(m_contacts, contact, m_dataDir, m_takenPictureNames, *m_pictures));
    // An empty key inserts a new row. Otherwise the row with that number is overwritten.
    // m_takenPictureNames lives as long as this object, so picture names do not repeat within one
    // sync.
    qint64 rowId = key.toLongLong();
    if (key.isEmpty())
        rowId = m_contacts.insert(record);
    else
        m_contacts.update(rowId, record);
    return itemOf(rowId, record);
}

LocalItem ContactsSyncLocal::copyAsConflict(const QString& key) {
    // The copy is inserted as a new row with the mark before its notes, and the original row is
    // untouched. Notes "Ring after 6" become the mark, CRLF, then "Ring after 6".
    std::vector<QVariant> record = recordAt(key);
    const int notes = m_contacts.fieldIndex(QStringLiteral("Notes"));
    const QString mark = QStringLiteral("Conflict copy: this computer's version of the contact when the sync of %1 "
                                        "found another version on the server.")
                             .arg(m_now.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    const QString old = record[size_t(notes)].toString();
    record[size_t(notes)] = old.isEmpty() ? mark : mark + QStringLiteral("\r\n") + old;
    record = m_contacts.asStored(record);
    return itemOf(m_contacts.insert(record), record);
}

void ContactsSyncLocal::remove(const QString& key) {
    m_contacts.remove(key.toLongLong());
}

QByteArray ContactsSyncLocal::text(const QString& key, const QString& uid) {
    QStringList remarks; // a picture that cannot be read travels without it
    // The card is written as vCard 3.0. The engine's UID is appended escaped, and the remarks are
    // dropped.
    VCard card = ContactCardMap::toCard(ContactExport::contactOf(m_contacts, recordAt(key), remarks),
                                        ContactCardMap::Version::V30);
    VCardProperty property;
    property.name = QStringLiteral("UID");
    property.value = VCardText::escape(uid);
    card.properties.push_back(property);
    QByteArray out;
    VCardWriter::append(out, card);
    return out;
}
