#pragma once

#include <QDialog>

class Dialogs;
class QListWidget;
class QPushButton;
class SettingsStore;

// "Remove Shortcut...": lists the shortcuts and removes the selected one from the store,
// renumbering the later ones.
class TFrmRemoveShortcut : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 14;

    TFrmRemoveShortcut(SettingsStore& store, Dialogs& dialogs, QWidget* parent = nullptr);

    void RemoveButtonClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SettingsStore& m_store;
    Dialogs& m_dialogs;
    QListWidget* m_list = nullptr;
    QPushButton* m_remove = nullptr;
};
