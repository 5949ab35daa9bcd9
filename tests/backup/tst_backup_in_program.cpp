/*
 * Runs the backup wizard inside the full Contact Manager fixture. ProgramApp opens the four data
 * windows through the program's own child-window registry. The wizard then restores an archive
 * that was made before a second contact was added. The test checks three things: every window is
 * destroyed before the restore finishes, the data folder matches the backup byte for byte, and the
 * safety copy holds the state the windows left behind, including the diary file and the Quick Note
 * section of the layout file.
 */
#include "../contacts/contacts_app.h"
#include "app/child_window_classes.h"
#include "backup/tzlb_archive.h"
#include "backup/wizard/backup_sets.h"
#include "backup/wizard/backup_work.h"
#include "backup_wizard_driver.h"
#include "file_contents.h"
#include "widgets/child_window_registry.h"
#include "widgets/placement_storage.h"

#include <QDir>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// The Contact Manager's fixture with the four data windows the wizard closes, each opened
// as the main window's command opens it.
struct ProgramApp : ContactsApp, BackupWizardDriver {
    // Guarded pointers become null when a window closes itself, which is how allClosed tells that
    // the wizard closed each one.
    QList<QPointer<ChildWindow>> windows;

    ProgramApp()
        : BackupWizardDriver(static_cast<ChildWindowFixture&>(*this)) {
        settings->write(Settings::FloatRight, u"0"_s);
        settings->write(Settings::DiaryTermination, false);
    }
    ~ProgramApp() {
        // The wizard is released first, then any window still alive; windows the wizard already
        // closed are null here, and deleting null does nothing.
        wizard.reset();
        qDeleteAll(windows);
    }

    void openDataWindows() {
        const ChildWindowRegistry registry(programWindows());
        for (const QString& action :
             {u"ContactManagerEvent"_s, u"DiaryEvent"_s, u"QuickDialEvent"_s, u"QuickNoteEvent"_s}) {
            // Looks up the window class bound to each main-window command and builds it from the
            // shared context, the same path the command takes.
            ChildWindow* opened = registry.find(registry.classOfAction(action))->factory(context);
            // load returns text naming what failed, empty on success; any failure aborts the run,
            // since the byte comparisons later would then mean nothing.
            const QString partial = opened->load();
            if (!partial.isEmpty())
                qFatal("%s did not load: %s", qPrintable(action), qPrintable(partial));
            opened->placement().restore();
            host(opened);
            windows.append(opened);
        }
    }
    bool allClosed() const {
        return std::all_of(windows.cbegin(), windows.cend(),
                           [](const QPointer<ChildWindow>& w) { return w.isNull(); });
    }
    // Opens the contact table found in the given folder, so the same count works on the live data
    // folder and on an extracted safety copy.
    int contactsIn(const QString& folder) const { return ContactTables::openContacts(folder)->recordCount(); }
};
} // namespace

class TestBackupInProgram : public QObject {
    Q_OBJECT
private slots:
    // The Contact Manager, the Diary, Quick Dial and Quick Note close before the restore; what
    // they held is in the safety copy, and the backup's data is back.
    void restoreWithTheFourWindowsOpen() {
        ProgramApp app;
        app.addContacts({{{u"FirstName"_s, u"Ann"_s}, {u"SurName"_s, u"Lee"_s}}});
        const QString archive = app.home.root() + u"/saved.qlb"_s;
        // The archive is taken while only Ann exists; Bob exists only in the live data, so a count
        // of 2 in the safety copy and 1 after the restore tell the two states apart.
        BackupWork::backup(BackupSets::files(app.home.folders(), BackupSets::allSets()), archive, {});
        const QByteArray savedContacts = readFile(QDir(app.dataDir()).filePath(u"Contacts.dat"_s));
        app.addContacts({{{u"FirstName"_s, u"Bob"_s}, {u"SurName"_s, u"Ray"_s}}});
        app.openDataWindows();

        app.toRestore1(archive);
        app.click(u"NextButton"_s);
        // The QTRY macros keep the event loop running, so the windows can answer the wizard's
        // close request and destroy themselves.
        QTRY_VERIFY(app.allClosed());
        QTRY_COMPARE(app.page(), int(TFrmBackup::FinishPage));
        QCOMPARE(readFile(QDir(app.dataDir()).filePath(u"Contacts.dat"_s)), savedContacts);
        QCOMPARE(app.contactsIn(app.dataDir()), 1);

        TZLBArchive safety;
        safety.OpenArchive(BackupSets::safetyCopyPath(app.home.folders()));
        const QString check = app.home.root() + u"/safety"_s;
        safety.ExtractFiles(check);
        QCOMPARE(app.contactsIn(check), 2);
        QVERIFY(QFileInfo::exists(check + u"/Entries.dat"_s)); // the diary packed before it answered
        QVERIFY(readText(check + u"/Quillory.ini"_s).contains(u"[TFrmQuickNote]"_s));
    }
};

QTEST_MAIN(TestBackupInProgram)
#include "tst_backup_in_program.moc"
