#pragma once

#include <QStringList>

class ArchiveConsole;
class TZLBArchive;

// The exit status: what a script needs to know about the archive or the files it asked for.
enum ExitStatus {
    Complete = 0,   // everything asked for was done
    Warnings = 1,   // done, with warnings that lose nothing (a name stored twice, a file kept)
    Incomplete = 2  // something asked for is missing, or the command failed or was misused
};

struct CommandOptions {
    bool verbose = false;
    bool overwrite = false;
};

// Each command works on an archive already opened (or created, for create) and reports
// on the console; failures of the archive itself are thrown as AppError.
namespace ArchiveCommands {

ExitStatus list(TZLBArchive& archive, ArchiveConsole& console);
ExitStatus verify(TZLBArchive& archive, ArchiveConsole& console);
ExitStatus extract(TZLBArchive& archive, ArchiveConsole& console, const QString& destination,
                   const QStringList& names, const CommandOptions& options);
ExitStatus add(TZLBArchive& archive, ArchiveConsole& console, QStringList files, const CommandOptions& options);
ExitStatus remove(TZLBArchive& archive, ArchiveConsole& console, const QStringList& names,
                  const CommandOptions& options);

} // namespace ArchiveCommands
