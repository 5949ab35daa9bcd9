// Opening and closing the diary with years of daily entries of 2 KB each: unpacking the
// archive and finding today's entry, packing it back, and how long closing the window holds
// the user-interface thread while the packing runs beside it. Beside them the yardstick:
// zip and unzip of the same table file.
#include "core/app_context.h"
#include "core/app_folders.h"
#include "core/clock.h"
#include "core/configuration.h"
#include "core/connection_state.h"
#include "core/dialogs.h"
#include "core/layout_ini.h"
#include "core/record_table_batch.h"
#include "core/second_tick.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "core/shell.h"
#include "core/sound_player.h"
#include "diary/diary_table.h"
#include "diary/diary_working_copy.h"
#include "diary/frm_diary.h"
#include "stall_watchdog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {
const QDate lastDay(2026, 12, 1);

// Words drawn at random: text that compresses about as well as written prose.
QString entryOf2K(QRandomGenerator& random) {
    static const QStringList words =
        QStringLiteral(
            "the a of to and in was it my we day had went with for at on today morning evening long walk "
            "friend called letter work meeting garden rain sun cold warm dinner read book wrote tired "
            "happy quiet city train home later again tomorrow remember thought about family children")
            .split(u' ');
    QString text;
    while (text.size() < 2048)
        text += words.at(random.bounded(int(words.size()))) + u' ';
    text.truncate(2048);
    return text;
}

// A home whose data folder holds an archive with n daily entries ending yesterday.
struct DiaryHome {
    QTemporaryDir dir;
    // Where the window finds them with QUILLORY_HOME and XDG_STATE_HOME set to the folder.
    DiaryWorkingCopy copy{dir.path() + QStringLiteral("/Datas/Entries.dat"),
                          dir.path() + QStringLiteral("/state/Quillory/QLDatas")};

    explicit DiaryHome(int entries) {
        QRandomGenerator random(entries);
        copy.unpack();
        {
            // In one transaction: posting them one by one would take minutes for a hundred years.
            RecordTableBatch batch(copy.workingFolder(), DiaryTable::fileName);
            const int date = batch.fieldIndex(DiaryTable::dateField);
            const int entry = batch.fieldIndex(DiaryTable::entryField);
            batch.begin();
            for (int i = entries; i > 0; --i) {
                std::vector<QVariant> record = batch.blankRecord();
                record[size_t(date)] = lastDay.addDays(-i);
                record[size_t(entry)] = entryOf2K(random);
                batch.insert(record);
            }
            batch.commit();
        }
        copy.pack();
    }

    void open() {
        copy.unpack();
        auto table = DiaryTable::open(copy.workingFolder());
        if (!DiaryTable::findLastOn(*table, lastDay)) {
            table->insert();
            table->setDate(DiaryTable::dateField, lastDay);
            table->setText(DiaryTable::entryField, DiaryTable::newEntryText(lastDay, QTime(9, 0)));
            table->post();
        }
    }
};

void BM_DiaryOpen(benchmark::State& state) {
    DiaryHome home(int(state.range(0)));
    for (auto _ : state) {
        home.open();
        state.PauseTiming();
        home.copy.pack();
        state.ResumeTiming();
    }
    state.counters["archive_MB"] = double(QFileInfo(home.copy.archivePath()).size()) / 1e6;
}

void BM_DiaryClose(benchmark::State& state) {
    DiaryHome home(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        home.open();
        state.ResumeTiming();
        home.copy.pack();
    }
}

struct FixedClock final : Clock {
    QDateTime now() const override { return QDateTime(lastDay, QTime(9, 0)); }
};

struct SilentDialogs final : Dialogs {
    bool askYesNo(QWidget*, const QString&, const QString&) override { return false; }
    void inform(QWidget*, const QString&, const QString&) override {}
    void warn(QWidget*, const QString&, const QString&) override {}
    AbortRetry askAbortRetry(QWidget*, const QString&, const QString&) override { return AbortRetry::Abort; }
    void beep() override {}
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
};

struct NoMainWindow final : MainWindowActions {
    void runAction(const QString&) override {}
    void reportError(const QString& message) override { qFatal("%s", qPrintable(message)); }
    void logError(const QString&) override {}
    void showHelp(int) override {}
};

