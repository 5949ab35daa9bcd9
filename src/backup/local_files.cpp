/*
 * Converts between byte file names and text, and wraps the stat and open calls the backup needs so
 * that they take such text names. fromLocal copies valid UTF-8 runs as they are and turns each
 * byte that starts no valid sequence into one escape character. toLocal reverses this, so any byte
 * name survives a round trip through QString.
 */
#include "backup/local_files.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LocalFiles {

namespace {

constexpr char16_t EscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence at data[0], or 0 when it is not one.
int sequenceLength(const unsigned char* data, qsizetype left) {
    // Example: lead 0xC3 followed by 0xA9 gives length 2 and code 0xE9, which is above min 0x80,
    // so 2 is returned. An overlong 0xC0 0x80 gives code 0, below min, so 0 is returned and both
    // bytes are escaped.
    const unsigned char lead = data[0];
    int length = 0;
    char32_t min = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        length = 2, min = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, min = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, min = 0x10000;
    else
        return 0;
    if (left < length)
        return 0;
    // 0x7F >> length keeps the payload bits of the lead byte: 0x1F for length 2, 0x0F for 3, 0x07
    // for 4.
    char32_t code = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((data[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (data[i] & 0x3F);
    }
    // Surrogate code points and values above 0x10FFFF are refused too, so escape characters can
    // never arise from valid input.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QString fromLocal(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    QString name;
    name.reserve(bytes.size());
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int length = sequenceLength(data + i, bytes.size() - i);
        if (length > 0) {
            i += length;
            continue;
        }
        // Flushes the valid run before the bad byte, then stores byte b as U+DC00 + b. Bytes below
        // 0x80 are always valid, so only U+DC80..U+DCFF appear; "a\xFFb" becomes "a", U+DCFF, "b".
        name += QString::fromUtf8(bytes.constData() + runStart, i - runStart);
        name += QChar(char16_t(EscapeBase + data[i]));
        runStart = ++i;
    }
    name += QString::fromUtf8(bytes.constData() + runStart, i - runStart);
    return name;
}

QByteArray toLocal(const QString& name) {
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // Only a lone low surrogate in the escape range becomes a byte again; one that follows a
        // high surrogate is half of a real pair and is encoded as UTF-8 with its run.
        const bool escaped = c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF &&
                             !(i > 0 && QChar::isHighSurrogate(name[i - 1].unicode()));
        if (!escaped)
            continue;
        bytes += QStringView(name).mid(runStart, i - runStart).toUtf8();
        bytes += char(c - EscapeBase);
        runStart = i + 1;
    }
    bytes += QStringView(name).mid(runStart).toUtf8();
    return bytes;
}

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

Kind kindOf(const QString& name) {
    struct stat info {};
    if (::stat(toLocal(name).constData(), &info) != 0)
        return Kind::Missing;
    if (S_ISREG(info.st_mode))
        return Kind::File;
    return S_ISDIR(info.st_mode) ? Kind::Folder : Kind::Other;
}

qint64 sizeOf(const QString& name) {
    struct stat info {};
    // stat follows links, so this is the size of the link's target.
    return ::stat(toLocal(name).constData(), &info) == 0 ? qint64(info.st_size) : 0;
}

bool exists(const QString& name) {
    struct stat info {};
    return ::lstat(toLocal(name).constData(), &info) == 0;
}

bool isLink(const QString& name) {
    struct stat info {};
    return ::lstat(toLocal(name).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

QString resolved(const QString& name) {
    char buffer[PATH_MAX];
    return ::realpath(toLocal(name).constData(), buffer) ? fromLocal(buffer) : name;
}

QString openForReading(QFile& file, const QString& name) {
    // Not blocking: a named pipe among the files must not stall the whole backup.
    const int fd = ::open(toLocal(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errorText(errno);
    struct stat info {};
    // The check is made on the open descriptor, not on the name, so the file checked is the one
    // that will be read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return S_ISDIR(info.st_mode) ? errorText(EISDIR) : QStringLiteral("not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // With AutoCloseHandle the QFile owns the descriptor after a successful open; after a failed
    // one it is closed here.
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return QString();
}

} // namespace LocalFiles
