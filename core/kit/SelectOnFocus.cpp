/*
 * An event filter on a line edit that selects the whole text when the edit gains focus. m_armed
 * marks that the next left click should select instead of placing the cursor. m_pressTaken marks a
 * press swallowed for that, so its moves and release are swallowed too. Focus by Tab, Backtab or
 * shortcut selects once the event loop turns; focus by click selects on the press and again on the
 * release.
 */
#include "SelectOnFocus.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

SelectOnFocus::SelectOnFocus(QLineEdit *entry) : QObject(entry), m_entry(entry) { }

SelectOnFocus *SelectOnFocus::install(QLineEdit *entry)
{
    // Looking for an existing direct child makes install idempotent. The rule is the entry's
    // child, so it is deleted with the entry.
    if (auto *existing = entry->findChild<SelectOnFocus *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    auto *rule = new SelectOnFocus(entry);
    entry->installEventFilter(rule);
    return rule;
}

void SelectOnFocus::selectLater()
{
    // After the focus event and whatever the window does on it have run.
    QTimer::singleShot(0, m_entry, [entry = QPointer<QLineEdit>(m_entry)] {
        if (entry && entry->hasFocus())
            entry->selectAll();
    });
}

bool SelectOnFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_entry)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Coming back to the window or from a popup keeps the box as the user left it.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        m_armed = true;
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
            selectLater();
        break;
    }
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_pressTaken = false;
        break;
    }
    case QEvent::KeyPress:
        // Any key disarms, so later clicks place the cursor.
        m_armed = false;
        break;
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_armed || mouse->button() != Qt::LeftButton || m_entry->isReadOnly() || !m_entry->isEnabled())
            break;
        m_armed = false;
        m_pressTaken = true;
        m_entry->selectAll();
        // Consuming the press keeps the edit from placing the cursor or starting a drag selection.
        return true;
    }
    case QEvent::MouseMove:
        if (m_pressTaken)
            return true;
        break;
    case QEvent::MouseButtonRelease:
        if (m_pressTaken && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_pressTaken = false;
            m_entry->selectAll();
            // Selecting again after the event loop turns overrides anything the edit's own
            // handling sets.
            selectLater();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
