/*
 * Relays TCP between the program and a database server on one background thread, which polls the
 * listener and every connection pair. The constructor binds a free port and then starts the
 * thread. The public setters only flip atomics or change the mutex-guarded cut text, which the
 * loop reads each round. Each round accepts at most one client and opens a connection to the
 * target for it. Bytes move through per-pair buffers, which freezing lets grow instead of
 * flushing.
 */
#include "FaultRelay.h"

#include <QtGlobal>

#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
struct Pair {
    int client = -1;
    int server = -1;
    QByteArray toServer; // held while frozen
    QByteArray toClient;
};

// Both descriptors are set to -1, so a second call does nothing and the loop can spot closed pairs
// by `client < 0`.
void closePair(Pair &p)
{
    if (p.client >= 0)
        ::close(p.client);
    if (p.server >= 0)
        ::close(p.server);
    p.client = p.server = -1;
}

bool sendAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE
        // in the test process. A partial send loops on the rest.
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
} // namespace

FaultRelay::FaultRelay(quint16 targetPort, const char *address) : m_targetPort(targetPort)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &a.sin_addr);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    a.sin_port = 0;
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_listener, 16) != 0)
        qFatal("the relay cannot listen");
    socklen_t len = sizeof a;
    ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&a), &len);
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { loop(); });
}

FaultRelay::~FaultRelay()
{
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
}

void FaultRelay::cutAt(const QByteArray &text, bool deliver)
{
    const std::lock_guard lock(m_mutex);
    m_cutText = text;
    m_deliver = deliver;
}

void FaultRelay::loop()
{
    std::vector<Pair> pairs;
    char buffer[65536];
    while (!m_stop) {
        if (m_cutAll.exchange(false)) {
            for (Pair &p : pairs)
                closePair(p);
            pairs.clear();
        }
        // Slot 0 is the listener. Pair i uses slot 1+2i for its client and 2+2i for its server, so
        // pair 1 takes slots 3 and 4.
        std::vector<pollfd> fds{{m_listener, POLLIN, 0}};
        for (const Pair &p : pairs) {
            fds.push_back({p.client, POLLIN, 0});
            fds.push_back({p.server, POLLIN, 0});
        }
        // A failed poll just starts a new round. The 20 ms timeout bounds how long a change to
        // m_stop or m_cutAll goes unseen.
        if (::poll(fds.data(), nfds_t(fds.size()), 20) < 0)
            continue;
        // A pair accepted now was not polled: it is looked at from the next round.
        const size_t polled = pairs.size();
        if (fds[0].revents & POLLIN) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(m_targetPort);
            if (client >= 0 && ::connect(server, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) {
                pairs.push_back({client, server, {}, {}});
            } else {
                if (client >= 0)
                    ::close(client);
                ::close(server);
            }
        }
        const bool frozen = m_frozen;
        for (size_t i = 0; i < polled; ++i) {
            Pair &p = pairs[i];
            const short fromClient = fds[1 + 2 * i].revents, fromServer = fds[2 + 2 * i].revents;
            bool alive = true;
            if (fromClient & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(p.client, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    alive = false;
                } else {
                    p.toServer.append(buffer, n);
                    QByteArray cutText;
                    bool deliver = false;
                    {
                        const std::lock_guard lock(m_mutex);
                        cutText = m_cutText;
                        deliver = m_deliver;
                    }
                    // The text is searched for in every byte still held for this pair, so while
                    // frozen a text split over several reads is still found. Clearing m_cutText
                    // means each cutAt cuts only one connection.
                    if (!cutText.isEmpty() && p.toServer.contains(cutText)) {
                        {
                            const std::lock_guard lock(m_mutex);
                            m_cutText.clear();
                        }
                        if (deliver)
                            sendAll(p.server, p.toServer);
                        ++m_cuts;
                        alive = false;
                    }
                }
            }
            // This is skipped once the pair is being cut, so nothing the server answers after a
            // cut is read or forwarded.
            if (alive && (fromServer & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = ::recv(p.server, buffer, sizeof buffer, 0);
                if (n <= 0)
                    alive = false;
                else
                    p.toClient.append(buffer, n);
            }
            // While frozen, both buffers keep growing and nothing is sent. The first unfrozen
            // round flushes everything held.
            if (alive && !frozen) {
                alive = sendAll(p.server, p.toServer) && sendAll(p.client, p.toClient);
                p.toServer.clear();
                p.toClient.clear();
            }
            if (!alive)
                closePair(p);
        }
        std::erase_if(pairs, [](const Pair &p) { return p.client < 0; });
    }
    for (Pair &p : pairs)
        closePair(p);
}
