#include "tray_menu.h"

#include <QLinearGradient>
#include <QPainter>

TrayMenu::TrayMenu(QWidget* parent)
    : QMenu(parent) {
    setObjectName(QStringLiteral("TrayMenu"));
    const QMargins margins = contentsMargins();
    setContentsMargins(margins.left() + MarginWidth, margins.top(), margins.right(), margins.bottom());
}

void TrayMenu::paintEvent(QPaintEvent* event) {
    QMenu::paintEvent(event);

    QPainter painter(this);
    const QRect margin(0, 0, MarginWidth, height());
    const QColor top(0, 0, 255);
    const QColor bottom(top.red() / 4, top.green() / 4, top.blue() / 4);
    QLinearGradient gradient(margin.topLeft(), margin.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(margin, gradient);

    painter.setClipRect(margin);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(16);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Upwards from 5 pixels above the bottom; the rotated baseline sits the font's ascent
    // in from the margin's left edge, so the letters start at that edge.
    painter.translate(QFontMetrics(font).ascent(), height() - 5);
    painter.rotate(-90);
    painter.drawText(0, 0, QStringLiteral("Quillory"));
}
