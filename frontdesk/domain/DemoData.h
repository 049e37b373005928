#pragma once

class Database;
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
} // namespace DemoData
