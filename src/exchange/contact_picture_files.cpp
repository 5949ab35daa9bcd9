/*
 * Keeps contact pictures as files in the data folder. freePath picks a name that is neither on
 * disk nor handed out earlier, and write stores bytes through QSaveFile with restricted
 * permissions. read pulls a picture file back into a card for export. Written removes the files
 * listed during an import unless keep() was called first.
 */
#include "contact_picture_files.h"

#include "contacts/contact_rules.h"
#include "core/app_error.h"
#include "core/private_files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ContactPictureFiles {

QString freePath(const QString& dataDir, const ContactCard& contact, QSet<QString>& taken) {
    const QString ruleName =
        ContactRules::pictureCopyPath(dataDir, contact.text(QStringLiteral("FirstName")),
                                      contact.text(QStringLiteral("SurName")), QLatin1Char('x') + contact.pictureSuffix);
    QString path = ruleName;
    const QString stem = ruleName.left(ruleName.size() - contact.pictureSuffix.size());
    // Numbering starts at 2. Each candidate name is checked against the disk and against the names
    // handed out earlier through `taken`, whose files may not exist yet.
    for (int n = 2; QFileInfo::exists(path) || taken.contains(path); ++n)
        path = stem + QStringLiteral(" (%1)").arg(n) + contact.pictureSuffix;
    taken.insert(path);
    return path;
}

void write(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Permissions are restricted before any byte is written, and QSaveFile replaces an existing
    // file only on commit.
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrict(file) || file.write(bytes) != bytes.size() ||
        !file.commit())
        throw AppError(QStringLiteral("The picture \"%1\" cannot be written: %2").arg(path, file.errorString()));
}

// The picture file's bytes and suffix into the card, or a remark why they cannot go there.
void read(const QString& path, ContactCard& contact, QStringList& remarks) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        remarks << QStringLiteral("%1: the picture \"%2\" cannot be read: %3")
                       .arg(contact.displayName(), path, file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    // The suffix is lower-cased with its dot: "Photo.JPEG" gives ".jpeg", which is later stored as
    // ".jpg".
    const QString suffix = QLatin1Char('.') + QFileInfo(path).suffix().toLower();
    static const QStringList embeddable = {QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"),
                                           QStringLiteral(".gif"), QStringLiteral(".bmp")};
    // A picture in any other format leaves the card without a picture; only the remark records it.
    if (!embeddable.contains(suffix)) {
        remarks << QStringLiteral("%1: the picture \"%2\" is in a format other programs do not show in a card")
                       .arg(contact.displayName(), path);
        return;
    }
    contact.picture = bytes;
    contact.pictureSuffix = suffix == QStringLiteral(".jpeg") ? QStringLiteral(".jpg") : suffix;
}

// Removes every listed path. keep() empties the list, so the files of a finished import stay.
Written::~Written() {
    for (const QString& path : m_paths)
        QFile::remove(path);
}

} // namespace ContactPictureFiles
