#pragma once

#include <QDialog>
#include <functional>

class Dialogs;
class QLineEdit;
class QPushButton;

// A modal password prompt: a picture, "Enter your password", a box that shows "*" for each
// character, "&OK" (enabled only while something is typed) and "&Cancel". OK checks the entry:
// the right one closes the prompt accepted; a wrong one shows "Invalid Password!", and the
// third wrong one closes it refused.
class PasswordPrompt : public QDialog {
    Q_OBJECT
public:
    static constexpr int AllowedTries = 3;
    using Verify = std::function<bool(const QString&)>;
    struct Look {
        QString className;
        QString caption;
        QString warningTitle; // the caption of "Invalid Password!"
        int helpTopic = 0;
        int pictureSize = 48;
    };

    PasswordPrompt(Verify verify, Dialogs& dialogs, const Look& look, QWidget* parent = nullptr);

    bool isAccepted() const { return m_accepted; }
    int wrongEntries() const { return m_wrongEntries; }
    void OKButtonClick();

private:
    Verify m_verify;
    Dialogs& m_dialogs;
    QString m_warningTitle;
    QLineEdit* m_password = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_accepted = false;
    int m_wrongEntries = 0;
};
