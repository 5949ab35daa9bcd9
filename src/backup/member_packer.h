#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <deque>
#include <future>
#include <optional>

// A member prepared ahead on a worker thread: sources up to SmallMemberLimit are read and
// compressed in memory, so several members compress at once on several cores; larger ones
// are left to be streamed into the archive in order. The bytes written are the same either way.
struct PackedMember {
    static constexpr qint64 SmallMemberLimit = 4 * 1024 * 1024;

    enum class Status { Packed, Unreadable, Large };
    Status status = Status::Large;
    QByteArray block; // what goes into the archive: the zlib stream or the bytes unchanged
    qint64 size = 0;  // uncompressed size
    quint32 crc = 0;
    bool stored = false;
    QString failure; // why an unreadable source could not be read
};

PackedMember packMember(const QString& source, int levelOrdinal);

// Takes the items of a list in order and packs the next ones in the background; what is in
// flight is bounded in count and in bytes, so memory stays bounded.
class MemberPipeline {
public:
    MemberPipeline(QStringList& list, int levelOrdinal);
    ~MemberPipeline();
    MemberPipeline(const MemberPipeline&) = delete;
    MemberPipeline& operator=(const MemberPipeline&) = delete;

    struct Item {
        QString source;
        PackedMember packed;
    };
    // The next item of the list, waiting for its packing; nullopt once the list is done.
    std::optional<Item> next();

private:
    void fill();

    QStringList& m_list;
    int m_level;
    QThreadPool m_pool;
    struct Pending {
        QString source;
        qint64 bytes;
        std::shared_future<PackedMember> packed;
    };
    std::deque<Pending> m_pending;
    qint64 m_bytesAhead = 0;
};
