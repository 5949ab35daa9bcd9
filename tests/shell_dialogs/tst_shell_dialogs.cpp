/*
 * Tests the shell's dialogs on their own, without the main window. Each dialog is built directly
 * around a ScriptedDialogs or a SettingsStore and checked for its title, help topic and named
 * child widgets; modal runs are driven through whenModal, registered before exec. The password
 * tests count warnings against wrong entries. The tip tests read and write TipNo and
 * ShowTipsAtStartup through a store loaded with defaults. The About tests record the URLs and help
 * topics its buttons and links produce, and the add-shortcut tests cover the name suggested from a
 * file path. The last test checks the window flags the dialogs carry.
 */
#include "app/frm_about.h"
#include "app/frm_add_shortcut.h"
#include "app/frm_password.h"
#include "app/frm_tips.h"
#include "app/tips_table.h"
#include "core/configuration.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "core/shell.h"
#include "modal_driver.h"
#include "scripted_dialogs.h"
#include "temp_home.h"
#include "url_recorder.h"
#include "widgets/help_viewer.h"
#include "widgets/widget_dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

// The password prompt, the tip of the day, the About box and the add-shortcut dialog as real
// widgets, driven the way a user drives them while they run modally.
class TestShellDialogs : public QObject {
    Q_OBJECT
private slots:
    void passwordEntries_data();
    void passwordEntries();
    void passwordOkFollowsTheField();
    void passwordCancel_data();
    void passwordCancel();

    void tipsTable();
    void tipContinuesAfterTheLastShown_data();
    void tipContinuesAfterTheLastShown();
    void tipCloseRemembers_data();
    void tipCloseRemembers();

    void aboutTexts();
    void aboutLinks();

    void suggestedName_data();
    void suggestedName();
    void addShortcutEnabling();
    void addShortcutBrowse();
    void addShortcutCancelled();

    void dialogsAreDialogsToTheWindowManager();
};

namespace {
// The right password in every password test. The rows rely on the check being case-sensitive.
const QString secret = u"Secret1"_s;
} // namespace

void TestShellDialogs::passwordEntries_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right at once") << QStringList{secret} << true;
    QTest::newRow("two wrong, then right") << QStringList{u"secret1"_s, u"x"_s, secret} << true;
    QTest::newRow("case counts, three wrong")
        << QStringList{u"SECRET1"_s, u"secret1"_s, u"Secret"_s} << false;
}

