/*
 * Tests the main window's mailbox check against a real dovecot that is started once for the run.
 * Each test builds a fresh fixture, RecordingHost and MailboxCheck, with a 5-minute interval and a
 * session already started. Before each check, setMessageCount() rewrites the mailbox. A check is
 * started by a timer tick, a connect event or the menu, and the test waits for checkEnded. The
 * recorded status texts, tray changes, dialogs and notices are then compared. The last tests drive
 * the new-mail notice dialog directly, calling its countdown and button slots by hand.
 */
#include "child_window_fixture.h"
#include "local_server.h"
#include "dovecot_server.h"
#include "mail/frm_new_mail.h"
#include "mail/mail_check_interval.h"
#include "mail/mailbox_check.h"

#include "core/settings_names.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// The main window's side of the check, recorded.
struct RecordingHost : MailCheckHost {
    QStringList statusTexts;
    // Starts as shown, so a check that hides and reshows the tray must call setTrayIconShown
    // twice.
    bool trayShown = true;
    // Each call is recorded in order, so tests can tell "never touched" apart from "hidden and
    // shown again".
    QList<bool> trayChanges;
    QWidget parent;
    void showMailStatus(const QString& text) override { statusTexts.append(text); }
    void setTrayIconShown(bool shown) override {
        trayShown = shown;
        trayChanges.append(shown);
    }
    // Gives the dialogs a parent widget that lives as long as the host.
    QWidget* dialogParent() override { return &parent; }
};
} // namespace

// The mailbox check of the main window against a real dovecot: the timer rules, the quiet
// and the user's forms, the notice.
class TestMailboxCheck : public QObject {
    Q_OBJECT
    std::unique_ptr<DovecotServer> m_server;
    std::unique_ptr<ChildWindowFixture> f;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<MailboxCheck> check;
    // The counts passed to showNotice, recorded in place of a real notice window.
    QList<int> noticesShown;

    // Points the fixture's account at the given host with the server's one user and password.
    void useAccount(const QString& hostText) {
        f->config.pop3Host = hostText;
        f->config.pop3UserName = DovecotServer::UserName;
        f->config.pop3Password = DovecotServer::Password;
    }
    void waitForCheck() {
        // Waits up to 20 s for the running check to report that it has ended.
        QSignalSpy ended(check.get(), &MailboxCheck::checkEnded);
        QVERIFY(ended.wait(20000));
    }

private slots:
    void initTestCase() {
        m_server = std::make_unique<DovecotServer>();
        // A failed start fails the whole run with dovecot's own output.
        if (!m_server->start())
            QFAIL(qPrintable(m_server->error()));
    }
    void init() {
        f = std::make_unique<ChildWindowFixture>();
        host = std::make_unique<RecordingHost>();
        check = std::make_unique<MailboxCheck>(f->context, *host);
        noticesShown.clear();
        // Replaces the real notice, checks that the timer is stopped whenever a notice is due, and
        // records the count.
        check->showNotice = [this](int count) {
            QVERIFY(!check->mailCheckTimer().isActive());
            noticesShown.append(count);
        };
        useAccount(m_server->host());
        f->config.pop3CheckMinutes = 5;
        // The session starts with the 5-minute interval set above, so the timer is already running
        // when each test begins.
        check->startSession();
    }
    void cleanup() {
        QVERIFY(f->dialogs.allAnswered());
        // check goes first because it was built from host and from the fixture's context; the
        // fixture is released last.
        check.reset();
        host.reset();
        f.reset();
    }

