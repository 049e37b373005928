#pragma once

#include <QString>

#include <atomic>

// A request to give up one piece of long work (a backup, a restore), made from another thread than
// the work's, by its window's "取消". The work's thread holds the token through a Scope: there
// StopRequest::requested() reads it beside the program's own stop, so whatever gives up on a stop (a
// client program killed, a copy broken off) gives up on it too and leaves what a stop leaves.
class CancelToken {
public:
    // Why a wait that was broken off failed: the window then says what was cancelled.
    static inline const QString CancelledText = QStringLiteral("操作已取消。");

    // Asks the work to stop. False, and nothing asked, once the work is past its point of no return.
    bool request();
    bool requested() const;
    // The work's point of no return: from here on it finishes, whatever is asked. False when a request
    // came first (the work then gives up at its next check).
    bool seal();
    bool sealed() const;
    // The work saw the request and gave up: its failure is the cancel, not a fault.
    bool honoured() const { return m_honoured.load(); }

    // The token that StopRequest::requested() reads on this thread while the scope lives.
    class Scope {
    public:
        explicit Scope(CancelToken &token);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        CancelToken *m_previous;
    };

    // Whether this thread's work has been asked to stop; noted as honoured when it has, since whoever
    // asks gives up.
    static bool requestedHere();
    // The point of no return of this thread's work (see seal()); nothing without a scope.
    static void sealHere();
    // Whether this thread's work can be cancelled at all: a wait worth breaking off then looks now and
    // then instead of blocking.
    static bool activeHere();

private:
    enum State { Open, Requested, Sealed };
    std::atomic<int> m_state{Open};
    std::atomic<bool> m_honoured{false};
};
