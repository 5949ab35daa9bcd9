#pragma once

#include <QMenu>

// The tray icon's menu: a 30-pixel margin on the left, a gradient from blue to dark blue,
// with the program's name written upwards in it.
class TrayMenu : public QMenu {
    Q_OBJECT
public:
    static constexpr int MarginWidth = 30;

    explicit TrayMenu(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
