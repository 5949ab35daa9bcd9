/*
 * Builds, checks and restores backup archives on top of TZLBArchive. backup writes the archive
 * under a .part name beside the target, spreads the archive's per-file progress over the whole
 * list and collects every left-out file. It then reads everything back with CRC checks, and only
 * after that renames the result over the target. restore first writes a safety copy of the current
 * files unless the archive's name ends in .bak, then extracts everything into the data folder and
 * moves the layout file to its own folder. progressOnThreadOf throttles progress and delivers it
 * on a receiver's thread.
 */
#include "backup_work.h"

#include "backup/archive_errors.h"
#include "backup/archive_format.h"
#include "backup/discard_device.h"
#include "backup/tzlb_archive.h"
#include "backup_sets.h"
#include "core/app_folders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace BackupWork {
namespace {

// Spreads the component's per-file progress over the whole list, weighted by file size.
class OverallProgress {
public:
    OverallProgress(const QStringList& files, const ProgressCallback& callback)
        : m_callback(callback) {
        for (const QString& file : files)
            m_total += QFileInfo(file).size();
    }
    void fileProgress(const QString& text, int percentage, const QString& file) {
        if (!m_callback)
            return;
        // Example: with a 1000-byte total, 400 bytes done and a 200-byte current file at 50%,
        // current is 500 and 50 is shown.
        const qint64 current = m_done + QFileInfo(file).size() * percentage / 100;
        // An empty list, or files of zero size, count as complete; the value is capped at 100.
        m_callback(text, m_total > 0 ? int(qMin<qint64>(100, current * 100 / m_total)) : 100);
    }
    void fileDone(const QString& file) { m_done += QFileInfo(file).size(); }

private:
    // This holds only a reference, so the callback must outlive this object; in backup it is the
    // caller's parameter.
    const ProgressCallback& m_callback;
    qint64 m_total = 0;
    qint64 m_done = 0;
};

int verify(const QString& archiveName, const ProgressCallback& progress) {
    TZLBArchive archive;
    archive.CheckCRC = true;
    archive.OpenArchive(archiveName);
    const int count = archive.FileCount();
    for (int i = 0; i < count; ++i) {
        if (progress)
            progress(u"Verifying %1"_s.arg(archive.GetFileEntry(i).fileName()),
                     count ? (i * 100) / count : 100);
        DiscardDevice sink;
        // Reading into a discarding sink makes ExtractToStream read every block and compare its
        // CRC; any failure throws AppError.
        archive.ExtractToStream(i, sink);
    }
    archive.CloseArchive();
    return count;
}

void replaceTarget(const QString& built, const QString& target) {
    // A failure carries the system's errno text as its reason.
    if (std::rename(QFile::encodeName(built).constData(), QFile::encodeName(target).constData()) != 0)
        throw AppError(ArchiveText::withReason(ArchiveText::cannotWrite(target),
                                               QString::fromLocal8Bit(std::strerror(errno))));
}

// The partly built archive is removed unless it was put in the target's place.
struct PartFile {
    QString path;
    bool kept = false;
    ~PartFile() {
        if (!kept)
            QFile::remove(path);
    }
};

} // namespace

BackupResult backup(const QStringList& files, const QString& target, const ProgressCallback& progress,
                    qint64 sizeLimit) {
    PartFile part{target + u".part"_s};
    // Removes anything left at the .part path before the archive is created there.
    QFile::remove(part.path);

    BackupResult result;
    OverallProgress overall(files, progress);
    // The file being packed: the files are taken in list order, each stored or passed over.
    qsizetype position = 0;
    // QStringList::value returns an empty string past the end, so an empty list or the last moveOn
    // leaves current empty.
    QString current = files.value(0);
    const auto moveOn = [&] {
        current = files.value(++position);
    };
    QString failure;
    TZLBArchive archive;
    // Never passes the format's 32-bit offset limit, whatever the caller asks for.
    archive.sizeLimit = qMin(sizeLimit, ArchiveFormat::MaxOffset);
    archive.OnProgress = [&](const QString& text, int percentage) {
        overall.fileProgress(text, percentage, current);
    };
    archive.onFileAdded = [&](const QString& file) {
        overall.fileDone(file);
        moveOn();
    };
    archive.onAddIssue = [&](const ArchiveAddIssue& issue) {
        if (issue.kind == ArchiveAddIssue::Kind::NotStored) {
            result.leftOut.append(issue.message);
            // Stored and left-out files both advance current, which keeps it in step with the list
            // order the archive follows.
            moveOn();
        } else if (issue.kind == ArchiveAddIssue::Kind::Failed) {
            failure = issue.message;
        }
    };
    archive.CreateArchive(part.path);
    QStringList list = files;
    const bool written = archive.AddFiles(list);
    archive.CloseArchive();
    if (!written)
        throw AppError(failure.isEmpty() ? ArchiveText::cannotWrite(target) : failure);

    // Verification comes before the rename, so a broken archive never replaces the target;
    // PartFile then deletes it.
    result.verified = verify(part.path, progress);
    replaceTarget(part.path, target);
    part.kept = true;
    return result;
}

void checkArchive(const QString& archiveName) {
    TZLBArchive archive;
    // Opening reads and checks the whole registry and throws AppError on failure.
    archive.OpenArchive(archiveName);
    archive.CloseArchive();
}

RestoreResult restore(const QString& archiveName, const AppFolders& folders,
                      const ProgressCallback& progress) {
    RestoreResult result;
    // A .bak name is the safety copy itself, so restoring one does not overwrite it with the
    // current files.
    if (!archiveName.endsWith(u".bak"_s)) {
        // A failure here throws before anything is extracted.
        result.safetyCopy = backup(BackupSets::files(folders, BackupSets::allSets()),
                                   BackupSets::safetyCopyPath(folders), progress);
        result.safetyCopyWritten = true;
    }
    TZLBArchive archive;
    archive.OnProgress = progress;
    archive.OpenArchive(archiveName);
    QDir().mkpath(folders.dataDir());
    archive.ExtractFiles(folders.dataDir());
    const QString extractedLayout = QDir(folders.dataDir()).filePath(BackupSets::layoutFileName);
    if (QFileInfo::exists(extractedLayout)) {
        // The layout file lands in the data folder with the rest, so it is removed there and
        // extracted again into the layout's own folder.
        QFile::remove(extractedLayout);
        const QFileInfo layout(folders.layoutIniPath());
        QDir().mkpath(layout.absolutePath());
        archive.ExtractFile(layout.absolutePath(), BackupSets::layoutFileName);
        result.layoutRestored = true;
    }
    archive.CloseArchive();
    return result;
}

ProgressCallback progressOnThreadOf(QObject* receiver, const std::function<void(const QString&, int)>& show) {
    struct Last {
        int percentage = -1;
        QElapsedTimer sinceShown;
    };
    // The state is shared, so every copy of the returned callback throttles against the same last
    // value.
    auto last = std::make_shared<Last>();
    return [receiver, show, last](const QString& text, int percentage) {
        // The first call always passes because the timer starts invalid. Later calls are dropped
        // when the percentage is unchanged or less than progressIntervalMs has elapsed.
        if (percentage == last->percentage ||
            (last->sinceShown.isValid() && last->sinceShown.elapsed() < progressIntervalMs))
            return;
        last->percentage = percentage;
        last->sinceShown.start();
        // The queued call runs show on the receiver's thread with text and percentage captured by
        // value.
        QMetaObject::invokeMethod(receiver, [show, text, percentage] { show(text, percentage); },
                                  Qt::QueuedConnection);
    };
}

} // namespace BackupWork
