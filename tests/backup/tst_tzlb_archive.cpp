// TZLBArchive's operations, events and failures on real files.

#include "archive_image.h"
#include "archive_test_folder.h"
#include "backup/tzlb_archive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

namespace {

// Lowers the file-size limit for the test's duration: writes beyond it fail like a full disk.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored, so a write past the limit fails with "File too large" instead of ending
    // the process; only the soft limit is lowered, and the old limits are kept for the destructor.
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }

private:
    // Holds the limits read at construction; the destructor writes them back, so later tests run
    // unrestricted.
    rlimit m_saved{};
};

using Operation = std::function<void(TZLBArchive&, const QString& folder)>;

} // namespace

// Registers the operation type so it can be a column in QTest data tables.
Q_DECLARE_METATYPE(Operation)

class TestTZLBArchive : public QObject, protected ArchiveTestFolder {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function, giving each one a fresh folder, so files from one test
    // cannot affect another.
    void init() { resetFolder(); }

    // With SavePaths, an entry keeps its folder in backslash form; lookup then needs the full
    // path, extraction can rebuild the folders or write the file flat, and stored names match
    // regardless of case.
    void savedPathsAreExtractedBelowTheDestination() {
        const QString source = path(QStringLiteral("src/p/q/x.txt"));
        writeFile(source, "x");
        TZLBArchive zlb;
        zlb.SavePaths = true;
        createArchive(zlb, {source});
        const QString folder = QDir::cleanPath(path(QStringLiteral("src/p/q")));
        const QString stored = QString(folder + u'/').replace(u'/', u'\\');
        QCOMPARE(zlb.GetFileEntry(0).storedPath(), stored);
        QCOMPARE(zlb.GetFileEntry(0).fileName(), QStringLiteral("x.txt"));
        // With paths saved, FindFile matches only the full path; the bare name returns -1.
        QCOMPARE(zlb.FindFile(source), 0);
        QCOMPARE(zlb.FindFile(QStringLiteral("x.txt")), -1);

        zlb.ExtractWithPath = true;
        zlb.ExtractFiles(path(QStringLiteral("out")));
        QCOMPARE(filesBelow(path(QStringLiteral("out"))),
                 QStringList{folder.mid(1) + QStringLiteral("/x.txt")});
        zlb.ExtractWithPath = false;
        // The upper-cased stored path and name still find the entry, and ExtractWithPath off
        // writes it straight into flat.
        zlb.ExtractFile(path(QStringLiteral("flat")), stored.toUpper() + QStringLiteral("X.TXT"));
        QCOMPARE(readFile(path(QStringLiteral("flat/x.txt"))), QByteArray("x"));
    }

    // Without saved paths, both sources reduce to names differing only in case; the second is
    // logged as a duplicate but still stored.
    void sameKeyTwiceWithoutPaths() {
        writeFile(path(QStringLiteral("A/x.txt")), "first");
        writeFile(path(QStringLiteral("B/X.TXT")), "second");
        TZLBArchive zlb;
        QStringList logged;
        zlb.OnErrorLogged = [&](const QString& message) {
            logged.append(message);
        };
        createArchive(zlb, {path(QStringLiteral("A/x.txt")), path(QStringLiteral("B/X.TXT"))});
        QCOMPARE(logged, QStringList{path(QStringLiteral("B/X.TXT")) +
                                     QStringLiteral(" already exists in the archive")});
        QCOMPARE(zlb.FileCount(), 2);
        // Case-insensitive lookup returns the first entry for either spelling.
        QCOMPARE(zlb.FindFile(QStringLiteral("x.txt")), 0);
        QCOMPARE(zlb.FindFile(QStringLiteral("X.Txt")), 0);
        zlb.ExtractFiles(path(QStringLiteral("out")));
        // On a case-sensitive file system both entries are extracted as separate files, each with
        // its own content.
        QCOMPARE(filesBelow(path(QStringLiteral("out"))),
                 (QStringList{QStringLiteral("X.TXT"), QStringLiteral("x.txt")}));
        QCOMPARE(readFile(path(QStringLiteral("out/x.txt"))), QByteArray("first"));
        QCOMPARE(readFile(path(QStringLiteral("out/X.TXT"))), QByteArray("second"));
    }

