#include "core/app_error.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "core/sound_player.h"
#include "file_contents.h"
#include "program_run.h"
#include "temp_home.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Runs a tool to its end: empty when it succeeded, else the command and what it printed.
QString runTool(const QString& program, const QStringList& arguments, const QString& workingDir = {}) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(workingDir);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(600000);
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return {};
    return program + u' ' + arguments.join(u' ') + u":\n"_s + QString::fromUtf8(process.readAll());
}

#define RUN_TOOL(...)                                                                                        \
    do {                                                                                                     \
        const QString failure = runTool(__VA_ARGS__);                                                        \
        QVERIFY2(failure.isEmpty(), qPrintable(failure));                                                    \
    } while (false)

// Every file and folder of a tree with its size, time and permissions: what a run must not change.
QStringList treeListing(const QString& root) {
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        entries.append(u"%1 %2 %3 %4"_s.arg(info.filePath())
                           .arg(info.isDir() ? 0 : info.size())
                           .arg(info.lastModified().toMSecsSinceEpoch())
                           .arg(int(info.permissions()), 0, 16));
    }
    entries.sort();
    return entries;
}

const StringValue* const soundSettings[] = {&Settings::BirthdaySoundFile, &Settings::EmailSoundFile,
                                            &Settings::ReminderSound,     &Settings::AppointmentSound,
                                            &Settings::CallSound,         &Settings::BusinessSound,
                                            &Settings::LauncherSound};
} // namespace

// The program installed the two ways a user installs it, and from the build tree with its
// own home, each started with a fresh home as a new user starts it.
class TestInstalledCopy : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void startsInTheUsersFolders_data();
    void startsInTheUsersFolders();
    void desktopEntryNamesTheInstalledProgram_data();
    void desktopEntryNamesTheInstalledProgram();

private:
    QTemporaryDir m_trees;
    QString m_prefix;
    QString m_packageRoot;
};

void TestInstalledCopy::initTestCase() {
    QVERIFY(m_trees.isValid());
    const QString binaryDir = QStringLiteral(QUILLORY_BINARY_DIR);
    m_prefix = m_trees.filePath(u"prefix"_s);
    RUN_TOOL(u"cmake"_s, {u"--install"_s, binaryDir, u"--prefix"_s, m_prefix});

    const QString packageDir = m_trees.filePath(u"package"_s);
    RUN_TOOL(u"cpack"_s, {u"-G"_s, u"DEB"_s, u"-B"_s, packageDir}, binaryDir);
    const QStringList packages = QDir(packageDir).entryList({u"quillory_*.deb"_s}, QDir::Files);
    QCOMPARE(packages.size(), 1);
    m_packageRoot = m_trees.filePath(u"root"_s);
    RUN_TOOL(u"dpkg-deb"_s, {u"-x"_s, QDir(packageDir).filePath(packages.first()), m_packageRoot});

    // Installed files belong to the system: the user cannot write there.
    RUN_TOOL(u"chmod"_s, {u"-R"_s, u"a-w"_s, m_prefix, m_packageRoot});
}

void TestInstalledCopy::cleanupTestCase() {
    RUN_TOOL(u"chmod"_s, {u"-R"_s, u"u+w"_s, m_prefix, m_packageRoot});
}

void TestInstalledCopy::startsInTheUsersFolders_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("soundsDir");
    QTest::addColumn<bool>("ownHome");
    const QString built = QStringLiteral(QUILLORY_BUILT_PROGRAM);
    QTest::newRow("build tree, QUILLORY_HOME")
        << built << QString() << QFileInfo(built).absolutePath() + u"/Sounds/"_s << true;
    QTest::newRow("cmake --install") << m_prefix + u"/bin/quillory"_s << m_prefix
                                     << m_prefix + u"/share/quillory/Sounds/"_s << false;
    QTest::newRow("Debian package") << m_packageRoot + u"/usr/bin/quillory"_s << m_packageRoot
                                    << m_packageRoot + u"/usr/share/quillory/Sounds/"_s << false;
    QTest::newRow("Debian package, QUILLORY_HOME")
        << m_packageRoot + u"/usr/bin/quillory"_s << m_packageRoot
        << m_packageRoot + u"/usr/share/quillory/Sounds/"_s << true;
}

// It starts without an error, writes only into the user's folders, and every default sound is
// a shipped sound that plays.
void TestInstalledCopy::startsInTheUsersFolders() {
    QFETCH(QString, program);
    QFETCH(QString, tree);
    QFETCH(QString, soundsDir);
    QFETCH(bool, ownHome);
    TempHome home;
    QProcessEnvironment environment = ProgramRun::environment(home);
    environment.insert(u"XDG_DATA_HOME"_s, home.root() + u"/data"_s);
    if (!ownHome)
        environment.remove(u"QUILLORY_HOME"_s);
    const QString userDir = ownHome ? home.folders().userDir() : home.root() + u"/data/Quillory/"_s;
    const QStringList before = tree.isEmpty() ? QStringList() : treeListing(tree);

    ProgramRun run(program, environment);
    QVERIFY(run.started());
    // A new user's first start opens the first tip of the day, after the start's settings report
    // (a modal step of its own, closed at once when it has nothing to say).
    QTRY_COMPARE_WITH_TIMEOUT(run.count(u"modal dialog open"_s), 2, 30000);
    QCOMPARE(run.count(u"modal dialog closed"_s), 1);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(userDir + u"Datas/Contacts.dat"_s).isFile(), 30000);
    run.terminate();
    QVERIFY(run.finishes(30000));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);

    QVERIFY2(!QFile::exists(userDir + u"ErrorLog.txt"_s), qPrintable(readText(userDir + u"ErrorLog.txt"_s)));
    QVERIFY(QFile::exists(userDir + u"Quillory.ini"_s));
    if (!tree.isEmpty())
        QCOMPARE(treeListing(tree), before);

    SettingsStore store(home.settingsPath());
    for (const StringValue* sound : soundSettings) {
        const QString path = store.read(*sound);
        QCOMPARE(QFileInfo(path).absolutePath() + u'/', soundsDir);
        try {
            SoundPlayer::checkWaveFile(path);
        } catch (const AppError& error) {
            QFAIL(qPrintable(error.message()));
        }
    }
}

void TestInstalledCopy::desktopEntryNamesTheInstalledProgram_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("program");
    QTest::newRow("cmake --install") << m_prefix + u"/share/applications/quillory.desktop"_s
                                     << m_prefix + u"/bin/quillory"_s;
    QTest::newRow("Debian package") << m_packageRoot + u"/usr/share/applications/quillory.desktop"_s
                                    << u"/usr/bin/quillory"_s;
}

// The application menu starts the installed program by its full path, whether or not the
// prefix's bin folder is on PATH.
void TestInstalledCopy::desktopEntryNamesTheInstalledProgram() {
    QFETCH(QString, entry);
    QFETCH(QString, program);
    RUN_TOOL(u"desktop-file-validate"_s, {entry});
    const QStringList lines = readText(entry).split(u'\n');
    QVERIFY(lines.contains(u"Exec=\""_s + program + u'"'));
    QVERIFY(lines.contains(u"Icon=quillory"_s));
}

QTEST_GUILESS_MAIN(TestInstalledCopy)
#include "tst_installed_copy.moc"
