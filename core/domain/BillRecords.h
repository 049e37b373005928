#pragma once

class Database;
class QString;

// The rows that make up one bill, for every part of the program that removes a bill whole: a bill
// cancelled at the board, and later the purge of old data and the statistics' deletion.
namespace BillRecords {

// Deletes the bill's header, its live and kept lines, its returned dishes and its scratch rows. Runs
// inside the caller's command; the caller checks first that the bill may go.
void deleteWholeBill(Database &db, const QString &billNo);

} // namespace BillRecords
