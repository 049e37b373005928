#pragma once

#include "FaultRelay.h"

#include <QString>

#include <memory>

// A till on a network of its own (a network namespace joined to this machine by a virtual cable), whose
// cable can be pulled: the link then goes silent as a real one does, nothing closed, no answer, so
// that only the bounds of the connection can end a wait on it. The server is reached through a relay
// on this machine's end of the cable. Needs root; `failure()` says why it is not available.
class SilentLink {
public:
    explicit SilentLink(quint16 serverPort);
    ~SilentLink();
    SilentLink(const SilentLink &) = delete;
    SilentLink &operator=(const SilentLink &) = delete;

    const QString &failure() const { return m_failure; }
    // Where the till connects to from inside its network.
    QString host() const { return m_hostAddress; }
    quint16 port() const { return m_relay ? m_relay->port() : 0; }
    // Pulls the cable out, or puts it back.
    void pull(bool pulled);

    // While it lives, the sockets this thread makes are the till's, inside its network.
    class Inside {
    public:
        explicit Inside(const SilentLink &link);
        ~Inside();
        Inside(const Inside &) = delete;
        Inside &operator=(const Inside &) = delete;

    private:
        int m_home = -1;
    };

private:
    QString m_name;
    QString m_hostEnd;
    QString m_hostAddress;
    QString m_failure;
    std::unique_ptr<FaultRelay> m_relay;
};
