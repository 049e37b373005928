#pragma once

#include "Database.h"

#include <QString>

// Figures of the warehouse on a year of a busy restaurant: the stock book and the consumption list
// opening with their footers, the stock alarm, a purchase and a transfer, each against the same
// statements run bare on the same engine in the same run; the two lists also on a tenth of the rows.
namespace WarehouseBench {

// Uses `full` and `small` (empty server databases; for SQLite files under `home`). False when a goal
// is missed.
bool run(const QString &label, const ConnectionParams &full, const ConnectionParams &small, const QString &home,
         int runs);

} // namespace WarehouseBench
