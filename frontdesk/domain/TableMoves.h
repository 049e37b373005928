#pragma once

#include "BillStore.h"
#include "Money.h"
#include "Prompter.h"
#include "Refusal.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Database;

// Moving bills between tables: a table's open bill, or its reservation, to a free table (change), and
// the lines of several occupied tables onto the bill of one of them (merge). Each move is one command,
// guarded by the states it changes, so two workstations never put two parties on one table and no
// line is left on a bill that was closed.
namespace TableMoves {

// What the change window moves, as it was when the window opened.
struct ChangeSource {
    QString tableName;
    QString state; // "占用" or "预定"
    BillStore::BillRef bill; // the open bill of an occupied table
    qint64 reservationId = 0; // 预定台位.ID of a reserved table
};

struct SourceOutcome {
    std::optional<Prompter::Message> refusal; // set when there is nothing to move
    ChangeSource source;
};

// The bill or reservation of `tableName` that a change would move. Refused for a free table, for a
// bill whose order has not been placed yet (its ordering window would put it back on this table), and
// for a reserved table without a reservation left to move. Reads only. Throws DbError.
SourceOutcome changeSource(Database &db, const QString &tableName);

// The free tables a change may move to, by number.
QStringList freeTables(Database &db);

// "请您选则要换到的台位！"
Prompter::Message noTargetMessage();
// A reserved table that has no reservation left that is not cancelled.
Prompter::Message noReservationMessage(const QString &tableName);

struct ChangeOutcome {
    std::optional<Prompter::Message> refusal; // set when nothing was written
    QString targetState; // what the target table shows now
    QString billNo; // the target's 单号 (the moved bill; empty for a reservation)
    Prompter::Message done; // "成功换台！"
};

// Moves the source's bill (its 台位编号 names the target; its 台位区域 stays) or its reservation to
// `target`, takes the target and frees the source, only while the source still holds that bill or
// reservation and the target is still "空闲". One command. Throws DbError; nothing stays written then.
ChangeOutcome changeTable(Database &db, const ChangeSource &source, const QString &target);

// One occupied table of the merge list.
struct MergeTable {
    QString name;
    BillStore::BillRef bill;
    bool ordered = false; // its order has been placed
    Money amount; // the sum of its live lines
};

// Occupied tables by number, in `area` (empty or "所有台位": every area), with their amounts.
std::vector<MergeTable> occupiedTables(Database &db, const QString &area = QString());

// A table's amount as the list shows it: the sum in general number format, then "元".
QString amountText(Money amount);
// "应付金额总计：": whole yuan with thousands separators, then "元".
QString totalText(Money total);
// The area has no occupied table.
Prompter::Message noneInAreaMessage(const QString &area);

enum class MergeField { None, Target };
using MergeRefusal = FieldRefusal<MergeField>;

struct MergeRequest {
    std::vector<MergeTable> ticked; // the ticked rows, in list order, as the window showed them
    QString target; // the target box's text
    QString cashier; // the logged-in operator
};

// The checks that need no database: the ticks and the target, in the order the cashier meets them.
std::optional<MergeRefusal> checkMerge(const MergeRequest &request);

struct MergeOutcome {
    std::optional<MergeRefusal> refusal; // set when nothing was written
    QString targetBill;
    QStringList freed; // the tables merged into the target, now free
    Prompter::Message done; // "并台成功！"
};

// Moves the live and kept lines of every ticked table but the target onto the target's bill, frees
// those tables, closes their bills (收银员, 结帐时间 "*", 备注 naming the target bill) and gives the
// target bill the guests of all of them, only while every ticked table still holds the bill the
// window showed, ordered. One command. Throws DbError; nothing stays written then.
MergeOutcome merge(Database &db, const MergeRequest &request);

} // namespace TableMoves
