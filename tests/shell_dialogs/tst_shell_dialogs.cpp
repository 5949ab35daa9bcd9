#include "app/frm_about.h"
#include "app/frm_add_shortcut.h"
#include "app/frm_password.h"
#include "modal_driver.h"
#include "platform/help_viewer.h"
#include "platform/shell.h"
#include "scripted_dialogs.h"
#include "url_recorder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

// The password prompt, the About box and the add-shortcut dialog as real widgets, driven the
// way a user drives them while they run modally.
class TestShellDialogs : public QObject {
    Q_OBJECT
private slots:
    void passwordEntries_data();
    void passwordEntries();
    void passwordOkFollowsTheField();
    void passwordCancel_data();
    void passwordCancel();

    void aboutTexts();
    void aboutLinks();

    void suggestedName_data();
    void suggestedName();
    void addShortcutEnabling();
    void addShortcutBrowse();
    void addShortcutCancelled();
};

namespace {
const QString secret = u"Secret1"_s;

template <typename W> W* child(QWidget* parent, const QString& name) {
    auto* widget = parent->findChild<W*>(name);
    if (!widget)
        qFatal("no child %s", qPrintable(name));
    return widget;
}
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
    const qsizetype wrong = accepted ? entries.size() - 1 : entries.size();
    for (qsizetype i = 0; i < wrong; ++i)
        dialogs.expectWarn();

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
            if (shown->isVisible())
                fieldAfterWrongEntry << field->text();
        }
    });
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
    QVERIFY(!asked);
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
    QCOMPARE(browser.opened, (QList<QUrl>{home, home}));
    QCOMPARE(mail.opened, QList<QUrl>{QUrl(u"mailto:author@quillory.example"_s)});
    QCOMPARE(topics, QList<int>{5});
}

void TestShellDialogs::suggestedName_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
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
    QCOMPARE(dialogs.asked().size(), 2);
    QCOMPARE(dialogs.asked().first().title, u"Browse..."_s);
}

void TestShellDialogs::addShortcutCancelled() {
    ScriptedDialogs dialogs;
    TFrmAddShortcut add(dialogs);
    whenModal<TFrmAddShortcut>([&](TFrmAddShortcut* shown) {
        QTest::keyClicks(child<QLineEdit>(shown, u"FileNameEdit"_s), u"/opt/tools/Editor.exe"_s);
        QTest::keyClick(shown, Qt::Key_Escape);
    });
    QCOMPARE(add.exec(), int(QDialog::Rejected));
}

QTEST_MAIN(TestShellDialogs)
#include "tst_shell_dialogs.moc"
