/*
 * Tests the single-instance mechanism in two ways: by starting real helper processes and reading
 * what they print on standard output ("running", "notified", "show", "handover ..."), and by
 * driving SingleInstance directly in this process. Copy wraps one QProcess that runs the helper
 * with the folder, a timeout and extra arguments, plus optional environment variables and a lower
 * open-file limit. FileDescriptorScarcity uses up this process's file descriptors for one scope.
 * init gives every test function a new folder path that does not exist yet, so the code under test
 * has to create that folder itself, and the tests check it does so privately.
 */
#include "core/single_instance.h"
#include "file_modes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// The fields are set with designated initializers at the call sites. timeoutMs reaches the helper
// as its second argument, in decimal.
struct CopyOptions {
    int timeoutMs = 2000;
    QStringList environment = {}; // "NAME=value" added to this process's
    int fileLimit = 0;            // the most files it may open; 0: as this process
};

// One start of the program, as a real process.
class Copy {
public:
    // The process starts as soon as the object is built. Its arguments are the folder, the timeout
    // and then the caller's arguments. Error output goes straight to the test log, while standard
    // output is kept for lines().
    Copy(const QString& dir, const QStringList& arguments, const CopyOptions& options = {}) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Each variable is split at its first '=' only, so "A=b=c" sets A to "b=c".
        for (const QString& variable : options.environment)
            environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        m_process.setProcessEnvironment(environment);
        if (options.fileLimit > 0) {
            // The modifier runs in the child between fork and exec, so only the helper's soft
            // limit changes. The hard limit stays as getrlimit read it.
            m_process.setChildProcessModifier([limit = rlim_t(options.fileLimit)] {
                struct rlimit files {};
                ::getrlimit(RLIMIT_NOFILE, &files);
                files.rlim_cur = limit;
                ::setrlimit(RLIMIT_NOFILE, &files);
            });
        }
        m_process.start(QStringLiteral(INSTANCE_HELPER),
                        QStringList{dir, QString::number(options.timeoutMs)} + arguments);
    }
    // Kills a helper that is still running, so a test that fails or times out does not leave
    // processes behind.
    ~Copy() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    // readAllStandardOutput drains Qt's buffer, so the output is collected in m_output and every
    // call returns all lines seen so far. Because of that, tests compare against the whole
    // history, not only the newest line.
    QStringList lines() {
        m_output += m_process.readAllStandardOutput();
        return QString::fromUtf8(m_output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool finished() const { return m_process.state() == QProcess::NotRunning; }
    // Gives -1 after a crash or kill, so the result cannot be mistaken for a real exit code.
    int exitCode() const {
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    void killHard() {
        m_process.kill(); // SIGKILL: no clean-up at all
        m_process.waitForFinished(10000);
    }
    // Its resident memory in KiB, from /proc; -1 when it cannot be read.
    qint64 residentKiB() const {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').constFirst().toLongLong();
        }
        return -1;
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

// Splits the expected text the same way Copy::lines does, so the two lists compare item by item.
QStringList lines(const char* text) {
    return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Leaves this process `spare` free file descriptors while it lives.
class FileDescriptorScarcity {
public:
    // The soft limit is first lowered to the highest open descriptor plus 64 (for example 84 when
    // fd 20 is the highest). That keeps the loop below to a few dozen opens even when the
    // inherited limit is very large. O_CLOEXEC stops the filler descriptors from leaking into
    // child processes.
    explicit FileDescriptorScarcity(int spare) {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        int highest = 0;
        const QStringList open = QDir(QStringLiteral("/proc/self/fd"))
                                     .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& fd : open)
            highest = std::max(highest, fd.toInt());
        struct rlimit lowered = m_saved;
        // std::min means the limit is only ever lowered, never raised.
        lowered.rlim_cur = std::min(m_saved.rlim_cur, rlim_t(highest + 64));
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            m_taken.push_back(fd);
        // Frees `spare` descriptors again, or fewer if fewer could be taken.
        for (int i = 0; i < spare && !m_taken.empty(); ++i) {
            ::close(m_taken.back());
            m_taken.pop_back();
        }
    }
    // Copying is deleted so each descriptor is closed only once, here. The saved limit comes back
    // only after the descriptors are closed.
    ~FileDescriptorScarcity() {
        for (const int fd : m_taken)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    FileDescriptorScarcity(const FileDescriptorScarcity&) = delete;
    FileDescriptorScarcity& operator=(const FileDescriptorScarcity&) = delete;

private:
    struct rlimit m_saved {};
    std::vector<int> m_taken;
};

// Encodes a value as the 4-byte big-endian form the probes are written in, so 1 becomes 00 00 00
// 01.
QByteArray message(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}
} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_dir;

private Q_SLOTS:
    void init() {
        m_tmp = std::make_unique<QTemporaryDir>();
        m_dir = m_tmp->filePath(QStringLiteral("run"));
    }

    // The first start creates the folder with mode 0700 and runs. A start without arguments makes
    // it print "show". A start with arguments gives a "show" and then one handover line with the
    // arguments joined by '|'. The spaces and non-ASCII text must arrive unchanged.
    void secondStartHandsOverAndEnds() {
        Copy first(m_dir, {});
        QTRY_COMPARE_WITH_TIMEOUT(first.lines(), lines("running"), 20000);
        QCOMPARE(permissionBits(m_dir), 0700);

        Copy second(m_dir, {});
        QTRY_VERIFY_WITH_TIMEOUT(second.finished(), 20000);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.lines(), lines("notified"));
        QTRY_COMPARE_WITH_TIMEOUT(first.lines(), lines("running\nshow"), 20000);

        Copy third(m_dir, {QStringLiteral("--open"), QStringLiteral("a b.txt"), QStringLiteral("Grüße")});
        QTRY_VERIFY_WITH_TIMEOUT(third.finished(), 20000);
        QCOMPARE(third.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(first.lines(), lines("running\nshow\nshow\nhandover --open|a b.txt|Grüße"),
                                  20000);
    }

    // SIGKILL leaves the socket file behind with nobody listening. A new start must still become
    // the running copy, and later starts must reach it.
    void killedCopyIsNotTakenForRunning() {
        {
            Copy first(m_dir, {});
            QTRY_COMPARE_WITH_TIMEOUT(first.lines(), lines("running"), 20000);
            first.killHard();
        }
        QVERIFY(QFile::exists(m_dir + QStringLiteral("/TFrmMDIMain"))); // the socket it left

        QElapsedTimer timer;
        timer.start();
        // With a 60 s timeout, a start that waited out the timeout on the dead socket would fail
        // the 30 s check below.
        Copy next(m_dir, {}, {.timeoutMs = 60000});
        QTRY_COMPARE_WITH_TIMEOUT(next.lines(), lines("running"), 20000);
        QVERIFY2(timer.elapsed() < 30000, "waited for an answer from a dead socket");

        Copy after(m_dir, {});
        QTRY_VERIFY_WITH_TIMEOUT(after.finished(), 20000);
        QCOMPARE(after.lines(), lines("notified"));
        QTRY_COMPARE_WITH_TIMEOUT(next.lines(), lines("running\nshow"), 20000);
    }

    // In row 1 the listener answers a value the helper does not expect. In row 2 it drops each
    // connection at once.
    void foreignListenerIsNotTakenForRunning_data() {
        QTest::addColumn<int>("behaviour");
        QTest::newRow("never answers") << 0;
        QTest::newRow("answers another value") << 1;
        QTest::newRow("hangs up") << 2;
    }
    // The folder is made private first so that only the foreign listener, not the folder check,
    // decides the outcome. The helper must then judge the listener not to be a running copy, take
    // over the path and serve the next start.
    void foreignListenerIsNotTakenForRunning() {
        QFETCH(int, behaviour);
        QVERIFY(QDir().mkpath(m_dir));
        QFile::setPermissions(m_dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QLocalServer foreign;
        QList<QLocalSocket*> held;
        // held collects the accepted sockets so the test can count how many times the helper
        // connected.
        connect(&foreign, &QLocalServer::newConnection, this, [&] {
            QLocalSocket* socket = foreign.nextPendingConnection();
            held.append(socket);
            if (behaviour == 2)
                socket->disconnectFromServer();
            connect(socket, &QLocalSocket::readyRead, socket, [socket, behaviour] {
                socket->readAll();
                if (behaviour == 1) {
                    QByteArray wrong(4, '\0');
                    qToBigEndian<quint32>(12345, wrong.data());
                    socket->write(wrong);
                }
            });
        });
        QVERIFY(foreign.listen(m_dir + QStringLiteral("/TFrmMDIMain")));

        // The 500 ms timeout keeps the "never answers" row short.
        Copy copy(m_dir, {QStringLiteral("x")}, {.timeoutMs = 500});
        QTRY_COMPARE_WITH_TIMEOUT(copy.lines(), lines("running"), 20000);
        QCOMPARE(held.size(), 1); // it asked the foreign listener once, then took over

        Copy next(m_dir, {});
        QTRY_VERIFY_WITH_TIMEOUT(next.finished(), 20000);
        QCOMPARE(next.lines(), lines("notified"));
        QTRY_COMPARE_WITH_TIMEOUT(copy.lines(), lines("running\nshow"), 20000);
    }

    // The copies meet before they decide (see instance_helper), so each run has the one that
    // found nobody wait between its probe and its listen while the others try to probe.
    void copiesStartedTogetherLeaveOneRunning() {
        // The rendezvous folder and the copy count reach the helpers through the environment.
        // Exactly one of the four must end up running, and it must receive three "show" lines.
        const QString rendezvous = m_tmp->filePath(QStringLiteral("rendezvous"));
        QVERIFY(QDir().mkpath(rendezvous));
        const CopyOptions together{.environment = {QStringLiteral("INSTANCE_HELPER_RENDEZVOUS=") + rendezvous,
                                                   QStringLiteral("INSTANCE_HELPER_COPIES=4")}};
        std::vector<std::unique_ptr<Copy>> copies;
        for (int i = 0; i < 4; ++i)
            copies.push_back(std::make_unique<Copy>(m_dir, QStringList{}, together));
        // Each copy says what it decided as its first line: handed over, or running.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(copies.begin(), copies.end(), [](auto& c) { return !c->lines().isEmpty(); }), 30000);
        QStringList decisions;
        for (auto& copy : copies)
            decisions.append(copy->lines().constFirst());
        // Sorting removes any dependence on which copy won. "notified" sorts before "running".
        decisions.sort();
        QCOMPARE(decisions, lines("notified\nnotified\nnotified\nrunning"));
        for (auto& copy : copies) {
            if (copy->lines().constFirst() == QLatin1String("running")) {
                QTRY_COMPARE_WITH_TIMEOUT(copy->lines(), lines("running\nshow\nshow\nshow"), 20000);
            } else {
                QTRY_VERIFY_WITH_TIMEOUT(copy->finished(), 20000);
                QCOMPARE(copy->exitCode(), 0);
                QCOMPARE(copy->lines(), lines("notified"));
            }
        }
    }

    // Idle connections by the hundred (more than the running copy may open files) and probes
    // whose replies are never read: a second start still hands over, the running copy does not
    // grow, and it closes the idle connections after a few seconds.
    void floodDoesNotWearTheRunningCopyDown() {
        // A limit of 128 open files is below the 200 idle connections made next, so the running
        // copy cannot keep them all open at once.
        Copy first(m_dir, {}, {.fileLimit = 128});
        QTRY_COMPARE_WITH_TIMEOUT(first.lines(), lines("running"), 20000);
        const qint64 residentBefore = first.residentKiB();
        const QString path = m_dir + QStringLiteral("/TFrmMDIMain");

        std::vector<std::unique_ptr<QLocalSocket>> idle;
        for (int i = 0; i < 200; ++i) {
            idle.push_back(std::make_unique<QLocalSocket>());
            idle.back()->connectToServer(path);
            QVERIFY2(idle.back()->waitForConnected(5000), qPrintable(idle.back()->errorString()));
        }
        // A megabyte of probes each: unbounded, their replies would grow it by tens of megabytes.
        QByteArray probes;
        // 256 × 1024 messages of 4 bytes make 1 MiB per socket, or 32 MiB across the 32 sockets.
        for (int i = 0; i < 256 * 1024; ++i)
            probes += message(SingleInstance::ProbeMessage);
        std::vector<std::unique_ptr<QLocalSocket>> unread;
        for (int i = 0; i < 32; ++i) {
            unread.push_back(std::make_unique<QLocalSocket>());
            unread.back()->connectToServer(path);
            QVERIFY(unread.back()->waitForConnected(5000));
            unread.back()->write(probes);
            unread.back()->flush();
        }

        QElapsedTimer handOver;
        handOver.start();
        Copy second(m_dir, {QStringLiteral("after the flood")});
        QTRY_VERIFY_WITH_TIMEOUT(second.finished(), 20000);
        QCOMPARE(second.lines(), lines("notified"));
        QTRY_COMPARE_WITH_TIMEOUT(first.lines(), lines("running\nshow\nhandover after the flood"), 20000);
        const qint64 handOverMs = handOver.elapsed();
        const qint64 residentAfter = first.residentKiB();
        qInfo("resident memory before the flood %lld KiB, after %lld KiB; hand-over took %lld ms",
              residentBefore, residentAfter, handOverMs);
        QVERIFY(residentBefore > 0);
        // 16 × 1024 KiB is 16 MiB. This bounds how much the replies that pile up unread may grow
        // the running copy.
        QVERIFY2(residentAfter - residentBefore < 16 * 1024, "the running copy grew by more than 16 MiB");

        const auto connected = [](const auto& sockets) {
            return std::count_if(sockets.begin(), sockets.end(), [](const auto& socket) {
                return socket->state() != QLocalSocket::UnconnectedState;
            });
        };
        // Every client socket must see the server close it within the quiet timeout plus 10 s, and
        // the running copy must still be alive afterwards.
        QTRY_COMPARE_WITH_TIMEOUT(connected(idle) + connected(unread), 0,
                                  SingleInstance::QuietTimeoutMs + 10000);
        QVERIFY(!first.finished());
    }

    // A connection the running copy had no file descriptor left to accept makes its server
    // stop listening; once descriptors are free again it listens again.
    void serverThatStoppedListeningListensAgain() {
        SingleInstance running(m_dir);
        // With a 2 s check interval, the relisten happens well within the 20 s wait below.
        running.setRelistenCheckInterval(2000);
        QSignalSpy shows(&running, &SingleInstance::showRequested);
        QVERIFY2(running.becomeRunningCopy(), qPrintable(running.errorString()));
        // Declares the relisten warning as expected, so it does not show up as unexpected output.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("and is listening again")));
        {
            // With one descriptor left and `last` taking it on this side, the server has none left
            // to accept with. The connection is then dropped. Leaving the block frees the
            // descriptors again.
            const FileDescriptorScarcity scarcity(1);
            QLocalSocket last; // takes the one descriptor left
            last.connectToServer(running.socketPath());
            QVERIFY(last.waitForConnected(5000));
            QTRY_COMPARE_WITH_TIMEOUT(last.state(), QLocalSocket::UnconnectedState, 10000);
        }
        bool handedOver = false; // QTRY_VERIFY evaluates once more at the end
        // A new SingleInstance is built on each try until the running copy accepts connections
        // again.
        QTRY_VERIFY_WITH_TIMEOUT(handedOver || (handedOver = SingleInstance(m_dir).notifyRunningCopy({})),
                                 20000);
        QTRY_COMPARE(shows.size(), 1);
    }

    // notifyRunningCopy blocks this thread, which is also the running copy's thread. Its success
    // shows the answer does not depend on this thread's event loop. The signals only arrive later,
    // once QTRY spins the loop.
    void runningCopyAnswersWhileItsThreadIsBusy() {
        SingleInstance running(m_dir);
        QSignalSpy shows(&running, &SingleInstance::showRequested);
        QSignalSpy handOvers(&running, &SingleInstance::handOverReceived);
        QVERIFY2(running.becomeRunningCopy(), qPrintable(running.errorString()));

        // This thread does not return to its event loop while the other copy asks.
        SingleInstance other(m_dir);
        other.setProbeTimeout(10000);
        QVERIFY(other.notifyRunningCopy({QStringLiteral("one"), QString(), QStringLiteral("three")}));
        QVERIFY(!other.becomeRunningCopy());
        // becomeRunningCopy must refuse while another copy runs, and it must explain why.
        QVERIFY(!other.errorString().isEmpty());

        QTRY_COMPARE(shows.size(), 1);
        QTRY_COMPARE(handOvers.size(), 1);
        QCOMPARE(handOvers[0][0].toStringList(),
                 QStringList({QStringLiteral("one"), QString(), QStringLiteral("three")}));
    }

    void folderMustBePrivate_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("symbolic link to a folder") << 0;
        QTest::newRow("open to others") << 1;
        QTest::newRow("a file") << 2;
    }
    // A symbolic link, a folder open to others and a plain file are all refused by both calls. The
    // message names the folder.
    void folderMustBePrivate() {
        QFETCH(int, kind);
        const QString elsewhere = m_tmp->filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (kind == 0) {
            QVERIFY(QFile::link(elsewhere, m_dir));
        } else if (kind == 1) {
            QVERIFY(QDir().mkpath(m_dir));
            QVERIFY(::chmod(QFile::encodeName(m_dir).constData(), 0777) == 0);
        } else {
            QFile file(m_dir);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        SingleInstance instance(m_dir);
        QVERIFY(!instance.notifyRunningCopy({}));
        QVERIFY(!instance.becomeRunningCopy());
        QVERIFY2(instance.errorString().contains(m_dir), qPrintable(instance.errorString()));
        // Nothing may be created through the link in the folder it points to.
        QVERIFY(!QFile::exists(elsewhere + QStringLiteral("/TFrmMDIMain")));
    }

    // defaultDir uses a subfolder of XDG_RUNTIME_DIR only while that folder has mode 0700. When
    // the folder is open to others or the variable is unset, it falls back to a per-user folder
    // under TMPDIR named with the uid.
    void defaultFolderIsPrivateToTheUser() {
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray savedTmp = qgetenv("TMPDIR");
        const QString runtime = m_tmp->filePath(QStringLiteral("xdg"));
        QVERIFY(QDir().mkpath(runtime));
        // TMPDIR points into this test's temporary folder, so the fallback folder is created
        // there.
        qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));

        QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        QCOMPARE(SingleInstance::defaultDir(), runtime + QStringLiteral("/quillory"));

        QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0755) == 0); // not ours alone
        const QString fallback = m_tmp->path() + QStringLiteral("/quillory-") + QString::number(::getuid());
        QCOMPARE(SingleInstance::defaultDir(), fallback);
        qunsetenv("XDG_RUNTIME_DIR");
        QCOMPARE(SingleInstance::defaultDir(), fallback);

        SingleInstance instance;
        QVERIFY2(instance.becomeRunningCopy(), qPrintable(instance.errorString()));
        // Using the default folder must create the fallback with mode 0700.
        QCOMPARE(permissionBits(fallback), 0700);

        // isNull tells "unset" apart from "set to empty", so the environment comes back exactly as
        // it was.
        savedRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", savedRuntime);
        savedTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", savedTmp);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
