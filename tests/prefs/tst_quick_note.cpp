/*
 * Tests the Quick Note child window: that the registry built from prefsWindows() lists it, that
 * its memo text reaches the layout file's TFrmQuickNote.QuickNoteMemo_Lines section when it closes
 * and comes back after a restart, and that it answers a deactivation request by saving and
 * closing. QuickNoteApp opens the window the way the host does, closes it and waits for deletion,
 * and reads the layout file again from disk. Each test builds its own QuickNoteApp, so windows and
 * files are not shared between tests.
 */
#include "child_window_fixture.h"
#include "core/settings_names.h"
#include "prefs/frm_quick_note.h"
#include "prefs/prefs_windows.h"
#include "widgets/child_window_registry.h"
#include "widgets/placement_storage.h"

#include <QPlainTextEdit>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {
// Within this section, Count holds the number of memo lines and Item0, Item1 and so on hold one
// line each, numbered from zero.
const QString linesSection = u"TFrmQuickNote.QuickNoteMemo_Lines"_s;

// Quick Note as the host opens it: built, its stored values back, shown in the MDI area.
struct QuickNoteApp : ChildWindowFixture {
    // A QPointer becomes null when the window deletes itself. close() and the tests check for
    // that, and the destructor then deletes nothing.
    QPointer<TFrmQuickNote> note;

    ~QuickNoteApp() { delete note; }

    // Stored values are restored through placement().restore() before host() puts the window in
    // the MDI area. Each call builds a new window.
    TFrmQuickNote& open() {
        note = new TFrmQuickNote(context);
        note->placement().restore();
        host(note);
        return *note;
    }
    void close() {
        note->closeWindow();
        // QTRY_VERIFY keeps processing events until the check passes, so a deletion that happens
        // later through the event loop is still seen.
        QTRY_VERIFY(note.isNull());
    }
    // The program starts again: the layout file is read afresh from disk.
    void restart() { layout = LayoutIni(home.folders().layoutIniPath()); }
    // A separate LayoutIni read from the file, so the checks see what reached the disk and not the
    // fixture's in-memory layout.
    LayoutIni onDisk() const { return LayoutIni(home.folders().layoutIniPath()); }
};
} // namespace

class TestQuickNote : public QObject {
    Q_OBJECT
private slots:
    // The class must be available, the action QuickNoteEvent must map to it, and its entry must
    // carry help topic 12.
    void registeredWithTheProgram() {
        ChildWindowRegistry registry(prefsWindows());
        QVERIFY(registry.isAvailable(TFrmQuickNote::className()));
        QCOMPARE(registry.classOfAction(u"QuickNoteEvent"_s), TFrmQuickNote::className());
        QCOMPARE(registry.find(TFrmQuickNote::className())->helpTopic, 12);
    }

    // Each row's count is the number of pieces the text splits into at '\n'. For example,
    // "\n\nmiddle\n\n" has four newlines and so five lines, four of them empty.
    void linesSurviveARestart_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("three lines") << u"first\nsecond\nthird"_s << 3;
        QTest::newRow("blanks around") << u"  indented\ntrailing   \n \t "_s << 3;
        QTest::newRow("quotes") << u"\"quoted\"\n'single'\n\"open"_s << 3;
        // Text that ini syntax treats specially, such as a leading ';', a bracketed line or a
        // leading '=', must be stored and read back verbatim.
        QTest::newRow("equals and semicolon") << u"a = b\n; not a comment\n[not a section]\n=x"_s << 4;
        QTest::newRow("empty lines kept") << u"\n\nmiddle\n\n"_s << 5;
        QTest::newRow("backslashes and unicode") << u"C:\\Temp\\n\\\nÁrvíztűrő tükörfúrógép"_s << 2;
    }
    void linesSurviveARestart() {
        QFETCH(QString, text);
        QFETCH(int, count);
        QuickNoteApp app;
        app.open().memo()->setPlainText(text);
        app.close();

        const LayoutIni written = app.onDisk();
        QCOMPARE(written.intValue(linesSection, u"Count"_s, -1), count);
        // The same split as the data rows, so lines.at(i) is the expected value of Item<i>.
        const QStringList lines = text.split(u'\n');
        for (int i = 0; i < count; ++i)
            QCOMPARE(written.value(linesSection, u"Item%1"_s.arg(i)), lines.at(i));

        // The layout is reread from disk, so the reopened memo is filled only from what close()
        // wrote.
        app.restart();
        QCOMPARE(app.open().memo()->toPlainText(), text);
    }

    // After four lines are saved, clearing the note must leave no key in the section at all, so no
    // stale Item1 to Item3 remain.
    void clearedNoteLeavesTheSectionEmpty() {
        QuickNoteApp app;
        app.open().memo()->setPlainText(u"one\ntwo\nthree\nfour"_s);
        app.close();
        app.open().memo()->clear();
        app.close();
        QVERIFY(app.onDisk().keys(linesSection).isEmpty());
        app.restart();
        QCOMPARE(app.open().memo()->toPlainText(), QString());
    }

    // The backup asks the window to close: its text is on disk by the time it answers 2.
    void closeRequestSavesFirst() {
        QuickNoteApp app;
        TFrmQuickNote& note = app.open();
        // The request flag starts Idle, so the first poll must leave the window open.
        QCOMPARE(app.settings->read(Settings::QuickNoteDeactivation), int(Settings::DeactivationIdle));
        note.memo()->setPlainText(u"  keep me \""_s);
        note.pollDeactivation();
        QVERIFY(!app.note.isNull()); // nothing asked yet
        app.settings->write(Settings::QuickNoteDeactivation, Settings::DeactivationRequested);
        note.pollDeactivation();
        QCOMPARE(app.settings->read(Settings::QuickNoteDeactivation), int(Settings::DeactivationDone));
        // Leading and trailing blanks and the lone quote survive, and the text is on disk before
        // the window is gone.
        QCOMPARE(app.onDisk().value(linesSection, u"Item0"_s), u"  keep me \""_s);
        QTRY_VERIFY(app.note.isNull());
    }

    // The poll runs on its own timer from the window's creation.
    void pollTimerAnswers() {
        // pollDeactivation is never called here: the window's own timer must find the request, and
        // QTRY_VERIFY waits for it.
        QuickNoteApp app;
        app.open();
        app.settings->write(Settings::QuickNoteDeactivation, Settings::DeactivationRequested);
        QTRY_VERIFY(app.note.isNull());
        QCOMPARE(app.settings->read(Settings::QuickNoteDeactivation), int(Settings::DeactivationDone));
    }
};

QTEST_MAIN(TestQuickNote)
#include "tst_quick_note.moc"
