// The daily birthday check on a generated Contacts.dat with exactly one contact born on the
// day checked, beside the plain SQLite query that finds the same contact (the yardstick).
// The check runs on a worker thread; these figures are its whole work.
#include "contact_data.h"
#include "contacts/birthday_check.h"
#include "contacts/contact_tables.h"

#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {
// No generated contact is born in December; one is added on 25 December.
const QDate checkedDay(2026, 12, 25);

QString contactsWithOneBirthday(int contacts) {
    static QMap<int, QString> prepared;
    if (!prepared.contains(contacts)) {
        const QString dataDir = ContactData::dataFolder(contacts);
        auto table = ContactTables::openContacts(dataDir);
        table->insert();
        table->setText(QStringLiteral("FirstName"), QStringLiteral("Noël"));
        table->setText(QStringLiteral("SurName"), QStringLiteral("Christmas"));
        table->setDate(QStringLiteral("BirthDate"), QDate(1970, 12, 25));
        table->post();
        prepared[contacts] = QDir(dataDir).filePath(ContactTables::contactsFile);
    }
    return prepared[contacts];
}

void BM_BirthdayCheck(benchmark::State& state) {
    const QString path = contactsWithOneBirthday(int(state.range(0)));
    for (auto _ : state) {
        const BirthdayCheck::Result result = BirthdayCheck::run(path, checkedDay);
        if (result.contacts.size() != 1)
            state.SkipWithError("not exactly one birthday found");
        benchmark::DoNotOptimize(result);
    }
}

// Yardstick: open the file and run the one query, stepping through its result.
void BM_PlainSqliteQuery(benchmark::State& state) {
    const QByteArray path = contactsWithOneBirthday(int(state.range(0))).toUtf8();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT \"Record No\", FirstName, SurName, Gender, BirthDate, Interests FROM records "
                               "WHERE substr(BirthDate, 6, 5) = '12-25'",
                           -1, &stmt, nullptr);
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        if (rows != 1)
            state.SkipWithError("not exactly one birthday found");
    }
}

BENCHMARK(BM_BirthdayCheck)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSqliteQuery)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
