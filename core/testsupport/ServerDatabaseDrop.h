#pragma once

#include "Database.h"
#include "Errors.h"

#include <QElapsedTimer>
#include <QString>
#include <QThread>

// Dropping the throwaway databases of the tests and the benchmark on a PostgreSQL server.
namespace ServerDatabaseDrop {

// The other sessions on database `datname` (a bound value) that this role may end: its own roles'
// and, with pg_signal_backend, any but a superuser's.
inline QString endableSessions()
{
    return QStringLiteral(
        "select pid from pg_stat_activity where datname = ? and pid <> pg_backend_pid() and usesysid is not null "
        "and (pg_has_role(usesysid, 'USAGE') or (pg_has_role('pg_signal_backend', 'USAGE') and not "
        "coalesce((select rolsuper from pg_roles where oid = usesysid), false)))");
}

// How long a drop waits for the sessions it may not end to go.
constexpr int PatienceMs = 20000;

// WITH (FORCE) refuses the whole drop when any session on the database belongs to a role this one may
// not signal: another role's ("must be a member of the role whose process is being terminated"), or an
// autovacuum worker, which counts as a superuser's. Then the sessions this role may end are ended and
// a plain drop is tried, which stops an autovacuum worker by itself and waits a few seconds for the
// rest; past the patience the last refusal is thrown. `name` is a name of the caller's own making.
inline void drop(Database &admin, const QString &name)
{
    const QString sql = QStringLiteral("DROP DATABASE IF EXISTS ") + name;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            admin.exec(sql + QStringLiteral(" WITH (FORCE)"));
            return;
        } catch (const DbError &) {
        }
        admin.exec(QStringLiteral("select pg_terminate_backend(pid) from (") + endableSessions()
                       + QStringLiteral(") s"),
                   {name});
        try {
            admin.exec(sql);
            return;
        } catch (const DbError &) {
            if (waited.elapsed() > PatienceMs)
                throw;
        }
        QThread::msleep(10);
    }
}

inline void drop(const ConnectionParams &server, const QString &name)
{
    Database admin;
    admin.open(server);
    drop(admin, name);
}

} // namespace ServerDatabaseDrop
