#include "WindowKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

WindowKeys::WindowKeys(QWidget *window) : QObject(window), m_window(window)
{
    qApp->installEventFilter(this);
}

void WindowKeys::add(const QKeySequence &key, std::function<void()> command, std::function<bool()> applies)
{
    m_keys.append({key, std::move(command), std::move(applies)});
}

bool WindowKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    // Only keys meant for this window, not for a dialog or menu it opened.
    if (!w || w->window() != m_window)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const QKeySequence pressed(key->keyCombination());
    for (const auto &[sequence, command, applies] : m_keys) {
        if (sequence.matches(pressed) != QKeySequence::ExactMatch || (applies && !applies()))
            continue;
        if (event->type() == QEvent::ShortcutOverride) {
            // Claim the key so that no shortcut of a control takes it.
            event->accept();
            return true;
        }
        command();
        return true;
    }
    return false;
}
