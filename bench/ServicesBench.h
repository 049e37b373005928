#pragma once

#include "Database.h"

#include <QDate>

// Figures of the shared services: paging a large query and exporting a large table.
namespace ServicesBench {

// Best time in ms of showing the first page of the kept dish lines through the pager, before it is
// counted as the lists show it, and of the same statement with the same limit run bare and read into
// plain values.
double firstPage(const ConnectionParams &params, int runs);
double bareFirstPage(const ConnectionParams &params, int runs);

// The bill review window opened on the data set whose ready home is `home`: the best time in ms from
// before it is made to its first page on the screen and to its totals and page count shown, and the
// most the process grew by while it was open (kB, the allocator's free memory given back).
struct WindowFigure {
    double paint = 1e300;
    double settled = 1e300;
    qint64 residentKb = 0;
};
WindowFigure billReviewFirstPaint(const QString &home, const ConnectionParams &params, int runs);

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
