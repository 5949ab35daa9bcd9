#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

class Shell;

// The About box: name, version, credit, and the ways to reach the maker (home page, e-mail).
class TFrmAbout : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 1;
    static constexpr int AuthorHelpTopic = 5;

    // homePage is opened in the browser, authorAddress gets a new message through "mailto:",
    // showHelp opens a help topic.
    TFrmAbout(Shell& shell, QUrl homePage, QString authorAddress, std::function<void(int)> showHelp,
              QWidget* parent = nullptr);

    static QString creditLine();

private:
    Shell& m_shell;
    QUrl m_homePage;
    QString m_authorAddress;
};
