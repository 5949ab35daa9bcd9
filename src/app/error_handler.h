#pragma once

#include <QString>
#include <functional>

class AppFolders;
class Clock;
class Dialogs;

// The application-wide error handler: every failure no window handled ends here. Two known
// messages get a friendlier text; every other one is logged to "ErrorLog.txt" beside the
// executable, explained, and the user is asked whether to end the program.
class ErrorHandler {
public:
    ErrorHandler(Dialogs& dialogs, const Clock& clock, const AppFolders& folders, QString supportAddress,
                 std::function<void()> terminate);

    void handle(const QString& message);

    // The log line without its line end: "10.30.2001 - 14:05:09: message".
    QString logLine(const QString& message) const;

    void setSupportAddress(const QString& address) { m_supportAddress = address; }

    // Appends the message's line to the error log; false when the log cannot be written,
    // and then the message goes to the standard error stream.
    bool appendToLog(const QString& message) const;

private:
    // Empty when the line was written, else the reason it was not.
    QString writeLog(const QString& message) const;
    // appendToLog() with the reason of a failure.
    QString appendOrTell(const QString& message) const;

    Dialogs& m_dialogs;
    const Clock& m_clock;
    QString m_logPath;
    QString m_supportAddress;
    std::function<void()> m_terminate;
    bool m_asking = false;
};
