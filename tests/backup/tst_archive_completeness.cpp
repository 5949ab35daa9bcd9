// What the add operations cannot store is reported by name, and what they write is complete
// or not written at all: odd files, names that are not UTF-8, archives reached through links,
// the format's size limit, and temporary files after an interruption.

#include "archive_test_folder.h"
#include "backup/tzlb_archive.h"

#include <QBuffer>
#include <QProcess>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = ArchiveAddIssue::Kind;

// Makes a file whose name is given as bytes, as QFile cannot for names that are not UTF-8.
void writeRawName(const QByteArray& path, const QByteArray& content) {
    // The raw bytes go straight to open(2), so the name reaches the file system unchanged.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failed check here returns from this helper only, and the caller carries on.
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
    ::close(fd);
}

struct Recorded {
    QList<ArchiveAddIssue> issues;
    // Each issue is rendered as its kind number, a space and its message, the same form issueText
    // builds.
    QStringList texts() const {
        QStringList result;
        for (const ArchiveAddIssue& issue : issues)
            result.append(QString::number(int(issue.kind)) + u' ' + issue.message);
        return result;
    }
};

void record(TZLBArchive& zlb, Recorded& recorded) {
    // The archive keeps a reference to recorded, so recorded must outlive every add made with it.
    zlb.onAddIssue = [&recorded](const ArchiveAddIssue& issue) { recorded.issues.append(issue); };
}

QString issueText(Kind kind, const QString& message) {
    return QString::number(int(kind)) + u' ' + message;
}

} // namespace

class TestArchiveCompleteness : public QObject, protected ArchiveTestFolder {
    Q_OBJECT
private Q_SLOTS:
    void init() { resetFolder(); }

