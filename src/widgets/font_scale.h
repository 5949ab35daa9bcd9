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

// Makes a shown window at least as tall as its wrapped texts need at its width: a window whose
// layout wraps text has no minimum height of its own, and its first size is a guess.
void growToContent(QWidget* window);

} // namespace FontScale
