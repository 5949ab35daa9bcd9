#include "single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QtEndian>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString socketName = QStringLiteral("TFrmMDIMain");
constexpr int LockWaitMs = 15000;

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
} // namespace

namespace SingleInstanceDetail {
// The running copy's end of the socket, on its own thread. Reads each connection's
// messages as they come; anything it does not understand ends that connection.
class Listener : public QObject {
    Q_OBJECT
public:
    bool listen(const QString& path, QString* error) {
        m_server = new QLocalServer(this);
        connect(m_server, &QLocalServer::newConnection, this, &Listener::accept);
        if (m_server->listen(path))
            return true;
        *error = m_server->errorString();
        return false;
    }

Q_SIGNALS:
    void showRequested();
    void handOverReceived(const QStringList& arguments);

private:
    void accept() {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (socket->bytesAvailable() > 0)
                read(socket);
        }
    }

    void read(QLocalSocket* socket) {
        while (socket->bytesAvailable() >= 4) {
            const QByteArray head = socket->peek(8);
            const quint32 message = qFromBigEndian<quint32>(head.constData());
            if (message == SingleInstance::ProbeMessage) {
                socket->skip(4);
                socket->write(number(SingleInstance::InstanceReply));
            } else if (message == SingleInstance::ShowMessage) {
                socket->skip(4);
                Q_EMIT showRequested();
            } else if (message == SingleInstance::HandOverMessage) {
                if (head.size() < 8)
                    return; // the length is still on its way
                const quint32 length = qFromBigEndian<quint32>(head.constData() + 4);
                if (length > SingleInstance::MaxHandOverBytes) {
                    socket->abort();
                    return;
                }
                if (socket->bytesAvailable() < 8 + qint64(length))
                    return;
                socket->skip(8);
                const QString text = QString::fromUtf8(socket->read(length));
                Q_EMIT handOverReceived(text.isEmpty() ? QStringList() : text.split(QChar(0)));
                socket->write(number(SingleInstance::InstanceReply));
            } else {
                socket->abort();
                return;
            }
        }
    }

    QLocalServer* m_server = nullptr;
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
    auto lock = std::make_unique<QLockFile>(m_dir + QLatin1Char('/') + socketName + QStringLiteral(".lock"));
    if (!lock->tryLock(LockWaitMs)) {
        m_error = QStringLiteral("Another copy of Quillory is starting at the same time (%1).")
                      .arg(lock->fileName());
        return false;
    }
    m_lock = std::move(lock);
    return true;
}

bool SingleInstance::probe(QLocalSocket& socket) const {
    const QDeadlineTimer deadline(m_timeoutMs);
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(number(ProbeMessage));
    return readNumber(socket, deadline) == InstanceReply;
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
    if (!probe(socket)) {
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
        if (probe(socket)) {
            m_error = QStringLiteral("Quillory is already running.");
            m_lock.reset();
            return false;
        }
    }
    // Nothing live answers there: a socket left by a killed copy, or someone else's.
    QLocalServer::removeServer(socketPath());

    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("SingleInstance"));
    m_listener = new Listener;
    m_listener->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_listener, &QObject::deleteLater);
    connect(m_listener, &Listener::showRequested, this, &SingleInstance::showRequested);
    connect(m_listener, &Listener::handOverReceived, this, &SingleInstance::handOverReceived);
    m_thread->start();

    bool listening = false;
    QString error;
    QMetaObject::invokeMethod(
        m_listener, [&] { listening = m_listener->listen(socketPath(), &error); },
        Qt::BlockingQueuedConnection);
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
