#pragma once

#include <QString>

#include <functional>

class Database;
class Prompter;
class TBast;

// A small restaurant to try the program on: areas, tables, categories, units, dishes, duties,
// employees and one operator with every right.
namespace DemoData {
extern const char *const OperatorName;     // "管理员"
extern const char *const OperatorPassword; // "8888"
extern const char *const CashierName;      // "收银员": every right but returning dishes and cancelling bills
extern const char *const CashierPassword;  // "6666"
extern const char *const ClockInPassword;  // every demo employee's clock-in password
// Fills a new, empty database (schema made by SchemaUpgrade::createNew) in one transaction: either
// the whole restaurant is there afterwards or nothing is. Throws DbError.
void fill(Database &db, TBast &bast);

// Prepares `home` as the home folder of an embedded installation holding the demo restaurant. The
// database folder (settings and database) is built whole in a temporary folder beside it and renamed
// into place, so that a run broken off at any point leaves no half-made home for the next run to
// refuse. Throws AppError, leaving the home as it was, when the home has a database folder that is
// not empty or when anything fails. `observer` sees each statement (for tests).
void createHome(const QString &home, Prompter &prompter, const std::function<void(const QString &)> &observer = {});
} // namespace DemoData