// The window as the user has it: the time the opening and the closing hold the
// user-interface thread, and the time until the entries are back in the archive.
void BM_DiaryWindow(benchmark::State& state) {
    DiaryHome home(int(state.range(0)));
    qputenv("QUILLORY_HOME", QFile::encodeName(home.dir.path()));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home.dir.path() + QStringLiteral("/state")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.dir.path() + QStringLiteral("/config")));
    AppFolders folders(home.dir.path());
    SettingsStore store(AppFolders::settingsDatabasePath());
    store.write(Settings::FloatRight, QStringLiteral("0"));
    LayoutIni layout(folders.layoutIniPath());
    Configuration config;
    FixedClock clock;
    SilentDialogs dialogs;
    DesktopShell shell;
    SoundPlayer sounds;
    NoMainWindow actions;
    SecondTick tick;
    ConnectionState connection;
    AppContext context{store,  layout,  config,  clock, dialogs,   shell,
                       sounds, folders, actions, tick,  connection};
    QMdiArea area;
    area.show();
    double openMs = 0, closeHoldMs = 0, packedMs = 0;
    UiStallWatchdog watchdog;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto* diary = new TFrmDiary(context);
        area.addSubWindow(diary)->show();
        diary->openDiary();
        openMs += double(timer.nsecsElapsed()) / 1e6;
        if (!diary->isLoaded())
            state.SkipWithError("the diary did not open");
        QPointer<TFrmDiary> watched(diary);
        watchdog.start();
        timer.restart();
        diary->subWindow()->close();
        closeHoldMs += double(timer.nsecsElapsed()) / 1e6;
        while (watched)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        packedMs += double(timer.nsecsElapsed()) / 1e6;
        watchdog.stop();
    }
    const double n = double(state.iterations());
    state.counters["open_ms"] = openMs / n;
    state.counters["close_holds_ui_ms"] = closeHoldMs / n;
    state.counters["closed_and_packed_ms"] = packedMs / n;
    // The longest the user-interface thread was held from the close until the window was gone.
    state.counters["close_ui_stall_max_ms"] = watchdog.longestGapMs();
    // The user-interface thread's own CPU time in that longest stall (near zero: it only waited for a core).
    state.counters["stall_own_cpu_ms"] = watchdog.longestGapCpuMs();
}

// CPU time (user + system) of the child processes that have ended so far, in ms.
double childrenCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto ms = [](const timeval& time) {
        return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Runs `program` in `folder`; false when it did not end well.
bool run(const QString& program, const QStringList& arguments, const QString& folder) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// The yardstick for closing: zip -6 (zlib's default level, as the archive uses) of the same
// table file into a new archive.
void BM_ZipYardstick(benchmark::State& state) {
    DiaryHome home(int(state.range(0)));
    home.copy.unpack();
    const QString zipFile = home.dir.filePath(QStringLiteral("entries.zip"));
    const double cpuBefore = childrenCpuMs();
    for (auto _ : state) {
        QFile::remove(zipFile);
        if (!run(QStringLiteral("zip"), {QStringLiteral("-q6"), zipFile, QStringLiteral("Diary.dat")},
                 home.copy.workingFolder()))
            state.SkipWithError("zip failed");
    }
    state.counters["zip_MB"] = double(QFileInfo(zipFile).size()) / 1e6;
    state.counters["zip_cpu_ms"] =
        benchmark::Counter(childrenCpuMs() - cpuBefore, benchmark::Counter::kAvgIterations);
}

// The yardstick for opening: unzip of that archive into a new folder.
void BM_UnzipYardstick(benchmark::State& state) {
    DiaryHome home(int(state.range(0)));
    home.copy.unpack();
    const QString zipFile = home.dir.filePath(QStringLiteral("entries.zip"));
    run(QStringLiteral("zip"), {QStringLiteral("-q6"), zipFile, QStringLiteral("Diary.dat")},
        home.copy.workingFolder());
    const QString target = home.dir.filePath(QStringLiteral("unzipped"));
    const double cpuBefore = childrenCpuMs();
    for (auto _ : state) {
        QDir(target).removeRecursively();
        if (!run(QStringLiteral("unzip"), {QStringLiteral("-qo"), zipFile, QStringLiteral("-d"), target},
                 home.dir.path()))
            state.SkipWithError("unzip failed");
    }
    state.counters["unzip_cpu_ms"] =
        benchmark::Counter(childrenCpuMs() - cpuBefore, benchmark::Counter::kAvgIterations);
}
} // namespace

// One, ten and a hundred years of daily entries; the process's CPU time beside the wall time
// (the packing runs on a thread of its own, zip and unzip in a process of their own).
void sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(365)
        ->Arg(3650)
        ->Arg(36500)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime();
}
BENCHMARK(BM_DiaryOpen)->Apply(sizes);
BENCHMARK(BM_UnzipYardstick)->Apply(sizes);
BENCHMARK(BM_DiaryClose)->Apply(sizes);
BENCHMARK(BM_ZipYardstick)->Apply(sizes);
BENCHMARK(BM_DiaryWindow)->Apply(sizes)->Iterations(5);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
