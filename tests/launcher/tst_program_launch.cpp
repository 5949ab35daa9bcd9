/*
 * Tests ProgramLaunch against a recording Shell and a real SoundPlayer. launch plays the event's
 * sound when it is on, then either starts the path as a program or hands it to the desktop to
 * open. It returns launch and sound errors as text in an Outcome. start is the launching step
 * alone and returns an error line, or an empty string on success. One test uses DesktopShell to
 * run a real script.
 */
#include "core/shell.h"
#include "file_contents.h"
#include "core/sound_player.h"
#include "launcher/program_launch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
// A sound file kept with the sources, located through the build's source-folder macro.
const QString goodSound = QStringLiteral(QUILLORY_SOURCE_DIR "/resources/sounds/Launcher.wav");

// The desktop seam, recording what it was asked to do and which sound had been started by
// then (the sound comes first).
struct RecordingShell final : Shell {
    // sounds is held by reference, so the player must outlive the shell; each test declares it
    // first.
    explicit RecordingShell(SoundPlayer& player)
        : sounds(player) {}
    SoundPlayer& sounds;
    QStringList calls;
    QString soundAtCall;
    bool answer = true;

    bool openFile(const QString& path, const QString& workingDir) override {
        return record(u"open "_s + path + u" in "_s + workingDir);
    }
    bool openUrl(const QUrl& url) override { return record(u"address "_s + url.toString()); }
    bool startProgram(const QString& program, const QStringList& arguments, const QString& workingDir) override {
        return record(u"start "_s + program + u" ["_s + arguments.join(u',') + u"] in "_s + workingDir);
    }
    // Every seam call passes through here. The call is recorded as text together with the sound
    // the player held at that moment, and answer is returned, so setting it to false makes every
    // call fail.
    bool record(const QString& call) {
        calls.append(call);
        soundAtCall = sounds.currentFile();
        return answer;
    }
};

} // namespace

