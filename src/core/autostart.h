#pragma once

#include <QString>

// The user's autostart entry, which makes the desktop start the program at log-in:
// $XDG_CONFIG_HOME/autostart/quillory.desktop (~/.config/autostart when unset).
class Autostart {
public:
    static QString entryPath();
    static bool exists();
    // Writes (or replaces) the entry so that it starts `program`, a full path. The file is
    // replaced atomically. Raises AppError when the path cannot be put on an Exec line or the
    // file cannot be written.
    static void write(const QString& program);
    // Deletes the entry; nothing happens when there is none. Raises AppError when it stays.
    static void remove();

    // The Exec value that starts `program` without arguments: quoted and escaped as desktop
    // entries require, so that spaces, quotes, '$', '%' and backslashes in the path survive.
    static QString execLine(const QString& program);
};
