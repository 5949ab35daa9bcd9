#pragma once

#include "sync/dav_session.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// Debian's radicale as a private CardDAV/CalDAV server on 127.0.0.1: its own configuration,
// user list, collections folder and log in a temporary folder. One user with a password, who
// sees only their own collections. It can be stopped and started again on the same port and
// folder, as a server that goes away in the middle of a sync and comes back.
class RadicaleServer {
public:
    static inline const QString UserName = QStringLiteral("tester");
    static inline const QString Password = QStringLiteral("s3cret pass");

    RadicaleServer();
    ~RadicaleServer();

    // False (with the reason in error()) when radicale is missing or would not start.
    bool start();
    void stop();
    QString error() const { return m_error; }
    // "http://127.0.0.1:<port>/".
    QUrl url() const;
    // The user's login at url().
    DavAccount account() const { return {url(), UserName, Password}; }

    // A new collection of the user, made the way radicale stores one (it need not be
    // running); its URL. `components` are a calendar's, e.g. {"VEVENT"}.
    QUrl createAddressBook(const QString& name, const QString& displayName);
    QUrl createCalendar(const QString& name, const QString& displayName, const QStringList& components);
    // The folder that holds the items of the user's collection `name`, one file each.
    QString collectionFolder(const QString& name) const;
    // What the server has logged so far.
    QString log() const;

private:
    QUrl createCollection(const QString& name, const QByteArray& properties);

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};
