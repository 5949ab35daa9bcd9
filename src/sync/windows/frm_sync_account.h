#pragma once

#include "mail/background_job.h"

#include <QDialog>
#include <QUrl>
#include <optional>

class CollectionChoice;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class SyncPassword;
class SyncService;
struct AppContext;

// The sync account: the CardDAV/CalDAV server, the user name and password, the address book
// and calendar chosen from what the server lists ("Find" asks it on a worker thread), the
// interval of the timed sync, and the status of the last sync with "Sync now". OK writes the
// account (the password to the keyring); the caller restarts the sync service then. Opened
// modally and destroyed on close.
class TFrmSyncAccount : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 16;
    // The longest interval a timer can hold, in minutes.
    static constexpr int MaximumMinutes = 35791;
    static QString className() { return QStringLiteral("TFrmSyncAccount"); }
    static QString caption() { return QStringLiteral("Sync Account"); }

    TFrmSyncAccount(AppContext& context, SyncService& service, QWidget* parent);
    ~TFrmSyncAccount() override;

    // The server address as typed: "https://host/path", or a bare host for https. Empty when
    // it names no http or https server.
    static std::optional<QUrl> serverUrl(const QString& text);

    bool isFinding() const { return m_find.isRunning(); }

    void FindButtonClick();
    void SyncNowButtonClick();
    void OKButtonClick();
    void HelpButtonClick();

private:
    QWidget* buildAccountBox();
    QWidget* buildSyncBox();
    void load();
    // The server's field as a URL, or a message and the focus on the field.
    std::optional<QUrl> checkedServer();
    void setFinding(bool finding);
    void showSyncRunning(bool running);

    AppContext& m_context;
    SyncService& m_service;
    SyncPassword* m_password = nullptr;
    QLineEdit* m_serverEdit = nullptr;
    QLineEdit* m_userEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QPushButton* m_findButton = nullptr;
    QLabel* m_findLabel = nullptr;
    CollectionChoice* m_addressBook = nullptr;
    CollectionChoice* m_calendar = nullptr;
    QSpinBox* m_minutes = nullptr;
    QLabel* m_statusLabel = nullptr;
    QPushButton* m_syncNowButton = nullptr;
    // Last member: stopped first, so no outcome arrives for a dialog being taken down.
    BackgroundJob m_find;
};
