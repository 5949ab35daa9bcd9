/*
 * Checks SettingsStore against its SQLite file: the folder and file modes, dates stored as day
 * numbers in 8-byte doubles, damaged files moved aside while whatever could be read is kept, a
 * lock that keeps other programs and a second store out, and writes that fail on a full disk
 * leaving every stored value as it was. RawDatabase plays the other program, fillStore writes 300
 * named events and their count in one transaction, and FileSizeLimit makes any growth of a file
 * fail for as long as it lives.
 */
#include "file_contents.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "settings_test_util.h"
#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <csignal>
#include <cstring>
#include <optional>
#include <sqlite3.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// A plain SQLite connection, as another program would hold one.
class RawDatabase {
public:
    explicit RawDatabase(const QString& path) { sqlite3_open(QFile::encodeName(path).constData(), &m_db); }
    ~RawDatabase() { sqlite3_close(m_db); }
    // Returns SQLite's result code, so callers compare it with SQLITE_OK.
    int exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    sqlite3* handle() { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// Writes `bytes` over the file from `offset` on, creating it where it is missing.
void overwrite(const QString& path, const QByteArray& bytes, qint64 offset = 0) {
    // Creates the folder first, so damage can be written before any store has run there.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ReadWrite opens without truncating, so bytes outside the written range stay as they were.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(offset));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Lists the file names in the settings folder sorted by name, for checking that no moved-aside
// copy was made.
QStringList filesBeside(const QString& path) {
    const QFileInfo info(path);
    return QDir(info.absolutePath()).entryList(QDir::Files, QDir::Name);
}

// Ways to damage a settings file, applied to a store holding a few hundred values.
enum class Damage { Garbage, BadPage, ForeignTable };

void fillStore(const QString& path) {
    SettingsStore store(path);
    // One transaction makes the 300 names and their count land together.
    store.transaction([&] {
        for (int n = 1; n <= 300; ++n)
            store.write(Settings::ScheduleName.at(n),
                        u"an event with a long enough name, number "_s + QString::number(n));
        store.write(Settings::ScheduleEventCount, 300);
    });
}

// Keeps every write of this process from growing a file, as a full disk would.
class FileSizeLimit {
public:
    FileSizeLimit() {
        // The soft limit is set to 0 while the hard limit is kept, so the destructor may raise it
        // back.
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none{0, m_saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

} // namespace

class TestSettingsFile : public SettingsFileTest {
    Q_OBJECT

private Q_SLOTS:
    void onlyTheUserCanReadIt() {
        SettingsStore store(path());
        store.write(Settings::TipNo, 3);
        const QFileInfo dir(QFileInfo(path()).absolutePath());
        QCOMPARE(dir.filePath(), homeRoot() + u"/config/Zelmo/Quillory"_s);
        // 0x0077 covers every group and other bit of QFile::Permissions, so the folder grants
        // nothing beyond the owner.
        QCOMPARE(dir.permissions() & 0x0077, QFile::Permissions());
        // 0x0177 also covers the user execute bit, so the file is neither executable nor open to
        // group or others.
        QCOMPARE(QFileInfo(path()).permissions() & 0x0177, QFile::Permissions());
        QVERIFY(QFileInfo(path()).permissions().testFlag(QFile::WriteOwner));
        QCOMPARE(QFileInfo(path() + u"-wal"_s).permissions() & 0x0177, QFile::Permissions());
    }

    void datesAreDayNumbersAsDoubles() {
        {
            SettingsStore store(path());
            store.write(Settings::LastBirthdayCheck, QDate(2026, 12, 13));
        }
        {
            RawDatabase raw(path());
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(raw.handle(), "SELECT data FROM setting WHERE name = 'Last Birthday Check'",
                               -1, &stmt, nullptr);
            QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
            QCOMPARE(sqlite3_column_type(stmt, 0), SQLITE_BLOB);
            QCOMPARE(sqlite3_column_bytes(stmt, 0), 8);
            double day = 0;
            std::memcpy(&day, sqlite3_column_blob(stmt, 0), sizeof day); // the host is little-endian
            sqlite3_finalize(stmt);
            // Day 1 reads back below as 1899-12-31, so day 0 is 1899-12-30, and 2026-12-13 lies
            // 46369 days after it.
            QCOMPARE(day, 46369.0);

            // A day number written by another program reads back as its date.
            const double one = 1.0;
            sqlite3_prepare_v2(raw.handle(), "UPDATE setting SET data = ?1", -1, &stmt, nullptr);
            // SQLITE_STATIC is enough because `one` outlives the step that reads it.
            sqlite3_bind_blob(stmt, 1, &one, sizeof one, SQLITE_STATIC);
            QCOMPARE(sqlite3_step(stmt), SQLITE_DONE);
            sqlite3_finalize(stmt);
        }
        SettingsStore store(path());
        QCOMPARE(store.read(Settings::LastBirthdayCheck), QDate(1899, 12, 31));
    }

    void damagedFileIsKeptAside_data() {
        QTest::addColumn<Damage>("damage");
        QTest::newRow("not a database") << Damage::Garbage;
        QTest::newRow("damaged page") << Damage::BadPage;
        QTest::newRow("table of another program") << Damage::ForeignTable;
    }
    void damagedFileIsKeptAside() {
        QFETCH(Damage, damage);
        switch (damage) {
        case Damage::Garbage:
            overwrite(path(), QByteArray(5000, 'x'));
            break;
        case Damage::BadPage:
            fillStore(path());
            // 3000 bytes from offset 8192 spoil data past the first page, leaving the file's
            // header readable.
            overwrite(path(), QByteArray(3000, '\x5a'), 2 * 4096); // a leaf page of the table
            break;
        case Damage::ForeignTable:
            QDir().mkpath(QFileInfo(path()).absolutePath());
            // A table with the same name but other columns stands for a file written by another
            // program.
            QCOMPARE(RawDatabase(path()).exec("CREATE TABLE setting(a, b); INSERT INTO setting VALUES(1, 2)"),
                     SQLITE_OK);
            break;
        }
        // Read before the store opens, so the moved-aside copy can be compared byte for byte.
        const QByteArray damaged = readFile(path());

        SettingsStore store(path());
        QVERIFY(!store.recoveredFrom().isEmpty());
        QVERIFY(store.recoveredFrom().startsWith(path() + u".corrupt-"_s));
        QCOMPARE(readFile(store.recoveredFrom()), damaged);
        // What could be read is kept, whole: the count matches the records.
        const int count = store.read(Settings::ScheduleEventCount);
        for (int n = 1; n <= count; ++n)
            QVERIFY(store.read(Settings::ScheduleName.at(n)).startsWith(u"an event"_s));
        QVERIFY(!store.exists(Settings::ScheduleName.at(count + 1)));
        QVERIFY(store.loadReport().message().contains(store.recoveredFrom()));
        // After recovery the store writes and reads as usual.
        store.write(Settings::TipNo, 4);
        QCOMPARE(store.read(Settings::TipNo), 4);
    }

    void healthyFileIsNotRecovered() {
        fillStore(path());
        SettingsStore store(path());
        QCOMPARE(store.recoveredFrom(), QString());
        QCOMPARE(store.read(Settings::ScheduleEventCount), 300);
        QCOMPARE(filesBeside(path()).filter(u"corrupt"_s), QStringList());
    }

    void fileLockedByAnotherProgram() {
        fillStore(path());
        {
            RawDatabase other(path());
            QCOMPARE(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
            // While the other connection holds its exclusive transaction, opening a store throws
            // with the in-use message.
            const QString error = errorOf([&] { SettingsStore store(path()); });
            QVERIFY2(error.contains(u"in use by another program"_s), qPrintable(error));
        }
        // A locked file is not taken for damage, so no corrupt copy is made.
        QCOMPARE(filesBeside(path()).filter(u"corrupt"_s), QStringList());
        QCOMPARE(errorOf([&] { QCOMPARE(SettingsStore(path()).read(Settings::ScheduleEventCount), 300); }),
                 QString());
    }

    void oneStoreHoldsTheFile() {
        SettingsStore store(path());
        store.write(Settings::TipNo, 2);
        const QString error = errorOf([&] { SettingsStore second(path()); });
        QVERIFY2(error.contains(u"in use by another program"_s), qPrintable(error));
        RawDatabase other(path());
        // The store's hold on the file keeps even a plain read by another connection from
        // succeeding.
        QVERIFY(other.exec("SELECT count(*) FROM setting") != SQLITE_OK);
        store.write(Settings::TipNo, 3);
        QCOMPARE(store.read(Settings::TipNo), 3);
    }

    void failedWritesChangeNothing() {
        // std::optional lets the store be closed and opened again in place further down.
        std::optional<SettingsStore> store(std::in_place, path());
        store->write(Settings::TipNo, 5);
        store->transaction([&] {
            store->write(Settings::ShortcutName.at(1), u"one"_s);
            store->write(Settings::ShortcutName.at(2), u"two"_s);
            store->write(Settings::ShortcutCount, 2);
        });
        {
            const FileSizeLimit diskFull;
            QCOMPARE(errorOf([&] { store->write(Settings::TipNo, 6); }),
                     u"Failed to set data for 'Tip No'"_s);
            QCOMPARE(errorOf([&] { store->write(Settings::FirstRun, false); }),
                     u"Failed to set data for 'First Run'"_s);
            // Deleting a family record fails on writing the family's count, which the message
            // names.
            QCOMPARE(errorOf([&] { store->deleteFamilyRecord(Settings::Shortcuts, 1); }),
                     u"Failed to set data for 'Shortcut Count'"_s);
            QCOMPARE(errorOf([&] { store->remove(Settings::TipNo); }), u"Failed to set data for 'Tip No'"_s);
        }
        QCOMPARE(store->read(Settings::TipNo), 5);
        QVERIFY(!store->exists(Settings::FirstRun));
        // Both shortcut rows survive the failed delete unchanged.
        QCOMPARE(familyRows(*store, Settings::Shortcuts), (QStringList{u"one|-"_s, u"two|-"_s}));

        // Once the disk has room again, writing works and everything is as it was.
        store->write(Settings::TipNo, 7);
        // Closing and reopening shows the write after the limit was lifted reached the file.
        store.reset();
        store.emplace(path());
        QCOMPARE(store->read(Settings::TipNo), 7);
        QVERIFY(!store->exists(Settings::FirstRun));
        QCOMPARE(familyRows(*store, Settings::Shortcuts), (QStringList{u"one|-"_s, u"two|-"_s}));
    }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settings_file.moc"
