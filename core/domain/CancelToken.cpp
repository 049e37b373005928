/*
 * Each token's state moves once from Open to either Requested or Sealed by compare-exchange, so a
 * request and a seal race and one of them wins. A thread-local pointer, stacked by Scopes, gives
 * the static Here calls this thread's token.
 */
#include "CancelToken.h"

namespace {
thread_local CancelToken *current = nullptr;
} // namespace

bool CancelToken::request()
{
    int expected = Open;
    // A repeated request still returns true; only a token that is already sealed refuses.
    return m_state.compare_exchange_strong(expected, Requested) || expected == Requested;
}

bool CancelToken::requested() const
{
    return m_state.load() == Requested;
}

bool CancelToken::seal()
{
    int expected = Open;
    return m_state.compare_exchange_strong(expected, Sealed) || expected == Sealed;
}

bool CancelToken::sealed() const
{
    return m_state.load() == Sealed;
}

CancelToken::Scope::Scope(CancelToken &token) : m_previous(current)
{
    current = &token;
}

CancelToken::Scope::~Scope()
{
    current = m_previous;
}

bool CancelToken::requestedHere()
{
    if (!current || !current->requested())
        return false;
    current->m_honoured.store(true);
    return true;
}

void CancelToken::sealHere()
{
    if (current)
        current->seal();
}

bool CancelToken::activeHere()
{
    return current && !current->sealed();
}
