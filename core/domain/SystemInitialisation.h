#pragma once

#include "Prompter.h"

#include <QString>
#include <QStringList>

#include <optional>

class Database;

// "系统初始化": the business data emptied in one command, so that the shop starts again from an empty
// menu, board and stock while the operators, the printer classes, the set meals, the attendance
// rules and records stay. Refused while a table is in use; the shifts not yet handed over stay, since
// their cashiers are still at work.
namespace SystemInitialisation {

// The right that allows it, a column of 管理员设置.
inline const QString Right = QStringLiteral("系统管理");

// The tables emptied, in the order they are emptied. Recipes, the warehouses of the areas and the
// redemptions go too: they point at dishes, areas and customers by numbers and names that are handed
// out again, and would otherwise join the next dish, area or customer of the same number.
const QStringList &emptiedTables();

// The question before anything is deleted; Enter answers No.
Prompter::Message question();
// After the commit.
Prompter::Message doneMessage();
Prompter::Message noRightMessage(); // "您没有系统管理的权限！"
// Names the tables still in use.
Prompter::Message inUseMessage(const QStringList &tables);

// Empties emptiedTables() in one command, all or nothing; 交班表 keeps its open shifts. Refused, with
// nothing deleted, when the operator does not hold the right as stored now, or while a table is
// "占用". Automatic keys go on counting from where they were. Throws DbError; nothing is deleted then.
std::optional<Prompter::Message> initialise(Database &db, const QString &operatorName);

} // namespace SystemInitialisation
