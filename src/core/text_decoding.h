#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Text files an old version wrote in the Windows code page.
namespace TextDecoding {

// Windows-1252 as Windows decodes it: Latin-1 but for 0x80 to 0x9f, where the five codes it
// leaves unassigned stay the control characters of the same number.
QString fromWindows1252(QByteArrayView bytes);

// Each line as UTF-8 where it is valid UTF-8, else as Windows-1252, so that one line an old
// version wrote does not turn the UTF-8 of every other line into mojibake. A leading byte
// order mark is dropped; line ends are kept.
QString utf8OrWindows1252ByLine(const QByteArray& bytes);

} // namespace TextDecoding
