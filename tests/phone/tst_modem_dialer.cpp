/*
 * Drives TTelefon against a socat pseudo-terminal pair from ModemLine, scripting every dialog
 * answer with ScriptedDialogs and reading the bytes that reached the far end. Each test builds its
 * own line, dialogs and dialer, maps COM2 to the line's device with connectTo, then calls Dial and
 * checks the questions asked, the bytes sent and that the port was let go. DialogsWithRetryHook
 * forwards to scripted answers but runs a callback while the Abort/Retry question is open, so a
 * test can free a held port between two open attempts.
 */
#include "modem_line.h"
#include "phone/ttelefon.h"
#include "scripted_dialogs.h"

#include <QSerialPort>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

// QTest data columns and QFETCH need the enum registered as a metatype.
Q_DECLARE_METATYPE(TTelefon::TDMethod)

namespace {
// The scripted dialogs, with something the test does while the Abort/Retry question is open
// (the user closing the program that held the port).
class DialogsWithRetryHook final : public Dialogs {
public:
    explicit DialogsWithRetryHook(ScriptedDialogs& answers)
        : m_answers(answers) {}
    // Run, when set, before each Abort/Retry answer is returned; left empty the call is only
    // forwarded.
    std::function<void()> whileAsked;
    bool askYesNo(QWidget* p, const QString& t, const QString& x) override { return m_answers.askYesNo(p, t, x); }
    void inform(QWidget* p, const QString& t, const QString& x) override { m_answers.inform(p, t, x); }
    void warn(QWidget* p, const QString& t, const QString& x) override { m_answers.warn(p, t, x); }
    // The hook runs before the answer is returned, so whatever it changes is already in place when
    // the dialer acts on Retry and tries the port again.
    AbortRetry askAbortRetry(QWidget* p, const QString& t, const QString& x) override {
        if (whileAsked)
            whileAsked();
        return m_answers.askAbortRetry(p, t, x);
    }
    // No sound and no file choice: the dialer tests never answer file dialogs, so both return an
    // empty name.
    void beep() override {}
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }

private:
    // Held by reference: the ScriptedDialogs must outlive this object, as in
    // retryOpensThePortOnceItIsFree where `answers` is declared first and so destroyed last.
    ScriptedDialogs& m_answers;
};

// The dialer on COM2 with COM2 mapped to the line's device.
void connectTo(TTelefon& dialer, const QString& device) {
    // The other entries keep their defaults (portNamesMapToDevices shows /dev/ttyS0 at index 0);
    // index 1 is COM2, since indexOf("COM3") is 2.
    ModemPorts::DeviceMap devices;
    devices.devices[1] = device;
    dialer.setDevices(devices);
}

// The port is free again: the dialer closed it (QSerialPort locks a port while it is open).
bool portIsFree(const QString& device) {
    // The probe only opens when nothing else holds the device, and it closes again on leaving
    // scope, so the check itself leaves the port free.
    QSerialPort probe(device);
    return probe.open(QIODevice::ReadWrite);
}
} // namespace

// Each slot makes a fresh ModemLine, so no bytes or port locks carry over between tests.
class TestModemDialer : public QObject {
    Q_OBJECT
private slots:
    void dialSequence_data();
    void dialSequence();
    void controlCharactersAreRefused_data();
    void controlCharactersAreRefused();
    void portThatCannotBeOpened();
    void retryOpensThePortOnceItIsFree();
    void portNamesMapToDevices();
    void lineThatGoesAwayIsClosed();
};

