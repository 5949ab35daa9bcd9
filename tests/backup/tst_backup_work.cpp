/*
 * Tests BackupWork's backup and restore directly, without the wizard. The data lives in a
 * temporary home whose folders BackupDataFolder fills with a known set of files. Backups take
 * their input from BackupSets::files, which turns the chosen sets into an ordered file list.
 * Restores read an archive back into the same folders and first write a safety copy when the
 * archive's name allows. The tests cover member order, byte-exact round trips, which extensions
 * get a safety copy, keeping an existing target until success, unreadable sources, corruption
 * checks, and thinned progress reports that cross from a worker thread to the window's thread.
 */
#include "backup/tzlb_archive.h"
#include "backup/wizard/backup_sets.h"
#include "backup/wizard/backup_work.h"
#include "backup_data_folder.h"
#include "temp_home.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <sys/stat.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Returns the message of the AppError that work throws, or an empty string if work completes; any
// other exception type passes through.
QString errorOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const AppError& error) {
        return error.message();
    }
    return {};
}
} // namespace

class TestBackupWork : public QObject {
    Q_OBJECT
private slots:
    void setsInArchiveOrder() {
        TempHome home;
        BackupDataFolder folder{home.folders()};
        folder.fill();
        const QString target = home.root() + u"/all.qlb"_s;
        const auto result =
            BackupWork::backup(BackupSets::files(home.folders(), BackupSets::allSets()), target, {});
        // The shared picture is stored once per contact naming it; a picture that is gone and
        // the table companions this platform never makes are passed over without a word.
        const QStringList expected{u"Contacts.dat"_s,   u"Nopicture.jpg"_s, u"Sync.dat"_s,
                                   u"shared.jpg"_s,     u"own.jpg"_s,       u"shared.jpg"_s,    u"Entries.dat"_s,
                                   u"Cities.dat"_s,     u"Countries.dat"_s, u"BloodTypes.dat"_s,
                                   u"Categories.dat"_s, u"Interests.dat"_s, u"Quillory.ini"_s};
        // Members follow the set order, contacts and their pictures first and the layout file
        // last, with the shared picture repeated once per contact.
        QCOMPARE(memberNames(target), expected);
        // verified counts every member written, duplicates included: 13 here.
        QCOMPARE(result.verified, int(expected.size()));
        QVERIFY(result.leftOut.isEmpty());

        const QString diaryOnly = home.root() + u"/diary.qlb"_s;
        // Choosing only the diary set yields just its one table.
        BackupWork::backup(BackupSets::files(home.folders(), {BackupSets::Set::Diary}), diaryOnly, {});
        QCOMPARE(memberNames(diaryOnly), QStringList{u"Entries.dat"_s});
    }

    void restoreGivesBackEveryByte() {
        TempHome home;
        BackupDataFolder folder{home.folders()};
        folder.fill();
        const auto before = folder.snapshot();
        const QString target = home.root() + u"/saved.qlb"_s;
        BackupWork::backup(BackupSets::files(home.folders(), BackupSets::allSets()), target, {});

        // Emptying the folder first means every file compared afterwards must have come from the
        // archive.
        folder.empty();
        const auto result = BackupWork::restore(target, home.folders(), {});
        QVERIFY(result.layoutRestored);
        QCOMPARE(folder.snapshot(), before);
        QVERIFY(!QFileInfo::exists(folder.data(u"Quillory.ini"_s))); // put back beside, not in, the data
    }