    void extractFileFindsNamesWithoutRegardToCase() {
        writeFile(path(QStringLiteral("src/MixedCase.Txt")), "content");
        TZLBArchive zlb;
        createArchive(zlb, {path(QStringLiteral("src/MixedCase.Txt"))});
        zlb.ExtractFile(path(QStringLiteral("out")), QStringLiteral("MIXEDCASE.TXT"));
        QCOMPARE(readFile(path(QStringLiteral("out/MixedCase.Txt"))), QByteArray("content"));
    }

    // A destination with doubled separators and backslashes is normalised to a plain path, and
    // OnFileExtracted reports each full path in archive order.
    void destinationFolderIsNormalised() {
        TZLBArchive zlb;
        createArchive(zlb, writeSources());
        const QString messy =
            QString(path(QStringLiteral("out")) + QStringLiteral("\\\\deep//er\\")).replace(u'/', u'\\');
        QStringList extracted;
        zlb.OnFileExtracted = [&](const QString& name) {
            extracted.append(name);
        };
        zlb.ExtractFiles(messy);
        const QString folder = path(QStringLiteral("out/deep/er/"));
        QCOMPARE(extracted, (QStringList{folder + QStringLiteral("a.txt"), folder + QStringLiteral("r.bin"),
                                         folder + QStringLiteral("e")}));
        // The sources from writeSources are about 700 KiB of text, 3000 random bytes and a file
        // named e, stored in that order.
        QCOMPARE(readFile(folder + QStringLiteral("a.txt")), textLike(700 * 1024));
        QCOMPARE(readFile(folder + QStringLiteral("r.bin")), randomBytes(3000));
    }

