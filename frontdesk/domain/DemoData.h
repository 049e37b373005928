#pragma once

class Database;
class TBast;

// A small restaurant to try the program on: areas, tables, categories, units, dishes, employees
// and one operator with every right.
namespace DemoData {
extern const char *const OperatorName;
extern const char *const OperatorPassword;
void fill(Database &db, TBast &bast);
} // namespace DemoData
