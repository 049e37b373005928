/*
 * Relays one client connection on a kernel-chosen loopback port to the server at the given
 * address, copying bytes both ways on a thread that the constructor starts. A round trip is
 * counted each time the client sends after the server last sent, so several client reads before
 * any answer count once. The thread polls in 100 ms slices so it can see the stop flag that the
 * destructor sets before joining. The counter is atomic, so it may be read while the relay runs.
 */
#pragma once

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>

// A relay on loopback between one client connection and the database server, counting the round
// trips that really cross it: each time the client speaks after the server has answered, it waits
// once more. What the program counts for itself is checked against this.
class CountingRelay {
public:
    CountingRelay(const QString &serverHost, int serverPort)
        : m_host(serverHost.toStdString()), m_serverPort(serverPort)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port is left at zero so the kernel picks a free one, and getsockname then reads the
        // chosen port back into `a`.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), len) != 0 || ::listen(m_listen, 1) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            throw std::runtime_error("the relay cannot listen");
        m_port = ntohs(a.sin_port);
        // The thread starts only after m_port is known, so port() is valid as soon as construction
        // returns.
        m_thread = std::thread([this] { relay(); });
    }
    ~CountingRelay()
    {
        // The thread notices the flag within one 100 ms poll timeout, whether it is still waiting
        // for the client or already relaying.
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        m_thread.join();
        ::close(m_listen);
    }
    CountingRelay(const CountingRelay &) = delete;
    CountingRelay &operator=(const CountingRelay &) = delete;

    int port() const { return m_port; }
    long long roundTrips() const { return m_trips; }

private:
    void relay()
    {
        pollfd accepting{m_listen, POLLIN, 0};
        // Waits for the only client in 100 ms slices, so a relay that nobody connects to still
        // stops when destroyed.
        while (!m_stop && ::poll(&accepting, 1, 100) == 0) { }
        if (m_stop)
            return;
        const int client = ::accept(m_listen, nullptr, nullptr);
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(m_serverPort));
        ::inet_pton(AF_INET, m_host.c_str(), &a.sin_addr);
        // If the client can't be accepted or the server can't be reached, the relay ends and
        // counts nothing more.
        if (client < 0 || server < 0 || ::connect(server, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(client);
            ::close(server);
            return;
        }
        // Nagle is off on both legs so that small protocol messages are passed on at once, keeping
        // timings close to a direct connection.
        const int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        bool answered = true; // the client's first words are a round trip too
        char buffer[65536];
        pollfd fds[2]{{client, POLLIN, 0}, {server, POLLIN, 0}};
        while (!m_stop) {
            if (::poll(fds, 2, 100) <= 0)
                continue;
            bool closed = false;
            for (int i = 0; i < 2; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                // A read of zero or an error on either side ends the relay and closes both legs.
                if (n <= 0) {
                    closed = true;
                    break;
                }
                // Example: client, server, client, client reads count trips on the first and third
                // only, because the fourth comes before any answer.
                if (i == 0 && answered)
                    ++m_trips;
                answered = i == 1;
                // Loops until the whole chunk is forwarded, since a write may take only part of
                // it.
                for (ssize_t done = 0; done < n;) {
                    const ssize_t w = ::write(fds[1 - i].fd, buffer + done, size_t(n - done));
                    if (w <= 0) {
                        closed = true;
                        break;
                    }
                    done += w;
                }
            }
            if (closed)
                break;
        }
        ::close(client);
        ::close(server);
    }

    std::string m_host;
    int m_serverPort = 0;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_trips{0};
    std::thread m_thread;
};
