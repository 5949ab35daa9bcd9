/*
 * Turns vCard property values into text and back: backslashes, commas, semicolons and line breaks
 * are escaped with a backslash, and structured (semicolon) and list (comma) values are split into
 * parts. Splitting keeps each backslash pair intact, so an escaped separator stays inside its
 * part, and each part is unescaped only after the split.
 */
#include "vcard.h"

namespace {

// Splits at separators not preceded by a backslash, then unescapes each part.
QStringList splitEscaped(const QString& value, QChar separator) {
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash carries the next character along unchanged, so "a\;b" stays one part that
        // unescape later turns into "a;b"; a backslash at the very end falls to the last branch
        // and stays literal.
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            current += c;
            current += value.at(++i);
        } else if (c == separator) {
            parts << VCardText::unescape(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last part is always added, so an empty value gives one empty part and "a;" gives "a" and
    // "".
    parts << VCardText::unescape(current);
    return parts;
}

} // namespace

// Names are matched exactly, and one lowercased value is returned for each matching parameter.
QStringList VCardProperty::param(const QString& paramName) const {
    QStringList values;
    for (const auto& [key, entry] : params) {
        if (key == paramName)
            values << entry.toLower();
    }
    return values;
}

// The rank is the number in PREF=n, or 1 when that number does not parse. Without PREF it is 1
// when hasType reports pref, and 101 otherwise.
int VCardProperty::preference() const {
    const QStringList pref = param(QStringLiteral("PREF"));
    if (!pref.isEmpty()) {
        bool ok = false;
        const int rank = pref.first().toInt(&ok);
        return ok ? rank : 1;
    }
    return hasType(QStringLiteral("pref")) ? 1 : 101;
}

QString VCardProperty::text() const {
    return VCardText::unescape(value);
}

QStringList VCardProperty::components() const {
    return splitEscaped(value, QLatin1Char(';'));
}

QStringList VCardProperty::listValues() const {
    return splitEscaped(value, QLatin1Char(','));
}

namespace VCardText {

QString escape(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char(',') || c == QLatin1Char(';')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('\r')) {
            out += QStringLiteral("\\n");
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
        } else {
            out += c;
        }
    }
    return out;
}

QString unescape(const QString& text) {
    // Text without any backslash is returned as it is, without building a copy.
    if (!text.contains(QLatin1Char('\\')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text.at(++i);
        // "\n" and "\N" become a line break, and any other escaped character stands for itself, so
        // "\," gives ",".
        out += (next == QLatin1Char('n') || next == QLatin1Char('N')) ? QChar(QLatin1Char('\n')) : next;
    }
    return out;
}

// Each component is escaped before the join, so a semicolon inside one component cannot split it.
QString structured(const QStringList& components) {
    QStringList escaped;
    for (const QString& component : components)
        escaped << escape(component);
    return escaped.join(QLatin1Char(';'));
}

} // namespace VCardText
