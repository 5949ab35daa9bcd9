/*
 * Tests the E-mail Client window against an SMTP server that is started once for the whole run.
 * Each test gets a fresh fixture and window from init(), so widget contents do not carry over
 * between tests. Only the saved mails persist on the server, which is why mail numbers are counted
 * from the total before each send. Dialog answers are queued on the fixture before the action that
 * asks, and cleanup() checks that every queued answer was used.
 */
#include "child_window_fixture.h"
#include "smtp_server.h"
#include "mail/frm_email_client.h"
#include "mail/pop3_password.h"

#include "core/settings_names.h"

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

// The E-mail Client window, sending through a real aiosmtpd on 127.0.0.1.
class TestEmailClient : public QObject {
    Q_OBJECT
    std::unique_ptr<SmtpServer> m_server;
    // Recreated for every test in init() and dropped in cleanup().
    std::unique_ptr<ChildWindowFixture> f;
    TFrmEmailClient* window = nullptr;

    // findChild returns null when no object has that name, so a mistyped name crashes the test
    // instead of failing it.
    template <typename T> T* child(const QString& name) { return window->findChild<T*>(name); }
    QLineEdit* edit(const QString& name) { return child<QLineEdit>(name); }
    QAction* action(const QString& name) { return child<QAction>(name); }
    // Uses a non-ASCII subject so that the server-side parse shows whether the encoding survived
    // the round trip.
    void fillMail() {
        edit(u"ToEdit"_s)->setText(u"rcpt@example.invalid"_s);
        edit(u"SubjectEdit"_s)->setText(u"Grüße"_s);
        child<QPlainTextEdit>(u"SendMessageMemo"_s)->setPlainText(u"Body text"_s);
    }

private slots:
    void initTestCase() {
        m_server = std::make_unique<SmtpServer>();
        // A server that fails to start fails the run once, with the server's reason, before any
        // test runs.
        if (!m_server->start())
            QFAIL(qPrintable(m_server->error()));
    }
    void init() {
        f = std::make_unique<ChildWindowFixture>();
        window = static_cast<TFrmEmailClient*>(TFrmEmailClient::create(f->context));
        // An empty string from load() is taken to mean the window loaded without error.
        QVERIFY(window->load().isEmpty());
        f->host(window);
    }
    void cleanup() {
        // Every answer a test queued must have been consumed by a dialog; leftovers mean a dialog
        // the test expected never appeared.
        QVERIFY(f->dialogs.allAnswered());
        f.reset();
    }

    // A stored EmailTask address is used once: activation switches to the send page, puts the
    // address in To and clears the setting. Activating with no task leaves a hand-typed To alone,
    // and the "Send Mail" task is cleared without touching To.
    void emailTaskOnActivation() {
        f->settings->write(Settings::EmailTask, u"friend@example.invalid"_s);
        child<QTabWidget>(u"PageControl"_s)->setCurrentIndex(1);
        window->FormActivate();
        QCOMPARE(child<QTabWidget>(u"PageControl"_s)->currentIndex(), 0);
        QCOMPARE(edit(u"ToEdit"_s)->text(), u"friend@example.invalid"_s);
        QCOMPARE(f->settings->read(Settings::EmailTask), QString());
        edit(u"ToEdit"_s)->setText(u"other@example.invalid"_s);
        window->FormActivate();
        QCOMPARE(edit(u"ToEdit"_s)->text(), u"other@example.invalid"_s);
        f->settings->write(Settings::EmailTask, u"Send Mail"_s);
        window->FormActivate();
        QCOMPARE(edit(u"ToEdit"_s)->text(), u"other@example.invalid"_s);
        QCOMPARE(f->settings->read(Settings::EmailTask), QString());
    }

    // Page 1 is the mailbox page, where only checking mail is possible; sending is enabled only on
    // page 0.
    void sendOnlyOnTheSendPage() {
        auto* pages = child<QTabWidget>(u"PageControl"_s);
        pages->setCurrentIndex(1);
        QVERIFY(!action(u"SendEvent"_s)->isEnabled());
        QVERIFY(action(u"CheckMailEvent"_s)->isEnabled());
        pages->setCurrentIndex(0);
        QVERIFY(action(u"SendEvent"_s)->isEnabled());
    }

