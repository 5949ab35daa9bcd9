// The record table engine on a generated Contacts.dat, each figure beside the same work done
// by plain SQLite queries on the same file (the limit). Run with --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true for medians.
#include "contact_data.h"
#include "contacts/contact_tables.h"
#include "core/record_table_collation.h"
#include "core/record_table_db.h"
#include "widgets/record_table_model.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using ContactData::dataFolder;
using ContactData::surnames;

// Opens the generated Contacts.dat read-write for the limits; the caller closes the handle.
sqlite3* openPlain(int contacts) {
    sqlite3* db = nullptr;
    sqlite3_open_v2((dataFolder(contacts) + QStringLiteral("/Contacts.dat")).toUtf8().constData(), &db,
                    SQLITE_OPEN_READWRITE, nullptr);
    return db;
}

// Steps a query to its end and returns the rows seen.
int64_t stepAll(sqlite3* db, const char* sql, const QByteArray& bind1 = {}, const QByteArray& bind2 = {},
                bool readColumns = false) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    // A null array, the default, binds nothing; SQLITE_STATIC does not copy the bytes, which live
    // in the caller's arguments until the statement is finalized.
    if (!bind1.isNull())
        sqlite3_bind_text(stmt, 1, bind1.constData(), int(bind1.size()), SQLITE_STATIC);
    if (!bind2.isNull())
        sqlite3_bind_text(stmt, 2, bind2.constData(), int(bind2.size()), SQLITE_STATIC);
    int64_t rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        // With readColumns every column of every row is made into a QString, the cost a grid pays
        // to show text.
        if (readColumns) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                benchmark::DoNotOptimize(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                      sqlite3_column_bytes(stmt, c)));
        }
    }
    sqlite3_finalize(stmt);
    return rows;
}

// Resident memory in kB from the second field of /proc/self/statm, a page count multiplied by 4:
// "9000 2500 ..." gives 10000; 0 if the file cannot be read.
long residentKb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toLong() * 4 : 0;
}

// The grid's 18 columns; gridSql below names the same 18 in the same order, so the grid pass and
// its limit fetch the same fields.
const QList<RecordTableColumn> gridColumns = {{QStringLiteral("SurName"), {}},
                                              {QStringLiteral("FirstName"), {}},
                                              {QStringLiteral("MiddleName"), {}},
                                              {QStringLiteral("NickName"), {}},
                                              {QStringLiteral("Gender"), {}},
                                              {QStringLiteral("Category"), {}},
                                              {QStringLiteral("City"), {}},
                                              {QStringLiteral("Country"), {}},
                                              {QStringLiteral("HomePhone"), {}},
                                              {QStringLiteral("WorkPhone"), {}},
                                              {QStringLiteral("MobilePhone"), {}},
                                              {QStringLiteral("Fax"), {}},
                                              {QStringLiteral("EmailAddress1"), {}},
                                              {QStringLiteral("EmailAddress2"), {}},
                                              {QStringLiteral("ICQUin"), {}},
                                              {QStringLiteral("HomePageURL"), {}},
                                              {QStringLiteral("HomeStreetAddress"), {}},
                                              {QStringLiteral("BloodType"), {}}};
const char* gridSql =
    "SELECT SurName, FirstName, MiddleName, NickName, Gender, Category, City, Country, HomePhone, "
    "WorkPhone, MobilePhone, Fax, EmailAddress1, EmailAddress2, ICQUin, HomePageURL, "
    "HomeStreetAddress, BloodType FROM records ORDER BY \"Record No\"";

// Every iteration opens a new handle, moves to record n / 2 and reads one field, so opening is
// paid each time.
void OpenAndMoveToMiddle(benchmark::State& state) {
    const int n = int(state.range(0));
    const QString folder = dataFolder(n);
    for (auto _ : state) {
        auto table = ContactTables::openContacts(folder);
        table->setRecordNumber(n / 2);
        benchmark::DoNotOptimize(table->text(QStringLiteral("SurName")));
    }
}

void OpenAndMoveToMiddle_Limit(benchmark::State& state) {
    const int n = int(state.range(0));
    // OFFSET counts from 0 while setRecordNumber is given n / 2: for record 5000 of 10000 the
    // limit skips 4999 rows.
    const QByteArray offset = QByteArray::number(n / 2 - 1);
    for (auto _ : state) {
        sqlite3* db = openPlain(n);
        benchmark::DoNotOptimize(
            stepAll(db, "SELECT * FROM records ORDER BY \"Record No\" LIMIT 1 OFFSET ?", offset));
        sqlite3_close(db);
    }
}

