/*
 * Opens documents, addresses and programs through the desktop. DesktopShell::openFile starts an
 * executable file itself, passes any other existing file to xdg-open started in workingDir when
 * xdg-open is found, and otherwise falls back to Qt's desktop services, which take no working
 * folder. openFailureText words the message for a URL that could not be opened.
 */
#include "shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

QString Shell::openFailureText(const QUrl& url)
{
    // For mailto the message names only the URL's path, the address; every other scheme shows the
    // whole URL.
    if (url.scheme() == QLatin1String("mailto"))
        return QStringLiteral("Cannot write to ") + url.path() + QStringLiteral(": no mail program could be started.");
    return QStringLiteral("Cannot open ") + url.toString() + QStringLiteral(": no web browser could be started.");
}

bool DesktopShell::openFile(const QString& path, const QString& workingDir)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    if (info.isFile() && info.isExecutable())
        return startProgram(info.absoluteFilePath(), {}, workingDir);
    // xdg-open is the desktop's default handler; starting it ourselves lets the document's
    // handler inherit the working folder instead of ours.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty())
        return startProgram(opener, {info.absoluteFilePath()}, workingDir);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool DesktopShell::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool DesktopShell::startProgram(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    return QProcess::startDetached(program, arguments, workingDir);
}
