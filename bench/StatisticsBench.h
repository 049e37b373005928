#pragma once

#include "BenchWorkstation.h"
#include "Database.h"

#include <QString>

#include <memory>

// Figures of the statistics on a year of a busy restaurant: profit, the dish ranking, turnover, staff,
// members and the returned dishes, each against the same statements run bare in one read snapshot;
// the bill review's list against its bare statements and its page fetch on a tenth of the bills; the
// clean-up of a month against its bare deletes; the review's report and export by rows.
namespace StatisticsBench {

// Uses `full`, `small` and `smallest` (empty server databases; for SQLite files under `home`). False when a goal
// is missed.
bool run(const QString &label, const ConnectionParams &full, const ConnectionParams &small,
         const ConnectionParams &smallest, const QString &home, int runs);

// The data set of `bills` bills, their lines, dishes, members and stock, with the manager signed in.
std::unique_ptr<BenchWorkstation> openWorkstation(const QString &label, const ConnectionParams &params,
                                                  const QString &home, int bills);

} // namespace StatisticsBench
