#pragma once

#include <QDialog>
#include <functional>

class Dialogs;
class QLineEdit;
class QPushButton;

// The start-up password prompt, shown before the main window when the start-up password is
// on. Accepted when the right password was given; rejected on Cancel, the close box or the
// third wrong entry, after which the program ends.
class TFrmPassword : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 1;
    static constexpr int AllowedTries = 3;

    // verify compares an entry with the stored password (its salted hash).
    TFrmPassword(std::function<bool(const QString&)> verify, Dialogs& dialogs, QWidget* parent = nullptr);

    int wrongEntries() const { return m_wrongEntries; }
    void OKButtonClick();

private:
    std::function<bool(const QString&)> m_verify;
    Dialogs& m_dialogs;
    QLineEdit* m_password = nullptr;
    QPushButton* m_ok = nullptr;
    int m_wrongEntries = 0;
};
