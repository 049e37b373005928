/*
 * Three guards share one counter. WaitCursor pushes the wait cursor unless unattended work is
 * under way. UserTurnCursor pushes the arrow only over a wait cursor. UnattendedWork counts how
 * deep such work is nested, and each guard restores only a cursor it pushed itself.
 */
#include "WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

namespace {
// Only the window thread counts, and only it changes this.
int unattended = 0;

bool onWindowThread()
{
    // Without a QGuiApplication, for example in a console program, no guard changes the cursor or
    // the counter.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        && QThread::currentThread() == QCoreApplication::instance()->thread();
}
} // namespace

WaitCursor::WaitCursor()
{
    if (!onWindowThread() || unattended > 0)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_pushed = true;
}

WaitCursor::~WaitCursor()
{
    if (m_pushed)
        QGuiApplication::restoreOverrideCursor();
}

UserTurnCursor::UserTurnCursor()
{
    if (!onWindowThread())
        return;
    const QCursor *current = QGuiApplication::overrideCursor();
    // With no override cursor, or one that is not the wait cursor, nothing is pushed and the
    // destructor restores nothing.
    if (!current || current->shape() != Qt::WaitCursor)
        return;
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    m_pushed = true;
}

UserTurnCursor::~UserTurnCursor()
{
    if (m_pushed)
        QGuiApplication::restoreOverrideCursor();
}

UnattendedWork::UnattendedWork()
{
    if (onWindowThread())
        ++unattended;
}

UnattendedWork::~UnattendedWork()
{
    if (onWindowThread())
        --unattended;
}
