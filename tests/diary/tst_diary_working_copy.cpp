/*
 * Tests DiaryWorkingCopy, which unpacks the diary table from Entries.dat in the data folder into a
 * working folder and packs it back. Each test uses a fresh TempHome. The tests check the paths,
 * the folder's permissions, which archive members survive packing, reuse of a working folder left
 * unpacked, and refusal of damaged archives. Kills at each packing step run in a separate helper
 * process, and a failure while unpacking is forced through the step hook.
 */
#include "backup/tzlb_archive.h"
#include "core/app_error.h"
#include "diary/diary_working_copy.h"
#include "diary_entries.h"
#include "temp_home.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;
using Step = DiaryWorkingCopy::Step;

namespace {
const QDate firstDay(2024, 1, 1);

// The member names are read in the archive's own order, so the tests also check where a repacked
// member lands.
QStringList archiveMembers(const QString& archive) {
    TZLBArchive zlb;
    zlb.OpenArchive(archive);
    QStringList names;
    for (int i = 0; i < zlb.FileCount(); ++i)
        names.append(zlb.GetFileEntry(i).key());
    return names;
}

// Runs the packing in a process of its own, killed when it reaches killAt (-1: never).
QProcess::ExitStatus packInHelper(const DiaryWorkingCopy& copy, int killAt) {
    // The helper's output goes straight to the test's, so its error message shows in the log.
    // Running past 60 seconds stops the run.
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedChannels);
    helper.start(QStringLiteral(DIARY_PACK_HELPER),
                 {copy.archivePath(), copy.workingFolder(), QString::number(killAt)});
    if (!helper.waitForFinished(60000))
        qFatal("the packing helper did not finish");
    // CrashExit means the SIGKILL struck at the requested step, while NormalExit means packing ran
    // to its end.
    return helper.exitStatus();
}
} // namespace

// The diary's table between its archive in the data folder and its working folder.
class TestDiaryWorkingCopy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstOpeningStartsEmptyAndFirstCloseCreatesTheArchive() {
        const TempHome home;
        DiaryWorkingCopy copy = DiaryWorkingCopy::forUser(home.folders());
        QCOMPARE(copy.workingFolder(), home.root() + u"/state/Quillory/QLDatas"_s);
        QCOMPARE(copy.archivePath(), home.folders().dataDir() + u"/Entries.dat"_s);
        // A new copy is packed until unpack is called.
        QVERIFY(!copy.isUnpacked());

        copy.unpack();
        QVERIFY(copy.isUnpacked());
        // The working folder grants nothing to group or others (mask 0077) but stays readable by
        // its owner.
        QCOMPARE(QFileInfo(copy.workingFolder()).permissions() & 0x0077, QFile::Permissions());
        QCOMPARE(QFileInfo(copy.workingFolder()).permissions() & QFile::ReadOwner, QFile::ReadOwner);
        QVERIFY(readEntries(copy.workingFolder()).isEmpty());
        // Unpacking without an archive starts an empty table and creates no archive; the first
        // pack does that.
        QVERIFY(!QFileInfo::exists(copy.archivePath()));

        appendEntries(copy.workingFolder(), dailyEntries(firstDay, 3, u"first"_s));
        copy.pack();
        QVERIFY(!QFileInfo::exists(copy.workingFolder()));
        QCOMPARE(archiveMembers(copy.archivePath()), QStringList{u"Diary.dat"_s});
        // Packing removes the working folder and leaves nothing else beside it.
        QCOMPARE(QDir(QFileInfo(copy.workingFolder()).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());

        copy.unpack();
        QCOMPARE(readEntries(copy.workingFolder()), dailyEntries(firstDay, 3, u"first"_s));
    }

