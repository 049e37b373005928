#pragma once

#include "Database.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <stdexcept>

// A start-up as the user waits for it: a program started as a process of its own on the offscreen
// platform, timed from its start until it says that its first window is shown and painted
// (LUNET_STARTUP_TIMING=1), after which it ends by itself.
namespace FirstWindow {

// The server database the programs open (Services::serverDatabaseName); their settings do not name one.
inline const QString ProgramsDatabase = QStringLiteral("food");

struct Run {
    double ms = 0;
    QString window; // what the program says it painted
};

inline Run time(const QString &program, const QStringList &arguments, const QProcessEnvironment &extra = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LUNET_STARTUP_TIMING"), QStringLiteral("1"));
    for (const QString &key : extra.keys())
        environment.insert(key, extra.value(key));
    QProcess p;
    p.setProcessEnvironment(environment);
    p.setProgram(program);
    p.setArguments(arguments);
    const auto fail = [&](const QString &what) {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(10000);
        }
        throw std::runtime_error(QString(program + QStringLiteral(" ") + what + QStringLiteral("; it wrote: ")
                                         + QString::fromLocal8Bit(p.readAllStandardError()))
                                     .toStdString());
    };
    QElapsedTimer t;
    t.start();
    p.start();
    QByteArray said;
    while (!said.contains('\n')) {
        if (!p.waitForReadyRead(60000))
            fail(QStringLiteral("never said that its first window was painted"));
        said += p.readAllStandardOutput();
    }
    Run run;
    run.ms = double(t.nsecsElapsed()) / 1e6;
    const QByteArray line = said.left(said.indexOf('\n'));
    const QByteArray prefix = "first window painted: ";
    if (!line.startsWith(prefix))
        fail(QStringLiteral("said \"%1\"").arg(QString::fromUtf8(line)));
    run.window = QString::fromUtf8(line.mid(prefix.size()));
    if (!p.waitForFinished(30000))
        fail(QStringLiteral("did not end after its first window"));
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        fail(QStringLiteral("ended with %1").arg(p.exitCode()));
    return run;
}

// The bare side's arguments and environment for a connection.
inline QStringList bareArguments(const QString &mode, const ConnectionParams &params, QProcessEnvironment &extra)
{
    if (params.engine == Engine::SQLite)
        return {mode, QStringLiteral("--sqlite"), params.sqlitePath};
    extra.insert(QStringLiteral("LUNET_BARE_PASSWORD"), params.password);
    return {mode,
            QStringLiteral("--host"),
            params.host,
            QStringLiteral("--port"),
            QString::number(params.port),
            QStringLiteral("--user"),
            params.user,
            QStringLiteral("--database"),
            params.database};
}

// A program's start-ups to its first window against the bare program's, best of `runs` each, taking
// turns at going first; the first round warms up.
struct Figure {
    double ours = 0;
    double bare = 0;
    QString window; // what the program said it painted
};

inline Figure timeInTurns(const QString &program, const QStringList &arguments, const QString &bareProgram,
                          const QStringList &bareArguments, const QProcessEnvironment &bareEnvironment, int runs)
{
    Figure f;
    f.ours = f.bare = std::numeric_limits<double>::max();
    for (int r = 0; r <= runs; ++r) {
        Run a, b;
        const auto timeOurs = [&] { a = time(program, arguments); };
        const auto timeBare = [&] { b = time(bareProgram, bareArguments, bareEnvironment); };
        if (r % 2) {
            timeBare();
            timeOurs();
        } else {
            timeOurs();
            timeBare();
        }
        f.window = a.window;
        if (r == 0)
            continue;
        f.ours = std::min(f.ours, a.ms);
        f.bare = std::min(f.bare, b.ms);
    }
    return f;
}

} // namespace FirstWindow
