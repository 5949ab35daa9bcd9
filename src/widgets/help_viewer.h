#pragma once

#include <QUrl>
#include <QWidget>

class QListWidget;
class QTextBrowser;

// The program's help: pages built into the program (":/help/"), shown in one window with a
// contents page, an index and the page of each help topic number, Back and Forward, closed by
// Esc. Windows carry their topic number as a property (setHelpTopic); F1 in a window opens its
// topic. Asked for from a modal dialog, the viewer opens over that dialog and is modal itself,
// so the dialog does not block it.
class HelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);

    void showContents();
    void showIndex();
    // Opens the contents, then the topic's page when there is one.
    void showTopic(int topic);

    QUrl currentPage() const;
    // The index entry of the page shown, or empty when the page is not listed.
    QString currentIndexEntry() const;
    static QUrl topicPage(int topic); // empty when the topic has no page
    static QUrl contentsPage();

    // The topic number of a window: set on the window, found from any widget inside it.
    static void setHelpTopic(QWidget* window, int topic);
    static int helpTopic(const QWidget* widget); // 0 when no window around it has one
    // The widget (the widget itself or a parent) whose topic helpTopic() gives; nullptr for none.
    static const QWidget* helpTopicOwner(const QWidget* widget);

private:
    void present();
    void pageChanged(const QUrl& page);

    QTextBrowser* m_browser = nullptr;
    QListWidget* m_index = nullptr;
};
