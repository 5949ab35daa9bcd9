#pragma once

#include <QString>

// A file built beside its target and put in the target's place with one rename once it is
// complete, so the target is always either the old file or the new one, whole. Destroying
// it uncommitted removes the partial file. Write failures throw ArchiveFault::Output.
class ReplacementFile {
public:
    enum class Durability { Synced, Unsynced };

    explicit ReplacementFile(const QString& target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    void write(const char* data, qint64 size);
    // Cuts the file back to size and continues writing there.
    void truncate(qint64 size);
    qint64 size() const { return m_size; }

    // Synced flushes the data (and the rename) to disk first, so a crash cannot leave the
    // target empty. The new file keeps the target's permissions when there was one.
    void commit(Durability durability);

private:
    QString m_target;
    QByteArray m_tempPath;
    int m_fd = -1;
    qint64 m_size = 0;
};
