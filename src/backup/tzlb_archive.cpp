/*
 * Implements the archive's operations on one file. Opening reads the registry and trailer into
 * m_entries and m_trailer. Every add or delete rewrites the file through ArchiveWriter and then
 * calls OpenArchive again, so the in-memory registry always comes from the file just written. Adds
 * first go through expandFolders, which drops the archive itself and replaces folders by their
 * files, then through writeWithMembers, which copies the existing blocks and appends the members
 * MemberPipeline prepares. Extraction checks names with checkExtractable, streams each block
 * through ArchiveReader while folding a CRC-32, and writes through ReplacementFile. A non-empty
 * m_fileName is what marks the archive as open.
 */
#include "backup/tzlb_archive.h"

#include "backup/archive_errors.h"
#include "backup/archive_paths.h"
#include "backup/archive_reader.h"
#include "backup/archive_writer.h"
#include "backup/destination_folders.h"
#include "backup/folder_walk.h"
#include "backup/local_files.h"
#include "backup/member_packer.h"
#include "backup/replacement_file.h"
#include "backup/zlib_stream.h"

#include <QFile>
#include <QSet>
#include <sys/stat.h>

using namespace ArchiveFormat;

namespace {

// Writes a member the pipeline prepared, or streams one too large to be prepared in memory.
Entry appendPacked(ArchiveWriter& writer, const MemberPipeline::Item& item, ArchiveProgress& progress,
                   int level) {
    // An Unreadable member becomes a Source fault, which writeWithMembers reports as NotStored. A
    // Large member leaves the switch, so it is streamed from its path instead of from the prepared
    // bytes.
    switch (item.packed.status) {
    case PackedMember::Status::Unreadable:
        throw ArchiveFault::Source{item.packed.failure};
    case PackedMember::Status::Packed:
        return writer.appendPacked(item.packed, level, progress);
    case PackedMember::Status::Large:
        break;
    }
    return writer.appendMember(item.source, level, progress);
}

// The file's identity, to know the archive when it is among the files to add.
std::optional<std::pair<dev_t, ino_t>> identityOf(const QString& file) {
    // A file that cannot be stat'ed gets no identity, so it never compares equal to the archive's
    // identity.
    struct stat info {};
    if (::stat(LocalFiles::toLocal(file).constData(), &info) != 0)
        return std::nullopt;
    return std::pair{info.st_dev, info.st_ino};
}

QString outputFailure(const ArchiveFault::Output& fault) {
    // An Output fault with no error number carries no system reason, so the message is shown
    // without one.
    return fault.error ? LocalFiles::errorText(fault.error) : QString();
}

} // namespace

TZLBArchive::~TZLBArchive() {
    forget();
}

// Clearing m_fileName is what makes requireOpen throw afterwards. No file on disk is touched here.
void TZLBArchive::forget() {
    m_entries.clear();
    m_isNew = false;
    m_trailer = Trailer();
    m_fileName.clear();
}

void TZLBArchive::requireOpen() const {
    if (m_fileName.isEmpty())
        throw AppError(ArchiveText::noArchive());
}

void TZLBArchive::openArchiveFile(QFile& file) const {
    // The system's failure text is dropped, and only the archive's own cannot-open message reaches
    // the caller.
    const QString failure = LocalFiles::openForReading(file, m_fileName);
    if (!failure.isEmpty())
        throw AppError(ArchiveText::cannotOpen(m_fileName));
}

void TZLBArchive::logError(const QString& message) const {
    if (OnErrorLogged)
        OnErrorLogged(message);
}

void TZLBArchive::report(ArchiveAddIssue::Kind kind, const QString& file, const QString& message,
                         const QString& reason) const {
    // Every issue reaches OnErrorLogged without its reason and onAddIssue with it.
    logError(message);
    if (onAddIssue)
        onAddIssue({kind, file, ArchiveText::withReason(message, reason)});
}

void TZLBArchive::failRewrite(const QString& message, const QString& reason) const {
    report(ArchiveAddIssue::Kind::Failed, m_fileName, message, reason);
}

bool TZLBArchive::OpenArchive(const QString& fileName) {
    // Closing first means a failed open still leaves the object closed, because m_fileName is only
    // set once readContents has returned.
    CloseArchive();
    if (fileName.isEmpty())
        return false;
    if (!LocalFiles::exists(fileName))
        throw AppError(ArchiveText::notFound());
    QFile file;
    if (!LocalFiles::openForReading(file, fileName).isEmpty())
        throw AppError(ArchiveText::cannotOpen(fileName));
    ArchiveProgress progress(OnProgress);
    ArchiveReader::Contents contents = ArchiveReader::readContents(file, progress);
    m_fileName = fileName;
    m_trailer = contents.trailer;
    m_entries = std::move(contents.entries);
    // If OnArchiveOpened throws, the load is undone and the failure is reported as an unreadable
    // list.
    try {
        if (OnArchiveOpened)
            OnArchiveOpened();
    } catch (...) {
        forget();
        throw AppError(ArchiveText::unreadableList());
    }
    progress.idle(m_fileName);
    return true;
}

