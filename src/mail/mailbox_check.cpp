/*
 * Runs the main window's mailbox checks and its send-mail command. A timer tick, the on-line
 * notice and the menu command each call runCheck, which marks the check busy and hands the
 * configured account to the POP3 client. The client's finished signal lands in countFinished,
 * which reports in the status bar, a dialog or the new-mail notice depending on m_fromMenu. After
 * every outcome, endCheck clears busy and the origin and emits checkEnded. The timer runs only
 * after startSession, and the stored password arrives later, straight into the shared
 * configuration.
 */
#include "mailbox_check.h"

#include "email_application.h"
#include "frm_new_mail.h"
#include "mail_check_interval.h"
#include "pop3_password.h"

#include "core/app_context.h"
#include "core/app_error.h"
#include "core/configuration.h"
#include "core/connection_state.h"
#include "core/dialogs.h"
#include "core/guarded_slot.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "core/shell.h"

#include <QScopeGuard>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
const QString checkingText = u"Checking for new messages..."_s;
const QString noMessagesText = u"You have no new messages."_s;
const QString cannotConnectText = u"Can't connect to mail server."_s;
const QString certificateText = u"The mail server's certificate could not be verified."_s;

QString newMailText(int count) {
    return u"You have %1 new e-mail(s)."_s.arg(count);
}
} // namespace

