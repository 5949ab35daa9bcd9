#pragma once

#include <QString>

// The user's autostart entry, which makes the desktop start the program at log-in:
// $XDG_CONFIG_HOME/autostart/quillory.desktop (~/.config/autostart when unset).
class Autostart {
public:
    static QString entryPath();
    static bool exists();
    // Writes (or replaces) the entry so that it starts `program`, a full path, with
    // QUILLORY_HOME set to `home` when that is not empty: the same copy with the same data.
    // The file is replaced atomically. Raises AppError when a path cannot be put on an Exec
    // line or the file cannot be written.
    static void write(const QString& program, const QString& home = {});
    // Deletes the entry; nothing happens when there is none. Raises AppError when it stays.
    static void remove();

    // The Exec value that starts `program` without arguments, through env when `home` is
    // given: each argument quoted and escaped as desktop entries require, so that spaces,
    // quotes, '$', '%' and backslashes in the paths survive.
    static QString execLine(const QString& program, const QString& home = {});
};
