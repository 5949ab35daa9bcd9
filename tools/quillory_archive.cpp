// quillory-archive: lists, verifies, extracts and builds Quillory backup archives, for
// checking or scripting backups. Errors go to standard error; the exit code is 0 only when
// everything asked for was done.

#include "backup/discard_device.h"
#include "backup/tzlb_archive.h"
#include "core/app_error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace {

enum ExitCode { Done = 0, Failed = 1, Usage = 2 };

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

QString methodText(const TZLBFileEntry& entry) {
    return entry.stored ? QStringLiteral("stored") : QStringLiteral("deflated");
}

int list(TZLBArchive& archive) {
    for (int i = 0; i < archive.FileCount(); ++i) {
        const TZLBFileEntry entry = archive.GetFileEntry(i);
        out() << entry.fileName() << '\t' << entry.storedPath() << '\t' << entry.uncompressedSize << '\t'
              << entry.storedSize << '\t' << methodText(entry) << '\t'
              << QStringLiteral("%1").arg(entry.crc, 8, 16, QLatin1Char('0')) << '\n';
    }
    return Done;
}

int verify(TZLBArchive& archive) {
    archive.CheckCRC = true;
    int bad = 0;
    for (int i = 0; i < archive.FileCount(); ++i) {
        DiscardDevice sink;
        try {
            archive.ExtractToStream(i, sink);
        } catch (const AppError& error) {
            err() << archive.GetFileEntry(i).key() << ": " << error.message() << Qt::endl;
            ++bad;
        }
    }
    out() << archive.FileCount() - bad << " of " << archive.FileCount() << " files intact" << Qt::endl;
    return bad == 0 ? Done : Failed;
}

int extract(TZLBArchive& archive, const QString& destination, const QStringList& names) {
    archive.CheckCRC = true;
    if (names.isEmpty())
        archive.ExtractFiles(destination);
    for (const QString& name : names)
        archive.ExtractFile(destination, name);
    return Done;
}

int addTo(TZLBArchive& archive, QStringList files, bool& logged) {
    return archive.AddFiles(files) && !logged ? Done : Failed;
}

int remove(TZLBArchive& archive, QStringList names) {
    archive.DeleteFiles(names);
    for (const QString& name : std::as_const(names))
        err() << name << ": File not found in archive" << Qt::endl;
    return names.isEmpty() ? Done : Failed;
}

std::optional<TFileCompressionLevel> levelFromText(const QString& text) {
    const QStringList levels{QStringLiteral("none"), QStringLiteral("fastest"), QStringLiteral("default"),
                             QStringLiteral("maximum")};
    const qsizetype index = levels.indexOf(text);
    if (index < 0)
        return std::nullopt;
    return TFileCompressionLevel(index);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillory-archive"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Checks, lists, extracts and builds Quillory backup archives (.qlb).\n\n"
                       "Commands:\n"
                       "  list ARCHIVE                 one line per member: name, stored path, size,\n"
                       "                               stored size, stored|deflated, CRC-32 (tab-separated)\n"
                       "  verify ARCHIVE               checks the archive's CRC-32 and every member's\n"
                       "  extract ARCHIVE DEST [NAME...]  extracts all members, or the named ones\n"
                       "  create ARCHIVE FILE...       writes a new archive (it must not exist yet)\n"
                       "  add ARCHIVE FILE...          adds files to an archive\n"
                       "  delete ARCHIVE NAME...       removes members (stored path plus name)"));
    parser.addHelpOption();
    const QCommandLineOption paths({QStringLiteral("p"), QStringLiteral("paths")},
                                   QStringLiteral("Store each file's folder when adding; recreate the "
                                                  "stored folders below DEST when extracting."));
    const QCommandLineOption recurse({QStringLiteral("r"), QStringLiteral("recurse")},
                                     QStringLiteral("A folder stands for every file beneath it."));
    const QCommandLineOption level({QStringLiteral("l"), QStringLiteral("level")},
                                   QStringLiteral("Compression: none, fastest, default or maximum."),
                                   QStringLiteral("level"), QStringLiteral("default"));
    parser.addOptions({paths, recurse, level});
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("list, verify, extract, create, add or delete"));
    parser.process(app);

    QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    const QString archiveName = args.value(1);
    args = args.mid(2);
    const auto compression = levelFromText(parser.value(level));
    const bool needsMore = command == QLatin1String("extract") || command == QLatin1String("create") ||
                           command == QLatin1String("add") || command == QLatin1String("delete");
    const QStringList known{QStringLiteral("list"),   QStringLiteral("verify"), QStringLiteral("extract"),
                            QStringLiteral("create"), QStringLiteral("add"),    QStringLiteral("delete")};
    if (!known.contains(command) || archiveName.isEmpty() || (needsMore && args.isEmpty()) || !compression) {
        err() << parser.helpText();
        return Usage;
    }

    TZLBArchive archive;
    archive.SavePaths = archive.ExtractWithPath = parser.isSet(paths);
    archive.RecursePaths = parser.isSet(recurse);
    archive.CompressionLevel = *compression;
    bool logged = false;
    archive.OnErrorLogged = [&](const QString& message) {
        err() << message << Qt::endl;
        logged = true;
    };
    try {
        if (command == QLatin1String("create")) {
            archive.CreateArchive(archiveName);
            return addTo(archive, args, logged);
        }
        archive.OpenArchive(archiveName);
        if (command == QLatin1String("list"))
            return list(archive);
        if (command == QLatin1String("verify"))
            return verify(archive);
        if (command == QLatin1String("extract"))
            return extract(archive, args.takeFirst(), args);
        if (command == QLatin1String("add"))
            return addTo(archive, args, logged);
        return remove(archive, args);
    } catch (const AppError& error) {
        err() << archiveName << ": " << error.message() << Qt::endl;
        return Failed;
    }
}
