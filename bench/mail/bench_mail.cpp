// The mail clients as the user-interface thread sees them, against real servers on 127.0.0.1:
// how long that thread is held while a mailbox check waits on a silent POP3 server and while
// a mail goes to an SMTP server that reads slowly, and how long sending an attachment takes
// beside Python's smtplib sending the same mail to the same server.
#include "dovecot_server.h"
#include "mail/pop3_client.h"
#include "mail/smtp_sender.h"
#include "slow_relay.h"
#include "smtp_server.h"
#include "stall_watchdog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
constexpr int megabyte = 1000 * 1000;
// The slow reader takes 2 MB a second (a 5 MB attachment, base64, takes about 3.5 s).
constexpr int slowReaderRate = 2 * megabyte;

// One aiosmtpd for the whole run; the mails it keeps go with its temporary folder.
SmtpServer& smtpServer() {
    static std::unique_ptr<SmtpServer> server = [] {
        auto started = std::make_unique<SmtpServer>();
        if (!started->start())
            qFatal("%s", qPrintable(started->error()));
        return started;
    }();
    return *server;
}

quint16 portOf(const QString& host) {
    return quint16(host.section(u':', -1).toUInt());
}

// A file of `megabytes` MB of random bytes (base64 makes it a third larger on the wire).
struct Attachment {
    QTemporaryDir dir;
    QString path = dir.filePath(u"attachment.bin"_s);

    explicit Attachment(int megabytes) {
        QByteArray data(qsizetype(megabytes) * megabyte, Qt::Uninitialized);
        QRandomGenerator random(megabytes);
        random.fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            qFatal("cannot write %s", qPrintable(path));
    }
};

MailMessage mailWith(const QString& attachment) {
    MailMessage message;
    message.fromMail = u"sender@example.org"_s;
    message.fromName = u"Bench Sender"_s;
    message.sendTo = u"receiver@example.org"_s;
    message.subject = u"Bench mail"_s;
    message.body = u"A mail with an attachment."_s;
    message.signature = {u"-- "_s, u"The sender"_s};
    message.attachments = {attachment};
    return message;
}

// Turns the user-interface thread's event loop until `finished` comes, as the program would.
template <typename Sender, typename Signal> void waitFor(Sender* sender, Signal finished) {
    QEventLoop loop;
    QObject::connect(sender, finished, &loop, &QEventLoop::quit);
    loop.exec();
}

// The longest stall, and how much of it the user-interface thread spent working itself.
void reportStall(benchmark::State& state, const UiStallWatchdog& watchdog) {
    state.counters["ui_stall_max_ms"] = watchdog.longestGapMs();
    state.counters["stall_own_cpu_ms"] = watchdog.longestGapCpuMs();
}

// The yardstick for the stalls: the longest gap of the watchdog on an idle event loop over
// the same span (what the machine's load alone costs).
void BM_IdleStall(benchmark::State& state) {
    UiStallWatchdog watchdog;
    for (auto _ : state) {
        watchdog.start();
        QEventLoop loop;
        QTimer::singleShot(int(state.range(0)), &loop, &QEventLoop::quit);
        loop.exec();
        watchdog.stop();
    }
    reportStall(state, watchdog);
}

// Sends the mail through `host` once per iteration; the longest stall of the
// user-interface thread over all sends, and the progress reports it took.
void sendEach(benchmark::State& state, const QString& host, const MailMessage& message) {
    SmtpSender sender;
    int reports = 0;
    bool allSent = true;
    QObject::connect(&sender, &SmtpSender::sendProgress, &sender, [&reports] { ++reports; });
    QObject::connect(&sender, &SmtpSender::finished, &sender,
                     [&allSent](bool sent) { allSent = allSent && sent; });
    UiStallWatchdog watchdog;
    for (auto _ : state) {
        watchdog.start();
        sender.send(host, message);
        waitFor(&sender, &SmtpSender::finished);
        watchdog.stop();
    }
    if (!allSent)
        state.SkipWithError("the server did not take the mail");
    reportStall(state, watchdog);
    state.counters["progress_reports"] = benchmark::Counter(reports, benchmark::Counter::kAvgIterations);
}

// Our sender: an attachment of range(0) MB to aiosmtpd.
void BM_SmtpSend(benchmark::State& state) {
    const Attachment attachment(int(state.range(0)));
    sendEach(state, smtpServer().host(), mailWith(attachment.path));
    state.SetBytesProcessed(state.iterations() * state.range(0) * megabyte);
}

