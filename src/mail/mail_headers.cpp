/*
 * Builds the pieces of outgoing mail headers. Every function first strips control and
 * line-separator characters. Text that is printable ASCII goes out as it is (quoted for display
 * names and file names); any other text becomes UTF-8 encoded words, or a percent-encoded
 * filename* parameter. recipients splits the To field and reduces each part to a bare address.
 */
#include "mail_headers.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {
// Printable ASCII is 0x20 to 0x7e only, so a tab or any accented letter fails the test.
bool isPlainAscii(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() > 0x7e || c.unicode() < 0x20)
            return false;
    }
    return true;
}

// A quoted-string for a display name or file name: quotes and backslashes escaped.
QByteArray quoted(const QString& text) {
    QByteArray out = "\"";
    // Only reached with text that passed isPlainAscii, so toLatin1 loses no character.
    for (char c : text.toLatin1()) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}
} // namespace

namespace MailHeaders {

QString withoutControls(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const auto category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            continue;
        out += c;
    }
    return out;
}

QString cleanAddress(const QString& address) {
    // Removes whitespace, angle brackets, commas, semicolons, quotes, parentheses, square brackets
    // and backslashes.
    static const QRegularExpression unwanted(u"[\\s<>,;\"()\\[\\]\\\\]"_s);
    return withoutControls(address).remove(unwanted);
}

QStringList recipients(const QString& toField) {
    QStringList out;
    // For example, "Ann <x>; y" gives the list x, y. Parts that come out empty after cleaning,
    // such as those left by a trailing comma, are dropped.
    for (const QString& part : toField.split(QRegularExpression(u"[,;]"_s))) {
        QString address = part.trimmed();
        // "Name <address>" gives its address.
        if (const qsizetype open = address.lastIndexOf(u'<'); open >= 0)
            address = address.mid(open + 1).section(u'>', 0, 0);
        address = cleanAddress(address);
        if (!address.isEmpty())
            out.append(address);
    }
    return out;
}

QByteArray encodedText(const QString& text) {
    const QString clean = withoutControls(text);
    if (isPlainAscii(clean))
        return clean.toLatin1();
    // Encoded words of at most 75 characters: 45 bytes of UTF-8 become 60 of base64. A word
    // never splits a character (nor a surrogate pair).
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        // Each word after the first starts a folded continuation line.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < clean.size(); ++i) {
        // A surrogate pair is kept together in one word; a lone high surrogate at the very end is
        // taken alone.
        qsizetype length = clean.at(i).isHighSurrogate() && i + 1 < clean.size() ? 2 : 1;
        const QByteArray bytes = clean.mid(i, length).toUtf8();
        // 45 bytes give 60 base64 characters; with the 10 of "=?UTF-8?B?" and the 2 of "?=", each
        // word is 72 characters.
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
        i += length - 1;
    }
    flush();
    return out;
}

QByteArray mailbox(const QString& name, const QString& address) {
    const QByteArray bracketed = '<' + cleanAddress(address).toUtf8() + '>';
    const QString cleanName = withoutControls(name).trimmed();
    if (cleanName.isEmpty())
        return bracketed;
    // A name that is not plain ASCII is sent as encoded words rather than quoted.
    const QByteArray shownName = isPlainAscii(cleanName) ? quoted(cleanName) : encodedText(cleanName);
    return shownName + ' ' + bracketed;
}

QByteArray fileNameParameter(const QString& fileName) {
    const QString clean = withoutControls(fileName);
    if (isPlainAscii(clean))
        return "filename=" + quoted(clean);
    // The RFC 2231 form: charset, an empty language, then the UTF-8 bytes percent-encoded.
    return "filename*=UTF-8''" + clean.toUtf8().toPercentEncoding();
}

} // namespace MailHeaders
