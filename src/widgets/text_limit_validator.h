#pragma once

#include <QValidator>

// Holds a line edit to the number of UTF-16 units a text field keeps. What goes past the
// limit is dropped from the text just typed or pasted, and only whole characters as the
// user sees them (a surrogate pair, a letter with its accents, a combined emoji) are dropped.
class TextLimitValidator : public QValidator {
    Q_OBJECT
public:
    TextLimitValidator(int limit, QObject* parent);

    State validate(QString& input, int& pos) const override;
    // The longest start of text within the limit that ends on a character boundary.
    static QString cut(const QString& text, int limit);

private:
    int m_limit;
};
