#pragma once

#include <QDialog>
#include <memory>

class PasswordStore;
class QLineEdit;
class QPushButton;
struct AppContext;

// The diary's password prompt. It checks what is typed against the stored hash of the diary
// password and, when it closes, leaves its verdict in "Diary Termination": false when the
// right password was given, true on Cancel, the close box or the third wrong entry.
class TFrmDiaryPassword : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 9;
    static constexpr int AllowedTries = 3;

    TFrmDiaryPassword(AppContext& context, QWidget* parent = nullptr);
    ~TFrmDiaryPassword() override;

    bool isAccepted() const { return m_accepted; }
    int wrongEntries() const { return m_wrongEntries; }
    void OKButtonClick();
    void done(int result) override;

private:
    AppContext& m_context;
    std::unique_ptr<PasswordStore> m_password;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_accepted = false;
    int m_wrongEntries = 0;
};