    void typingFillsFrom() {
        child<QTabWidget>(u"PageControl"_s)->setCurrentIndex(1);
        // Setting EmailEdit from code must not copy into FromEdit; only the keystrokes below do,
        // and FromEdit stays read-only.
        edit(u"EmailEdit"_s)->setText(u"loaded@example.invalid"_s);
        QCOMPARE(edit(u"FromEdit"_s)->text(), QString());
        edit(u"EmailEdit"_s)->clear();
        QTest::keyClicks(edit(u"EmailEdit"_s), u"me@x"_s);
        QCOMPARE(edit(u"FromEdit"_s)->text(), u"me@x"_s);
        QTest::keyClicks(edit(u"NameEdit"_s), u"Me"_s);
        QCOMPARE(edit(u"FromNameEdit"_s)->text(), u"Me"_s);
        QVERIFY(edit(u"FromEdit"_s)->isReadOnly());
    }

    void accountEditsAreKeptAtOnce() {
        edit(u"POPHostEdit"_s)->setText(u"pop.example.invalid"_s);
        edit(u"UserNameEdit"_s)->setText(u"me"_s);
        // The spy is attached before typing, because saving happens later and is reported by the
        // Pop3Password object's saved signal.
        QSignalSpy saved(window->findChild<Pop3Password*>(), &Pop3Password::saved);
        QTest::keyClicks(edit(u"PasswordEdit"_s), u"secret"_s);
        QVERIFY(saved.wait(5000));
        QCOMPARE(f->config.pop3Host, u"pop.example.invalid"_s);
        QCOMPARE(f->settings->read(Settings::Pop3Host), u"pop.example.invalid"_s);
        QCOMPARE(f->settings->read(Settings::Pop3UserName), u"me"_s);
        QCOMPARE(f->config.pop3Password, u"secret"_s);
        // No keyring in this test's session: the settings store holds it, and the page says so.
        QCOMPARE(f->settings->read(Settings::Pop3Password), u"secret"_s);
        // The label names the settings store as the place where the password is kept.
        QVERIFY(child<QLabel>(u"PasswordPlaceLabel"_s)->text().contains(u"settings"_s));
        QCOMPARE(edit(u"PasswordEdit"_s)->echoMode(), QLineEdit::Password);
        saved.clear();
        edit(u"PasswordEdit"_s)->selectAll();
        // Erasing the password is saved too, and leaves an empty value in both the config and the
        // settings.
        QTest::keyClick(edit(u"PasswordEdit"_s), Qt::Key_Backspace);
        QVERIFY(saved.wait(5000));
        QCOMPARE(f->config.pop3Password, QString());
        QCOMPARE(f->settings->read(Settings::Pop3Password), QString());
    }

    // The fresh window has an empty To, so sending stops at the first check with one beep and a
    // status line.
    void missingRecipient() {
        window->SendEventExecute();
        QCOMPARE(f->dialogs.beeps(), 1);
        QCOMPARE(window->statusText(), u"You need to fill 'To' field in order to send e-mail."_s);
        QVERIFY(!window->isSending());
    }

    void questionsBeforeSending() {
        edit(u"ToEdit"_s)->setText(u"rcpt@example.invalid"_s);
        // The queued No answers the no-subject question, so sending stops there and focus moves to
        // the subject field.
        f->dialogs.answerNo();
        window->SendEventExecute();
        QCOMPARE(f->dialogs.lastText(), u"Are you sure want to send your mail without a subject?"_s);
        QCOMPARE(QApplication::focusWidget(), edit(u"SubjectEdit"_s));
        // Yes gets past the subject question, and the following No stops at the empty-body
        // question, which moves focus to the message memo.
        f->dialogs.answerYes();
        f->dialogs.answerNo();
        window->SendEventExecute();
        QCOMPARE(f->dialogs.lastText(), u"You didn't type anything, are you still want to send your mail?"_s);
        QCOMPARE(QApplication::focusWidget(), child<QPlainTextEdit>(u"SendMessageMemo"_s));
        QVERIFY(!window->isSending());
    }

