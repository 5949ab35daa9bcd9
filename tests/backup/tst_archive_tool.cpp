// The quillory-archive tool, run as a real process.

#include "archive_image.h"
#include "file_contents.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class TestArchiveTool : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString archive() const { return path(QStringLiteral("b.qlb")); }

    Run run(const QStringList& arguments) const {
        QProcess process;
        process.setWorkingDirectory(m_dir->path());
        process.start(QStringLiteral(QUILLORY_ARCHIVE_TOOL), arguments);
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

private Q_SLOTS:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void listsEveryMember() {
        createArchive();
        const Run listed = run({QStringLiteral("list"), archive()});
        QCOMPARE(listed.exitCode, 0);
        const QStringList lines = listed.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        const QStringList text = lines[0].split(u'\t');
        QCOMPARE(text.mid(0, 3), (QStringList{QStringLiteral("a.txt"), QString(), QStringLiteral("20000")}));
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
        QTest::newRow("flipped byte") << 1 << 1 << QStringLiteral("The archive file appears to be corrupted");
        QTest::newRow("member CRC") << 2 << 1 << QStringLiteral("r.bin: File (1) failed CRC check");
    }
    void verifySucceedsOnlyWhenEveryCheckDoes() {
        QFETCH(int, damage);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        createArchive();
        ArchiveImage image{readFile(archive())};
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

    void extractsAllOrNamedMembers() {
        createArchive();
        QCOMPARE(run({QStringLiteral("extract"), archive(), path(QStringLiteral("all"))}).exitCode, 0);
        QCOMPARE(filesBelow(path(QStringLiteral("all"))),
                 (QStringList{QStringLiteral("a.txt"), QStringLiteral("r.bin")}));
        QCOMPARE(readFile(path(QStringLiteral("all/r.bin"))), randomBytes(1000));
        QCOMPARE(
            run({QStringLiteral("extract"), archive(), path(QStringLiteral("one")), QStringLiteral("A.TXT")})
                .exitCode,
            0);
        QCOMPARE(filesBelow(path(QStringLiteral("one"))), QStringList{QStringLiteral("a.txt")});
        const Run missing =
            run({QStringLiteral("extract"), archive(), path(QStringLiteral("x")), QStringLiteral("nope")});
        QCOMPARE(missing.exitCode, 1);
        QVERIFY(missing.err.contains(QLatin1String("File not found in archive")));
    }

    void addsAndDeletesMembers() {
        createArchive();
        writeFile(path(QStringLiteral("sub/n.txt")), "n");
        QCOMPARE(run({QStringLiteral("add"), QStringLiteral("-r"), archive(), path(QStringLiteral("sub"))})
                     .exitCode,
                 0);
        QCOMPARE(run({QStringLiteral("delete"), archive(), QStringLiteral("a.txt")}).exitCode, 0);
        const Run unknown = run({QStringLiteral("delete"), archive(), QStringLiteral("zzz")});
        QCOMPARE(unknown.exitCode, 1);
        QCOMPARE(unknown.err, QStringLiteral("zzz: File not found in archive\n"));
        QStringList names;
        for (const QString& line :
             run({QStringLiteral("list"), archive()}).out.split(u'\n', Qt::SkipEmptyParts))
            names.append(line.section(u'\t', 0, 0));
        QCOMPARE(names, (QStringList{QStringLiteral("r.bin"), QStringLiteral("n.txt")}));
    }

    void failuresGoToStandardError() {
        createArchive();
        const Run again = run({QStringLiteral("create"), archive(), path(QStringLiteral("a.txt"))});
        QCOMPARE(again.exitCode, 1);
        QCOMPARE(again.err, archive() + QStringLiteral(": File already exists\n"));
        const Run partial = run({QStringLiteral("create"), path(QStringLiteral("c.qlb")),
                                 path(QStringLiteral("a.txt")), path(QStringLiteral("gone.txt"))});
        QCOMPARE(partial.exitCode, 1);
        QCOMPARE(partial.err,
                 QStringLiteral("Unable to open file (%1)\n").arg(path(QStringLiteral("gone.txt"))));
        QCOMPARE(run({QStringLiteral("verify"), path(QStringLiteral("c.qlb"))}).out,
                 QStringLiteral("1 of 1 files intact\n"));
        QCOMPARE(run({QStringLiteral("frobnicate"), archive()}).exitCode, 2);
        QCOMPARE(run({QStringLiteral("list"), path(QStringLiteral("none.qlb"))}).err,
                 path(QStringLiteral("none.qlb")) + QStringLiteral(": Archive file not found\n"));
    }
};

QTEST_GUILESS_MAIN(TestArchiveTool)
#include "tst_archive_tool.moc"