void TZLBArchive::CreateArchive(const QString& fileName) {
    CloseArchive();
    if (fileName.isEmpty())
        return;
    if (LocalFiles::exists(fileName))
        throw AppError(ArchiveText::fileExists());
    m_fileName = fileName;
    // m_isNew tells writeWithMembers there are no old blocks to copy, and tells expandFolders
    // there is no file to compare identities with. OpenArchive's forget clears the flag after the
    // first rewrite.
    m_isNew = true;
    if (OnArchiveOpened)
        OnArchiveOpened();
}

void TZLBArchive::CloseArchive() {
    forget();
    ArchiveProgress(OnProgress).idle(m_fileName);
}

int TZLBArchive::FileCount() const {
    requireOpen();
    return int(m_entries.size());
}

TZLBFileEntry TZLBArchive::GetFileEntry(int index) const {
    // There is no requireOpen here. A closed archive has no entries, so every index is out of
    // bounds.
    if (index < 0 || index >= m_entries.size())
        throw AppError(ArchiveText::indexOutOfBounds());
    return m_entries[index];
}

int TZLBArchive::indexOfKey(const QString& key) const {
    // Linear search in which the first matching entry wins; the result is -1 when none matches.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (ArchivePaths::sameKey(m_entries[i].key(), key))
            return int(i);
    }
    return -1;
}

int TZLBArchive::FindFile(const QString& name) const {
    requireOpen();
    // The key includes the folder only when SavePaths is set, which is the same rule adding uses
    // to store it.
    return indexOfKey(ArchivePaths::keyOf(name, SavePaths));
}

void TZLBArchive::ListFolderFiles(const QString& folder, QStringList& list) {
    FolderWalk::listFiles(ArchivePaths::cleanFolder(folder), list,
                          [this](const QString& path, const QString& message, const QString& reason) {
                              report(ArchiveAddIssue::Kind::NotStored, path, message, reason);
                          });
}

void TZLBArchive::expandFolders(QStringList& list) {
    // A new archive has no file yet, so nothing in the list can be it.
    const auto archive = m_isNew ? std::nullopt : identityOf(m_fileName);
    // The index advances only when an item stays in the list. After a removal the next item slides
    // into position i, and files that ListFolderFiles appends at the end are visited in turn.
    for (qsizetype i = 0; i < list.size();) {
        const QString item = list[i];
        // The comparison uses device and inode, so another path to the archive is caught as well.
        if (archive && identityOf(item) == archive) {
            list.removeAt(i);
            report(ArchiveAddIssue::Kind::Warning, item,
                   QStringLiteral("%1 is the archive itself and is not stored in it").arg(item));
            continue;
        }
        if (LocalFiles::kindOf(item) != LocalFiles::Kind::Folder) {
            ++i;
            continue;
        }
        list.removeAt(i);
        if (RecursePaths)
            ListFolderFiles(item, list);
        else
            report(ArchiveAddIssue::Kind::NotStored, item,
                   QStringLiteral("%1 is a folder and is not stored without recursing").arg(item));
    }
}

QString TZLBArchive::storedPathFor(const QString& file) const {
    return SavePaths ? ArchivePaths::storedFolderOf(file) : QString();
}

bool TZLBArchive::AddFiles(QStringList& list) {
    requireOpen();
    expandFolders(list);
    return writeWithMembers(list, OnMemberFailure::Skip);
}

bool TZLBArchive::AddFile(const QString& fileName) {
    requireOpen();
    // Only AddFile refuses a name that is already stored; AddFiles just warns and stores it a
    // second time.
    if (indexOfKey(storedPathFor(fileName) + ArchivePaths::fileNameOf(fileName)) >= 0)
        throw AppError(ArchiveText::fileExists());
    QStringList list{fileName};
    expandFolders(list);
    return writeWithMembers(list, OnMemberFailure::Abandon);
}

