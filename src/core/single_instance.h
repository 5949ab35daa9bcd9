#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalSocket;
class QLockFile;
class QThread;

namespace SingleInstanceDetail {
class Listener;
}

// One running copy per user. The running copy listens on a local socket named after its
// window class, "TFrmMDIMain", in a folder only this user can reach; a new copy connects,
// sends the probe and takes the listener for a running copy only when it answers with
// InstanceReply in time. Then it sends show and, when it has arguments, the hand-over, and
// ends. A socket left by a killed copy, or a listener that does not answer the probe
// correctly, is not a running copy: the new copy removes the socket and becomes the
// running copy itself. A lock file in the same folder makes the probe and the listen one
// step, so two copies started together never both listen.
//
// The running copy answers on a thread of its own, so a busy user-interface thread never
// makes it look dead; showRequested and handOverReceived arrive on the owner's thread.
// Nothing that connects can wear it down: it keeps at most MaxPeers connections (a new one
// closes the oldest, as a live copy is done within moments), a connection that sends no whole
// message for QuietTimeoutMs or more than MaxPeerMessages messages is closed, so neither
// requests nor unread replies pile up, and should the server ever stop listening (a
// connection that could not be accepted for want of file descriptors closes it) it listens
// again, as a starting copy would.
//
// Messages on the socket are 32-bit big-endian numbers; the hand-over carries a 32-bit
// length and the arguments in UTF-8, separated by NUL.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr quint32 ProbeMessage = 32869;
    static constexpr quint32 ShowMessage = 32870;
    static constexpr quint32 HandOverMessage = 32871;
    static constexpr quint32 InstanceReply = 0x51696c6c; // "Qill"
    static constexpr int DefaultProbeTimeoutMs = 2000;
    static constexpr qsizetype MaxHandOverBytes = 64 * 1024;
    static constexpr int MaxPeers = 16;
    static constexpr int MaxPeerMessages = 8; // a new copy sends three: probe, show, hand-over
    static constexpr int QuietTimeoutMs = 3000;
    // How long a server that stopped listening (no file descriptor left to accept a connection)
    // may stay deaf before it listens again. Looking for that wakes the idle program, so rarely.
    static constexpr int DefaultRelistenCheckMs = 60000;

    // $XDG_RUNTIME_DIR/quillory when $XDG_RUNTIME_DIR is a folder of this user closed to
    // others, else quillory-<uid> in the temporary folder.
    static QString defaultDir();

    explicit SingleInstance(QString serverDir = defaultDir(), QObject* parent = nullptr);
    ~SingleInstance() override;

    QString serverDir() const { return m_dir; }
    QString socketPath() const;
    QString lockPath() const;
    void setProbeTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    // Before becomeRunningCopy().
    void setRelistenCheckInterval(int milliseconds) { m_relistenCheckMs = milliseconds; }

    // True when a live copy answered the probe; show and (with arguments) the hand-over
    // were sent to it. False otherwise: then call becomeRunningCopy(). Blocks for at most
    // the probe time-out (plus the wait for another copy deciding at the same moment).
    bool notifyRunningCopy(const QStringList& arguments);

    // Listens as the running copy. False with errorString() when the folder is not private,
    // another copy is live, or the socket cannot be made.
    bool becomeRunningCopy();
    bool isRunningCopy() const { return m_thread != nullptr; }

    QString errorString() const { return m_error; }

    // For tests: runs after the probe found no running copy, just before this copy listens.
    void setBeforeListenHook(std::function<void()> hook) { m_beforeListen = std::move(hook); }

Q_SIGNALS:
    void showRequested();
    void handOverReceived(const QStringList& arguments);

private:
    bool lockDecision();
    void send(QLocalSocket& socket, const QStringList& arguments) const;
    void stopListening();

    QString m_dir;
    QString m_error;
    int m_timeoutMs = DefaultProbeTimeoutMs;
    int m_relistenCheckMs = DefaultRelistenCheckMs;
    std::unique_ptr<QLockFile> m_lock;
    bool m_foundNoCopy = false; // probed under the lock we hold: nothing live answered
    QThread* m_thread = nullptr;
    SingleInstanceDetail::Listener* m_listener = nullptr;
    std::function<void()> m_beforeListen;
};
