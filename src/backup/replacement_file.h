#pragma once

#include <QByteArray>
#include <QString>

// A file built beside its target and put in the target's place with one rename once it is
// complete, so the target is always either the old file or the new one, whole. It is written
// as an unnamed file where the file system allows (nothing to clean up if the process dies),
// else under a temporary name that TemporaryFiles removes on a signal. Destroying it
// uncommitted removes the partial file. Write failures throw ArchiveFault::Output with errno.
class ReplacementFile {
public:
    enum class Durability { Synced, Unsynced };
    enum class Naming { UnnamedWherePossible, Named };

    explicit ReplacementFile(const QString& target, Naming naming = Naming::UnnamedWherePossible);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    void write(const char* data, qint64 size);
    // Cuts the file back to size and continues writing there.
    void truncate(qint64 size);
    qint64 size() const { return m_size; }
    bool isNamed() const { return !m_tempPath.isEmpty(); }

    // Synced flushes the data (and the rename) to disk first, so a crash cannot leave the
    // target empty. The new file keeps the target's permissions when there was one.
    void commit(Durability durability);

private:
    void giveName();
    void dropName();

    QByteArray m_target;
    QByteArray m_folder;
    QByteArray m_tempPath; // empty while the file has no name
    int m_slot = -1;
    int m_fd = -1;
    qint64 m_size = 0;
};
