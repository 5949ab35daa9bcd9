// The address book's sync through the program's sync service against radicale on 127.0.0.1
// (the test suite's server): a first sync of N contacts into an empty address book, a first
// sync of that address book into an empty home, and a sync with nothing changed, each with
// the longest stall of the user-interface thread; beside them, a short Python script sending
// the same cards with one plain PUT each over one connection.
#include "child_window_fixture.h"
#include "contact_data.h"
#include "radicale_server.h"
#include "stall_watchdog.h"

#include "core/settings_names.h"
#include "exchange/contact_export.h"
#include "sync/sync_account.h"
#include "sync/sync_service.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <map>

namespace {

RadicaleServer& server() {
    static std::unique_ptr<RadicaleServer> started = [] {
        auto radicale = std::make_unique<RadicaleServer>();
        if (!radicale->start())
            qFatal("radicale did not start: %s", qPrintable(radicale->error()));
        return radicale;
    }();
    return *started;
}

QUrl newAddressBook() {
    static int number = 0;
    const QString name = QStringLiteral("bench%1").arg(++number);
    return server().createAddressBook(name, name);
}

// A home of the program with its sync service, its account on the server set up.
struct SyncHome : ChildWindowFixture {
    SyncService service{context, [] { return nullptr; }};

    SyncHome(const QUrl& addressBook, int contacts) {
        const QDir target(home.folders().dataDir());
        QDir().mkpath(target.path());
        if (contacts > 0) {
            const QDir source(ContactData::dataFolder(contacts));
            for (const QString& name : source.entryList(QDir::Files))
                QFile::copy(source.filePath(name), target.filePath(name));
        } else {
            ContactTables::ensureDataFolder(home.folders());
        }
        const DavAccount& account = server().account();
        SyncAccount{account.server, account.user, addressBook, {}, 0}.write(*settings);
        settings->write(Settings::SyncPassword, account.password);
        service.start();
    }

    // One sync from "Sync now" to its end: seconds, with the watchdog watching.
    double sync(UiStallWatchdog& watchdog, benchmark::State& state) {
        QEventLoop loop;
        bool ok = false;
        QObject::connect(&service, &SyncService::finished, &loop, [&](bool done) {
            ok = done;
            loop.quit();
        });
        QElapsedTimer timer;
        timer.start();
        watchdog.start();
        service.syncNow();
        loop.exec();
        watchdog.stop();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (!ok)
            state.SkipWithError(qPrintable(service.status()));
        return seconds;
    }
};

// The address book each size was sent to, and the home that sent it, for the later cases.
struct Uploaded {
    QUrl addressBook;
    std::unique_ptr<SyncHome> home;
};
std::map<int, Uploaded>& uploaded() {
    static std::map<int, Uploaded> books;
    return books;
}

void report(benchmark::State& state, double seconds, const UiStallWatchdog& watchdog) {
    state.SetIterationTime(seconds);
    state.counters["ui_stall_ms"] = watchdog.longestGapMs();
    state.counters["ui_stall_cpu_ms"] = watchdog.longestGapCpuMs();
}

void BM_FirstSyncUpload(benchmark::State& state) {
    const int contacts = int(state.range(0));
    for (auto _ : state) {
        Uploaded& book = uploaded()[contacts];
        book.addressBook = newAddressBook();
        book.home = std::make_unique<SyncHome>(book.addressBook, contacts);
        UiStallWatchdog watchdog;
        report(state, book.home->sync(watchdog, state), watchdog);
    }
}

void BM_FirstSyncDownload(benchmark::State& state) {
    const int contacts = int(state.range(0));
    for (auto _ : state) {
        SyncHome empty(uploaded().at(contacts).addressBook, 0);
        UiStallWatchdog watchdog;
        report(state, empty.sync(watchdog, state), watchdog);
    }
}

void BM_SyncNothingChanged(benchmark::State& state) {
    SyncHome& home = *uploaded().at(int(state.range(0))).home;
    UiStallWatchdog watchdog;
    for (auto _ : state)
        report(state, home.sync(watchdog, state), watchdog);
}

// The same cards, sent by the plain script to an address book of their own.
void BM_PlainPythonUpload(benchmark::State& state) {
    const int contacts = int(state.range(0));
    QTemporaryDir dir;
    const QString cards = dir.filePath(QStringLiteral("cards.vcf"));
    ContactExport::write(ContactData::dataFolder(contacts), cards, ContactCardMap::Version::V30);
    for (auto _ : state) {
        const DavAccount& account = server().account();
        QProcess script;
        script.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(QUILLORY_BENCH_SYNC_DIR "/plain_upload.py"), cards, newAddressBook().toString(),
                      account.user, account.password});
        script.waitForFinished(-1);
        if (script.exitCode() != 0) {
            state.SkipWithError(script.readAllStandardError().constData());
            break;
        }
        state.SetIterationTime(script.readAllStandardOutput().trimmed().toDouble());
    }
}

} // namespace

// Each size in the order the cases need it: the upload leaves the address book the others use.
BENCHMARK(BM_PlainPythonUpload)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSyncUpload)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSyncDownload)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncNothingChanged)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
