#pragma once

#include "BillStore.h"
#include "Money.h"
#include "Prompter.h"
#include "Refusal.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// The menu as the ordering and add/return windows pick from it, the order list of a new bill, and
// the commands that write a bill's order, additions and returns. Every command is one transaction
// that first checks the bill is still open on its table.
namespace OrderStore {

// ---- The menu -------------------------------------------------------------------------------

struct Dish {
    QString number; // 菜品编号
    QString name; // 菜品全名, trimmed
    QString category; // 大类, trimmed
    QString smallCategory; // 小类, trimmed
    Money price; // 单价
    QString unit; // 单位, trimmed
};

enum class Finder { Number, Name, ShortCode };

// Every dish in number order (numbers past their width after the shorter ones).
QList<Dish> allDishes(Database &db);
// The dishes of a big category.
QList<Dish> dishesOfCategory(Database &db, const QString &category);
// The dishes of a small category, within the big category chosen before when there is one.
QList<Dish> dishesOfSmallCategory(Database &db, const QString &smallCategory, const QString &category);
// The dishes whose number, full name or short code contains the text (trimmed; letters in any case).
QList<Dish> findDishes(Database &db, Finder finder, const QString &text);
std::optional<Dish> dishByName(Database &db, const QString &name);
// 菜品大类.类型 and 菜品小类.小类 in the order they were created.
QStringList bigCategories(Database &db);
QStringList smallCategories(Database &db);
// 员工信息.姓名 by 编号.
QStringList waiters(Database &db);

// ---- Quantities and amounts as the lists show them -------------------------------------------

// A quantity as "0.00" and an amount as "0.0".
QString quantityText(double quantity);
QString amountText(Money amount);
// Rounded as shown: quantities to two decimals, order amounts to one.
double shownQuantity(double quantity);
Money shownAmount(Money amount);

// Every quantity ordered, added or returned, and every line's quantity, lies below this: no table
// orders ten thousand of one dish, and a line's price times it stays far within what Money holds.
inline constexpr double QuantityLimit = 10000;
// The refusal of a quantity that is no number, not above 0 at two decimals, or not below the limit;
// nullopt for a quantity that may be ordered.
std::optional<Prompter::Message> quantityRefusal(double quantity);

// ---- The order list of a new bill ------------------------------------------------------------

struct Line {
    QString name; // 菜品全名
    double quantity = 0;
    Money amount; // unit price times quantity, kept to one decimal
    QString unit;
    QString category; // 大类
};

// One line per dish name, in the order the dishes were first added.
class OrderList {
public:
    // Adds `quantity` of the dish: to its line when the list has one, else as a new last line.
    // Returns the line's index.
    int add(const Dish &dish, double quantity);
    // Takes `quantity` off the line at `index`: the line goes when nothing remains. `unitPrice` is the
    // dish's price now. Returns false when the line went.
    bool remove(int index, Money unitPrice, double quantity);

