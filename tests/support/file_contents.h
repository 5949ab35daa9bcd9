#pragma once

#include <QByteArray>
#include <QString>

// A file's bytes, or nothing when it cannot be read.
QByteArray readFile(const QString& path);
// A file's UTF-8 text, or nothing when it cannot be read.
QString readText(const QString& path);
// Replaces the file with `content`, creating missing folders; throws when it cannot.
void writeFile(const QString& path, const QByteArray& content);
// The same for a script the owner may run.
void writeScript(const QString& path, const QByteArray& content);
