/*
 * Carries out the archive tool's commands on a TZLBArchive that the caller has already opened or
 * created, and writes results and messages through the ArchiveConsole. Each command sets the
 * archive flags and callbacks it needs, calls the archive, and turns what happened into an
 * ExitStatus. Statuses are combined with worse, so the most severe one wins. verify and extract
 * catch AppError for each member, and any other AppError is left to the caller.
 */
#include "archive_commands.h"

#include "archive_console.h"
#include "backup/discard_device.h"
#include "backup/tzlb_archive.h"
#include "core/app_error.h"

namespace ArchiveCommands {

namespace {

// The status values rise with severity (0, 1, 2), so the larger one is the worse; worse(Warnings,
// Incomplete) gives Incomplete.
ExitStatus worse(ExitStatus a, ExitStatus b) {
    return qMax(a, b);
}

QString methodText(const TZLBFileEntry& entry) {
    return entry.stored ? QStringLiteral("stored") : QStringLiteral("deflated");
}

} // namespace

ExitStatus list(TZLBArchive& archive, ArchiveConsole& console) {
    for (int i = 0; i < archive.FileCount(); ++i) {
        const TZLBFileEntry entry = archive.GetFileEntry(i);
        // Each member gets one tab-separated line, with the CRC printed as eight zero-padded hex
        // digits, so 0x1a2b prints as 00001a2b.
        console.result(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                           .arg(entry.fileName(), entry.storedPath())
                           .arg(entry.uncompressedSize)
                           .arg(entry.storedSize)
                           .arg(methodText(entry))
                           .arg(entry.crc, 8, 16, QLatin1Char('0')));
    }
    return Complete;
}

ExitStatus verify(TZLBArchive& archive, ArchiveConsole& console) {
    // With CheckCRC on, each member is extracted into a DiscardDevice, which checks it without
    // writing anything. A member that throws is named with the reason and counted, and the loop
    // goes on to the rest.
    archive.CheckCRC = true;
    int bad = 0;
    for (int i = 0; i < archive.FileCount(); ++i) {
        DiscardDevice sink;
        try {
            archive.ExtractToStream(i, sink);
        } catch (const AppError& error) {
            console.message(archive.GetFileEntry(i).key() + QStringLiteral(": ") + error.message());
            ++bad;
        }
    }
    console.result(QStringLiteral("%1 of %2 files intact").arg(archive.FileCount() - bad).arg(archive.FileCount()));
    // With three members and one bad, this prints "2 of 3 files intact" and returns Incomplete.
    return bad == 0 ? Complete : Incomplete;
}

ExitStatus extract(TZLBArchive& archive, ArchiveConsole& console, const QString& destination,
                   const QStringList& names, const CommandOptions& options) {
    archive.CheckCRC = true;
    QStringList kept;
    // An existing file is replaced only with -o; otherwise its name is collected and reported
    // after the extraction.
    archive.OnReplaceFile = [&](const QString& file, bool& replace) {
        replace = options.overwrite;
        if (!replace)
            kept.append(file);
    };
    if (options.verbose)
        archive.OnFileExtracted = [&](const QString& file) { console.result(file); };
    ExitStatus status = Complete;
    // With no names, every member is extracted; an AppError from this call is not caught here.
    if (names.isEmpty())
        archive.ExtractFiles(destination);
    // Every name is tried, and every one that fails is reported.
    for (const QString& name : names) {
        try {
            archive.ExtractFile(destination, name);
        } catch (const AppError& error) {
            console.message(name + QStringLiteral(": ") + error.message());
            status = Incomplete;
        }
    }
    for (const QString& file : std::as_const(kept))
        console.message(file + QStringLiteral(": kept the existing file (-o overwrites it)"));
    // A kept file raises Complete to Warnings, but it never hides Incomplete.
    return kept.isEmpty() ? status : worse(status, Warnings);
}

ExitStatus add(TZLBArchive& archive, ArchiveConsole& console, QStringList files, const CommandOptions& options) {
    ExitStatus status = Complete;
    // Each issue is printed as it comes: a warning raises the status to Warnings at most, and any
    // other kind raises it to Incomplete.
    archive.onAddIssue = [&](const ArchiveAddIssue& issue) {
        console.message(issue.message);
        status = worse(status, issue.kind == ArchiveAddIssue::Kind::Warning ? Warnings : Incomplete);
    };
    if (options.verbose)
        archive.onFileAdded = [&](const QString& file) { console.result(file); };
    const bool written = archive.AddFiles(files);
    // If AddFiles reports that nothing was written, the result is Incomplete, whatever the issues
    // said.
    return written ? status : Incomplete;
}

ExitStatus remove(TZLBArchive& archive, ArchiveConsole& console, const QStringList& names,
                  const CommandOptions& options) {
    // DeleteFiles gets a copy of the names, and the names still left in it afterwards are reported
    // as not found. The original list minus those names is what -v prints as deleted.
    QStringList left = names;
    archive.DeleteFiles(left);
    if (options.verbose) {
        QStringList deleted = names;
        for (const QString& name : std::as_const(left))
            deleted.removeOne(name);
        for (const QString& name : std::as_const(deleted))
            console.result(name);
    }
    for (const QString& name : std::as_const(left))
        console.message(name + QStringLiteral(": File not found in archive"));
    return left.isEmpty() ? Complete : Incomplete;
}

} // namespace ArchiveCommands
