#pragma once

#include "Database.h"

#include <QString>

// Figures of the database upkeep on a year of a busy restaurant: the backup against SQLite's backup
// run bare or a bare pg_dump, the restore against the bare copy alone (SQLite's backup from the file
// into the live database, or a bare pg_restore into an empty database), the purge of a month and the
// system initialisation against their bare deletes in one transaction.
namespace MaintenanceBench {

// Uses `database` (an empty server database, which it may replace by a restored one and beside which
// it makes and drops databases of its own; for SQLite a file under `home`). False when a goal is missed.
bool run(const QString &label, const ConnectionParams &database, const QString &home, int runs);

} // namespace MaintenanceBench
