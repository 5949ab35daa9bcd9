#pragma once

#include <QUrl>
#include <QWidget>

class QListWidget;
class QTextBrowser;

// The program's help: pages built into the program (":/help/"), shown in one window with a
// contents page, an index and the page of each help topic number. Windows carry their topic
// number as a property (setHelpTopic); F1 in a window opens its topic.
class HelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);

    void showContents();
    void showIndex();
    // Opens the contents, then the topic's page when there is one.
    void showTopic(int topic);

    QUrl currentPage() const;
    static QUrl topicPage(int topic); // empty when the topic has no page
    static QUrl contentsPage();

    // The topic number of a window: set on the window, found from any widget inside it.
    static void setHelpTopic(QWidget* window, int topic);
    static int helpTopic(const QWidget* widget); // 0 when no window around it has one
    // The widget (the widget itself or a parent) whose topic helpTopic() gives; nullptr for none.
    static const QWidget* helpTopicOwner(const QWidget* widget);

private:
    void present();

    QTextBrowser* m_browser = nullptr;
    QListWidget* m_index = nullptr;
};
