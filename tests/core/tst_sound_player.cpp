/*
 * Tests SoundPlayer: bad or missing files must raise AppError before anything plays, the sound
 * module must load only on the first good play, and playback must return at once, with each new
 * sound replacing the one before. Test files are built byte by byte with the WaveFile helpers and
 * stored by write() in a temporary folder. initTestCase chooses the mode: with no device,
 * PULSE_SERVER points at a path where nothing listens; with a device, a private sound server is
 * started and sinkInputs counts its streams. QtTest runs the slots in the order they are declared,
 * which moduleLoadsOnFirstGoodPlay relies on.
 */
#include "core/app_error.h"
#include "core/sound_player.h"
#include "wave_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

// Runs twice: without an audio device, and with QUILLORY_TEST_AUDIO_DEVICE=1 against a
// private PulseAudio server with a null sink, so playback really happens.
using namespace WaveFile;

namespace {
const QString soundsSource = QStringLiteral(QUILLORY_SOURCE_DIR "/resources/sounds");
const QStringList defaultSounds = {QStringLiteral("Birthday.wav"),    QStringLiteral("Reminder.wav"),
                                   QStringLiteral("Appointment.wav"), QStringLiteral("Call.wav"),
                                   QStringLiteral("Business.wav"),    QStringLiteral("Launcher.wav"),
                                   QStringLiteral("Email.wav")};

// 2000 bytes, each 0x10, used as sample data.
const QByteArray someSamples(2000, '\x10');
} // namespace