void TestShellDialogs::passwordEntries() {
    QFETCH(QStringList, entries);
    QFETCH(bool, accepted);
    ScriptedDialogs dialogs;
    // Every entry is wrong except the last one of an accepted row. "two wrong, then right" gives 3
    // - 1 = 2 warnings, and "case counts, three wrong" gives 3.
    const qsizetype wrong = accepted ? entries.size() - 1 : entries.size();
    for (qsizetype i = 0; i < wrong; ++i)
        dialogs.expectWarn();

    // The lambda alone decides whether an entry is right. The prompt counts the failures and
    // raises the warnings through dialogs.
    TFrmPassword prompt([](const QString& entry) { return entry == secret; }, dialogs);
    QCOMPARE(prompt.windowTitle(), u"Quillory - Enter Password"_s);
    QCOMPARE(HelpViewer::helpTopic(&prompt), 1);
    auto* field = child<QLineEdit>(&prompt, u"PasswordEdit"_s);
    QCOMPARE(field->echoMode(), QLineEdit::Password);

    QStringList fieldAfterWrongEntry;
    whenModal<TFrmPassword>([&](TFrmPassword* shown) {
        for (const QString& entry : entries) {
            QTest::keyClicks(field, entry);
            QTest::keyClick(field, Qt::Key_Return); // OK is the default button
            // The third wrong entry closes the prompt, so only entries that leave it open record
            // the field. That makes at most two records, which matches min(wrong, 2) below.
            if (shown->isVisible())
                fieldAfterWrongEntry << field->text();
        }
    });
    // exec returns Accepted after a right entry and Rejected after the third wrong one, so three
    // tries is the limit.
    QCOMPARE(prompt.exec(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(prompt.wrongEntries(), int(wrong));
    QCOMPARE(dialogs.asked().size(), wrong);
    for (const auto& asked : dialogs.asked())
        QCOMPARE(asked.text, u"Invalid Password!"_s);
    // After a wrong entry that is not the last the field is empty again, ready for the next.
    QCOMPARE(fieldAfterWrongEntry, QStringList(std::min<qsizetype>(wrong, 2), QString()));
}

void TestShellDialogs::passwordOkFollowsTheField() {
    ScriptedDialogs dialogs;
    // The check always fails here. Only the OK button is under test: it is enabled exactly while
    // the field holds text.
    TFrmPassword prompt([](const QString&) { return false; }, dialogs);
    auto* ok = child<QPushButton>(&prompt, u"OKButton"_s);
    auto* field = child<QLineEdit>(&prompt, u"PasswordEdit"_s);
    QVERIFY(!ok->isEnabled());
    QVERIFY(ok->isDefault());
    QTest::keyClicks(field, u"a"_s);
    QVERIFY(ok->isEnabled());
    QTest::keyClick(field, Qt::Key_Backspace);
    QVERIFY(!ok->isEnabled());
}

void TestShellDialogs::passwordCancel_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << u"button"_s;
    QTest::newRow("Esc") << u"escape"_s;
    QTest::newRow("close box") << u"close"_s;
}

void TestShellDialogs::passwordCancel() {
    QFETCH(QString, how);
    ScriptedDialogs dialogs;
    bool asked = false;
    TFrmPassword prompt(
        [&](const QString&) {
            asked = true;
            return true;
        },
        dialogs);
    whenModal<TFrmPassword>([&](TFrmPassword* shown) {
        QTest::keyClicks(child<QLineEdit>(shown, u"PasswordEdit"_s), secret);
        if (how == u"button")
            QTest::mouseClick(child<QPushButton>(shown, u"CancelButton"_s), Qt::LeftButton);
        else if (how == u"escape")
            QTest::keyClick(shown, Qt::Key_Escape);
        else
            shown->close();
    });
    QCOMPARE(prompt.exec(), int(QDialog::Rejected));
    // Cancel, Esc and the close box all reject without checking the password, even though the
    // right one was typed.
    QVERIFY(!asked);
}

namespace {
// A store with every start-up default written, as the main window leaves it.
struct LoadedStore {
    TempHome home;
    SettingsStore store{home.settingsPath()};
    // Configuration::load writes the start-up defaults into the store. Among them, tips are shown
    // at start-up, which is why tipCloseRemembers expects the box to begin checked.
    LoadedStore() {
        Configuration config;
        config.load(store, home.folders());
    }
};
} // namespace

void TestShellDialogs::tipsTable() {
    // Tip 1 is the welcome and tips 2 to 21 share one heading. Spot checks on tips 1, 6, 16 and 21
    // pin their exact wording.
    QCOMPARE(Tips::TipCount, 21);
    QCOMPARE(Tips::tip(1).heading, u"Welcome to Quillory!"_s);
    for (int n = 2; n <= Tips::TipCount; ++n)
        QCOMPARE(Tips::tip(n).heading, u"Did you know..."_s);
    QVERIFY(Tips::tip(1).text.contains(u"If you don't like \"Tip of the Day\" windows"_s));
    // Tip 6 keeps its line breaks and its indented items, and its last line ends in a space. It is
    // compared line by line.
    QCOMPARE(Tips::tip(6).text.split(u'\n'),
             (QStringList{
                 u"Have you tried the Launcher at the Stuff menu? You can schedule all your programs with "
                 u"it. For example:"_s,
                 u"   -Run the anti-virus program every month."_s,
                 u"   -Update the anti-virus database every week."_s,
                 u"   -Run the IRC client when connect to internet."_s,
                 u"   -Run the TV software every day at 20.00 for news."_s, u"And so on... "_s}));
    QVERIFY(Tips::tip(16).text.startsWith(
        u"You can backup your current Quillory data files with Backup & Restore "_s));
    QVERIFY(Tips::tip(21).text.endsWith(u"Check for New Version at the Help menu.."_s));
}

void TestShellDialogs::tipContinuesAfterTheLastShown_data() {
    QTest::addColumn<int>("tipNo");
    QTest::addColumn<int>("shown");
    // TipNo holds the last tip shown, and the dialog opens on the next one. A stored 21, or any
    // value above the count such as 40, starts again at 1, and 0 on a first start gives tip 1.
    QTest::newRow("first start") << 0 << 1;
    QTest::newRow("after tip 5") << 5 << 6;
    QTest::newRow("after tip 20") << 20 << 21;
    QTest::newRow("after the last") << 21 << 1;
    QTest::newRow("out of range") << 40 << 1;
}

void TestShellDialogs::tipContinuesAfterTheLastShown() {
    QFETCH(int, tipNo);
    QFETCH(int, shown);
    LoadedStore s;
    s.store.write(Settings::TipNo, tipNo);
    TFrmTips tips(s.store);
    QCOMPARE(tips.windowTitle(), u"Quillory Tip of the Day"_s);
    QCOMPARE(HelpViewer::helpTopic(&tips), 1);
    QCOMPARE(tips.tipNumber(), shown);
    QCOMPARE(child<QLabel>(&tips, u"HeadingLabel"_s)->text(), Tips::tip(shown).heading);
    QVERIFY(child<QLabel>(&tips, u"HeadingLabel"_s)->font().bold());
    QCOMPARE(child<QLabel>(&tips, u"TipLabel"_s)->text(), Tips::tip(shown).text);
    QCOMPARE(child<QLabel>(&tips, u"CounterLabel"_s)->text(), u"Tip %1/21"_s.arg(shown));

    // Next Tip walks on and wraps after 21.
    auto* next = child<QPushButton>(&tips, u"NextTipButton"_s);
    int expected = shown;
    // 22 clicks from any start pass 21 once, so every row covers the wrap. From 6 the clicks run 7
    // to 21, then 1, then 2 to 7, ending on 7.
    for (int i = 0; i < 22; ++i) {
        QTest::mouseClick(next, Qt::LeftButton);
        expected = expected == 21 ? 1 : expected + 1;
        QCOMPARE(child<QLabel>(&tips, u"CounterLabel"_s)->text(), u"Tip %1/21"_s.arg(expected));
        QCOMPARE(child<QLabel>(&tips, u"TipLabel"_s)->text(), Tips::tip(expected).text);
    }
}

void TestShellDialogs::tipCloseRemembers_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("keepShowing");
    QTest::newRow("Close, box cleared") << u"button"_s << false;
    QTest::newRow("Esc, box kept") << u"escape"_s << true;
    QTest::newRow("close box, box cleared") << u"close"_s << false;
}

