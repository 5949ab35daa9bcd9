#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// A file's bytes, or nothing when it cannot be read.
QByteArray readFile(const QString& path);
// A file's UTF-8 text, or nothing when it cannot be read.
QString readText(const QString& path);
// Replaces the file with `content`, creating missing folders; throws when it cannot.
void writeFile(const QString& path, const QByteArray& content);
// The same for a script the owner may run.
void writeScript(const QString& path, const QByteArray& content);
// Every file under `root` (hidden ones too), by its path relative to `root`, with its bytes:
// two calls compare equal when nothing under `root` was written, made or removed.
QMap<QString, QByteArray> filesUnder(const QString& root);
