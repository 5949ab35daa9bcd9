// The Backup & Restore wizard's work without its window, for timing against zip and unzip:
//   bench_wizard_work backup FOLDER TARGET    every file under FOLDER into TARGET, verified
//   bench_wizard_work restore ARCHIVE HOME     the archive's files into HOME's data folder
// (name the archive "*.bak" so that the restore writes no safety copy first, as zip does not).
#include "backup/wizard/backup_work.h"
#include "core/app_error.h"
#include "core/app_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 || (args[1] != u"backup" && args[1] != u"restore")) {
        std::fprintf(stderr, "usage: bench_wizard_work backup FOLDER TARGET | restore ARCHIVE HOME\n");
        return 2;
    }
    try {
        if (args[1] == u"backup") {
            QStringList files;
            QDirIterator walk(args[2], QDir::Files, QDirIterator::Subdirectories);
            while (walk.hasNext())
                files.append(walk.next());
            files.sort();
            const BackupWork::BackupResult result = BackupWork::backup(files, args[3], {});
            std::printf("%d files verified\n", result.verified);
        } else {
            QDir().mkpath(args[3] + QStringLiteral("/Datas"));
            BackupWork::restore(args[2], AppFolders(args[3] + u'/'), {});
        }
    } catch (const AppError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
