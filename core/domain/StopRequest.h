#pragma once

// The program has been asked to end (a signal): long work in any thread gives up, and the programs
// it runs are stopped, so that the program ends through its destructors.
namespace StopRequest {

// Safe to call from a signal handler.
void request();
// Also true on a thread whose own work was cancelled (CancelToken): the same checks serve both.
bool requested();
// For the tests, which ask for a stop more than once in one run.
void clear();

} // namespace StopRequest
