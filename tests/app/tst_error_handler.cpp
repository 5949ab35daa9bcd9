/*
 * Tests the error handler: which text it shows for a failure message, when it beeps, writes a log
 * line and asks whether to end the program, and how it behaves when the log cannot be written or
 * is readable by others. Most tests drive a handler directly, with a scripted dialog queue, a
 * fixed clock and a temporary home. SinkFixture instead installs the handler as the application's
 * error sink, so that exceptions thrown in timer slots and by the sound player reach it through
 * the event loop. NestingDialogs feeds a second failure into the handler while its question is
 * still open.
 */
#include "app/error_handler.h"
#include "app/quillory_application.h"
#include "core/app_error.h"
#include "core/sound_player.h"
#include "file_contents.h"
#include "file_modes.h"
#include "manual_clock.h"
#include "scripted_dialogs.h"
#include "temp_home.h"

#include <QFile>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
QStringList logLines(const AppFolders& folders) {
    // SkipEmptyParts drops the empty piece after the final newline, so each log entry counts as
    // exactly one line.
    return readText(folders.errorLogPath()).split(u'\n', Qt::SkipEmptyParts);
}

// The text shown for any message the handler does not replace; the tests compare it whole.
const QString explanation =
    u"An application error was occured. You can see the details on 'ErrorLog.txt'\n"
    u"Please send the file 'ErrorLog.txt' to help@quillory.test for the bug to be fixed."_s;