// Every command ends in "\r\n"; tone dials with ATDT, pulse with ATDP, the initialisation string
// goes first and ATH hangs up after a confirmed dial.
void TestModemDialer::dialSequence_data() {
    QTest::addColumn<TTelefon::TDMethod>("method");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("initStr");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QByteArray>("expected");
    using M = TTelefon::TDMethod;
    QTest::newRow("tone") << M::dmTone << u"123"_s << QString() << true << QByteArray("ATDT123\r\nATH\r\n");
    QTest::newRow("pulse") << M::dmPulse << u"123"_s << QString() << true << QByteArray("ATDP123\r\nATH\r\n");
    QTest::newRow("init string") << M::dmTone << u"123"_s << u"ATZ"_s << true
                                 << QByteArray("ATZ\r\nATDT123\r\nATH\r\n");
    QTest::newRow("star, hash and spaces as typed")
        << M::dmTone << u"*31# 555 12"_s << QString() << true << QByteArray("ATDT*31# 555 12\r\nATH\r\n");
    // With no initialisation string a declined dial writes nothing at all; in the next row
    // "ATZ\r\n" still goes out, so the init string is sent before the question.
    QTest::newRow("declined: nothing sent") << M::dmTone << u"123"_s << QString() << false << QByteArray();
    QTest::newRow("declined after the init string")
        << M::dmTone << u"123"_s << u"ATZ"_s << false << QByteArray("ATZ\r\n");
}

void TestModemDialer::dialSequence() {
    QFETCH(TTelefon::TDMethod, method);
    QFETCH(QString, number);
    QFETCH(QString, initStr);
    QFETCH(bool, confirmed);
    QFETCH(QByteArray, expected);
    ModemLine line;
    ScriptedDialogs dialogs;
    TTelefon dialer(dialogs);
    connectTo(dialer, line.modemDevice());
    dialer.setDMethod(method);
    dialer.setTelNumber(number);
    dialer.setInitStr(initStr);
    // Answers are queued in the order they are asked: the yes/no question, then the "Pick up the
    // receiver" notice only when confirmed.
    if (confirmed) {
        dialogs.answerYes();
        dialogs.expectInform();
    } else {
        dialogs.answerNo();
    }

    // Dial returns only after every question, so the dialogs can be checked straight after it.
    dialer.Dial();

    QVERIFY(dialogs.allAnswered());
    QCOMPARE(dialogs.asked().first().text, u"About to dial: "_s + number + u". Are you sure?"_s);
    if (confirmed) {
        QCOMPARE(dialogs.asked().last().title, u"Dialing..."_s);
        QCOMPARE(dialogs.asked().last().text, u"Pick up the receiver"_s);
    }
    // Waits until nothing new arrives for 150 ms, so the trailing ATH is in the result.
    QCOMPARE(line.receivedWhenQuiet(), expected);
    QVERIFY(!dialer.isDialing());
    // Both after a dial and after a refusal the dialer must have closed the port.
    QVERIFY(portIsFree(line.modemDevice()));
}

// Each number smuggles a control character: a carriage return followed by a command, a line feed,
// escape, delete and the Unicode line separator.
void TestModemDialer::controlCharactersAreRefused_data() {
    QTest::addColumn<QString>("number");
    QTest::newRow("carriage return and a command") << u"123\rATZ"_s;
    QTest::newRow("line feed") << u"123\n"_s;
    // Split into two literals because a \x escape takes every hex digit that follows, and "3"
    // would become part of it.
    QTest::newRow("escape") << u"12\x1b" u"3"_s;
    QTest::newRow("delete") << u"12\x7f"_s;
    QTest::newRow("line separator") << u"12\u2028" u"3"_s;
}

void TestModemDialer::controlCharactersAreRefused() {
    QFETCH(QString, number);
    ModemLine line;
    ScriptedDialogs dialogs;
    TTelefon dialer(dialogs);
    connectTo(dialer, line.modemDevice());
    dialer.setInitStr(u"ATZ"_s);
    dialer.setTelNumber(number);
    // Only one warning is scripted: the number is refused before the yes/no question would be
    // asked.
    dialogs.expectWarn();

    dialer.Dial();

    QVERIFY(dialogs.lastText().contains(u"control character"_s));
    // Refused before the port was opened: not even the initialisation command went out.
    QCOMPARE(line.receivedWhenQuiet(), QByteArray());
    QVERIFY(portIsFree(line.modemDevice()));
}

