#pragma once

#include "vcard.h"

#include <QByteArray>

// Writes cards as UTF-8 with CRLF line ends, lines folded at 75 octets without splitting a
// character. Property values are written as they stand (the caller escapes text).
namespace VCardWriter {

void append(QByteArray& out, const VCard& card);

} // namespace VCardWriter