// The standard error stream, sent to a file while the object lives.
class StderrCapture {
public:
    explicit StderrCapture(const QString& path)
        : m_path(path)
        , m_saved(::dup(STDERR_FILENO)) {
        // Flushing before the redirect keeps output buffered earlier in the process out of the
        // capture file.
        std::fflush(stderr);
        // O_TRUNC empties a file left from an earlier capture at the same path, so text() returns
        // only what this capture wrote.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~StderrCapture() { restore(); }
    // Ends the capture and gives what was written.
    QString text() {
        // Restoring first also flushes stderr into the file, so the text read afterwards is
        // complete.
        restore();
        return readText(m_path);
    }

private:
    void restore() {
        // A value of -1 marks the capture as ended, so that text() followed by the destructor
        // restores the stream only once.
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QString m_path;
    int m_saved;
};

// A handler the application's error sink reaches, as main() connects them; the first failure
// it is to show is expected and answered No.
struct SinkFixture {
    TempHome home;
    // A fixed instant, so that every log line has a known timestamp prefix and can be compared
    // whole.
    ManualClock clock{QDateTime(QDate(2026, 12, 2), QTime(9, 0, 1))};
    ScriptedDialogs dialogs;
    ErrorHandler handler;

    SinkFixture()
        : handler(dialogs, clock, home.folders(), u"help@quillory.test"_s, [] {}) {
        // The lambda captures this, so the destructor clears the sink before the handler it points
        // to is destroyed.
        application()->setErrorSink([this](const QString& message) { handler.handle(message); });
        // Queued before anything fails: the warning for the first failure, then No to the
        // terminate question that follows it.
        dialogs.expectWarn();
        dialogs.answerNo();
    }
    ~SinkFixture() { application()->setErrorSink({}); }
    static QuilloryApplication* application() {
        return static_cast<QuilloryApplication*>(QCoreApplication::instance());
    }
};
} // namespace

class TestErrorHandler : public QObject {
    Q_OBJECT
private slots:
    void messages_data();
    void messages();
    void unwritableLogStillShowsTheMessage();
    void logIsPrivate_data();
    void logIsPrivate();
    void exceptionInTimerReachesHandler();
    void unplayableSoundReachesHandler();
    void repeatedFailureWhileAskingIsOnlyLogged();
};

void TestErrorHandler::messages_data() {
    // Each row gives the message handled, the answer to the terminate question, the expected
    // beeps, the first text shown, whether a log line and the question follow, and how many times
    // the terminate callback runs.
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("logged");
    QTest::addColumn<int>("terminated");
    QTest::newRow("corrupt archive") << u"The archive file appears to be corrupted"_s << false << 1
                                     << u"Invalid or corrupted file. Try to choose another."_s << false << 0;
    // Invalid input is the only row without a beep; like the corrupt archive row, it is shown in
    // replaced wording, not logged and not asked about.
    QTest::newRow("invalid input") << u"Invalid input value.  Use escape key to abandon changes"_s << false
                                   << 0 << u"Invalid input value. Try again."_s << false << 0;
    QTest::newRow("other, keep running")
        << u"Failed to set data for 'Call Task'"_s << false << 1 << explanation << true << 0;
    // Yes to the question is the only case that calls the terminate callback.
    QTest::newRow("other, terminate") << u"Disk full"_s << true << 1 << explanation << true << 1;
    // Only the exact texts are replaced.
    QTest::newRow("near miss") << u"The archive file appears to be corrupted."_s << false << 1 << explanation
                               << true << 0;
}

void TestErrorHandler::messages() {
    QFETCH(QString, message);
    QFETCH(bool, answerYes);
    QFETCH(int, beeps);
    QFETCH(QString, shown);
    QFETCH(bool, logged);
    QFETCH(int, terminated);
    TempHome home;
    ManualClock clock(QDateTime(QDate(2001, 10, 30), QTime(14, 5, 9)));
    ScriptedDialogs dialogs;
    int terminateCalls = 0;
    ErrorHandler handler(dialogs, clock, home.folders(), u"help@quillory.test"_s, [&] { ++terminateCalls; });

    dialogs.expectWarn();
    if (logged)
        answerYes ? dialogs.answerYes() : dialogs.answerNo();
    handler.handle(message);

    // The first text shown is the warning; for logged rows the last text is the question.
    QCOMPARE(dialogs.asked().first().text, shown);
    if (logged)
        QCOMPARE(dialogs.asked().last().text, u"Terminate Quillory?"_s);
    QCOMPARE(dialogs.beeps(), beeps);
    QCOMPARE(terminateCalls, terminated);
    // A logged line is the clock's time, written as month, day, year and then hours, minutes and
    // seconds, followed by the message unchanged.
    QCOMPARE(logLines(home.folders()),
             logged ? QStringList{u"10.30.2001 - 14:05:09: "_s + message} : QStringList{});
}

void TestErrorHandler::unwritableLogStillShowsTheMessage() {
    TempHome home;
    ManualClock clock;
    ScriptedDialogs dialogs;
    // A folder where the log file should be: it cannot be opened for appending.
    QVERIFY(QDir().mkpath(home.folders().errorLogPath()));
    ErrorHandler handler(dialogs, clock, home.folders(), u"help@quillory.test"_s, [] {});
    dialogs.expectWarn();
    dialogs.answerNo();
    // The capture starts after the handler is built, so the file holds only what handle() writes.
    StderrCapture capture(home.root() + u"/stderr"_s);
    handler.handle(u"boom"_s);
    const QString errorStream = capture.text();
    // Two dialogs appear: the warning with the log failure folded into it, and the question. The
    // log failure adds no third message.
    QCOMPARE(dialogs.asked().size(), 2);
    // The user sees the message itself, that the log failed, and where to send it.
    const QString shown = dialogs.asked().first().text;
    QVERIFY2(shown.startsWith(
                 u"An application error was occured:\nboom\n\nIt could not be written to the error log \""_s +
                 home.folders().errorLogPath() + u"\": "_s),
             qPrintable(shown));
    QVERIFY(shown.endsWith(u"\nPlease send this message to help@quillory.test for the bug to be fixed."_s));
    QCOMPARE(dialogs.asked().last().text, u"Terminate Quillory?"_s);
    // The message also goes to the error stream, which the desktop's journal keeps.
    QVERIFY2(errorStream.startsWith(u"Quillory: boom\n(The error log "_s + home.folders().errorLogPath()),
             qPrintable(errorStream));
}

void TestErrorHandler::logIsPrivate_data() {
    QTest::addColumn<bool>("earlierLog");
    QTest::newRow("new log") << false;
    QTest::newRow("earlier log readable by all") << true;
}

// The log quotes failures that may name the user's files and contacts: it is the user's alone.
void TestErrorHandler::logIsPrivate() {
    QFETCH(bool, earlierLog);
    // With a umask of 022 a new file would be readable by group and others, so a 0600 result shows
    // that the handler sets the mode itself.
    const UmaskScope usualUmask(022);
    TempHome home;
    const QString log = home.folders().errorLogPath();
    // The earlier line and its 0644 mode show that the handler appends to an existing log and
    // narrows its permissions, rather than writing a new file.
    if (earlierLog) {
        writeFile(log, "12.01.2026 - 08:00:00: earlier\n");
        QVERIFY(QFile::setPermissions(log, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                               QFile::ReadOther));
        QCOMPARE(permissionBits(log), 0644);
    }
    ManualClock clock;
    ScriptedDialogs dialogs;
    ErrorHandler handler(dialogs, clock, home.folders(), u"help@quillory.test"_s, [] {});
    dialogs.expectWarn();
    dialogs.answerNo();
    handler.handle(u"boom"_s);
    QCOMPARE(permissionBits(log), 0600);
    QCOMPARE(logLines(home.folders()).size(), earlierLog ? 2 : 1);
}

void TestErrorHandler::exceptionInTimerReachesHandler() {
    SinkFixture f;
    QTimer timer;
    timer.setSingleShot(true);
    // The exception leaves the slot during event dispatch; the application object must catch it
    // and pass its text to the sink.
    QObject::connect(&timer, &QTimer::timeout, [] { throw AppError(u"Timer failed: ÄÖÜ"_s); });
    timer.start(0);
    // QTRY_ polls, because the zero-length timer fires only once the event loop runs inside the
    // wait. The non-ASCII text checks that the log keeps the message's characters.
    QTRY_COMPARE(logLines(f.home.folders()), QStringList{u"12.02.2026 - 09:00:01: Timer failed: ÄÖÜ"_s});
    // A second line is appended, not written over the first.
    QTimer::singleShot(0, [] { throw std::runtime_error("second"); });
    // The fixture's queued answers were used up by the first failure, so the second failure needs
    // its own.
    f.dialogs.expectWarn();
    f.dialogs.answerNo();
    QTRY_COMPARE(logLines(f.home.folders()).size(), 2);
    QCOMPARE(logLines(f.home.folders()).last(), u"12.02.2026 - 09:00:01: second"_s);
}

void TestErrorHandler::unplayableSoundReachesHandler() {
    SinkFixture f;
    SoundPlayer sounds;
    const QString missing = f.home.folders().soundPath(u"Birthday.wav"_s);
    bool afterPlay = false;
    // play() is called from inside an event, so that its failure leaves through the event loop to
    // the sink.
    QTimer::singleShot(0, [&] {
        sounds.play(missing);
        afterPlay = true;
    });
    QTRY_COMPARE(logLines(f.home.folders()).size(), 1);
    QVERIFY(logLines(f.home.folders()).first().contains(u"Birthday.wav"_s));
    // afterPlay stays false because play() threw instead of returning, so the line after it never
    // ran.
    QVERIFY(!afterPlay);
}

namespace {
// Dialogs whose Yes/No question meets a second failure while it is open, as a timer firing
// under the question would bring.
class NestingDialogs final : public Dialogs {
public:
    ErrorHandler* handler = nullptr;
    QStringList shown;
    int beeps = 0;
    // Calling handle() from inside the question reproduces a failure that arrives while the first
    // one is still being asked about. Returning false answers No.
    bool askYesNo(QWidget*, const QString&, const QString& text) override {
        shown.append(text);
        handler->handle(u"again"_s);
        return false;
    }
    void inform(QWidget*, const QString&, const QString& text) override { shown.append(text); }
    void warn(QWidget*, const QString&, const QString& text) override { shown.append(text); }
    AbortRetry askAbortRetry(QWidget*, const QString&, const QString&) override { return AbortRetry::Abort; }
    void beep() override { ++beeps; }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
};
} // namespace

void TestErrorHandler::repeatedFailureWhileAskingIsOnlyLogged() {
    TempHome home;
    ManualClock clock;
    NestingDialogs dialogs;
    ErrorHandler handler(dialogs, clock, home.folders(), u"help@quillory.test"_s, [] {});
    dialogs.handler = &handler;
    // The nested failure adds a log line and a beep, but no second warning or question, so shown
    // holds only the first pair.
    handler.handle(u"first"_s);
    QCOMPARE(dialogs.shown, (QStringList{explanation, u"Terminate Quillory?"_s}));
    QCOMPARE(logLines(home.folders()).size(), 2);
    QVERIFY(logLines(home.folders()).last().endsWith(u": again"_s));
    // One beep for each failure, the nested one included.
    QCOMPARE(dialogs.beeps, 2);
}

int main(int argc, char* argv[]) {
    // The program's application class is built here, because SinkFixture casts
    // QCoreApplication::instance() to it and installs its error sink.
    QuilloryApplication app(argc, argv);
    TestErrorHandler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_error_handler.moc"