// The device path lies in an empty temporary directory, so every open attempt fails.
void TestModemDialer::portThatCannotBeOpened() {
    QTemporaryDir dir;
    const QString missing = dir.filePath(u"ttyNone"_s);
    ScriptedDialogs dialogs;
    TTelefon dialer(dialogs);
    connectTo(dialer, missing);
    // Retry once, then Abort: two Abort/Retry questions and then the closing warning, three in
    // all.
    dialogs.answerAbortRetry(Dialogs::AbortRetry::Retry);
    dialogs.answerAbortRetry(Dialogs::AbortRetry::Abort);
    dialogs.expectWarn();

    dialer.Dial();

    QVERIFY(dialogs.allAnswered());
    const QList<ScriptedDialogs::Asked> asked = dialogs.asked();
    QCOMPARE(asked.size(), 3);
    // The text after the device path is the system's error message, which varies, so only the
    // start is compared.
    for (int i : {0, 1}) {
        QVERIFY(asked[i].kind == ScriptedDialogs::Kind::AbortRetry);
        QVERIFY2(asked[i].text.startsWith(u"Error opening COM2\n\n"_s + missing + u": "_s), qPrintable(asked[i].text));
    }
    QCOMPARE(asked[2].text, u"Not able to open port "_s);
}

void TestModemDialer::retryOpensThePortOnceItIsFree() {
    ModemLine line;
    // Another program holds the port until the user has been asked once.
    auto holder = std::make_unique<QSerialPort>(line.modemDevice());
    QVERIFY(holder->open(QIODevice::ReadWrite));
    ScriptedDialogs answers;
    DialogsWithRetryHook dialogs(answers);
    // Destroying the holder closes its port while the first question is open, so the open after
    // Retry succeeds.
    dialogs.whileAsked = [&holder] { holder.reset(); };
    TTelefon dialer(dialogs);
    connectTo(dialer, line.modemDevice());
    dialer.setTelNumber(u"42"_s);
    // Retry for the busy port, then yes to the dial, then the pick-up notice.
    answers.answerAbortRetry(Dialogs::AbortRetry::Retry);
    answers.answerYes();
    answers.expectInform();

    dialer.Dial();

    QVERIFY(answers.allAnswered());
    QCOMPARE(line.receivedWhenQuiet(), QByteArray("ATDT42\r\nATH\r\n"));
}

// Names are matched exactly and case-sensitively: "com1" and the tel-link choice are not ports,
// and COM9 lies outside the map.
void TestModemDialer::portNamesMapToDevices() {
    QCOMPARE(ModemPorts::indexOf(u"COM3"_s), 2);
    QCOMPARE(ModemPorts::indexOf(u"COM9"_s), -1);
    QCOMPARE(ModemPorts::indexOf(u"com1"_s), -1);
    QCOMPARE(ModemPorts::indexOf(ModemPorts::telLinkChoice), -1);
    const ModemPorts::DeviceMap defaults;
    QCOMPARE(defaults.devices[0], u"/dev/ttyS0"_s);
    QCOMPARE(defaults.devices[3], u"/dev/ttyS3"_s);
}

// Stopping socat removes the line under an open SerialLine; it must close itself and refuse later
// writes.
void TestModemDialer::lineThatGoesAwayIsClosed() {
    ModemLine line;
    SerialLine serial;
    QVERIFY(serial.open(line.modemDevice()));
    int errors = 0;
    QSerialPort* port = serial.findChild<QSerialPort*>();
    QVERIFY(port);
    // Counts every error the port reports, whatever the kind.
    connect(port, &QSerialPort::errorOccurred, this, [&errors](QSerialPort::SerialPortError e) {
            errors += e != QSerialPort::NoError;
        });
    line.stop();
    QTRY_VERIFY(!serial.isOpen());
    // Gives any further error signals time to arrive, so at most two errors are seen in all.
    QTest::qWait(200);
    QVERIFY2(errors <= 2, qPrintable(QString::number(errors)));
    QVERIFY(!serial.write("ATH\r\n"));
}

// No widgets are needed: serial ports and the scripted dialogs run under a core application.
QTEST_GUILESS_MAIN(TestModemDialer)
#include "tst_modem_dialer.moc"
