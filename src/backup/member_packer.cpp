/*
 * Reads and compresses small members on a thread pool ahead of the writer. MemberPipeline takes
 * paths from the front of the shared list, starts a packMember task for each, and returns the
 * results strictly in list order by waiting on the oldest future. packMember gives status Large
 * for a source left to be streamed, Unreadable with the reason, or Packed with the block, size and
 * CRC.
 */
#include "backup/member_packer.h"

#include "backup/local_files.h"
#include "backup/zlib_stream.h"

#include <QFile>
#include <QThread>
#include <memory>

PackedMember packMember(const QString& source, int levelOrdinal) {
    PackedMember packed;
    QFile file;
    packed.failure = LocalFiles::openForReading(file, source);
    if (!packed.failure.isEmpty()) {
        packed.status = PackedMember::Status::Unreadable;
        return packed;
    }
    // A source above the limit returns the default status Large, unread.
    if (file.size() > PackedMember::SmallMemberLimit)
        return packed;
    // One byte more than the size tells a file that grew meanwhile; it is then streamed.
    QByteArray raw(file.size() + 1, Qt::Uninitialized);
    qint64 got = 0;
    while (got < raw.size()) {
        const qint64 n = file.read(raw.data() + got, raw.size() - got);
        if (n < 0) {
            packed.status = PackedMember::Status::Unreadable;
            packed.failure = file.errorString();
            return packed;
        }
        if (n == 0)
            break;
        got += n;
    }
    // The extra byte was filled, so the file grew after its size was taken; it stays Large and is
    // streamed instead.
    if (got == raw.size())
        return packed;
    raw.truncate(got);

    // Each worker keeps its compressor: setting one up costs more than compressing a small file.
    thread_local std::unique_ptr<Deflater> deflater;
    // A new compressor is made when the level differs; otherwise reset clears what the previous
    // member left in it.
    if (!deflater || deflater->level() != zlibLevel(levelOrdinal))
        deflater = std::make_unique<Deflater>(zlibLevel(levelOrdinal));
    else
        deflater->reset();
    QByteArray compressed;
    deflater->compress(raw.constData(), raw.size(), true, [&](const char* data, qsizetype size) {
        // Once the output has reached the raw size it can no longer win, so further output is
        // dropped. For 100 raw bytes, once 100 or more have been collected, stored becomes true
        // and the raw bytes are kept.
        if (compressed.size() < raw.size())
            compressed.append(data, size);
    });
    packed.status = PackedMember::Status::Packed;
    packed.size = got;
    // The CRC covers the uncompressed bytes, all got of them, whichever block is kept.
    packed.crc = crc32Update(0, raw.constData(), raw.size());
    packed.stored = compressed.size() >= raw.size();
    packed.block = packed.stored ? raw : compressed;
    return packed;
}

MemberPipeline::MemberPipeline(QStringList& list, int levelOrdinal)
    : m_list(list)
    , m_level(levelOrdinal) {
    m_pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
}

MemberPipeline::~MemberPipeline() {
    // Waits for every started task to finish before the pool and the queue are destroyed.
    m_pool.waitForDone();
}

void MemberPipeline::fill() {
    // Enough small members ahead that the writer seldom waits for a worker, few enough bytes
    // that memory stays well under what one large member would take whole.
    constexpr size_t MaxAhead = 64;
    constexpr qint64 MaxBytesAhead = 12 * 1024 * 1024;
    while (m_pending.size() < MaxAhead && m_bytesAhead < MaxBytesAhead && !m_list.isEmpty()) {
        const QString source = m_list.takeFirst();
        // Sources that are not read into memory count only up to the limit; one that cannot be
        // stat'ed counts as 0.
        const qint64 bytes = qMin(LocalFiles::sizeOf(source), PackedMember::SmallMemberLimit);
        // The task sits in a shared_ptr because packaged_task cannot be copied, while the function
        // given to the pool must be.
        auto task = std::make_shared<std::packaged_task<PackedMember()>>(
            [source, level = m_level] { return packMember(source, level); });
        m_pending.push_back({source, bytes, task->get_future().share()});
        m_bytesAhead += bytes;
        m_pool.start([task] { (*task)(); });
    }
}

std::optional<MemberPipeline::Item> MemberPipeline::next() {
    fill();
    if (m_pending.empty())
        return std::nullopt;
    const Pending head = std::move(m_pending.front());
    m_pending.pop_front();
    m_bytesAhead -= head.bytes;
    // Refills the freed place before blocking on get, so workers keep packing while the writer
    // waits for the head.
    fill();
    return Item{head.source, head.packed.get()};
}