void FindNearestBySurName(benchmark::State& state) {
    // Opened in surname order; each search is the first three letters, lowercased, of the next
    // surname in the cycling list.
    auto table = ContactTables::openContacts(dataFolder(int(state.range(0))), QStringLiteral("BySurName"));
    int i = 0;
    for (auto _ : state) {
        table->findNearest(surnames.at(i++ % surnames.size()).left(3).toLower());
        benchmark::DoNotOptimize(table->recordNumber());
    }
}

void FindNearestBySurName_Limit(benchmark::State& state) {
    sqlite3* db = openPlain(int(state.range(0)));
    sqlite3_stmt* stmt = nullptr;
    // Compares stored sort keys, not text: the blob bound below is RecordTableCollation's key for
    // the same prefix, and rowid orders equal keys; the statement is prepared once and reset after
    // each step.
    sqlite3_prepare_v2(
        db, "SELECT * FROM records WHERE \"SurName~key\" >= ? ORDER BY \"SurName~key\", rowid LIMIT 1", -1,
        &stmt, nullptr);
    int i = 0;
    for (auto _ : state) {
        const QByteArray key =
            RecordTableCollation::sortKey(surnames.at(i++ % surnames.size()).left(3).toLower());
        sqlite3_bind_blob(stmt, 1, key.constData(), int(key.size()), SQLITE_STATIC);
        benchmark::DoNotOptimize(sqlite3_step(stmt));
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

void SwitchIndexAndBack(benchmark::State& state) {
    const int n = int(state.range(0));
    auto table = ContactTables::openContacts(dataFolder(n));
    // Starts at n / 3, away from both ends, so the check after the loop shows the record stayed
    // current through every switch of order.
    table->setRecordNumber(n / 3);
    for (auto _ : state) {
        table->setIndexName(QStringLiteral("BySurName"));
        table->setIndexName(QStringLiteral("Arranged"));
    }
    // A switch that lost the current record marks the figure as an error instead of reporting it.
    if (table->recordNumber() != n / 3)
        state.SkipWithError("the current record was not kept");
}

void SwitchIndexAndBack_Limit(benchmark::State& state) {
    sqlite3* db = openPlain(int(state.range(0)));
    for (auto _ : state) {
        // The limit reads all rowids in each of the two orders, once per switch.
        benchmark::DoNotOptimize(stepAll(db, "SELECT rowid FROM records ORDER BY \"SurName~key\", rowid"));
        benchmark::DoNotOptimize(stepAll(db, "SELECT rowid FROM records ORDER BY \"Record No\""));
    }
    sqlite3_close(db);
}

void FilterCityAndGender(benchmark::State& state) {
    auto table = ContactTables::openContacts(dataFolder(int(state.range(0))));
    // Case-insensitive matching lets the lowercase 'çankaya' in the filter match; the limit binds
    // "Çankaya" with NOCASE instead.
    table->setFilterCaseInsensitive(true);
    table->setFilter(QStringLiteral("City='çankaya'  AND  Gender='male'"));
    for (auto _ : state) {
        // Switching on, counting and switching off are all timed, which is why the limit also runs
        // the unfiltered record-order query.
        table->setFiltered(true);
        benchmark::DoNotOptimize(table->recordCount());
        table->setFiltered(false);
    }
}

void FilterCityAndGender_Limit(benchmark::State& state) {
    sqlite3* db = openPlain(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            stepAll(db,
                    "SELECT rowid FROM records WHERE City = ? COLLATE NOCASE AND Gender = ? "
                    "COLLATE NOCASE ORDER BY \"Record No\"",
                    QByteArrayLiteral("Çankaya"), QByteArrayLiteral("male")));
        // Stands for switching the filter off: the whole table again in record order.
        benchmark::DoNotOptimize(stepAll(db, "SELECT rowid FROM records ORDER BY \"Record No\""));
    }
    sqlite3_close(db);
}

void ScrollGridThroughAllRows(benchmark::State& state) {
    auto table = ContactTables::openContacts(dataFolder(int(state.range(0))));
    RecordTableModel model(*table, gridColumns);
    for (auto _ : state) {
        table->refresh(); // nothing cached from the previous pass
        // Reads every cell of every row through the model, as a grid scrolled from top to bottom.
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int column = 0; column < model.columnCount(); ++column)
                benchmark::DoNotOptimize(model.data(model.index(row, column)));
        }
    }
}

void ScrollGridThroughAllRows_Limit(benchmark::State& state) {
    sqlite3* db = openPlain(int(state.range(0)));
    // One query with every column turned into text stands for the whole pass.
    for (auto _ : state)
        benchmark::DoNotOptimize(stepAll(db, gridSql, {}, {}, true));
    sqlite3_close(db);
}

