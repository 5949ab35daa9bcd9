/*
 * Drives the shortcut feature end to end. Each test builds a Fixture, seeds entries straight into
 * the settings store and hands the three menus of a MenuFrame to Shortcuts. It then opens the add
 * or remove dialog, which a whenModal callback fills in and closes from inside the dialog's own
 * event loop. Afterwards the test reads back the store, the captions of each menu and the items
 * Shortcuts keeps for each menu. The last test checks that a menu item runs its file in the file's
 * own folder without moving the test process's working directory.
 */
#include "app/shortcuts.h"
#include "file_contents.h"
#include "modal_driver.h"
#include "core/configuration.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "core/shell.h"
#include "scripted_dialogs.h"
#include "temp_home.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The three shortcut menus with the fixed items that come before the shortcuts.
struct MenuFrame {
    QMainWindow window;
    QMenu* bar = window.menuBar()->addMenu(u"Short&cuts"_s);
    QMenu* tray = new QMenu(u"&Shortcuts"_s, &window);
    QMenu* dropDown = new QMenu(&window);
    // The bar and tray menus start with Add, Remove and a separator, while the drop-down has only
    // the two mail items, so each menu has its own set of fixed items in front of the shortcuts.
    MenuFrame() {
        for (QMenu* menu : {bar, tray}) {
            menu->addAction(u"&Add..."_s);
            menu->addAction(u"&Remove..."_s);
            menu->addSeparator();
        }
        for (QMenu* menu : {bar, tray, dropDown}) {
            menu->addAction(u"&Check Mailbox"_s);
            menu->addAction(u"&Send E-Mail"_s);
        }
    }
    QList<QMenu*> menus() const { return {bar, tray, dropDown}; }
};

// Members are built in declaration order: the home exists before the store opens its settings
// file, and the store, dialogs and shell all exist before Shortcuts takes them.
struct Fixture {
    TempHome home;
    SettingsStore store{home.settingsPath()};
    ScriptedDialogs dialogs;
    DesktopShell shell;
    MenuFrame frame;
    Shortcuts shortcuts{store, dialogs, shell};
    Fixture() {
        Configuration config;
        config.load(store, home.folders());
    }
    // Writes the entry into the store directly, without a dialog; the tests call it before
    // setMenus so the menus start with these entries.
    void add(const QString& name, const QString& file) { Shortcuts::append(store, {name, file}); }
};

// Separators become "-" so that the expected lists can show where they sit.
QStringList captions(const QList<QAction*>& actions) {
    QStringList texts;
    for (const QAction* action : actions)
        texts << (action->isSeparator() ? u"-"_s : action->text());
    return texts;
}

// Each stored entry as name=file, in stored order.
QStringList storedNames(const SettingsStore& store) {
    QStringList names;
    for (const Shortcut& shortcut : Shortcuts::stored(store))
        names << shortcut.name + u'=' + shortcut.file;
    return names;
}
} // namespace

// Shortcuts through the real dialogs, store, menus and desktop shell.
class TestShortcuts : public QObject {
    Q_OBJECT
private slots:
    void addAppearsInAllThreeMenus();
    void cancelledAddChangesNothing();
    void removeRenumbers();
    void removeAnswers_data();
    void removeAnswers();
    void removeButtonFollowsTheList();
    void openRunsInTheFilesFolder();
};

void TestShortcuts::addAppearsInAllThreeMenus() {
    Fixture f;
    f.add(u"Notes"_s, u"/home/me/notes.txt"_s);
    f.shortcuts.setMenus(f.frame.menus());

    // The callback is registered before the dialog opens, because AddShortcutEventExecute blocks
    // in the dialog's exec() until the callback has closed it.
    whenModal<QDialog>([](QDialog* add) {
        // Only the file is typed; the test expects the name Editor, which is the file's base name
        // without its extension.
        QTest::keyClicks(child<QLineEdit>(add, u"FileNameEdit"_s), u"/opt/tools/Editor.exe"_s);
        QTest::mouseClick(child<QPushButton>(add, u"AddShortcutButton"_s), Qt::LeftButton);
    });
    f.shortcuts.AddShortcutEventExecute(&f.frame.window);

    QCOMPARE(storedNames(f.store),
             (QStringList{u"Notes=/home/me/notes.txt"_s, u"Editor=/opt/tools/Editor.exe"_s}));
    QCOMPARE(f.store.read(Settings::ShortcutCount), 2);
    const QStringList mail{u"&Check Mailbox"_s, u"&Send E-Mail"_s};
    const QStringList fixed = QStringList{u"&Add..."_s, u"&Remove..."_s, u"-"_s} + mail;
    QCOMPARE(captions(f.frame.bar->actions()), (fixed + QStringList{u"Notes"_s, u"Editor"_s}));
    QCOMPARE(captions(f.frame.tray->actions()), (fixed + QStringList{u"Notes"_s, u"Editor"_s}));
    // The new entry goes after Notes in every menu, behind that menu's own fixed items.
    QCOMPARE(captions(f.frame.dropDown->actions()), (mail + QStringList{u"Notes"_s, u"Editor"_s}));
    for (QMenu* menu : f.frame.menus()) {
        QCOMPARE(f.shortcuts.items(menu).size(), 2);
        // The file path is the item's hint, which the status bar shows while it is highlighted.
        QCOMPARE(f.shortcuts.items(menu).last()->statusTip(), u"/opt/tools/Editor.exe"_s);
    }
}

