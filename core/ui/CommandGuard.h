#pragma once

#include "Errors.h"
#include "Prompter.h"
#include "Refusal.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <type_traits>

class QLineEdit;

// How a window runs what a button or key does: the command's failure (database, settings, device) is
// shown under "错误" and the window goes on; nothing thrown reaches Qt's event loop. A refusal the
// command returns is shown with the focus on its field.

namespace CommandGuard {
// Shows a failure that escaped a command.
void showFailure(Prompter &prompter, const std::exception &e);
// Puts the focus on `w` (and selects its text when asked); a null widget is left alone.
void focus(QWidget *w, bool select = false);
} // namespace CommandGuard

// Runs `command`; false after a failure.
bool runGuarded(Prompter &prompter, const std::function<void()> &command);

// Runs `command` and gives its result; nothing after a failure, which has been shown.
template <typename F, typename R = std::invoke_result_t<F &>>
    requires(!std::is_void_v<R>)
std::optional<R> runGuardedFor(Prompter &prompter, F &&command)
{
    try {
        return std::optional<R>(command());
    } catch (const std::exception &e) {
        CommandGuard::showFailure(prompter, e);
    }
    return std::nullopt;
}

// Shows `refusal` (if any); true when there was one.
inline bool showRefusal(Prompter &prompter, const std::optional<Prompter::Message> &refusal)
{
    if (!refusal)
        return false;
    prompter.ask(*refusal);
    return true;
}

// Shows `refusal` (if any) and puts the focus on the widget `widgetOf` gives for its field; true
// when there was one.
template <typename Field>
bool showRefusal(Prompter &prompter, const std::optional<FieldRefusal<Field>> &refusal,
                 const std::function<QWidget *(Field)> &widgetOf)
{
    if (!refusal)
        return false;
    prompter.ask(refusal->message);
    if (widgetOf)
        CommandGuard::focus(widgetOf(refusal->focus), refusal->select);
    return true;
}
