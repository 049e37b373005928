#pragma once

#include "Database.h"

#include <QString>

// Figures of the attendance on a year of 200 employees' days beside a year of bills: the clock-in
// program's start-up without its window, a punch (arrival and departure) and hotel's attendance list
// and count, each against the same work done bare on the same engine in the same run; the start-up
// and the punch also on a data set of a hundred attendance rows.
namespace AttendanceBench {

// Uses `full` and `small` (empty server databases; for SQLite files under `home`). False when a goal
// is missed.
bool run(const QString &label, const ConnectionParams &full, const ConnectionParams &small, const QString &home,
         int runs);

} // namespace AttendanceBench
