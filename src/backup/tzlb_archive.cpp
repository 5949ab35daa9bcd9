#include "backup/tzlb_archive.h"

#include "backup/archive_errors.h"
#include "backup/archive_paths.h"
#include "backup/archive_reader.h"
#include "backup/archive_writer.h"
#include "backup/member_packer.h"
#include "backup/replacement_file.h"
#include "backup/zlib_stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

using namespace ArchiveFormat;

namespace {

// Writes a member the pipeline prepared, or streams one too large to be prepared in memory.
Entry appendPacked(ArchiveWriter& writer, const MemberPipeline::Item& item, ArchiveProgress& progress,
                   int level) {
    switch (item.packed.status) {
    case PackedMember::Status::Unreadable:
        throw ArchiveFault::Source();
    case PackedMember::Status::Packed:
        return writer.appendPacked(item.packed, level, progress);
    case PackedMember::Status::Large:
        break;
    }
    return writer.appendMember(item.source, level, progress);
}

} // namespace

TZLBArchive::~TZLBArchive() {
    forget();
}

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
    file.setFileName(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(ArchiveText::cannotOpen(m_fileName));
}

void TZLBArchive::logError(const QString& message) const {
    if (OnErrorLogged)
        OnErrorLogged(message);
}

bool TZLBArchive::OpenArchive(const QString& fileName) {
    CloseArchive();
    if (fileName.isEmpty())
        return false;
    if (!QFileInfo::exists(fileName))
        throw AppError(ArchiveText::notFound());
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        throw AppError(ArchiveText::cannotOpen(fileName));
    ArchiveProgress progress(OnProgress);
    ArchiveReader::Contents contents = ArchiveReader::readContents(file, progress);
    m_fileName = fileName;
    m_trailer = contents.trailer;
    m_entries = std::move(contents.entries);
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
    if (QFileInfo::exists(fileName) || QFileInfo(fileName).isSymLink())
        throw AppError(ArchiveText::fileExists());
    m_fileName = fileName;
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
    if (index < 0 || index >= m_entries.size())
        throw AppError(ArchiveText::indexOutOfBounds());
    return m_entries[index];
}

int TZLBArchive::indexOfKey(const QString& key) const {
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (ArchivePaths::sameKey(m_entries[i].key(), key))
            return int(i);
    }
    return -1;
}

int TZLBArchive::FindFile(const QString& name) const {
    requireOpen();
    return indexOfKey(ArchivePaths::keyOf(name, SavePaths));
}

void TZLBArchive::ListFolderFiles(const QString& folder, QStringList& list) {
    const QString base = ArchivePaths::cleanFolder(folder);
    const QFileInfoList items = QDir(base).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    QStringList files;
    for (const QFileInfo& item : items) {
        // A linked folder is not entered: it may lead back up and never end.
        if (item.isDir() && !item.isSymLink())
            ListFolderFiles(item.filePath(), list);
        else if (!item.isDir())
            files.append(item.filePath());
    }
    list.append(files);
}

