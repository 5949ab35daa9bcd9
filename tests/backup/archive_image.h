#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// A backup archive as bytes, written here with zlib directly (not by TZLBArchive), so tests
// check the component against the format, and can damage any field of a valid archive.
class ArchiveImage {
public:
    struct Member {
        QByteArray name; // bytes as stored
        QByteArray content;
        QByteArray path = {};
        bool store = false; // keep the bytes unchanged instead of compressing them
    };

    // Registry entry fields, by offset.
    enum EntryField {
        Name = 0,
        Path = 256,
        Size = 512,
        StoredSize = 516,
        DataOffset = 520,
        Crc = 524,
        Flag = 528
    };
    // Trailer fields, by offset from the trailer's start.
    enum TrailerField {
        TrailerCrc = 0,
        Count = 4,
        RegistryLength = 12,
        RegistryOffset = 16,
        RegistryFlag = 20
    };

    static ArchiveImage build(const QList<Member>& members);

    QByteArray bytes;

    // The registry as count x 532 bytes.
    QByteArray registry() const;
    // Rewrites the registry through edit (compressed when compress is set) and the trailer.
    void editRegistry(const std::function<void(QByteArray&)>& edit, bool compress = true);
    void setEntry32(int index, EntryField field, quint32 value);
    void setTrailer32(TrailerField field, quint32 value);
    quint32 trailer32(TrailerField field) const;
    // Puts the trailer's CRC-32 right for the bytes before it.
    void fixCrc();
    void save(const QString& path) const;

private:
    qsizetype trailerStart() const { return bytes.size() - 36; }
};

QByteArray zlibCompress(const QByteArray& data, int level);
QByteArray zlibUncompress(const QByteArray& data, qsizetype size);
quint32 crcOf(const QByteArray& data);

// Text that compresses well, and bytes that do not compress at all.
QByteArray textLike(qsizetype size);
QByteArray randomBytes(qsizetype size);
// The message of the AppError the operation throws; empty when it throws none.
QString errorOf(const std::function<void()>& operation);
// Every file beneath folder, as paths relative to it, sorted.
QStringList filesBelow(const QString& folder);
