// The record table engine on a generated Contacts.dat, each figure beside the same work done
// by plain SQLite queries on the same file (the limit). Run with --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true for medians.
#include "contacts/contact_tables.h"
#include "core/record_table_collation.h"
#include "core/record_table_db.h"
#include "widgets/record_table_model.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <sqlite3.h>

namespace {

const QStringList firstNames = {
    QStringLiteral("Ayşe"),   QStringLiteral("Çağrı"), QStringLiteral("Özlem"),   QStringLiteral("İsmail"),
    QStringLiteral("Jürgen"), QStringLiteral("Grete"), QStringLiteral("Émile"),   QStringLiteral("Chloé"),
    QStringLiteral("José"),   QStringLiteral("Núria"), QStringLiteral("Łukasz"),  QStringLiteral("Zofia"),
    QStringLiteral("Νίκος"),  QStringLiteral("Ελένη"), QStringLiteral("Дмитрий"), QStringLiteral("Анна"),
    QStringLiteral("John"),   QStringLiteral("Mary"),  QStringLiteral("Björn"),   QStringLiteral("Åsa"),
    QStringLiteral("Mehmet"), QStringLiteral("Fatma"), QStringLiteral("Lars"),    QStringLiteral("Søren")};
const QStringList surnames = {
    QStringLiteral("Öztürk"),       QStringLiteral("Çelik"),    QStringLiteral("Yılmaz"),
    QStringLiteral("Şahin"),        QStringLiteral("Müller"),   QStringLiteral("Schäfer"),
    QStringLiteral("Lefèvre"),      QStringLiteral("Dubois"),   QStringLiteral("García"),
    QStringLiteral("Muñoz"),        QStringLiteral("Wójcik"),   QStringLiteral("Kowalski"),
    QStringLiteral("Παπαδόπουλος"), QStringLiteral("Γεωργίου"), QStringLiteral("Иванов"),
    QStringLiteral("Смирнова"),     QStringLiteral("Smith"),    QStringLiteral("O'Brien"),
    QStringLiteral("Lindqvist"),    QStringLiteral("Ångström"), QStringLiteral("Kaya"),
    QStringLiteral("Demir"),        QStringLiteral("Hansen"),   QStringLiteral("Jørgensen")};
const QStringList cities = {QStringLiteral("İstanbul"), QStringLiteral("Çankaya"), QStringLiteral("München"),
                            QStringLiteral("Lyon"),     QStringLiteral("Sevilla"), QStringLiteral("Kraków"),
                            QStringLiteral("Αθήνα"),    QStringLiteral("Москва"),  QStringLiteral("Dublin"),
                            QStringLiteral("Malmö"),    QStringLiteral("Århus"),   QStringLiteral("İzmir")};

// One generated data folder per size, kept for the whole run.
QString dataFolder(int contacts) {
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    auto& dir = folders[contacts];
    if (dir)
        return dir->path();
    dir = std::make_unique<QTemporaryDir>();
    const QString path = dir->filePath(ContactTables::contactsFile);
    ContactTables::contactsSchema().createFile(path);
    // Bulk load in one transaction, keys written as the engine writes them.
    RecordTableDb::Connection db(path, RecordTableDb::Connection::Mode::OpenExisting, 5000);
    RecordTableDb::Transaction transaction(db);
    RecordTableDb::Statement insert(
        db,
        QStringLiteral("INSERT INTO records (SurName, \"SurName~key\", FirstName, \"FirstName~key\", Gender, "
                       "Category, City, Country, Stretch, HomePhone, MobilePhone, EmailAddress1, BirthDate, "
                       "Notes) VALUES (?,?,?,?,?,?,?,?,1,?,?,?,?,?)"));
    QRandomGenerator random(4242);
    for (int i = 0; i < contacts; ++i) {
        const QString surname =
            surnames.at(random.bounded(surnames.size())) + QString::number(random.bounded(1000));
        const QString first = firstNames.at(random.bounded(firstNames.size()));
        insert.bind(1, surname).bind(2, RecordTableCollation::sortKey(surname));
        insert.bind(3, first).bind(4, RecordTableCollation::sortKey(first));
        insert.bind(5, random.bounded(2) ? QStringLiteral("Male") : QStringLiteral("Female"));
        insert.bind(6, QStringLiteral("Friends")).bind(7, cities.at(random.bounded(cities.size())));
        insert.bind(8, QStringLiteral("Somewhere")).bind(9, QStringLiteral("+90 312 555 %1").arg(i));
        insert.bind(10, QStringLiteral("+49 170 %1").arg(i))
            .bind(11, QStringLiteral("person%1@example.org").arg(i));
        insert.bind(12, QStringLiteral("19%1-0%2-1%3").arg(50 + i % 50).arg(1 + i % 9).arg(i % 10));
        insert.bind(13, QStringLiteral("A few words about this contact.")).run();
    }
    transaction.commit();
    return dir->path();
}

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
    if (!bind1.isNull())
        sqlite3_bind_text(stmt, 1, bind1.constData(), int(bind1.size()), SQLITE_STATIC);
    if (!bind2.isNull())
        sqlite3_bind_text(stmt, 2, bind2.constData(), int(bind2.size()), SQLITE_STATIC);
    int64_t rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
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

long residentKb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toLong() * 4 : 0;
}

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
    const QByteArray offset = QByteArray::number(n / 2 - 1);
    for (auto _ : state) {
        sqlite3* db = openPlain(n);
        benchmark::DoNotOptimize(
            stepAll(db, "SELECT * FROM records ORDER BY \"Record No\" LIMIT 1 OFFSET ?", offset));
        sqlite3_close(db);
    }
}

