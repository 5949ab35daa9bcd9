/*
 * A label that shows plain text in the link colour under a hand cursor and signals clicked() on a
 * left release.
 */
#include "clickable_text.h"

#include <QMouseEvent>

ClickableText::ClickableText(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setForegroundRole(QPalette::Link);
}

void ClickableText::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the label, after the press was dragged away, is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}
