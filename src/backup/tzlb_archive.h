#pragma once

#include "backup/archive_format.h"
#include "backup/archive_progress.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class DestinationFolders;
class QFile;
class QIODevice;

enum TFileCompressionLevel { fcNone, fcFastest, fcDefault, fcMaximum };
using TZLBFileEntry = ArchiveFormat::Entry;

// What an add operation did not do as asked, for callers that must know whether the archive
// holds everything.
struct ArchiveAddIssue {
    enum class Kind {
        Warning,   // nothing lost: a name stored twice, the archive itself left out
        NotStored, // a file or folder is missing from the archive
        Failed     // the archive was not rewritten at all
    };
    Kind kind;
    QString file;    // the file or folder concerned (the archive for Failed)
    QString message; // with the system's reason where there is one
};

// The backup archive: files compressed one by one with zlib (or kept unchanged when that
// does not shrink them), a registry of entries and a trailer with the CRC-32 of the rest.
// Failures throw AppError with the archive's texts. An archive is opened, used and closed
// within one operation; every rewrite replaces the file whole and then reopens it.
// The callbacks may be left empty; they run on the caller's thread.
class TZLBArchive {
public:
    TZLBArchive() = default;
    virtual ~TZLBArchive();
    TZLBArchive(const TZLBArchive&) = delete;
    TZLBArchive& operator=(const TZLBArchive&) = delete;

    TFileCompressionLevel CompressionLevel = fcDefault;
    bool ExtractWithPath = false; // extraction recreates each entry's stored folder below the target
    bool CheckCRC = false;        // extraction verifies each file's CRC-32
    bool SavePaths = false;       // adding stores each file's folder
    bool RecursePaths = false;    // a folder handed to the add operations stands for all files beneath it

    // Asked before an existing file is replaced; setting replace to false skips the entry.
    std::function<void(const QString& fileName, bool& replace)> OnReplaceFile;
    std::function<void(const QString& fileName)> OnFileExtracted;
    std::function<void()> OnArchiveOpened;
    // Failures the add operations pass over ("... already exists in the archive", files
    // that could not be read, an archive that could not be written).
    std::function<void(const QString& message)> OnErrorLogged;
    ProgressCallback OnProgress;
    // Every file an add operation passes over, every warning and a failed rewrite, each with
    // its reason (OnErrorLogged gets the same texts without the system's reason).
    std::function<void(const ArchiveAddIssue& issue)> onAddIssue;
    // Each file an add operation has stored, as it was listed.
    std::function<void(const QString& file)> onFileAdded;
    // The largest archive the add operations write; the format's 32-bit offsets allow no more
    // than the default. An add that would pass it fails and leaves the archive as it was.
    qint64 sizeLimit = ArchiveFormat::MaxOffset;

    // Reads and checks the file; false (and closed) for an empty name.
    bool OpenArchive(const QString& fileName);
    // Starts a new archive; nothing is written before the first add.
    void CreateArchive(const QString& fileName);
    void CloseArchive();
    QString archiveFileName() const { return m_fileName; }

    int FileCount() const;
    TZLBFileEntry GetFileEntry(int index) const;
    int FindFile(const QString& name) const;

    // Both consume their list and return whether the archive was rewritten; what they pass
    // over goes to OnErrorLogged, and a failed rewrite leaves the archive as it was.
    bool AddFiles(QStringList& list);
    bool AddFile(const QString& fileName);
    void DeleteFiles(QStringList& list);

    void ExtractFiles(const QString& folder);
    void ExtractFile(const QString& folder, const QString& name);
    bool ExtractToStream(int index, QIODevice& stream);

    // Appends every file beneath folder to list, each sub-folder's files before the folder's own.
    virtual void ListFolderFiles(const QString& folder, QStringList& list);

private:
    enum class OnMemberFailure { Skip, Abandon };

    void requireOpen() const;
    void forget();
    void openArchiveFile(QFile& file) const;
    int indexOfKey(const QString& key) const;
    void expandFolders(QStringList& list);
    QString storedPathFor(const QString& file) const;
    bool writeWithMembers(QStringList& list, OnMemberFailure onFailure);
    void logError(const QString& message) const;
    void report(ArchiveAddIssue::Kind kind, const QString& file, const QString& message,
                const QString& reason = QString()) const;
    void failRewrite(const QString& message, const QString& reason = QString()) const;
    void checkExtractable(int index) const;
    void extractEntry(QFile& archive, int index, DestinationFolders& folders, QString (*crcFailure)(int));

    QString m_fileName;
    ArchiveFormat::Trailer m_trailer;
    QList<ArchiveFormat::Entry> m_entries;
    bool m_isNew = false;
};
