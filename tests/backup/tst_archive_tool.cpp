// The quillory-archive tool, run as a real process: what it prints, its exit status, and
// what it leaves behind when it is refused a folder or interrupted.

#include "archive_image.h"
#include "backup/tzlb_archive.h"
#include "file_contents.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// exitCode stays -1 when the process times out, crashes or cannot start.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

using Setup = std::function<void(const QString& folder)>;

// Path of the tool binary, fixed at build time.
const QString Tool = QStringLiteral(QUILLORY_ARCHIVE_TOOL);

} // namespace

Q_DECLARE_METATYPE(Setup)

class TestArchiveTool : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString archive() const { return path(QStringLiteral("b.qlb")); }

    // Runs in the test folder so relative names resolve there. Output is read only after a normal
    // exit within 60 s; otherwise every field keeps its default.
    Run run(const QStringList& arguments, const QString& program = Tool) const {
        QProcess process;
        process.setWorkingDirectory(m_dir->path());
        process.start(program, arguments);
        Run result;
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return result;
        result.exitCode = process.exitCode();
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    // b.qlb with a.txt (compressible) and r.bin (not).
    void createArchive() {
        writeFile(path(QStringLiteral("a.txt")), textLike(20000));
        writeFile(path(QStringLiteral("r.bin")), randomBytes(1000));
        const Run created = run({QStringLiteral("create"), archive(), path(QStringLiteral("a.txt")),
                                 path(QStringLiteral("r.bin"))});
        QCOMPARE(created.exitCode, 0);
        QCOMPARE(created.err, QString());
    }

    // The member name is the first tab-separated column of each line printed by list.
    QStringList memberNames() const {
        QStringList names;
        for (const QString& line : run({QStringLiteral("list"), archive()}).out.split(u'\n', Qt::SkipEmptyParts))
            names.append(line.section(u'\t', 0, 0));
        return names;
    }

private Q_SLOTS:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    // Columns are name, path, size, stored size, method and CRC. The path is empty because -p was
    // not given, and the CRC is eight lowercase hex digits.
    void listsEveryMember() {
        createArchive();
        const Run listed = run({QStringLiteral("list"), archive()});
        QCOMPARE(listed.exitCode, 0);
        const QStringList lines = listed.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        const QStringList text = lines[0].split(u'\t');
        QCOMPARE(text.mid(0, 3), (QStringList{QStringLiteral("a.txt"), QString(), QStringLiteral("20000")}));
        // A compressed member's stored size is below its real size.
        QVERIFY(text[3].toInt() < 20000);
        QCOMPARE(text[4], QStringLiteral("deflated"));
        QCOMPARE(text[5], QStringLiteral("%1").arg(crcOf(textLike(20000)), 8, 16, QLatin1Char('0')));
        QCOMPARE(lines[1].split(u'\t').mid(2, 3),
                 (QStringList{QStringLiteral("1000"), QStringLiteral("1000"), QStringLiteral("stored")}));
    }

    void verifySucceedsOnlyWhenEveryCheckDoes_data() {
        QTest::addColumn<int>("damage"); // 0 none, 1 trailer CRC, 2 a member's CRC
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        QTest::newRow("intact") << 0 << 0 << QString();
        QTest::newRow("flipped byte") << 1 << 2 << QStringLiteral("The archive file appears to be corrupted");
        QTest::newRow("member CRC") << 2 << 2 << QStringLiteral("r.bin: File (1) failed CRC check");
    }
    void verifySucceedsOnlyWhenEveryCheckDoes() {
        QFETCH(int, damage);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        createArchive();
        ArchiveImage image{readFile(archive())};
        // Byte 5 lies in a.txt's data, so the trailer CRC check catches it.
        if (damage == 1)
            image.bytes[5] ^= 1;
        if (damage == 2)
            image.setEntry32(1, ArchiveImage::Crc, 7);
        image.save(archive());
        const Run verified = run({QStringLiteral("verify"), archive()});
        QCOMPARE(verified.exitCode, exitCode);
        if (error.isEmpty())
            QCOMPARE(verified.out, QStringLiteral("2 of 2 files intact\n"));
        else
            QVERIFY2(verified.err.contains(error), qPrintable(verified.err));
    }

    // Each row runs in a folder holding b.qlb (a.txt, r.bin) and the two sources, with
    // relative names, so the messages read as a user sees them.
    void exitStatusAndMessages_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const Setup none = [](const QString&) {};
        // Arguments are split on single spaces, so no row may use a name that contains a space.
        const auto row = [&](const char* name, const QString& arguments, int exitCode, const QString& out,
                             const QString& err, const Setup& setup) {
            QTest::newRow(name) << setup << arguments.split(u' ') << exitCode << out << err;
        };
        // A file already at out/a.txt makes extraction keep it unless -o is given.
        const Setup existing = [](const QString& folder) { writeFile(folder + QStringLiteral("/out/a.txt"), "mine"); };
        const QString usage = QStringLiteral("quillory-archive: %1 (see --help)\n");

        row("version", QStringLiteral("--version"), 0, QStringLiteral("quillory-archive 1.0\n"), QString(), none);
        row("verify", QStringLiteral("verify b.qlb"), 0, QStringLiteral("2 of 2 files intact\n"), QString(), none);
        row("no command", QStringLiteral("-p"), 2, QString(), usage.arg(QStringLiteral("no command given")), none);
        row("unknown command", QStringLiteral("frobnicate b.qlb"), 2, QString(),
            usage.arg(QStringLiteral("unknown command 'frobnicate'")), none);
        row("unknown option", QStringLiteral("list -x b.qlb"), 2, QString(),
            usage.arg(QStringLiteral("Unknown option 'x'.")), none);
        row("unknown level", QStringLiteral("create -l best c.qlb a.txt"), 2, QString(),
            usage.arg(QStringLiteral("unknown compression level 'best' (none, fastest, default or maximum)")), none);
        row("no destination", QStringLiteral("extract b.qlb"), 2, QString(),
            usage.arg(QStringLiteral("'extract' needs a destination folder")), none);
        row("no archive", QStringLiteral("list"), 2, QString(), usage.arg(QStringLiteral("'list' needs an archive")),
            none);
        row("missing archive", QStringLiteral("list none.qlb"), 2, QString(),
            QStringLiteral("none.qlb: Archive file not found\n"), none);
        row("create over an archive", QStringLiteral("create b.qlb a.txt"), 2, QString(),
            QStringLiteral("b.qlb: File already exists\n"), none);
        row("create with a missing file", QStringLiteral("create c.qlb a.txt gone.txt"), 2, QString(),
            QStringLiteral("Unable to open file (gone.txt): No such file or directory\n"), none);
        // Exit 1 marks a run that finished with warnings, and exit 2 one that stopped or failed,
        // as the help text states.
        row("add a name again", QStringLiteral("add b.qlb a.txt"), 1, QString(),
            QStringLiteral("a.txt already exists in the archive\n"), none);
        row("add the archive to itself", QStringLiteral("add b.qlb b.qlb"), 1, QString(),
            QStringLiteral("b.qlb is the archive itself and is not stored in it\n"), none);
        row("add a folder without -r", QStringLiteral("add b.qlb sub"), 2, QString(),
            QStringLiteral("sub is a folder and is not stored without recursing\n"),
            [](const QString& folder) { writeFile(folder + QStringLiteral("/sub/s.txt"), "s"); });
        row("extract keeps a file", QStringLiteral("extract b.qlb out"), 1, QString(),
            QStringLiteral("out/a.txt: kept the existing file (-o overwrites it)\n"), existing);
        row("extract -o replaces it", QStringLiteral("extract -o b.qlb out"), 0, QString(), QString(), existing);
        row("extract -v", QStringLiteral("extract -v b.qlb out"), 0, QStringLiteral("out/a.txt\nout/r.bin\n"),
            QString(), none);
        // A.TXT matches a.txt because names are compared without regard to case. Both unknown
        // names are reported, so the tool goes on past the first.
        row("extract goes past unknown names", QStringLiteral("extract b.qlb out x.txt A.TXT y.txt"), 2, QString(),
            QStringLiteral("x.txt: File not found in archive\ny.txt: File not found in archive\n"), none);
        row("extract into a file", QStringLiteral("extract b.qlb a.txt"), 2, QString(),
            QStringLiteral("b.qlb: Unable to create destination path (a.txt): Not a directory\n"), none);
        row("delete -v", QStringLiteral("delete -v b.qlb R.BIN"), 0, QStringLiteral("R.BIN\n"), QString(), none);
        row("delete an unknown name", QStringLiteral("delete b.qlb zzz"), 2, QString(),
            QStringLiteral("zzz: File not found in archive\n"), none);
        row("create -v", QStringLiteral("create -v c.qlb a.txt r.bin"), 0, QStringLiteral("a.txt\nr.bin\n"), QString(),
            none);
    }
    void exitStatusAndMessages() {
        QFETCH(Setup, setup);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // Every row starts from b.qlb holding a.txt and r.bin, with both sources beside it.
        createArchive();
        writeFile(path(QStringLiteral("a.txt")), textLike(20000));
        writeFile(path(QStringLiteral("r.bin")), randomBytes(1000));
        const QString folder = m_dir->path();
        setup(folder);
        QStringList relative = arguments;
        for (QString& argument : relative)
            argument.replace(archive(), QStringLiteral("b.qlb"));
        const Run ran = run(relative);
        // err is compared first, so a failing row shows the tool's message before its status.
        QCOMPARE(ran.err, err);
        QCOMPARE(ran.out, out);
        QCOMPARE(ran.exitCode, exitCode);
    }

    void helpSaysWhatTheExitStatusMeans() {
        const Run help = run({QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        for (const char* text : {"Exit status:", "0  complete", "1  complete with warnings", "2  incomplete or failed",
                                 "without -p only file names are stored", "without regard to the case"})
            QVERIFY2(help.out.contains(QLatin1String(text)), text);
    }

    void addsAndDeletesMembers() {
        createArchive();
        writeFile(path(QStringLiteral("sub/n.txt")), "n");
        // Without -p only the file name n.txt is stored, not sub/n.txt.
        QCOMPARE(run({QStringLiteral("add"), QStringLiteral("-r"), archive(), path(QStringLiteral("sub"))}).exitCode,
                 0);
        QCOMPARE(run({QStringLiteral("delete"), archive(), QStringLiteral("a.txt")}).exitCode, 0);
        // Deleting keeps the order of the remaining members, and adding puts new ones after them.
        QCOMPARE(memberNames(), (QStringList{QStringLiteral("r.bin"), QStringLiteral("n.txt")}));
    }

    // Root reads every folder whatever its mode, so the tool runs as an unprivileged user.
    void anUnreadableFolderMakesTheArchiveIncomplete() {
        // run returns -1 when setpriv cannot be started, which skips the test on systems without
        // it.
        if (::geteuid() != 0 || run({QStringLiteral("--version")}, QStringLiteral("setpriv")).exitCode < 0)
            QSKIP("needs root and setpriv to run the tool as the user nobody, who cannot read a mode-000 folder");
        const QString tree = path(QStringLiteral("tree"));
        writeFile(tree + QStringLiteral("/a.txt"), "a");
        writeFile(tree + QStringLiteral("/locked/hidden.txt"), "h");
        // A name that is not valid UTF-8 is made with open(2) on the raw bytes, because a QString
        // name would be encoded.
        const QByteArray oddName = QFile::encodeName(tree) + "/caf\xe9.txt";
        const int fd = ::open(oddName.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        ::chmod(QFile::encodeName(tree + QStringLiteral("/locked")).constData(), 0);
        ::chmod(QFile::encodeName(m_dir->path()).constData(), 0777);
        const Run ran = run({QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                             QStringLiteral("--clear-groups"), Tool, QStringLiteral("create"), QStringLiteral("-r"),
                             QStringLiteral("c.qlb"), QStringLiteral("tree")},
                            QStringLiteral("setpriv"));
        ::chmod(QFile::encodeName(tree + QStringLiteral("/locked")).constData(), 0755);
        ::unlink(oddName.constData()); // QTemporaryDir cannot remove a name that is not UTF-8
        QCOMPARE(ran.err, QStringLiteral("Unable to open folder (tree/locked): Permission denied\n"));
        // The unreadable folder makes the run incomplete (exit 2), yet the archive is still
        // written with every file that could be read.
        QCOMPARE(ran.exitCode, 2);
        TZLBArchive zlb;
        QVERIFY(zlb.OpenArchive(path(QStringLiteral("c.qlb"))));
        QList<QByteArray> names;
        for (int i = 0; i < zlb.FileCount(); ++i)
            names.append(zlb.GetFileEntry(i).nameBytes);
        std::sort(names.begin(), names.end());
        QCOMPARE(names, (QList<QByteArray>{"a.txt", "caf\xe9.txt"}));
    }

    // Each of create, add and extract is interrupted once with SIGINT and once with SIGTERM.
    void interruptionsLeaveNoTemporaryFile_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("signal");
        for (const char* command : {"create", "add", "extract"}) {
            QTest::addRow("%s, SIGINT", command) << QString::fromLatin1(command) << int(SIGINT);
            QTest::addRow("%s, SIGTERM", command) << QString::fromLatin1(command) << int(SIGTERM);
        }
    }
    void interruptionsLeaveNoTemporaryFile() {
        QFETCH(QString, command);
        QFETCH(int, signal);
        createArchive();
        // Large enough that the work goes on well after the first member is reported.
        const QByteArray text = textLike(4 * 1024 * 1024);
        QStringList sources{path(QStringLiteral("a.txt"))};
        // Twenty-four files of 4 MiB give about 96 MiB of input.
        for (int i = 0; i < 24; ++i) {
            sources.append(path(QStringLiteral("big/%1.txt").arg(i)));
            writeFile(sources.constLast(), text);
        }
        // extract first needs its own archive of the large files. The fastest level keeps this
        // setup step short.
        if (command == QLatin1String("extract"))
            QCOMPARE(run(QStringList{QStringLiteral("create"), QStringLiteral("-l"), QStringLiteral("fastest"),
                                     path(QStringLiteral("big.qlb"))} + sources)
                         .exitCode,
                     0);
        // add works on b.qlb, so an interrupted add must leave these exact bytes.
        const QByteArray before = readFile(archive());
        const QStringList arguments =
            command == QLatin1String("extract")
                ? QStringList{QStringLiteral("extract"), QStringLiteral("-v"), path(QStringLiteral("big.qlb")),
                              path(QStringLiteral("out"))}
                : QStringList{command, QStringLiteral("-v"), QStringLiteral("-l"), QStringLiteral("maximum"),
                              command == QLatin1String("add") ? archive() : path(QStringLiteral("c.qlb"))} + sources;
        QProcess process;
        process.start(Tool, arguments);
        // With -v the tool prints each member as it is handled, so the first output means work is
        // under way when the signal is sent.
        QVERIFY(process.waitForReadyRead(60000));
        ::kill(pid_t(process.processId()), signal);
        QVERIFY(process.waitForFinished(60000));
        // The process must end by the signal rather than by exiting normally.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);

        // No file whose name contains "ZLB" may remain.
        QStringList temporaries = filesBelow(m_dir->path()).filter(QStringLiteral("ZLB"));
        QCOMPARE(temporaries, QStringList());
        QCOMPARE(readFile(archive()), before);
        // An interrupted create must leave no c.qlb at all.
        QVERIFY(!QFile::exists(path(QStringLiteral("c.qlb"))));
        const QStringList extracted = filesBelow(path(QStringLiteral("out")));
        // The run was cut short, so fewer files come out than were sources, and each big file that
        // did come out must be complete. a.txt is skipped because its content differs.
        QVERIFY(extracted.size() < sources.size());
        for (const QString& file : extracted) {
            if (file != QLatin1String("a.txt"))
                QCOMPARE(readFile(path(QStringLiteral("out/")) + file), text);
        }
    }
};

QTEST_GUILESS_MAIN(TestArchiveTool)
#include "tst_archive_tool.moc"
