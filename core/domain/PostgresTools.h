#pragma once

#include "Database.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// The PostgreSQL client programs (pg_dump, pg_restore) as this program runs them: found on PATH or in
// Debian's versioned folders, connected as the program's own connection is, the password never on
// the command line.
namespace PostgresTools {

// Where a client program is looked for, in this order.
struct Search {
    QString override; // a program named by the environment or the settings: used as it is
    QString overrideSource; // which of them named it, for the message when it is no program
    QStringList pathFolders;
    QString versionedRoot = QStringLiteral("/usr/lib/postgresql"); // <root>/<major>/bin/<tool>
};

// What names a client program instead of the search: the environment variable HOTEL_PG_DUMP for
// pg_dump (HOTEL_PG_RESTORE for pg_restore), else the setting TAVRO.PGDUMP (TAVRO.PGRESTORE).
QString environmentVariable(const QString &tool);
QString settingKey(const QString &tool);

// The usual search for `tool`: its environment variable, else `settingValue` (the value of its
// setting), else PATH, else the versioned folders.
Search defaultSearch(const QString &tool, const QString &settingValue);

struct Found {
    QString program; // empty when none was found
    QString reason; // why not, for the user
};

// The program `tool` to run against a server of major version `serverMajor` (0: unknown). Of the
// versioned folders the newest major not older than the server's: an older client refuses to work
// with a newer server.
Found find(const QString &tool, int serverMajor, const Search &search);

// The server's major version, read through `db`. Throws DbError.
int serverMajor(Database &db);

// What a client program needs to reach the database of `params`: one connection argument (a
// conninfo text, so that no value is ever taken for an option) and an environment whose password
// file is a file without a name, readable by its owner only, that the child reaches as /dev/fd/N:
// it lives as long as this object and never outlives the process, however the process ends.
class ClientSession {
public:
    explicit ClientSession(const ConnectionParams &params);
    ~ClientSession();
    ClientSession(const ClientSession &) = delete;
    ClientSession &operator=(const ClientSession &) = delete;

    // Empty when the session is ready; else why not.
    const QString &failure() const { return m_failure; }
    // "--dbname=<conninfo>" for `database` (the connection's own when empty), and --no-password.
    QStringList connectionArguments(const QString &database = {}) const;
    QProcessEnvironment environment() const { return m_environment; }

private:
    ConnectionParams m_params;
    QProcessEnvironment m_environment;
    int m_passwordFd = -1;
    QString m_failure;
};

inline const QString StoppedText = QStringLiteral("程序正在退出，操作已中止。");

struct RunOutcome {
    bool ok = false;
    QString reason; // for the user: what failed, with the program's own error lines
};

// Runs `program` with `arguments` (no shell) to its end. Fails when it cannot start, crashes, ends
// with an exit code other than 0, or reports an error on its error output. The descriptor that the
// environment's PGPASSFILE names as /dev/fd/N is handed to the program. A stop request (StopRequest)
// kills the program and fails with StoppedText.
RunOutcome run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment);
// What a program writes on its standard output, taken as it comes, a piece at a time: empty to go
// on, else why the program is stopped (the run then fails with that reason). The program waits while
// a piece is taken, so no more than a piece is ever held.
using Output = std::function<QString(const char *data, qsizetype size)>;
RunOutcome run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
               const Output &output);

// A value quoted for a conninfo text.
QString conninfoValue(const QString &value);

} // namespace PostgresTools
