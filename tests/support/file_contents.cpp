/*
 * Reads and writes test files, creating parent folders on write and throwing std::runtime_error
 * when a write fails. It also snapshots a folder tree as a map from relative paths to bytes; QMap
 * keeps the keys sorted, so two snapshots compare regardless of the order the walk returns files
 * in.
 */
#include "file_contents.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString readText(const QString& path) {
    return QString::fromUtf8(readFile(path));
}

void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure, not only a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw std::runtime_error("cannot write test file");
}

void writeScript(const QString& path, const QByteArray& content) {
    writeFile(path, content);
    // The owner's execute bit is added to the bits the file already has.
    if (!QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner))
        throw std::runtime_error("cannot make the test script executable");
}

QMap<QString, QByteArray> filesUnder(const QString& root) {
    QMap<QString, QByteArray> files;
    QDirIterator walk(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        files.insert(QDir(root).relativeFilePath(path), readFile(path));
    }
    return files;
}
