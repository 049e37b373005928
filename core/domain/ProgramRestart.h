#pragma once

#include <QString>
#include <QStringList>

// Starting the program again: the new process gets this one's arguments and a mark that makes it
// wait for this instance's home-folder lock (see SingleInstance) instead of refusing to start; the
// caller then ends this instance.
namespace ProgramRestart {

inline const QString Mark = QStringLiteral("--restarted");

// Whether this process was started by a restart.
bool isRestart(const QStringList &arguments);
// The arguments (without the program) the new process gets: `arguments` without the program and
// with the mark once.
QStringList argumentsFor(const QStringList &arguments);
// Starts `program` with `arguments` (the whole command line, the program first, as
// QCoreApplication::arguments() gives it) as a restart; false when it could not be started. `pid`, when
// given, receives the new process's id.
bool start(const QString &program, const QStringList &arguments, qint64 *pid = nullptr);
// Starts this program again; false when it could not be started.
bool restartThisProgram(qint64 *pid = nullptr);

} // namespace ProgramRestart
