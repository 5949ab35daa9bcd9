#include "backup/member_packer.h"

#include "backup/zlib_stream.h"

#include <QFile>
#include <QThread>
#include <memory>

PackedMember packMember(const QString& source, int levelOrdinal) {
    PackedMember packed;
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        packed.status = PackedMember::Status::Unreadable;
        return packed;
    }
    if (file.size() > PackedMember::SmallMemberLimit)
        return packed;
    // One byte more than the size tells a file that grew meanwhile; it is then streamed.
    QByteArray raw(file.size() + 1, Qt::Uninitialized);
    qint64 got = 0;
    while (got < raw.size()) {
        const qint64 n = file.read(raw.data() + got, raw.size() - got);
        if (n < 0) {
            packed.status = PackedMember::Status::Unreadable;
            return packed;
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got == raw.size())
        return packed;
    raw.truncate(got);

    QByteArray compressed;
    Deflater deflater(zlibLevel(levelOrdinal));
    deflater.compress(raw.constData(), raw.size(), true, [&](const char* data, qsizetype size) {
        if (compressed.size() < raw.size())
            compressed.append(data, size);
    });
    packed.status = PackedMember::Status::Packed;
    packed.size = got;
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
    m_pool.waitForDone();
}

void MemberPipeline::fill() {
    // Two members per worker keeps every core busy while one waits to be written.
    const size_t window = size_t(2 * m_pool.maxThreadCount());
    while (m_pending.size() < window && !m_list.isEmpty()) {
        const QString source = m_list.takeFirst();
        auto task = std::make_shared<std::packaged_task<PackedMember()>>(
            [source, level = m_level] { return packMember(source, level); });
        m_pending.emplace_back(source, task->get_future().share());
        m_pool.start([task] { (*task)(); });
    }
}

std::optional<MemberPipeline::Item> MemberPipeline::next() {
    fill();
    if (m_pending.empty())
        return std::nullopt;
    auto [source, future] = std::move(m_pending.front());
    m_pending.pop_front();
    fill();
    return Item{source, future.get()};
}