void TestShortcuts::cancelledAddChangesNothing() {
    Fixture f;
    f.shortcuts.setMenus(f.frame.menus());
    whenModal<QDialog>([](QDialog* add) {
        QTest::keyClicks(child<QLineEdit>(add, u"FileNameEdit"_s), u"/opt/tools/Editor.exe"_s);
        // Escape rejects the dialog even though a file was typed, so nothing may reach the store
        // or the menus.
        QTest::keyClick(add, Qt::Key_Escape);
    });
    f.shortcuts.AddShortcutEventExecute(&f.frame.window);
    QCOMPARE(f.store.read(Settings::ShortcutCount), 0);
    // Not only does the count stay at zero; no name key is written for an entry either.
    QVERIFY(!f.store.exists(Settings::ShortcutName.at(1)));
    for (QMenu* menu : f.frame.menus())
        QVERIFY(f.shortcuts.items(menu).isEmpty());
}

void TestShortcuts::removeRenumbers() {
    Fixture f;
    f.add(u"One"_s, u"/a/one"_s);
    f.add(u"Two"_s, u"/a/two"_s);
    f.add(u"Three"_s, u"/a/three"_s);
    f.shortcuts.setMenus(f.frame.menus());

    // The Yes is queued before the dialog runs, for the confirmation box that removal asks.
    f.dialogs.answerYes();
    QStringList listed;
    whenModal<QDialog>([&](QDialog* remove) {
        QCOMPARE(remove->windowTitle(), u"Remove Shortcut..."_s);
        auto* list = child<QListWidget>(remove, u"ShortcutsList"_s);
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        // Row 1 is the middle entry, Two.
        list->setCurrentRow(1);
        QTest::mouseClick(child<QPushButton>(remove, u"RemoveButton"_s), Qt::LeftButton);
        // The list drops the row at once, while the dialog is still open.
        QCOMPARE(list->count(), 2);
        QTest::mouseClick(child<QPushButton>(remove, u"CloseButton"_s), Qt::LeftButton);
    });
    f.shortcuts.RemoveShortcutEventExecute(&f.frame.window);

    QCOMPARE(listed, (QStringList{u"One"_s, u"Two"_s, u"Three"_s}));
    QCOMPARE(f.dialogs.lastText(), u"Are you sure want to remove selected shortcut?"_s);
    // The remaining entries close the gap: the count falls to 2, and no name or file key is left
    // at index 3.
    QCOMPARE(storedNames(f.store), (QStringList{u"One=/a/one"_s, u"Three=/a/three"_s}));
    QCOMPARE(f.store.read(Settings::ShortcutCount), 2);
    QVERIFY(!f.store.exists(Settings::ShortcutName.at(3)));
    QVERIFY(!f.store.exists(Settings::ShortcutFile.at(3)));
    for (QMenu* menu : f.frame.menus())
        QCOMPARE(captions(f.shortcuts.items(menu)), (QStringList{u"One"_s, u"Three"_s}));
}

void TestShortcuts::removeAnswers_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("select"); // -1: nothing selected
    QTest::addColumn<QStringList>("left");
    const QStringList both{u"One=/a/one"_s, u"Two=/a/two"_s};
    // Each row sets the remove path (the button or the Delete key on the list), the answer to the
    // confirmation, the row to select and the entries expected to remain.
    QTest::newRow("No keeps it") << u"button"_s << false << 0 << both;
    QTest::newRow("nothing selected") << u"button"_s << true << -1 << both;
    QTest::newRow("Delete key") << u"delete"_s << true << 0 << QStringList{u"Two=/a/two"_s};
    QTest::newRow("Delete key, No") << u"delete"_s << false << 1 << both;
}

