#include "renumber_family.h"
#include "temp_home.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The helper renumbering the family in a loop until it is killed, and what it reported.
class RenumberRun {
public:
    RenumberRun(const QString& settingsPath, int records) {
        m_child.setProgram(QStringLiteral(RENUMBER_HELPER));
        m_child.setArguments({settingsPath, QString::number(records)});
        m_child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_child.start();
    }

    // Waits until the output holds `line`; false when the helper stops talking first.
    bool waitFor(const QByteArray& line) {
        while (!m_output.contains(line)) {
            if (!m_child.waitForReadyRead(60000))
                return false;
            m_output += m_child.readAllStandardOutput();
        }
        return true;
    }

    bool kill() {
        m_child.kill();
        if (!m_child.waitForFinished(60000) || m_child.exitStatus() != QProcess::CrashExit)
            return false;
        m_output += m_child.readAllStandardOutput();
        return true;
    }

    // The last round the helper reported as committed; `before` when it reported none.
    int lastReportedRound(int before) const {
        int reported = before;
        auto rounds = QRegularExpression(u"round (\\d+)\\n"_s).globalMatch(QString::fromLatin1(m_output));
        while (rounds.hasNext())
            reported = rounds.next().captured(1).toInt();
        return reported;
    }

private:
    QProcess m_child;
    QByteArray m_output;
};

} // namespace

// A process killed at any moment of renumbering a large family leaves the family whole:
// the count matches the records, there are no gaps, and every committed round is kept.
class TestSettingsCrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedWhileRenumbering() {
        constexpr int records = 400;
        constexpr int attempts = 15;
        constexpr int roundsSpanned = 3;
        const TempHome home;
        int lastRound = 0;
        // How long a round takes on this machine now (a sanitizer build or a loaded machine
        // is many times slower), measured on the first run, which is killed right after its
        // first round: the kill moments of the later runs spread over the first few rounds,
        // and over longer spans while runs end before their first round.
        qint64 roundNs = 0;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            RenumberRun run(home.settingsPath(), records);
            QVERIFY2(run.waitFor("ready\n"), "the helper did not get ready");
            if (attempt == 0) {
                QElapsedTimer round;
                round.start();
                QVERIFY2(run.waitFor("round 1\n"), "the helper never completed a round");
                roundNs = std::max<qint64>(round.nsecsElapsed(), 1000);
            } else {
                QThread::usleep(quint64(roundNs * roundsSpanned * attempt / attempts / 1000));
            }
            QVERIFY(run.kill());
            const int reported = run.lastReportedRound(lastRound);
            // No round in this run: the machine is slower now than when measured.
            if (attempt > 0 && reported == lastRound)
                roundNs *= 2;

            const SettingsStore store(home.settingsPath());
            QCOMPARE(RenumberFamily::check(store, records), QString());
            const int round = store.read(RenumberFamily::Round);
            QVERIFY2(round == reported || round == reported + 1,
                     qPrintable(u"stored round %1, reported %2"_s.arg(round).arg(reported)));
            lastRound = round;
        }
        QVERIFY2(lastRound > 1, "no run after the first completed a round");
    }
};

QTEST_GUILESS_MAIN(TestSettingsCrash)
#include "tst_settings_crash.moc"
