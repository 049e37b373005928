#pragma once

#include <QByteArray>

#include <atomic>
#include <mutex>
#include <thread>

// A TCP relay on loopback between the program and its database server, for tests of a link that
// fails: it forwards every byte until told to hold them all (a link that went silent: the program's
// side stays open and hears nothing), or to cut a connection right at the message that carries a
// given text, with or without handing that message on.
class FaultRelay {
public:
    // Listens on `address` (an IPv4 address of this machine) and relays to the server's port on loopback.
    explicit FaultRelay(quint16 targetPort, const char *address = "127.0.0.1");
    ~FaultRelay();
    FaultRelay(const FaultRelay &) = delete;
    FaultRelay &operator=(const FaultRelay &) = delete;

    quint16 port() const { return m_port; }

    // Holds every byte in both directions from now on, or forwards them again.
    void freeze(bool frozen) { m_frozen = frozen; }
    // Once a message from the program holds `text`: the server gets it (or not, when `deliver` is false),
    // then both sides of that connection are closed and nothing of the server's answer reaches the program.
    void cutAt(const QByteArray &text, bool deliver);
    // How many cuts happened.
    int cuts() const { return m_cuts; }
    // Closes every connection now.
    void cutAll() { m_cutAll = true; }

private:
    void loop();

    quint16 m_targetPort;
    quint16 m_port = 0;
    int m_listener = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_frozen{false};
    std::atomic<bool> m_cutAll{false};
    std::atomic<int> m_cuts{0};
    std::mutex m_mutex;
    QByteArray m_cutText;
    bool m_deliver = false;
    std::thread m_thread;
};
