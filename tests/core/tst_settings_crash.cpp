#include "renumber_family.h"
#include "temp_home.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

// A process killed at any moment of renumbering a large family leaves the family whole:
// the count matches the records, there are no gaps, and every committed round is kept.
class TestSettingsCrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedWhileRenumbering() {
        constexpr int records = 400;
        const TempHome home;
        int lastRound = 0;
        for (int attempt = 0; attempt < 15; ++attempt) {
            QProcess child;
            child.setProgram(QStringLiteral(RENUMBER_HELPER));
            child.setArguments({home.settingsPath(), QString::number(records)});
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start();
            QVERIFY(child.waitForStarted());
            QByteArray output;
            while (!output.contains("ready\n")) {
                QVERIFY2(child.waitForReadyRead(30000), "the helper did not get ready");
                output += child.readAllStandardOutput();
            }
            // Kill moments spread over the first few rounds.
            QThread::msleep(1 + attempt * 9);
            child.kill();
            QVERIFY(child.waitForFinished(30000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            output += child.readAllStandardOutput();

            const auto rounds =
                QRegularExpression(u"round (\\d+)\\n"_s).globalMatch(QString::fromLatin1(output));
            int reported = lastRound;
            for (auto it = rounds; it.hasNext();)
                reported = it.next().captured(1).toInt();

            const SettingsStore store(home.settingsPath());
            QCOMPARE(RenumberFamily::check(store, records), QString());
            const int round = store.read(RenumberFamily::Round);
            QVERIFY2(round == reported || round == reported + 1,
                     qPrintable(u"stored round %1, reported %2"_s.arg(round).arg(reported)));
            lastRound = round;
        }
        QVERIFY2(lastRound > 0, "the helper never completed a round");
    }
};

QTEST_GUILESS_MAIN(TestSettingsCrash)
#include "tst_settings_crash.moc"
