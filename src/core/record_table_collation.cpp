#include "record_table_collation.h"

#include "app_error.h"

#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unicode/uiter.h>

namespace RecordTableCollation {
namespace {

UCollator* collator() {
    static UCollator* const instance = [] {
        // Dotted and dotless i are case pairs in Turkish and Azeri (I/ı, İ/i) but I/i elsewhere;
        // treating all four as case variants lets every user find them whatever they type.
        const QString rules = QStringLiteral("&i<<<ı<<<İ");
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        UCollator* c = ucol_openRules(reinterpret_cast<const UChar*>(rules.utf16()), int(rules.size()),
                                      UCOL_ON, UCOL_SECONDARY, &parseError, &status);
        if (U_FAILURE(status))
            throw AppError(QStringLiteral("The text collation cannot be loaded: %1")
                               .arg(QString::fromLatin1(u_errorName(status))));
        return c;
    }();
    return instance;
}

const UChar* utf16(const QString& text) {
    return reinterpret_cast<const UChar*>(text.utf16());
}

bool isAscii(const char* text, int size) {
    for (int i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    }
    return true;
}

// A prefix search compares the typed text with the beginnings of thousands of names in a row,
// most of them alike (every "O" of a long run of names when "ö" was typed): the last answer
// of the full rules is kept for the next row.
struct LastComparison {
    QByteArray a;
    QByteArray b;
    bool equal = false;
};

bool fullRulesEqual(const char* a, int na, const char* b, int nb) {
    thread_local LastComparison last;
    const auto same = [](const QByteArray& kept, const char* text, int size) {
        return kept.size() == size && (size == 0 || memcmp(kept.constData(), text, size_t(size)) == 0);
    };
    if (same(last.a, a, na) && same(last.b, b, nb))
        return last.equal;
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(collator(), a, na, b, nb, &status);
    last = {QByteArray(a, na), QByteArray(b, nb), U_SUCCESS(status) && r == UCOL_EQUAL};
    return last.equal;
}

void ciEqual(sqlite3_context* context, int, sqlite3_value** args) {
    const auto* a = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    const auto* b = reinterpret_cast<const char*>(sqlite3_value_text(args[1]));
    const int na = a ? sqlite3_value_bytes(args[0]) : 0;
    const int nb = b ? sqlite3_value_bytes(args[1]) : 0;
    if (na == nb && (na == 0 || memcmp(a, b, size_t(na)) == 0)) {
        sqlite3_result_int(context, 1);
        return;
    }
    if (isAscii(a, na) && isAscii(b, nb)) { // most values: no need for the full rules
        sqlite3_result_int(context, na == nb && sqlite3_strnicmp(a, b, na) == 0 ? 1 : 0);
        return;
    }
    sqlite3_result_int(context, fullRulesEqual(a ? a : "", na, b ? b : "", nb) ? 1 : 0);
}

} // namespace

QByteArray sortKey(const QString& text) {
    if (text.isEmpty())
        return QByteArray("");
    QByteArray key(qsizetype(text.size()) * 4 + 16, Qt::Uninitialized);
    int needed = ucol_getSortKey(collator(), utf16(text), int(text.size()),
                                 reinterpret_cast<uint8_t*>(key.data()), int(key.size()));
    if (needed > key.size()) {
        key.resize(needed);
        needed = ucol_getSortKey(collator(), utf16(text), int(text.size()),
                                 reinterpret_cast<uint8_t*>(key.data()), int(key.size()));
    }
    key.resize(needed > 0 ? needed - 1 : 0); // drop the terminating zero
    return key;
}

KeyRange prefixRange(const QString& prefix) {
    // A key is the primary weights, the level separator 01, then the secondary weights. The
    // primary weights of a text's first characters begin the primary weights of the text.
    const QByteArray key = sortKey(prefix);
    const qsizetype separator = key.indexOf('\x01');
    KeyRange range{separator < 0 ? key : key.left(separator), {}};
    QByteArray high = range.low;
    while (!high.isEmpty() && static_cast<unsigned char>(high.back()) == 0xff)
        high.chop(1);
    if (!high.isEmpty()) {
        high.back() = char(static_cast<unsigned char>(high.back()) + 1);
        range.high = high;
    }
    return range;
}

bool equalIgnoringCase(const QString& a, const QString& b) {
    return ucol_strcoll(collator(), utf16(a), int(a.size()), utf16(b), int(b.size())) == UCOL_EQUAL;
}

QString version() {
    UVersionInfo info;
    ucol_getVersion(collator(), info);
    char text[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(info, text);
    return QStringLiteral("icu-root-i-2-") + QString::fromLatin1(text);
}

void registerFunctions(sqlite3* db) {
    sqlite3_create_function_v2(db, "quillory_ci_equal", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               ciEqual, nullptr, nullptr, nullptr);
}

} // namespace RecordTableCollation