    void packingKeepsOtherMembersAndDropsStaleTableFiles() {
        const TempHome home;
        DiaryWorkingCopy copy = DiaryWorkingCopy::forUser(home.folders());
        copy.unpack();
        // An empty pack creates the archive so that members can be added to it directly.
        copy.pack();
        // Another member, and stale files of the table's other names, one of them twice.
        const QString extra = home.root() + u"/extra"_s;
        QDir().mkpath(extra);
        for (const QString& name : {u"Notes.txt"_s, u"Diary.idx"_s}) {
            QFile file(extra + u'/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("stale");
        }
        {
            TZLBArchive zlb;
            zlb.OpenArchive(copy.archivePath());
            QStringList files{extra + u"/Notes.txt"_s, extra + u"/Diary.idx"_s, extra + u"/Diary.idx"_s};
            QVERIFY(zlb.AddFiles(files));
        }
        // Diary.dat plus Notes.txt plus Diary.idx twice make 4 members.
        QCOMPARE(archiveMembers(copy.archivePath()).size(), 4);

        copy.unpack();
        appendEntries(copy.workingFolder(), dailyEntries(firstDay, 1, u"kept"_s));
        QFile::remove(copy.workingFolder() + u"/Diary.idx"_s); // unpacked, but not this engine's
        copy.pack();
        // Repacking keeps the unrelated Notes.txt, drops both copies of Diary.idx and adds
        // Diary.dat after the kept member.
        QCOMPARE(archiveMembers(copy.archivePath()), (QStringList{u"Notes.txt"_s, u"Diary.dat"_s}));
    }

    void aWorkingFolderLeftByAnUncleanEndIsUsedAsItIs() {
        const TempHome home;
        DiaryWorkingCopy copy = DiaryWorkingCopy::forUser(home.folders());
        copy.unpack();
        appendEntries(copy.workingFolder(), dailyEntries(firstDay, 2, u"packed"_s));
        copy.pack();
        copy.unpack();
        appendEntries(copy.workingFolder(), dailyEntries(firstDay.addDays(2), 1, u"unpacked"_s));
        // The program ended here without packing; the next opening must not unpack again.
        DiaryWorkingCopy again = DiaryWorkingCopy::forUser(home.folders());
        again.unpack();
        // The new copy finds the folder still unpacked and uses it: 2 packed entries plus 1
        // unpacked give 3, with no second extraction from the archive.
        QCOMPARE(readEntries(again.workingFolder()).size(), 3);
    }

    void unusableArchivesLeaveNoWorkingFolder_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("corrupted") << u"flip"_s << u"The archive file appears to be corrupted"_s;
        QTest::newRow("without the table") << u"no table"_s << u"holds no Diary.dat"_s;
    }

