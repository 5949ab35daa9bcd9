#pragma once

#include "pop3_client.h"

#include <QObject>
#include <QTimer>
#include <functional>

class QWidget;
struct AppContext;

// What the mailbox check needs of the main window.
class MailCheckHost {
public:
    virtual ~MailCheckHost() = default;
    // The first panel of the status bar.
    virtual void showMailStatus(const QString& text) = 0;
    // The notification-area icon, off while a user-started check asks its questions.
    virtual void setTrayIconShown(bool shown) = 0;
    virtual QWidget* dialogParent() = 0;
};

// The periodic mailbox check of the main window: the mail-check timer, the check on going
// on-line, the user's "&Check Mailbox", and "&Send E-Mail". A check logs in, counts and logs
// out on a thread of its own; its outcome is told in the status bar (timer and on-line
// checks, with the "Incoming e-mail" notice when mail waits) or in message boxes (the user's
// check). While one check runs or shows its result, another starts nothing.
class MailboxCheck : public QObject {
    Q_OBJECT
public:
    MailboxCheck(AppContext& context, MailCheckHost& host, QObject* parent = nullptr);

    // The user's session has begun: the timer runs by the interval rule, and going on-line
    // checks.
    void startSession();

    void MailCheckTimerTimer();
    // The connection detector saw the machine go on-line.
    void InternetDetectConnect();
    void CheckMailboxEventExecute();
    void SendMailEventExecute();

    bool isBusy() const { return m_busy; }
    bool isFromMenu() const { return m_fromMenu; }
    QTimer& mailCheckTimer() { return m_mailCheckTimer; }
    Pop3Client& client() { return m_client; }
    // Runs the notice; tests replace it to answer it themselves.
    std::function<void(int count)> showNotice;

Q_SIGNALS:
    // A check has ended (its dialogs closed, busy cleared).
    void checkEnded();

private:
    void runCheck();
    void countFinished(const Pop3Result& result);
    void tellQuietly(int count);
    void tellUser(int count);
    void showNewMailNotice(int count);
    void endCheck();

    AppContext& m_context;
    MailCheckHost& m_host;
    Pop3Client m_client{this};
    QTimer m_mailCheckTimer{this};
    bool m_sessionStarted = false;
    bool m_busy = false;
    bool m_fromMenu = false;
};
