/*
 * Converts between vCard properties and contact fields in both directions, driven by one rule
 * table that pairs a property, optionally narrowed by a TEL type or IMPP scheme, with a field, a
 * conversion and the versions it is written in. Reading goes through CardReader: properties are
 * sorted by preference, N and ADR fill several fields at once, and the others fill the first free
 * matching field. PHOTO, ORG and TITLE are handled apart, and whatever is not used becomes a
 * remark. Writing walks the same table, emitting each property or field once for the version, and
 * ends with the picture.
 */
#include "contact_card_map.h"

#include "core/record_table_schema.h"

#include <QDate>
#include <algorithm>

namespace ContactCardMap {
namespace {

// How a property's value becomes a field's value and back.
enum class Conversion {
    Text,      // the whole value as text
    Component, // one part of a structured value (N, ADR)
    Street,    // ADR's street, with the parts no field holds, on one line
    Phone,     // TEL, a "tel:" address as its number
    Memo,      // text whose line breaks become the memo's CR LF
    Date,      // BDAY with or without a year
    Gender,    // "M"/"F" or "Male"/"Female"
    Category,  // the first of CATEGORIES that is one of the contact's categories
    Instant,   // IMPP "icq:123"
    Flag,      // "TRUE"/"FALSE"
};

enum Written { Never = 0, In30 = 1, In40 = 2, Always = In30 | In40 };

// component indexes the semicolon parts of N or ADR, e.g. N part 1 fills FirstName and ADR part 6
// fills Country; the other conversions leave it at 0 and do not use it.
struct Rule {
    const char* property;
    const char* kind; // the TYPE (TEL) or scheme (IMPP) that selects the rule; nullptr: any
    int component;    // for Component
    const char* field;
    Conversion conversion;
    int written;
};

// Read top to bottom: a property fills the first rule of its name whose kind fits and
// whose field is still empty. Written: each field by its first rule for the version.
const Rule rules[] = {
    {"N", nullptr, 0, "SurName", Conversion::Component, Always},
    {"N", nullptr, 1, "FirstName", Conversion::Component, Always},
    {"N", nullptr, 2, "MiddleName", Conversion::Component, Always},
    {"NICKNAME", nullptr, 0, "NickName", Conversion::Text, Always},
    {"GENDER", nullptr, 0, "Gender", Conversion::Gender, In40},
    {"X-GENDER", nullptr, 0, "Gender", Conversion::Gender, In30},
    {"CATEGORIES", nullptr, 0, "Category", Conversion::Category, Always},
    {"ADR", nullptr, 2, "HomeStreetAddress", Conversion::Street, Always},
    {"ADR", nullptr, 3, "City", Conversion::Component, Always},
    {"ADR", nullptr, 6, "Country", Conversion::Component, Always},
    {"TEL", "cell", 0, "MobilePhone", Conversion::Phone, Always},
    {"TEL", "home", 0, "HomePhone", Conversion::Phone, Always},
    {"TEL", "work", 0, "WorkPhone", Conversion::Phone, Always},
    {"TEL", "fax", 0, "Fax", Conversion::Phone, Always},
    {"EMAIL", nullptr, 0, "EmailAddress1", Conversion::Text, Always},
    {"EMAIL", nullptr, 0, "EmailAddress2", Conversion::Text, Always},
    {"IMPP", "icq", 0, "ICQUin", Conversion::Instant, Always},
    {"X-ICQ", nullptr, 0, "ICQUin", Conversion::Text, Never},
    {"URL", nullptr, 0, "HomePageURL", Conversion::Text, Always},
    {"BDAY", nullptr, 0, "BirthDate", Conversion::Date, Always},
    {"X-QUILLORY-BLOOD-TYPE", nullptr, 0, "BloodType", Conversion::Text, Always},
    {"X-QUILLORY-INTERESTS", nullptr, 0, "Interests", Conversion::Memo, Always},
    {"X-QUILLORY-STRETCH", nullptr, 0, "Stretch", Conversion::Flag, Always},
    {"NOTE", nullptr, 0, "Notes", Conversion::Memo, Always},
};

// Properties that say nothing a contact could keep: identifiers, labels, the formatted
// name (made again from the name parts) and the like.
const QStringList ignored = {
    QStringLiteral("FN"),         QStringLiteral("PRODID"),      QStringLiteral("REV"),
    QStringLiteral("UID"),        QStringLiteral("KIND"),        QStringLiteral("X-ABLABEL"),
    QStringLiteral("X-ABADR"),    QStringLiteral("X-ABUID"),     QStringLiteral("CLIENTPIDMAP"),
    QStringLiteral("SORT-STRING"), QStringLiteral("LABEL"),       QStringLiteral("X-ABSHOWAS"),
};

// Matched without regard to case on reading and stored in this spelling; the first entry is the
// category a card without one gets.
const QStringList categories = {QStringLiteral("Friends"), QStringLiteral("Colleagues"), QStringLiteral("Family"),
                                QStringLiteral("VIP"), QStringLiteral("Others")};

QString name(const char* text) {
    return QString::fromLatin1(text);
}

// Every CR LF becomes LF first so existing pairs are not doubled: "a\r\nb\nc" becomes "a\nb\nc"
// and then "a\r\nb\r\nc".
QString crlf(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

// The kind a TEL property asks for: fax before cell before home before work; "" for a plain
// voice number, which fills the first free of mobile, home and work.
QString phoneKind(const VCardProperty& property) {
    // A number typed both cell and fax counts as fax only, so it never fills MobilePhone.
    for (const char* kind : {"fax", "cell", "home", "work"}) {
        if (property.hasType(name(kind)))
            return name(kind);
    }
    return QString();
}

// Used only in remarks: a binary value shows as its size, and text is collapsed to single spaces;
// a 61-character text becomes its first 57 characters plus "...", 60 in all.
QString shortValue(const VCardProperty& property) {
    if (property.isBinary())
        return QStringLiteral("(%1 bytes)").arg(property.binary.size());
    QString text = property.text().simplified();
    if (text.size() > 60)
        text = text.left(57) + QStringLiteral("...");
    return text;
}

// Accepts basic or extended dates with an optional time. "1985-03-15T08:00:00Z" becomes
// "19850315", and a year-less "--03-15" or "--0315" becomes "0315" and then "16040315" with
// noYear. Any other length, or a date QDate rejects, gives nullopt.
std::optional<QDate> birthDate(const VCardProperty& property) {
    QString text = property.value.trimmed();
    const qsizetype time = text.indexOf(QLatin1Char('T'));
    if (time >= 0)
        text.truncate(time);
    text.remove(QLatin1Char('-'));
    // Tested on the original value, since text has already lost its dashes.
    if (property.value.trimmed().startsWith(QStringLiteral("--")) && text.size() == 4)
        text.prepend(QString::number(noYear));
    if (text.size() != 8)
        return std::nullopt;
    const QDate date = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// Only these four spellings, in any case and with surrounding spaces, map to a value; anything
// else gives an empty string and leaves Gender unset.
QString genderFrom(const QString& text) {
    const QString lower = text.trimmed().toLower();
    if (lower == QStringLiteral("m") || lower == QStringLiteral("male"))
        return QStringLiteral("Male");
    if (lower == QStringLiteral("f") || lower == QStringLiteral("female"))
        return QStringLiteral("Female");
    return QString();
}

// The format of picture bytes by their first bytes, as a file suffix; empty when unknown.
QString pictureSuffix(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral(".jpg");
    if (bytes.startsWith("\x89PNG"))
        return QStringLiteral(".png");
    if (bytes.startsWith("GIF8"))
        return QStringLiteral(".gif");
    if (bytes.startsWith("BM"))
        return QStringLiteral(".bmp");
    return QString();
}

QString mimeType(const QString& suffix) {
    const QString type = suffix.mid(1).toLower();
    return QStringLiteral("image/") + (type == QStringLiteral("jpg") ? QStringLiteral("jpeg") : type);
}

// Fills one ContactCard from one card. read resets neither the contact nor the organisation list,
// so each reader serves a single read. The card and the schema are held by reference and must
// outlive the reader.
class CardReader {
public:
    CardReader(const VCard& card, const TableSchema& schema)
        : m_card(card)
        , m_schema(schema) {
    }
    ContactCard read();

private:
    bool apply(const VCardProperty& property);
    bool applyStructured(const VCardProperty& property);
    std::optional<QVariant> convert(const Rule& rule, const VCardProperty& property);
    void readPhoto(const VCardProperty& property);
    void set(const QString& field, const QVariant& value);
    void notHeld(const VCardProperty& property, const QString& why = QString());

    const VCard& m_card;
    const TableSchema& m_schema;
    ContactCard m_contact;
    // ORG and TITLE texts, gathered in read order and put into the notes at the end.
    QStringList m_organisation;
};

// An empty string is dropped, so has() stays false and a later property or the FN fallback can
// still fill the field. A text longer than the schema's size is only named in the remarks: 35
// characters against a size of 30 gives "... cut to 30 characters". The full value is still
// stored, and fields the schema does not know are stored without a check.
void CardReader::set(const QString& field, const QVariant& value) {
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return;
    const int index = m_schema.fieldIndex(field);
    if (index >= 0) {
        const FieldDef& def = m_schema.fields()[size_t(index)];
        if (def.type == FieldType::Text && def.size > 0 && value.toString().size() > def.size)
            m_contact.remarks << QStringLiteral("%1 \"%2\" cut to %3 characters").arg(field, value.toString()).arg(def.size);
    }
    m_contact.fields.insert(field, value);
}

// Adds a remark such as "X-FOO bar not imported", with the reason in parentheses when one is
// given.
void CardReader::notHeld(const VCardProperty& property, const QString& why) {
    m_contact.remarks << QStringLiteral("%1 %2 not imported%3")
                             .arg(property.name, shortValue(property),
                                  why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
}

// nullopt means the value could not be used, which apply reports as not imported. Component and
// Street never arrive here, because apply sends N and ADR to applyStructured.
std::optional<QVariant> CardReader::convert(const Rule& rule, const VCardProperty& property) {
    switch (rule.conversion) {
    case Conversion::Text:
        return QVariant(property.text().trimmed());
    case Conversion::Memo:
        return QVariant(crlf(property.text()));
    case Conversion::Phone: {
        QString number = property.text().trimmed();
        // "tel:0123" and "TEL:0123" both give "0123".
        if (number.startsWith(QStringLiteral("tel:"), Qt::CaseInsensitive))
            number = number.mid(4);
        return QVariant(number);
    }
    case Conversion::Date: {
        const auto date = birthDate(property);
        if (!date)
            return std::nullopt;
        if (date->year() == noYear)
            m_contact.remarks << QStringLiteral("birth date without a year kept with the year %1").arg(noYear);
        return QVariant(*date);
    }
    case Conversion::Gender: {
        // Only the first semicolon part is read, so a value such as "F;woman" gives Female.
        const QString gender = genderFrom(property.components().value(0));
        return gender.isEmpty() ? std::nullopt : std::optional<QVariant>(gender);
    }
    case Conversion::Category: {
        // The card's order decides: "Work,family,VIP" gives Family, and a list with no known
        // category gives nullopt.
        for (const QString& value : property.listValues()) {
            for (const QString& category : categories) {
                if (value.trimmed().compare(category, Qt::CaseInsensitive) == 0)
                    return QVariant(category);
            }
        }
        return std::nullopt;
    }
    case Conversion::Instant: {
        const QString address = property.text().trimmed();
        // "icq:123" gives "123"; without a colon, indexOf is -1 and the whole text is kept.
        return QVariant(address.mid(address.indexOf(QLatin1Char(':')) + 1));
    }
    case Conversion::Flag:
        // Anything but "false" in some case, an empty value included, reads as true.
        return QVariant(property.text().trimmed().compare(QStringLiteral("false"), Qt::CaseInsensitive) != 0);
    case Conversion::Component:
    case Conversion::Street:
        break;
    }
    return std::nullopt;
}

// N and ADR fill several fields at once; a second one finds them taken.
bool CardReader::applyStructured(const VCardProperty& property) {
    const QStringList parts = property.components();
    bool taken = false;
    bool any = false;
    for (const Rule& rule : rules) {
        if (property.name == name(rule.property)) {
            any = true;
            taken = taken || m_contact.has(name(rule.field));
        }
    }
    // All or nothing: if any field of this property is already filled, the whole property is
    // refused and read reports it as not imported. So the first N or ADR after sorting is the one
    // kept.
    if (!any || taken)
        return false;
    for (const Rule& rule : rules) {
        if (property.name != name(rule.property))
            continue;
        if (rule.conversion == Conversion::Street) {
            // The street's own lines, then the parts no field of the contact holds.
            QStringList line = parts.value(2).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // For "PO Box 5;Flat 2;1 Main St;Town;State;12345;Land" the street becomes "1 Main St,
            // Flat 2, PO Box 5, 12345 State", while Town and Land fill City and Country. Empty
            // pieces are removed so no stray commas appear.
            line << parts.value(1) << parts.value(0)
                 << QStringList{parts.value(5), parts.value(4)}.join(QLatin1Char(' ')).trimmed();
            line.removeAll(QString());
            for (QString& piece : line)
                piece = piece.trimmed();
            set(name(rule.field), line.join(QStringLiteral(", ")));
        } else {
            set(name(rule.field), parts.value(rule.component).trimmed());
        }
    }
    // The prefix and suffix parts of N have no field, so they go into one remark; "Dr" and "Jr"
    // give "Dr Jr".
    if (property.name == QStringLiteral("N") && (!parts.value(3).isEmpty() || !parts.value(4).isEmpty()))
        m_contact.remarks << QStringLiteral("name prefix or suffix \"%1\" not imported")
                                 .arg(QStringList{parts.value(3), parts.value(4)}.join(QLatin1Char(' ')).trimmed());
    return true;
}

// Returns true only when some field took the value; on false, read adds a remark unless the
// property is on the ignored list. kind is the TEL type from phoneKind, or the IMPP scheme in
// lower case ("ICQ:123" gives "icq"), and empty for everything else.
bool CardReader::apply(const VCardProperty& property) {
    if (property.name == QStringLiteral("N") || property.name == QStringLiteral("ADR"))
        return applyStructured(property);
    const QString kind = property.name == QStringLiteral("TEL")    ? phoneKind(property)
                         : property.name == QStringLiteral("IMPP") ? property.text().section(QLatin1Char(':'), 0, 0).toLower()
                                                                   : QString();
    for (const Rule& rule : rules) {
        if (property.name != name(rule.property) || m_contact.has(name(rule.field)))
            continue;
        // A rule without a kind fits any property of its name. A TEL without a known type also
        // fits the cell, home and work rules but not fax, so it lands in the first of those fields
        // that is still free.
        const bool fits = !rule.kind || kind == name(rule.kind) ||
                          (kind.isEmpty() && property.name == QStringLiteral("TEL") && qstrcmp(rule.kind, "fax") != 0);
        if (!fits)
            continue;
        const auto value = convert(rule, property);
        // A failed conversion ends the search at once: the property is not tried against later
        // rules.
        if (!value)
            return false;
        set(name(rule.field), *value);
        return true;
    }
    return false;
}

// Takes the bytes from a binary value or from a base64 data: URI. A data URI without ;base64, or a
// URL, leaves bytes empty and is reported as an address that is not fetched.
void CardReader::readPhoto(const VCardProperty& property) {
    QByteArray bytes = property.binary;
    const QString value = property.value.trimmed();
    if (!property.isBinary() && value.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive)) {
        const qsizetype comma = value.indexOf(QLatin1Char(','));
        if (comma > 0 && value.left(comma).endsWith(QStringLiteral(";base64"), Qt::CaseInsensitive))
            bytes = QByteArray::fromBase64(value.mid(comma + 1).toLatin1());
    }
    if (!m_contact.picture.isEmpty())
        return notHeld(property, QStringLiteral("the contact holds one picture"));
    if (bytes.isEmpty())
        return notHeld(property, QStringLiteral("a picture at an address is not fetched"));
    const QString suffix = pictureSuffix(bytes);
    if (suffix.isEmpty())
        return notHeld(property, QStringLiteral("a picture in a format the program does not show"));
    m_contact.picture = bytes;
    m_contact.pictureSuffix = suffix;
}

ContactCard CardReader::read() {
    std::vector<const VCardProperty*> ordered;
    for (const VCardProperty& property : m_card.properties)
        ordered.push_back(&property);
    // Sorted by ascending preference(), stable so ties keep the card's order; since each field
    // keeps the first value that reaches it, the earlier property wins.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const VCardProperty* a, const VCardProperty* b) { return a->preference() < b->preference(); });
    QString formattedName;
    for (const VCardProperty* property : ordered) {
        // FN is only remembered here; it also falls through to apply, finds no rule and, being on
        // the ignored list, is not reported.
        if (property->name == QStringLiteral("FN"))
            formattedName = property->text().trimmed();
        if (property->name == QStringLiteral("PHOTO"))
            readPhoto(*property);
        else if (property->name == QStringLiteral("ORG"))
            m_organisation << property->components().join(QStringLiteral(", ")).trimmed();
        else if (property->name == QStringLiteral("TITLE"))
            m_organisation << property->text().trimmed();
        else if (!apply(*property) && !ignored.contains(property->name))
            notHeld(*property);
    }
    // The formatted name stands in as the first name only when neither name part was set; an empty
    // FN changes nothing, because set drops empty strings.
    if (!m_contact.has(QStringLiteral("SurName")) && !m_contact.has(QStringLiteral("FirstName")))
        set(QStringLiteral("FirstName"), formattedName);
    m_organisation.removeAll(QString());
    if (!m_organisation.isEmpty()) {
        // The contact has no organisation or title of its own: they go into the notes, not away.
        const QString notes = m_contact.text(QStringLiteral("Notes"));
        const QString line = QStringLiteral("Organisation: ") + m_organisation.join(QStringLiteral(", "));
        // Inserted directly, so it bypasses set's size check; the line follows any existing notes
        // after a CR LF.
        m_contact.fields.insert(QStringLiteral("Notes"), notes.isEmpty() ? line : notes + QStringLiteral("\r\n") + line);
        m_contact.remarks << QStringLiteral("organisation and title kept in the notes");
    }
    // Defaults are inserted directly: Category becomes Friends, the first of categories, and
    // Stretch becomes true, which toCard in turn leaves out of the card.
    if (!m_contact.has(QStringLiteral("Category")))
        m_contact.fields.insert(QStringLiteral("Category"), categories.first());
    if (!m_contact.has(QStringLiteral("Stretch")))
        m_contact.fields.insert(QStringLiteral("Stretch"), true);
    return m_contact;
}

// Writing: the value of a field in the property's form.
QString writtenValue(const Rule& rule, const QVariant& value, Version version) {
    switch (rule.conversion) {
    case Conversion::Date: {
        const QDate date = value.toDate();
        if (date.year() == noYear)
            return version == Version::V40 ? date.toString(QStringLiteral("--MMdd")) : date.toString(Qt::ISODate);
        return version == Version::V40 ? date.toString(QStringLiteral("yyyyMMdd")) : date.toString(Qt::ISODate);
    }
    case Conversion::Gender:
        return version == Version::V40 ? value.toString().left(1) : value.toString();
    case Conversion::Instant:
        return QStringLiteral("icq:") + value.toString();
    case Conversion::Flag:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Conversion::Phone:
        return VCardText::escape(value.toString());
    default:
        return VCardText::escape(value.toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
}

VCardProperty property(const QString& propertyName, const QString& value) {
    VCardProperty result;
    result.name = propertyName;
    result.value = value;
    return result;
}

// 4.0 embeds the picture as a data URI such as data:image/png;base64,...; 3.0 sets ENCODING=b and
// a TYPE taken from the MIME type without its "image/", so ".jpg" gives JPEG.
VCardProperty photo(const ContactCard& contact, Version version) {
    const QString base64 = QString::fromLatin1(contact.picture.toBase64());
    if (version == Version::V40)
        return property(QStringLiteral("PHOTO"),
                        QStringLiteral("data:%1;base64,%2").arg(mimeType(contact.pictureSuffix), base64));
    VCardProperty result = property(QStringLiteral("PHOTO"), base64);
    result.params.append({QStringLiteral("ENCODING"), QStringLiteral("b")});
    result.params.append({QStringLiteral("TYPE"), mimeType(contact.pictureSuffix).mid(6).toUpper()});
    return result;
}

} // namespace

// Each call uses a fresh reader, so no state carries over between cards.
ContactCard fromCard(const VCard& card, const TableSchema& contacts) {
    return CardReader(card, contacts).read();
}

// FN comes first, made from the first, middle and surname with gaps collapsed, and is empty when
// all three are. written holds property names for N and ADR and field names for the rest, so the
// later N and ADR rules are skipped. Each other field is written by its first rule that fits the
// version: GENDER in 4.0 and X-GENDER in 3.0.
VCard toCard(const ContactCard& contact, Version version) {
    VCard card;
    card.version = version == Version::V40 ? QStringLiteral("4.0") : QStringLiteral("3.0");
    const int mask = version == Version::V40 ? In40 : In30;
    const QString formatted = QStringList{contact.text(QStringLiteral("FirstName")), contact.text(QStringLiteral("MiddleName")),
                                          contact.text(QStringLiteral("SurName"))}
                                  .join(QLatin1Char(' '))
                                  .simplified();
    card.properties.push_back(property(QStringLiteral("FN"), VCardText::escape(formatted)));
    QStringList written;
    for (const Rule& rule : rules) {
        const QString propertyName = name(rule.property);
        const QString field = name(rule.field);
        if (!(rule.written & mask) || written.contains(propertyName) || written.contains(field))
            continue;
        if (rule.conversion == Conversion::Component || rule.conversion == Conversion::Street) {
            // All parts of N or ADR at once; N always stands, ADR only with something in it.
            written << propertyName;
            // Five parts for N and seven for ADR, enough for the highest indexes the rules use;
            // parts without a rule stay empty.
            QStringList parts(propertyName == QStringLiteral("N") ? 5 : 7);
            bool any = false;
            for (const Rule& part : rules) {
                if (name(part.property) == propertyName) {
                    parts[part.component] = contact.text(name(part.field));
                    any = any || contact.has(name(part.field));
                }
            }
            if (!any && propertyName == QStringLiteral("ADR"))
                continue;
            VCardProperty structured = property(propertyName, VCardText::structured(parts));
            // Every written ADR is tagged as a home address.
            if (propertyName == QStringLiteral("ADR"))
                structured.params.append({QStringLiteral("TYPE"), QStringLiteral("home")});
            card.properties.push_back(structured);
            continue;
        }
        written << field;
        // Stretch true is the value read assumes when the property is absent, so leaving it out
        // round-trips.
        if (!contact.has(field) || (rule.conversion == Conversion::Flag && contact.fields.value(field).toBool()))
            continue; // blank, or the default that needs no line
        VCardProperty line = property(propertyName, writtenValue(rule, contact.fields.value(field), version));
        // Every TEL rule has a kind, so each phone line is written with its TYPE, for instance
        // cell for MobilePhone.
        if (rule.kind && propertyName == QStringLiteral("TEL"))
            line.params.append({QStringLiteral("TYPE"), name(rule.kind)});
        card.properties.push_back(line);
    }
    if (!contact.picture.isEmpty())
        card.properties.push_back(photo(contact, version));
    return card;
}

} // namespace ContactCardMap
