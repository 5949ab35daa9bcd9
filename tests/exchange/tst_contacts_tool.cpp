/*
 * Runs the contacts command-line tool as a child process and checks its exit code, standard output
 * and error text for help, usage errors, an import followed by an export, and failed imports. The
 * tool's path comes from the QUILLORY_CONTACTS_TOOL environment variable. Each test builds an
 * AddressBook before running the tool and then reads contacts back through it, so the tool and the
 * book must use the same storage. The tests expect exit code 0 for a clean run, 1 for an import
 * that completes but reports dropped lines or skipped cards, and 2 for usage errors and unreadable
 * files.
 */
#include "address_book.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Result of one tool run. The exit code stays -1 unless the process finished normally.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run runTool(const QStringList& arguments) {
    QProcess tool;
    // With standard input on the null device, a tool that reads input gets end of file at once
    // instead of blocking the test.
    tool.setStandardInputFile(QProcess::nullDevice());
    tool.start(qEnvironmentVariable("QUILLORY_CONTACTS_TOOL"), arguments);
    // Waits up to 60000 ms. On timeout, finished is false and the run counts as failed.
    const bool finished = tool.waitForFinished(60000);
    // A timeout, crash or failed start all give -1, which matches none of the expected codes 0, 1
    // or 2. Both output streams are still read so that the assertions can print them.
    return {finished && tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromUtf8(tool.readAllStandardOutput()), QString::fromUtf8(tool.readAllStandardError())};
}

} // namespace

class TestContactsTool : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void helpAndVersion() {
        const Run help = runTool({u"--help"_s});
        QCOMPARE(help.exitCode, 0);
        // The help text must name the import command and contain an exit-status section.
        QVERIFY(help.out.contains(QStringLiteral("import FILE")) && help.out.contains(QStringLiteral("Exit status")));
        const Run version = runTool({u"--version"_s});
        QCOMPARE(version.exitCode, 0);
        QVERIFY(version.out.startsWith(QStringLiteral("quillory-contacts ")));
    }

    // Each row pairs the arguments with a fragment of the error text. Every row must exit with
    // code 2.
    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << QStringList{} << u"give import FILE or export FILE"_s;
        QTest::newRow("unknown command") << QStringList{u"merge"_s, u"x.vcf"_s} << u"give import FILE or export FILE"_s;
        QTest::newRow("no file") << QStringList{u"import"_s} << u"give import FILE or export FILE"_s;
        QTest::newRow("bad duplicates") << QStringList{u"import"_s, u"x.vcf"_s, u"--duplicates"_s, u"merge"_s}
                                        << u"--duplicates takes skip, replace or keep"_s;
        QTest::newRow("bad version") << QStringList{u"export"_s, u"x.vcf"_s, u"--vcard"_s, u"2.1"_s} << u"--vcard takes 4.0 or 3.0"_s;
        // The option is echoed back without its leading dashes.
        QTest::newRow("unknown option") << QStringList{u"export"_s, u"x.vcf"_s, u"--fast"_s} << u"Unknown option 'fast'"_s;
    }
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        AddressBook book;
        const Run run = runTool(arguments);
        QCOMPARE(run.exitCode, 2);
        // On failure, the whole error output is printed.
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }

    void importThenExport() {
        AddressBook book;
        // With keep, both cards are added. The exit code is still 1 because one Android nickname
        // property is dropped, and the output names the X-ANDROID-CUSTOM line.
        const Run clean = runTool({u"import"_s, AddressBook::sample(u"android-2.1.vcf"_s), u"--duplicates"_s, u"keep"_s});
        QCOMPARE(clean.exitCode, 1); // the Android nickname line is not kept
        QVERIFY2(clean.out.contains(QStringLiteral("2 contact(s) added, 0 replaced, 0 skipped.")), qPrintable(clean.out));
        QVERIFY(clean.out.contains(QStringLiteral("X-ANDROID-CUSTOM")));
        QCOMPARE(book.contacts().size(), 2);

        // No --duplicates option is given here. Both cards are already stored, so both count as
        // skipped and the book still holds two; a skipped card alone also yields exit code 1.
        const Run again = runTool({u"import"_s, AddressBook::sample(u"android-2.1.vcf"_s)});
        QVERIFY2(again.out.contains(QStringLiteral("0 contact(s) added, 0 replaced, 2 skipped.")), qPrintable(again.out));
        QCOMPARE(again.exitCode, 1);
        QCOMPARE(book.contacts().size(), 2);

        // The export goes into the temporary home, so each run starts from an empty folder.
        const QString out = book.home().root() + QStringLiteral("/all.vcf");
        const Run exported = runTool({u"export"_s, out, u"--vcard"_s, u"3.0"_s});
        QCOMPARE(exported.exitCode, 0);
        QVERIFY(exported.out.contains(QStringLiteral("2 contact(s) written")));
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // The export uses CRLF line ends, with VERSION:3.0 directly after the first BEGIN line.
        QVERIFY(text.startsWith("BEGIN:VCARD\r\nVERSION:3.0\r\n"));
        // One BEGIN:VCARD per stored contact, which is two here.
        QCOMPARE(text.count("BEGIN:VCARD"), 2);
    }

    void brokenFileFailsAndChangesNothing() {
        AddressBook book;
        const Run run = runTool({u"import"_s, AddressBook::sample(u"broken-halfway.vcf"_s)});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("line 14: this line is not a vCard property.")), qPrintable(run.err));
        QVERIFY(book.contacts().isEmpty());
        // A file that does not exist also exits with 2, and the error quotes the path.
        const Run missing = runTool({u"import"_s, book.home().root() + QStringLiteral("/none.vcf")});
        QCOMPARE(missing.exitCode, 2);
        QVERIFY(missing.err.contains(QStringLiteral("none.vcf\" cannot be read")));
    }
};

QTEST_GUILESS_MAIN(TestContactsTool)
#include "tst_contacts_tool.moc"
