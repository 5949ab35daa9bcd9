/*
 * Starts a Python 3 child process as a local HTTP server and reads its port from the text the
 * process prints. serveFolder, serveVersion and serveOdd each build the interpreter's arguments
 * and hand them to start, which stores the port that host later reports. The destructor kills a
 * process that is still running, so no server outlives its object. refusingHost needs no process
 * at all.
 */
#include "http_test_server.h"

#include "file_contents.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>
#include <QTcpServer>

using namespace Qt::StringLiterals;

HttpTestServer::~HttpTestServer() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool HttpTestServer::serveFolder(const QString& folder) {
    // Port 0 lets the system pick a free port, so tests can run side by side. -u keeps Python's
    // output unbuffered; without it the port line could stay in a buffer until start gives up.
    return start({u"-u"_s, u"-m"_s, u"http.server"_s, u"0"_s, u"-b"_s, u"127.0.0.1"_s, u"-d"_s, folder});
}

bool HttpTestServer::serveVersion(const QString& folder, const QByteArray& version) {
    // With a null version only the quillory folder is made, so that path exists but holds no
    // version file.
    if (version.isNull())
        QDir().mkpath(folder + u"/quillory"_s);
    else
        writeFile(folder + u"/quillory/version"_s, version);
    return serveFolder(folder);
}

bool HttpTestServer::serveOdd(const QString& mode, const QString& argument) {
    QStringList arguments{
        u"-u"_s, QStringLiteral(QUILLORY_SOURCE_DIR "/tests/shell_dialogs/odd_http_server.py"), mode};
    if (!argument.isEmpty())
        arguments << argument;
    return start(arguments);
}

bool HttpTestServer::start(const QStringList& arguments) {
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(u"/usr/bin/python3"_s, arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    // Both servers name the port they got on their first line of output.
    static const QRegularExpression portLine(u"(?:PORT |port )(\\d+)"_s);
    QByteArray output;
    const QDeadlineTimer deadline(20000);
    // Output can come in pieces, so it is gathered and matched again after each read. The loop
    // ends on a match, when the process exits, or after 20 s.
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(200);
        output += m_process.readAllStandardOutput();
        const auto match = portLine.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            m_port = match.captured(1).toInt();
            return true;
        }
    }
    return false;
}

QString HttpTestServer::host() const {
    return u"127.0.0.1:"_s + QString::number(m_port);
}

// Binds a free port chosen by the system and closes it again, so nothing listens there right
// afterwards.
QString HttpTestServer::refusingHost() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return u"127.0.0.1:"_s + QString::number(port);
}
