/*
 * Moves the diary table between the archive and a working folder, so that the program can stop at
 * any step without losing entries. Unpacking extracts into a staging folder beside the working
 * folder, flushes it to disk and renames it into place. Packing writes the table files into the
 * archive, reads them back against checksums of the working files, and only then renames the
 * working folder aside and deletes it. Each rename is a commit point: until it happens, the
 * earlier copy stays whole. The step hook is called at each point where a crash test may stop.
 */
#include "diary_working_copy.h"

#include "diary_table.h"

#include "backup/discard_device.h"
#include "backup/tzlb_archive.h"
#include "backup/zlib_stream.h"
#include "core/app_error.h"
#include "core/app_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Folders made by this code can be read, written and searched by their owner only.
const QFile::Permissions userOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Flushes a file or a folder (its list of names) to the disk.
void syncToDisk(const QString& path) {
    // A read-only descriptor is enough for fsync. On a folder, fsync makes new names and renames
    // inside it durable.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        // errno is saved first, because close could overwrite it before the message is built.
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        throw AppError(QStringLiteral("\"%1\" cannot be written to the disk: %2")
                           .arg(path, QString::fromLocal8Bit(strerror(error))));
    }
    ::close(fd);
}

void makePrivateFolder(const QString& path) {
    // A folder that already exists is kept as it is, with its permissions.
    if (QFileInfo(path).isDir())
        return;
    // Only the last folder gets userOnly; its parents are made with default permissions. If mkpath
    // fails, the mkdir below fails too and raises the error.
    QDir().mkpath(QFileInfo(path).path());
    if (!QDir().mkdir(path, userOnly))
        throw AppError(QStringLiteral("The folder \"%1\" cannot be created.").arg(path));
}

void removeFolder(const QString& path) {
    // A symbolic link is removed as a link, so removeRecursively never follows it into the folder
    // it points to.
    if (QFileInfo(path).isSymLink())
        QFile::remove(path);
    else if (QFileInfo::exists(path))
        QDir(path).removeRecursively();
}

void moveFolder(const QString& from, const QString& to) {
    if (!QDir().rename(from, to))
        throw AppError(QStringLiteral("The folder \"%1\" cannot be renamed to \"%2\".").arg(from, to));
    // Syncing the parent folder makes the rename itself reach the disk.
    syncToDisk(QFileInfo(to).path());
}

struct FileSum {
    quint32 crc = 0;
    qint64 size = 0;
};

FileSum sumOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("The diary file \"%1\" cannot be read: %2").arg(path, file.errorString()));
    FileSum sum;
    // Reads the file 64 KiB at a time and adds up the CRC and the byte count. A read of 0 ends the
    // loop at the end of the file; a negative read is an error.
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    qint64 got = 0;
    while ((got = file.read(piece.data(), piece.size())) > 0) {
        sum.crc = crc32Update(sum.crc, piece.constData(), got);
        sum.size += got;
    }
    if (got < 0)
        throw AppError(QStringLiteral("The diary file \"%1\" cannot be read: %2").arg(path, file.errorString()));
    return sum;
}

} // namespace

DiaryWorkingCopy::DiaryWorkingCopy(QString archivePath, QString workingFolder)
    : m_archivePath(std::move(archivePath))
    , m_workingFolder(std::move(workingFolder)) {}

DiaryWorkingCopy DiaryWorkingCopy::forUser(const AppFolders& folders) {
    return DiaryWorkingCopy(folders.dataDir() + QStringLiteral("/Entries.dat"),
                            AppFolders::stateDir() + QStringLiteral("/QLDatas"));
}

// Both sit beside the working folder, so moving them into place or out of it is one rename.
QString DiaryWorkingCopy::stagingFolder() const {
    // ".unpacking" holds an extraction still under way. ".packed" below holds a working folder
    // that packing has moved aside.
    return m_workingFolder + QStringLiteral(".unpacking");
}

QString DiaryWorkingCopy::retiredFolder() const {
    return m_workingFolder + QStringLiteral(".packed");
}

// A symbolic link in the working folder's place does not count as unpacked. unpack then refuses it
// instead of using whatever it points to.
bool DiaryWorkingCopy::isUnpacked() const {
    const QFileInfo folder(m_workingFolder);
    return folder.isDir() && !folder.isSymLink();
}

void DiaryWorkingCopy::step(Step reached) const {
    if (m_hook)
        m_hook(reached);
}

void DiaryWorkingCopy::unpack() {
    if (isUnpacked())
        return;
    // Any other file or link at that path stops unpacking; it is reported, not removed.
    if (QFileInfo(m_workingFolder).exists() || QFileInfo(m_workingFolder).isSymLink())
        throw AppError(QStringLiteral("\"%1\" is in the place of the diary's working folder.").arg(m_workingFolder));
    // Left by an unpacking or a packing that did not finish: the archive holds all of it.
    const QString staging = stagingFolder();
    removeFolder(staging);
    removeFolder(retiredFolder());
    // The working folder's parent is made private too, before staging is created beside it.
    makePrivateFolder(QFileInfo(m_workingFolder).path());
    makePrivateFolder(staging);
    try {
        fillStaging(staging);
        step(Step::Extracted);
        moveFolder(staging, m_workingFolder);
    } catch (...) {
        removeFolder(staging);
        throw;
    }
}