bool TZLBArchive::writeWithMembers(QStringList& list, OnMemberFailure onFailure) {
    ArchiveProgress progress(OnProgress);
    // The loop works on a copy of the registry, so a failure leaves m_entries untouched. The new
    // registry is only loaded back by OpenArchive after finish.
    QList<Entry> entries = m_entries;
    QSet<QString> storedKeys;
    for (const Entry& entry : std::as_const(entries))
        storedKeys.insert(ArchivePaths::foldedKey(entry.key()));
    try {
        ArchiveWriter writer(m_fileName, sizeLimit);
        if (!m_isNew) {
            QFile archive;
            openArchiveFile(archive);
            // The old members' blocks are copied up to the registry offset; finish then writes a
            // new registry after them.
            writer.copyBlocks(archive, m_trailer.registryOffset);
        }
        MemberPipeline pipeline(list, CompressionLevel);
        while (const auto next = pipeline.next()) {
            const QString& item = next->source;
            const QString name = ArchivePaths::fileNameOf(item);
            const QString folder = storedPathFor(item);
            const QString key = ArchivePaths::foldedKey(folder + name);
            // A duplicate only draws a warning. The member is still appended, so the archive can
            // hold the same key twice.
            if (storedKeys.contains(key))
                report(ArchiveAddIssue::Kind::Warning, item, ArchiveText::alreadyInArchive(item));
            try {
                const auto nameBytes = encodeName(name);
                const auto pathBytes = encodeName(folder);
                // A name or folder that encodeName cannot represent is treated as a storage
                // failure for that member alone.
                if (!nameBytes || !pathBytes)
                    throw ArchiveFault::Storage();
                progress.start(QStringLiteral("Updating %1").arg(item), 0);
                // The returned entry has no names yet; they are filled in from the encoded bytes.
                Entry entry = appendPacked(writer, *next, progress, CompressionLevel);
                entry.nameBytes = *nameBytes;
                entry.pathBytes = *pathBytes;
                entries.append(entry);
                storedKeys.insert(key);
                if (onFileAdded)
                    onFileAdded(item);
            } catch (const ArchiveFault::Source& fault) {
                report(ArchiveAddIssue::Kind::NotStored, item, ArchiveText::cannotOpen(item), fault.reason);
                // With Abandon, returning here skips finish, so the new registry is never written.
                // With Skip, the loop goes on to the next member.
                if (onFailure == OnMemberFailure::Abandon)
                    return false;
            } catch (const ArchiveFault::Storage&) {
                report(ArchiveAddIssue::Kind::NotStored, item, ArchiveText::cannotStore(item));
                if (onFailure == OnMemberFailure::Abandon)
                    return false;
            }
        }
        writer.finish(entries, CompressionLevel, progress);
    } catch (const AppError& error) {
        failRewrite(error.message());
        return false;
    } catch (const ArchiveFault::Block&) {
        failRewrite(ArchiveText::cannotOpen(m_fileName));
        return false;
    } catch (const ArchiveFault::TooLarge&) {
        // The message names the lower of the caller's sizeLimit and the format's MaxOffset.
        failRewrite(ArchiveText::tooLarge(m_fileName, qMin(sizeLimit, MaxOffset)));
        return false;
    } catch (const ArchiveFault::Output& fault) {
        failRewrite(ArchiveText::cannotWrite(m_fileName), outputFailure(fault));
        return false;
    } catch (const std::bad_alloc&) {
        failRewrite(ArchiveText::cannotWrite(m_fileName), LocalFiles::errorText(ENOMEM));
        return false;
    }
    // A copy of the name is passed because OpenArchive first closes the archive, which clears
    // m_fileName.
    OpenArchive(QString(m_fileName));
    return true;
}

void TZLBArchive::DeleteFiles(QStringList& list) {
    requireOpen();
    QList<Entry> kept;
    for (const Entry& entry : std::as_const(m_entries)) {
        // Each list item removes at most one entry, and a matched item is erased from the list. An
        // item therefore deletes only the first entry with its key, and items still left in the
        // list matched nothing.
        const auto match = std::find_if(list.begin(), list.end(), [&](const QString& item) {
            return ArchivePaths::sameKey(ArchivePaths::keyOf(item, true), entry.key());
        });
        if (match == list.end())
            kept.append(entry);
        else
            list.erase(match);
    }
    // The name is saved because OpenArchive clears m_fileName before reloading it.
    const QString fileName = m_fileName;
    // When nothing matched, the file is left as it is.
    if (kept.size() != m_entries.size()) {
        try {
            QFile archive;
            openArchiveFile(archive);
            ArchiveWriter writer(fileName, MaxOffset);
            for (Entry& entry : kept)
                writer.copyBlock(archive, m_trailer.registryOffset, entry);
            ArchiveProgress progress(OnProgress);
            writer.finish(kept, CompressionLevel, progress);
        } catch (const ArchiveFault::Block&) {
            // The archive is reopened before the error is passed on, so the object again reflects
            // the file on disk.
            OpenArchive(fileName);
            throw AppError(ArchiveText::cannotOpen(fileName));
        } catch (const ArchiveFault::Output& fault) {
            OpenArchive(fileName);
            throw AppError(ArchiveText::withReason(ArchiveText::cannotWrite(fileName), outputFailure(fault)));
        }
    }
    // m_isNew only holds before the first add, when there is no file to read and no entry could
    // have matched.
    if (!m_isNew)
        OpenArchive(fileName);
}