void FindNearestBySurName(benchmark::State& state) {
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
    table->setRecordNumber(n / 3);
    for (auto _ : state) {
        table->setIndexName(QStringLiteral("BySurName"));
        table->setIndexName(QStringLiteral("Arranged"));
    }
    if (table->recordNumber() != n / 3)
        state.SkipWithError("the current record was not kept");
}

void SwitchIndexAndBack_Limit(benchmark::State& state) {
    sqlite3* db = openPlain(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(stepAll(db, "SELECT rowid FROM records ORDER BY \"SurName~key\", rowid"));
        benchmark::DoNotOptimize(stepAll(db, "SELECT rowid FROM records ORDER BY \"Record No\""));
    }
    sqlite3_close(db);
}

void FilterCityAndGender(benchmark::State& state) {
    auto table = ContactTables::openContacts(dataFolder(int(state.range(0))));
    table->setFilterCaseInsensitive(true);
    table->setFilter(QStringLiteral("City='çankaya'  AND  Gender='male'"));
    for (auto _ : state) {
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
        benchmark::DoNotOptimize(stepAll(db, "SELECT rowid FROM records ORDER BY \"Record No\""));
    }
    sqlite3_close(db);
}

void ScrollGridThroughAllRows(benchmark::State& state) {
    auto table = ContactTables::openContacts(dataFolder(int(state.range(0))));
    RecordTableModel model(*table, gridColumns);
    for (auto _ : state) {
        table->refresh(); // nothing cached from the previous pass
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int column = 0; column < model.columnCount(); ++column)
                benchmark::DoNotOptimize(model.data(model.index(row, column)));
        }
    }
}

void ScrollGridThroughAllRows_Limit(benchmark::State& state) {
    sqlite3* db = openPlain(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(stepAll(db, gridSql, {}, {}, true));
    sqlite3_close(db);
}

void MemoryOfOneHandle(benchmark::State& state) {
    const int n = int(state.range(0));
    const QString folder = dataFolder(n);
    long delta = 0;
    for (auto _ : state) {
        const long before = residentKb();
        auto table = ContactTables::openContacts(folder);
        RecordTableModel model(*table, gridColumns);
        table->setRecordNumber(n / 2);
        table->setIndexName(QStringLiteral("BySurName"));
        for (int row = 0; row < model.rowCount(); row += 7)
            benchmark::DoNotOptimize(model.data(model.index(row, 0)));
        delta = residentKb() - before;
    }
    state.counters["handle_MB"] = double(delta) / 1024.0;
}

} // namespace

#define CONTACT_SIZES Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(OpenAndMoveToMiddle)->CONTACT_SIZES;
BENCHMARK(OpenAndMoveToMiddle_Limit)->CONTACT_SIZES;
BENCHMARK(FindNearestBySurName)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FindNearestBySurName_Limit)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SwitchIndexAndBack)->CONTACT_SIZES;
BENCHMARK(SwitchIndexAndBack_Limit)->CONTACT_SIZES;
BENCHMARK(FilterCityAndGender)->CONTACT_SIZES;
BENCHMARK(FilterCityAndGender_Limit)->CONTACT_SIZES;
BENCHMARK(ScrollGridThroughAllRows)->CONTACT_SIZES;
BENCHMARK(ScrollGridThroughAllRows_Limit)->CONTACT_SIZES;
BENCHMARK(MemoryOfOneHandle)->CONTACT_SIZES->Iterations(1);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
