// Fuzz target: an archive of arbitrary bytes is opened, listed, verified, extracted (with and
// without stored paths) and shrunk. Whatever the bytes, nothing may crash, nothing may be
// written outside the destination folder and no partial file may be left behind.
// Mutations would nearly always break the trailer's CRC-32 and stop at the first check, so
// the CRC is put right unless the trailer's last (padding) byte is odd.

#include "backup/discard_device.h"
#include "backup/tzlb_archive.h"
#include "backup/zlib_stream.h"
#include "core/app_error.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

template <typename Operation> void attempt(Operation operation) {
    try {
        operation();
    } catch (const AppError&) {
    }
}

[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "archive fuzzer: %s\n", qPrintable(what));
    std::abort();
}

// The name of the archive code's temporary files: "ZLB" and six characters of mkstemp.
bool isTemporaryName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^ZLB[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

// Only the archive and the destination folder (with the folders above it) may exist, and no
// temporary file may survive an operation; a member extracted under a name of that form
// (`memberNames`) is not one.
void checkConfinement(const QString& scratch, const QString& destination, const QStringList& memberNames) {
    const QStringList allowed{scratch + QStringLiteral("/in.qlb"), scratch + QStringLiteral("/a"),
                              scratch + QStringLiteral("/a/b"), destination};
    QDirIterator it(scratch, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!allowed.contains(path) && !path.startsWith(destination + u'/'))
            fail(QStringLiteral("written outside the destination: ") + path);
        if (isTemporaryName(it.fileName()) && !memberNames.contains(it.fileName()))
            fail(QStringLiteral("temporary file left behind: ") + path);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir scratchDir;
    const QString scratch = scratchDir.path();
    const QString archivePath = scratch + QStringLiteral("/in.qlb");
    const QString destination = scratch + QStringLiteral("/a/b/out");
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (bytes.size() >= 36 && (bytes.back() & 1) == 0) {
        const quint32 crc = crc32Update(0, bytes.constData(), bytes.size() - 36);
        qToLittleEndian(crc, bytes.data() + bytes.size() - 36);
    }
    QFile file(archivePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail(QStringLiteral("cannot write the input"));
    file.close();

    TZLBArchive archive;
    QStringList keys;
    attempt([&] {
        archive.OpenArchive(archivePath);
        archive.CheckCRC = true;
        for (int i = 0; i < archive.FileCount(); ++i) {
            keys.append(archive.GetFileEntry(i).key());
            attempt([&] {
                DiscardDevice sink;
                archive.ExtractToStream(i, sink);
            });
        }
        for (const bool withPath : {false, true}) {
            archive.ExtractWithPath = withPath;
            attempt([&] { archive.ExtractFiles(destination); });
            if (!keys.isEmpty())
                attempt([&] { archive.ExtractFile(destination, keys.constFirst()); });
        }
        if (!keys.isEmpty()) {
            QStringList doomed{keys.constFirst()};
            attempt([&] { archive.DeleteFiles(doomed); });
        }
    });
    QStringList memberNames;
    for (const QString& key : std::as_const(keys))
        memberNames << key.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    checkConfinement(scratch, destination, memberNames);
    QDir(scratch + QStringLiteral("/a")).removeRecursively();
    return 0;
}
