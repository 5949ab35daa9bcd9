#pragma once

#include <QObject>
#include <functional>

class QWidget;

// F1 in a window that has a help topic number opens that topic. The main window's own F1 is
// its Help Contents command, so F1 there (and in windows without a topic) is left alone.
class HelpKeyFilter : public QObject {
    Q_OBJECT
public:
    HelpKeyFilter(QWidget* mainWindow, std::function<void(int topic)> showTopic, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_mainWindow;
    std::function<void(int)> m_showTopic;
};
