/*
 * A process-wide stop flag that is set, read and cleared with relaxed atomic operations, and that
 * also reflects a cancel of the current thread's own work.
 */
#include "StopRequest.h"

#include "CancelToken.h"

#include <atomic>

namespace {
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
} // namespace

namespace StopRequest {

void request()
{
    stopRequested.store(true, std::memory_order_relaxed);
}

bool requested()
{
    // The flag is checked first, then the thread's own cancel.
    return stopRequested.load(std::memory_order_relaxed) || CancelToken::requestedHere();
}

void clear()
{
    stopRequested.store(false, std::memory_order_relaxed);
}

} // namespace StopRequest