    void removeWithEmptyList() {
        window->RemoveEventExecute();
        QCOMPARE(window->statusText(), u"No file available to remove."_s);
    }

    void attachmentsAddAndRemove() {
        // The open-file answer returns a file from the source tree, so the attachment exists on
        // disk.
        f->dialogs.answerOpenFile(QStringLiteral(QUILLORY_SOURCE_DIR) + u"/README.md"_s);
        window->AddFileEventExecute();
        auto* list = child<QListWidget>(u"FilesListBox"_s);
        QCOMPARE(list->count(), 1);
        // The list's tooltip mirrors the single item's text.
        QCOMPARE(list->toolTip(), list->item(0)->text());
        list->setCurrentRow(0);
        // The queued Yes confirms removing the selected attachment.
        f->dialogs.answerYes();
        window->RemoveEventExecute();
        QCOMPARE(list->count(), 0);
        QCOMPARE(window->statusText(), u"No file available to remove."_s);
    }

    void sendsAndReturnsToIdle() {
        // Points the window at the shared test server; the other tests leave SmtpHostEdit empty.
        child<QLineEdit>(u"SmtpHostEdit"_s)->setText(m_server->host());
        edit(u"FromEdit"_s)->setText(u"me@example.invalid"_s);
        child<QPlainTextEdit>(u"SignatureMemo"_s)->setPlainText(u"-- \nMe"_s);
        fillMail();
        const int before = m_server->mailCount();
        // The spy is created before sending so that the finished signal cannot be missed.
        QSignalSpy finished(&window->sender(), &SmtpSender::finished);
        window->SendEventExecute();
        QVERIFY(window->isSending());
        // While a send runs, the window refuses to close and locks its close action and pages.
        QVERIFY(!window->canClose());
        QVERIFY(!action(u"CloseEvent"_s)->isEnabled());
        QVERIFY(!child<QTabWidget>(u"PageControl"_s)->isEnabled());
        QVERIFY(finished.wait(30000));
        QVERIFY(!window->isSending());
        QVERIFY(window->canClose());
        QVERIFY(action(u"CloseEvent"_s)->isEnabled());
        // "Disconnecting" followed by the host part of the address is the last status the send
        // leaves.
        QCOMPARE(window->statusText(), u"Disconnecting 127.0.0.1"_s);
        QCOMPARE(m_server->mailCount(), before + 1);
        // Mails are numbered from 1 in arrival order across the whole run, so this send's mail is
        // number before + 1.
        const QJsonObject mail = m_server->parsedMail(before + 1);
        QCOMPARE(mail[u"subject"_s].toString(), u"Grüße"_s);
        // The body includes the signature memo's text, here "Me", in addition to the message.
        QVERIFY(mail[u"body"_s].toString().contains(u"Me"_s));
        // The fields stay as they were for another send.
        QCOMPARE(edit(u"ToEdit"_s)->text(), u"rcpt@example.invalid"_s);
    }

    // No usable server: an error of its own, and the window is usable again.
    void emptySmtpHost() {
        // SmtpHostEdit is never set in this test, so the sender fails without reaching any server.
        fillMail();
        QSignalSpy finished(&window->sender(), &SmtpSender::finished);
        window->SendEventExecute();
        QVERIFY(finished.wait(10000));
        QVERIFY(!window->isSending());
        // The failure is reported with an "(Error) " prefix and names the missing Smtp Host, and
        // Send becomes available again.
        QVERIFY(window->statusText().startsWith(u"(Error) "_s));
        QVERIFY(window->statusText().contains(u"Smtp Host"_s));
        QVERIFY(action(u"SendEvent"_s)->isEnabled());
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestEmailClient)
#include "tst_email_client.moc"
