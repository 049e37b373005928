#pragma once

#include <functional>

class Prompter;

// Runs what a button or key of a window does. A failure it raises is shown through the prompter and
// the window goes on; nothing thrown reaches Qt's event loop. Returns false after a failure.
bool runGuarded(Prompter &prompter, const std::function<void()> &command);
