#pragma once

#include "BenchWorkstation.h"
#include "Database.h"

#include <QString>

#include <memory>

// Figures of the warehouse on a year of a busy restaurant: the stock book and the consumption list
// opening with their footers, the stock alarm, a purchase and a transfer, each against the same
// statements run bare on the same engine in the same run; the two lists also on a tenth of the rows.
namespace WarehouseBench {

// Uses `full` and `small` (empty server databases; for SQLite files under `home`). False when a goal
// is missed.
bool run(const QString &label, const ConnectionParams &full, const ConnectionParams &small, const QString &home,
         int runs);

// The data set of `rows` stock rows, as many sold, their purchases and transfers, with the storekeeper
// signed in.
std::unique_ptr<BenchWorkstation> openWorkstation(const QString &label, const ConnectionParams &params,
                                                  const QString &home, int rows);

} // namespace WarehouseBench
