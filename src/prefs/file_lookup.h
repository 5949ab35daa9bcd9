#pragma once

#include <QWidget>

class Dialogs;
class QLineEdit;
class QPushButton;
class QToolButton;

// A file name edit with a browse button that opens a file dialog with the lookup's title and
// filter, and, for a sound, a "Test" button beside it. Enabling the lookup enables all of it.
class FileLookup : public QWidget {
    Q_OBJECT
public:
    struct Browse {
        QString title;
        QString filter;
    };
    static Browse soundBrowse();
    static Browse programBrowse();

    FileLookup(const QString& name, const Browse& browse, Dialogs& dialogs, QWidget* parent);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* edit() const { return m_edit; }
    QToolButton* browseButton() const { return m_browseButton; }
    // Adds the "Test" button (named testButtonName) that asks for the file to be played.
    QPushButton* addTestButton(const QString& testButtonName);

Q_SIGNALS:
    void testRequested(const QString& file);

private:
    void browseClicked();

    Browse m_browse;
    Dialogs& m_dialogs;
    QLineEdit* m_edit = nullptr;
    QToolButton* m_browseButton = nullptr;
};