// The yardstick: Python's smtplib building and sending the same mail to the same server.
// The time is the one the script measured around the send (Python's start-up left out).
void BM_PythonSmtplibSend(benchmark::State& state) {
    const Attachment attachment(int(state.range(0)));
    const QString host = smtpServer().host();
    QProcess python;
    python.start(u"/usr/bin/python3"_s, {QStringLiteral(QUILLORY_BENCH_MAIL_DIR) + u"/smtplib_send.py"_s,
                                         host.section(u':', 0, 0), host.section(u':', -1), attachment.path});
    if (!python.waitForStarted(5000)) {
        state.SkipWithError("python3 did not start");
        return;
    }
    double cpuSeconds = 0;
    for (auto _ : state) {
        python.write("send\n");
        if (!python.waitForReadyRead(120000)) {
            state.SkipWithError(python.readAllStandardError().constData());
            break;
        }
        const QList<QByteArray> times = python.readLine().trimmed().split(' ');
        state.SetIterationTime(times.value(0).toDouble());
        cpuSeconds += times.value(1).toDouble();
    }
    python.closeWriteChannel();
    python.waitForFinished(10000);
    state.counters["client_cpu_ms"] =
        benchmark::Counter(cpuSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(state.iterations() * state.range(0) * megabyte);
}

// A 5 MB attachment to an SMTP server that reads slowly: the send takes seconds, the
// user-interface thread must stay free all along.
void BM_SmtpSlowReaderStall(benchmark::State& state) {
    const Attachment attachment(5);
    SlowRelay relay(portOf(smtpServer().host()), slowReaderRate);
    if (relay.port() == 0) {
        state.SkipWithError("the slow reader could not listen");
        return;
    }
    sendEach(state, u"127.0.0.1:%1"_s.arg(relay.port()), mailWith(attachment.path));
}

// A mailbox check against a server that accepts and never answers, until the connect
// time-out (shortened to range(0) ms) ends it: the user-interface thread must stay free.
void BM_Pop3SilentServerStall(benchmark::State& state) {
    QTcpServer silent;
    if (!silent.listen(QHostAddress::LocalHost)) {
        state.SkipWithError("cannot listen");
        return;
    }
    Pop3Client client;
    client.setTimeouts({std::chrono::milliseconds(state.range(0)), std::chrono::seconds(60)});
    bool allFailed = true;
    QObject::connect(&client, &Pop3Client::finished, &client, [&allFailed](const Pop3Result& result) {
        allFailed = allFailed && result.outcome == Pop3Result::Outcome::ConnectFailed;
    });
    UiStallWatchdog watchdog;
    double startMs = 0;
    for (auto _ : state) {
        watchdog.start();
        QElapsedTimer starting;
        starting.start();
        client.count({u"127.0.0.1:%1"_s.arg(silent.serverPort()), u"user"_s, u"password"_s});
        startMs = qMax(startMs, double(starting.nsecsElapsed()) / 1e6);
        waitFor(&client, &Pop3Client::finished);
        watchdog.stop();
    }
    if (!allFailed)
        state.SkipWithError("the silent server's check did not end as a connection failure");
    reportStall(state, watchdog);
    state.counters["count_call_max_ms"] = startMs;
}

// A mailbox check against dovecot with 3 messages waiting, for comparison.
void BM_Pop3Count(benchmark::State& state) {
    DovecotServer dovecot;
    if (!dovecot.start()) {
        state.SkipWithError(qPrintable(dovecot.error()));
        return;
    }
    dovecot.setMessageCount(3);
    Pop3Client client;
    int counted = -1;
    QObject::connect(&client, &Pop3Client::finished, &client,
                     [&counted](const Pop3Result& result) { counted = result.count; });
    UiStallWatchdog watchdog;
    for (auto _ : state) {
        watchdog.start();
        client.count({dovecot.host(), DovecotServer::UserName, DovecotServer::Password});
        waitFor(&client, &Pop3Client::finished);
        watchdog.stop();
    }
    if (counted != 3)
        state.SkipWithError("dovecot's mailbox was not counted");
    reportStall(state, watchdog);
}
} // namespace

BENCHMARK(BM_IdleStall)
    ->Arg(2000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_Pop3SilentServerStall)
    ->Arg(2000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_Pop3Count)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_SmtpSlowReaderStall)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Ours and the yardstick one after the other at each size, so they read side by side.
    for (const int megabytes : {1, 5, 20}) {
        benchmark::RegisterBenchmark("BM_SmtpSend", BM_SmtpSend)
            ->Arg(megabytes)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark("BM_PythonSmtplibSend", BM_PythonSmtplibSend)
            ->Arg(megabytes)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
