/*
 * Parses filter text into field and value pairs by walking it with one position. conditions()
 * reads a condition, then requires space, AND and space before each further one. condition() reads
 * a field name up to '=' and then a quoted value. Every fault throws an AppError naming the
 * expression and the 1-based position reached. The parser keeps a reference to the text, so it
 * must not outlive it.
 */
#include "record_table_filter.h"

#include "app_error.h"

namespace RecordFilter {
namespace {

class Parser {
public:
    explicit Parser(const QString& text)
        : m_text(text) {}

    std::vector<FilterCondition> conditions() {
        std::vector<FilterCondition> result;
        skipSpaces();
        if (atEnd())
            return result;
        result.push_back(condition());
        while (!atEnd()) {
            // AND is matched without case but needs spaces on both sides: a='1' and b='2' parses,
            // while a='1'AND b='2' does not.
            if (!skipSpaces() || !keyword(QStringLiteral("AND")) || !skipSpaces())
                fault(QStringLiteral("\"AND\" expected"));
            result.push_back(condition());
        }
        return result;
    }

private:
    FilterCondition condition() {
        const qsizetype start = m_pos;
        // The scan also stops at a quote, so Name'x' reports a missing "=" instead of taking the
        // quote into the field name.
        while (!atEnd() && m_text.at(m_pos) != QLatin1Char('=') && m_text.at(m_pos) != QLatin1Char('\''))
            ++m_pos;
        const QString field = m_text.mid(start, m_pos - start).trimmed();
        if (field.isEmpty())
            fault(QStringLiteral("field name expected"));
        if (atEnd() || m_text.at(m_pos) != QLatin1Char('='))
            fault(QStringLiteral("\"=\" expected"));
        ++m_pos;
        skipSpaces();
        if (atEnd() || m_text.at(m_pos) != QLatin1Char('\''))
            fault(QStringLiteral("quoted value expected"));
        ++m_pos;
        QString value;
        for (;;) {
            if (atEnd())
                fault(QStringLiteral("closing quote missing"));
            const QChar c = m_text.at(m_pos++);
            if (c != QLatin1Char('\'')) {
                value += c;
            } else if (!atEnd() && m_text.at(m_pos) == QLatin1Char('\'')) {
                value += c;
                ++m_pos;
            } else {
                break;
            }
        }
        // Trailing spaces are consumed only at the end of the text; otherwise the position goes
        // back so that conditions() finds the spaces before AND.
        const qsizetype afterValue = m_pos;
        skipSpaces();
        if (!atEnd())
            m_pos = afterValue;
        return {field, value};
    }

    bool skipSpaces() {
        const qsizetype start = m_pos;
        while (!atEnd() && m_text.at(m_pos).isSpace())
            ++m_pos;
        return m_pos > start;
    }

    bool keyword(const QString& word) {
        if (m_text.mid(m_pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        m_pos += word.size();
        return true;
    }

    bool atEnd() const { return m_pos >= m_text.size(); }

    [[noreturn]] void fault(const QString& what) const {
        throw AppError(QStringLiteral("Filter expression \"%1\" is not valid: %2 at character %3.")
                           .arg(m_text, what)
                           .arg(m_pos + 1));
    }

    const QString& m_text;
    qsizetype m_pos = 0;
};

} // namespace

std::vector<FilterCondition> parse(const QString& expression) {
    return Parser(expression).conditions();
}

QString condition(const QString& field, const QString& value) {
    QString escaped = value;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return field + QStringLiteral("='") + escaped + QLatin1Char('\'');
}

QString join(const QStringList& conditions) {
    return conditions.join(QStringLiteral("  AND  "));
}

} // namespace RecordFilter