MailboxCheck::MailboxCheck(AppContext& context, MailCheckHost& host, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_host(host) {
    m_mailCheckTimer.setObjectName(u"MailCheckTimer"_s);
    guardedConnect(&m_mailCheckTimer, &QTimer::timeout, this, &MailboxCheck::MailCheckTimerTimer, context.actions);
    guardedConnect(&m_client, &Pop3Client::finished, this, &MailboxCheck::countFinished, context.actions);
    showNotice = [this](int count) { showNewMailNotice(count); };
    // The keyring answers later; until then the check logs in without a password.
    auto* password = new Pop3Password(context.store, this);
    // The lambda writes into the shared configuration, so the password it loads is used from the
    // next runCheck on.
    connect(password, &Pop3Password::loaded, this,
            [&config = context.config](const QString& text) {
                // A password typed meanwhile in the E-mail Client is newer.
                if (config.pop3Password.isEmpty())
                    config.pop3Password = text;
            });
    password->load();
}

void MailboxCheck::startSession() {
    m_sessionStarted = true;
    // When the computed interval is zero or less, the timer is stopped rather than started.
    if (const int interval = mailCheckIntervalMs(m_context.config.pop3CheckMinutes); interval > 0) {
        m_mailCheckTimer.setInterval(interval);
        m_mailCheckTimer.start();
    } else {
        m_mailCheckTimer.stop();
    }
}

void MailboxCheck::MailCheckTimerTimer() {
    const Configuration& config = m_context.config;
    // The minutes setting may have been turned off since the timer started; such a tick stops the
    // timer and checks nothing.
    if (config.pop3CheckMinutes < 1) {
        m_mailCheckTimer.stop();
        return;
    }
    // Off-line ticks are skipped unless checking while off-line is allowed; the timer keeps
    // running, so the next tick tries again.
    if (!m_context.connection.isConnected() && !config.checkOffline)
        return;
    // A check still running or showing its result makes this tick do nothing, and the timer is
    // left as it was.
    if (m_busy)
        return;
    m_host.showMailStatus(checkingText);
    // Restarting with the interval from the current setting picks up a changed minutes value.
    // m_fromMenu is not set here because endCheck leaves it false after every check, so a tick's
    // check always reports quietly.
    m_mailCheckTimer.setInterval(mailCheckIntervalMs(config.pop3CheckMinutes));
    m_mailCheckTimer.start();
    runCheck();
}

void MailboxCheck::InternetDetectConnect() {
    // A check already running or showing its result is left alone, and nothing waits for it.
    if (!m_sessionStarted || m_context.config.pop3CheckMinutes <= 0 || m_busy)
        return;
    m_host.showMailStatus(checkingText);
    m_fromMenu = false;
    runCheck();
}

void MailboxCheck::CheckMailboxEventExecute() {
    if (m_busy)
        return;
    // The tray icon stays hidden while a user-started check asks its questions. If the user
    // declines, it is shown again right away; otherwise endCheck shows it again, because
    // m_fromMenu is set.
    m_host.setTrayIconShown(false);
    if (!m_context.connection.isConnected()
        && !m_context.dialogs.askYesNo(m_host.dialogParent(), u"Confirm"_s,
                                       u"You are not connected to Internet, still want to check your e-mail?"_s)) {
        m_host.setTrayIconShown(true);
        return;
    }
    m_host.showMailStatus(checkingText);
    // m_fromMenu routes the outcome to message boxes instead of the quiet status-bar report.
    m_fromMenu = true;
    runCheck();
}

void MailboxCheck::SendMailEventExecute() {
    // If the system mail program is chosen, an empty mailto: URL opens it. Otherwise the EmailTask
    // setting is written before the E-mail Client action runs.
    if (m_context.config.useDefaultEmailProgram) {
        m_context.shell.openUrl(QUrl(u"mailto:"_s));
        return;
    }
    m_context.store.write(Settings::EmailTask, u"Send Mail"_s);
    m_context.actions.runAction(u"EmailClientEvent"_s);
}

// Busy is set before the count starts, so every entry point's busy guard holds until endCheck. The
// account, password included, is read at this moment.
void MailboxCheck::runCheck() {
    m_busy = true;
    const Configuration& config = m_context.config;
    m_client.count({config.pop3Host, config.pop3UserName, config.pop3Password});
}

void MailboxCheck::countFinished(const Pop3Result& result) {
    // Whatever happens below, busy, the tray icon and the check's origin are restored.
    const auto restore = qScopeGuard([this] { endCheck(); });
    switch (result.outcome) {
    case Pop3Result::Outcome::Counted:
        if (m_fromMenu)
            tellUser(result.count);
        else
            tellQuietly(result.count);
        return;
    case Pop3Result::Outcome::CertificateRejected:
    case Pop3Result::Outcome::ConnectFailed: {
        // Both failures end the same way; only the text differs between a rejected certificate and
        // a failed connection.
        const bool certificate = result.outcome == Pop3Result::Outcome::CertificateRejected;
        m_host.showMailStatus(certificate ? certificateText : cannotConnectText);
        if (m_fromMenu)
            m_context.dialogs.warn(m_host.dialogParent(), u"E-mail"_s,
                                   certificate ? certificateText
                                               : u"Can't connect to mail server. Check your configuration."_s);
        return;
    }
    case Pop3Result::Outcome::CountFailed:
        // The scope guard still runs endCheck while this exception leaves, so a failed count never
        // leaves the check busy.
        throw AppError(u"The mail server did not give the message count: "_s + result.detail);
    }
}

void MailboxCheck::tellQuietly(int count) {
    if (count <= 0) {
        m_host.showMailStatus(noMessagesText);
        return;
    }
    m_host.showMailStatus(newMailText(count));
    // While the new-mail notice is shown, no tick fires.
    m_mailCheckTimer.stop();
    // The timer runs again however the notice ends.
    const auto timerBack = qScopeGuard([this] {
        // The timer restarts only if the current setting still gives a positive interval; minutes
        // set to 0 while the notice was open leave it stopped.
        if (const int interval = mailCheckIntervalMs(m_context.config.pop3CheckMinutes); interval > 0)
            m_mailCheckTimer.start(interval);
    });
    showNotice(count);
}

// A user-started check answers with a dialog in both cases, and a yes to the question runs the
// e-mail application.
void MailboxCheck::tellUser(int count) {
    QWidget* parent = m_host.dialogParent();
    if (count <= 0) {
        m_host.showMailStatus(noMessagesText);
        m_context.dialogs.inform(parent, u"E-mail"_s, u"You have no new messages"_s);
        return;
    }
    m_host.showMailStatus(newMailText(count));
    if (m_context.dialogs.askYesNo(
            parent, u"Confirm"_s,
            u"You have %1 new e-mail(s). Would you like to run your e-mail application?"_s.arg(count)))
        runEmailApplication(m_context, parent);
}

void MailboxCheck::showNewMailNotice(int count) {
    // exec() blocks until the notice closes, and the notice lives only in this call's stack frame.
    TFrmNewMail notice(m_context, count, m_host.dialogParent());
    m_context.actions.runModal([&notice] { notice.exec(); });
}

// Runs from countFinished's scope guard after every outcome. The tray icon is shown again only for
// a user-started check, whose start hid it. Origin and busy are cleared before checkEnded, so
// listeners see a check that can start again.
void MailboxCheck::endCheck() {
    if (m_fromMenu)
        m_host.setTrayIconShown(true);
    m_fromMenu = false;
    m_busy = false;
    Q_EMIT checkEnded();
}
