#pragma once

#include "Database.h"

#include <QString>

// Figures of a shift's handover (start amount, takings and bill count, withdrawals) on a year of
// bills in a thousand shifts: against the same statements run bare, and against ten old shifts.
namespace ShiftBench {

// `many` and `few` are empty server databases (for SQLite, files in `home`). False when a goal is
// missed.
bool run(const QString &label, const ConnectionParams &many, const ConnectionParams &few, const QString &home,
         int runs);

} // namespace ShiftBench
