/*
 * Routes the failure messages no window handled. Two known texts get a short warning and nothing
 * more; every other message is appended to the error log as a dated line, explained in a warning,
 * and followed by a question whether to end the program. writeLog reports why a write failed,
 * appendOrTell adds the standard error fallback, and handle and appendToLog both build on
 * appendOrTell. The m_asking flag allows only one warning-and-question sequence at a time.
 */
#include "error_handler.h"

#include "core/app_folders.h"
#include "core/clock.h"
#include "core/date_text.h"
#include "core/dialogs.h"
#include "core/private_files.h"

#include <QFile>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
const QString title = u"Quillory"_s;
// handle compares whole messages with these texts, so a raised message must match them exactly,
// including the double space in the second one.
const QString corruptArchive = u"The archive file appears to be corrupted"_s;
const QString invalidInput = u"Invalid input value.  Use escape key to abandon changes"_s;
} // namespace

ErrorHandler::ErrorHandler(Dialogs& dialogs, const Clock& clock, const AppFolders& folders,
                           QString supportAddress, std::function<void()> terminate)
    : m_dialogs(dialogs)
    , m_clock(clock)
    , m_logPath(folders.errorLogPath())
    , m_supportAddress(std::move(supportAddress))
    , m_terminate(std::move(terminate)) {}

// A single now() feeds both the date and the time, so the two parts of a line cannot straddle
// midnight.
QString ErrorHandler::logLine(const QString& message) const {
    const QDateTime now = m_clock.now();
    return DateText::date(now.date()) + u" - "_s + DateText::time(now.time()) + u": "_s + message;
}

QString ErrorHandler::writeLog(const QString& message) const {
    QFile log(m_logPath);
    // The file is opened for appending, so lines accumulate across runs; the permissions passed
    // apply when the file is created.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, PrivateFiles::fileMode))
        return log.errorString();
    PrivateFiles::restrict(log); // closes an older 0644 log; the line is written either way
    const QByteArray line = (logLine(message) + u'\n').toUtf8();
    // A short write or a failed flush returns the error string, which makes the caller fall back
    // to the standard error stream.
    if (log.write(line) != line.size() || !log.flush())
        return log.errorString();
    return {};
}

QString ErrorHandler::appendOrTell(const QString& message) const {
    const QString failure = writeLog(message);
    if (!failure.isEmpty()) {
        // The desktop's journal keeps a program's error stream: the message is not lost.
        std::fprintf(stderr, "Quillory: %s\n(The error log %s cannot be written: %s)\n",
                     qUtf8Printable(message), qUtf8Printable(m_logPath), qUtf8Printable(failure));
        std::fflush(stderr);
    }
    return failure;
}

bool ErrorHandler::appendToLog(const QString& message) const {
    return appendOrTell(message).isEmpty();
}

void ErrorHandler::handle(const QString& message) {
    // The two known messages return before logging, so they never reach the log or the termination
    // question.
    if (message == corruptArchive) {
        m_dialogs.beep();
        m_dialogs.warn(nullptr, title, u"Invalid or corrupted file. Try to choose another."_s);
        return;
    }
    if (message == invalidInput) {
        m_dialogs.warn(nullptr, title, u"Invalid input value. Try again."_s);
        return;
    }

    m_dialogs.beep();
    const QString logFailure = appendOrTell(message);
    // Timers keep running under the question; failures meanwhile are logged only, so one
    // fault that repeats every second does not pile up dialogs.
    if (m_asking)
        return;
    m_asking = true;
    // Reset clears m_asking on every way out of this scope, an exception from a dialog included,
    // so a later failure can ask again.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_asking};
    if (logFailure.isEmpty()) {
        m_dialogs.warn(nullptr, title,
                       u"An application error was occured. You can see the details on 'ErrorLog.txt'\n"_s +
                           u"Please send the file 'ErrorLog.txt' to "_s + m_supportAddress +
                           u" for the bug to be fixed."_s);
    } else {
        // A log that cannot be written must not hide the error: the message itself is shown.
        m_dialogs.warn(nullptr, title,
                       u"An application error was occured:\n"_s + message +
                           u"\n\nIt could not be written to the error log \""_s + m_logPath + u"\": "_s +
                           logFailure + u"\nPlease send this message to "_s + m_supportAddress +
                           u" for the bug to be fixed."_s);
    }
    // Only a Yes calls the terminate callback; a No leaves the program running.
    if (m_dialogs.askYesNo(nullptr, title, u"Terminate Quillory?"_s))
        m_terminate();
}