    // Each row pairs an operation with the exact message it must throw; %1 stands for the test
    // folder and is filled in when the row runs.
    void failures_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("message");
        const QString closed = QStringLiteral("No archive is currently open");
        // Wraps an operation so the archive is closed first; every wrapped row must fail with the
        // closed-archive message.
        const auto closedCase = [&](const char* name, Operation operation) {
            QTest::newRow(name) << Operation([operation](TZLBArchive& zlb, const QString& folder) {
                zlb.CloseArchive();
                operation(zlb, folder);
            }) << closed;
        };
        closedCase("FileCount, closed", [](TZLBArchive& zlb, const QString&) { zlb.FileCount(); });
        closedCase("FindFile, closed",
                   [](TZLBArchive& zlb, const QString&) { zlb.FindFile(QStringLiteral("a")); });
        closedCase("AddFiles, closed", [](TZLBArchive& zlb, const QString& folder) {
            QStringList list{folder + QStringLiteral("/src/a.txt")};
            zlb.AddFiles(list);
        });
        closedCase("AddFile, closed", [](TZLBArchive& zlb, const QString& folder) {
            zlb.AddFile(folder + QStringLiteral("/src/a.txt"));
        });
        closedCase("DeleteFiles, closed", [](TZLBArchive& zlb, const QString&) {
            QStringList list{QStringLiteral("a.txt")};
            zlb.DeleteFiles(list);
        });
        closedCase("ExtractFiles, closed",
                   [](TZLBArchive& zlb, const QString& folder) { zlb.ExtractFiles(folder); });
        closedCase("ExtractFile, closed", [](TZLBArchive& zlb, const QString& folder) {
            zlb.ExtractFile(folder, QStringLiteral("a.txt"));
        });
        QTest::newRow("open a missing file") << Operation([](TZLBArchive& zlb, const QString& folder) {
            zlb.OpenArchive(folder + QStringLiteral("/none.qlb"));
        }) << QStringLiteral("Archive file not found");
        QTest::newRow("open a folder") << Operation([](TZLBArchive& zlb, const QString& folder) {
            // Opening a folder reaches the file-open step and fails there, with the path in the
            // message.
            zlb.OpenArchive(folder + QStringLiteral("/src"));
        }) << QStringLiteral("Unable to open file (%1/src)");
        QTest::newRow("create over an existing file")
            << Operation([](TZLBArchive& zlb, const QString& folder) {
                   zlb.CreateArchive(folder + QStringLiteral("/backup.qlb"));
               })
            << QStringLiteral("File already exists");
        // Unlike the logged duplicate in sameKeyTwiceWithoutPaths, a single AddFile of a stored
        // name that differs only in case throws.
        QTest::newRow("add a stored name") << Operation([](TZLBArchive& zlb, const QString& folder) {
            zlb.AddFile(folder + QStringLiteral("/src/A.TXT"));
        }) << QStringLiteral("File already exists");
        // With three entries, valid indices are 0 to 2, so -1 and 3 are both out of bounds, for
        // entries and for streaming.
        QTest::newRow("entry -1") << Operation([](TZLBArchive& zlb, const QString&) { zlb.GetFileEntry(-1); })
                                  << QStringLiteral("Index out of bounds");
        QTest::newRow("entry count") << Operation([](TZLBArchive& zlb, const QString&) {
            zlb.GetFileEntry(3);
        }) << QStringLiteral("Index out of bounds");
        QTest::newRow("stream entry count") << Operation([](TZLBArchive& zlb, const QString&) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            zlb.ExtractToStream(3, buffer);
        }) << QStringLiteral("Index out of bounds");
        QTest::newRow("extract an unknown name") << Operation([](TZLBArchive& zlb, const QString& folder) {
            zlb.ExtractFile(folder, QStringLiteral("b.txt"));
        }) << QStringLiteral("File not found in archive");
        QTest::newRow("extract into a file") << Operation([](TZLBArchive& zlb, const QString& folder) {
            // A trailing slash after a file cannot become a folder; the message adds the system's
            // reason.
            zlb.ExtractFiles(folder + QStringLiteral("/src/a.txt/"));
        }) << QStringLiteral("Unable to create destination path (%1/src/a.txt): Not a directory");
        // An empty destination fails before any file is written.
        QTest::newRow("extract into no folder")
            << Operation([](TZLBArchive& zlb, const QString&) { zlb.ExtractFiles(QString()); })
            << QStringLiteral("Unable to create destination path");
    }
    void failures() {
        QFETCH(Operation, operation);
        QFETCH(QString, message);
        TZLBArchive zlb;
        createArchive(zlb, writeSources());
        const QByteArray before = readFile(archivePath());
        // Fills %1 with the folder path only for rows whose message contains it.
        const QString expected = message.contains(QLatin1String("%1")) ? message.arg(m_dir->path()) : message;
        QCOMPARE(errorOf([&] { operation(zlb, m_dir->path()); }), expected);
        // Every failing operation must leave the archive's bytes exactly as they were.
        QCOMPARE(readFile(archivePath()), before);
    }

    // An empty name still closes the open archive: OpenArchive returns false and later calls
    // report no open archive.
    void anEmptyNameLeavesTheArchiveClosed() {
        TZLBArchive zlb;
        createArchive(zlb, writeSources());
        QVERIFY(!zlb.OpenArchive(QString()));
        QCOMPARE(errorOf([&] { zlb.FileCount(); }), QStringLiteral("No archive is currently open"));
        // CreateArchive with an empty name leaves no file name recorded and no archive open.
        zlb.CreateArchive(QString());
        QCOMPARE(zlb.archiveFileName(), QString());
        QStringList list{path(QStringLiteral("src/a.txt"))};
        QCOMPARE(errorOf([&] { zlb.AddFiles(list); }), QStringLiteral("No archive is currently open"));
    }

    void unreadableSourcesAreLeftOut() {
        const QStringList sources = writeSources();
        // Lists the source folder, and then r.bin vanishes before it is added.
        class VanishingSource : public TZLBArchive {
        public:
            // Deletes r.bin right after listing, so the later add meets a listed file that is
            // gone.
            void ListFolderFiles(const QString& folder, QStringList& list) override {
                TZLBArchive::ListFolderFiles(folder, list);
                QFile::remove(folder + QStringLiteral("/r.bin"));
            }
        } zlb;
        zlb.RecursePaths = true;
        QStringList logged;
        zlb.OnErrorLogged = [&](const QString& message) {
            logged.append(message);
        };
        createArchive(zlb, {path(QStringLiteral("missing.txt")), path(QStringLiteral("src"))});
        // The missing file and the vanished r.bin are each logged once, and adding continues past
        // both.
        QCOMPARE(
            logged,
            (QStringList{QStringLiteral("Unable to open file (%1)").arg(path(QStringLiteral("missing.txt"))),
                         QStringLiteral("Unable to open file (%1)").arg(sources[1])}));
        QStringList names;
        for (int i = 0; i < zlb.FileCount(); ++i)
            names.append(zlb.GetFileEntry(i).fileName());
        // The names are sorted, so the check does not depend on the order the folder was listed
        // in.
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("a.txt"), QStringLiteral("e")}));
    }

    void addFileOfAnUnreadableSourceChangesNothing() {
        TZLBArchive zlb;
        createArchive(zlb, writeSources());
        const QByteArray before = readFile(archivePath());
        // A source that cannot be opened makes AddFile return false, with the archive bytes and
        // count unchanged.
        QVERIFY(!zlb.AddFile(path(QStringLiteral("missing.txt"))));
        QCOMPARE(readFile(archivePath()), before);
        QCOMPARE(zlb.FileCount(), 3);
        writeFile(path(QStringLiteral("new.txt")), "new");
        QVERIFY(zlb.AddFile(path(QStringLiteral("new.txt"))));
        QCOMPARE(zlb.FileCount(), 4);
        // A successful AddFile appends, so the new entry takes index 3 after the three sources.
        QCOMPARE(zlb.FindFile(QStringLiteral("new.txt")), 3);
    }

    void deleteFilesRewritesWithoutTheirBlocks() {
        TZLBArchive zlb;
        createArchive(zlb, writeSources());
        // R.BIN matches the stored r.bin without regard to case; not-there.txt matches nothing.
        QStringList doomed{QStringLiteral("R.BIN"), QStringLiteral("not-there.txt")};
        zlb.DeleteFiles(doomed);
        // DeleteFiles removes found names from the list it is given, leaving only those it could
        // not delete.
        QCOMPARE(doomed, QStringList{QStringLiteral("not-there.txt")});
        QList<ArchiveImage::Member> expected = sourceMembers();
        expected.removeAt(1);
        // The rewrite is byte-identical to an image built from the remaining members, so no block
        // of r.bin stays behind.
        QCOMPARE(readFile(archivePath()), ArchiveImage::build(expected).bytes);
        QCOMPARE(zlb.FileCount(), 2);
        // CRC checking on extraction confirms that the surviving entries' data is intact after the
        // rewrite.
        zlb.CheckCRC = true;
        zlb.ExtractFiles(path(QStringLiteral("out")));
        QCOMPARE(filesBelow(path(QStringLiteral("out"))),
                 (QStringList{QStringLiteral("a.txt"), QStringLiteral("e")}));
    }

    void replaceQuestionDecidesPerFile_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("keep") << false;
        QTest::newRow("replace") << true;
    }
    // OnReplaceFile is asked only for a target that already exists, and its answer decides that
    // one file alone.
    void replaceQuestionDecidesPerFile() {
        QFETCH(bool, replace);
        TZLBArchive zlb;
        createArchive(zlb, writeSources());
        const QString existing = path(QStringLiteral("out/r.bin"));
        writeFile(existing, "old");
        QStringList asked;
        QStringList extracted;
        zlb.OnReplaceFile = [&](const QString& name, bool& answer) {
            asked.append(name);
            answer = replace;
        };
        zlb.OnFileExtracted = [&](const QString& name) {
            extracted.append(name);
        };
        zlb.ExtractFiles(path(QStringLiteral("out")));
        QCOMPARE(asked, QStringList{existing});
        QCOMPARE(readFile(existing), replace ? randomBytes(3000) : QByteArray("old"));
        // A declined replacement is skipped without an OnFileExtracted report, so the count drops
        // from 3 to 2.
        QCOMPARE(extracted.size(), replace ? 3 : 2);
        QVERIFY(extracted.contains(path(QStringLiteral("out/a.txt"))));
    }

    void crcCheck_data() {
        QTest::addColumn<bool>("checkCrc");
        QTest::newRow("checked") << true;
        QTest::newRow("not checked") << false;
    }
    void crcCheck() {
        QFETCH(bool, checkCrc);
        // Builds the archive image directly and gives its one entry a CRC that does not match the
        // data.
        ArchiveImage image = ArchiveImage::build({{"x.txt", textLike(5000)}});
        image.setEntry32(0, ArchiveImage::Crc, 12345);
        image.save(archivePath());
        TZLBArchive zlb;
        zlb.CheckCRC = checkCrc;
        QVERIFY(zlb.OpenArchive(archivePath()));
        const QString all = errorOf([&] { zlb.ExtractFiles(path(QStringLiteral("all"))); });
        const QString one =
            errorOf([&] { zlb.ExtractFile(path(QStringLiteral("one")), QStringLiteral("x.txt")); });
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const QString stream = errorOf([&] { zlb.ExtractToStream(0, buffer); });
        if (checkCrc) {
            // ExtractFiles reports the entry as corrupt, while ExtractFile and ExtractToStream
            // report a failed CRC check; neither leaves a file behind.
            QCOMPARE(all, QStringLiteral("File (0) is corrupt"));
            QCOMPARE(one, QStringLiteral("File (0) failed CRC check"));
            QCOMPARE(stream, QStringLiteral("File (0) failed CRC check"));
            QCOMPARE(filesBelow(path(QStringLiteral("all"))) + filesBelow(path(QStringLiteral("one"))),
                     QStringList());
        } else {
            // Without checking, all three paths succeed and deliver the stored bytes unchanged.
            QCOMPARE(all + one + stream, QString());
            QCOMPARE(readFile(path(QStringLiteral("all/x.txt"))), textLike(5000));
            QCOMPARE(buffer.data(), textLike(5000));
        }
    }

    void progressReportsEachStep() {
        const QString source = path(QStringLiteral("t.txt"));
        writeFile(source, textLike(6 * 1024 * 1024)); // large enough to be streamed
        TZLBArchive zlb;
        QList<QPair<QString, int>> reports;
        zlb.OnProgress = [&](const QString& message, int percentage) {
            reports.append({message, percentage});
        };
        createArchive(zlb, {source});
        zlb.ExtractFiles(path(QStringLiteral("out")));

        // Closing (also before each open) reports the cleared name, the end of an operation the
        // archive's name, both with 0; every other step counts up to 100.
        const auto isIdle = [&](const QPair<QString, int>& report) {
            return (report.first.isEmpty() || report.first == archivePath()) && report.second == 0;
        };
        QStringList steps;
        // Groups consecutive reports with the same message into one step; a step that is not idle
        // must end at 100 before the next begins, and within a step percentages never fall.
        for (qsizetype i = 0; i < reports.size(); ++i) {
            if (steps.isEmpty() || steps.constLast() != reports[i].first) {
                if (i > 0 && !isIdle(reports[i - 1]))
                    QCOMPARE(reports[i - 1].second, 100);
                steps.append(reports[i].first);
            } else {
                QVERIFY(reports[i].second >= reports[i - 1].second);
            }
        }
        // The expected steps are a close before creating, the update and registry write, a close
        // before opening, the registry read, the end of opening, the extraction, and the end of
        // extracting.
        QCOMPARE(steps, (QStringList{QString(), QStringLiteral("Updating ") + source,
                                     QStringLiteral("Writing archive registry"), QString(),
                                     QStringLiteral("Extracting archive registry"), archivePath(),
                                     QStringLiteral("Extracting t.txt"), archivePath()}));
        // More than two update reports show that the 6 MiB source is reported in stages while it
        // is streamed.
        QVERIFY(std::count_if(reports.begin(), reports.end(), [](const auto& report) {
                    return report.first.startsWith(QLatin1String("Updating"));
                }) > 2);
        // The run ends with the idle report naming the archive at 0.
        QCOMPARE(reports.constLast(), qMakePair(archivePath(), 0));
    }

    void fullDiskLeavesTheArchiveAsItWas() {
        TZLBArchive zlb;
        createArchive(zlb, writeSources());
        const QByteArray before = readFile(archivePath());
        writeFile(path(QStringLiteral("big.bin")), randomBytes(400 * 1024));
        QStringList logged;
        zlb.OnErrorLogged = [&](const QString& message) {
            logged.append(message);
        };
        {
            // The limit leaves about 100 KiB above the current archive size, too little for the
            // 400 KiB file, so the rewrite fails partway.
            FileSizeLimit limit(rlim_t(before.size() + 100 * 1024));
            QStringList list{path(QStringLiteral("big.bin"))};
            // AddFiles reports failure through its result and the error log rather than by
            // throwing.
            QVERIFY(!zlb.AddFiles(list));
        }
        QCOMPARE(logged, QStringList{QStringLiteral("Unable to write file (%1)").arg(archivePath())});
        // The archive keeps its old bytes, no temporary file is left, and the entry count is still
        // 3.
        QCOMPARE(readFile(archivePath()), before);
        QCOMPARE(leftoverTemporaries(m_dir->path()), QStringList());
        QCOMPARE(zlb.FileCount(), 3);
        QString deleteError;
        {
            FileSizeLimit limit(100);
            QStringList doomed{QStringLiteral("r.bin")};
            deleteError = errorOf([&] { zlb.DeleteFiles(doomed); });
        }
        // DeleteFiles, by contrast, throws, and its message carries the system's reason, "File too
        // large".
        QCOMPARE(deleteError, QStringLiteral("Unable to write file (%1): File too large").arg(archivePath()));
        QCOMPARE(readFile(archivePath()), before);
        QCOMPARE(leftoverTemporaries(m_dir->path()), QStringList());
        QCOMPARE(zlb.FileCount(), 3);
        // Once the limit is lifted, the same archive still accepts the large file.
        QVERIFY(zlb.AddFile(path(QStringLiteral("big.bin"))));
    }

    void failedExtractionLeavesTheOldTarget() {
        writeFile(path(QStringLiteral("src/big.bin")), randomBytes(400 * 1024));
        TZLBArchive zlb;
        createArchive(zlb, {path(QStringLiteral("src/big.bin"))});
        const QString target = path(QStringLiteral("out/big.bin"));
        writeFile(target, "old");
        QString error;
        {
            // A 100 KiB limit stops extraction of the 400 KiB entry partway through writing.
            FileSizeLimit limit(100 * 1024);
            error = errorOf([&] { zlb.ExtractFiles(path(QStringLiteral("out"))); });
        }
        QCOMPARE(error, QStringLiteral("Unable to write file (%1): File too large").arg(target));
        // Only the original target remains in out, still holding its old bytes, so no partial file
        // replaced it.
        QCOMPARE(filesBelow(path(QStringLiteral("out"))), QStringList{QStringLiteral("big.bin")});
        QCOMPARE(readFile(target), QByteArray("old"));
    }

    // When recursing, a folder adds every file below it, deepest first in this layout; when not
    // recursing, only the plain file is stored.
    void foldersStandForTheirFilesOnlyWhenRecursing_data() {
        QTest::addColumn<bool>("recurse");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("recursing") << true
                                   << QStringList{QStringLiteral("single"), QStringLiteral("f3"),
                                                  QStringLiteral("f2"), QStringLiteral("f1")};
        QTest::newRow("not recursing") << false << QStringList{QStringLiteral("single")};
    }
    void foldersStandForTheirFilesOnlyWhenRecursing() {
        QFETCH(bool, recurse);
        QFETCH(QStringList, names);
        writeFile(path(QStringLiteral("top/f1")), "1");
        writeFile(path(QStringLiteral("top/sub/f2")), "2");
        writeFile(path(QStringLiteral("top/sub/deeper/f3")), "3");
        writeFile(path(QStringLiteral("single")), "s");
        TZLBArchive zlb;
        zlb.RecursePaths = recurse;
        createArchive(zlb, {path(QStringLiteral("top")), path(QStringLiteral("single"))});
        QStringList stored;
        for (int i = 0; i < zlb.FileCount(); ++i)
            stored.append(zlb.GetFileEntry(i).fileName());
        QCOMPARE(stored, names);
    }
};

QTEST_GUILESS_MAIN(TestTZLBArchive)
#include "tst_tzlb_archive.moc"
