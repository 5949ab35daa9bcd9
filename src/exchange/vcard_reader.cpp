/*
 * Parses vCard text into VCard records, working through the bytes in three layers. nextPhysical
 * splits the text at LF and drops a trailing CR. nextLogical joins folded and quoted-printable
 * continuation lines, holding one line back in m_pending. parse splits each logical line into
 * group, name, parameters and decoded value. readAll checks BEGIN/END nesting and stores VERSION
 * on its card and every other property in order. The first structural fault raises AppError with
 * the file name and the line where that logical line starts.
 */
#include "vcard_reader.h"

#include "core/app_error.h"

#include <QStringDecoder>

namespace {

struct RawLine {
    QByteArray text;
    int number = 0;
};

class Reader {
public:
    Reader(const QByteArray& data, const QString& fileName)
        : m_data(data)
        , m_fileName(fileName) {
    }

    std::vector<VCard> readAll(const std::function<void(int)>& progress);

private:
    bool nextPhysical(QByteArray& line);
    bool nextLogical(RawLine& line);
    VCardProperty parse(const RawLine& line) const;
    void parseParams(const QByteArray& text, VCardProperty& property) const;
    void decodeValue(const QByteArray& raw, VCardProperty& property) const;
    [[noreturn]] void fail(int line, const QString& what) const;

