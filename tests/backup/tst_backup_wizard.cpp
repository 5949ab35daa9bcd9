/*
 * Exercises the backup wizard's page flow and its two long-running jobs through BackupApp.
 * BackupApp joins the child-window fixture, a backup data folder and an optional Quick Note
 * window. Each test steers the wizard by clicking its named buttons. It then checks the page
 * shown, which buttons are enabled, the four deactivation values, and the files on disk. Backup
 * and restore complete only after open windows have answered, so their results are awaited with
 * QTRY macros rather than read at once.
 */
#include "backup/tzlb_archive.h"
#include "backup/wizard/backup_sets.h"
#include "backup/wizard/backup_work.h"
#include "backup/wizard/frm_backup.h"
#include "backup_data_folder.h"
#include "backup_wizard_driver.h"
#include "child_window_fixture.h"
#include "core/settings_names.h"
#include "prefs/frm_quick_note.h"
#include "widgets/placement_storage.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
struct BackupApp : ChildWindowFixture, BackupWizardDriver {
    BackupDataFolder folder{home.folders()};
    // QPointer turns null when the wizard closes the note, so tests can wait for that; the
    // destructor's delete then does nothing.
    QPointer<TFrmQuickNote> note;

    BackupApp()
        : BackupWizardDriver(static_cast<ChildWindowFixture&>(*this)) {}
    ~BackupApp() {
        wizard.reset();
        delete note;
    }

    // Builds the note as the program would: placement restored, hosted in the fixture, then given
    // memo text that must survive into the saved layout.
    TFrmQuickNote& openQuickNote(const QString& text) {
        note = new TFrmQuickNote(context);
        note->placement().restore();
        host(note);
        note->memo()->setPlainText(text);
        return *note;
    }
};
} // namespace

class TestBackupWizard : public QObject {
    Q_OBJECT
private slots:
    // Walks Welcome, Restore1, back to Welcome, Backup1, Backup2 and back, then cancels and
    // reopens to check that the chosen radio button and check boxes were remembered.
    void navigationAndRememberedChoices() {
        BackupApp app;
        app.open();
        QCOMPARE(app.wizard->windowTitle(), u"Backup & Restore Wizard"_s);
        QCOMPARE(app.page(), int(TFrmBackup::WelcomePage));
        QVERIFY(!app.button(u"BackButton"_s)->isEnabled());
        QVERIFY(!app.button(u"FinishButton"_s)->isEnabled());

        app.control<QRadioButton>(u"WelcomeRG_Restore"_s)->setChecked(true);
        app.click(u"NextButton"_s);
        QCOMPARE(app.page(), int(TFrmBackup::Restore1Page));
        // Restore1 keeps Next disabled until an archive is chosen.
        QVERIFY(!app.button(u"NextButton"_s)->isEnabled()); // no file chosen yet
        app.click(u"BackButton"_s);
        QCOMPARE(app.page(), int(TFrmBackup::WelcomePage));
        QVERIFY(!app.button(u"BackButton"_s)->isEnabled());

        app.control<QRadioButton>(u"WelcomeRG_Backup"_s)->setChecked(true);
        app.click(u"NextButton"_s);
        QCOMPARE(app.page(), int(TFrmBackup::Backup1Page));
        for (const QString& box : {u"ContactsCB"_s, u"DiaryCB"_s, u"ParametersCB"_s, u"ConfFileCB"_s})
            app.control<QCheckBox>(box)->setChecked(false);
        // Arms the fixture's dialog handler, so the warning raised by an empty selection is
        // recorded as lastText rather than shown.
        app.dialogs.expectInform();
        app.click(u"NextButton"_s);
        QCOMPARE(app.dialogs.lastText(), u"Please check at least one"_s);
        QCOMPARE(app.page(), int(TFrmBackup::Backup1Page));

        app.control<QCheckBox>(u"DiaryCB"_s)->setChecked(true);
        app.click(u"NextButton"_s);
        QCOMPARE(app.page(), int(TFrmBackup::Backup2Page));
        app.click(u"BackButton"_s);
        QCOMPARE(app.page(), int(TFrmBackup::Backup1Page));
        app.click(u"CancelButton"_s);
        // Cancelling from a selection page leaves all four deactivation values at 0, because no
        // job started.
        QCOMPARE(app.deactivation(), QList<int>(4, 0));

        app.open();
        QVERIFY(app.control<QRadioButton>(u"WelcomeRG_Backup"_s)->isChecked());
        QVERIFY(app.control<QCheckBox>(u"DiaryCB"_s)->isChecked());
        for (const QString& box : {u"ContactsCB"_s, u"ParametersCB"_s, u"ConfFileCB"_s})
            QVERIFY2(!app.control<QCheckBox>(box)->isChecked(), qPrintable(box));
    }

