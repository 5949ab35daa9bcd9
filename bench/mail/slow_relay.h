#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

// A mail server that reads slowly: a relay on 127.0.0.1 that passes what a client sends on to
// a real server at a fixed rate, and the server's answers back at once. One connection at a
// time, on a thread of its own.
class SlowRelay {
public:
    SlowRelay(std::uint16_t serverPort, int bytesPerSecond);
    ~SlowRelay();
    SlowRelay(const SlowRelay&) = delete;
    SlowRelay& operator=(const SlowRelay&) = delete;

    // 0 when the relay could not listen.
    std::uint16_t port() const { return m_port; }

private:
    void run();
    void relay(int client);

    std::uint16_t m_serverPort;
    int m_bytesPerSecond;
    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::atomic_bool m_stop{false};
    std::thread m_thread;
};
