/*
 * Writes and deletes the desktop autostart entry. execLine() builds the Exec value by quoting each
 * argument with quotedArgument(); write() creates the folder and replaces the file through
 * QSaveFile, so the entry is swapped only when fully written; remove() deletes the file only when
 * it is there. Every failure raises AppError naming the path.
 */
#include "autostart.h"

#include "app_error.h"
#include "app_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

QString Autostart::entryPath() {
    return AppFolders::autostartEntryPath();
}

bool Autostart::exists() {
    return QFileInfo::exists(entryPath());
}

namespace {
// One Exec argument. Inside its double quotes '"', '`', '$' and '\' take a backslash; '%' is
// a field code and is doubled. The whole value is then a desktop-entry string, whose own
// escape character is the backslash again.
QString quotedArgument(const QString& argument) {
    for (const QChar c : argument) {
        // Control characters and DEL cannot stand in the one-line Exec value, so such a path is
        // refused before anything is built or written.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            throw AppError(u"The path cannot be used to start Quillory: "_s + argument);
    }
    QString quoted;
    for (const QChar c : argument) {
        // The first pass is the Exec quoting: a$b becomes a\$b and 50% becomes 50%%.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        else if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    // The second pass doubles every backslash, including those just added, for the desktop-entry
    // string layer: a$b ends as "a\\$b" and a\b as "a\\\\b".
    quoted.replace(u"\\"_s, u"\\\\"_s);
    return u'"' + quoted + u'"';
}
} // namespace

QString Autostart::execLine(const QString& program, const QString& home) {
    if (home.isEmpty())
        return quotedArgument(program);
    // The assignment is quoted as one argument for env, giving for example "QUILLORY_HOME=/data"
    // "/usr/bin/quillory".
    return u"env "_s + quotedArgument(u"QUILLORY_HOME="_s + home) + u' ' + quotedArgument(program);
}

void Autostart::write(const QString& program, const QString& home) {
    const QString path = entryPath();
    // The Exec value is built before any folder is made, so a path it refuses leaves the disk
    // untouched.
    const QString exec = execLine(program, home);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw AppError(u"Cannot create the folder of "_s + path);

    const QString entry = u"[Desktop Entry]\n"
                          u"Type=Application\n"
                          u"Version=1.0\n"
                          u"Name=Quillory\n"
                          u"Comment=Starts the Quillory personal organiser\n"
                          u"Exec="_s +
                          exec +
                          u"\n"
                          u"Icon=quillory\n"
                          u"Terminal=false\n"
                          u"Hidden=false\n"_s;
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and commit() puts it in place; when open or write
    // fails, commit() is never reached and the existing entry stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(entry.toUtf8()) < 0 || !file.commit())
        throw AppError(u"Cannot write "_s + path + u": "_s + file.errorString());
}

void Autostart::remove() {
    const QString path = entryPath();
    QFile file(path);
    // A missing entry is not an error.
    if (file.exists() && !file.remove())
        throw AppError(u"Cannot delete "_s + path + u": "_s + file.errorString());
}