    // The interval is in milliseconds and must fit in an int. 35791 × 60000 = 2147460000 still
    // fits, while 35792 × 60000 = 2147520000 would pass 2147483647, so larger values are clamped
    // to the first. Zero and negative values give 0.
    void intervalRule_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("interval");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("negative") << -3 << 0;
        QTest::newRow("one") << 1 << 60000;
        QTest::newRow("largest that fits") << 35791 << 35791 * 60000;
        QTest::newRow("too large") << 35792 << 35791 * 60000;
        QTest::newRow("far too large") << 2000000000 << 35791 * 60000;
    }
    void intervalRule() {
        QFETCH(int, minutes);
        QFETCH(int, interval);
        QCOMPARE(mailCheckIntervalMs(minutes), interval);
        f->config.pop3CheckMinutes = minutes;
        // Starting the session again takes the new minute count; a zero interval leaves the timer
        // stopped.
        check->startSession();
        QCOMPARE(check->mailCheckTimer().isActive(), interval > 0);
        if (interval > 0)
            QCOMPARE(check->mailCheckTimer().interval(), interval);
    }

    void quietCheck_data() {
        QTest::addColumn<int>("messages");
        QTest::addColumn<QString>("status");
        QTest::newRow("none") << 0 << u"You have no new messages."_s;
        QTest::newRow("three") << 3 << u"You have 3 new e-mail(s)."_s;
    }
    void quietCheck() {
        QFETCH(int, messages);
        QFETCH(QString, status);
        m_server->setMessageCount(messages);
        f->connection.setConnected(true);
        // Calls the timer's slot directly, as one tick would; the check is still running when it
        // returns.
        check->MailCheckTimerTimer();
        QVERIFY(check->isBusy());
        waitForCheck();
        QCOMPARE(host->statusTexts, QStringList({u"Checking for new messages..."_s, status}));
        // A notice appears only when there is new mail.
        QCOMPARE(noticesShown, messages ? QList<int>{messages} : QList<int>{});
        QVERIFY(check->mailCheckTimer().isActive());
        QVERIFY(!check->isBusy());
        // A timer-driven check never touches the tray icon.
        QVERIFY(host->trayChanges.isEmpty());
    }

    void timerTickRules_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("checkOffline");
        QTest::addColumn<bool>("checks");
        QTest::newRow("on-line") << true << false << true;
        // Offline, a tick starts no check unless checkOffline allows it; in every case the timer
        // keeps running.
        QTest::newRow("off-line") << false << false << false;
        QTest::newRow("off-line, allowed") << false << true << true;
    }
    void timerTickRules() {
        QFETCH(bool, online);
        QFETCH(bool, checkOffline);
        QFETCH(bool, checks);
        m_server->setMessageCount(0);
        f->connection.setConnected(online);
        f->config.checkOffline = checkOffline;
        check->MailCheckTimerTimer();
        QCOMPARE(check->isBusy(), checks);
        if (checks)
            waitForCheck();
        QCOMPARE(host->statusTexts.size(), checks ? 2 : 0);
        QVERIFY(check->mailCheckTimer().isActive());
    }

    void timerStopsItselfWithoutMinutes() {
        f->config.pop3CheckMinutes = 0;
        // A tick with zero minutes configured stops the timer and starts no check.
        check->MailCheckTimerTimer();
        QVERIFY(!check->mailCheckTimer().isActive());
        QVERIFY(!check->isBusy());
    }

    void connectEvent() {
        m_server->setMessageCount(1);
        // f->connection is not set here: the connect event starts a check by itself.
        check->InternetDetectConnect();
        QVERIFY(check->isBusy());
        // A second connect while the first check runs starts nothing and waits for nothing.
        check->InternetDetectConnect();
        waitForCheck();
        QCOMPARE(noticesShown, QList<int>{1});
        // Only one "Checking" status appears, so the second connect started no second check.
        QCOMPARE(host->statusTexts.count(u"Checking for new messages..."_s), 1);

        f->config.pop3CheckMinutes = 0;
        // With checking turned off, a connect starts nothing.
        check->InternetDetectConnect();
        QVERIFY(!check->isBusy());
    }

    void userCheck_data() {
        QTest::addColumn<int>("messages");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("none") << 0 << u"You have no new messages."_s << u"You have no new messages"_s;
        QTest::newRow("three") << 3 << u"You have 3 new e-mail(s)."_s
                               << u"You have 3 new e-mail(s). Would you like to run your e-mail application?"_s;
    }
    void userCheck() {
        QFETCH(int, messages);
        QFETCH(QString, status);
        QFETCH(QString, message);
        m_server->setMessageCount(messages);
        f->connection.setConnected(true);
        // With mail waiting, the user is asked whether to run the mail program, and No is queued;
        // with none, only an information box is expected.
        if (messages)
            f->dialogs.answerNo();
        else
            f->dialogs.expectInform();
        check->CheckMailboxEventExecute();
        QVERIFY(check->isFromMenu());
        // A menu check hides the tray icon while it runs and shows it again when it ends.
        QVERIFY(!host->trayShown);
        waitForCheck();
        QCOMPARE(f->dialogs.lastText(), message);
        QCOMPARE(host->statusTexts.last(), status);
        QVERIFY(host->trayShown);
        QVERIFY(!check->isFromMenu());
        QVERIFY(!check->isBusy());
        // A menu check reports through dialogs, never through the notice.
        QVERIFY(noticesShown.isEmpty());
    }

    void userCheckOfflineDeclined() {
        f->connection.setConnected(false);
        f->dialogs.answerNo();
        check->CheckMailboxEventExecute();
        QCOMPARE(f->dialogs.lastText(), u"You are not connected to Internet, still want to check your e-mail?"_s);
        QVERIFY(!check->isBusy());
        // The tray is hidden when the menu check begins and shown again when the user declines, so
        // two changes are recorded.
        QCOMPARE(host->trayChanges, QList<bool>({false, true}));
        QVERIFY(host->statusTexts.isEmpty());
    }

    void userCheckStartsTheEmailApplication() {
        m_server->setMessageCount(1);
        f->connection.setConnected(true);
        f->config.emailApplication = u"mailer --compose"_s;
        f->dialogs.answerYes();
        check->CheckMailboxEventExecute();
        waitForCheck();
        QCOMPARE(f->shell.files.size(), 1);
        // Only the first word of the configured command is recorded as the file started.
        QCOMPARE(f->shell.files.first(), u"mailer"_s);
    }

    // With no mail program configured, the user is asked to run it (Yes), then to locate it (Yes),
    // then a file dialog picks /usr/bin/true. The chosen path is saved to both the settings and
    // the config and is then started.
    void locatePrompt() {
        m_server->setMessageCount(1);
        f->connection.setConnected(true);
        f->dialogs.answerYes(); // run the e-mail application?
        f->dialogs.answerYes(); // locate it now?
        f->dialogs.answerOpenFile(u"/usr/bin/true"_s);
        check->CheckMailboxEventExecute();
        waitForCheck();
        const auto& asked = f->dialogs.asked();
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked.at(1).text, u"E-mail program is not specified. Would you like to locate it now?"_s);
        QCOMPARE(asked.at(2).title, u"Specify e-mail application..."_s);
        QCOMPARE(f->settings->read(Settings::EmailApplication), u"/usr/bin/true"_s);
        QCOMPARE(f->config.emailApplication, u"/usr/bin/true"_s);
        QCOMPARE(f->shell.files.size(), 1);
    }

    void failureToConnect_data() {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("quiet") << false;
        QTest::newRow("user") << true;
    }
    void failureToConnect() {
        QFETCH(bool, fromMenu);
        // A free port has no listener, so the connection is refused.
        useAccount(u"127.0.0.1:%1"_s.arg(LocalServer::freePort()));
        f->connection.setConnected(true);
        if (fromMenu) {
            f->dialogs.expectWarn();
            check->CheckMailboxEventExecute();
        } else {
            check->MailCheckTimerTimer();
        }
        waitForCheck();
        QCOMPARE(host->statusTexts.last(), u"Can't connect to mail server."_s);
        if (fromMenu)
            QCOMPARE(f->dialogs.lastText(), u"Can't connect to mail server. Check your configuration."_s);
        QVERIFY(host->trayShown);
        QVERIFY(!check->isBusy());
        QVERIFY(f->actions.reported.isEmpty());
    }

    void sendMail_data() {
        QTest::addColumn<bool>("useDefault");
        QTest::newRow("E-mail Client") << false;
        QTest::newRow("default program") << true;
    }
    void sendMail() {
        QFETCH(bool, useDefault);
        f->config.useDefaultEmailProgram = useDefault;
        check->SendMailEventExecute();
        // With the default program, a bare mailto: URL is opened and no window action is
        // triggered. Otherwise the "Send Mail" task is stored and the E-mail Client action runs,
        // and that window clears the task when it is activated.
        if (useDefault) {
            QCOMPARE(f->shell.urls, QList<QUrl>{QUrl(u"mailto:"_s)});
            QVERIFY(f->actions.actions.isEmpty());
        } else {
            QCOMPARE(f->settings->read(Settings::EmailTask), u"Send Mail"_s);
            QCOMPARE(f->actions.actions, QStringList{u"EmailClientEvent"_s});
        }
    }

    // The notice counts down from 10 and closes itself at 0.
    void noticeCountsDown() {
        // Sound is turned off so the notice plays nothing.
        f->config.playSoundOnNewMail = false;
        TFrmNewMail notice(f->context, 3);
        notice.show();
        QCOMPARE(notice.pos(), QPoint(100, 100));
        QCOMPARE(notice.findChild<QLabel*>(u"CountLabel"_s)->text(), u"You have 3 new e-mail(s)"_s);
        auto* remind = notice.findChild<QPushButton*>(u"RemindButton"_s);
        QCOMPARE(remind->text(), u"Remind me &next time(10)"_s);
        QVERIFY(notice.findChild<QTimer*>(u"CountdownTimer"_s)->isActive());
        // Each slot call stands for one timer tick: the label counts 9 down to 0 and, at 0, the
        // notice closes itself as rejected.
        for (int left = 9; left >= 0; --left) {
            QVERIFY(notice.isVisible());
            notice.CountdownTimerTimer();
            QCOMPARE(remind->text(), u"Remind me &next time(%1)"_s.arg(left));
        }
        QVERIFY(!notice.isVisible());
        QCOMPARE(notice.result(), int(QDialog::Rejected));
    }

    // A sound that cannot be played is logged; the notice shows and counts down all the same.
    void noticeWithUnplayableSound() {
        f->config.playSoundOnNewMail = true;
        f->config.emailSoundFile = f->home.root() + u"/missing.wav"_s;
        TFrmNewMail notice(f->context, 1);
        notice.show();
        // The missing sound file produces exactly one log entry.
        QCOMPARE(f->actions.logged.size(), 1);
        QVERIFY(notice.isVisible());
        QVERIFY(notice.findChild<QTimer*>(u"CountdownTimer"_s)->isActive());
    }

    void noticeDisablesChecking_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void noticeDisablesChecking() {
        QFETCH(bool, answer);
        f->config.playSoundOnNewMail = false;
        f->settings->write(Settings::Pop3CheckMinutes, 5);
        TFrmNewMail notice(f->context, 2);
        notice.show();
        if (answer) {
            // Yes turns checking off and is followed by an information box; No keeps the minutes.
            // Either answer stops the countdown and removes the number from the button text.
            f->dialogs.answerYes();
            f->dialogs.expectInform();
        } else {
            f->dialogs.answerNo();
        }
        notice.DisableButtonClick();
        QCOMPARE(notice.isVisible(), !answer);
        QVERIFY(!notice.findChild<QTimer*>(u"CountdownTimer"_s)->isActive());
        QCOMPARE(notice.findChild<QPushButton*>(u"RemindButton"_s)->text(), u"Remind me &next time"_s);
        // After Yes, the zero is written both to the settings store and to the live config.
        QCOMPARE(f->settings->read(Settings::Pop3CheckMinutes), answer ? 0 : 5);
        QCOMPARE(f->config.pop3CheckMinutes, answer ? 0 : 5);
    }

    void noticeRunButton() {
        f->config.playSoundOnNewMail = false;
        TFrmNewMail notice(f->context, 2);
        notice.show();
        f->dialogs.answerYes();
        // No mail program is configured, so the first click asks to locate one (Yes) and the
        // cancelled file dialog leaves the notice open.
        f->dialogs.answerOpenFile(QString()); // the file dialog cancelled
        notice.RunButtonClick();
        QVERIFY(notice.isVisible());
        f->config.emailApplication = u"mailer"_s;
        // With a program configured, the click starts it once and closes the notice.
        notice.RunButtonClick();
        QVERIFY(!notice.isVisible());
        QCOMPARE(f->shell.files.size(), 1);
    }
};

QTEST_MAIN(TestMailboxCheck)
#include "tst_mailbox_check.moc"
