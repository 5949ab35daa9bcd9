/*
 * Trims text typed or pasted past a limit of UTF-16 units, cutting only at grapheme boundaries, so
 * the result may fall a few units short of the limit rather than split a character.
 */
#include "text_limit_validator.h"

#include <QTextBoundaryFinder>

namespace {

// The last grapheme boundary at or before position.
qsizetype boundaryAtOrBefore(const QString& text, qsizetype position) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    if (finder.isAtBoundary())
        return position;
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? 0 : previous;
}

} // namespace

TextLimitValidator::TextLimitValidator(int limit, QObject* parent)
    : QValidator(parent)
    , m_limit(limit) {}

QString TextLimitValidator::cut(const QString& text, int limit) {
    if (text.size() <= limit)
        return text;
    return text.left(boundaryAtOrBefore(text, limit));
}

QValidator::State TextLimitValidator::validate(QString& input, int& pos) const {
    const qsizetype excess = input.size() - m_limit;
    if (excess <= 0)
        return Acceptable;
    // The new text ends at the caret: drop its last characters, whole ones only.
    if (pos >= excess && pos <= input.size()) {
        // With a limit of 10, 12 units and the caret at 7, the excess is 2. Units from 5 (or an
        // earlier boundary) up to 7 are removed.
        const qsizetype start = boundaryAtOrBefore(input, pos - excess);
        input.remove(start, pos - start);
        pos = int(start);
        if (input.size() <= m_limit)
            return Acceptable;
    }
    // When the caret cannot bound the new text, the end of the text is cut instead.
    input = cut(input, m_limit);
    pos = std::min(pos, int(input.size()));
    return Acceptable;
}