void TestShellDialogs::tipCloseRemembers() {
    QFETCH(QString, how);
    QFETCH(bool, keepShowing);
    LoadedStore s;
    // TipNo 20 opens on tip 21. Two Next Tip clicks move to 1 and then 2, so 2 is the number
    // stored on close and 3 is shown next time.
    s.store.write(Settings::TipNo, 20);
    {
        TFrmTips tips(s.store);
        auto* box = child<QCheckBox>(&tips, u"ShowTipsCheckBox"_s);
        QCOMPARE(box->text(), u"Show Tips at Startup"_s);
        QVERIFY(box->isChecked());
        whenModal<TFrmTips>([&](TFrmTips* shown) {
            QTest::mouseClick(child<QPushButton>(shown, u"NextTipButton"_s), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(shown, u"NextTipButton"_s), Qt::LeftButton);
            // The box starts checked, so one click clears it for the rows that expect tips off.
            if (!keepShowing)
                QTest::mouseClick(box, Qt::LeftButton);
            if (how == u"button")
                QTest::mouseClick(child<QPushButton>(shown, u"CloseButton"_s), Qt::LeftButton);
            else if (how == u"escape")
                QTest::keyClick(shown, Qt::Key_Escape);
            else
                shown->close();
        });
        tips.exec();
    }
    // Each of the three ways of closing stores the tip shown last and the box as it was left.
    QCOMPARE(s.store.read(Settings::TipNo), 2);
    QCOMPARE(s.store.read(Settings::ShowTipsAtStartup), keepShowing);

    // The next opening continues with the tip after the one shown last, box as left.
    TFrmTips again(s.store);
    QCOMPARE(again.tipNumber(), 3);
    QCOMPARE(child<QCheckBox>(&again, u"ShowTipsCheckBox"_s)->isChecked(), keepShowing);
}

