#pragma once

#include <QLabel>

// A text that acts like a link: hand cursor, link colour, clicked() on a left click.
class ClickableText : public QLabel {
    Q_OBJECT
public:
    explicit ClickableText(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