void MemoryOfOneHandle(benchmark::State& state) {
    const int n = int(state.range(0));
    const QString folder = dataFolder(n);
    long delta = 0;
    for (auto _ : state) {
        // Measured around opening, one model, a move, a change to surname order and a read of
        // every seventh row: 10000 rows read 1429 cells of the first column.
        const long before = residentKb();
        auto table = ContactTables::openContacts(folder);
        RecordTableModel model(*table, gridColumns);
        table->setRecordNumber(n / 2);
        table->setIndexName(QStringLiteral("BySurName"));
        for (int row = 0; row < model.rowCount(); row += 7)
            benchmark::DoNotOptimize(model.data(model.index(row, 0)));
        delta = residentKb() - before;
    }
    // delta is in kB; the counter reports MB.
    state.counters["handle_MB"] = double(delta) / 1024.0;
}

// indexNames and orderColumns are paired by position, the second benchmark argument picking both:
// 0 Arranged with rowid, 1 ByName with the first-name key, 2 BySurName with the surname key.
const QStringList indexNames = {QStringLiteral("Arranged"), QStringLiteral("ByName"),
                                QStringLiteral("BySurName")};
const char* const orderColumns[] = {"rowid", "\"FirstName~key\", rowid", "\"SurName~key\", rowid"};

// What a user types into the incremental box, one keystroke at a time.
QStringList keystrokes(const QString& word) {
    // One lowercased prefix per character, shortest first: "Zzz" gives "z", "zz" and "zzz".
    QStringList typed;
    for (qsizetype i = 1; i <= word.size(); ++i)
        typed << word.left(i).toLower();
    return typed;
}
const QStringList typedSurnames = keystrokes(QStringLiteral("Öztürk5")) + keystrokes(QStringLiteral("Ἀθη")) +
                                  keystrokes(QStringLiteral("O'Brien1")) + keystrokes(QStringLiteral("Zzz"));
// 16 e-mail prefixes, 10 from "person4321" and 6 from "nobody"; the benchmarks take them in turn,
// i modulo 16.
const QStringList typedEmails = keystrokes(QStringLiteral("person4321")) + keystrokes(QStringLiteral("nobody"));

void IncrementalSearchSurName(benchmark::State& state) {
    auto table = ContactTables::openContacts(dataFolder(int(state.range(0))));
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            table->locatePrefix(QStringLiteral("SurName"), typedSurnames.at(i++ % typedSurnames.size())));
}

void IncrementalSearchSurName_Limit(benchmark::State& state) {
    sqlite3* db = openPlain(int(state.range(0)));
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT rowid FROM records WHERE \"SurName~key\" >= ? AND \"SurName~key\" < ? "
                       "ORDER BY \"SurName~key\", rowid LIMIT 1",
                       -1, &stmt, nullptr);
    int i = 0;
    for (auto _ : state) {
        // prefixRange gives sort-key bounds; a key k carries the prefix when low <= k < high, so
        // the first row in key order within them is the match.
        const auto range = RecordTableCollation::prefixRange(typedSurnames.at(i++ % typedSurnames.size()));
        sqlite3_bind_blob(stmt, 1, range.low.constData(), int(range.low.size()), SQLITE_STATIC);
        sqlite3_bind_blob(stmt, 2, range.high.constData(), int(range.high.size()), SQLITE_STATIC);
        benchmark::DoNotOptimize(sqlite3_step(stmt));
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// A field without a sort key: the search reads the table in record order until a match.
void IncrementalSearchEmail(benchmark::State& state) {
    auto table = ContactTables::openContacts(dataFolder(int(state.range(0))));
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            table->locatePrefix(QStringLiteral("EmailAddress1"), typedEmails.at(i++ % typedEmails.size())));
}

