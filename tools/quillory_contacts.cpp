// quillory-contacts: imports a vCard file into Quillory's address book, or exports the
// address book as one, for scripts and for moving contacts between programs.

#include "contacts/contact_tables.h"
#include "core/app_error.h"
#include "core/app_folders.h"
#include "core/date_text.h"
#include "exchange/contact_export.h"
#include "exchange/contact_import.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

namespace {

// Shown by --help; the exit codes it lists are the ExitStatus values below, which keep the archive
// tool's numbers 0, 1 and 2 under other names.
const char* const Description = R"(Imports contacts from a vCard file into Quillory's address book, or exports
the address book to one.

Commands:
  import FILE   reads every card of FILE (vCard 2.1, 3.0 or 4.0) and adds the contacts,
                all in one step: a file that cannot be read changes nothing
  export FILE   writes every contact to FILE (vCard 4.0 unless --vcard 3.0), pictures inline

A contact whose name and birth date match one already in the address book is a duplicate.
--duplicates says what to do with them; without it the question is asked on the terminal,
and skip is taken when standard input is not a terminal.

The address book is the data folder of $QUILLORY_HOME, else of the program's folder.
What a card carries that a contact cannot hold is listed on standard error.

Exit status:
  0  done, everything kept
  1  done, with something of the cards not kept (listed) or duplicates skipped
  2  failed, nothing changed: the file could not be read, parsed or written, or the
     command line was wrong)";

enum ExitStatus { Done = 0, DoneWithRemarks = 1, Failed = 2 };

// Matches exactly and case-sensitively, and "keep" means KeepBoth. An unknown word gives nullopt,
// which main refuses before any import starts.
std::optional<DuplicateChoice> choiceFromText(const QString& text) {
    if (text == QStringLiteral("skip"))
        return DuplicateChoice::Skip;
    if (text == QStringLiteral("replace"))
        return DuplicateChoice::Replace;
    if (text == QStringLiteral("keep"))
        return DuplicateChoice::KeepBoth;
    return std::nullopt;
}

// Asks on the terminal; a capital letter answers for every duplicate still to come.
DuplicateAnswer askOnTerminal(const ImportCandidate& candidate) {
    // The question goes to standard error and the answer comes from standard input, so standard
    // output carries only the summary.
    QTextStream in(stdin);
    QTextStream err(stderr);
    for (;;) {
        err << QStringLiteral("Card %1: %2, born %3, is already in the address book.\n"
                              "[s]kip, [r]eplace or [k]eep both (S, R, K: the same for all the rest)? ")
                   .arg(candidate.cardNumber)
                   .arg(candidate.contact.displayName(),
                        DateText::date(candidate.contact.fields.value(QStringLiteral("BirthDate")).toDate()));
        err.flush();
        const QString line = in.readLine().trimmed();
        // A null line is taken as the end of input and answers skip for every duplicate still to
        // come.
        if (line.isNull())
            return {DuplicateChoice::Skip, true};
        const QString lower = line.toLower();
        // A capital letter differs from its lower-case form, which is how "S" is told from "s".
        // Any other answer, an empty one included, asks the question again.
        const bool forAll = line != lower;
        if (lower == QStringLiteral("s"))
            return {DuplicateChoice::Skip, forAll};
        if (lower == QStringLiteral("r"))
            return {DuplicateChoice::Replace, forAll};
        if (lower == QStringLiteral("k"))
            return {DuplicateChoice::KeepBoth, forAll};
    }
}

ExitStatus runImport(const QString& dataDir, const QString& file, const QString& duplicates) {
    ContactImportPlan plan = ContactImport::prepare(file, dataDir);
    // The question is asked only when --duplicates is absent and standard input is a terminal.
    // Otherwise a single choice, skip by default, answers every duplicate with forAll set.
    if (duplicates.isEmpty() && isatty(STDIN_FILENO)) {
        ContactImport::decideDuplicates(plan, askOnTerminal);
    } else {
        const DuplicateChoice choice = choiceFromText(duplicates).value_or(DuplicateChoice::Skip);
        ContactImport::decideDuplicates(plan, [choice](const ImportCandidate&) { return DuplicateAnswer{choice, true}; });
    }
    // The summary goes to standard output.
    const ContactImportSummary summary = ContactImport::apply(plan, dataDir);
    QTextStream(stdout) << summary.text() << '\n';
    // Either remarks or skipped duplicates lower the status, so ten cards with two duplicates
    // skipped and no remarks give DoneWithRemarks.
    return summary.remarks.isEmpty() && summary.skipped == 0 ? Done : DoneWithRemarks;
}

ExitStatus runExport(const QString& dataDir, const QString& file, const QString& version) {
    // Any value other than "3.0" exports 4.0; main has already refused values other than 4.0 and
    // 3.0.
    const auto result = ContactExport::write(dataDir, file,
                                             version == QStringLiteral("3.0") ? ContactCardMap::Version::V30
                                                                              : ContactCardMap::Version::V40);
    QTextStream(stdout) << QStringLiteral("%1 contact(s) written to \"%2\".").arg(result.written).arg(file) << '\n';
    // Remarks go to standard error, one per line, after the count on standard output.
    for (const QString& remark : result.remarks)
        QTextStream(stderr) << remark << '\n';
    return result.remarks.isEmpty() ? Done : DoneWithRemarks;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillory-contacts"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLORY_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(Description));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("import or export"));
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("the vCard file"));
    const QCommandLineOption duplicates(QStringLiteral("duplicates"),
                                        QStringLiteral("What to do with duplicates: skip, replace or keep (both)."),
                                        QStringLiteral("choice"));
    const QCommandLineOption vcardVersion(QStringLiteral("vcard"), QStringLiteral("Export as vCard 4.0 (default) or 3.0."),
                                          QStringLiteral("version"), QStringLiteral("4.0"));
    parser.addOptions({duplicates, vcardVersion});
    // Unknown options or missing option values fail here with status 2 and a hint.
    if (!parser.parse(app.arguments())) {
        QTextStream(stderr) << "quillory-contacts: " << parser.errorText() << "\nTry --help.\n";
        return Failed;
    }
    // showHelp and showVersion print their text and exit the process, so the checks below run only
    // when neither option is given.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(Done);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    const QStringList arguments = parser.positionalArguments();
    QString usage;
    // Exactly two positional arguments are needed: the command and the file.
    if (arguments.size() != 2 || (arguments[0] != QStringLiteral("import") && arguments[0] != QStringLiteral("export")))
        usage = QStringLiteral("give import FILE or export FILE");
    else if (parser.isSet(duplicates) && !choiceFromText(parser.value(duplicates)))
        usage = QStringLiteral("--duplicates takes skip, replace or keep");
    else if (parser.value(vcardVersion) != QStringLiteral("4.0") && parser.value(vcardVersion) != QStringLiteral("3.0"))
        usage = QStringLiteral("--vcard takes 4.0 or 3.0");
    if (!usage.isEmpty()) {
        QTextStream(stderr) << "quillory-contacts: " << usage << "\nTry --help.\n";
        return Failed;
    }

    try {
        // An AppError from finding the folders, preparing the data folder or running either
        // command ends here with status 2.
        const AppFolders folders = AppFolders::fromEnvironment();
        ContactTables::ensureDataFolder(folders);
        if (arguments[0] == QStringLiteral("import"))
            return runImport(folders.dataDir(), arguments[1], parser.value(duplicates));
        return runExport(folders.dataDir(), arguments[1], parser.value(vcardVersion));
    } catch (const AppError& error) {
        QTextStream(stderr) << "quillory-contacts: " << error.message() << '\n';
        return Failed;
    }
}
