#pragma once

#include <QElapsedTimer>
#include <QString>

// The tool's output: results on standard output, messages on standard error, file names
// with their bytes as the system has them, and a progress line that shows only when
// standard error is a terminal.
class ArchiveConsole {
public:
    ArchiveConsole();

    void result(const QString& line);
    void message(const QString& line);
    // The current step and how far it has come.
    void progress(const QString& text, int percentage);
    void endProgress();

private:
    void writeLine(int fd, const QString& line);

    bool m_showProgress;
    bool m_progressShown = false;
    QElapsedTimer m_sinceDrawn;
};
