#pragma once

#include "Database.h"

#include <QString>

// Figures of the stored-value top-up: one top-up with bonus money and bonus points, against its
// statements run bare in one transaction, on a year of members and top-ups.
namespace StoredValueBench {

// Uses `params` (an empty server database; for SQLite a file in `home`). False when the goal is missed.
bool run(const QString &label, const ConnectionParams &params, const QString &home, int runs);

} // namespace StoredValueBench