void IncrementalSearchEmail_Limit(benchmark::State& state) {
    sqlite3* db = openPlain(int(state.range(0)));
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM records WHERE EmailAddress1 LIKE ? ORDER BY rowid LIMIT 1", -1,
                       &stmt, nullptr);
    int i = 0;
    for (auto _ : state) {
        // A trailing % makes LIKE a prefix test: "person43" becomes "person43%".
        const QByteArray pattern = typedEmails.at(i++ % typedEmails.size()).toUtf8() + '%';
        sqlite3_bind_text(stmt, 1, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
        benchmark::DoNotOptimize(sqlite3_step(stmt));
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// One filter switched on in each index order (0 record order, 1 first name, 2 surname).
void FilterCityInOrder(benchmark::State& state) {
    auto table = ContactTables::openContacts(dataFolder(int(state.range(0))),
                                             indexNames.at(int(state.range(1))));
    table->setFilter(QStringLiteral("City='çankaya'"));
    for (auto _ : state) {
        table->setFiltered(true);
        benchmark::DoNotOptimize(table->recordCount());
        // Only switching on and counting are timed; switching off is paused out so each iteration
        // starts unfiltered.
        state.PauseTiming();
        table->setFiltered(false);
        state.ResumeTiming();
    }
}

void FilterCityInOrder_Limit(benchmark::State& state) {
    sqlite3* db = openPlain(int(state.range(0)));
    // orderColumns supplies the matching ORDER BY: argument 2 sorts by the surname key, then
    // rowid.
    const QByteArray sql = QByteArrayLiteral("SELECT rowid FROM records WHERE City = ? COLLATE NOCASE ORDER BY ") +
                           orderColumns[state.range(1)];
    for (auto _ : state)
        benchmark::DoNotOptimize(stepAll(db, sql.constData(), QByteArrayLiteral("Çankaya")));
    sqlite3_close(db);
}

// Editing the surname of the record in the middle and posting, in record or surname order.
void PostEdit(benchmark::State& state) {
    const int n = int(state.range(0));
    auto table = ContactTables::openContacts(dataFolder(n), indexNames.at(int(state.range(1))));
    // Edits the middle record each time, cycling through the surnames so successive posts write
    // different names.
    table->setRecordNumber(n / 2);
    int i = 0;
    for (auto _ : state) {
        table->edit();
        table->setText(QStringLiteral("SurName"), surnames.at(i++ % surnames.size()));
        table->post();
    }
}

void PostEdit_Limit(benchmark::State& state) {
    const int n = int(state.range(0));
    sqlite3* db = openPlain(n);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "UPDATE records SET SurName = ?, \"SurName~key\" = ? WHERE rowid = ?", -1, &stmt,
                       nullptr);
    int i = 0;
    for (auto _ : state) {
        const QString surname = surnames.at(i++ % surnames.size());
        const QByteArray text = surname.toUtf8();
        const QByteArray key = RecordTableCollation::sortKey(surname);
        // The limit writes both the text and its sort key, one transaction per post, with the
        // statement prepared once and reset.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_text(stmt, 1, text.constData(), int(text.size()), SQLITE_STATIC);
        sqlite3_bind_blob(stmt, 2, key.constData(), int(key.size()), SQLITE_STATIC);
        sqlite3_bind_int64(stmt, 3, n / 2);
        benchmark::DoNotOptimize(sqlite3_step(stmt));
        sqlite3_reset(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

void NextRecord(benchmark::State& state) {
    const int n = int(state.range(0));
    auto table = ContactTables::openContacts(dataFolder(n));
    table->setRecordNumber(n / 2);
    for (auto _ : state) {
        table->next();
        // Wraps to the first record at the end; reading Notes fetches one field of the new record.
        if (table->eof())
            table->first();
        benchmark::DoNotOptimize(table->text(QStringLiteral("Notes")));
    }
}

void NextRecord_Limit(benchmark::State& state) {
    const int n = int(state.range(0));
    sqlite3* db = openPlain(n);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM records WHERE rowid = ?", -1, &stmt, nullptr);
    qint64 row = n / 2;
    for (auto _ : state) {
        // Steps the rowid up from n / 2 and wraps: with n = 10000, after 10000 comes 10000 % 10000
        // + 1 = 1.
        sqlite3_bind_int64(stmt, 1, row = row % n + 1);
        sqlite3_step(stmt);
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

} // namespace

// Sizes 10000 and 100000 in each of the three orders, six runs, then 1000000 in surname order
// alone.
#define EACH_ORDER(unit)                                                                                   \
    ArgsProduct({{10000, 100000}, {0, 1, 2}})->Args({1000000, 2})->Unit(benchmark::unit)
BENCHMARK(IncrementalSearchSurName)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(IncrementalSearchSurName_Limit)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(IncrementalSearchEmail)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(IncrementalSearchEmail_Limit)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FilterCityInOrder)->EACH_ORDER(kMillisecond);
BENCHMARK(FilterCityInOrder_Limit)->EACH_ORDER(kMillisecond);
BENCHMARK(PostEdit)->EACH_ORDER(kMicrosecond);
BENCHMARK(PostEdit_Limit)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(NextRecord)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(NextRecord_Limit)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// 10000 and 100000 contacts, reported in milliseconds.
#define CONTACT_SIZES Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(OpenAndMoveToMiddle)->CONTACT_SIZES;
BENCHMARK(OpenAndMoveToMiddle_Limit)->CONTACT_SIZES;
BENCHMARK(FindNearestBySurName)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FindNearestBySurName_Limit)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SwitchIndexAndBack)->CONTACT_SIZES;
BENCHMARK(SwitchIndexAndBack_Limit)->CONTACT_SIZES;
BENCHMARK(FilterCityAndGender)->CONTACT_SIZES;
BENCHMARK(FilterCityAndGender_Limit)->CONTACT_SIZES;
BENCHMARK(ScrollGridThroughAllRows)->CONTACT_SIZES;
BENCHMARK(ScrollGridThroughAllRows_Limit)->CONTACT_SIZES;
// Memory is read once per size.
BENCHMARK(MemoryOfOneHandle)->CONTACT_SIZES->Iterations(1);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