    // This is a reference, so the data must outlive the Reader, as it does within
    // VCardReader::read.
    const QByteArray& m_data;
    QString m_fileName;
    qsizetype m_pos = 0;
    int m_lineNumber = 0;
    // One physical line read ahead to find where the previous logical line ends; the next call
    // starts from it.
    QByteArray m_pending;
    int m_pendingNumber = 0;
    bool m_hasPending = false;
};

bool isQuotedPrintable(const QByteArray& line) {
    const qsizetype colon = line.indexOf(':');
    // Only the part before the first ':' is searched, so the word inside a value does not count.
    // The search ignores case.
    const QByteArray head = (colon < 0 ? line : line.left(colon)).toUpper();
    return head.contains("QUOTED-PRINTABLE");
}

QByteArray decodeQuotedPrintable(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        // An '=' followed by two hex digits becomes one byte: "=C3=A9" gives the bytes 0xC3 and
        // 0xA9. An '=' without valid hex after it is kept as it is.
        if (c == '=' && i + 2 < text.size()) {
            bool ok = false;
            const int byte = text.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += char(byte);
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString decodeCharset(const QByteArray& bytes, const QString& charset) {
    // With no charset, or with UTF-8, the bytes decode as UTF-8. A charset name Qt does not know
    // also falls back to UTF-8 instead of failing.
    if (charset.isEmpty() || charset.compare(QStringLiteral("utf-8"), Qt::CaseInsensitive) == 0)
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(charset.toLatin1().constData());
    if (!decoder.isValid())
        return QString::fromUtf8(bytes);
    return decoder.decode(bytes);
}

} // namespace

bool Reader::nextPhysical(QByteArray& line) {
    if (m_pos >= m_data.size())
        return false;
    // A last line without '\n' runs to the end of the data.
    qsizetype end = m_data.indexOf('\n', m_pos);
    if (end < 0)
        end = m_data.size();
    qsizetype stop = end;
    if (stop > m_pos && m_data.at(stop - 1) == '\r')
        --stop;
    line = m_data.mid(m_pos, stop - m_pos);
    // m_pos moves past the '\n', or one past the end when there was none, which makes the next
    // call return false.
    m_pos = end + 1;
    ++m_lineNumber;
    return true;
}

// A logical line: folded continuations (a leading space or tab) joined, and the soft line
// breaks of a quoted-printable value ("=" at the end) followed.
bool Reader::nextLogical(RawLine& line) {
    QByteArray physical;
    if (m_hasPending) {
        line.text = m_pending;
        line.number = m_pendingNumber;
        m_hasPending = false;
    } else {
        // Blank lines between properties are skipped, and the logical line takes the number of its
        // first non-blank line.
        do {
            if (!nextPhysical(physical))
                return false;
        } while (physical.trimmed().isEmpty());
        line.text = physical;
        line.number = m_lineNumber;
    }
    while (nextPhysical(physical)) {
        // A trailing '=' joins the next line only when the line's head says QUOTED-PRINTABLE. The
        // '=' is dropped and the next line is appended whole, leading spaces included.
        const bool softBreak = line.text.endsWith('=') && isQuotedPrintable(line.text);
        if (softBreak) {
            line.text.chop(1);
            line.text += physical;
        } else if (!physical.isEmpty() && (physical.at(0) == ' ' || physical.at(0) == '\t')) {
            // A fold: exactly one leading space or tab is removed.
            line.text += physical.mid(1);
        } else if (physical.trimmed().isEmpty()) {
            continue; // version 2.1 ends a base64 value with an empty line
        } else {
            // This line begins a new property, so it is kept for the next call rather than read
            // again.
            m_pending = physical;
            m_pendingNumber = m_lineNumber;
            m_hasPending = true;
            break;
        }
    }
    return true;
}

void Reader::fail(int line, const QString& what) const {
    throw AppError(QStringLiteral("\"%1\", line %2: %3").arg(m_fileName).arg(line).arg(what));
}

void Reader::parseParams(const QByteArray& text, VCardProperty& property) const {
    // text is ";A=b;C=\"d,e\";CELL": split at ';' outside quotes.
    QList<QByteArray> parts;
    QByteArray current;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == ';' && !quoted) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    for (const QByteArray& part : parts) {
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf('=');
        // A part without '=' is a bare value: "CELL" becomes TYPE=CELL.
        const QString name = QString::fromUtf8(eq < 0 ? QByteArray("TYPE") : part.left(eq)).trimmed().toUpper();
        QString values = QString::fromUtf8(eq < 0 ? part : part.mid(eq + 1));
        // Commas list several values, except inside a quoted value other than TYPE's.
        QStringList list;
        QString value;
        bool inQuotes = false;
        // Quote marks are dropped from values. A comma splits values outside quotes, and also
        // inside quotes for TYPE, but never in LABEL: TYPE="work,voice" gives two TYPE entries.
        for (const QChar c : values) {
            if (c == QLatin1Char('"'))
                inQuotes = !inQuotes;
            else if (c == QLatin1Char(',') && (!inQuotes || name == QStringLiteral("TYPE")) &&
                     name != QStringLiteral("LABEL"))
                list << std::exchange(value, QString());
            else
                value += c;
        }
        list << value;
        for (const QString& v : list)
            property.params.append({name, v});
    }
}

void Reader::decodeValue(const QByteArray& raw, VCardProperty& property) const {
    const QStringList encoding = property.param(QStringLiteral("ENCODING"));
    const QStringList charset = property.param(QStringLiteral("CHARSET"));
    const QString charsetName = charset.isEmpty() ? QString() : charset.first();
    // Either spelling, "b" or "base64", marks a base64 value; param gives the values in lower
    // case.
    if (encoding.contains(QStringLiteral("b")) || encoding.contains(QStringLiteral("base64"))) {
        QByteArray compact = raw;
        // Spaces and tabs left by folding are removed before decoding. Any other invalid character
        // makes decoding fail, naming the property's line.
        compact.removeIf([](char c) { return c == ' ' || c == '\t'; });
        const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            fail(property.line, QStringLiteral("the base64 value of %1 is damaged.").arg(property.name));
        property.binary = *decoded;
        // An empty base64 value becomes a non-null empty array, so isBinary() still reports the
        // property as binary.
        if (property.binary.isNull())
            property.binary = QByteArray("");
        return;
    }
    if (encoding.contains(QStringLiteral("quoted-printable"))) {
        property.value = decodeCharset(decodeQuotedPrintable(raw), charsetName);
        // Version 2.1 writes a line break inside a value as "=0D=0A"; later versions as "\n".
        property.value.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
        // After "\r\n", a lone '\n' is replaced too, so both line-break styles end up as the
        // escape that text() undoes.
        property.value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        return;
    }
    property.value = decodeCharset(raw, charsetName);
}

VCardProperty Reader::parse(const RawLine& line) const {
    VCardProperty property;
    property.line = line.number;
    // The name and parameters end at the first ':' outside a quoted parameter value.
    qsizetype colon = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < line.text.size(); ++i) {
        const char c = line.text.at(i);
        if (c == '"')
            quoted = !quoted;
        else if (c == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    // A line with no ':', or one that starts with ':', has no name and is rejected.
    if (colon <= 0)
        fail(line.number, QStringLiteral("this line is not a vCard property."));
    const QByteArray head = line.text.left(colon);
    const qsizetype semicolon = head.indexOf(';');
    QByteArray name = semicolon < 0 ? head : head.left(semicolon);
    // The group ends at the last '.' of the name: "item1.EMAIL" gives group "item1" and name
    // "EMAIL".
    const qsizetype dot = name.lastIndexOf('.');
    if (dot >= 0) {
        property.group = QString::fromUtf8(name.left(dot));
        name = name.mid(dot + 1);
    }
    property.name = QString::fromUtf8(name).trimmed().toUpper();
    if (property.name.isEmpty())
        fail(line.number, QStringLiteral("this line is not a vCard property."));
    if (semicolon >= 0)
        parseParams(head.mid(semicolon + 1), property);
    // Parameters are parsed before the value because decodeValue reads ENCODING and CHARSET from
    // them.
    decodeValue(line.text.mid(colon + 1), property);
    return property;
}

std::vector<VCard> Reader::readAll(const std::function<void(int)>& progress) {
    std::vector<VCard> cards;
    RawLine line;
    bool open = false;
    int reported = -1;
    while (nextLogical(line)) {
        const VCardProperty property = parse(line);
        const bool isBegin = property.name == QStringLiteral("BEGIN");
        const bool isEnd = property.name == QStringLiteral("END");
        // BEGIN and END count only with the value VCARD, ignoring case and surrounding spaces. A
        // BEGIN of any other component inside a card is stored as an ordinary property.
        const bool isCard = property.value.trimmed().compare(QStringLiteral("VCARD"), Qt::CaseInsensitive) == 0;
        if (isBegin && isCard) {
            if (open)
                fail(line.number, QStringLiteral("a card begins before the one above has ended."));
            open = true;
            // The version stays empty until a VERSION line of this card sets it.
            cards.push_back(VCard{QString(), {}, line.number});
        } else if (isEnd && isCard) {
            if (!open)
                fail(line.number, QStringLiteral("END:VCARD without BEGIN:VCARD."));
            open = false;
        } else if (!open) {
            fail(line.number, QStringLiteral("this line stands outside BEGIN:VCARD and END:VCARD."));
        } else if (property.name == QStringLiteral("VERSION")) {
            cards.back().version = property.value.trimmed();
        } else {
            cards.back().properties.push_back(property);
        }
        // Progress follows the byte position and is reported only when it reaches a new
        // ten-permille step. Since reported starts at -1, permille 3 and 9 share step 0 with it
        // and are not reported, while 15 is.
        if (progress && !m_data.isEmpty()) {
            const int permille = int(m_pos * 1000 / m_data.size());
            if (permille / 10 != reported / 10) {
                reported = permille;
                progress(std::min(permille, 1000));
            }
        }
    }
    // A file that ends inside a card fails at that card's BEGIN line.
    if (open)
        fail(cards.back().line, QStringLiteral("the card that begins here does not end (END:VCARD is missing)."));
    return cards;
}

namespace VCardReader {

std::vector<VCard> read(const QByteArray& data, const QString& fileName, const std::function<void(int)>& progress) {
    QByteArray text = data;
    // The three leading bytes are cut from a copy before parsing.
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    // `text` outlives `reader`, which keeps only a reference to it.
    Reader reader(text, fileName);
    return reader.readAll(progress);
}

} // namespace VCardReader
