/*
 * Draws the zodiac strip once, on first use, into a static image and hands out single cells of it
 * as pixmaps. strip() paints the whole row of circles with their labels; cell() crops one square
 * from that image and falls back to the "N/A" cell for an index outside the strip.
 */
#include "zodiac_strip.h"

#include <QFont>
#include <QImage>
#include <QPainter>

namespace ZodiacStrip {

QImage strip() {
    // The lambda runs only on the first call, because a function-local static is initialised once,
    // even when several threads reach it together.
    static const QImage image = [] {
        QImage strip(CellSize * CellCount, CellSize, QImage::Format_ARGB32_Premultiplied);
        strip.fill(Qt::transparent);
        QPainter painter(&strip);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font = painter.font();
        for (int i = 0; i < CellCount; ++i) {
            const QRect cell(i * CellSize, 0, CellSize, CellSize);
            painter.setPen(QColor(0x30, 0x50, 0x90));
            painter.setBrush(QColor(0xe8, 0xee, 0xf8));
            // The adjusted rectangle keeps the outline inside its own cell: cell 1 is x 32 to 63,
            // and its ellipse starts at x 33 and is 29 pixels wide and high.
            painter.drawEllipse(cell.adjusted(1, 1, -2, -2));
            // U+2648 ARIES onwards; cell 0 says that there is no sign.
            const QString text = i == 0 ? QStringLiteral("N/A") : QString(QChar(0x2648 + i - 1));
            // The three-letter "N/A" gets a smaller pixel size than the single sign glyphs so that
            // it fits inside the circle.
            font.setPixelSize(i == 0 ? 10 : 18);
            painter.setFont(font);
            painter.drawText(cell, Qt::AlignCenter, text);
        }
        return strip;
    }();
    return image;
}

QPixmap cell(int index) {
    // An index outside 0 to 12, such as -1 or 13, shows cell 0.
    if (index < 0 || index >= CellCount)
        index = 0;
    // For index 3 the copy takes x 96 to 127 of the strip.
    return QPixmap::fromImage(strip().copy(index * CellSize, 0, CellSize, CellSize));
}

} // namespace ZodiacStrip
