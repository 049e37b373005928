#pragma once

#include "Database.h"

#include <QDate>

// Figures of the shared services: paging a large query and exporting a large table.
namespace ServicesBench {

// Best time in ms of showing the first page of the kept dish lines through the pager, and of the same
// statement with the same limit run bare and read into plain values.
double firstPage(const ConnectionParams &params, int runs);
double bareFirstPage(const ConnectionParams &params, int runs);

// Best time in ms of counting the pages of the kept dish lines through the pager, and of a bare count
// of the same rows.
double pageCount(const ConnectionParams &params, int runs);
double bareCount(const ConnectionParams &params, int runs);

// Best time in ms of taking the next bill number of `day` (as opening a table does), over
// NextNumberCalls calls, with DayBills bills of that day already taken. `day` is one the data set has
// no bills of.
inline constexpr int NextNumberCalls = 20;
inline constexpr int DayBills = 300;
double nextBillNumbers(const ConnectionParams &params, const QDate &day, int runs);

// Best time in ms of exporting `rows` rows of six columns through the export, and of a bare
// libxlsxwriter loop writing the same cells.
double exportRows(int rows, int runs);
double bareExportRows(int rows, int runs);

} // namespace ServicesBench
