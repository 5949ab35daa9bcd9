#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The filter form the windows build: Field='value' conditions joined by "  AND  ". A value
// may hold an apostrophe written twice (O''Brien). Filters are parsed into conditions whose
// values are bound as parameters; the text never becomes SQL.
struct FilterCondition {
    QString field;
    QString value;

    bool operator==(const FilterCondition&) const = default;
};

namespace RecordFilter {

// Raises AppError naming the position of the first fault. An empty text has no conditions.
std::vector<FilterCondition> parse(const QString& expression);

// Field='value' with the value's apostrophes doubled, ready to be joined.
QString condition(const QString& field, const QString& value);
QString join(const QStringList& conditions); // "  AND  " between them

} // namespace RecordFilter
