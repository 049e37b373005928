#pragma once

#include "Database.h"

#include <QString>

// Figures of the ordering commands: an order of 20 dishes, then 5 additions and 2 returns, against the
// same statements run bare in one transaction.
namespace OrderBench {

// Uses `params` (an empty server database; for SQLite a file in `home`). False when the goal is missed.
bool run(const QString &label, const ConnectionParams &params, const QString &home, int runs);

} // namespace OrderBench