void TestShellDialogs::aboutTexts() {
    DesktopShell shell;
    TFrmAbout about(shell, QUrl(u"http://www.quillory.example/quillory/"_s), u"author@quillory.example"_s,
                    [](int) {});
    QCOMPARE(about.windowTitle(), u"About Quillory"_s);
    QCOMPARE(HelpViewer::helpTopic(&about), 1);
    QCOMPARE(child<QLabel>(&about, u"NameLabel"_s)->text(), u"Quillory"_s);
    QVERIFY(child<QLabel>(&about, u"NameLabel"_s)->font().bold());
    QCOMPARE(child<QLabel>(&about, u"VersionLabel"_s)->text(), u"(Version 1.0 - 10.30.2001)"_s);
    QCOMPARE(child<QLabel>(&about, u"CreditLabel"_s)->text(), TFrmAbout::creditLine());
    QCOMPARE(child<QLabel>(&about, u"HomePageLink"_s)->text(),
             u"Quillory Home Page:\nhttp://www.quillory.example/quillory/"_s);
    QCOMPARE(child<QLabel>(&about, u"ContactAuthorLink"_s)->text(),
             u"Contact Author:\nauthor@quillory.example"_s);
}

void TestShellDialogs::aboutLinks() {
    DesktopShell shell;
    UrlRecorder browser(u"http"_s);
    UrlRecorder mail(u"mailto"_s);
    QList<int> topics;
    const QUrl home(u"http://127.0.0.1:8123/quillory/"_s);
    // Collects every help topic the box asks for, so the test can tell which click wants help
    // instead of a URL.
    TFrmAbout about(shell, home, u"author@quillory.example"_s, [&](int topic) { topics << topic; });

    whenModal<TFrmAbout>([&](TFrmAbout* shown) {
        QTest::mouseClick(child<QPushButton>(shown, u"HomePageButton"_s), Qt::LeftButton);
        QTest::mouseClick(child<QLabel>(shown, u"HomePageLink"_s), Qt::LeftButton);
        QTest::mouseClick(child<QLabel>(shown, u"ContactAuthorLink"_s), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(shown, u"AuthorButton"_s), Qt::LeftButton);
        QVERIFY(shown->isVisible()); // none of them closes the box
        QTest::mouseClick(child<QPushButton>(shown, u"CloseButton"_s), Qt::LeftButton);
    });
    about.exec();
    // HomePageButton and HomePageLink both open the home page, and ContactAuthorLink opens a
    // mailto URL built from the address. AuthorButton asks for help topic 5.
    QCOMPARE(browser.opened, (QList<QUrl>{home, home}));
    QCOMPARE(mail.opened, QList<QUrl>{QUrl(u"mailto:author@quillory.example"_s)});
    QCOMPARE(topics, QList<int>{5});
}

void TestShellDialogs::suggestedName_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    // Only an extension of exactly three characters after the last dot is dropped, digits
    // included. .exe, .mp3, .txt and .ogg go, while .m3u8, .gz and .c stay, so x.tar.gz keeps its
    // whole name.
    QTest::newRow("program") << u"/opt/tools/Editor.exe"_s << u"Editor"_s;
    QTest::newRow("four-letter extension") << u"/music/list.m3u8"_s << u"list.m3u8"_s;
    QTest::newRow("three characters, one a digit") << u"/music/rock.mp3"_s << u"rock"_s;
    QTest::newRow("two-letter extension") << u"/src/x.tar.gz"_s << u"x.tar.gz"_s;
    QTest::newRow("no extension") << u"/usr/bin/quillory"_s << u"quillory"_s;
    QTest::newRow("short name") << u"/a/b.c"_s << u"b.c"_s;
    QTest::newRow("no folder") << u"notes.txt"_s << u"notes"_s;
    QTest::newRow("blank in the name") << u"/home/me/My Song.ogg"_s << u"My Song"_s;
}

void TestShellDialogs::suggestedName() {
    QFETCH(QString, file);
    QFETCH(QString, name);
    QCOMPARE(TFrmAddShortcut::suggestedName(file), name);

    // The dialog suggests the same while the file name is typed.
    ScriptedDialogs dialogs;
    TFrmAddShortcut add(dialogs);
    // Typing the path character by character leaves the name field holding the suggestion.
    QTest::keyClicks(child<QLineEdit>(&add, u"FileNameEdit"_s), file);
    QCOMPARE(add.shortcutName(), name);
}