    // Quick Note is asked to close, saves its lines and answers; the backup holds them, the
    // older file of the same name is replaced only by the verified new one.
    void backupWithQuickNoteOpen() {
        BackupApp app;
        app.folder.fill();
        app.openQuickNote(u"  first \n\"second\" = ;"_s);
        const QString target = app.home.root() + u"/mine.qlb"_s;
        writeFile(target, "an older backup");
        app.toBackup2(app.home.root() + u"/mine"_s, true); // "mine" is "mine.qlb", which exists
        // The chosen name gains the .qlb extension, and the existing file is still untouched at
        // this point, as the next line asserts.
        QCOMPARE(app.wizard->backupFileName(), target);
        QCOMPARE(readFile(target), QByteArray("an older backup"));

        app.click(u"NextButton"_s);
        // While the job runs, every navigation button and the file chooser are disabled, so the
        // user cannot leave the wizard or change the target mid-job.
        for (const QString& name :
             {u"BackButton"_s, u"NextButton"_s, u"CancelButton"_s, u"FinishButton"_s, u"BackupFileButton"_s})
            QVERIFY2(!app.button(name)->isEnabled(), qPrintable(name));
        // Right after Next, all four deactivation values read 1; once the backup finishes they are
        // back to 0.
        QCOMPARE(app.deactivation(), QList<int>(4, 1));
        QTRY_VERIFY(app.note.isNull());
        QTRY_COMPARE(app.page(), int(TFrmBackup::FinishPage));
        QVERIFY(app.button(u"FinishButton"_s)->isEnabled());
        QVERIFY(!app.button(u"CancelButton"_s)->isEnabled());
        QCOMPARE(app.deactivation(), QList<int>(4, 0));
        // 13 is the full member count of a filled folder, checked against the archive itself just
        // below.
        QVERIFY2(app.control<QLabel>(u"FinishReport"_s)->text().contains(u"verified: 13 files"_s),
                 qPrintable(app.control<QLabel>(u"FinishReport"_s)->text()));

        QCOMPARE(memberNames(target).size(), 13);
        TZLBArchive archive;
        archive.OpenArchive(target);
        archive.ExtractFile(app.home.root() + u"/check"_s, u"Quillory.ini"_s);
        const LayoutIni saved(app.home.root() + u"/check/Quillory.ini"_s);
        const QString lines = u"TFrmQuickNote.QuickNoteMemo_Lines"_s;
        // The memo lines are stored one key each, with the leading and trailing blanks, the
        // quotes, the equals sign and the semicolon kept exactly.
        QCOMPARE(saved.value(lines, u"Item0"_s), u"  first "_s);
        QCOMPARE(saved.value(lines, u"Item1"_s), u"\"second\" = ;"_s);
        app.click(u"FinishButton"_s);
        QVERIFY(!app.wizard->isVisible());
    }

    // With all four deactivation values marked done, the first timer tick starts the job; with one
    // still pending, it must wait for a later tick.
    void workStartsAtOnceWhenEveryWindowHasAnswered_data() {
        QTest::addColumn<int>("answered");
        QTest::addColumn<bool>("startsOnFirstTick");
        QTest::newRow("all four") << 4 << true;
        QTest::newRow("three of four") << 3 << false;
    }
    void workStartsAtOnceWhenEveryWindowHasAnswered() {
        QFETCH(int, answered);
        QFETCH(bool, startsOnFirstTick);
        BackupApp app;
        app.folder.fill();
        app.toBackup2(app.home.root() + u"/tick.qlb"_s);
        app.click(u"NextButton"_s);
        // Stopping the timer lets the test deliver each tick by hand, so it controls exactly when
        // the job may start.
        app.wizard->findChild<QTimer*>(u"BackupTimer"_s)->stop();
        for (int i = 0; i < answered; ++i)
            app.settings->write(BackupWizardDriver::deactivationValues[i], Settings::DeactivationDone);
        app.wizard->BackupTimerTimer();
        // A job counts as started if it is still working or has already reached the finish page.
        QCOMPARE(app.wizard->isWorking() || app.page() == TFrmBackup::FinishPage, startsOnFirstTick);
        app.wizard->BackupTimerTimer(); // the second tick starts it if it has not started, never twice
        QTRY_COMPARE(app.page(), int(TFrmBackup::FinishPage));
        // Reaching the finish page with no reported error shows the job started exactly once.
        QVERIFY(app.actions.reported.isEmpty());
    }