void TZLBArchive::checkExtractable(int index) const {
    const Entry& entry = m_entries[index];
    // With ExtractWithPath the stored path must split into components; without it only the file
    // name is checked.
    if (!ArchivePaths::isSafeFileName(entry.fileName()) ||
        (ExtractWithPath && !ArchivePaths::pathComponents(entry.storedPath())))
        throw AppError(ArchiveText::unsafeName(index));
}

void TZLBArchive::extractEntry(QFile& archive, int index, DestinationFolders& folders,
                               QString (*crcFailure)(int)) {
    const Entry& entry = m_entries[index];
    const QStringList components =
        ExtractWithPath ? ArchivePaths::pathComponents(entry.storedPath()).value_or(QStringList())
                        : QStringList();
    const QString target = folders.folderFor(components, index) + u'/' + entry.fileName();
    // replace starts as true, so a handler that leaves it alone lets the file be replaced. A
    // skipped entry gets no OnFileExtracted.
    if (OnReplaceFile && LocalFiles::exists(target)) {
        bool replace = true;
        OnReplaceFile(target, replace);
        if (!replace)
            return;
    }
    ArchiveProgress progress(OnProgress);
    progress.start(QStringLiteral("Extracting %1").arg(entry.fileName()), entry.uncompressedSize);
    try {
        // The output is committed only after the CRC comparison, so an entry that fails it throws
        // before commit.
        ReplacementFile out(target);
        quint32 crc = 0;
        ArchiveReader::readBlock(
            archive, entry, m_trailer.registryOffset,
            [&](const char* data, qsizetype size) {
                crc = crc32Update(crc, data, size);
                out.write(data, size);
            },
            progress);
        // The CRC is always accumulated while reading, but it is compared only when CheckCRC is
        // set.
        if (CheckCRC && crc != entry.crc)
            throw AppError(crcFailure(index));
        out.commit(ReplacementFile::Durability::Unsynced);
    } catch (const ArchiveFault::Block&) {
        throw AppError(ArchiveText::corruptFile(index));
    } catch (const ArchiveFault::Output& fault) {
        throw AppError(ArchiveText::withReason(ArchiveText::cannotWrite(target), outputFailure(fault)));
    }
    if (OnFileExtracted)
        OnFileExtracted(target);
}

void TZLBArchive::ExtractFiles(const QString& folder) {
    requireOpen();
    QFile archive;
    // The archive is opened before the names are checked, so an unreadable archive is reported
    // first.
    openArchiveFile(archive);
    // Every name is checked before anything is written, so a hostile archive writes nothing.
    for (int i = 0; i < m_entries.size(); ++i)
        checkExtractable(i);
    DestinationFolders folders(folder);
    for (int i = 0; i < m_entries.size(); ++i)
        extractEntry(archive, i, folders, &ArchiveText::corruptFile);
    ArchiveProgress(OnProgress).idle(m_fileName);
}

void TZLBArchive::ExtractFile(const QString& folder, const QString& name) {
    requireOpen();
    // Forward slashes are turned into backslashes before the key lookup.
    const int index = indexOfKey(QString(name).replace(u'/', u'\\'));
    if (index < 0)
        throw AppError(ArchiveText::notInArchive());
    checkExtractable(index);
    QFile archive;
    openArchiveFile(archive);
    DestinationFolders folders(folder);
    extractEntry(archive, index, folders, &ArchiveText::failedCrc);
    ArchiveProgress(OnProgress).idle(m_fileName);
}

bool TZLBArchive::ExtractToStream(int index, QIODevice& stream) {
    // GetFileEntry does the bounds check and throws for a bad index.
    const Entry entry = GetFileEntry(index);
    QFile archive;
    openArchiveFile(archive);
    ArchiveProgress progress(OnProgress);
    progress.start(QStringLiteral("Extracting %1").arg(entry.fileName()), entry.uncompressedSize);
    quint32 crc = 0;
    try {
        ArchiveReader::readBlock(
            archive, entry, m_trailer.registryOffset,
            [&](const char* data, qsizetype size) {
                crc = crc32Update(crc, data, size);
                // A short write to the caller's device becomes an Output fault and is reported as
                // cannot-write.
                if (stream.write(data, size) != size)
                    throw ArchiveFault::Output();
            },
            progress);
    } catch (const ArchiveFault::Block&) {
        throw AppError(ArchiveText::corruptFile(index));
    } catch (const ArchiveFault::Output&) {
        throw AppError(ArchiveText::cannotWrite(entry.fileName()));
    }
    // The CRC is checked only after all data has gone to stream, so the device already holds the
    // bytes when a mismatch is raised.
    if (CheckCRC && crc != entry.crc)
        throw AppError(ArchiveText::failedCrc(index));
    // The method either returns true or throws.
    return true;
}
