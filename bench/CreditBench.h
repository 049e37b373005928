#pragma once

#include "Database.h"

#include <QString>

// Figures of the credit settlement's list and search on a year of bills, 10,000 of them on credit,
// against the same join written out and run bare.
namespace CreditBench {

// Uses `params` (an empty server database; for SQLite a file in `home`). False when a goal is missed.
bool run(const QString &label, const ConnectionParams &params, const QString &home, int runs);

} // namespace CreditBench