void TestShellDialogs::addShortcutEnabling() {
    ScriptedDialogs dialogs;
    TFrmAddShortcut add(dialogs);
    QCOMPARE(add.windowTitle(), u"Add Shortcut...."_s);
    QCOMPARE(HelpViewer::helpTopic(&add), 14);
    auto* button = child<QPushButton>(&add, u"AddShortcutButton"_s);
    auto* file = child<QLineEdit>(&add, u"FileNameEdit"_s);
    auto* name = child<QLineEdit>(&add, u"ShortcutNameEdit"_s);
    QVERIFY(!button->isEnabled());
    QVERIFY(button->isDefault());
    // The button needs both fields to be non-empty. Typing a file also fills the name, so the
    // button turns on here.
    QTest::keyClicks(file, u"/opt/tools/Editor.exe"_s);
    QVERIFY(button->isEnabled());
    name->clear();
    QVERIFY(!button->isEnabled());
    QTest::keyClicks(name, u"My editor"_s);
    QVERIFY(button->isEnabled());
    file->clear();
    QVERIFY(!button->isEnabled());
    QCOMPARE(add.shortcutName(), QString()); // an empty file suggests an empty name

    whenModal<TFrmAddShortcut>([&](TFrmAddShortcut*) {
        // Typing the file suggests quillory into the name field, and " 2" is added to it. Return
        // then accepts through the default button.
        QTest::keyClicks(file, u"/usr/bin/quillory"_s);
        QTest::keyClicks(name, u" 2"_s);
        QTest::keyClick(name, Qt::Key_Return);
    });
    QCOMPARE(add.exec(), int(QDialog::Accepted));
    QCOMPARE(add.fileName(), u"/usr/bin/quillory"_s);
    QCOMPARE(add.shortcutName(), u"quillory 2"_s);
}

void TestShellDialogs::addShortcutBrowse() {
    ScriptedDialogs dialogs;
    // Answers are used in order, one for each Browse click. The empty second answer stands for a
    // cancelled file dialog.
    dialogs.answerOpenFile(u"/opt/tools/Editor.exe"_s);
    dialogs.answerOpenFile(QString()); // cancelled: the field keeps its file
    TFrmAddShortcut add(dialogs);
    auto* browse = child<QToolButton>(&add, u"BrowseButton"_s);
    QCOMPARE(browse->toolTip(), u"Browse"_s);
    QTest::mouseClick(browse, Qt::LeftButton);
    QCOMPARE(add.fileName(), u"/opt/tools/Editor.exe"_s);
    QCOMPARE(add.shortcutName(), u"Editor"_s);
    QTest::mouseClick(browse, Qt::LeftButton);
    QCOMPARE(add.fileName(), u"/opt/tools/Editor.exe"_s);
    // Both clicks asked for a file, each time with the title "Browse...".
    QCOMPARE(dialogs.asked().size(), 2);
    QCOMPARE(dialogs.asked().first().title, u"Browse..."_s);
}

void TestShellDialogs::addShortcutCancelled() {
    ScriptedDialogs dialogs;
    TFrmAddShortcut add(dialogs);
    whenModal<TFrmAddShortcut>([&](TFrmAddShortcut* shown) {
        QTest::keyClicks(child<QLineEdit>(shown, u"FileNameEdit"_s), u"/opt/tools/Editor.exe"_s);
        // Esc rejects the dialog even when a file has been typed.
        QTest::keyClick(shown, Qt::Key_Escape);
    });
    QCOMPARE(add.exec(), int(QDialog::Rejected));
}

// No minimize or maximize buttons on a dialog, whether or not it has a parent window.
void TestShellDialogs::dialogsAreDialogsToTheWindowManager() {
    TempHome home;
    SettingsStore store(home.settingsPath());
    // Only the settings the tips read are written; this store is not loaded with defaults the way
    // LoadedStore is.
    store.write(Settings::ShowTipsAtStartup, true);
    store.write(Settings::TipNo, 0);
    DesktopShell shell;
    const auto check = [](const QWidget* dialog) {
        const Qt::WindowFlags flags = dialog->windowFlags();
        // The window type must be exactly Dialog. CustomizeWindowHint stops the default title-bar
        // buttons, so only the close button listed here appears.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    };
    TFrmTips tips(store);
    check(&tips);
    TFrmAbout about(shell, QUrl(u"http://www.quillory.example/quillory/"_s), u"a@quillory.example"_s,
                    [](int) {});
    check(&about);

    bool boxChecked = false;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        check(box);
        boxChecked = true;
        box->button(QMessageBox::Ok)->click();
    });
    // warn with a null parent is the case of a box without a parent window. whenModal checks its
    // flags and presses OK so that warn returns.
    WidgetDialogs().warn(nullptr, u"Quillory"_s, u"A message without a parent window"_s);
    QVERIFY(boxChecked);
}

QTEST_MAIN(TestShellDialogs)
#include "tst_shell_dialogs.moc"
