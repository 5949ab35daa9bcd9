#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>

class Dialogs;
class QNetworkReply;
class QWidget;
class Shell;

// "Check for New Version": fetches "/quillory/version" from the maker's web host, compares
// its first line with this version (1.0) and tells the user, sending them to the download
// page when a newer one is out. The transfer runs on the user-interface thread's event loop,
// so start() returns at once and the window stays responsive.
class VersionCheck : public QObject {
    Q_OBJECT
public:
    enum class Verdict { Newer, Latest, Unreadable };
    // The first character is the major digit, the third the first minor digit ("1.1").
    static Verdict judge(const QString& firstLine);

    static constexpr int NoAnswerTimeoutMs = 30000;

    // The downloaded file is kept at localFile while it is read. Messages are shown over
    // messageParent.
    VersionCheck(Dialogs& dialogs, Shell& shell, QString localFile, QWidget* messageParent,
                 QObject* parent = nullptr);

    // Starts a check against host ("name" or "name:port"). Does nothing and returns false
    // while a check is running.
    bool start(const QString& host);
    bool isRunning() const { return m_running; }

    QString localFilePath() const { return m_localFile; }
    // How long the server may stay silent before the check gives up.
    void setNoAnswerTimeout(int ms) { m_timeoutMs = ms; }

signals:
    // The check is over and its message was answered.
    void finished();

private:
    void replyFinished(QNetworkReply* reply);
    bool storeDownload(const QByteArray& body);
    QString readFirstLine() const;
    void report(Verdict verdict, const QString& firstLine);
    void failConnecting();
    void end();

    Dialogs& m_dialogs;
    Shell& m_shell;
    QString m_localFile;
    QPointer<QWidget> m_messageParent;
    QNetworkAccessManager m_network;
    QString m_host;
    int m_timeoutMs = NoAnswerTimeoutMs;
    bool m_running = false;
};
