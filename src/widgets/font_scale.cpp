#include "font_scale.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

double FontScale::factor(const QWidget* widget) {
    return std::max(1.0, double(widget->fontMetrics().height()) / ReferenceFontHeight);
}

int FontScale::scaled(int pixels, const QWidget* widget) {
    return int(std::lround(pixels * factor(widget)));
}

QSize FontScale::scaled(const QSize& size, const QWidget* widget) {
    return QSize(scaled(size.width(), widget), scaled(size.height(), widget));
}
