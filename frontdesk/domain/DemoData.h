#pragma once

#include <QDate>
#include <QString>

#include <functional>

class Database;
class Prompter;
class TBast;

// A small restaurant to try the program on: areas, tables, categories, units, dishes, duties,
// employees, members, stock and operators, with the weeks of business before the demo day.
namespace DemoData {
extern const char *const OperatorName; // "管理员"
extern const char *const OperatorPassword; // "8888"
extern const char *const CashierName; // "收银员": every right but returning dishes and cancelling bills
extern const char *const CashierPassword; // "6666"
extern const char *const ClockInPassword; // every demo employee's clock-in password
// Days of business before the demo day: bills, credits, expenses, top-ups and purchases (attendance
// has three weeks of its own).
inline constexpr int HistoryDays = 28;
// Fills a new, empty database (schema made by SchemaUpgrade::createNew) in one transaction: either
// the whole restaurant is there afterwards or nothing is. `demoDay` is the day the demo starts on:
// its history lies in the days before it, and it finds every table free. `bast` gives the dialect.
// Throws DbError (AppError should a history command refuse, which it never does on a new database).
void fill(Database &db, TBast &bast, const QDate &demoDay);

// Prepares `home` as the home folder of an embedded installation holding the demo restaurant. The
// database folder (settings and database) is built whole in a temporary folder beside it and renamed
// into place, so that a run broken off at any point leaves no half-made home for the next run to
// refuse. Throws AppError, leaving the home as it was, when the home has a database folder that is
// not empty or when anything fails. `demoDay` as for fill(). `observer` sees each statement (for tests).
void createHome(const QString &home, Prompter &prompter, const QDate &demoDay,
                const std::function<void(const QString &)> &observer = {});
} // namespace DemoData
