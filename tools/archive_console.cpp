#include "archive_console.h"

#include "backup/local_files.h"

#include <QByteArray>
#include <unistd.h>

namespace {

void writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written <= 0)
            return;
        done += written;
    }
}

// Erases the progress line: back to its start, clear to its end.
const QByteArray ClearLine = QByteArrayLiteral("\r\033[K");

} // namespace

ArchiveConsole::ArchiveConsole()
    : m_showProgress(::isatty(STDERR_FILENO) == 1) {}

void ArchiveConsole::writeLine(int fd, const QString& line) {
    endProgress();
    writeAll(fd, LocalFiles::toLocal(line) + '\n');
}

void ArchiveConsole::result(const QString& line) {
    writeLine(STDOUT_FILENO, line);
}

void ArchiveConsole::message(const QString& line) {
    writeLine(STDERR_FILENO, line);
}

void ArchiveConsole::progress(const QString& text, int percentage) {
    if (!m_showProgress)
        return;
    // Thousands of small files go by in a second: the line is redrawn at most ten times a second.
    if (m_sinceDrawn.isValid() && m_sinceDrawn.elapsed() < 100)
        return;
    m_sinceDrawn.start();
    writeAll(STDERR_FILENO, ClearLine + LocalFiles::toLocal(QStringLiteral("%1% %2").arg(percentage, 3).arg(text)));
    m_progressShown = true;
}

void ArchiveConsole::endProgress() {
    if (!m_progressShown)
        return;
    writeAll(STDERR_FILENO, ClearLine);
    m_progressShown = false;
}
