#pragma once

#include <QString>
#include <optional>

// A mail server as the user types it: "host" or "host:port". An IPv6 address takes brackets
// when it carries a port ("[::1]:110"). Text that could change the URL it becomes (a path,
// user information, spaces, control characters) is refused rather than passed on.
struct ServerAddress {
    QString host;
    int port = 0;

    // Empty when the text names no usable server.
    static std::optional<ServerAddress> parse(const QString& text, int defaultPort);
    // "scheme://host:port/", with IPv6 hosts in brackets.
    QString url(const QString& scheme) const;
};
