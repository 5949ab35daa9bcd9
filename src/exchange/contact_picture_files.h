#pragma once

#include "contact_card.h"

#include <QSet>
#include <QString>
#include <QStringList>

// Pictures that arrive inside cards (an import, a sync) are kept as files in the data folder.
namespace ContactPictureFiles {

// A name in the data folder that no file has and `taken` does not hold: the picture rules'
// name, numbered when it is taken, so no picture of another contact is overwritten.
QString freePath(const QString& dataDir, const ContactCard& contact, QSet<QString>& taken);

// Writes the bytes, readable by the user alone; raises AppError naming the file.
void write(const QString& path, const QByteArray& bytes);

// The picture file's bytes and suffix into the card, or a remark why they cannot go there.
void read(const QString& path, ContactCard& contact, QStringList& remarks);

// Removes the pictures written unless disarmed by a finished write of their records.
class Written {
public:
    Written() = default;
    Written(const Written&) = delete;
    Written& operator=(const Written&) = delete;
    ~Written();
    void add(const QString& path) { m_paths << path; }
    void keep() { m_paths.clear(); }

private:
    QStringList m_paths;
};

} // namespace ContactPictureFiles
