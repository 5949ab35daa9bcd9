// quillory-archive: lists, verifies, extracts and builds Quillory backup archives, for
// checking or scripting backups. Results go to standard output, messages to standard error,
// and the exit status says whether everything asked for was done (see the help text).

#include "archive_commands.h"
#include "archive_console.h"
#include "backup/local_files.h"
#include "backup/temporary_files.h"
#include "backup/tzlb_archive.h"
#include "core/app_error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <optional>

namespace {

// Shown by --help through setApplicationDescription; the exit codes it lists are the ExitStatus
// values that run and the commands return.
const char* const Description = R"(Checks, lists, extracts and builds Quillory backup archives (.qlb).

Commands:
  list ARCHIVE                    one line per member: name, stored path, size,
                                  stored size, stored|deflated, CRC-32 (tab-separated)
  verify ARCHIVE                  checks the archive's CRC-32 and every member's
  extract ARCHIVE DEST [NAME...]  extracts all members, or the named ones, below DEST;
                                  an existing file is kept (and named) unless -o is given
  create ARCHIVE FILE...          writes a new archive (it must not exist yet)
  add ARCHIVE FILE...             adds files to an archive (through a symbolic link, the
                                  archive is updated where it really is)
  delete ARCHIVE NAME...          removes members

Names: a NAME is the stored path followed by the file name, as list shows them (a "/" may
stand for "\"). Names are matched without regard to the case of the letters A to Z; other
letters must match exactly. The first member that matches is taken.

Paths: without -p only file names are stored, so two files of the same name from different
folders (with -r, say) are both stored under that one name, each repeat named in a warning;
extracting puts them in one place, the later one replacing the earlier. With -p each file's
folder is stored too and extract -p recreates it below DEST.

Progress is shown on standard error when it is a terminal. A file that cannot be stored is
named with the reason, and the archive is still written with everything else.

Exit status:
  0  complete: everything asked for was done
  1  complete with warnings that lose nothing: a name stored twice, the archive itself
     left out of an add, an existing file kept by extract
  2  incomplete or failed: a file or folder could not be stored, a member was not found
     or is damaged, the archive could not be read or written, or the command line was wrong)";

// The first positional argument is the command and the second is the archive; everything after
// them goes to the command.
struct Invocation {
    QString command;
    QString archive;
    QStringList arguments;
};

// The arguments as the system passed them, names that are not valid UTF-8 included.
QStringList localArguments(int argc, char* argv[]) {
    // Every entry, argv[0] included, is decoded by LocalFiles::fromLocal, and
    // QCommandLineParser::parse skips the first entry as the program name.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(LocalFiles::fromLocal(argv[i]));
    return arguments;
}

// A level's position in this list becomes the TFileCompressionLevel, so "maximum" gives 3 and the
// order must follow the enum. indexOf matches case-sensitively, so "Default" is refused.
std::optional<TFileCompressionLevel> levelFromText(const QString& text) {
    const QStringList levels{QStringLiteral("none"), QStringLiteral("fastest"), QStringLiteral("default"),
                             QStringLiteral("maximum")};
    const qsizetype index = levels.indexOf(text);
    if (index < 0)
        return std::nullopt;
    return TFileCompressionLevel(index);
}

// What is wrong with the command, or nothing.
QString usageError(const Invocation& call) {
    const QStringList known{QStringLiteral("list"),   QStringLiteral("verify"), QStringLiteral("extract"),
                            QStringLiteral("create"), QStringLiteral("add"),    QStringLiteral("delete")};
    // The checks run in order and only the first problem is reported, so "list" with no archive
    // gives "'list' needs an archive".
    if (call.command.isEmpty())
        return QStringLiteral("no command given");
    if (!known.contains(call.command))
        return QStringLiteral("unknown command '%1'").arg(call.command);
    if (call.archive.isEmpty())
        return QStringLiteral("'%1' needs an archive").arg(call.command);
    // Every command except list and verify needs at least one more argument: extract needs its
    // destination, and the others need files or names.
    const bool needsMore = call.command != QLatin1String("list") && call.command != QLatin1String("verify");
    if (needsMore && call.arguments.isEmpty()) {
        return call.command == QLatin1String("extract") ? QStringLiteral("'extract' needs a destination folder")
                                                        : QStringLiteral("'%1' needs at least one file or name")
                                                              .arg(call.command);
    }
    // list and verify refuse extra arguments, so "verify a.qlb b.qlb" is a usage error.
    if (!needsMore && !call.arguments.isEmpty())
        return QStringLiteral("'%1' takes only the archive").arg(call.command);
    return QString();
}

// The Invocation is taken by value because extract removes the destination from its arguments.
ExitStatus run(TZLBArchive& archive, ArchiveConsole& console, Invocation call, const CommandOptions& options) {
    using namespace ArchiveCommands;
    // create makes a new archive and then adds the files just as add does. Every other command
    // opens the existing archive first, so an unreadable archive throws before any command runs.
    if (call.command == QLatin1String("create")) {
        archive.CreateArchive(call.archive);
        return add(archive, console, call.arguments, options);
    }
    archive.OpenArchive(call.archive);
    if (call.command == QLatin1String("list"))
        return list(archive, console);
    if (call.command == QLatin1String("verify"))
        return verify(archive, console);
    if (call.command == QLatin1String("extract")) {
        // usageError has ensured that extract has at least one argument, so takeFirst never meets
        // an empty list. The names that remain may be empty, which means all members.
        const QString destination = call.arguments.takeFirst();
        return extract(archive, console, destination, call.arguments, options);
    }
    if (call.command == QLatin1String("add"))
        return add(archive, console, call.arguments, options);
    // Only delete reaches this point, because usageError accepts no other command.
    return remove(archive, console, call.arguments, options);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillory-archive"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLORY_VERSION));
    TemporaryFiles::removeOnSignals();
    // The console is made before parsing so that usage errors also go through it to standard
    // error.
    ArchiveConsole console;

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(Description));
    // Help and version are declared by hand, then printed through the console below with status
    // Complete.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Shows the version."));
    const QCommandLineOption paths({QStringLiteral("p"), QStringLiteral("paths")},
                                   QStringLiteral("Store each file's folder when adding; recreate the "
                                                  "stored folders below DEST when extracting."));
    const QCommandLineOption recurse({QStringLiteral("r"), QStringLiteral("recurse")},
                                     QStringLiteral("A folder stands for every file beneath it."));
    // The default value is "default", so levelFromText fails only on a level the user typed.
    const QCommandLineOption level({QStringLiteral("l"), QStringLiteral("level")},
                                   QStringLiteral("Compression: none, fastest, default or maximum."),
                                   QStringLiteral("level"), QStringLiteral("default"));
    const QCommandLineOption verbose({QStringLiteral("v"), QStringLiteral("verbose")},
                                     QStringLiteral("Name each member as it is stored, extracted or deleted."));
    const QCommandLineOption overwrite({QStringLiteral("o"), QStringLiteral("overwrite")},
                                       QStringLiteral("Let extract replace existing files."));
    parser.addOptions({help, version, paths, recurse, level, verbose, overwrite});
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("list, verify, extract, create, add or delete"));

    // Every usage error becomes one line on standard error and exit status 2.
    const auto usage = [&](const QString& error) {
        console.message(QStringLiteral("quillory-archive: %1 (see --help)").arg(error));
        return int(Incomplete);
    };
    // The parser is given the arguments decoded by localArguments rather than app.arguments().
    if (!parser.parse(localArguments(argc, argv)))
        return usage(parser.errorText());
    if (parser.isSet(help)) {
        console.result(parser.helpText().trimmed());
        return Complete;
    }
    if (parser.isSet(version)) {
        console.result(QStringLiteral("quillory-archive %1").arg(QCoreApplication::applicationVersion()));
        return Complete;
    }
    Invocation call;
    QStringList positional = parser.positionalArguments();
    // QStringList::value returns an empty string past the end, so a missing command or archive
    // reaches usageError as an empty string.
    call.command = positional.value(0);
    call.archive = positional.value(1);
    call.arguments = positional.mid(2);
    // The level is checked before the command, so a bad level is reported even when the command is
    // also wrong.
    const auto compression = levelFromText(parser.value(level));
    if (!compression)
        return usage(QStringLiteral("unknown compression level '%1' (none, fastest, default or maximum)")
                         .arg(parser.value(level)));
    if (const QString error = usageError(call); !error.isEmpty())
        return usage(error);

    TZLBArchive archive;
    // A single -p both stores folders when adding and recreates them when extracting.
    archive.SavePaths = archive.ExtractWithPath = parser.isSet(paths);
    archive.RecursePaths = parser.isSet(recurse);
    archive.CompressionLevel = *compression;
    // The archive reports its steps through this callback, and the console turns them into the
    // redrawn progress line on standard error.
    archive.OnProgress = [&](const QString& text, int percentage) {
        // The name of the archive (or none) with 0 marks the end of an operation.
        if (text.isEmpty() || text == archive.archiveFileName())
            console.endProgress();
        else
            console.progress(text, percentage);
    };
    try {
        // The verbose and overwrite flags fill CommandOptions in its field order.
        const ExitStatus status = run(archive, console, call, {parser.isSet(verbose), parser.isSet(overwrite)});
        // Erases any progress line still drawn, so none of it stays on the terminal after the tool
        // exits.
        console.endProgress();
        return status;
    } catch (const AppError& error) {
        // An AppError from opening, creating or any command ends the run here with the archive's
        // name and status 2.
        console.message(call.archive + QStringLiteral(": ") + error.message());
        return Incomplete;
    }
}
