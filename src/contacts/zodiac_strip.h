#pragma once

#include <QPixmap>

// The zodiac strip: 13 cells of 32 by 32 pixels, cell 0 "N/A", then the signs from Aries to
// Pisces, drawn by the program itself.
namespace ZodiacStrip {
constexpr int CellSize = 32;
constexpr int CellCount = 13;
QImage strip();
QPixmap cell(int index);
} // namespace ZodiacStrip
