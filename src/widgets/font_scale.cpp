/*
 * Scales design-time pixel sizes by the ratio of a widget's font height to 13, never shrinking
 * them, and grows a window to its layout's height for its width.
 */
#include "font_scale.h"

#include <QLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>

double FontScale::factor(const QWidget* widget) {
    // A 26-pixel font gives 2.0; an 11-pixel font gives 1.0 through the max.
    return std::max(1.0, double(widget->fontMetrics().height()) / ReferenceFontHeight);
}

int FontScale::scaled(int pixels, const QWidget* widget) {
    // Rounded to nearest: 100 at factor 1.25 gives 125.
    return int(std::lround(pixels * factor(widget)));
}

QSize FontScale::scaled(const QSize& size, const QWidget* widget) {
    return QSize(scaled(size.width(), widget), scaled(size.height(), widget));
}

void FontScale::growToContent(QWidget* window) {
    QLayout* layout = window->layout();
    if (!layout || !layout->hasHeightForWidth())
        return;
    const int needed = layout->totalHeightForWidth(window->width());
    if (needed > window->height())
        window->resize(window->width(), needed);
}
