/*
 * Starts a detached copy of a program with the restart mark exactly once, and finds that mark; the
 * first argument, the program itself, is never passed on or searched.
 */
#include "ProgramRestart.h"

#include <QCoreApplication>
#include <QProcess>

namespace ProgramRestart {

bool isRestart(const QStringList &arguments)
{
    return arguments.mid(1).contains(Mark);
}

QStringList argumentsFor(const QStringList &arguments)
{
    QStringList next = arguments.mid(1);
    // Removing before appending keeps a single mark when a restarted process restarts again.
    next.removeAll(Mark);
    next.append(Mark);
    return next;
}

bool start(const QString &program, const QStringList &arguments, qint64 *pid)
{
    return QProcess::startDetached(program, argumentsFor(arguments), QString(), pid);
}

bool restartThisProgram(qint64 *pid)
{
    return start(QCoreApplication::applicationFilePath(), QCoreApplication::arguments(), pid);
}

} // namespace ProgramRestart
