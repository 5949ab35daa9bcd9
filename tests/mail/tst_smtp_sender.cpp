/*
 * Checks SmtpSender and the MailHeaders helpers it uses. The header helpers are tested as plain
 * functions. Sending goes through send(), which turns every SmtpSender signal into an ordered list
 * of report strings, starts one send and waits for finished. initTestCase starts one SmtpServer
 * for all the tests, so each sending test reads mailCount first and then inspects the mail
 * numbered one higher. Attachments are real files written under m_files.
 */
#include "smtp_server.h"
#include "local_server.h"
#include "dovecot_server.h"
#include "mail/mail_headers.h"
#include "mail/smtp_sender.h"

#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

// Sending through a real aiosmtpd on 127.0.0.1; the mail is read back by Python's email module.
class TestSmtpSender : public QObject {
    Q_OBJECT
    std::unique_ptr<SmtpServer> m_server;
    // Removed with its contents when the test object is destroyed.
    QTemporaryDir m_files;

    QString writeFile(const QString& name, const QByteArray& data) {
        const QString path = m_files.filePath(name);
        QFile file(path);
        // A short write counts as a failure, and qFatal ends the whole process, not just the
        // current test.
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            qFatal("cannot write a test file");
        return path;
    }
    // Sends and records every report in order.
    QStringList send(const QString& host, const MailMessage& message, bool* sent = nullptr) {
        // A fresh sender for each call, destroyed on return.
        SmtpSender sender;
        QStringList reports;
        // Each lambda appends to reports in the order the signals arrive, and the tests check that
        // order.
        connect(&sender, &SmtpSender::beforeExecute, this, [&] { reports << u"before-execute"_s; });
        connect(&sender, &SmtpSender::connected, this, [&](const QString& s, int p) {
            reports << u"connect %1 %2"_s.arg(s).arg(p);
        });
        connect(&sender, &SmtpSender::beforeSend, this, [&] { reports << u"before-send"_s; });
        connect(&sender, &SmtpSender::sendProgress, this, [&](int p) { reports << u"progress %1"_s.arg(p); });
        connect(&sender, &SmtpSender::afterSend, this, [&](const QString& to) { reports << u"after-send "_s + to; });
        // Only the status and the error flag are kept. Error responses become "error <status>",
        // and failures() counts those.
        connect(&sender, &SmtpSender::serverResponse, this, [&](const QString& status, bool error, const QString&) {
            reports << (error ? u"error "_s : u"response "_s) + status;
        });
        connect(&sender, &SmtpSender::disconnected, this, [&](const QString& s) { reports << u"disconnect "_s + s; });
        QSignalSpy finished(&sender, &SmtpSender::finished);
        sender.send(host, message);
        // A time-out only warns. finished then stays empty, which the sent flag below reports as
        // not sent.
        if (!finished.wait(30000))
            qWarning("the send did not end");
        // sent is the first argument of the first finished signal, and false when finished never
        // came.
        if (sent)
            *sent = !finished.isEmpty() && finished.first().first().toBool();
        return reports;
    }

private slots:
    void initTestCase() {
        m_server = std::make_unique<SmtpServer>();
        if (!m_server->start())
            QFAIL(qPrintable(m_server->error()));
    }

