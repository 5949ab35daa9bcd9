#include "core/single_instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// One start of the program, as a real process.
class Copy {
public:
    Copy(const QString& dir, const QStringList& arguments, int timeoutMs = 2000) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(INSTANCE_HELPER),
                        QStringList{dir, QString::number(timeoutMs)} + arguments);
    }
    ~Copy() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    QStringList lines() {
        m_output += m_process.readAllStandardOutput();
        return QString::fromUtf8(m_output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool finished() const { return m_process.state() == QProcess::NotRunning; }
    int exitCode() const {
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    void killHard() {
        m_process.kill(); // SIGKILL: no clean-up at all
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

QStringList lines(const char* text) {
    return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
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

    void secondStartHandsOverAndEnds() {
        Copy first(m_dir, {});
        QTRY_COMPARE_WITH_TIMEOUT(first.lines(), lines("running"), 20000);
        QCOMPARE(modeOf(m_dir) & 0777, mode_t(0700));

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

    void killedCopyIsNotTakenForRunning() {
        {
            Copy first(m_dir, {});
            QTRY_COMPARE_WITH_TIMEOUT(first.lines(), lines("running"), 20000);
            first.killHard();
        }
        QVERIFY(QFile::exists(m_dir + QStringLiteral("/TFrmMDIMain"))); // the socket it left

        QElapsedTimer timer;
        timer.start();
        Copy next(m_dir, {}, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(next.lines(), lines("running"), 20000);
        QVERIFY2(timer.elapsed() < 30000, "waited for an answer from a dead socket");

        Copy after(m_dir, {});
        QTRY_VERIFY_WITH_TIMEOUT(after.finished(), 20000);
        QCOMPARE(after.lines(), lines("notified"));
        QTRY_COMPARE_WITH_TIMEOUT(next.lines(), lines("running\nshow"), 20000);
    }

    void foreignListenerIsNotTakenForRunning_data() {
        QTest::addColumn<int>("behaviour");
        QTest::newRow("never answers") << 0;
        QTest::newRow("answers another value") << 1;
        QTest::newRow("hangs up") << 2;
    }
    void foreignListenerIsNotTakenForRunning() {
        QFETCH(int, behaviour);
        QVERIFY(QDir().mkpath(m_dir));
        QFile::setPermissions(m_dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QLocalServer foreign;
        QList<QLocalSocket*> held;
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

        Copy copy(m_dir, {QStringLiteral("x")}, 500);
        QTRY_COMPARE_WITH_TIMEOUT(copy.lines(), lines("running"), 20000);
        QCOMPARE(held.size(), 1); // it asked the foreign listener once, then took over

        Copy next(m_dir, {});
        QTRY_VERIFY_WITH_TIMEOUT(next.finished(), 20000);
        QCOMPARE(next.lines(), lines("notified"));
        QTRY_COMPARE_WITH_TIMEOUT(copy.lines(), lines("running\nshow"), 20000);
    }

    void copiesStartedTogetherLeaveOneRunning() {
        std::vector<std::unique_ptr<Copy>> copies;
        for (int i = 0; i < 4; ++i)
            copies.push_back(std::make_unique<Copy>(m_dir, QStringList{}));
        int running = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            std::count_if(copies.begin(), copies.end(), [](auto& c) { return c->finished(); }) == 3, 30000);
        for (auto& copy : copies) {
            if (copy->finished()) {
                QCOMPARE(copy->exitCode(), 0);
                QCOMPARE(copy->lines(), lines("notified"));
            } else {
                ++running;
                QTRY_COMPARE_WITH_TIMEOUT(copy->lines(), lines("running\nshow\nshow\nshow"), 20000);
            }
        }
        QCOMPARE(running, 1);
    }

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
        QVERIFY(!QFile::exists(elsewhere + QStringLiteral("/TFrmMDIMain")));
    }

    void defaultFolderIsPrivateToTheUser() {
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray savedTmp = qgetenv("TMPDIR");
        const QString runtime = m_tmp->filePath(QStringLiteral("xdg"));
        QVERIFY(QDir().mkpath(runtime));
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
        QCOMPARE(modeOf(fallback) & 0777, mode_t(0700));

        savedRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", savedRuntime);
        savedTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", savedTmp);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
