#include "settings_database.h"

#include "app_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <tuple>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A write waits this long for a lock held by someone else before it fails.
constexpr int busyTimeoutMs = 1000;

constexpr const char* settingTable = "CREATE TABLE IF NOT EXISTS setting("
                                     " key INTEGER NOT NULL,"
                                     " folded TEXT NOT NULL," // the name case-folded: names ignore case
                                     " name TEXT NOT NULL,"   // the name as first written
                                     " data,"                 // TEXT, INTEGER (32-bit) or BLOB
                                     " PRIMARY KEY(key, folded)) WITHOUT ROWID";
// The sequence numbers of deleted family records (see FamilyTable).
constexpr const char* gapTable = "CREATE TABLE IF NOT EXISTS family_gap("
                                 " family TEXT NOT NULL," // the family's count value, case-folded
                                 " seq INTEGER NOT NULL,"
                                 " PRIMARY KEY(family, seq)) WITHOUT ROWID";
// Records inserted between others (see FamilyTable): each sits just before the slot `anchor`.
constexpr const char* insertionTable = "CREATE TABLE IF NOT EXISTS family_insertion("
                                       " family TEXT NOT NULL,"
                                       " seq INTEGER NOT NULL,"
                                       " anchor INTEGER NOT NULL,"
                                       " PRIMARY KEY(family, seq)) WITHOUT ROWID";

// The database header's user version doubles as the mark "check this file at the next open".
constexpr int checkRequested = 1;

// The folder is the user's alone (0700), and so is the file (0600); the write-ahead log
// SQLite creates beside it takes the file's permissions.
bool prepareFile(const QString& path, QString* error) {
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir) || ::chmod(QFile::encodeName(dir).constData(), S_IRWXU) != 0) {
        *error = QStringLiteral("cannot create the folder");
        return false;
    }
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    const bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    ::close(fd);
    if (!ok)
        *error = QStringLiteral("cannot restrict its permissions");
    return ok;
}

// What the first 100 bytes of a database file say about it.
struct FileHeader {
    bool cutShort = false;   // the file is shorter than the pages the header counts
    bool markedForCheck = false;
};

FileHeader readHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith("SQLite format 3"))
        return {};
    const auto at = [&](int offset) { return qFromBigEndian<quint32>(header.constData() + offset); };
    const quint32 pageSize = qFromBigEndian<quint16>(header.constData() + 16) == 1
                                 ? 65536
                                 : qFromBigEndian<quint16>(header.constData() + 16);
    // The page count is valid only when the change counter matches the version it was written for.
    const bool countValid = at(28) != 0 && at(24) == at(92);
    return {countValid && qint64(at(28)) * pageSize > file.size(), qint32(at(60)) == checkRequested};
}

bool isCorruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A file that is not a database, is damaged, or has a table of another shape.
bool isDamage(int rc) {
    return isCorruption(rc) || (rc & 0xff) == SQLITE_ERROR;
}