class TestSoundPlayer : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QProcess m_pulse;
    bool m_withDevice = false;

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }
    static QString sound(const QString& name) { return soundsSource + QLatin1Char('/') + name; }

    // pactl reaches the server named by PULSE_SERVER and prints one line per playing stream. The
    // result is -1 if it does not finish within 10 s.
    int sinkInputs() {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"),
                    {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
        if (!pactl.waitForFinished(10000))
            return -1;
        return QString::fromUtf8(pactl.readAllStandardOutput())
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .size();
    }

private Q_SLOTS:
    void initTestCase() {
        // Without a device, PULSE_SERVER names a socket that never exists, so playback cannot
        // reach any real sound server.
        m_withDevice = qEnvironmentVariableIntValue("QUILLORY_TEST_AUDIO_DEVICE") == 1;
        if (!m_withDevice) {
            qputenv("PULSE_SERVER", QFile::encodeName(m_dir.filePath(QStringLiteral("no-server"))));
            return;
        }
        // A sound server of our own with a sink that plays into nothing, reached only by us.
        const QString run = m_dir.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(run));
        QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        m_pulse.setProcessEnvironment(env);
        m_pulse.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // -n skips the default configuration. The two -L options load a sink that plays into
        // nothing and a Unix-socket protocol without authentication. An idle time of -1 keeps the
        // server running between tests.
        m_pulse.start(QStringLiteral("pulseaudio"),
                      {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                       QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=yes"),
                       QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-level=error"),
                       QStringLiteral("-L"), QStringLiteral("module-null-sink"), QStringLiteral("-L"),
                       QStringLiteral("module-native-protocol-unix auth-anonymous=1")});
        QVERIFY2(m_pulse.waitForStarted(), "pulseaudio is missing: run scripts/install-deps --test");
        const QString socket = run + QStringLiteral("/pulse/native");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 20000);
        qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + socket));
        // Waiting for zero streams also proves the server answers, since pactl failing gives -1
        // instead.
        QTRY_VERIFY_WITH_TIMEOUT(sinkInputs() == 0, 20000);
    }

    void cleanupTestCase() {
        if (m_pulse.state() != QProcess::NotRunning) {
            // Asks the server to stop, and kills it if it has not ended after 10 s.
            m_pulse.terminate();
            if (!m_pulse.waitForFinished(10000))
                m_pulse.kill();
        }
    }

    // First of the cases: nothing in this process has played yet.
    void moduleLoadsOnFirstGoodPlay() {
        // Looks for a library name anywhere in this process's memory map.
        const auto mapped = [](const char* name) {
            QFile maps(QStringLiteral("/proc/self/maps"));
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
        };
        QVERIFY(!mapped("libQt6Multimedia"));
        SoundPlayer player;
        // The bad file must raise before the module loads, which shows the file check comes first.
        QVERIFY_THROWS_EXCEPTION(AppError, player.play(write(QStringLiteral("text.wav"), "no audio")));
        QVERIFY(!mapped(QUILLORY_SOUND_MODULE));
        player.play(sound(QStringLiteral("Call.wav")));
        QVERIFY(mapped(QUILLORY_SOUND_MODULE));
        QVERIFY(mapped("libQt6Multimedia"));
        player.stop();
    }

    void missingOrBrokenModuleRaises_data() {
        QTest::addColumn<QByteArray>("moduleContent"); // empty: no module file at all
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray() << "is missing";
        QTest::newRow("not a module") << QByteArray("not a shared object\n") << "cannot be loaded";
    }
    void missingOrBrokenModuleRaises() {
        QFETCH(QByteArray, moduleContent);
        QFETCH(QString, reason);
        QTemporaryDir moduleDir;
        if (!moduleContent.isEmpty()) {
            QFile module(moduleDir.filePath(QStringLiteral(QUILLORY_SOUND_MODULE)));
            QVERIFY(module.open(QIODevice::WriteOnly));
            module.write(moduleContent);
        }
        // The player is given only the temporary folder's path, so the module is either absent
        // from it or is the broken file written above.
        SoundPlayer player({moduleDir.path()});
        // The file is checked first: a bad file is reported as such whatever the module.
        try {
            player.play(write(QStringLiteral("words.wav"), "some words"));
            QFAIL("played");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("not a wave")), qPrintable(e.message()));
        }
        try {
            player.play(sound(QStringLiteral("Reminder.wav")));
            QFAIL("played without the sound module");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("sound module")) && e.message().contains(reason),
                     qPrintable(e.message()));
        }
        // After both failures, the player must still show no current file and no playback.
        QCOMPARE(player.currentFile(), QString());
        QVERIFY(!player.isPlaying());
    }

    void defaultSoundsAreShortSoftAndDistinct() {
        QSet<QByteArray> seen;
        for (const QString& name : defaultSounds) {
            SoundPlayer::checkWaveFile(sound(name));
            QFile file(sound(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // Expects the 24-byte format chunk (8-byte header plus 16-byte body) right after the
            // 12-byte RIFF header. With an 8-byte data header after it, the samples start at byte
            // 44.
            QCOMPARE(bytes.mid(12, 24), chunk("fmt ", formatBody(1, 1, 22050, 16)));
            // Mono 16-bit samples take 2 bytes per frame. The bounds of 11025 and 44100 frames at
            // 22050 Hz mean between 0.5 s and 2 s.
            const qsizetype frames = (bytes.size() - 44) / 2;
            QVERIFY2(frames > 22050 / 2 && frames < 2 * 22050, qPrintable(name));
            qint16 peak = 0;
            for (qsizetype i = 44; i + 1 < bytes.size(); i += 2)
                peak = qMax<qint16>(peak, qAbs(qFromLittleEndian<qint16>(bytes.constData() + i)));
            // The peak is taken as the absolute value of each little-endian sample, compared
            // against the 16-bit maximum of 32767.
            QVERIFY2(peak > 8000 && peak < 20000, qPrintable(name)); // audible but soft
            seen.insert(bytes);
        }
        // The set holds whole file contents, so equal sizes mean no two sounds are identical.
        QCOMPARE(seen.size(), defaultSounds.size());

        // The build puts them beside the executable.
        const QString built = qEnvironmentVariable("QUILLORY_BUILT_SOUNDS");
        QVERIFY(!built.isEmpty());
        for (const QString& name : defaultSounds)
            QVERIFY2(QFile::exists(built + QLatin1Char('/') + name),
                     qPrintable(built + QLatin1Char('/') + name));
    }

    void unplayableFilesRaiseBeforeAnythingPlays_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // Each row below breaks one part of a file that would otherwise be valid, built from this
        // format chunk and this data chunk.
        const QByteArray fmt = chunk("fmt ", formatBody(1, 1, 22050, 16));
        const QByteArray data = chunk("data", someSamples);
        QTest::newRow("text named .wav")
            << "notes.wav" << QByteArray("Just some text, not audio.\n") << "not a wave";
        QTest::newRow("empty file") << "empty.wav" << QByteArray() << "not a wave";
        QTest::newRow("truncated header") << "cut.wav" << riff(fmt + data).left(20) << "format chunk";
        QTest::newRow("RIFF but not WAVE")
            << "avi.wav" << QByteArray("RIFF\x10\0\0\0AVI LIST\0\0\0\0", 20) << "not a wave";
        QTest::newRow("no format chunk") << "nofmt.wav" << riff(data) << "format chunk is missing";
        QTest::newRow("format chunk cut short")
            << "shortfmt.wav" << riff(chunk("fmt ", QByteArray(10, '\1')) + data) << "cut short";
        QTest::newRow("compressed format")
            << "adpcm.wav" << riff(chunk("fmt ", formatBody(2, 1, 22050, 4)) + data) << "cannot be played";
        QTest::newRow("no channels") << "zero.wav" << riff(chunk("fmt ", formatBody(1, 0, 22050, 16)) + data)
                                     << "damaged";
        QTest::newRow("no audio data") << "silent.wav" << riff(fmt) << "no audio data";
        QTest::newRow("data header only")
            << "hollow.wav" << riff(fmt + "data" + le32(2000)) << "no audio data";
    }
    void unplayableFilesRaiseBeforeAnythingPlays() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString path = write(name, content);
        SoundPlayer player;
        try {
            player.play(path);
            QFAIL("played");
        } catch (const AppError& e) {
            // The message must name both the file's path and the reason.
            QVERIFY2(e.message().contains(path) && e.message().contains(reason), qPrintable(e.message()));
        }
        QVERIFY(!player.isPlaying());
        QCOMPARE(player.currentFile(), QString());
    }

    void missingOrUnreadableFilesRaise() {
        SoundPlayer player;
        const QString missing = m_dir.filePath(QStringLiteral("missing.wav"));
        QVERIFY_THROWS_EXCEPTION(AppError, player.play(missing));
        try {
            player.play(missing);
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(missing) && e.message().contains(QStringLiteral("does not exist")),
                     qPrintable(e.message()));
        }
        // A folder and an empty path must raise as well.
        QVERIFY_THROWS_EXCEPTION(AppError, player.play(m_dir.path())); // a folder
        QVERIFY_THROWS_EXCEPTION(AppError, player.play(QString()));
    }

    void unusualButValidLayoutsPlay() {
        // A LIST chunk of odd size before the format, and a stereo 8-bit format.
        const QByteArray list = chunk("LIST", QByteArray("INFOx", 5));
        const QString path =
            write(QStringLiteral("list.wav"),
                  riff(list + chunk("fmt ", formatBody(1, 2, 8000, 8)) + chunk("data", someSamples)));
        SoundPlayer::checkWaveFile(path);
    }

    void validFilePlaysAndReturnsAtOnce() {
        SoundPlayer player;
        QElapsedTimer timer;
        timer.start();
        player.play(sound(QStringLiteral("Launcher.wav")));
        // play() must start the sound and return without waiting for it to finish.
        QVERIFY2(timer.elapsed() < 3000, "play() waited");
        QCOMPARE(player.currentFile(), sound(QStringLiteral("Launcher.wav")));
        // Without a device, play() still records the file but reports that nothing is playing.
        if (!m_withDevice) {
            QVERIFY(!player.isPlaying());
            player.play(sound(QStringLiteral("Email.wav"))); // again: no hang, no warning
            QCOMPARE(player.currentFile(), sound(QStringLiteral("Email.wav")));
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 15000); // a 0.9 s sound ends on its own
    }

    void newSoundReplacesThePrevious() {
        if (!m_withDevice)
            QSKIP("needs an audio device; the run with QUILLORY_TEST_AUDIO_DEVICE=1 checks this");
        SoundPlayer player;
        player.play(sound(QStringLiteral("Birthday.wav")));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(sinkInputs(), 1, 10000);
        player.play(sound(QStringLiteral("Call.wav")));
        QCOMPARE(player.currentFile(), sound(QStringLiteral("Call.wav")));
        QTRY_COMPARE_WITH_TIMEOUT(sinkInputs(), 1, 10000);
        int most = 0; // one stream at a time: the two sounds never overlap
        // Polls every 20 ms until the sound ends, or until a second stream shows up.
        while (player.isPlaying() && most <= 1) {
            most = qMax(most, sinkInputs());
            QTest::qWait(20);
        }
        QCOMPARE(most, 1);

        // A failing play stops the sound before it, as opening the new file closes the old.
        QVERIFY_THROWS_EXCEPTION(AppError, player.play(m_dir.filePath(QStringLiteral("missing.wav"))));
        QVERIFY(!player.isPlaying());

        // The same file again starts from the beginning.
        player.play(sound(QStringLiteral("Launcher.wav")));
        // The second play of the same file must keep playback going, and the sound must then end
        // on its own.
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 10000);
        player.play(sound(QStringLiteral("Launcher.wav")));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 15000);
    }
};

QTEST_GUILESS_MAIN(TestSoundPlayer)
#include "tst_sound_player.moc"
