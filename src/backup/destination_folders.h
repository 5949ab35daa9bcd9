#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

// The folders an extraction writes into, below one destination. Each folder is made or
// checked once per run: a folder this run made is a real folder inside the destination, and
// one that was there already is resolved once, so a symbolic link leading out is refused
// without resolving every path of every file again.
class DestinationFolders {
public:
    // Creates the destination with its parents. Throws AppError "Unable to create destination path".
    explicit DestinationFolders(const QString& root);

    // The folder for an entry's stored folders, made where missing. Throws AppError: the
    // unsafe-name text with index when an existing folder leads out of the destination,
    // "Unable to create destination path" when one cannot be made.
    QString folderFor(const QStringList& components, int index);

private:
    void checkExisting(const QByteArray& path, int index);

    QString m_root;
    QByteArray m_canonicalRoot;
    QSet<QString> m_ready; // stored folders below the root, joined with "/", known good
};
