/*
 * Decodes old text files. The bytes are split after each newline, and each line is tried as strict
 * UTF-8; a line with a UTF-8 error is instead mapped byte by byte through the Windows-1252 table.
 */
#include "text_decoding.h"

#include <QStringDecoder>

namespace TextDecoding {

QString fromWindows1252(QByteArrayView bytes) {
    static constexpr char16_t high[32] = {0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
                                          0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008d, 0x017d, 0x008f,
                                          0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
                                          0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178};
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar byte = uchar(bytes[i]);
        // Each byte becomes exactly one UTF-16 unit, so the string sized to the byte count is
        // filled completely. Only bytes 0x80 to 0x9f go through the table.
        text[i] = byte >= 0x80 && byte < 0xa0 ? QChar(high[byte - 0x80]) : QChar(char16_t(byte));
    }
    return text;
}

QString utf8OrWindows1252ByLine(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        const qsizetype end = newline == -1 ? bytes.size() : newline + 1;
        const QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start);
        // A fresh stateless decoder per line keeps one line's error from reaching the next.
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        const QString decoded = utf8(line);
        text += utf8.hasError() ? fromWindows1252(line) : decoded;
        start = end;
    }
    // ConvertInitialBom keeps a line's leading mark as U+FEFF. Only the mark that starts the whole
    // text is removed here.
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    return text;
}

} // namespace TextDecoding
