/*
 * Serializes a card as BEGIN, VERSION, one folded line per property in stored order, then END.
 * Parameter values that contain a separator are quoted, and property values are written unchanged.
 */
#include "vcard_writer.h"

namespace {

constexpr qsizetype maxLineOctets = 75;

void appendFolded(QByteArray& out, const QByteArray& line) {
    qsizetype start = 0;
    qsizetype room = maxLineOctets;
    while (line.size() - start > room) {
        qsizetype cut = start + room;
        // The cut moves back over UTF-8 continuation bytes (10xxxxxx), so it lands before a
        // character's lead byte.
        while (cut > start && (uchar(line.at(cut)) & 0xC0) == 0x80)
            --cut; // never between the bytes of one character
        out += QByteArrayView(line).sliced(start, cut - start);
        out += "\r\n ";
        start = cut;
        room = maxLineOctets - 1;
    }
    out += QByteArrayView(line).sliced(start);
    out += "\r\n";
}

QString paramValue(const QString& value) {
    if (value.contains(QLatin1Char(',')) || value.contains(QLatin1Char(';')) || value.contains(QLatin1Char(':')))
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

} // namespace

namespace VCardWriter {

void append(QByteArray& out, const VCard& card) {
    out += "BEGIN:VCARD\r\nVERSION:";
    out += card.version.toLatin1();
    out += "\r\n";
    for (const VCardProperty& property : card.properties) {
        QString line = property.group.isEmpty() ? property.name : property.group + QLatin1Char('.') + property.name;
        for (const auto& [name, value] : property.params)
            line += QLatin1Char(';') + name + QLatin1Char('=') + paramValue(value);
        line += QLatin1Char(':') + property.value;
        appendFolded(out, line.toUtf8());
    }
    out += "END:VCARD\r\n";
}

} // namespace VCardWriter
