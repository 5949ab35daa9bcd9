#pragma once

#include "backup/archive_progress.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <limits>

class AppFolders;
class QObject;

// The archive work of the Backup & Restore wizard, free of windows so it can run on a
// worker thread. Failures raise AppError with the archive's texts; progress is reported
// with the step's text and the percentage of the whole operation.
namespace BackupWork {

struct BackupResult {
    int verified = 0;    // members whose CRC-32 was checked after writing
    QStringList leftOut; // files of the chosen sets that could not be read, with the reason
};

// Writes the files into a new archive built beside `target`, checks every member's CRC-32,
// and only then puts it in the target's place: an existing target stays as it was when
// anything fails. `sizeLimit` is the largest archive the format holds.
BackupResult backup(const QStringList& files, const QString& target, const ProgressCallback& progress,
                    qint64 sizeLimit = std::numeric_limits<qint64>::max());

// Reads and checks an archive (its CRC-32 and registry), as the restore does before it starts.
void checkArchive(const QString& archive);

struct RestoreResult {
    bool safetyCopyWritten = false;
    BackupResult safetyCopy;
    bool layoutRestored = false; // the archive carried the layout file, now in its place
};

// Puts an archive's files back: first the safety copy of all current data (not when the
// chosen file's name ends in ".bak"), then every member into the data folder, and a layout
// file among them to where the program keeps it.
RestoreResult restore(const QString& archive, const AppFolders& folders, const ProgressCallback& progress);

// A progress callback for the worker that hands a report to `show` on `receiver`'s thread
// when the percentage has changed, at most once per `progressIntervalMs`: a restore of many
// small files reports thousands of times a second, and redrawing each would hold that thread.
constexpr int progressIntervalMs = 40;
ProgressCallback progressOnThreadOf(QObject* receiver, const std::function<void(const QString&, int)>& show);

} // namespace BackupWork
