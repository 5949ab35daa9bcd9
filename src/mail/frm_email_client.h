#pragma once

#include "smtp_sender.h"
#include "widgets/child_window.h"

class EmailPickPoll;
class Pop3Password;
class QLabel;
class QAction;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;

// The E-mail Client: writes and sends one plain mail with attachments through the SMTP server
// of the account on its "Configuration" page, where the mailbox check's POP3 account is kept
// too. "E-mail Task" hands it a recipient (or "Send Mail") when it becomes active. While a
// send runs, the window's controls are off and it will not close; every send ends back in
// the idle state, however it ended.
class TFrmEmailClient : public ChildWindow {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 10;
    static QString className() { return QStringLiteral("TFrmEmailClient"); }

    static ChildWindow* create(AppContext& context);
    QString load() override;
    bool canClose() override;

    SmtpSender& sender() { return m_sender; }
    bool isSending() const { return m_sending; }

    void FormActivate();
    void SendEventExecute();
    void AddFileEventExecute();
    void RemoveEventExecute();
    void EmailDatabaseEventExecute();

protected:
    bool event(QEvent* event) override;

private:
    explicit TFrmEmailClient(AppContext& context);
    // Construction, in frm_email_client_ui.cpp.
    QWidget* buildSendPage();
    QWidget* buildConfigurationPage();
    QWidget* buildButtonRow();
    QAction* makeAction(const char* name, const QString& caption, const QString& hint, const QKeySequence& key);
    void connectAccountEdits();
    void connectReports();

    void frameAboutToActivate();
    void showPasswordPlace();
    void pageChanged();
    void setSending(bool sending);
    void sendFinished();
    QString initialFolder() const;
    QStringList attachments() const;
    void updateFilesHint();

    SmtpSender m_sender{this};
    EmailPickPoll* m_pickPoll = nullptr;
    Pop3Password* m_password = nullptr;
    QLabel* m_passwordPlace = nullptr;
    bool m_sending = false;
    QString m_lastError;
    QTabWidget* m_pages = nullptr;
    QLineEdit* m_fromEdit = nullptr;
    QLineEdit* m_fromNameEdit = nullptr;
    QLineEdit* m_toEdit = nullptr;
    QLineEdit* m_subjectEdit = nullptr;
    QToolButton* m_lookupButton = nullptr;
    QListWidget* m_filesList = nullptr;
    QPlainTextEdit* m_bodyMemo = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_emailEdit = nullptr;
    QLineEdit* m_smtpHostEdit = nullptr;
    QLineEdit* m_popHostEdit = nullptr;
    QLineEdit* m_userNameEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QPlainTextEdit* m_signatureMemo = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QWidget* m_buttonRow = nullptr;
    QList<QAction*> m_sendingOff;
};
