#pragma once

#include "DatabaseBackup.h"
#include "Prompter.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class Database;
class TIniIo;

// "系统初始化": the business data emptied in one command, so that the shop starts again from an empty
// menu, board and stock while the operators, the printer classes, the set meals, the attendance
// rules and records stay. Refused while a table is in use; the shifts not yet handed over stay, since
// their cashiers are still at work. A copy of the data as it was is kept first, which the restore takes
// back and the program never removes: a backup of the same day would otherwise write the emptied
// database over the day's good one.
namespace SystemInitialisation {

// The right that allows it, a column of 管理员设置.
inline const QString Right = QStringLiteral("系统管理");

// The tables emptied, in the order they are emptied. Recipes, the warehouses of the areas and the
// redemptions go too: they point at dishes, areas and customers by numbers and names that are handed
// out again, and would otherwise join the next dish, area or customer of the same number.
const QStringList &emptiedTables();

// The question before anything is deleted; Enter answers No.
Prompter::Message question();
// After the commit, naming where the copy of the data before it is kept.
Prompter::Message doneMessage(const QString &copy);
// The copy could not be made: nothing was emptied.
Prompter::Message copyFailedMessage(const QString &reason); // "无法保存初始化前的数据库副本：…"
Prompter::Message noRightMessage(); // "您没有系统管理的权限！"
// Names the tables still in use.
Prompter::Message inUseMessage(const QStringList &tables);

// Where the copy of the data before an initialisation at `now` goes: SQLite, beside the database
// ("food-初始化前-<yyyyMMddHHmmss>.db"); PostgreSQL, a dump of the server's database in the folder of
// the settings file ("food-初始化前-<yyyyMMddHHmmss>.backup"). A name already taken gets "-2", "-3", ...
QString copyPath(const Database &db, const TIniIo &settings, const QDateTime &now);

struct Outcome {
    std::optional<Prompter::Message> refusal;
    QString copy; // the copy of the data as it was; empty when none was made
};

// Empties emptiedTables() in one command, all or nothing; 交班表 keeps its open shifts. Refused, with
// nothing deleted, when the operator does not hold the right as stored now, or while a table is
// "占用", or when the copy cannot be written to `copy` (a DatabaseBackup of the database alone, made
// inside the command before the first delete, so that it holds exactly the rows that go). Automatic
// keys go on counting from where they were. Throws DbError; nothing is deleted then.
Outcome initialise(Database &db, const TIniIo &settings, const QString &operatorName, const QString &copy,
                   const DatabaseBackup::Progress &progress = {});

} // namespace SystemInitialisation
