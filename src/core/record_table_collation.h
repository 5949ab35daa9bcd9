#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

// Case-insensitive order and equality for every script, not only ASCII: the Unicode root
// collation at secondary strength, so "çankaya" orders and compares like "Çankaya" and
// "ÖZTÜRK" like "öztürk", while accents still tell letters apart.
namespace RecordTableCollation {

// A binary key whose byte order is the case-insensitive order of the texts. Tables keep one
// per case-insensitively indexed text field, so plain SQLite indexes give the order and any
// sqlite3 tool can still read the file.
QByteArray sortKey(const QString& text);

// The range of sort keys [low, high) that holds the key of every text beginning with prefix
// (and of some that differ from it only in accents, which the caller tells apart): the
// prefix's primary weights, and those with their last byte raised by one.
struct KeyRange {
    QByteArray low;
    QByteArray high; // empty: no upper end
};
KeyRange prefixRange(const QString& prefix);

bool equalIgnoringCase(const QString& a, const QString& b);

// Changes when the collation rules change (a new ICU); stored keys are rebuilt then.
QString version();

// Registers quillory_ci_equal(a, b) on a connection, for case-insensitive filters on
// fields that carry no key. It lives in queries only, never in the schema.
void registerFunctions(sqlite3* db);

} // namespace RecordTableCollation
