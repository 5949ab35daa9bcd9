#pragma once

#include <QProcess>
#include <QString>

// A real HTTP server on 127.0.0.1 for one test, stopped when this object goes: Python's
// http.server over a folder, or odd_http_server.py for the answers a good server never gives.
class HttpTestServer {
public:
    HttpTestServer() = default;
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    bool serveFolder(const QString& folder);
    // The program's web host: `folder` as a site whose quillory/version holds `version` (null:
    // the site has no such file and answers with an error page).
    bool serveVersion(const QString& folder, const QByteArray& version);
    // mode: short, nolength, silent or record (argument: the file the request goes to).
    bool serveOdd(const QString& mode, const QString& argument = {});

    // "127.0.0.1:<port>"
    QString host() const;

    // A port on 127.0.0.1 where nothing listens.
    static QString refusingHost();

private:
    bool start(const QStringList& arguments);

    QProcess m_process;
    int m_port = 0;
};