void TestShortcuts::removeAnswers() {
    QFETCH(QString, how);
    QFETCH(bool, yes);
    QFETCH(int, select);
    QFETCH(QStringList, left);
    Fixture f;
    f.add(u"One"_s, u"/a/one"_s);
    f.add(u"Two"_s, u"/a/two"_s);
    f.shortcuts.setMenus(f.frame.menus());
    yes ? f.dialogs.answerYes() : f.dialogs.answerNo();
    whenModal<QDialog>([&](QDialog* remove) {
        auto* list = child<QListWidget>(remove, u"ShortcutsList"_s);
        if (select >= 0)
            list->setCurrentRow(select);
        if (how == u"delete")
            QTest::keyClick(list, Qt::Key_Delete);
        else
            QTest::mouseClick(child<QPushButton>(remove, u"RemoveButton"_s), Qt::LeftButton);
        // Escape closes the dialog whatever the step before it did.
        QTest::keyClick(remove, Qt::Key_Escape);
    });
    f.shortcuts.RemoveShortcutEventExecute(&f.frame.window);
    QVERIFY(f.dialogs.allAnswered());
    QCOMPARE(storedNames(f.store), left);
    QCOMPARE(f.shortcuts.items(f.frame.tray).size(), left.size());
}

void TestShortcuts::removeButtonFollowsTheList() {
    Fixture f;
    f.shortcuts.setMenus(f.frame.menus());
    // Starts true so that a dialog that never opened would fail the check below.
    bool enabledWhenEmpty = true;
    whenModal<QDialog>([&](QDialog* remove) {
        enabledWhenEmpty = child<QPushButton>(remove, u"RemoveButton"_s)->isEnabled();
    });
    f.shortcuts.RemoveShortcutEventExecute(&f.frame.window);
    QVERIFY(!enabledWhenEmpty);

    f.add(u"One"_s, u"/a/one"_s);
    f.dialogs.answerYes();
    // Each flag starts at the value that would fail, for the same reason.
    bool enabledBefore = false;
    bool enabledAfter = true;
    whenModal<QDialog>([&](QDialog* remove) {
        auto* button = child<QPushButton>(remove, u"RemoveButton"_s);
        // This is read before any row is selected: one entry in the list is enough to enable the
        // button.
        enabledBefore = button->isEnabled();
        child<QListWidget>(remove, u"ShortcutsList"_s)->setCurrentRow(0);
        QTest::mouseClick(button, Qt::LeftButton);
        // Removing the only entry empties the list, which disables the button again.
        enabledAfter = button->isEnabled();
    });
    f.shortcuts.RemoveShortcutEventExecute(&f.frame.window);
    QVERIFY(enabledBefore);
    QVERIFY(!enabledAfter);
    QCOMPARE(f.store.read(Settings::ShortcutCount), 0);
}

void TestShortcuts::openRunsInTheFilesFolder() {
    Fixture f;
    // The folder name holds a space, and the script must still run there.
    const QString folder = f.home.root() + u"/My Tools"_s;
    QVERIFY(QDir().mkpath(folder));
    const QString marker = f.home.root() + u"/ran-in"_s;
    // A shortcut starts its file without parameters: the script knows where to report.
    const QString program = folder + u"/Run Me"_s;
    // The script writes to a .part file and then renames it, so the marker appears only once it
    // holds the whole folder line and the polling below cannot read it half-written.
    const QString part = marker + u".part"_s;
    writeScript(program,
                QString(u"#!/bin/sh\npwd > '"_s + part + u"' && mv '"_s + part + u"' '"_s + marker + u"'\n"_s)
                    .toUtf8());
    f.add(u"Run Me"_s, program);
    f.add(u"Gone"_s, folder + u"/missing.sh"_s);
    f.shortcuts.setMenus(f.frame.menus());
    // Saved so the test can check afterwards that running a shortcut leaves the test's own working
    // directory unchanged.
    const QString ownFolder = QDir::currentPath();

    f.shortcuts.items(f.frame.dropDown).last()->trigger(); // the missing file: nothing happens
    // first() is Run Me, which was added before Gone.
    f.shortcuts.items(f.frame.dropDown).first()->trigger();
    // The program starts asynchronously, so the test polls for the marker for up to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 20000);
    // pwd printed the file's folder, so the program ran with that folder as its working directory.
    QCOMPARE(readText(marker).trimmed(), folder);
    QCOMPARE(QDir::currentPath(), ownFolder);
}

QTEST_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
