/*
 * Tests the autostart entry written by Autostart. Each data row puts a stub program in a folder
 * whose name is hard to write into a desktop file, writes the entry, checks it with
 * desktop-file-validate and runs it through gio launch. The stub writes its own path and
 * QUILLORY_HOME into a marker file, which shows that the Exec line survived quoting and carried
 * the home along. Other cases cover removing the entry and a path the entry cannot hold. Every
 * test runs inside its own TempHome.
 */
#include "file_contents.h"
#include "core/app_error.h"
#include "core/autostart.h"
#include "temp_home.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

// The autostart entry, checked the way a desktop reads it: validated by desktop-file-validate
// and started by GLib's launcher (gio launch), which GNOME's session uses for autostart entries.
class TestAutostart : public QObject {
    Q_OBJECT
private slots:
    void entryStartsTheProgram_data();
    void entryStartsTheProgram();
    void removeDeletesTheEntry();
    void unusablePathWritesNothing();
};

void TestAutostart::entryStartsTheProgram_data() {
    QTest::addColumn<QString>("folderName");
    // The QUILLORY_HOME the program was started with; the entry starts it with the same.
    QTest::addColumn<QString>("homeName");
    QTest::newRow("plain") << u"bin"_s << QString();
    QTest::newRow("plain, own home") << u"bin"_s << u"data"_s;
    QTest::newRow("blanks") << u"My Programs"_s << u"My Data"_s;
    // Dollar signs, quotes, backticks, backslashes and the %f field code must all reach the
    // program literally, with no expansion by a shell or by the launcher.
    QTest::newRow("shell characters") << u"a$HOME 'q' `x` \"y\" back\\slash"_s << u"h $PATH %f `x` \\"_s;
    QTest::newRow("non-ASCII") << u"Programme Übersicht"_s << u"Daten Übersicht"_s;
}

void TestAutostart::entryStartsTheProgram() {
    QFETCH(QString, folderName);
    QFETCH(QString, homeName);
    TempHome home;
    QVERIFY(!Autostart::exists());
    QCOMPARE(Autostart::entryPath(), home.root() + u"/config/autostart/quillory.desktop"_s);

    const QString folder = home.root() + u'/' + folderName;
    QVERIFY(QDir().mkpath(folder));
    const QString program = folder + u"/quillory"_s;
    const QString marker = home.root() + u"/started"_s;
    // The stub writes to a .part file and then renames it, so the marker only appears complete and
    // the wait below never reads a half-written line.
    writeScript(program, "#!/bin/sh\nprintf '%s|%s\\n' \"$0\" \"$QUILLORY_HOME\" > \"$MARKER.part\" && "
                         "mv \"$MARKER.part\" \"$MARKER\"\n");
    // An empty home name means no QUILLORY_HOME, and the stub then prints nothing after the bar.
    const QString quilloryHome = homeName.isEmpty() ? QString() : home.root() + u'/' + homeName;

    Autostart::write(program, quilloryHome);
    QVERIFY(Autostart::exists());

    QProcess validate;
    validate.start(u"desktop-file-validate"_s, {Autostart::entryPath()});
    QVERIFY(validate.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(validate.readAll()), QString());
    QCOMPARE(validate.exitCode(), 0);

    QProcess launcher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"MARKER"_s, marker);
    // The variable is removed from the launcher's environment, so any home the stub prints must
    // come from the entry itself.
    env.remove(u"QUILLORY_HOME"_s);
    launcher.setProcessEnvironment(env);
    launcher.start(u"gio"_s, {u"launch"_s, Autostart::entryPath()});
    QVERIFY(launcher.waitForFinished(30000));
    QCOMPARE(launcher.exitCode(), 0);
    // gio can return before the program has run, so the marker is polled for up to 20 s.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 20000);
    QCOMPARE(readText(marker).trimmed(), program + u'|' + quilloryHome);
    QVERIFY(readText(Autostart::entryPath()).contains(u"\nIcon=quillory\n"_s));
}

void TestAutostart::removeDeletesTheEntry() {
    TempHome home;
    // Removing when there is no entry must not throw.
    Autostart::remove(); // no entry: nothing to do
    Autostart::write(u"/usr/bin/quillory"_s);
    QVERIFY(Autostart::exists());
    Autostart::remove();
    QVERIFY(!Autostart::exists());
}

void TestAutostart::unusablePathWritesNothing() {
    TempHome home;
    // A newline in the path cannot fit into one Exec line, so write throws AppError and no file is
    // left behind.
    QVERIFY_THROWS_EXCEPTION(AppError, Autostart::write(u"/tmp/line\nbreak/quillory"_s));
    QVERIFY(!Autostart::exists());
}

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
