#pragma once

#include <QDialog>

class Dialogs;
class QLineEdit;
class QPushButton;

// "Add Shortcut....": a file and the name its menu item shows. Accepted with both filled in.
class TFrmAddShortcut : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 14;

    explicit TFrmAddShortcut(Dialogs& dialogs, QWidget* parent = nullptr);

    QString fileName() const;
    QString shortcutName() const;

    // The name suggested for a file: its name without the folder, and without the extension
    // when that has exactly three characters ("Editor.exe" gives "Editor", "list.m3u8" stays).
    static QString suggestedName(const QString& file);

    void BrowseButtonClick();

private:
    void updateAddButton();

    Dialogs& m_dialogs;
    QLineEdit* m_file = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_add = nullptr;
};
