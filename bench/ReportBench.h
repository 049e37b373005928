#pragma once

#include "Database.h"

#include <QString>

// Figures of the reports as the windows print them: the bill review of a month and of a year, the
// stock book and the dish ranking's two reports saved as PDF, per page and per row, against the same
// texts drawn bare on the same PDF writer; the time for the preview to show its first page.
namespace ReportBench {

// Uses `year`, `month` and `stock` (empty server databases; for SQLite files under `home`), with
// `bills` bills in the year, a tenth of them in the month and a tenth as many stock rows. False when
// a goal is missed.
bool run(const QString &label, const ConnectionParams &year, const ConnectionParams &month,
         const ConnectionParams &stock, const QString &home, int bills, int runs);

} // namespace ReportBench
