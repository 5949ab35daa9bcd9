// The Contact Manager window on a generated address book: opening it, moving to the next
// contact with every control refreshed, one keystroke of the incremental search, a filter in
// surname order, a post, and the window's memory; each beside plain SQLite doing the least
// the same step needs. Runs offscreen: QT_QPA_PLATFORM=offscreen.
#include "contact_data.h"
#include "contacts/advanced_search_page.h"
#include "contacts/frm_contact_manager.h"
#include "core/app_context.h"
#include "core/app_folders.h"
#include "core/clock.h"
#include "core/configuration.h"
#include "core/connection_state.h"
#include "core/layout_ini.h"
#include "core/second_tick.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "core/shell.h"
#include "core/sound_player.h"
#include "widgets/widget_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

namespace {

// Stands in for the main window: every action is ignored except reportError, which ends the
// process through qFatal with the message, so an error the window reports stops the run instead of
// being timed as ordinary work.
struct NoMainWindow : MainWindowActions {
    void runAction(const QString&) override {}
    void reportError(const QString& message) override { qFatal("%s", qPrintable(message)); }
    void logError(const QString&) override {}
    void showHelp(int) override {}
};

// The services a window borrows from the main window, on the generated home of n contacts.
struct Services {
    // Builds the borrowed services on the home that holds the generated data folder: folders is
    // that folder's parent with a trailing slash, and the settings and layout files are taken from
    // it.
    explicit Services(int contacts)
        : folders(QFileInfo(ContactData::dataFolder(contacts)).absolutePath() + QLatin1Char('/'))
        , store(folders.userDir() + QStringLiteral("settings.sqlite"))
        , layout(folders.layoutIniPath()) {
        // The window opens on the middle contact: with 100000 contacts the configured record is
        // 50000.
        config.activeContactManagerRecordNo = contacts / 2;
        // What the program's start leaves: no details request waiting.
        store.write(Settings::DetailsTask, 0);
    }
    // Members are built in declaration order, so folders must stay above store and layout, whose
    // initializers read it.
    AppFolders folders;
    SettingsStore store;
    LayoutIni layout;
    Configuration config;
    SystemClock clock;
    WidgetDialogs dialogs;
    DesktopShell shell;
    SoundPlayer sounds;
    NoMainWindow actions;
    SecondTick tick;
    ConnectionState connection;
    // Declared last because it holds references to every member above; moved higher, it would be
    // handed members not yet built.
    AppContext context{store, layout, config, clock, dialogs, shell, sounds, folders, actions, tick, connection};
};

// Loads and shows a window on the services; with delete-on-close off, only the returned pointer
// ends the window's life, so a benchmark can destroy it with reset().
std::unique_ptr<TFrmContactManager> openWindow(Services& services) {
    auto window = std::make_unique<TFrmContactManager>(services.context);
    window->load();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    return window;
}

// Opens the generated Contacts.dat read-write for the plain-SQLite yardsticks; the caller closes
// the handle.
sqlite3* openPlain(int contacts) {
    sqlite3* db = nullptr;
    sqlite3_open_v2((ContactData::dataFolder(contacts) + QStringLiteral("/Contacts.dat")).toUtf8().constData(), &db,
                    SQLITE_OPEN_READWRITE, nullptr);
    return db;
}

// Prepares, runs to its end and finalizes one statement, reading every column of every row as text
// so the fetch is counted; a bind of 0 means no parameter, so rowid 0 cannot be bound.
void stepOnce(sqlite3* db, const char* sql, qint64 bind = 0) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (bind)
        sqlite3_bind_int64(stmt, 1, bind);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
    }
    sqlite3_finalize(stmt);
}

