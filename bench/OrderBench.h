#pragma once

#include "Database.h"

#include <QString>

// Figures of the ordering commands: an order of 20 dishes, then 5 additions and 2 returns, against the
// same statements run bare in one transaction; then each command alone (orders of 5, 20 and 100 lines,
// an addition, a return): its statements, its time against its statements run bare, and on the server
// its time at 1 ms a statement.
namespace OrderBench {

// Uses `params` (an empty server database; for SQLite a file in `home`). False when the goal is missed.
bool run(const QString &label, const ConnectionParams &params, const QString &home, int runs);

} // namespace OrderBench
