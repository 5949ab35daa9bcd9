#pragma once

#include <QSize>

class QWidget;

// The pixel sizes the program's windows were drawn with (window sizes, column widths, heights)
// were made for a font 13 pixels high. Linux desktops use larger fonts, more so at 2x scale:
// each such size is scaled by the height of the font in use, never below the size given.
namespace FontScale {

inline constexpr int ReferenceFontHeight = 13;

double factor(const QWidget* widget);
int scaled(int pixels, const QWidget* widget);
QSize scaled(const QSize& size, const QWidget* widget);

} // namespace FontScale