// Launching an event's program: the sound first, then the program started directly or the
// document opened by the desktop; what fails is told to the caller, never shown.
class TestProgramLaunch : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void aRealProgramRunsInItsFolderWithoutAShell() {
        // A name a command interpreter would split into two commands and expand.
        const QString folder = path(u"my tools"_s);
        // The ';' and '$HOME' would make a command line run a second command; the test checks the
        // script runs as one file.
        const QString script = folder + u"/back up; touch pwned $HOME"_s;
        // The script writes its working folder and argument count to a temporary file and renames
        // it, so marker.txt only appears complete.
        writeScript(script, "#!/bin/sh\n"
                            "{ pwd; echo \"args=$#\"; } > marker.tmp && mv marker.tmp marker.txt\n");
        DesktopShell shell;
        QVERIFY(ProgramLaunch::start(u"Backup"_s, script, shell).isEmpty());
        const QString marker = folder + u"/marker.txt"_s;
        // The start does not wait for the script, so the marker is polled for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
        const QStringList lines = readText(marker).split(u'\n', Qt::SkipEmptyParts);
        // Compared with the folder's canonical path. "args=0" shows the script received no
        // arguments.
        QCOMPARE(lines.value(0), QDir(folder).canonicalPath());
        QCOMPARE(lines.value(1), u"args=0"_s);
        QVERIFY(!QFile::exists(folder + u"/pwned"_s));
        QVERIFY(!QFile::exists(QDir::current().filePath(u"pwned"_s)));
    }

    void whatIsStartedAndWhatIsOpened_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("call"); // %1: the temporary folder
        QTest::addColumn<QString>("error"); // part of the logged line; empty when none
        // An executable file is started directly in its own folder, while a file without the
        // execute bit, even a script, is opened. A folder is opened with itself as working folder,
        // an address goes to openUrl, and a missing or empty path gives an error and no call.
        QTest::newRow("executable: started, no arguments, in its folder")
            << u"%1/tool"_s << u"start %1/tool [] in %1"_s << QString();
        QTest::newRow("document: the desktop's handler") << u"%1/letter.odt"_s << u"open %1/letter.odt in %1"_s
                                                         << QString();
        QTest::newRow("script without the execute bit is a document")
            << u"%1/notes.sh"_s << u"open %1/notes.sh in %1"_s << QString();
        QTest::newRow("folder: the desktop's handler") << u"%1/folder"_s << u"open %1/folder in %1/folder"_s
                                                       << QString();
        QTest::newRow("web address") << u"https://www.example.org/page?a=1"_s
                                     << u"address https://www.example.org/page?a=1"_s << QString();
        QTest::newRow("missing file: nothing started")
            << u"%1/gone.exe"_s << QString() << u"Launcher event 'E': '%1/gone.exe' does not exist."_s;
        QTest::newRow("empty program") << QString() << QString()
                                       << u"Launcher event 'E': '' names no program to launch."_s;
    }
    void whatIsStartedAndWhatIsOpened() {
        QFETCH(QString, program);
        QFETCH(QString, call);
        QFETCH(QString, error);
        QVERIFY(QDir().mkpath(path(u"folder"_s)));
        // tool and notes.sh get the same content but through different helpers. By the row names,
        // the execute bit alone decides that tool is started and notes.sh opened.
        writeScript(path(u"tool"_s), "#!/bin/sh\n");
        writeFile(path(u"letter.odt"_s), "PK");
        writeFile(path(u"notes.sh"_s), "#!/bin/sh\n");
        const QString root = m_dir.path();
        SoundPlayer sounds;
        RecordingShell shell(sounds);
        const ProgramLaunch::Outcome outcome =
            ProgramLaunch::launch(u"E"_s, program.arg(root), {false, goodSound}, shell, sounds);
        QCOMPARE(shell.calls, call.isEmpty() ? QStringList{} : QStringList{call.arg(root)});
        QCOMPARE(outcome.launchError, error.arg(root));
        QVERIFY(outcome.soundError.isEmpty());
        QVERIFY(sounds.currentFile().isEmpty());
    }

    void aProgramThatCannotBeStartedIsReported() {
        writeScript(path(u"tool"_s), "#!/bin/sh\n");
        SoundPlayer sounds;
        RecordingShell shell(sounds);
        // The shell refusing the start turns into a "could not be started" line.
        shell.answer = false;
        QCOMPARE(ProgramLaunch::start(u"E"_s, path(u"tool"_s), shell),
                 u"Launcher event 'E': '"_s + path(u"tool"_s) + u"' could not be started."_s);
    }

    void theSoundComesFirst_data() {
        QTest::addColumn<bool>("soundOn");
        QTest::addColumn<QString>("soundFile");
        QTest::addColumn<QString>("soundAtLaunch");
        QTest::addColumn<bool>("soundFails");
        // soundAtLaunch is what the player held when the shell was called: the file when sound is
        // on, nothing when off. A missing file with sound off is never tried, so it gives no
        // error.
        QTest::newRow("sound on") << true << goodSound << goodSound << false;
        QTest::newRow("sound off") << false << goodSound << QString() << false;
        QTest::newRow("sound off, file missing") << false << u"/nonexistent/Launcher.wav"_s << QString() << false;
        // A sound that cannot be played is reported, and the program starts all the same.
        QTest::newRow("sound file missing") << true << u"/nonexistent/Launcher.wav"_s << QString() << true;
    }
    void theSoundComesFirst() {
        QFETCH(bool, soundOn);
        QFETCH(QString, soundFile);
        QFETCH(QString, soundAtLaunch);
        QFETCH(bool, soundFails);
        writeScript(path(u"tool"_s), "#!/bin/sh\n");
        SoundPlayer sounds;
        RecordingShell shell(sounds);
        const ProgramLaunch::Outcome outcome =
            ProgramLaunch::launch(u"E"_s, path(u"tool"_s), {soundOn, soundFile}, shell, sounds);
        // The program is started exactly once in every row, including the one where the sound
        // fails.
        QCOMPARE(shell.calls.size(), 1);
        QCOMPARE(shell.soundAtCall, soundAtLaunch);
        QVERIFY(outcome.launchError.isEmpty());
        QCOMPARE(outcome.soundError.isEmpty(), !soundFails);
        if (soundFails)
            QVERIFY2(outcome.soundError.contains(soundFile), qPrintable(outcome.soundError));
    }
};

QTEST_GUILESS_MAIN(TestProgramLaunch)
#include "tst_program_launch.moc"
