/*
 * Reads, edits and writes back an INI file while keeping every line it does not own. The
 * constructor decodes the bytes, and parse() splits them into sections of entries: a key entry
 * holds a decoded value, and an entry with an empty key holds a raw line (comment, blank or
 * unreadable) that compose() writes back unchanged. Lookups go through find(), which matches only
 * readable, named sections and compares names without case. Values pass only through decodeValue()
 * when read and encodeValue() when written, so the two must stay inverse for every value the
 * writer quotes.
 */
#include "layout_ini.h"

#include "app_error.h"
#include "private_files.h"
#include "text_decoding.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <optional>

namespace {
bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Code points below 0x20 and DEL; any of them inside a value forces quoting, and those without a
// short escape are written as \xNN.
bool isControl(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// Only spaces and tabs: the writer quotes exactly the values that start or end with them.
QStringView trimBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// Half of a UTF-16 pair on its own: UTF-8 cannot hold it, so it is written escaped.
bool isLoneSurrogate(const QString& value, qsizetype i) {
    const QChar c = value[i];
    // A high surrogate is lone when it is last or not followed by a low one; a low surrogate is
    // lone when it is first or not preceded by a high one. A well-formed pair is therefore written
    // as itself.
    if (c.isHighSurrogate())
        return i + 1 == value.size() || !value[i + 1].isLowSurrogate();
    return c.isLowSurrogate() && (i == 0 || !value[i - 1].isHighSurrogate());
}

bool hasLoneSurrogate(const QString& value) {
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (isLoneSurrogate(value, i))
            return true;
    }
    return false;
}

// Builds a backslash escape with a fixed number of lowercase hex digits: hexEscape('x', 0x1, 2)
// gives \x01, and a lone surrogate uses 'u' with four digits. unescaped() reads back exactly these
// widths.
QString hexEscape(char kind, ushort code, int digits) {
    return QLatin1Char('\\') + QLatin1Char(kind) + QString::number(code, 16).rightJustified(digits, u'0');
}

// An empty value stays plain, since an empty right side reads back as empty text. A leading quote
// forces quoting because a plain value that also ended in a quote would be read as a quoted one;
// backslashes alone do not, so paths like C:\Programme stay plain.
bool needsQuotes(const QString& value) {
    if (value.isEmpty())
        return false;
    if (isBlank(value.front()) || isBlank(value.back()) || value.front() == QLatin1Char('"'))
        return true;
    return std::any_of(value.cbegin(), value.cend(), isControl) || hasLoneSurrogate(value);
}

QString quoted(const QString& value) {
    QString out;
    out.reserve(value.size() + 8);
    out += QLatin1Char('"');
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // The five characters with a short escape are handled first; \n, \r and \t are control
        // characters too, so this order keeps them out of the \xNN form. Example: a value made of
        // a leading space and x is written as a quote, a space, x and a quote.
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (isControl(c))
                out += hexEscape('x', c.unicode(), 2);
            else if (isLoneSurrogate(value, i))
                out += hexEscape('u', c.unicode(), 4);
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Inverse of quoted(): returns nullopt for text not in that form, that is, a bare quote inside, a
// trailing backslash, an unknown escape letter, or hex digits that are missing or not hex;
// decodeValue() then keeps the inner text as it is.
std::optional<QString> unescaped(QStringView inner) {
    QString out;
    out.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        if (c == QLatin1Char('"'))
            return std::nullopt;
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (++i == inner.size())
            return std::nullopt;
        switch (inner[i].unicode()) {
        case '\\':
            out += QLatin1Char('\\');
            break;
        case '"':
            out += QLatin1Char('"');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'x':
        case 'u': {
            const qsizetype digits = inner[i] == QLatin1Char('x') ? 2 : 4;
            bool ok = false;
            // The digits must lie wholly inside the text: for \x with the x at index i they are at
            // i+1 and i+2, so i + 2 must be below the size; otherwise ok stays false and the text
            // is rejected.
            const ushort code = i + digits < inner.size() ? inner.sliced(i + 1, digits).toUShort(&ok, 16) : 0;
            if (!ok)
                return std::nullopt;
            out += QChar(code);
            // Skips the digits; the loop's ++i then moves past the last one.
            i += digits;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

// A value in quotes that is not in our escaped form (a hand-edited "C:\Programme") reads
// as its inner text, as Windows reads it.
QString decodeValue(QStringView raw) {
    // At least two characters, so a value of one lone quote is not taken as an empty quoted value.
    if (raw.size() >= 2 && raw.front() == QLatin1Char('"') && raw.back() == QLatin1Char('"')) {
        const QStringView inner = raw.sliced(1, raw.size() - 2);
        return unescaped(inner).value_or(inner.toString());
    }
    return raw.toString();
}

QString encodeValue(const QString& value) {
    return needsQuotes(value) ? quoted(value) : value;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The rules mirror parse(): a key holding = would split at the wrong place, one starting with [, ;
// or # would read back as a header or a comment, and blanks around any name would be trimmed away
// on reading. Section names are checked only for emptiness, line breaks and surrounding blanks.
void checkName(const QString& name, bool isKey) {
    const bool bad = name.isEmpty() || name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')) ||
                     isBlank(name.front()) || isBlank(name.back()) ||
                     (isKey && (name.contains(QLatin1Char('=')) || name.front() == QLatin1Char('[') ||
                                name.front() == QLatin1Char(';') || name.front() == QLatin1Char('#')));
    if (bad)
        throw AppError(QStringLiteral("\"%1\" cannot be used as a %2 name in the layout file.")
                           .arg(name, isKey ? QStringLiteral("key") : QStringLiteral("section")));
}

} // namespace

LayoutIni::LayoutIni(const QString& path)
    : m_path(path) {
    QFile file(path);
    // A missing file is not an error: the object starts empty and save() creates the file.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot read the layout file %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("Cannot read the layout file %1: %2").arg(path, file.errorString()));
    // One CRLF anywhere makes compose() end every line with CRLF.
    m_crlf = bytes.contains("\r\n");
    parse(TextDecoding::utf8OrWindows1252ByLine(bytes));
}

// The new object is built completely before the assignment, so a read that raises leaves this one
// unchanged.
void LayoutIni::reload() {
    *this = LayoutIni(m_path);
}

// Walks the lines once, with current as the section that new entries join; keepRaw opens the
// null-named section for lines before any header. Entries keep file order, which compose() relies
// on to write the file back.
void LayoutIni::parse(const QString& text) {
    const QList<QStringView> lines = QStringView(text).split(QLatin1Char('\n'));
    Section* current = nullptr;
    const auto keepRaw = [&](QStringView line) {
        if (!current) {
            m_sections.append(Section{});
            current = &m_sections.last();
        }
        current->entries.append(Entry{QString(), line.toString()});
    };
    // Reports 1-based line numbers.
    const auto problem = [&](qsizetype index, const QString& what) {
        m_problems.append(QStringLiteral("line %1: %2").arg(index + 1).arg(what));
    };

    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // split() yields one empty piece after a final line break; dropping it keeps compose()
        // from adding a blank line on every save.
        if (i == lines.size() - 1 && line.isEmpty())
            break; // the end of the last line
        const QStringView t = trimBlanks(line);
        if (t.isEmpty() || t.front() == QLatin1Char(';') || t.front() == QLatin1Char('#')) {
            keepRaw(line);
        } else if (t.front() == QLatin1Char('[')) {
            // A header without a closing ] or with only blanks inside has no name.
            const QStringView name =
                t.endsWith(QLatin1Char(']')) ? trimBlanks(t.sliced(1, t.size() - 2)) : QStringView();
            if (name.isEmpty()) {
                problem(i, QStringLiteral("unreadable section header; its keys are skipped"));
                // The raw line becomes the section's name, setting it apart from the null-named
                // first section; as it is not readable, find() never matches it, and its header is
                // written back only through the raw entry kept next.
                m_sections.append(Section{line.toString(), {}, false});
                current = &m_sections.last();
                keepRaw(line);
            } else if ((current = find(name.toString())) == nullptr) {
                m_sections.append(Section{name.toString(), {}, true});
                current = &m_sections.last();
            }
        } else if (const qsizetype eq = t.indexOf(QLatin1Char('=')); eq > 0) {
            const QString key = trimBlanks(t.first(eq)).toString();
            // Lines before the first header belong to the null-named section, which takes no keys.
            if (!current || !current->readable || current->name.isNull()) {
                problem(i, QStringLiteral("key outside a readable section"));
                keepRaw(line);
            } else if (std::any_of(current->entries.cbegin(), current->entries.cend(),
                                   [&](const Entry& e) { return sameName(e.key, key); })) {
                // Keys are compared without case; the later line stays as raw text, so it is
                // written back but never read.
                problem(i, QStringLiteral("repeated key \"%1\"; the first one counts").arg(key));
                keepRaw(line);
            } else {
                // The value is trimmed of blanks before decoding, which is why the writer quotes
                // values with leading or trailing blanks.
                current->entries.append(Entry{key, decodeValue(trimBlanks(t.sliced(eq + 1)))});
            }
        } else {
            problem(i, QStringLiteral("neither a section, a key nor a comment"));
            keepRaw(line);
        }
    }
}

// Writes sections in stored order: a header only for a readable, named section (an unreadable
// one's header is among its raw entries), then each entry as its raw text or as key=encoded value.
QString LayoutIni::compose() const {
    const QLatin1String eol(m_crlf ? "\r\n" : "\n");
    QString out;
    for (const Section& section : m_sections) {
        if (section.readable && !section.name.isNull())
            out += QLatin1Char('[') + section.name + QLatin1Char(']') + eol;
        for (const Entry& entry : section.entries) {
            if (entry.key.isEmpty())
                out += entry.value + eol;
            else
                out += entry.key + QLatin1Char('=') + encodeValue(entry.value) + eol;
        }
    }
    return out;
}

bool LayoutIni::isBlankLine(const Entry& entry) {
    return entry.key.isEmpty() && trimBlanks(entry.value).isEmpty();
}

// Only readable, named sections match, and the first match wins; parse() and setValue() never
// create a second readable section of the same name.
LayoutIni::Section* LayoutIni::find(const QString& section) {
    for (Section& s : m_sections) {
        if (s.readable && !s.name.isNull() && sameName(s.name, section))
            return &s;
    }
    return nullptr;
}

// Shares the one search; find() only reads, so the const_cast changes nothing.
const LayoutIni::Section* LayoutIni::find(const QString& section) const {
    return const_cast<LayoutIni*>(this)->find(section);
}

bool LayoutIni::hasSection(const QString& section) const {
    return find(section) != nullptr;
}

// Raw entries have empty keys and are skipped in every key lookup, so a comment line never
// matches.
bool LayoutIni::contains(const QString& section, const QString& key) const {
    const Section* s = find(section);
    return s && std::any_of(s->entries.cbegin(), s->entries.cend(),
                            [&](const Entry& e) { return !e.key.isEmpty() && sameName(e.key, key); });
}

QStringList LayoutIni::sections() const {
    QStringList names;
    for (const Section& s : m_sections) {
        if (s.readable && !s.name.isNull())
            names.append(s.name);
    }
    return names;
}

QStringList LayoutIni::keys(const QString& section) const {
    QStringList names;
    if (const Section* s = find(section)) {
        for (const Entry& e : s->entries) {
            if (!e.key.isEmpty())
                names.append(e.key);
        }
    }
    return names;
}

QString LayoutIni::value(const QString& section, const QString& key, const QString& fallback) const {
    if (const Section* s = find(section)) {
        for (const Entry& e : s->entries) {
            if (!e.key.isEmpty() && sameName(e.key, key))
                return e.value;
        }
    }
    return fallback;
}

int LayoutIni::intValue(const QString& section, const QString& key, int fallback) const {
    bool ok = false;
    // A missing key reads as empty text, which fails toInt() and gives the fallback; so does text
    // like 12abc.
    const int number = value(section, key).trimmed().toInt(&ok);
    return ok ? number : fallback;
}

bool LayoutIni::boolValue(const QString& section, const QString& key, bool fallback) const {
    // Compared after trimming and lowercasing, so YES or True count; any other text, including a
    // missing key, gives the fallback.
    const QString text = value(section, key).trimmed().toLower();
    if (text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes"))
        return true;
    if (text == QLatin1String("0") || text == QLatin1String("false") || text == QLatin1String("no"))
        return false;
    return fallback;
}

// Both names are checked before anything changes, so a rejected name leaves the contents as they
// were. An existing key keeps its place and spelling; only its value changes.
void LayoutIni::setValue(const QString& section, const QString& key, const QString& value) {
    checkName(section, false);
    checkName(key, true);
    Section* s = find(section);
    if (!s) {
        // Example: if the last section ends with a=1, a blank entry is added after it, giving a=1,
        // a blank line, then [New]; a file already ending in a blank line gets no second one.
        if (!m_sections.isEmpty() && !m_sections.last().entries.isEmpty() &&
            !isBlankLine(m_sections.last().entries.last()))
            m_sections.last().entries.append(Entry{}); // a blank line before the new header
        m_sections.append(Section{section, {}, true});
        s = &m_sections.last();
    }
    for (Entry& e : s->entries) {
        if (!e.key.isEmpty() && sameName(e.key, key)) {
            e.value = value;
            return;
        }
    }
    // New keys go after the last key, before the blank lines that separate sections.
    qsizetype at = s->entries.size();
    // Example: entries a=1, blank, blank give at = 1, so the new key follows a=1.
    while (at > 0 && isBlankLine(s->entries[at - 1]))
        --at;
    s->entries.insert(at, Entry{key, value});
}

void LayoutIni::setIntValue(const QString& section, const QString& key, int value) {
    setValue(section, key, QString::number(value));
}

void LayoutIni::setBoolValue(const QString& section, const QString& key, bool value) {
    setValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Removes every matching key; the section's comments stay.
void LayoutIni::removeKey(const QString& section, const QString& key) {
    if (Section* s = find(section))
        s->entries.removeIf([&](const Entry& e) { return !e.key.isEmpty() && sameName(e.key, key); });
}

// Removes the whole section, its comments and blank lines included, since they are stored among
// its entries; unreadable sections never match.
void LayoutIni::eraseSection(const QString& section) {
    m_sections.removeIf(
        [&](const Section& s) { return s.readable && !s.name.isNull() && sameName(s.name, section); });
}

void LayoutIni::save() {
    QSaveFile file(m_path);
    // The temporary file is limited to its owner before any content is written to it.
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrict(file))
        throw AppError(QStringLiteral("Cannot save the layout file %1: %2").arg(m_path, file.errorString()));
    const QByteArray bytes = compose().toUtf8();
    // An uncommitted QSaveFile discards its temporary file when it goes out of scope, so on either
    // failure the old file stays as it was.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Cannot save the layout file %1: %2").arg(m_path, file.errorString()));
}
