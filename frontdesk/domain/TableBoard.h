#pragma once

#include "Money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Database;

// The tables of the board and what the board shows of an occupied one.
namespace TableBoard {

extern const QString AllTables; // "所有台位"
extern const QString Free; // "空闲"
extern const QString Occupied; // "占用"
extern const QString Reserved; // "预定"

struct Table {
    QString name; // 台位信息.名称, trimmed
    QString state; // 台位信息.状态
    QString area; // 台位信息.位置
    QString billNo; // 台位信息.单号
};

// Icon of a state: 0 free, 1 occupied, 2 reserved; -1 for any other text.
int stateIcon(const QString &state);

// Dining areas in the order they were created.
QStringList areas(Database &db);
// Tables ordered by their number; `area` empty or AllTables: every area. `state` empty: every state.
std::vector<Table> tables(Database &db, const QString &area = QString(), const QString &state = QString());
std::optional<Table> tableByName(Database &db, const QString &name);

struct DishLine {
    QString category; // 菜品.大类
    QString dish; // 菜品.菜品全名
    double quantity = 0;
    Money amount; // the line amount
    bool operator==(const DishLine &) const = default;
};
// The kept dish lines of a bill, grouped by big category.
std::vector<DishLine> dishLines(Database &db, const QString &billNo);

// " 2小时5分9秒": the time since the bill's order, from its business date and order time. Empty
// when the bill has no order time yet.
QString occupiedTime(Database &db, const QString &billNo, const QDateTime &now);
// When the bill was ordered (its business date and order time); nothing before its order.
std::optional<QDateTime> occupiedSince(Database &db, const QString &billNo);
QString occupiedTimeText(const QDateTime &start, const QDateTime &now);

// Popup items of the board enabled for a table's state, in the popup's order:
// 开单, 加菜/退菜, 换台, 买单, 退单, 台位预定, 预定入座, 预定撤消.
struct PopupItems {
    bool open = false, addReturn = false, change = false, pay = false, cancelBill = false, reserve = false,
         seat = false, cancelReservation = false;
};
PopupItems popupItemsFor(const std::optional<QString> &state);

} // namespace TableBoard
