/*
 * Converts field values between text as shown and typed, Qt values, and what is stored in SQLite.
 * Dates are stored as ISO yyyy-MM-dd text and Booleans as the integers 0 or 1, and empty text or
 * an invalid value becomes an invalid QVariant, which stands for no value. forStorage cuts Text to
 * its size, and storedRow uses it to build the columns and values for writing a record, putting
 * each sort key column beside its field.
 */
#include "record_table_values.h"

#include "app_error.h"
#include "date_text.h"
#include "record_table_collation.h"
#include "record_table_db.h"

#include <QDate>

namespace RecordTableValues {
namespace {

const QString isoFormat = QStringLiteral("yyyy-MM-dd");

AppError badValue(const FieldDef& field, const QString& text) {
    return AppError(QStringLiteral("'%1' is not a valid value for field '%2'.").arg(text, field.name));
}

// Only SmallInt is range-checked here, while Integer and AutoInc take any qint64. The caller's
// text is quoted back in the error.
QVariant integerFrom(const FieldDef& field, qint64 number, const QString& text) {
    if (field.type == FieldType::SmallInt && (number < -32768 || number > 32767))
        throw AppError(
            QStringLiteral("%1 is out of range for field '%2' (-32768 to 32767).").arg(text, field.name));
    return QVariant(number);
}

} // namespace

QString toText(const FieldDef& field, const QVariant& stored) {
    if (!stored.isValid())
        return QString();
    switch (field.type) {
    case FieldType::Date:
        return DateText::date(QDate::fromString(stored.toString(), isoFormat));
    case FieldType::Boolean:
        // Any nonzero stored number shows as True.
        return stored.toLongLong() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return stored.toString();
    }
}

// Empty text means no value for every field type, so no field ever stores an empty string.
QVariant fromText(const FieldDef& field, const QString& text) {
    if (text.isEmpty())
        return QVariant();
    switch (field.type) {
    case FieldType::Text:
    case FieldType::Memo:
        return text;
    case FieldType::Date: {
        const auto date = DateText::parseDate(text);
        if (!date)
            throw badValue(field, text);
        return date->toString(isoFormat);
    }
    case FieldType::Boolean:
        // Only the words True and False are accepted, in any case; "1" or "yes" throws.
        if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
            return QVariant(qint64(1));
        if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
            return QVariant(qint64(0));
        throw badValue(field, text);
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc: {
        bool ok = false;
        // Surrounding whitespace is ignored, so " 42 " stores 42; "4.2" or a number beyond qint64
        // fails toLongLong and throws.
        const qint64 number = text.trimmed().toLongLong(&ok);
        if (!ok)
            throw badValue(field, text);
        return integerFrom(field, number, text);
    }
    }
    return QVariant();
}

QVariant toValue(const FieldDef& field, const QVariant& stored) {
    if (!stored.isValid())
        return QVariant();
    switch (field.type) {
    case FieldType::Date:
        return QDate::fromString(stored.toString(), isoFormat);
    case FieldType::Boolean:
        return stored.toLongLong() != 0;
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
        return stored.toLongLong();
    default:
        return stored.toString();
    }
}

// Strings always go through fromText, so the QString "True" given for a Boolean field is parsed as
// text and not by QVariant conversion.
QVariant fromValue(const FieldDef& field, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (value.typeId() == QMetaType::QString)
        return fromText(field, value.toString());
    switch (field.type) {
    case FieldType::Date:
        // An invalid QDate stores no value instead of throwing.
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().isValid() ? QVariant(value.toDate().toString(isoFormat)) : QVariant();
        break;
    case FieldType::Boolean:
        if (value.canConvert<bool>())
            return QVariant(qint64(value.toBool() ? 1 : 0));
        break;
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc: {
        bool ok = false;
        const qint64 number = value.toLongLong(&ok);
        if (ok)
            return integerFrom(field, number, QString::number(number));
        break;
    }
    default:
        // Text and Memo take the value's string form.
        return fromText(field, value.toString());
    }
    throw badValue(field, value.toString());
}

// Only Text fields with a positive size are cut; Memo and size 0 keep the whole text. Size counts
// UTF-16 units: with size 3, "abcd" becomes "abc", and if the third unit is a high surrogate the
// cut falls after two.
QVariant forStorage(const FieldDef& field, const QVariant& stored) {
    if (field.type == FieldType::Text && field.size > 0 && stored.isValid()) {
        const QString text = stored.toString();
        if (text.size() > field.size) {
            // Never keep half of a surrogate pair.
            const qsizetype size = text.at(field.size - 1).isHighSurrogate() ? field.size - 1 : field.size;
            return text.left(size);
        }
    }
    return stored;
}

StoredRow storedRow(const TableSchema& schema, const std::vector<QVariant>& record) {
    StoredRow row;
    const auto& fields = schema.fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        // AutoInc is skipped so that SQLite assigns the rowid; row.columns and row.values grow
        // together, one value per column.
        if (fields[i].type == FieldType::AutoInc)
            continue;
        const QVariant stored = forStorage(fields[i], record[i]);
        row.columns << RecordTableDb::quoted(fields[i].name);
        row.values << stored;
        if (schema.hasSortKey(int(i))) {
            row.columns << RecordTableDb::quoted(schema.sortKeyColumn(int(i)));
            // The key is computed from the already cut text, so it matches what is stored; a
            // missing text gets a missing key.
            row.values << (stored.isValid() ? QVariant(RecordTableCollation::sortKey(stored.toString()))
                                            : QVariant());
        }
    }
    return row;
}

} // namespace RecordTableValues
