#pragma once

#include "vcard.h"

#include <QByteArray>
#include <functional>
#include <vector>

// Reads every card of a vCard file (versions 2.1, 3.0 and 4.0 as phones and mail programs
// write them): folded lines, quoted-printable values with their soft line breaks and
// charsets, base64 values, several cards in one file, LF or CRLF line ends. A line that is
// not a property, a card left open or an END without BEGIN raises AppError naming fileName
// and the line; nothing is returned then.
namespace VCardReader {

// progress receives the share of the input read, 0 to 1000, now and then.
std::vector<VCard> read(const QByteArray& data, const QString& fileName,
                        const std::function<void(int permille)>& progress = {});

} // namespace VCardReader
