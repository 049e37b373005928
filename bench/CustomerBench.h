#pragma once

#include "Database.h"

#include <QString>

// Figures of the customer finder: its searches over the customers' bills on 100,000 customers with a
// year of bills, against the same statements run bare on the same engine in the same run.
namespace CustomerBench {

// Uses `params` (an empty server database; for SQLite a file in `home`). False when a goal is missed.
bool run(const QString &label, const ConnectionParams &params, const QString &home, int runs);

} // namespace CustomerBench