    void headerText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clean");
        QTest::newRow("plain") << u"Hello"_s << u"Hello"_s;
        // Line breaks are removed, not replaced, so the following text runs straight on.
        QTest::newRow("line breaks") << u"Hi\r\nBcc: x@y"_s << u"HiBcc: x@y"_s;
        // Tab, NUL, DEL and U+2028 are all removed as well.
        QTest::newRow("other controls") << u"a\tb"_s + QChar(0) + u'c' + QChar(0x7f) + u'd' + QChar(0x2028) + u'e'
                                        << u"abcde"_s;
    }
    void headerText() {
        QFETCH(QString, text);
        QFETCH(QString, clean);
        QCOMPARE(MailHeaders::withoutControls(text), clean);
        // Encoded text may break onto further lines only as folded header lines, where each break
        // is followed by a space.
        QVERIFY(!MailHeaders::encodedText(text).contains('\n') || MailHeaders::encodedText(text).contains("\r\n "));
    }

    void encodedWords() {
        // Long enough to need several encoded words, and it ends in a character outside the Basic
        // Multilingual Plane.
        const QString text = u"Grüße – Test ✓ "_s.repeated(6) + u"😀"_s;
        const QByteArray encoded = MailHeaders::encodedText(text);
        QByteArray decoded;
        for (const QByteArray& line : encoded.split('\n')) {
            const QByteArray word = line.trimmed();
            // 75 characters is the RFC 2047 limit for one encoded word.
            QVERIFY(word.size() <= 75);
            QVERIFY(word.startsWith("=?UTF-8?B?") && word.endsWith("?="));
            // Strips the 10-character =?UTF-8?B? prefix and the 2-character ?= suffix, then joins
            // the decoded bytes of all the words.
            decoded += QByteArray::fromBase64(word.mid(10, word.size() - 12));
        }
        QCOMPARE(QString::fromUtf8(decoded), text);
        // Plain ASCII text comes back unencoded.
        QCOMPARE(MailHeaders::encodedText(u"plain text"_s), QByteArray("plain text"));
    }

    void addresses() {
        // Semicolons and commas both separate entries. Display names are dropped and empty entries
        // are skipped.
        QCOMPARE(MailHeaders::recipients(u"a@example.invalid; Bo <b@example.invalid>, ,c@x"_s),
                 QStringList({u"a@example.invalid"_s, u"b@example.invalid"_s, u"c@x"_s}));
        // Quotes in the name are escaped inside a quoted display name, and the CR LF after the
        // address is removed.
        QCOMPARE(MailHeaders::mailbox(u"Jo \"Q\""_s, u"j@x\r\n"_s), QByteArray("\"Jo \\\"Q\\\"\" <j@x>"));
        // An address already in angle brackets is not wrapped a second time.
        QCOMPARE(MailHeaders::mailbox({}, u"<j@x>"_s), QByteArray("<j@x>"));
    }

    void sendsMailWithAttachments() {
        QByteArray binary(200 * 1024, Qt::Uninitialized);
        // The fixed seed makes the binary attachment identical on every run.
        QRandomGenerator generator(19);
        for (char& byte : binary)
            byte = char(generator.bounded(256));
        // Puts NUL, CR LF, a dot and a bare LF and CR at the start. These bytes must come back
        // unchanged.
        binary.replace(0, 6, QByteArray("\0\r\n.\n\r", 6));
        const QByteArray text = "first line\r\n.second line with a dot\r\n";
        MailMessage message;
        message.fromMail = u"sender@example.invalid"_s;
        message.fromName = u"Jürgen Tester"_s;
        message.replyTo = message.fromMail;
        message.sendTo = u"rcpt@example.invalid"_s;
        message.subject = u"Grüße – Test ✓ Ünïcödé €"_s;
        // A line holding only a dot must arrive in the body as it is.
        message.body = u"Hallo Welt,\näöü ß\n.\nEnde"_s;
        message.signature = {u"-- "_s, u"Jürgen"_s};
        message.attachments = {writeFile(u"notes.txt"_s, text), writeFile(u"Daten ü.bin"_s, binary)};
        const int before = m_server->mailCount();
        bool sent = false;
        const QStringList reports = send(m_server->host(), message, &sent);
        QVERIFY(sent);
        QCOMPARE(m_server->mailCount(), before + 1);

        QCOMPARE(reports.first(), u"before-execute"_s);
        // The expected port is the part of host() after the colon, so host() has the form
        // address:port.
        QCOMPARE(reports.at(1), u"connect 127.0.0.1 %1"_s.arg(m_server->host().section(u':', 1)));
        QVERIFY(reports.contains(u"before-send"_s));
        QVERIFY(reports.contains(u"progress 100"_s));
        QVERIFY(reports.indexOf(u"before-send"_s) < reports.indexOf(u"progress 100"_s));
        // after-send is second to last and disconnect is last, so nothing is reported after
        // disconnecting.
        QCOMPARE(reports.at(reports.size() - 2), u"after-send rcpt@example.invalid"_s);
        QCOMPARE(reports.last(), u"disconnect 127.0.0.1"_s);

        // The new mail is numbered before + 1, one past the count read before sending.
        const QJsonObject mail = m_server->parsedMail(before + 1);
        QCOMPARE(mail[u"defects"_s].toInt(), 0);
        QCOMPARE(mail[u"subject"_s].toString(), message.subject);
        QCOMPARE(mail[u"from"_s].toString(), u"Jürgen Tester <sender@example.invalid>"_s);
        // CR LF line ends are turned into LF before the body is compared.
        const QString body = mail[u"body"_s].toString().replace(u"\r\n"_s, u"\n"_s);
        QVERIFY2(body.contains(u"äöü ß"_s) && body.contains(u"\n.\nEnde"_s), qPrintable(body));
        // The signature follows the body, with each of its entries on a line of its own.
        QVERIFY2(body.trimmed().endsWith(u"Ende\n-- \nJürgen"_s), qPrintable(body));
        const QJsonArray attachments = mail[u"attachments"_s].toArray();
        QCOMPARE(attachments.size(), 2);
        QCOMPARE(attachments[0][u"filename"_s].toString(), u"notes.txt"_s);
        QCOMPARE(QByteArray::fromBase64(attachments[0][u"data"_s].toString().toLatin1()), text);
        QCOMPARE(attachments[1][u"filename"_s].toString(), u"Daten ü.bin"_s);
        QVERIFY(QByteArray::fromBase64(attachments[1][u"data"_s].toString().toLatin1()) == binary);
    }

    // A subject (or name) holding a line break cannot add a header of its own.
    void lineBreakAddsNoHeader() {
        MailMessage message;
        message.fromMail = u"sender@example.invalid"_s;
        // The display name carries a line break followed by a would-be Cc header.
        message.fromName = u"Eve\r\nCc: victim@example.invalid"_s;
        message.sendTo = u"rcpt@example.invalid"_s;
        message.subject = u"Hello\r\nBcc: hidden@example.invalid\r\n\r\nbody?"_s;
        message.body = u"text"_s;
        const int before = m_server->mailCount();
        bool sent = false;
        send(m_server->host(), message, &sent);
        QVERIFY(sent);
        const QJsonObject mail = m_server->parsedMail(before + 1);
        const QVariantList headers = mail[u"headers"_s].toArray().toVariantList();
        // No header name may be Bcc or Cc, in any letter case.
        for (const QVariant& header : headers)
            QVERIFY2(header.toString().compare(u"Bcc"_s, Qt::CaseInsensitive) != 0
                         && header.toString().compare(u"Cc"_s, Qt::CaseInsensitive) != 0,
                     qPrintable(header.toString()));
        // The breaks are removed from the subject, so the blank line that would have started a
        // body disappears too.
        QCOMPARE(mail[u"subject"_s].toString(), u"HelloBcc: hidden@example.invalidbody?"_s);
        QCOMPARE(mail[u"body"_s].toString().trimmed(), u"text"_s);
    }

    void failures_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("attachment");
        QTest::newRow("empty Smtp Host") << QString() << QString();
        QTest::newRow("unusable host") << u"smtp host/x"_s << QString();
        QTest::newRow("nobody listening") << u"127.0.0.1:%1"_s.arg(LocalServer::freePort()) << QString();
        // This row's host is replaced by the real server in failures(), so only the unreadable
        // file can make the send fail.
        QTest::newRow("missing attachment") << u"server"_s << u"/nonexistent/file.bin"_s;
    }
    void failures() {
        QFETCH(QString, host);
        QFETCH(QString, attachment);
        MailMessage message;
        message.fromMail = u"s@example.invalid"_s;
        message.sendTo = u"r@example.invalid"_s;
        message.body = u"x"_s;
        if (!attachment.isEmpty()) {
            message.attachments = {attachment};
            host = m_server->host();
        }
        const int before = m_server->mailCount();
        // Starts as true, so the test only passes if send() reports that nothing was sent.
        bool sent = true;
        const QStringList reports = send(host, message, &sent);
        QVERIFY(!sent);
        QCOMPARE(m_server->mailCount(), before);
        // Each failure gives exactly one error report.
        QVERIFY2(reports.filter(u"error"_s).size() == 1, qPrintable(reports.join(u", "_s)));
        // The filter also matches "disconnect ", so neither a connect nor a disconnect report may
        // appear.
        QVERIFY(reports.filter(u"connect "_s).isEmpty());
    }
};

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestSmtpSender)
#include "tst_smtp_sender.moc"
