#include "single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
const QString socketName = QStringLiteral("TFrmMDIMain");
constexpr int LockWaitMs = 15000;
// How often the listener looks at its connections while it has some (otherwise only whether
// its server still listens, at the relisten interval).
constexpr int PeerCheckMs = 1000;
constexpr int RelistenProbeMs = 500;

QByteArray number(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// A folder of this user, not a symbolic link, closed to group and others.
bool isPrivateFolder(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

std::optional<quint32> readNumber(QLocalSocket& socket, QDeadlineTimer deadline) {
    while (socket.bytesAvailable() < 4) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return std::nullopt;
    }
    return qFromBigEndian<quint32>(socket.read(4).constData());
}

// True when a running copy listens at path and answered the probe within the time-out.
bool answersProbe(QLocalSocket& socket, const QString& path, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    socket.connectToServer(path);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(number(SingleInstance::ProbeMessage));
    return readNumber(socket, deadline) == SingleInstance::InstanceReply;
}
} // namespace

namespace SingleInstanceDetail {
// The running copy's end of the socket, on its own thread. Reads each connection's
// messages as they come; anything it does not understand ends that connection.
class Listener : public QObject {
    Q_OBJECT
public:
    Listener(QString path, QString lockPath, int serverCheckMs)
        : m_path(std::move(path))
        , m_lockPath(std::move(lockPath))
        , m_serverCheckMs(serverCheckMs) {}

    bool listen(QString* error) {
        m_server = new QLocalServer(this);
        connect(m_server, &QLocalServer::newConnection, this, &Listener::accept);
        m_check = new QTimer(this);
        connect(m_check, &QTimer::timeout, this, &Listener::check);
        m_check->start(m_serverCheckMs);
        if (m_server->listen(m_path))
            return true;
        *error = m_server->errorString();
        return false;
    }

Q_SIGNALS:
    void showRequested();
    void handOverReceived(const QStringList& arguments);

private:
    struct Peer {
        QLocalSocket* socket;
        QDeadlineTimer quietUntil; // closed when this passes without a whole message
        int messages = 0;
    };

    void accept() {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            if (m_peers.size() >= SingleInstance::MaxPeers)
                drop(m_peers.front().socket);
            // Room for the largest hand-over and no more.
            socket->setReadBufferSize(SingleInstance::MaxHandOverBytes + 16);
            m_peers.push_back(Peer{socket, QDeadlineTimer(SingleInstance::QuietTimeoutMs)});
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
            read(socket);
        }
        pace();
    }

    // Connections are looked at often while there are some. Setting the interval restarts
    // the timer, so it is set only when it changes, or a steady stream of connections would
    // keep the check from ever running.
    void pace() {
        const int interval = m_peers.empty() ? m_serverCheckMs : PeerCheckMs;
        if (m_check->interval() != interval)
            m_check->setInterval(interval);
    }

    Peer* find(QLocalSocket* socket) {
        const auto it = std::find_if(m_peers.begin(), m_peers.end(),
                                     [socket](const Peer& peer) { return peer.socket == socket; });
        return it == m_peers.end() ? nullptr : &*it;
    }

    void drop(QLocalSocket* socket) {
        if (!find(socket))
            return;
        std::erase_if(m_peers, [socket](const Peer& peer) { return peer.socket == socket; });
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }

    // Counts a whole message; false (and the connection closed) past the limit.
    bool took(Peer& peer) {
        peer.quietUntil = QDeadlineTimer(SingleInstance::QuietTimeoutMs);
        if (++peer.messages <= SingleInstance::MaxPeerMessages)
            return true;
        drop(peer.socket);
        return false;
    }

    void read(QLocalSocket* socket) {
        while (socket->bytesAvailable() >= 4) {
            Peer* peer = find(socket);
            if (!peer)
                return;
            const QByteArray head = socket->peek(8);
            const quint32 message = qFromBigEndian<quint32>(head.constData());
            if (message == SingleInstance::ProbeMessage) {
                if (!took(*peer))
                    return;
                socket->skip(4);
                socket->write(number(SingleInstance::InstanceReply));
            } else if (message == SingleInstance::ShowMessage) {
                if (!took(*peer))
                    return;
                socket->skip(4);
                Q_EMIT showRequested();
            } else if (message == SingleInstance::HandOverMessage) {
                if (head.size() < 8)
                    return; // the length is still on its way
                const quint32 length = qFromBigEndian<quint32>(head.constData() + 4);
                if (length > SingleInstance::MaxHandOverBytes) {
                    drop(socket);
                    return;
                }
                if (socket->bytesAvailable() < 8 + qint64(length) || !took(*peer))
                    return;
                socket->skip(8);
                const QString text = QString::fromUtf8(socket->read(length));
                Q_EMIT handOverReceived(text.isEmpty() ? QStringList() : text.split(QChar(0)));
                socket->write(number(SingleInstance::InstanceReply));
            } else {
                drop(socket);
                return;
            }
        }
    }

    void check() {
        std::vector<QLocalSocket*> quiet;
        for (const Peer& peer : m_peers) {
            if (peer.quietUntil.hasExpired())
                quiet.push_back(peer.socket);
        }
        for (QLocalSocket* socket : quiet)
            drop(socket);
        if (!m_server->isListening() && !m_replaced)
            listenAgain();
        pace();
    }