    void unusableArchivesLeaveNoWorkingFolder() {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        const TempHome home;
        DiaryWorkingCopy copy = DiaryWorkingCopy::forUser(home.folders());
        copy.unpack();
        appendEntries(copy.workingFolder(), dailyEntries(firstDay, 2, u"x"_s));
        copy.pack();
        // One byte inside the archive is changed.
        if (damage == u"flip") {
            QFile file(copy.archivePath());
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.seek(10);
            const char byte = file.peek(1).at(0);
            file.putChar(char(byte ^ 0x5a));
        } else {
            TZLBArchive zlb;
            zlb.OpenArchive(copy.archivePath());
            QStringList names{u"Diary.dat"_s};
            // The archive stays readable but loses its table.
            zlb.DeleteFiles(names);
        }
        // The archive's bytes are kept so the test can show that a failed unpack leaves the
        // archive untouched.
        const QByteArray before = [&] {
            QFile file(copy.archivePath());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        try {
            copy.unpack();
            QFAIL("unpacking an unusable archive succeeded");
        } catch (const AppError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
        QVERIFY(!copy.isUnpacked());
        // Neither the working folder nor the partial ".unpacking" folder beside it is left behind.
        QVERIFY(!QFileInfo::exists(copy.workingFolder() + u".unpacking"_s));
        QFile file(copy.archivePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // The program killed at each step of packing, in a real process, loses nothing: the next
    // opening finds every entry, and the next packing completes.
    void killedWhilePacking_data() {
        QTest::addColumn<int>("killAt");
        QTest::addColumn<bool>("archiveExists");
        const QList<std::pair<const char*, Step>> steps{
            {"archive opened", Step::ArchiveOpened}, {"members removed", Step::MembersRemoved},
            {"compressing", Step::Compressing},      {"member added", Step::MemberAdded},
            {"verified", Step::Verified},            {"folder retired", Step::FolderRetired},
            {"finished", Step::Finished},
        };
        // 7 rows with an existing archive and 5 for a first archive, 12 in all.
        for (const auto& [name, step] : steps) {
            QTest::addRow("%s", name) << int(step) << true;
            // A first packing creates the archive: it has nothing to open or remove.
            if (step != Step::ArchiveOpened && step != Step::MembersRemoved)
                QTest::addRow("first archive, %s", name) << int(step) << false;
        }
    }

    void killedWhilePacking() {
        QFETCH(int, killAt);
        QFETCH(bool, archiveExists);
        const TempHome home;
        DiaryWorkingCopy copy = DiaryWorkingCopy::forUser(home.folders());
        QList<DiaryEntry> expected;
        copy.unpack();
        if (archiveExists) {
            // With an existing archive, 200 old entries are packed first, and the kill then
            // interrupts a repack that adds 20 more, so 220 entries are expected.
            expected = dailyEntries(firstDay, 200, u"old"_s);
            appendEntries(copy.workingFolder(), expected);
            copy.pack();
            copy.unpack();
        }
        const QList<DiaryEntry> added = dailyEntries(firstDay.addDays(200), 20, u"new"_s);
        appendEntries(copy.workingFolder(), added);
        expected += added;

        // A CrashExit here also shows that packing really reached the requested step.
        QCOMPARE(packInHelper(copy, killAt), QProcess::CrashExit);

        // A new copy object stands for the next program run, finding whatever the kill left.
        DiaryWorkingCopy reopened = DiaryWorkingCopy::forUser(home.folders());
        reopened.unpack();
        QCOMPARE(readEntries(reopened.workingFolder()), expected);
        // A full pack must still finish after the recovery, and a last unpack shows the same
        // entries.
        QCOMPARE(packInHelper(reopened, -1), QProcess::NormalExit);
        QVERIFY(!reopened.isUnpacked());
        reopened.unpack();
        QCOMPARE(readEntries(reopened.workingFolder()), expected);
    }

    // Killed while unpacking: the half-made copy is never taken for the working folder.
    void killedWhileUnpacking() {
        const TempHome home;
        DiaryWorkingCopy copy = DiaryWorkingCopy::forUser(home.folders());
        copy.unpack();
        appendEntries(copy.workingFolder(), dailyEntries(firstDay, 5, u"u"_s));
        copy.pack();
        // Throwing at the Extracted step stops the unpack after the files are extracted.
        copy.setStepHook([](Step step) {
            if (step == Step::Extracted)
                throw AppError(u"stopped"_s);
        });
        QVERIFY_THROWS_EXCEPTION(AppError, copy.unpack());
        QVERIFY(!copy.isUnpacked());
        // What a killed unpacking leaves: a partial folder beside the working folder.
        QVERIFY(QDir().mkpath(copy.workingFolder() + u".unpacking"_s));
        DiaryWorkingCopy again = DiaryWorkingCopy::forUser(home.folders());
        // The fresh copy has no hook, so its unpack completes. It extracts anew from the archive,
        // giving the 5 entries, and removes the partial folder.
        again.unpack();
        QCOMPARE(readEntries(again.workingFolder()), dailyEntries(firstDay, 5, u"u"_s));
        QVERIFY(!QFileInfo::exists(copy.workingFolder() + u".unpacking"_s));
    }
};

QTEST_GUILESS_MAIN(TestDiaryWorkingCopy)
#include "tst_diary_working_copy.moc"
