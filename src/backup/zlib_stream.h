#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>
#include <zlib.h>

// Piecewise zlib-format (RFC 1950) compression and decompression with a bounded output
// buffer, so memory does not grow with the data.
using ByteSink = std::function<void(const char* data, qsizetype size)>;

quint32 crc32Update(quint32 crc, const char* data, qsizetype size);

// zlib level of a compression setting ordinal (none, fastest, default, maximum).
int zlibLevel(int levelOrdinal);

class Deflater {
public:
    // zlib's standard set-up (15-bit window, memory level 8, default strategy) at level.
    explicit Deflater(int level);
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Starts a new stream at the same level, keeping the memory.
    void reset();
    int level() const { return m_level; }

    // Compresses the piece; every filled output buffer (and with finish, the rest) goes to sink.
    void compress(const char* data, qsizetype size, bool finish, const ByteSink& sink);
    qint64 totalIn() const { return qint64(m_stream.total_in); }
    qint64 totalOut() const { return qint64(m_stream.total_out); }

private:
    z_stream m_stream{};
    std::unique_ptr<char[]> m_buffer;
    int m_level;
};

class Inflater {
public:
    Inflater();
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Decompresses the piece into sink; returns true once the stream has ended (its check
    // value verified). Damaged data throws ArchiveFault::Block.
    bool inflate(const char* data, qsizetype size, const ByteSink& sink);

private:
    z_stream m_stream{};
    std::unique_ptr<char[]> m_buffer;
    bool m_ended = false;
};
