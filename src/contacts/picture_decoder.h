#pragma once

#include <QImage>
#include <QString>

// Decodes a contact's picture file: JPEG, BMP, ICO and the other formats Qt reads, and
// Windows metafiles (EMF, WMF), which are turned into SVG and drawn at their own size.
// Safe to run on any thread.
namespace PictureDecoder {

struct Result {
    QImage image;  // null when the file could not be read or decoded
    QString error; // why, naming the file
};

Result decodeFile(const QString& path);
Result decode(const QByteArray& bytes, const QString& suffix, const QString& pathForMessages);

// Whether the suffix ("emf", "wmf") names a metafile, which nothing here can write.
bool isMetafile(const QString& suffix);

} // namespace PictureDecoder