    const QList<Line> &lines() const { return m_lines; }
    int indexOf(const QString &name) const;
    bool isEmpty() const { return m_lines.isEmpty(); }
    // The sum of the shown amounts, to one decimal.
    Money total() const;
    double totalQuantity() const;

private:
    QList<Line> m_lines;
};

// ---- The order command -----------------------------------------------------------------------

using BillStore::BillRef;

struct OrderHeader {
    QString billNo;
    QString table; // 台位信息.名称
    QString area; // 台位信息.位置
    QString guests; // as typed
    QString waiter; // as typed
    QString workstation; // TAVRO.COMPUTERNAME
    QString time; // hh:mm:ss as the window shows it
    QDate date; // the date the window showed when it opened
    QString token; // the bill's mark from when the table was opened
};

inline constexpr auto OrderedMark = u"*";

// The window's checks before anything is read, in order: guests, waiter, a whole number of guests.
// `focus` names the field to focus: "guests" or "waiter".
using Refusal = FieldRefusal<QString>;
std::optional<Refusal> checkHeader(const OrderHeader &header);

// The table's seats when the guests exceed them (a warning that does not stop the order).
std::optional<Prompter::Message> seatWarning(Database &db, const OrderHeader &header);
Prompter::Message emptyOrderMessage();

struct OrderOutcome {
    std::optional<Prompter::Message> refusal; // set when nothing was written
    QStringList missing; // lines whose dish is no longer on the menu
};

// Writes the bill's header and one live and one kept row per line, only while the table is still
// "占用" with this bill (number and mark) and the bill has not been ordered yet. Lines whose dish has left the menu are
// written nowhere and named in the outcome. One transaction. Throws DbError.
OrderOutcome placeOrder(Database &db, const OrderHeader &header, const QList<Line> &lines);

// Closing the ordering window without an order: the table is freed and the empty bill deleted,
// unless another workstation has ordered or moved it meanwhile, or the table holds another bill of
// the same number by now. True when the table was freed.
bool giveBack(Database &db, const QString &table, const BillRef &bill);

// ---- Adding and returning on an open bill ----------------------------------------------------

inline constexpr auto Added = u"加菜";
inline constexpr auto Returned = u"退菜";

struct BillHeader {
    QString billNo;
    QString table; // 台位编号
    QString time; // 点菜时间
    QString waiter; // 开单服务员
    int guests = 0;
};

struct BillLine {
    QString name; // 菜品全名
    QString dishNo;
    double quantity = 0;
    Money amount;
    QString unit;
    QString category;
};

// Whether the bill's order has been placed (its header written); an ordering window may still be open
// on a bill that has not.
bool isOrdered(Database &db, const QString &billNo);
Prompter::Message notOrderedMessage();

// The bill's header and its live lines with their dishes, in the order the lines were written.
std::optional<BillHeader> billHeader(Database &db, const QString &billNo);
QList<BillLine> billLines(Database &db, const QString &billNo);

struct ChangeOutcome {
    std::optional<Prompter::Message> refusal; // set when nothing was written
    bool removed = false; // the line went (a whole return)
    double quantity = 0; // the line's new totals otherwise
    Money amount;
};

// Adds to a bill: a scratch row, and the line of the dish changed or, without one, a live and a kept
// row at the exact price. A changed line's new amount is its amount as the list shows it (in
// `moneyFormat`) plus the price times the quantity, shown to one decimal. `shown` is the list's line
// of the dish, which picks the row when a merge left two; without it the first row is changed. The
// totals are read inside the command, so another window's change meanwhile is kept. One transaction.
ChangeOutcome addDish(Database &db, const BillRef &bill, const Dish &dish, double quantity, const QString &moneyFormat,
                      const std::optional<BillLine> &shown = std::nullopt);

struct ReturnRequest {
    BillRef bill;
    BillLine line; // the line chosen in the list, as the list showed it
    double quantity = 0;
    QString reason;
    QDateTime at;
    QString moneyFormat;
};

// The refusal when the return would leave the bill without dishes.
Prompter::Message emptiesBillMessage(const QString &billNo, const QString &dishName);

// Returns from a line: the log row, a scratch row, and the line reduced or, when nothing remains,
// deleted. Only the row the list line shows changes, also when a merge left two rows of the dish.
// Refused when the bill has only this line left and the return would take all of it. One transaction.
ChangeOutcome returnDish(Database &db, const ReturnRequest &request);

// The scratch rows of a bill go when its add/return window closes (unless the number names another
// bill by now, whose window may be open).
void clearScratch(Database &db, const BillRef &bill);

// Shown when the bill was settled, cancelled or moved by another workstation meanwhile.
Prompter::Message billClosedMessage(const QString &billNo);

// Preset return reasons, sorted.
QStringList reasons(Database &db);
// The reasons as the reason window edits them: stored values (an empty one may be null), sorted.
QVariantList storedReasons(Database &db);
// Each one statement; a reason that exists already fails as a unique violation (DbError).
void addReason(Database &db, const QString &text);
void renameReason(Database &db, const QVariant &stored, const QString &text);
void deleteReason(Database &db, const QVariant &stored);

} // namespace OrderStore
