/*
 * Runs window commands under a wait cursor and turns any std::exception they throw into an error
 * box. The three runGuarded overloads all go through guarded, differing only in an optional
 * restore step and a context prefix; showFailure chooses the text shown, and focus moves the
 * cursor to a refused field.
 */
#include "CommandGuard.h"

#include "WaitCursor.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QtGlobal>

using namespace Qt::StringLiterals;

void CommandGuard::showFailure(Prompter &prompter, const std::exception &e, const QString &context)
{
    // An AppError already carries the user's text, so only that is shown; any other exception is
    // logged and shown as a generic prefix plus its what() text.
    if (const auto *app = dynamic_cast<const AppError *>(&e)) {
        prompter.error(u"错误"_s, context + app->text());
        return;
    }
    qCritical("command failed: %s", e.what());
    prompter.error(u"错误"_s, context + u"操作失败："_s + QString::fromUtf8(e.what()));
}

void CommandGuard::showFailure(Prompter &prompter, const std::exception &e, const Prompter::Message &failure)
{
    qWarning("command failed: %s", e.what());
    prompter.ask(failure);
}

void CommandGuard::focus(QWidget *w, bool select)
{
    if (!w)
        return;
    w->setFocus();
    if (!select)
        return;
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->selectAll();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
        spin->selectAll();
}

namespace {
bool guarded(Prompter &prompter, const std::function<void()> &command, const std::function<void()> &restore,
             const QString &context)
{
    try {
        // The WaitCursor lives only inside the try block, so it is destroyed before restore runs
        // and before the failure is shown.
        const WaitCursor waiting;
        command();
        return true;
    } catch (const std::exception &e) {
        if (restore)
            restore();
        CommandGuard::showFailure(prompter, e, context);
    }
    return false;
}
} // namespace

bool runGuarded(Prompter &prompter, const std::function<void()> &command)
{
    return guarded(prompter, command, {}, {});
}

bool runGuarded(Prompter &prompter, const std::function<void()> &command, const std::function<void()> &restore)
{
    return guarded(prompter, command, restore, {});
}

bool runGuarded(Prompter &prompter, const QString &context, const std::function<void()> &command)
{
    return guarded(prompter, command, {}, context);
}
