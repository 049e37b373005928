#pragma once

#include "Errors.h"
#include "Prompter.h"
#include "Refusal.h"
#include "WaitCursor.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class QLineEdit;

// How a window runs what a button or key does: the wait cursor shows while the command runs (the ordinary
// one over a question it asks); its failure (database, settings, device) is shown under "错误", after
// the cursor is back, and the window goes on; nothing thrown reaches Qt's event loop. A refusal the
// command returns is shown with the focus on its field.

namespace CommandGuard {
// Shows a failure that escaped a command, after `context` (what did not happen) when there is one.
void showFailure(Prompter &prompter, const std::exception &e, const QString &context = {});
// Shows `failure`, the window's own words for what did not happen, instead of the failure's text,
// which goes to the log.
void showFailure(Prompter &prompter, const std::exception &e, const Prompter::Message &failure);
// Puts the focus on `w` (and selects its text when asked); a null widget is left alone.
void focus(QWidget *w, bool select = false);
} // namespace CommandGuard

// Runs `command`; false after a failure.
bool runGuarded(Prompter &prompter, const std::function<void()> &command);
// The same, and after a failure `restore` puts the window back (empties a list, returns to
// browsing) before the failure is shown.
bool runGuarded(Prompter &prompter, const std::function<void()> &command, const std::function<void()> &restore);
// The same, the failure shown after `context`, which says what did not happen.
bool runGuarded(Prompter &prompter, const QString &context, const std::function<void()> &command);

// Runs `command` and gives its result; nothing after a failure, which has been shown after
// `context` (what did not happen).
template <typename F, typename R = std::invoke_result_t<F &>>
requires(!std::is_void_v<R>) std::optional<R> runGuardedFor(Prompter &prompter, const QString &context, F &&command)
{
    try {
        const WaitCursor waiting;
        return std::optional<R>(command());
    } catch (const std::exception &e) {
        CommandGuard::showFailure(prompter, e, context);
    }
    return std::nullopt;
}

// The same, the failure shown alone.
template <typename F> auto runGuardedFor(Prompter &prompter, F &&command)
{
    return runGuardedFor(prompter, QString(), std::forward<F>(command));
}

// The same, a failure shown as `failure` ("数据库出现异常，存储失败！").
template <typename F, typename R = std::invoke_result_t<F &>>
requires(!std::is_void_v<R>) std::optional<R> runGuardedFor(Prompter &prompter, const Prompter::Message &failure,
                                                            F &&command)
{
    try {
        const WaitCursor waiting;
        return std::optional<R>(command());
    } catch (const std::exception &e) {
        CommandGuard::showFailure(prompter, e, failure);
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

// Shows `refusal` (if any) and puts the focus on the widget `widgetOf` gives for it; true when there
// was one. `refusal` is a FieldRefusal or a store's refusal derived from one; `widgetOf` takes its
// field or, for a refusal that carries more than the field (a slot, a row), the whole refusal.
template <typename Refusal, typename WidgetOf>
bool showRefusal(Prompter &prompter, const std::optional<Refusal> &refusal, WidgetOf &&widgetOf)
{
    if (!refusal)
        return false;
    prompter.ask(refusal->message);
    if constexpr (std::is_invocable_v<WidgetOf &, const Refusal &>)
        CommandGuard::focus(widgetOf(*refusal), refusal->select);
    else
        CommandGuard::focus(widgetOf(refusal->focus), refusal->select);
    return true;
}
