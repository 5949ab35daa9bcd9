#pragma once

#include "record_table_schema.h"

#include <QStringList>
#include <QVariant>
#include <vector>

// Conversions between a field's stored form (what the table file holds: text, integer, or a
// date as "YYYY-MM-DD" text; an invalid QVariant for blank) and what the program reads and
// writes: texts in the program's formats, booleans, integers and dates.
namespace RecordTableValues {

// Text form: dates as "MM.DD.YYYY", booleans "True"/"False", blank as empty text.
QString toText(const FieldDef& field, const QVariant& stored);
// From the text form; empty text clears. Raises AppError for text the field cannot hold.
QVariant fromText(const FieldDef& field, const QString& text);

// Typed form: QString, bool, qint64 or QDate; invalid QVariant for blank.
QVariant toValue(const FieldDef& field, const QVariant& stored);
// From a QString, bool, integer or QDate; raises AppError for a value the field cannot hold.
QVariant fromValue(const FieldDef& field, const QVariant& value);

// What a post stores: texts cut to the field size.
QVariant forStorage(const FieldDef& field, const QVariant& stored);

// The columns a post writes for a record (stored values by field position): every field but
// the auto-increment one, each followed by its sort key where it keeps one.
struct StoredRow {
    QStringList columns; // quoted names
    QVariantList values;
};
StoredRow storedRow(const TableSchema& schema, const std::vector<QVariant>& record);

} // namespace RecordTableValues