bool isLocked(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// A statement prepared for one use.
class Query {
public:
    Query(sqlite3* db, const char* sql) { m_rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~Query() { sqlite3_finalize(m_stmt); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    sqlite3_stmt* get() const { return m_stmt; }
    // The result of preparing, then of the last step: SQLITE_ROW, SQLITE_DONE or a failure.
    int rc() const { return m_rc; }
    int step() { return m_rc = sqlite3_step(m_stmt); }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc;
};

QString columnText(sqlite3_stmt* stmt, int column) {
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(stmt, column));
    return QString::fromUtf16(text, sqlite3_column_bytes16(stmt, column) / qsizetype(sizeof(char16_t)));
}

// The row as stored, or nullopt when it holds what no writer of ours stores.
std::optional<StoredValue> storedValue(sqlite3_stmt* select) {
    const sqlite3_int64 key = sqlite3_column_int64(select, 0);
    StoredValue value{SettingsKey::Main, columnText(select, 1), columnText(select, 2), {}};
    switch (sqlite3_column_type(select, 3)) {
    case SQLITE_TEXT:
        value.data = columnText(select, 3);
        break;
    case SQLITE_INTEGER: {
        const sqlite3_int64 number = sqlite3_column_int64(select, 3);
        if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
            return std::nullopt;
        value.data = qint32(number);
        break;
    }
    case SQLITE_BLOB:
        value.data =
            QByteArray(static_cast<const char*>(sqlite3_column_blob(select, 3)), sqlite3_column_bytes(select, 3));
        break;
    default:
        return std::nullopt;
    }
    if (key < 0 || key > int(SettingsKey::MainToolbar) || value.name.isEmpty() || value.folded.isEmpty())
        return std::nullopt;
    value.key = SettingsKey(key);
    return value;
}

} // namespace

RowRange RowRange::all() {
    return {std::numeric_limits<int>::min(), {}, std::numeric_limits<int>::max(), {}};
}

RowRange RowRange::prefixed(SettingsKey key, const QString& foldedPrefix) {
    // Every text that begins with the prefix sorts before the prefix with its last character
    // one higher, and every text in between begins with the prefix.
    QString end = foldedPrefix;
    end.back() = QChar(end.back().unicode() + 1);
    return {int(key), foldedPrefix, int(key), end};
}

// ---- SqliteStatement -------------------------------------------------------------------------

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_stmt);
}

