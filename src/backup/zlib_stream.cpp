/*
 * Wraps zlib for piecewise work: a running CRC-32, a table from a compression setting to a zlib
 * level, and a Deflater and an Inflater, each holding one z_stream and one 64 KiB output buffer.
 * Each call feeds one input piece and drains whatever fills the buffer into the caller's ByteSink,
 * so memory stays fixed however large the data. The Inflater remembers the stream's end and
 * ignores input after it.
 */
#include "backup/zlib_stream.h"

#include "backup/archive_errors.h"

#include <new>

namespace {
constexpr uInt BufferSize = 64 * 1024;
}

quint32 crc32Update(quint32 crc, const char* data, qsizetype size) {
    return quint32(crc32_z(crc, reinterpret_cast<const Bytef*>(data), z_size_t(size)));
}

int zlibLevel(int levelOrdinal) {
    // The ordinal is clamped first: 7 gives index 3 and level 9, and -1 gives index 0 and level 0,
    // which stores without compressing.
    static constexpr int Levels[] = {0, 1, Z_DEFAULT_COMPRESSION, 9};
    return Levels[qBound(0, levelOrdinal, 3)];
}

Deflater::Deflater(int level)
    : m_buffer(new char[BufferSize])
    , m_level(level) {
    // A failed set-up is reported as std::bad_alloc, the same as a failed deflate call below.
    if (deflateInit(&m_stream, level) != Z_OK)
        throw std::bad_alloc();
}

Deflater::~Deflater() {
    deflateEnd(&m_stream);
}

void Deflater::reset() {
    deflateReset(&m_stream);
}

void Deflater::compress(const char* data, qsizetype size, bool finish, const ByteSink& sink) {
    m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    m_stream.avail_in = uInt(size);
    const int flush = finish ? Z_FINISH : Z_NO_FLUSH;
    for (;;) {
        m_stream.next_out = reinterpret_cast<Bytef*>(m_buffer.get());
        m_stream.avail_out = BufferSize;
        const int result = deflate(&m_stream, flush);
        // The output count is taken before the result is checked, so bytes produced by the final
        // call (Z_STREAM_END) still reach the sink.
        const uInt produced = BufferSize - m_stream.avail_out;
        if (produced > 0)
            sink(m_buffer.get(), qsizetype(produced));
        if (result == Z_STREAM_END)
            return;
        // Z_BUF_ERROR only means no progress was possible on this call; with finish set, the loop
        // keeps draining until Z_STREAM_END.
        if (result != Z_OK && result != Z_BUF_ERROR)
            throw std::bad_alloc();
        // Without finish, deflate is done with this piece once it leaves output room unused.
        if (!finish && m_stream.avail_in == 0 && m_stream.avail_out != 0)
            return;
    }
}

Inflater::Inflater()
    : m_buffer(new char[BufferSize]) {
    if (inflateInit(&m_stream) != Z_OK)
        throw std::bad_alloc();
}

Inflater::~Inflater() {
    inflateEnd(&m_stream);
}

bool Inflater::inflate(const char* data, qsizetype size, const ByteSink& sink) {
    // After the stream has ended, any further pieces are ignored and the end is reported again.
    if (m_ended)
        return true;
    m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    m_stream.avail_in = uInt(size);
    for (;;) {
        m_stream.next_out = reinterpret_cast<Bytef*>(m_buffer.get());
        m_stream.avail_out = BufferSize;
        const int result = ::inflate(&m_stream, Z_NO_FLUSH);
        const uInt produced = BufferSize - m_stream.avail_out;
        if (produced > 0)
            sink(m_buffer.get(), qsizetype(produced));
        if (result == Z_STREAM_END) {
            m_ended = true;
            return true;
        }
        if (result == Z_MEM_ERROR)
            throw std::bad_alloc();
        // Any other zlib error, such as damaged data or a failed check value, becomes
        // ArchiveFault::Block; only Z_MEM_ERROR is treated as a lack of memory.
        if (result != Z_OK && result != Z_BUF_ERROR)
            throw ArchiveFault::Block();
        // The input is used up and the buffer was not filled, so zlib has nothing more to give
        // until the next piece arrives.
        if (m_stream.avail_in == 0 && m_stream.avail_out != 0)
            return false;
        // With input still left but no output possible, false is returned rather than looping
        // forever.
        if (result == Z_BUF_ERROR && produced == 0)
            return false;
    }
}