void DiaryWorkingCopy::fillStaging(const QString& staging) {
    const QString table = staging + u'/' + DiaryTable::fileName;
    if (QFileInfo::exists(m_archivePath)) {
        TZLBArchive zlb;
        zlb.CheckCRC = true;
        // With CheckCRC set, extraction checks each member's CRC as it unpacks.
        zlb.OpenArchive(m_archivePath);
        zlb.ExtractFiles(staging);
        zlb.CloseArchive();
        if (!QFileInfo(table).isFile())
            throw AppError(QStringLiteral("The diary archive \"%1\" holds no %2.")
                               .arg(m_archivePath, DiaryTable::fileName));
    } else {
        // A first opening: the first packing creates the archive.
        DiaryTable::schema().createFile(table);
    }
    // Every extracted file and the staging folder are flushed before the rename, so the renamed
    // folder never holds data that is not yet on the disk.
    const QFileInfoList files = QDir(staging).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : files)
        syncToDisk(file.filePath());
    syncToDisk(staging);
}

void DiaryWorkingCopy::pack() {
    // With no working folder there is nothing to pack, and the archive stays as it is.
    if (!isUnpacked())
        return;
    writeArchive();
    verifyArchive();
    step(Step::Verified);
    // A retired folder left by an interrupted packing is removed first, so the rename has a free
    // target.
    removeFolder(retiredFolder());
    // The working folder leaves its place only after verification. If the program stops after this
    // rename, the retired folder remains, and the next unpack deletes it because the archive holds
    // everything.
    moveFolder(m_workingFolder, retiredFolder());
    step(Step::FolderRetired);
    removeFolder(retiredFolder());
    step(Step::Finished);
}

void DiaryWorkingCopy::writeArchive() {
    // The archive's folder is created when missing, before the archive is created or opened.
    QDir().mkpath(QFileInfo(m_archivePath).path());
    TZLBArchive zlb;
    // zlib's fastest level: about six times less work than its default for a third more bytes
    // on disk, which keeps closing a diary of ten years well under a third of a second.
    zlb.CompressionLevel = fcFastest;
    QStringList problems;
    // Messages the archive logs are collected, so the AppError can carry them when AddFile fails.
    zlb.OnErrorLogged = [&problems](const QString& message) { problems.append(message); };
    zlb.OnProgress = [this](const QString& text, int) {
        // Only progress text starting with "Updating " counts as compressing a member.
        if (text.startsWith(QStringLiteral("Updating ")))
            step(Step::Compressing);
    };
    if (QFileInfo::exists(m_archivePath)) {
        zlb.OpenArchive(m_archivePath);
        step(Step::ArchiveOpened);
        // Every copy of the table's files goes, should the archive hold one twice.
        QStringList stale;
        // The names are gathered first and deleted in one call, so the loop never runs over
        // entries that are being removed.
        for (int i = 0; i < zlb.FileCount(); ++i) {
            const QString key = zlb.GetFileEntry(i).key();
            if (DiaryTable::memberNames.contains(key, Qt::CaseInsensitive))
                stale.append(key);
        }
        zlb.DeleteFiles(stale);
        step(Step::MembersRemoved);
    } else {
        zlb.CreateArchive(m_archivePath);
    }
    // Members are added in the order of memberNames. Files that are not in the working folder are
    // skipped, so usually only Diary.dat is added.
    for (const QString& name : DiaryTable::memberNames) {
        const QString file = m_workingFolder + u'/' + name;
        if (!QFileInfo(file).isFile())
            continue;
        if (!zlb.AddFile(file)) {
            throw AppError(QStringLiteral("The diary could not be saved to \"%1\": %2")
                               .arg(m_archivePath, problems.join(QStringLiteral("; "))));
        }
        step(Step::MemberAdded);
    }
    zlb.CloseArchive();
}

void DiaryWorkingCopy::verifyArchive() const {
    TZLBArchive zlb;
    zlb.CheckCRC = true;
    // The archive is opened again from the disk, so the check reads what was written rather than
    // state held in memory.
    zlb.OpenArchive(m_archivePath);
    for (const QString& name : DiaryTable::memberNames) {
        const QString file = m_workingFolder + u'/' + name;
        if (!QFileInfo(file).isFile())
            continue;
        const int index = zlb.FindFile(name);
        const FileSum sum = sumOf(file);
        // The default entry is never compared: index < 0 is tested first and fails the check.
        const TZLBFileEntry entry = index >= 0 ? zlb.GetFileEntry(index) : TZLBFileEntry();
        DiscardDevice sink;
        // Each member must be present, match the working file's CRC and size, and decompress fully
        // with CRC checking on. Any miss raises, and pack keeps the working folder.
        if (index < 0 || entry.crc != sum.crc || entry.uncompressedSize != sum.size ||
            !zlb.ExtractToStream(index, sink))
            throw AppError(QStringLiteral("The diary archive \"%1\" does not hold %2 as it was written.")
                               .arg(m_archivePath, name));
    }
}
