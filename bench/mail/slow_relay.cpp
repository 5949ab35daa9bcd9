/*
 * A TCP relay on the loopback address that slows only the client-to-server direction. The
 * constructor binds a listener to a free port and starts a thread running run(), which accepts one
 * client at a time and hands it to relay(). relay() connects to the real server, passes server
 * data back at once, and sleeps after each client read of up to 8192 bytes so that the client's
 * data goes on at about the set rate. m_stop, set by the destructor, ends both loops, which each
 * check it at least every 50 ms.
 */
#include "slow_relay.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// What the relay takes from the client in one go; the pause after it sets the rate.
constexpr int chunkSize = 8192;

sockaddr_in localAddress(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// send may take fewer bytes than asked, so the loop goes on from where it stopped; MSG_NOSIGNAL
// turns a closed peer into an error return instead of SIGPIPE.
bool writeAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t written = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// Passes what `from` has on to `to`; false when `from` has closed.
bool pass(int from, int to, char* buffer, int size) {
    const ssize_t got = ::recv(from, buffer, size_t(size), 0);
    return got > 0 && writeAll(to, buffer, got);
}
} // namespace

// If bind, listen or getsockname fails, m_port stays 0 and no thread starts.
SlowRelay::SlowRelay(std::uint16_t serverPort, int bytesPerSecond)
    : m_serverPort(serverPort)
    , m_bytesPerSecond(bytesPerSecond) {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system pick a free port, which getsockname then reads back into address.
    sockaddr_in address = localAddress(0);
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 4) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

// m_stop must be set before the join, or run would loop for ever.
SlowRelay::~SlowRelay() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_listener);
}

void SlowRelay::run() {
    while (!m_stop) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client >= 0) {
            // While a connection is relayed, other clients wait in the backlog of 4.
            relay(client);
            ::close(client);
        }
    }
}

void SlowRelay::relay(int client) {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = localAddress(m_serverPort);
    if (::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(server);
        return;
    }
    // For example, 8192 * 1000000 / 2000000 bytes a second gives 4096 µs, so each full chunk is
    // followed by a pause of about 4 ms.
    const auto pause = std::chrono::microseconds(std::int64_t(chunkSize) * 1000000 / m_bytesPerSecond);
    char buffer[chunkSize];
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    while (!m_stop) {
        if (::poll(ends, 2, 50) <= 0)
            continue;
        // Server data is handled first and never paused; a closed server end ends the relay.
        if ((ends[1].revents & (POLLIN | POLLHUP | POLLERR)) && !pass(server, client, buffer, chunkSize))
            break;
        if (ends[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            if (!pass(client, server, buffer, chunkSize))
                break;
            std::this_thread::sleep_for(pause);
        }
    }
    ::close(server);
}