SqliteStatement& SqliteStatement::bind(int index, int value) {
    sqlite3_bind_int(m_stmt, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, qint64 value) {
    sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const QString& value) {
    sqlite3_bind_text16(m_stmt, index, value.utf16(), int(value.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const StoredData& data) {
    if (const auto* text = std::get_if<QString>(&data))
        return bind(index, *text);
    if (const auto* number = std::get_if<qint32>(&data))
        return bind(index, int(*number));
    const QByteArray& bytes = std::get<QByteArray>(data);
    sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

bool SqliteStatement::run() {
    if (!m_stmt)
        return false;
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    return rc == SQLITE_DONE;
}

// ---- SettingsDatabase ------------------------------------------------------------------------

struct SettingsDatabase::Statements {
    explicit Statements(sqlite3* db)
        : put(db, "INSERT INTO setting(key, folded, name, data) VALUES(?1, ?2, ?3, ?4)"
                  " ON CONFLICT(key, folded) DO UPDATE SET data = excluded.data")
        , remove(db, "DELETE FROM setting WHERE key = ?1 AND folded = ?2")
        , rename(db, "UPDATE setting SET folded = ?3, name = ?4 WHERE key = ?1 AND folded = ?2")
        , addGap(db, "INSERT OR IGNORE INTO family_gap(family, seq) VALUES(?1, ?2)")
        , clearGaps(db, "DELETE FROM family_gap WHERE family = ?1")
        , addInsertion(db, "INSERT INTO family_insertion(family, seq, anchor) VALUES(?1, ?2, ?3)")
        , removeInsertion(db, "DELETE FROM family_insertion WHERE family = ?1 AND seq = ?2")
        , begin(db, "BEGIN IMMEDIATE")
        , commit(db, "COMMIT")
        , rollback(db, "ROLLBACK")
        , savepoint(db, "SAVEPOINT nested")
        , release(db, "RELEASE nested")
        , rollbackTo(db, "ROLLBACK TO nested")
        , fullSync(db, "PRAGMA synchronous = FULL")
        , normalSync(db, "PRAGMA synchronous = NORMAL") {}
    SqliteStatement put, remove, rename, addGap, clearGaps, addInsertion, removeInsertion, begin, commit, rollback, savepoint, release,
        rollbackTo, fullSync, normalSync;
};

SettingsDatabase::SettingsDatabase(const QString& path)
    : m_path(path) {
    try {
        m_looksSound = inspect();
    } catch (...) {
        close();
        throw;
    }
}

SettingsDatabase::~SettingsDatabase() {
    close();
}

void SettingsDatabase::close() {
    m_statements.reset();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void SettingsDatabase::fail(const QString& what) const {
    throw AppError(QStringLiteral("Cannot open the settings database \"%1\": %2.").arg(m_path, what));
}

void SettingsDatabase::raiseUnlessDamage(int rc) const {
    // Anything but damage is a failure of the moment, and nothing is to be recovered.
    if (isDamage(rc))
        return;
    if (isLocked(rc))
        fail(QStringLiteral("it is in use by another program"));
    fail(lastError());
}

std::optional<QString> SettingsDatabase::queryText(const char* sql) const {
    Query query(m_db, sql);
    if (query.rc() == SQLITE_OK && query.step() == SQLITE_ROW)
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 0)));
    if (query.rc() == SQLITE_OK || query.rc() == SQLITE_DONE)
        return QString();
    raiseUnlessDamage(query.rc());
    return std::nullopt;
}

bool SettingsDatabase::inspect() {
    // A log left behind means the last run did not end cleanly: only then is the whole file
    // checked. A damaged part met later is marked for a check at the next open.
    const bool uncleanEnd = QFileInfo(m_path + QStringLiteral("-wal")).size() > 0;
    const FileHeader header = readHeader(m_path);
    QString error;
    if (!prepareFile(m_path, &error))
        fail(error);
    if (sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        fail(lastError());
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, busyTimeoutMs);

    // Exclusive locking before WAL: the log index then lives in this process's memory, and
    // no other process can change the file under the store's copy of it. Nothing is changed
    // here, so a file that is not usable is kept aside as it was.
    if (!queryText("PRAGMA locking_mode = EXCLUSIVE") || !queryText("PRAGMA cell_size_check = ON"))
        return false;
    if (!readTableList())
        return false;
    if (header.cutShort || header.markedForCheck)
        return false;
    if (uncleanEnd && queryText("PRAGMA quick_check") != QStringLiteral("ok"))
        return false;
    if (m_hasGapTable && !queryText("SELECT count(*) FROM family_gap"))
        return false;
    if (m_hasInsertionTable && !queryText("SELECT count(*) FROM family_insertion"))
        return false;
    // One pass over the table inside SQLite, cheap beside reading the rows: every page is
    // visited (a damaged one fails), and rows no writer of ours stores are counted.
    return !m_hasSettingTable ||
           queryText("SELECT count(*) FROM setting WHERE key NOT BETWEEN 0 AND 2 OR name = '' OR folded = ''"
                     " OR typeof(data) NOT IN ('text', 'integer', 'blob')"
                     " OR (typeof(data) = 'integer' AND data NOT BETWEEN -2147483648 AND 2147483647)") ==
               QStringLiteral("0");
}

int SettingsDatabase::readRows(const char* sql, const RowKey& from, const RowKey& to, RowScan* scan,
                               RowKey* last) const {
    Query query(m_db, sql);
    if (query.rc() == SQLITE_OK) {
        sqlite3_bind_int(query.get(), 1, from.key);
        sqlite3_bind_text16(query.get(), 2, from.folded.utf16(), int(from.folded.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_int(query.get(), 3, to.key);
        sqlite3_bind_text16(query.get(), 4, to.folded.utf16(), int(to.folded.size() * 2), SQLITE_TRANSIENT);
        while (query.step() == SQLITE_ROW && scan) {
            if (last)
                *last = {sqlite3_column_int(query.get(), 0), columnText(query.get(), 1)};
            if (std::optional<StoredValue> value = storedValue(query.get()))
                scan->rows.push_back(std::move(*value));
            else
                scan->unusable << columnText(query.get(), 2);
        }
        if (query.rc() == SQLITE_DONE || query.rc() == SQLITE_ROW)
            return query.rc();
    }
    raiseUnlessDamage(query.rc());
    return query.rc();
}

std::optional<SettingsDatabase::RowKey> SettingsDatabase::readableAfter(const RowKey& damaged,
                                                                         const RowKey& end) const {
    // Points ever further past the damaged row: the same text with one of its characters, from
    // the last to the first, one higher; any first character; the next keys. The first point
    // whose page can be reached is where reading goes on.
    std::vector<RowKey> points;
    for (qsizetype i = damaged.folded.size() - 1; i >= 0; --i)
        points.push_back({damaged.key, damaged.folded.left(i) + QChar(damaged.folded.at(i).unicode() + 1)});
    for (char16_t first = u' '; first <= u'~'; ++first) {
        if (QString(QChar(first)) > damaged.folded)
            points.push_back({damaged.key, QString(QChar(first))});
    }
    for (int key = std::max(damaged.key + 1, 0); key <= int(SettingsKey::MainToolbar) + 1; ++key)
        points.push_back({key, {}});
    const auto before = [](const RowKey& a, const RowKey& b) { return std::tie(a.key, a.folded) < std::tie(b.key, b.folded); };
    for (const RowKey& point : points) {
        if (!before(point, end))
            break;
        if (!isDamage(readRows("SELECT key FROM setting WHERE (key, folded) >= (?1, ?2)"
                               " AND (key, folded) < (?3, ?4) ORDER BY key, folded LIMIT 1",
                               point, end, nullptr, nullptr)))
            return point;
    }
    return std::nullopt;
}

bool SettingsDatabase::readTableList() {
    const std::optional<QString> tables = queryText(
        "SELECT (SELECT count(*) FROM sqlite_schema WHERE name = 'setting') ||"
        " (SELECT count(*) FROM sqlite_schema WHERE name = 'family_gap') ||"
        " (SELECT count(*) FROM sqlite_schema WHERE name = 'family_insertion')");
    if (!tables || tables->size() != 3)
        return false;
    m_hasSettingTable = tables->at(0) == u'1';
    m_hasGapTable = tables->at(1) == u'1';
    m_hasInsertionTable = tables->at(2) == u'1';
    return true;
}

void SettingsDatabase::readDespiteDamage() {
    // SQLite refuses a file shorter than its header says unless the schema may be written; it
    // is never written here, the file is only read. Only then can its list of tables be read.
    queryText("PRAGMA writable_schema = ON");
    readTableList();
}

RowScan SettingsDatabase::scan(const RowRange& range) const {
    RowScan result;
    if (!m_hasSettingTable)
        return result;
    const RowKey end{range.toKey, range.toFolded};
    RowKey from{range.fromKey, range.fromFolded};
    for (;;) {
        RowKey last = from;
        if (!isDamage(readRows("SELECT key, folded, name, data FROM setting WHERE (key, folded) >= (?1, ?2)"
                               " AND (key, folded) < (?3, ?4) ORDER BY key, folded",
                               from, end, &result, &last)))
            return result;
        // Past the damaged page: reading goes on from the first point that can be reached, and
        // the rows between the damage and that point are read downwards to the damage.
        result.damaged = true;
        const std::optional<RowKey> resume = readableAfter(last, end);
        if (!resume)
            return result;
        readRows("SELECT key, folded, name, data FROM setting WHERE (key, folded) > (?1, ?2)"
                 " AND (key, folded) < (?3, ?4) ORDER BY key DESC, folded DESC",
                 last, *resume, &result, nullptr);
        from = *resume;
    }
}

QList<qint64> SettingsDatabase::gaps(const QString& family, bool* damaged) const {
    QList<qint64> seqs;
    for (const FamilyGap& gap : allGaps(damaged, &family))
        seqs << gap.seq;
    return seqs;
}

std::vector<FamilyGap> SettingsDatabase::allGaps(bool* damaged, const QString* family) const {
    std::vector<FamilyGap> found;
    *damaged = false;
    if (m_hasGapTable) {
        readFamilyRows(family ? "SELECT family, seq FROM family_gap WHERE family = ?1 ORDER BY seq"
                              : "SELECT family, seq FROM family_gap ORDER BY family, seq",
                       family, damaged, [&](sqlite3_stmt* row) {
                           found.push_back({columnText(row, 0), sqlite3_column_int64(row, 1)});
                       });
    }
    return found;
}

std::vector<FamilyInsertion> SettingsDatabase::allInsertions(bool* damaged, const QString* family) const {
    std::vector<FamilyInsertion> found;
    *damaged = false;
    if (m_hasInsertionTable) {
        readFamilyRows(family ? "SELECT family, seq, anchor FROM family_insertion WHERE family = ?1"
                              : "SELECT family, seq, anchor FROM family_insertion",
                       family, damaged, [&](sqlite3_stmt* row) {
                           found.push_back(
                               {columnText(row, 0), sqlite3_column_int64(row, 1), sqlite3_column_int64(row, 2)});
                       });
    }
    return found;
}

void SettingsDatabase::readFamilyRows(const char* sql, const QString* family, bool* damaged,
                                      const std::function<void(sqlite3_stmt*)>& take) const {
    Query query(m_db, sql);
    if (query.rc() == SQLITE_OK) {
        if (family)
            sqlite3_bind_text16(query.get(), 1, family->utf16(), int(family->size() * 2), SQLITE_TRANSIENT);
        while (query.step() == SQLITE_ROW)
            take(query.get());
        if (query.rc() == SQLITE_DONE)
            return;
    }
    raiseUnlessDamage(query.rc());
    *damaged = true;
}

void SettingsDatabase::prepareForWriting() {
    if (queryText("PRAGMA journal_mode = WAL") != QStringLiteral("wal"))
        fail(QStringLiteral("it cannot keep a write-ahead log"));
    for (const char* sql : {"PRAGMA synchronous = FULL", "BEGIN IMMEDIATE", settingTable, gapTable, insertionTable,
                            "COMMIT"}) {
        if (!queryText(sql))
            fail(QStringLiteral("its tables cannot be made"));
    }
    m_hasSettingTable = true;
    m_hasGapTable = true;
    m_hasInsertionTable = true;
    m_statements = std::make_unique<Statements>(m_db);
}

void SettingsDatabase::requestCheck() {
    sqlite3_exec(m_db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
}

bool SettingsDatabase::put(SettingsKey key, const QString& folded, const QString& name,
                           const StoredData& data) {
    return m_statements->put.bind(1, int(key)).bind(2, folded).bind(3, name).bind(4, data).run();
}

bool SettingsDatabase::remove(SettingsKey key, const QString& folded) {
    return m_statements->remove.bind(1, int(key)).bind(2, folded).run();
}

bool SettingsDatabase::rename(SettingsKey key, const QString& oldFolded, const QString& newFolded,
                              const QString& newName) {
    return m_statements->rename.bind(1, int(key))
        .bind(2, oldFolded)
        .bind(3, newFolded)
        .bind(4, newName)
        .run();
}

bool SettingsDatabase::addGap(const QString& family, qint64 seq) {
    return m_statements->addGap.bind(1, family).bind(2, seq).run();
}

bool SettingsDatabase::clearGaps(const QString& family) {
    return m_statements->clearGaps.bind(1, family).run();
}

bool SettingsDatabase::addInsertion(const QString& family, qint64 seq, qint64 anchor) {
    return m_statements->addInsertion.bind(1, family).bind(2, seq).bind(3, anchor).run();
}

bool SettingsDatabase::removeInsertion(const QString& family, qint64 seq) {
    return m_statements->removeInsertion.bind(1, family).bind(2, seq).run();
}

bool SettingsDatabase::begin(int depth) {
    return depth == 0 ? m_statements->begin.run() : m_statements->savepoint.run();
}

bool SettingsDatabase::commit(int depth) {
    return depth == 1 ? m_statements->commit.run() : m_statements->release.run();
}

void SettingsDatabase::rollback(int depth) {
    if (depth > 1) {
        m_statements->rollbackTo.run();
        m_statements->release.run();
    } else if (!sqlite3_get_autocommit(m_db)) {
        // An I/O error may have rolled the transaction back already.
        m_statements->rollback.run();
    }
}

void SettingsDatabase::setFullSync(bool full) {
    (full ? m_statements->fullSync : m_statements->normalSync).run();
}

QString SettingsDatabase::lastError() const {
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
}