    // The archives differ only in their extension; only the lowercase bak name skips the safety
    // copy, so the extension check is case-sensitive.
    void safetyCopy_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("copied");
        QTest::newRow("qlb") << u"Old.qlb"_s << true;
        QTest::newRow("bak") << u"Old.bak"_s << false;
        QTest::newRow("capital BAK") << u"Old.BAK"_s << true;
    }
    void safetyCopy() {
        QFETCH(QString, name);
        QFETCH(bool, copied);
        TempHome home;
        BackupDataFolder folder{home.folders()};
        writeFile(folder.data(u"Entries.dat"_s), "the diary in the backup");
        const QString archive = home.root() + u'/' + name;
        BackupWork::backup(BackupSets::files(home.folders(), BackupSets::allSets()), archive, {});
        writeFile(folder.data(u"Entries.dat"_s), "the diary written since");
        // With the layout file removed, the restore must neither report restoring one nor create
        // one.
        QFile::remove(home.folders().layoutIniPath());

        const auto result = BackupWork::restore(archive, home.folders(), {});
        QCOMPARE(result.safetyCopyWritten, copied);
        QCOMPARE(readFile(folder.data(u"Entries.dat"_s)), QByteArray("the diary in the backup"));
        const QString safety = BackupSets::safetyCopyPath(home.folders());
        QCOMPARE(QFileInfo::exists(safety), copied);
        if (copied) {
            QCOMPARE(memberNames(safety), QStringList{u"Entries.dat"_s});
            TZLBArchive copy;
            copy.OpenArchive(safety);
            copy.ExtractFiles(home.root() + u"/check"_s);
            // The safety copy holds the diary as written after the backup, the state the restore
            // overwrote.
            QCOMPARE(readFile(home.root() + u"/check/Entries.dat"_s), QByteArray("the diary written since"));
        }
        QVERIFY(!result.layoutRestored);
        QVERIFY(!QFileInfo::exists(home.folders().layoutIniPath()));
    }

    // An existing target is replaced only by a complete, verified backup.
    void existingTargetKeptUntilComplete() {
        TempHome home;
        BackupDataFolder folder{home.folders()};
        folder.fill();
        const QString target = home.root() + u"/kept.qlb"_s;
        writeFile(target, "the older backup");
        const QStringList files = BackupSets::files(home.folders(), BackupSets::allSets());

        // A 6000-byte limit makes the backup fail partway; the error names the limit, the older
        // file stays as it was, and the sibling file named target plus .part is gone.
        const QString error = errorOf([&] { BackupWork::backup(files, target, {}, 6000); });
        QVERIFY2(error.contains(u"size limit of 6000 bytes"_s), qPrintable(error));
        QCOMPARE(readFile(target), QByteArray("the older backup"));
        QVERIFY(!QFileInfo::exists(target + u".part"_s));

        // Without the limit, the same call replaces the older file with the full 13-member
        // archive.
        BackupWork::backup(files, target, {});
        QCOMPARE(memberNames(target).size(), 13);
    }

    // A file that exists but cannot be read is named; a missing one is not.
    void unreadableFilesAreListed() {
        TempHome home;
        BackupDataFolder folder{home.folders()};
        folder.fill();
        QFile::remove(folder.data(u"Entries.dat"_s));
        // Entries.dat becomes a named pipe, which exists but yields no file content; Cities.dat is
        // simply deleted.
        QCOMPARE(::mkfifo(QFile::encodeName(folder.data(u"Entries.dat"_s)).constData(), 0644), 0);
        QFile::remove(folder.data(u"Cities.dat"_s));
        const auto result = BackupWork::backup(BackupSets::files(home.folders(), BackupSets::allSets()),
                                               home.root() + u"/partial.qlb"_s, {});
        QCOMPARE(result.leftOut.size(), 1);
        QVERIFY2(result.leftOut.first().contains(folder.data(u"Entries.dat"_s)),
                 qPrintable(result.leftOut.first()));
        // 13 members less those two files gives 11 verified, yet only the pipe is named in
        // leftOut.
        QCOMPARE(result.verified, 11);
    }

    void corruptedArchiveIsRefused() {
        TempHome home;
        BackupDataFolder folder{home.folders()};
        folder.fill();
        const QString target = home.root() + u"/bad.qlb"_s;
        BackupWork::backup(BackupSets::files(home.folders(), BackupSets::allSets()), target, {});
        QByteArray bytes = readFile(target);
        // XOR with 0x55 flips four bits of byte 100, which checkArchive must detect.
        bytes[100] = char(bytes[100] ^ 0x55);
        writeFile(target, bytes);
        QCOMPARE(errorOf([&] { BackupWork::checkArchive(target); }),
                 u"The archive file appears to be corrupted"_s);
    }

    // The worker's reports reach the window's thread through its event loop, a repeated
    // percentage never, and a flood of reports at most once per interval.
    void progressReachesTheWindowThinned() {
        QObject window;
        QList<int> shown;
        bool onWindowThread = true;
        // The callback posts each report to the thread that owns window; the worker thread only
        // ever calls progress.
        const ProgressCallback progress =
            BackupWork::progressOnThreadOf(&window, [&](const QString&, int percentage) {
                onWindowThread = onWindowThread && QThread::currentThread() == window.thread();
                shown.append(percentage);
            });
        // Each pause exceeds the interval, so the thinning by time does not hide the reports that
        // are compared.
        const int pause = BackupWork::progressIntervalMs + 20;
        qint64 floodMs = 0;
        std::thread worker([&] {
            progress(u"Extracting a"_s, 7);
            QThread::msleep(pause);
            // A second 7 after the pause is still dropped, because the percentage has not changed.
            progress(u"Extracting a"_s, 7);
            QThread::msleep(pause);
            progress(u"Extracting b"_s, 8);
            QElapsedTimer flood;
            flood.start();
            for (int i = 0; i < 5000; ++i)
                progress(u"Extracting c"_s, i % 100);
            floodMs = flood.elapsed();
        });
        worker.join();
        // Nothing has been shown before the event loop runs, so reports are queued to the window's
        // thread, not called on the worker.
        QVERIFY(shown.isEmpty());
        QCoreApplication::processEvents();
        QVERIFY(onWindowThread);
        QCOMPARE(shown.mid(0, 2), (QList<int>{7, 8}));
        // For example, a 120 ms flood with a 50 ms interval may show at most 120 / 50 + 1 = 3
        // reports beyond the first two.
        QVERIFY2(shown.size() - 2 <= floodMs / BackupWork::progressIntervalMs + 1,
                 qPrintable(u"%1 reports shown in %2 ms"_s.arg(shown.size() - 2).arg(floodMs)));
    }
};

QTEST_GUILESS_MAIN(TestBackupWork)
#include "tst_backup_work.moc"