    // The restore closes Quick Note first, writes the safety copy, puts every file back and
    // the layout file in its place, where the program reads it again.
    void restoreWithQuickNoteOpen() {
        BackupApp app;
        app.folder.fill();
        const auto before = app.folder.snapshot();
        const QString archive = app.home.root() + u"/saved.qlb"_s;
        BackupWork::backup(BackupSets::files(app.home.folders(), BackupSets::allSets()), archive, {});
        // The diary is changed after the backup, so it must come back from the archive and also
        // appear in the safety copy.
        writeFile(app.folder.data(u"Entries.dat"_s), "written after the backup");
        // Rereads the layout file before the note opens, so both agree with what is now on disk.
        app.layout.reload();
        app.openQuickNote(u"typed after the backup"_s);

        app.toRestore1(archive);
        app.click(u"NextButton"_s);
        QTRY_VERIFY(app.note.isNull());
        QTRY_COMPARE(app.page(), int(TFrmBackup::FinishPage));
        QCOMPARE(app.folder.snapshot(), before);
        // After the restore, app.layout returns the archived memo line, not the text typed into
        // the note, so the layout file was put back and reread.
        QCOMPARE(app.layout.value(u"TFrmQuickNote.QuickNoteMemo_Lines"_s, u"Item0"_s), u"  blanks "_s);
        const QString safety = BackupSets::safetyCopyPath(app.home.folders());
        QVERIFY(memberNames(safety).contains(u"Entries.dat"_s));
        TZLBArchive copy;
        copy.OpenArchive(safety);
        copy.ExtractFiles(app.home.root() + u"/safety"_s);
        // The safety copy holds the diary as it stood just before the restore, not the archived
        // version.
        QCOMPARE(readFile(app.home.root() + u"/safety/Entries.dat"_s),
                 QByteArray("written after the backup"));
        QVERIFY(readFile(app.home.root() + u"/safety/Quillory.ini"_s).contains("typed after the backup"));
    }

    void corruptedFileLeavesThePageOpen() {
        BackupApp app;
        app.folder.fill();
        const QString archive = app.home.root() + u"/bad.qlb"_s;
        BackupWork::backup(BackupSets::files(app.home.folders(), BackupSets::allSets()), archive, {});
        QByteArray bytes = readFile(archive);
        // Flipping the lowest bit of byte 10 is enough for the restore's check to reject the
        // archive, as the next assertions show.
        bytes[10] = char(bytes[10] ^ 0x01);
        writeFile(archive, bytes);
        const auto before = app.folder.snapshot();

        app.toRestore1(archive);
        app.click(u"NextButton"_s);
        QTRY_COMPARE(app.actions.reported, QStringList{u"The archive file appears to be corrupted"_s});
        // After the refusal the wizard stays on Restore1 with every control enabled, so another
        // file can be chosen.
        QCOMPARE(app.page(), int(TFrmBackup::Restore1Page));
        for (const QString& name :
             {u"NextButton"_s, u"BackButton"_s, u"CancelButton"_s, u"RestoreFileButton"_s})
            QVERIFY2(app.button(name)->isEnabled(), qPrintable(name));
        // The four values stay at 1 after the refusal, unlike the 0 that a finished job leaves.
        QCOMPARE(app.deactivation(), QList<int>(4, 1));
        QVERIFY(!app.wizard->findChild<QTimer*>(u"RestoreTimer"_s)->isActive());
        QCOMPARE(app.folder.snapshot(), before);
        // With the restore timer stopped, the data unchanged and no safety copy written, nothing
        // on disk was touched before the check failed.
        QVERIFY(!QFileInfo::exists(BackupSets::safetyCopyPath(app.home.folders())));
    }
};

QTEST_MAIN(TestBackupWizard)
#include "tst_backup_wizard.moc"