void TZLBArchive::expandFolders(QStringList& list) {
    for (qsizetype i = 0; i < list.size();) {
        const QString item = list[i];
        if (!QFileInfo(item).isDir()) {
            ++i;
            continue;
        }
        list.removeAt(i);
        if (RecursePaths)
            ListFolderFiles(item, list);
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
    if (indexOfKey(storedPathFor(fileName) + ArchivePaths::fileNameOf(fileName)) >= 0)
        throw AppError(ArchiveText::fileExists());
    QStringList list{fileName};
    expandFolders(list);
    return writeWithMembers(list, OnMemberFailure::Abandon);
}

bool TZLBArchive::writeWithMembers(QStringList& list, OnMemberFailure onFailure) {
    ArchiveProgress progress(OnProgress);
    QList<Entry> entries = m_entries;
    QSet<QString> storedKeys;
    for (const Entry& entry : std::as_const(entries))
        storedKeys.insert(ArchivePaths::foldedKey(entry.key()));
    try {
        ArchiveWriter writer(m_fileName);
        if (!m_isNew) {
            QFile archive;
            openArchiveFile(archive);
            writer.copyBlocks(archive, m_trailer.registryOffset);
        }
        MemberPipeline pipeline(list, CompressionLevel);
        while (const auto next = pipeline.next()) {
            const QString& item = next->source;
            const QString name = ArchivePaths::fileNameOf(item);
            const QString folder = storedPathFor(item);
            const QString key = ArchivePaths::foldedKey(folder + name);
            if (storedKeys.contains(key))
                logError(ArchiveText::alreadyInArchive(item));
            try {
                const auto nameBytes = encodeName(name);
                const auto pathBytes = encodeName(folder);
                if (!nameBytes || !pathBytes)
                    throw ArchiveFault::Storage();
                progress.start(QStringLiteral("Updating %1").arg(item), 0);
                Entry entry = appendPacked(writer, *next, progress, CompressionLevel);
                entry.nameBytes = *nameBytes;
                entry.pathBytes = *pathBytes;
                entries.append(entry);
                storedKeys.insert(key);
            } catch (const ArchiveFault::Source&) {
                logError(ArchiveText::cannotOpen(item));
                if (onFailure == OnMemberFailure::Abandon)
                    return false;
            } catch (const ArchiveFault::Storage&) {
                logError(ArchiveText::cannotStore(item));
                if (onFailure == OnMemberFailure::Abandon)
                    return false;
            }
        }
        writer.finish(entries, CompressionLevel, progress);
    } catch (const AppError& error) {
        logError(error.message());
        return false;
    } catch (const ArchiveFault::Block&) {
        logError(ArchiveText::cannotOpen(m_fileName));
        return false;
    } catch (const ArchiveFault::Output&) {
        logError(ArchiveText::cannotWrite(m_fileName));
        return false;
    } catch (const std::bad_alloc&) {
        logError(ArchiveText::cannotWrite(m_fileName));
        return false;
    }
    OpenArchive(QString(m_fileName));
    return true;
}

void TZLBArchive::DeleteFiles(QStringList& list) {
    requireOpen();
    QList<Entry> kept;
    for (const Entry& entry : std::as_const(m_entries)) {
        const auto match = std::find_if(list.begin(), list.end(), [&](const QString& item) {
            return ArchivePaths::sameKey(ArchivePaths::keyOf(item, true), entry.key());
        });
        if (match == list.end())
            kept.append(entry);
        else
            list.erase(match);
    }
    const QString fileName = m_fileName;
    if (kept.size() != m_entries.size()) {
        try {
            QFile archive;
            openArchiveFile(archive);
            ArchiveWriter writer(fileName);
            for (Entry& entry : kept)
                writer.copyBlock(archive, m_trailer.registryOffset, entry);
            ArchiveProgress progress(OnProgress);
            writer.finish(kept, CompressionLevel, progress);
        } catch (const ArchiveFault::Block&) {
            OpenArchive(fileName);
            throw AppError(ArchiveText::cannotOpen(fileName));
        } catch (const ArchiveFault::Output&) {
            OpenArchive(fileName);
            throw AppError(ArchiveText::cannotWrite(fileName));
        }
    }
    if (!m_isNew)
        OpenArchive(fileName);
}

void TZLBArchive::checkExtractable(int index) const {
    const Entry& entry = m_entries[index];
    if (!ArchivePaths::isSafeFileName(entry.fileName()) ||
        (ExtractWithPath && !ArchivePaths::pathComponents(entry.storedPath())))
        throw AppError(ArchiveText::unsafeName(index));
}

void TZLBArchive::extractEntry(QFile& archive, int index, const QString& folder, QString (*crcFailure)(int)) {
    const Entry& entry = m_entries[index];
    const QStringList components =
        ExtractWithPath ? ArchivePaths::pathComponents(entry.storedPath()).value_or(QStringList())
                        : QStringList();
    const QString target = ArchivePaths::makeDestination(folder, components, index) + u'/' + entry.fileName();
    if (OnReplaceFile && (QFileInfo::exists(target) || QFileInfo(target).isSymLink())) {
        bool replace = true;
        OnReplaceFile(target, replace);
        if (!replace)
            return;
    }
    ArchiveProgress progress(OnProgress);
    progress.start(QStringLiteral("Extracting %1").arg(entry.fileName()), entry.uncompressedSize);
    try {
        ReplacementFile out(target);
        quint32 crc = 0;
        ArchiveReader::readBlock(
            archive, entry, m_trailer.registryOffset,
            [&](const char* data, qsizetype size) {
                crc = crc32Update(crc, data, size);
                out.write(data, size);
            },
            progress);
        if (CheckCRC && crc != entry.crc)
            throw AppError(crcFailure(index));
        out.commit(ReplacementFile::Durability::Unsynced);
    } catch (const ArchiveFault::Block&) {
        throw AppError(ArchiveText::corruptFile(index));
    } catch (const ArchiveFault::Output&) {
        throw AppError(ArchiveText::cannotWrite(target));
    }
    if (OnFileExtracted)
        OnFileExtracted(target);
}

void TZLBArchive::ExtractFiles(const QString& folder) {
    requireOpen();
    QFile archive;
    openArchiveFile(archive);
    // Every name is checked before anything is written, so a hostile archive writes nothing.
    for (int i = 0; i < m_entries.size(); ++i)
        checkExtractable(i);
    for (int i = 0; i < m_entries.size(); ++i)
        extractEntry(archive, i, folder, &ArchiveText::corruptFile);
    ArchiveProgress(OnProgress).idle(m_fileName);
}

void TZLBArchive::ExtractFile(const QString& folder, const QString& name) {
    requireOpen();
    const int index = indexOfKey(QString(name).replace(u'/', u'\\'));
    if (index < 0)
        throw AppError(ArchiveText::notInArchive());
    checkExtractable(index);
    QFile archive;
    openArchiveFile(archive);
    extractEntry(archive, index, folder, &ArchiveText::failedCrc);
    ArchiveProgress(OnProgress).idle(m_fileName);
}

bool TZLBArchive::ExtractToStream(int index, QIODevice& stream) {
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
                if (stream.write(data, size) != size)
                    throw ArchiveFault::Output();
            },
            progress);
    } catch (const ArchiveFault::Block&) {
        throw AppError(ArchiveText::corruptFile(index));
    } catch (const ArchiveFault::Output&) {
        throw AppError(ArchiveText::cannotWrite(entry.fileName()));
    }
    if (CheckCRC && crc != entry.crc)
        throw AppError(ArchiveText::failedCrc(index));
    return true;
}
