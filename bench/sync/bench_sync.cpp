// The address book's sync through the program's sync service against radicale on 127.0.0.1
// (the test suite's server): a first sync of N contacts into an empty address book, a first
// sync of that address book into an empty home, and a sync with nothing changed, each with
// the longest stall of the user-interface thread; beside them, a short Python script sending
// the same cards with one plain PUT each over one connection.
#include "child_window_fixture.h"
#include "contact_data.h"
#include "radicale_server.h"
#include "stall_watchdog.h"

#include "contacts/contact_tables.h"
#include "core/settings_names.h"
#include "exchange/contact_export.h"
#include "exchange/schedule_calendar.h"
#include "sync/dav_collection.h"
#include "sync/sync_account.h"
#include "sync/sync_service.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <ctime>
#include <map>

namespace {

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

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

    SyncHome(const QUrl& addressBook, int contacts, const QUrl& calendar = {}) {
        const QDir target(home.folders().dataDir());
        QDir().mkpath(target.path());
        if (contacts > 0) {
            const QDir source(ContactData::dataFolder(contacts));
            for (const QString& name : source.entryList(QDir::Files))
                QFile::copy(source.filePath(name), target.filePath(name));
        } else {
            ContactTables::ensureDataFolder(home.folders());
        }
        config.load(*settings, home.folders());
        const DavAccount& account = server().account();
        SyncAccount{account.server, account.user, addressBook, calendar, 0}.write(*settings);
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
        const double cpuBefore = processCpuSeconds();
        watchdog.start();
        service.syncNow();
        loop.exec();
        watchdog.stop();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        // The program's own share (every thread); the rest is the server's and the wire's.
        state.counters["client_cpu_ms"] = (processCpuSeconds() - cpuBefore) * 1000;
        if (!ok)
            state.SkipWithError(qPrintable(service.status()));
        return seconds;
    }
};

// The generated contacts of a size as one vCard file, as the program exports them.
QString cardsFile(int contacts) {
    static std::map<int, std::unique_ptr<QTemporaryDir>> files;
    auto& dir = files[contacts];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        ContactExport::write(ContactData::dataFolder(contacts), dir->filePath(QStringLiteral("cards.vcf")),
                             ContactCardMap::Version::V30);
    }
    return dir->filePath(QStringLiteral("cards.vcf"));
}

// An address book holding the generated contacts, written straight into the server's folder
// (one file a card, as radicale keeps them): sending them one by one would take the server
// far longer than the cases measured here.
QUrl filledAddressBook(int contacts) {
    static std::map<int, QUrl> books;
    QUrl& book = books[contacts];
    if (book.isEmpty()) {
        book = newAddressBook();
        QFile file(cardsFile(contacts));
        file.open(QIODevice::ReadOnly);
        const QList<QByteArray> cards = file.readAll().split('\n');
        QByteArray card;
        int number = 0;
        for (const QByteArray& line : cards) {
            if (line.startsWith("END:VCARD")) {
                const QByteArray uid = "bench-" + QByteArray::number(++number);
                card += "UID:" + uid + "\r\n" + line + "\n";
                server().addItem(book, QString::fromLatin1(uid + ".vcf"), card);
                card.clear();
            } else {
                card += line + "\n";
            }
        }
        // radicale reads every new file once to build its cache; a server that took the
        // cards by requests has done that already.
        std::atomic_bool abort{false};
        DavSession session(server().account(), abort);
        DavCollection(session, book, DavCollection::Kind::AddressBook).changesSince({});
    }
    return book;
}

// A calendar holding `events` events in the days ahead, written straight into the server's folder.
QUrl filledCalendar(int events) {
    static int number = 0;
    const QString name = QStringLiteral("calendar%1").arg(++number);
    const QUrl calendar = server().createCalendar(name, name, {QStringLiteral("VEVENT")});
    const QTimeZone zone = QTimeZone::systemTimeZone();
    for (int i = 0; i < events; ++i) {
        const ScheduleEvent event{QStringLiteral("Meeting %1").arg(i), ScheduleKinds::all().at(i % 4),
                                  QDate::currentDate().addDays(1 + i % 300), QStringLiteral("%1:30").arg(8 + i % 10, 2, 10, QLatin1Char('0')),
                                  soundText(i % 2)};
        const QString uid = QStringLiteral("bench-event-%1").arg(i);
        server().addItem(calendar, uid + QStringLiteral(".ics"), ScheduleCalendar::writeEvent(event, uid, zone));
    }
    std::atomic_bool abort{false};
    DavSession session(server().account(), abort);
    DavCollection(session, calendar, DavCollection::Kind::Calendar).changesSince({});
    return calendar;
}

// The home that took each filled address book in, in step with it.
std::map<int, std::unique_ptr<SyncHome>>& syncedHomes() {
    static std::map<int, std::unique_ptr<SyncHome>> homes;
    return homes;
}

void report(benchmark::State& state, double seconds, const UiStallWatchdog& watchdog) {
    state.SetIterationTime(seconds);
    state.counters["ui_stall_ms"] = watchdog.longestGapMs();
    state.counters["ui_stall_cpu_ms"] = watchdog.longestGapCpuMs();
}

void BM_FirstSyncUpload(benchmark::State& state) {
    const int contacts = int(state.range(0));
    for (auto _ : state) {
        SyncHome home(newAddressBook(), contacts);
        UiStallWatchdog watchdog;
        report(state, home.sync(watchdog, state), watchdog);
    }
}

void BM_FirstSyncDownload(benchmark::State& state) {
    const int contacts = int(state.range(0));
    const QUrl book = filledAddressBook(contacts);
    for (auto _ : state) {
        auto home = std::make_unique<SyncHome>(book, 0);
        UiStallWatchdog watchdog;
        report(state, home->sync(watchdog, state), watchdog);
        syncedHomes()[contacts] = std::move(home);
    }
}

void BM_SyncNothingChanged(benchmark::State& state) {
    SyncHome& home = *syncedHomes().at(int(state.range(0)));
    UiStallWatchdog watchdog;
    for (auto _ : state)
        report(state, home.sync(watchdog, state), watchdog);
}

// A first sync of a calendar into an empty schedule: the events change on the user-interface
// thread, so this is where a stall would show.
void BM_FirstSyncEventsDownload(benchmark::State& state) {
    const QUrl calendar = filledCalendar(int(state.range(0)));
    for (auto _ : state) {
        SyncHome home({}, 0, calendar);
        UiStallWatchdog watchdog;
        report(state, home.sync(watchdog, state), watchdog);
    }
}

// The same cards, sent by the plain script to an address book of their own.
void BM_PlainPythonUpload(benchmark::State& state) {
    const QString cards = cardsFile(int(state.range(0)));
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

// radicale looks through every item of the address book for each card sent to it (to refuse
// a second card with the same UID), so sending grows with the square of the size, whoever
// sends: the sizes stay small enough for a run to end.
BENCHMARK(BM_PlainPythonUpload)->Arg(250)->Arg(500)->Arg(1000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSyncUpload)->Arg(250)->Arg(500)->Arg(1000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
// The download leaves the home the case after it syncs again.
BENCHMARK(BM_FirstSyncDownload)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSyncEventsDownload)->Arg(100)->Arg(1000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncNothingChanged)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