    void whatCannotBeStoredIsNamed() {
        writeFile(path(QStringLiteral("tree/a.txt")), "a");
        QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("tree/pipe"))).constData(), 0644), 0);
        // The link points to its own parent folder, so following it would recurse without end; it
        // is expected to be refused.
        QVERIFY(QFile::link(path(QStringLiteral("tree")), path(QStringLiteral("tree/loop"))));
        QVERIFY(QFile::link(path(QStringLiteral("tree/a.txt")), path(QStringLiteral("tree/a-link"))));
        QVERIFY(QFile::link(path(QStringLiteral("gone")), path(QStringLiteral("tree/dangling"))));
        writeFile(path(QStringLiteral("flat/f.txt")), "f");
        TZLBArchive zlb;
        zlb.RecursePaths = true;
        Recorded recorded;
        record(zlb, recorded);
        QStringList logged;
        zlb.OnErrorLogged = [&](const QString& message) { logged.append(message); };
        zlb.CreateArchive(archivePath());
        QStringList list{path(QStringLiteral("tree"))};
        // Both adds report success even though issues are recorded for the entries they skip.
        QVERIFY(zlb.AddFiles(list));
        zlb.RecursePaths = false;
        list = QStringList{path(QStringLiteral("flat"))};
        QVERIFY(zlb.AddFiles(list));

        QStringList expected{
            issueText(Kind::NotStored, QStringLiteral("Unable to open file (%1): not a regular file")
                                           .arg(path(QStringLiteral("tree/pipe")))),
            issueText(Kind::NotStored, QStringLiteral("Unable to open folder (%1): a link to a folder, not followed")
                                           .arg(path(QStringLiteral("tree/loop")))),
            issueText(Kind::NotStored, QStringLiteral("Unable to open file (%1): No such file or directory")
                                           .arg(path(QStringLiteral("tree/dangling")))),
            issueText(Kind::NotStored, QStringLiteral("%1 is a folder and is not stored without recursing")
                                           .arg(path(QStringLiteral("flat"))))};
        // Both lists are sorted because the order in which folder entries are visited is not
        // fixed.
        QStringList texts = recorded.texts();
        texts.sort();
        expected.sort();
        QCOMPARE(texts, expected);
        // One logged message per issue; the logged text stops before the reason that follows the
        // colon.
        QCOMPARE(logged.size(), 4);
        QVERIFY(logged.contains(QStringLiteral("Unable to open file (%1)").arg(path(QStringLiteral("tree/dangling")))));
        QStringList names;
        for (int i = 0; i < zlb.FileCount(); ++i)
            names.append(zlb.GetFileEntry(i).fileName());
        names.sort();
        // The link to a file is stored under its own name, while the pipe, the loop and the
        // dangling link leave no member.
        QCOMPARE(names, (QStringList{QStringLiteral("a-link"), QStringLiteral("a.txt")}));
    }

    void namesThatAreNotUtf8KeepTheirBytes() {
        QDir().mkpath(path(QStringLiteral("tree")));
        // The name holds bytes that are not valid UTF-8, so any conversion through QString would
        // change them.
        const QByteArray name("caf\xe9-\xff.txt");
        writeRawName(QFile::encodeName(path(QStringLiteral("tree/"))) + name, "latin");
        TZLBArchive zlb;
        zlb.RecursePaths = true;
        Recorded recorded;
        record(zlb, recorded);
        createArchive(zlb, {path(QStringLiteral("tree"))});
        QCOMPARE(recorded.texts(), QStringList());
        QCOMPARE(zlb.FileCount(), 1);
        // nameBytes must match the bytes on disk exactly.
        QCOMPARE(zlb.GetFileEntry(0).nameBytes, name);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(zlb.ExtractToStream(0, buffer));
        QCOMPARE(buffer.data(), QByteArray("latin"));
    }

    void anArchiveReachedThroughALinkIsUpdatedWhereItIs() {
        const QStringList sources = writeSources();
        {
            TZLBArchive zlb;
            // The inner scope closes the archive before the link to it is made.
            createArchive(zlb, sources.mid(0, 1));
        }
        const QString link = path(QStringLiteral("link.qlb"));
        QVERIFY(QFile::link(archivePath(), link));
        // The first round adds r.bin and e, giving 3 members; the second deletes a.txt, leaving 2.
        for (const bool deleting : {false, true}) {
            TZLBArchive zlb;
            QVERIFY(zlb.OpenArchive(link));
            QStringList list = deleting ? QStringList{QStringLiteral("a.txt")} : sources.mid(1);
            if (deleting)
                zlb.DeleteFiles(list);
            else
                QVERIFY(zlb.AddFiles(list));
            // The path is still a link to the archive, so the update was written to the target and
            // the link was not replaced by a regular file.
            QCOMPARE(QFileInfo(link).symLinkTarget(), archivePath());
            QVERIFY(zlb.OpenArchive(archivePath()));
            QCOMPARE(zlb.FileCount(), deleting ? 2 : 3);
        }
        QCOMPARE(leftoverTemporaries(m_dir->path()), QStringList());
    }

    void theArchiveIsNotStoredInItself() {
        TZLBArchive zlb;
        createArchive(zlb, writeSources());
        Recorded recorded;
        record(zlb, recorded);
        zlb.RecursePaths = true;
        // The folder holds backup.qlb itself beside the sources.
        QStringList list{m_dir->path()};
        QVERIFY(zlb.AddFiles(list));
        // Only the warning about the archive itself is checked; other issues from this add are
        // ignored.
        QCOMPARE(recorded.texts().filter(QStringLiteral("archive itself")),
                 QStringList{issueText(Kind::Warning, QStringLiteral("%1 is the archive itself and is not stored in it")
                                                          .arg(archivePath()))});
        for (int i = 0; i < zlb.FileCount(); ++i)
            QVERIFY(zlb.GetFileEntry(i).fileName() != QLatin1String("backup.qlb"));
    }

    void theSizeLimitRefusesTheWholeAdd_data() {
        QTest::addColumn<qint64>("shortBy"); // how much smaller the limit is than the result
        // Each row puts the limit in a different part of the new archive: 1 puts it inside the
        // trailer's last byte, 36 + 1 puts it in the registry just before the 36-byte trailer, and
        // 2000 puts it inside the stored more.bin data.
        QTest::newRow("the trailer passes it") << qint64(1);
        QTest::newRow("the registry passes it") << qint64(36 + 1);
        QTest::newRow("a member passes it") << qint64(2000);
    }
    void theSizeLimitRefusesTheWholeAdd() {
        QFETCH(qint64, shortBy);
        TZLBArchive zlb;
        createArchive(zlb, writeSources());
        const QByteArray before = readFile(archivePath());
        writeFile(path(QStringLiteral("more.bin")), randomBytes(3000));
        // The copy measures the size the add will produce while the real archive stays untouched.
        QFile::copy(archivePath(), path(QStringLiteral("copy.qlb")));
        qint64 result = 0;
        {
            TZLBArchive copy;
            QVERIFY(copy.OpenArchive(path(QStringLiteral("copy.qlb"))));
            QStringList list{path(QStringLiteral("more.bin"))};
            QVERIFY(copy.AddFiles(list));
            result = QFileInfo(path(QStringLiteral("copy.qlb"))).size();
        }
        // For example, with result 10000 and shortBy 37, the limit is 9963.
        zlb.sizeLimit = result - shortBy;
        Recorded recorded;
        record(zlb, recorded);
        QStringList list{path(QStringLiteral("more.bin"))};
        QVERIFY(!zlb.AddFiles(list));
        QCOMPARE(recorded.texts(),
                 QStringList{issueText(Kind::Failed, QStringLiteral("Unable to write file (%1): the archive would "
                                                                    "pass the format's size limit of %2 bytes")
                                                         .arg(archivePath())
                                                         .arg(result - shortBy))});
        // A refused add leaves the file byte for byte as before, leaves no temporaries and keeps
        // the 3 members.
        QCOMPARE(readFile(archivePath()), before);
        QCOMPARE(leftoverTemporaries(m_dir->path()), QStringList());
        QCOMPARE(zlb.FileCount(), 3);
        // A limit equal to the result is accepted, so a file of exactly the limit size is allowed.
        zlb.sizeLimit = result;
        list = QStringList{path(QStringLiteral("more.bin"))};
        QVERIFY(zlb.AddFiles(list));
        QCOMPARE(readFile(archivePath()), readFile(path(QStringLiteral("copy.qlb"))));
    }

    // A named temporary file (where unnamed ones cannot be made) is removed on SIGINT and
    // SIGTERM; one left by SIGKILL is removed by the next run in its folder, unless a live
    // process still holds it.
    void temporaryFilesAfterASignal_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("leftBySignal");
        QTest::newRow("SIGINT") << int(SIGINT) << false;
        QTest::newRow("SIGTERM") << int(SIGTERM) << false;
        QTest::newRow("SIGKILL") << int(SIGKILL) << true;
    }
    void temporaryFilesAfterASignal() {
        QFETCH(int, signal);
        QFETCH(bool, leftBySignal);
        TZLBArchive zlb;
        createArchive(zlb, writeSources());
        const QByteArray before = readFile(archivePath());

        QProcess holder;
        // TEMPORARY_FILE_HOLDER names the helper program; its "ready" line means its temporary
        // file exists.
        holder.start(QStringLiteral(TEMPORARY_FILE_HOLDER), {archivePath()});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(leftoverTemporaries(m_dir->path()).size(), 1);
        QProcess live; // holds its file while the next run cleans up
        live.start(QStringLiteral(TEMPORARY_FILE_HOLDER), {archivePath()});
        QVERIFY(live.waitForReadyRead(10000));

        ::kill(pid_t(holder.processId()), signal);
        QVERIFY(holder.waitForFinished(10000));
        // The holder never exits on its own, so each signal ends it with a crash exit.
        QCOMPARE(holder.exitStatus(), QProcess::CrashExit);
        // SIGKILL cannot be handled, so its file stays beside the live holder's file; the other
        // signals leave only the live one.
        QCOMPARE(leftoverTemporaries(m_dir->path()).size(), leftBySignal ? 2 : 1);
        QCOMPARE(readFile(archivePath()), before);

        writeFile(path(QStringLiteral("new.txt")), "new");
        // This add removes the killed holder's leftover but keeps the file the live process still
        // holds.
        QVERIFY(zlb.AddFile(path(QStringLiteral("new.txt"))));
        QCOMPARE(leftoverTemporaries(m_dir->path()).size(), 1);
        live.kill();
        QVERIFY(live.waitForFinished(10000));
        writeFile(path(QStringLiteral("newer.txt")), "newer");
        // With the live holder gone, its file is a leftover too and this add removes it.
        QVERIFY(zlb.AddFile(path(QStringLiteral("newer.txt"))));
        QCOMPARE(leftoverTemporaries(m_dir->path()), QStringList());
        // 3 sources plus new.txt and newer.txt.
        QCOMPARE(zlb.FileCount(), 5);
    }
};

QTEST_GUILESS_MAIN(TestArchiveCompleteness)
#include "tst_archive_completeness.moc"
