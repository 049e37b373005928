#pragma once

#include "Prompter.h"
#include "Refusal.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Database;

// The purge of old business records of a period, item by item: the checks before anything is asked,
// the question, and every ticked item deleted in one command. The bills a table still holds and the
// shifts not yet handed over stay, whatever their date.
namespace DataPurge {

// The right that allows the purge, a column of 管理员设置.
inline const QString Right = QStringLiteral("数据清理");

// The items in the order they are purged.
enum class Item {
    Bills, // 开单数据: bills not on credit, with their lines
    Shifts, // 交班记录
    Reservations, // 预定记录: the cancelled ones
    Purchases, // 入库记录
    Settlements, // 结款记录
    CounterSales, // 前台销售
    Transfers, // 调拨记录
    Expenses, // 支出记录
    Credit, // 挂帐记录: bills on credit, their lines and debts, and debts left without a bill
    Attendance, // 考勤记录
};
const std::vector<Item> &allItems();
QString caption(Item item);

struct Request {
    std::vector<Item> items; // the ticked ones, in any order
    QDate from; // null: the field is empty
    QDate to;
};

enum class Field { None, From };
using Refusal = FieldRefusal<Field>;

// The window's checks in their order: an item ticked, both dates given, the first not after the second.
std::optional<Refusal> check(const Request &request);

// The question before anything is deleted, naming the dates and the ticked items; Enter answers No.
Prompter::Message question(const Request &request);

struct Outcome {
    std::optional<Prompter::Message> refusal; // set when nothing was deleted
    int sparedBills = 0; // bills of the period a table still holds
    int sparedShifts = 0; // shifts of the period not handed over
    // "数据清理成功！", followed by what was kept because it is still in use.
    Prompter::Message doneMessage() const;
};

Prompter::Message noRightMessage(); // "您没有数据清理的权限！"

// Deletes the ticked items of the period, both dates included, as one command after check() (whose
// refusal it returns too). Refused, with nothing deleted, when the operator does not hold the right
// as stored now. Throws DbError; nothing is deleted then.
Outcome purge(Database &db, const QString &operatorName, const Request &request);

} // namespace DataPurge
