#pragma once

#include <QStatusBar>

class QLabel;

// The main window's status bar: panel 0 shows hints and status messages, panel 1 the
// connection state, panel 2 the clock.
class MainStatusBar : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int ConnectionPanelWidth = 76;

    explicit MainStatusBar(QWidget* parent = nullptr);

    void setPanelText(int panel, const QString& text);
    QString panelText(int panel) const;

private:
    QLabel* m_panels[3];
};
