// Opening and closing the diary with years of daily entries of 2 KB each: unpacking the
// archive and finding today's entry, packing it back, and how long closing the window holds
// the user-interface thread while the packing runs beside it.
#include "core/app_context.h"
#include "core/app_folders.h"
#include "core/clock.h"
#include "core/configuration.h"
#include "core/connection_state.h"
#include "core/dialogs.h"
#include "core/layout_ini.h"
#include "core/second_tick.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "core/shell.h"
#include "core/sound_player.h"
#include "diary/diary_table.h"
#include "diary/diary_working_copy.h"
#include "diary/frm_diary.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
const QDate lastDay(2026, 12, 1);

// Words drawn at random: text that compresses about as well as written prose.
QString entryOf2K(QRandomGenerator& random) {
    static const QStringList words = QStringLiteral(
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
        auto table = DiaryTable::open(copy.workingFolder());
        for (int i = entries; i > 0; --i) {
            table->insert();
            table->setDate(DiaryTable::dateField, lastDay.addDays(-i));
            table->setText(DiaryTable::entryField, entryOf2K(random));
            table->post();
        }
        table.reset();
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
    AppContext context{store, layout, config, clock, dialogs, shell, sounds, folders, actions, tick, connection};
    QMdiArea area;
    area.show();
    double openMs = 0, closeHoldMs = 0, packedMs = 0;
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
        timer.restart();
        diary->subWindow()->close();
        closeHoldMs += double(timer.nsecsElapsed()) / 1e6;
        while (watched)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        packedMs += double(timer.nsecsElapsed()) / 1e6;
    }
    const double n = double(state.iterations());
    state.counters["open_ms"] = openMs / n;
    state.counters["close_holds_ui_ms"] = closeHoldMs / n;
    state.counters["closed_and_packed_ms"] = packedMs / n;
}
} // namespace

BENCHMARK(BM_DiaryOpen)->Arg(1000)->Arg(3650)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DiaryClose)->Arg(1000)->Arg(3650)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DiaryWindow)->Arg(3650)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