    // Under the lock a starting copy takes, and only when no other copy answers there by now
    // (one may have started while this one did not listen).
    void listenAgain() {
        QLockFile lock(m_lockPath);
        if (!lock.tryLock(0))
            return; // a copy is starting just now: look again at the next check
        const QString reason = m_server->errorString();
        QLocalSocket other;
        if (answersProbe(other, m_path, RelistenProbeMs)) {
            m_replaced = true;
            qWarning("Quillory stopped listening on %s (%s), and another copy answers there now.",
                     qPrintable(m_path), qPrintable(reason));
            return;
        }
        QLocalServer::removeServer(m_path);
        if (m_server->listen(m_path))
            qWarning("Quillory stopped listening on %s (%s) and is listening again.", qPrintable(m_path),
                     qPrintable(reason));
    }

    const QString m_path;
    const QString m_lockPath;
    const int m_serverCheckMs;
    QLocalServer* m_server = nullptr;
    QTimer* m_check = nullptr;
    std::vector<Peer> m_peers; // oldest first
    bool m_replaced = false;
};
} // namespace SingleInstanceDetail

using SingleInstanceDetail::Listener;

QString SingleInstance::defaultDir() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return runtime + QStringLiteral("/quillory");
    return QDir::tempPath() + QStringLiteral("/quillory-") + QString::number(::getuid());
}

SingleInstance::SingleInstance(QString serverDir, QObject* parent)
    : QObject(parent)
    , m_dir(std::move(serverDir)) {}

SingleInstance::~SingleInstance() {
    stopListening();
}

QString SingleInstance::socketPath() const {
    return m_dir + QLatin1Char('/') + socketName;
}

QString SingleInstance::lockPath() const {
    return socketPath() + QStringLiteral(".lock");
}

// Makes the folder when missing and takes the lock that makes probe and listen one step.
bool SingleInstance::lockDecision() {
    if (m_lock)
        return true;
    ::mkdir(QFile::encodeName(m_dir).constData(), 0700);
    if (!isPrivateFolder(m_dir)) {
        m_error = QStringLiteral("The folder %1 is not a private folder of this user, so Quillory cannot "
                                 "check for a running copy there.")
                      .arg(m_dir);
        return false;
    }
    auto lock = std::make_unique<QLockFile>(lockPath());
    if (!lock->tryLock(LockWaitMs)) {
        m_error = QStringLiteral("Another copy of Quillory is starting at the same time (%1).")
                      .arg(lock->fileName());
        return false;
    }
    m_lock = std::move(lock);
    return true;
}

void SingleInstance::send(QLocalSocket& socket, const QStringList& arguments) const {
    socket.write(number(ShowMessage));
    if (!arguments.isEmpty()) {
        const QByteArray text = arguments.join(QChar(0)).toUtf8().left(MaxHandOverBytes);
        socket.write(QByteArray(number(HandOverMessage) + number(quint32(text.size())) + text));
    }
    socket.flush();
    // The hand-over is answered once it was delivered, as a synchronous send would return.
    if (!arguments.isEmpty())
        readNumber(socket, QDeadlineTimer(m_timeoutMs));
    else
        socket.waitForBytesWritten(m_timeoutMs);
    socket.disconnectFromServer();
}

bool SingleInstance::notifyRunningCopy(const QStringList& arguments) {
    if (isRunningCopy() || !lockDecision())
        return false;
    QLocalSocket socket;
    if (!answersProbe(socket, socketPath(), m_timeoutMs)) {
        m_foundNoCopy = true; // the lock stays with us until becomeRunningCopy()
        return false;
    }
    send(socket, arguments);
    m_lock.reset();
    return true;
}

bool SingleInstance::becomeRunningCopy() {
    if (isRunningCopy())
        return true;
    if (!lockDecision())
        return false;
    if (!m_foundNoCopy) {
        QLocalSocket socket;
        if (answersProbe(socket, socketPath(), m_timeoutMs)) {
            m_error = QStringLiteral("Quillory is already running.");
            m_lock.reset();
            return false;
        }
    }
    if (m_beforeListen)
        m_beforeListen();
    // Nothing live answers there: a socket left by a killed copy, or someone else's.
    QLocalServer::removeServer(socketPath());

    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("SingleInstance"));
    m_listener = new Listener(socketPath(), lockPath(), m_relistenCheckMs);
    m_listener->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_listener, &QObject::deleteLater);
    connect(m_listener, &Listener::showRequested, this, &SingleInstance::showRequested);
    connect(m_listener, &Listener::handOverReceived, this, &SingleInstance::handOverReceived);
    m_thread->start();

    bool listening = false;
    QString error;
    QMetaObject::invokeMethod(
        m_listener, [&] { listening = m_listener->listen(&error); }, Qt::BlockingQueuedConnection);
    m_lock.reset();
    m_foundNoCopy = false;
    if (!listening) {
        stopListening();
        m_error = QStringLiteral("Cannot listen on %1: %2").arg(socketPath(), error);
    }
    return listening;
}

void SingleInstance::stopListening() {
    if (!m_thread)
        return;
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_listener = nullptr;
}

// Compiled here rather than in the library's shared moc file, so linking this class pulls
// in nothing else.
#include "single_instance.moc"