// Reads one kB figure from /proc/self/status: for the line "VmRSS:   123456 kB" the field name is
// cut, the rest trimmed and split on spaces, and 123456 returned; 0 if the file cannot be read or
// the field is absent.
long statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// An iteration is building, loading and showing the window plus one turn of the event loop; its
// destruction is paused out, and one set of services serves all iterations.
void OpenContactManager(benchmark::State& state) {
    Services services(int(state.range(0)));
    for (auto _ : state) {
        auto window = openWindow(services);
        QCoreApplication::processEvents();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

// Opening eight tables and reading the record shown and the count.
void OpenContactManager_Limit(benchmark::State& state) {
    // Contacts.dat is counted and its middle row read, then seven lookup opens make the eight
    // tables, with Countries.dat and Cities.dat each read twice.
    const int n = int(state.range(0));
    for (auto _ : state) {
        sqlite3* db = openPlain(n);
        stepOnce(db, "SELECT count(*) FROM records");
        stepOnce(db, "SELECT * FROM records WHERE rowid = ?", n / 2);
        sqlite3_close(db);
        for (const char* file : {"Countries.dat", "Countries.dat", "Cities.dat", "Cities.dat", "BloodTypes.dat",
                                 "Categories.dat", "Interests.dat"}) {
            sqlite3* other = nullptr;
            sqlite3_open_v2((ContactData::dataFolder(n) + QLatin1Char('/') + QLatin1String(file)).toUtf8().constData(),
                            &other, SQLITE_OPEN_READWRITE, nullptr);
            stepOnce(other, "SELECT * FROM records");
            sqlite3_close(other);
        }
    }
}

// The next contact with every control, the caption and the record number refreshed; the
// picture is decoded on a worker thread and arrives later.
void NextContactInWindow(benchmark::State& state) {
    Services services(int(state.range(0)));
    auto window = openWindow(services);
    for (auto _ : state) {
        window->contacts().next();
        // Wraps to the first contact at the end so the loop can run any number of iterations.
        if (window->contacts().eof())
            window->contacts().first();
    }
    // Untimed: one turn of the event loop after the timed loop, before the window is destroyed.
    QCoreApplication::processEvents();
}

void IncrementalKeystrokeInWindow(benchmark::State& state) {
    Services services(int(state.range(0)));
    auto window = openWindow(services);
    AdvancedSearchPage& page = *window->searchPage();
    page.SearchFieldCombo->setCurrentText(QStringLiteral("Surname"));
    // The prefixes mix Turkish letters, an apostrophe and Greek; they are taken in turn, so the
    // seventh keystroke types "ö" again.
    const QStringList typed = {QStringLiteral("ö"), QStringLiteral("öz"), QStringLiteral("özt"),
                               QStringLiteral("öztü"), QStringLiteral("o'b"), QStringLiteral("παπ")};
    int i = 0;
    for (auto _ : state)
        page.incrementalSearch(typed.at(i++ % typed.size()));
}

void FilterSurnameOrderInWindow(benchmark::State& state) {
    Services services(int(state.range(0)));
    auto window = openWindow(services);
    RecordTable& contacts = window->contacts();
    contacts.setIndexName(QStringLiteral("BySurName"));
    contacts.setFilter(QStringLiteral("City='çankaya'"));
    // Only switching the filter on is timed; switching it off is paused out so each iteration
    // starts from the unfiltered table in surname order.
    for (auto _ : state) {
        contacts.setFiltered(true);
        state.PauseTiming();
        contacts.setFiltered(false);
        state.ResumeTiming();
    }
}

void PostInWindow(benchmark::State& state) {
    Services services(int(state.range(0)));
    auto window = openWindow(services);
    int i = 0;
    for (auto _ : state) {
        // Each post writes a new nickname, 0, 1, 2 and so on, so no post repeats the stored value,
        // and it goes through the window's Post action rather than the table's post().
        window->contacts().edit();
        window->contacts().setText(QStringLiteral("NickName"), QString::number(i++));
        window->PostAction->trigger();
    }
}

void PostInWindow_Limit(benchmark::State& state) {
    const int n = int(state.range(0));
    sqlite3* db = openPlain(n);
    int i = 0;
    for (auto _ : state) {
        const QByteArray nick = QByteArray::number(i++);
        // Each update is its own transaction, taking the write lock at BEGIN IMMEDIATE;
        // SQLITE_STATIC suffices because nick outlives the step.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "UPDATE records SET NickName = ? WHERE rowid = ?", -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, nick.constData(), int(nick.size()), SQLITE_STATIC);
        sqlite3_bind_int64(stmt, 2, n / 2);
        sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

// Resident memory the open window adds, and the process's peak, after browsing and a filter.
void WindowMemory(benchmark::State& state) {
    const int n = int(state.range(0));
    // Called for its work alone, before Services and before the baseline, so whatever it does is
    // not counted in the window's figure.
    ContactData::dataFolder(n);
    Services services(n);
    const long before = statusKb("VmRSS:");
    long added = 0;
    for (auto _ : state) {
        auto window = openWindow(services);
        // 200 moves of n / 200 records cross the table: with 100000 contacts each move is 500
        // records.
        for (int step = 0; step < 200; ++step)
            window->contacts().moveBy(n / 200);
        window->contacts().setFilter(QStringLiteral("Gender='female'"));
        window->contacts().setFiltered(true);
        QCoreApplication::processEvents();
        // added is in kB: the rise of resident memory over the baseline read before the window was
        // first opened; the counters below divide by 1024 for MB.
        added = statusKb("VmRSS:") - before;
    }
    state.counters["window_MB"] = double(added) / 1024.0;
    state.counters["peak_MB"] = double(statusKb("VmHWM:")) / 1024.0;
}

} // namespace

#define SIZES Arg(10000)->Arg(100000)->Arg(1000000)
BENCHMARK(OpenContactManager)->SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(OpenContactManager_Limit)->SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(NextContactInWindow)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(IncrementalKeystrokeInWindow)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(FilterSurnameOrderInWindow)->SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(PostInWindow)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(PostInWindow_Limit)->SIZES->Unit(benchmark::kMicrosecond);
// Memory is measured once, at 100000 contacts only.
BENCHMARK(WindowMemory)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // A QApplication, not a QCoreApplication, because these benchmarks build and show widgets.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
