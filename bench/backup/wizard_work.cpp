// The Backup & Restore wizard's work without its wizard, for timing against zip and unzip:
//   bench_wizard_work backup FOLDER TARGET    every file under FOLDER into TARGET, verified
//   bench_wizard_work restore ARCHIVE HOME     the archive's files into HOME's data folder
//   bench_wizard_work idle MS                  the event loop alone for MS milliseconds
// (name the archive "*.bak" so that the restore writes no safety copy first, as zip does not).
// As in the wizard, the work runs on a worker thread while the user-interface thread turns its
// event loop and shows the progress in a label and a bar; the last line printed is
// "stall LONGEST_MS OWN_CPU_MS": that thread's longest gap between event-loop turns and its
// own CPU time within that gap ("idle" gives the yardstick: what the machine's load alone costs).
#include "backup/wizard/backup_work.h"
#include "core/app_error.h"
#include "core/app_folders.h"
#include "stall_watchdog.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFutureWatcher>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>
#include <functional>

namespace {

// What the wizard shows while it works: the step's text and the percentage.
class ProgressWindow : public QWidget {
public:
    ProgressWindow() {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(&m_text);
        layout->addWidget(&m_bar);
        m_bar.setRange(0, 100);
        show();
    }
    void showProgress(const QString& text, int percentage) {
        m_text.setText(text);
        m_bar.setValue(percentage);
    }

private:
    QLabel m_text;
    QProgressBar m_bar;
};

// Runs `work` on a worker thread, the event loop turning meanwhile; returns its failure text.
QString runWatched(const std::function<void(const ProgressCallback&)>& work, UiStallWatchdog& watchdog) {
    ProgressWindow window;
    const ProgressCallback progress = BackupWork::progressOnThreadOf(
        &window, [&window](const QString& text, int percentage) { window.showProgress(text, percentage); });
    QFutureWatcher<QString> watcher;
    QObject::connect(&watcher, &QFutureWatcher<QString>::finished, qApp, &QCoreApplication::quit);
    // The wizard is on screen before its work starts: its first painting is not the work's.
    window.showProgress(QStringLiteral("Starting"), 0);
    QCoreApplication::processEvents();
    watchdog.start();
    watcher.setFuture(QtConcurrent::run([&work, &progress] {
        try {
            work(progress);
        } catch (const AppError& error) {
            return error.message();
        }
        return QString();
    }));
    QCoreApplication::exec();
    watchdog.stop();
    return watcher.result();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || (args[1] == u"idle") != (args.size() == 3) ||
        (args[1] != u"backup" && args[1] != u"restore" && args[1] != u"idle")) {
        std::fprintf(stderr, "usage: bench_wizard_work backup FOLDER TARGET | restore ARCHIVE HOME | idle MS\n");
        return 2;
    }
    UiStallWatchdog watchdog;
    QString failure;
    if (args[1] == u"idle") {
        watchdog.start();
        QTimer::singleShot(args[2].toInt(), &app, &QCoreApplication::quit);
        QCoreApplication::exec();
        watchdog.stop();
    } else if (args[1] == u"backup") {
        QStringList files;
        QDirIterator walk(args[2], QDir::Files, QDirIterator::Subdirectories);
        while (walk.hasNext())
            files.append(walk.next());
        files.sort();
        failure = runWatched(
            [&](const ProgressCallback& progress) {
                const BackupWork::BackupResult result = BackupWork::backup(files, args[3], progress);
                std::printf("%d files verified\n", result.verified);
            },
            watchdog);
    } else {
        QDir().mkpath(args[3] + QStringLiteral("/Datas"));
        failure = runWatched(
            [&](const ProgressCallback& progress) {
                BackupWork::restore(args[2], AppFolders(args[3] + u'/'), progress);
            },
            watchdog);
    }
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }
    std::printf("stall %.1f %.1f\n", watchdog.longestGapMs(), watchdog.longestGapCpuMs());
    return 0;
}
