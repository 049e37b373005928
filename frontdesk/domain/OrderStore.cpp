/*
 * Reads the menu, categories, waiters and return reasons, keeps the in-memory order list of a new
 * bill, and writes a bill's order, additions and returns. A bill is named by its number plus its
 * mark (BillRef), and placing the order stores OrderedMark in 备注, which is how the other commands
 * tell an ordered bill from one still being ordered. placeOrder, giveBack, addDish and returnDish
 * each run inside runCommand and write only after checking that the bill is still open on an
 * occupied table; an early return there skips tx.commit(), so nothing that command wrote stays.
 * Every dish line lives twice, in 消费菜品 and 消费菜品明细, and each addition or return also leaves a row
 * in 加菜退菜零时表 until clearScratch. Quantities are rounded to two decimals and amounts to one, both
 * through Money.
 */
#include "OrderStore.h"

#include "BoundRows.h"
#include "CommonTexts.h"
#include "Database.h"
#include "SearchFilter.h"
#include "TableBoard.h"
#include "Transaction.h"

#include <QSqlRecord>

#include <cmath>

using namespace Qt::StringLiterals;

namespace OrderStore {

namespace {

// Quantities closer than this are the same quantity; the lists keep two decimals.
constexpr double Epsilon = 0.000001;

// A line whose amount would lie beyond what Money holds.
Prompter::Message amountRefusal()
{
    return CommonMessages::numberOutOfRange(u"金额"_s, false, Money::limitText());
}

// The columns dishFrom reads by name; a column added to Dish must be added here as well.
const QString DishColumns = u"菜品编号, 菜品全名, 大类, 小类, 单价, 单位"_s;
// Sorting by length first puts "9" before "10", which plain text order would put after it.
const QString NumberOrder = u" order by length(菜品编号), 菜品编号"_s;

// The braces follow Dish's member order (number, name, category, smallCategory, price, unit), so
// reordering Dish's members breaks this silently.
Dish dishFrom(const QSqlRecord &r)
{
    return {r.value(u"菜品编号"_s).toString().trimmed(), r.value(u"菜品全名"_s).toString().trimmed(),
            r.value(u"大类"_s).toString().trimmed(),     r.value(u"小类"_s).toString().trimmed(),
            Money::fromVariant(r.value(u"单价"_s)),      r.value(u"单位"_s).toString().trimmed()};
}

// `where` starts with a space and holds one ? per entry of `values`; an empty `where` reads the
// whole menu.
QList<Dish> dishes(Database &db, const QString &where, const QVariantList &values, const QString &order = NumberOrder)
{
    QList<Dish> out;
    for (const QSqlRecord &r : db.rows(u"select "_s + DishColumns + u" from 菜品"_s + where + order, values))
        out << dishFrom(r);
    return out;
}

// The physical row id tells apart two rows of one dish on a bill, which share the bill and dish
// numbers; billLines also orders by it.
QString rowId(Database &db)
{
    return db.engine() == Engine::SQLite ? u"rowid"_s : u"ctid"_s;
}

// The row of a dish on a bill that a list line shows: the one with the line's quantity, then the one
// nearest its amount, then the first. A merge may leave two rows of one dish; the others stay as
// they are.
QString rowOfLine(Database &db, const QString &table)
{
    const QString id = rowId(db);
    // Binds four values in order: bill number, dish number, quantity, amount. Example: rows (2,
    // 30) and (1, 15) with a line showing 1 and 15 give distances 1 and 0, so the second row is
    // picked; equal distances fall to the lowest row id.
    return id + u" = (select "_s + id + u" from "_s + table
        + u" where 消费单号 = ? and 菜品编号 = ? order by abs(数量 - ?), abs(价格 - ?), "_s + id + u" limit 1)"_s;
}

// The quantity and amount of a bill row as read inside the command, before it changes.
struct StoredRow {
    double quantity = 0;
    Money amount;
};

// Above 0 while the bill, this very one, is still open on a table; read as a column of a command's
// first read, so that the check costs no statement of its own.
const QString OpenCount = u"(select count(*) from 台位信息 t join 消费单 b on b.单号 = t.单号 where t.状态 = ? and "_s
    + BillStore::billCondition(u"b"_s) + u')';

QVariantList openValues(const BillRef &bill)
{
    // Must go exactly where OpenCount's placeholders sit: first the Occupied state, then the
    // bill's own values.
    return QVariantList{TableBoard::Occupied} + BillStore::billValues(bill);
}

bool billIsOpen(Database &db, const BillRef &bill)
{
    return db.scalar(u"select "_s + OpenCount, openValues(bill)).toInt() > 0;
}

// `state` is Added or Returned; the row is part of the caller's transaction and goes with its
// rollback.
void addScratch(Database &db, const QString &billNo, const QString &name, double quantity, const QString &unit,
                const QString &state, const QString &category)
{
    db.write(u"insert into 加菜退菜零时表 (单号, 菜名, 数量, 单位, 状态, 类型) values (?, ?, ?, ?, ?, ?)"_s,
             {billNo, name, quantity, unit, state, category});
}

// The amount as a list in that money format shows it.
Money asShown(Money amount, const QString &moneyFormat)
{
    // Rounds to the decimals the format mask shows, so an addition or return builds on the amount
    // the cashier saw rather than on the stored one.
    return amount.rounded(Money::decimalsOfMask(moneyFormat));
}

} // namespace

QList<Dish> allDishes(Database &db)
{
    return dishes(db, QString(), {});
}

QList<Dish> dishesOfCategory(Database &db, const QString &category)
{
    return dishes(db, u" where 大类 = ?"_s, {category});
}

QList<Dish> dishesOfSmallCategory(Database &db, const QString &smallCategory, const QString &category)
{
    // An empty big category means none was chosen before, so only the small category filters.
    if (category.isEmpty())
        return dishes(db, u" where 小类 = ?"_s, {smallCategory});
    return dishes(db, u" where 小类 = ? and 大类 = ?"_s, {smallCategory, category});
}

QList<Dish> findDishes(Database &db, Finder finder, const QString &text)
{
    // Any finder other than Number or Name searches the short code.
    const QString column = finder == Finder::Number ? u"菜品编号"_s
        : finder == Finder::Name                    ? u"菜品全名"_s
                                                    : u"菜品简称"_s;
    // The text is a value, never a pattern: its wildcards match themselves.
    return dishes(db, u" where "_s + SearchFilter::likeCondition(column),
                  {QVariant(SearchFilter::containsPattern(text))});
}

std::optional<Dish> dishByName(Database &db, const QString &name)
{
    // Several dishes may share a full name; the first in number order is taken.
    const auto found = dishes(db, u" where 菜品全名 = ?"_s, {name.trimmed()});
    if (found.isEmpty())
        return std::nullopt;
    return found.front();
}

QStringList bigCategories(Database &db)
{
    QStringList out;
    for (const QSqlRecord &r : db.rows(u"select 类型 from 菜品大类 order by ID"_s))
        out << r.value(u"类型"_s).toString().trimmed();
    return out;
}

QStringList smallCategories(Database &db)
{
    QStringList out;
    for (const QSqlRecord &r : db.rows(u"select 小类 from 菜品小类 order by ID"_s))
        out << r.value(u"小类"_s).toString().trimmed();
    return out;
}

QStringList waiters(Database &db)
{
    QStringList out;
    // Same length-then-text order as NumberOrder, so waiter 9 comes before waiter 10.
    for (const QSqlRecord &r : db.rows(u"select 姓名 from 员工信息 order by length(编号), 编号"_s))
        out << r.value(u"姓名"_s).toString().trimmed();
    return out;
}

QString quantityText(double quantity)
{
    // Goes through Money so the text is rounded the way amounts are; a quantity Money cannot hold
    // shows as a default Money.
    return Money::fromDouble(quantity).value_or(Money()).format(u"0.00"_s);
}

QString amountText(Money amount)
{
    return amount.format(u"0.0"_s);
}

std::optional<Prompter::Message> quantityRefusal(double quantity)
{
    // NaN and infinities fail isfinite; 10000 is refused while 9999.99 passes; 0.004 is refused
    // because it rounds to 0.00 at two decimals.
    if (std::isfinite(quantity) && quantity > 0 && quantity < QuantityLimit && shownQuantity(quantity) > 0)
        return std::nullopt;
    return CommonMessages::numberOutOfRange(u"数量"_s, false, QString::number(QuantityLimit));
}

double shownQuantity(double quantity)
{
    // For example 0.333 gives 0.33.
    return Money::fromDouble(quantity).value_or(Money()).rounded(2).toDouble();
}

Money shownAmount(Money amount)
{
    // For example 12.34 gives 12.3.
    return amount.rounded(1);
}

int OrderList::indexOf(const QString &name) const
{
    // Exact, untrimmed name match; -1 when the list has no such line.
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].name == name)
            return i;
    return -1;
}

int OrderList::add(const Dish &dish, double quantity)
{
    int i = indexOf(dish.name);
    if (i < 0) {
        m_lines << Line{dish.name, 0, Money(), dish.unit, dish.category};
        i = int(m_lines.size()) - 1;
    }
    Line &l = m_lines[i];
    // Each step stores the rounded value. Example: price 12.5, adding 1.5 gives 2.5 and 18.75,
    // kept as 18.8; adding 1 more gives 3.5 and 31.3.
    l.quantity = shownQuantity(l.quantity + quantity);
    l.amount = shownAmount(l.amount + dish.price.times(quantity));
    // The unit and category follow the dish as last added.
    l.unit = dish.unit;
    l.category = dish.category;
    return i;
}

bool OrderList::remove(int index, Money unitPrice, double quantity)
{
    // An index outside the list changes nothing and returns false, the same as a removed line.
    if (index < 0 || index >= m_lines.size())
        return false;
    Line &l = m_lines[index];
    const double remaining = l.quantity - quantity;
    // Taking the whole quantity or more, within Epsilon, drops the line; for example 2 less 2
    // removes it.
    if (remaining <= Epsilon) {
        m_lines.removeAt(index);
        return false;
    }
    l.quantity = shownQuantity(remaining);
    // The amount falls by the price passed in now, not by the price the dish was added at.
    l.amount = shownAmount(l.amount - unitPrice.times(quantity));
    return true;
}

Money OrderList::total() const
{
    Money sum;
    for (const Line &l : m_lines)
        sum += l.amount;
    // Sums the already rounded line amounts, then rounds the sum again.
    return shownAmount(sum);
}

double OrderList::totalQuantity() const
{
    double sum = 0;
    for (const Line &l : m_lines)
        sum += l.quantity;
    return sum;
}

std::optional<Refusal> checkHeader(const OrderHeader &header)
{
    // The checks run in this order, so an empty guests field is reported before an empty waiter.
    if (header.guests.trimmed().isEmpty())
        return Refusal{Prompter::Message::info(u"请您输入入座人数！"_s), u"guests"_s};
    if (header.waiter.trimmed().isEmpty())
        return Refusal{Prompter::Message::info(u"请开单服务员签名！"_s), u"waiter"_s};
    bool ok = false;
    const int guests = header.guests.trimmed().toInt(&ok);
    // "3.5" and "-1" are refused; 0 guests passes.
    if (!ok || guests < 0)
        return Refusal{Prompter::Message::warning(
                           u"“"_s + header.guests.trimmed() + u"”不是有效的人数，请您输入整数！"_s, u"提示"_s),
                       u"guests"_s};
    return std::nullopt;
}

std::optional<Prompter::Message> seatWarning(Database &db, const OrderHeader &header)
{
    const QVariant seats = db.scalar(u"select 座位数 from 台位信息 where 名称 = ?"_s, {header.table});
    // No such table or no seat count gives no warning.
    if (!seats.isValid() || seats.isNull())
        return std::nullopt;
    // Guests that are not a number read as 0 here and never warn.
    if (header.guests.trimmed().toInt() > seats.toInt())
        return Prompter::Message::info(u"入座人数超过该台位座位数，请您加坐！"_s);
    return std::nullopt;
}

Prompter::Message emptyOrderMessage()
{
    return Prompter::Message::info(u"您不能开空单，请您添加菜品！"_s);
}

OrderOutcome placeOrder(Database &db, const OrderHeader &header, const QList<Line> &lines)
{
    const BillRef bill{header.billNo, header.token};
    // Every line is checked before the transaction opens; the first bad line's quantity refusal
    // comes before its amount refusal.
    for (const Line &l : lines)
        if (auto refusal = quantityRefusal(l.quantity); refusal || !l.amount.inRange())
            return OrderOutcome{refusal ? *refusal : amountRefusal(), {}};
    // The names keep the lines' order; the read below uses each row's ord as the 0-based position
    // in `lines`.
    BoundRows names({{u"name"_s, BoundRows::Text}});
    for (const Line &l : lines)
        names.append({l.name});
    // However many lines: the header, one read of their dishes, one insert into each line table.
    return runCommand(db, [&](Transaction &tx) {
        OrderOutcome out;
        const QString mark = QString::fromUtf16(OrderedMark);
        // Matches only this bill (number and mark), not yet marked as ordered, on a table still
        // Occupied with it; writing the mark makes a second call find no row. The null test is
        // needed because a null 备注 compared with <> yields null, not true.
        const int written = db.write(
            u"update 消费单 set 人数 = ?, 台位编号 = ?, 台位区域 = ?, 开单机器 = ?, 开单服务员 = ?, 点菜时间 = ?, "
            u"营业日期 = ?, 备注 = ? where "_s
                + BillStore::billCondition()
                + u" and (备注 is null or 备注 <> ?) and exists "
                  u"(select 1 from 台位信息 t where t.单号 = 消费单.单号 and t.状态 = ?)"_s,
            QVariantList{header.guests.trimmed().toInt(), header.table.trimmed(), header.area.trimmed(),
                         header.workstation.trimmed(), header.waiter.trimmed(), header.time.trimmed(), header.date,
                         mark}
                + BillStore::billValues(bill) + QVariantList{mark, TableBoard::Occupied});
        // No row updated means the bill was ordered, settled or moved meanwhile; nothing is
        // committed.
        if (written != 1) {
            out.refusal = billClosedMessage(header.billNo);
            return out;
        }
        // Each line's dish: the first of its name the menu gives.
        BoundRows found({{u"no"_s, BoundRows::Text}, {u"q"_s, BoundRows::Real}, {u"a"_s, BoundRows::Amount}});
        // Without an order clause the subquery takes whichever row of that name the database
        // returns first.
        for (const QSqlRecord &r :
             db.rows(u"select l.ord, (select d.菜品编号 from 菜品 d where d.菜品全名 = l.name limit 1) from "_s
                         + names.table(db, u"l"_s) + u" order by l.ord"_s,
                     {names.bound()})) {
            const Line &l = lines.at(r.value(0).toLongLong());
            const QString number = r.value(1).toString().trimmed();
            if (number.isEmpty()) {
                // Lines whose dish is gone are skipped here and named to the caller, while the
                // others are still written and committed.
                out.missing << l.name;
                continue;
            }
            found.append({number, l.quantity, l.amount.toVariant()});
        }
        // Returning without commit also drops the header update above, so the bill stays
        // unordered.
        if (found.isEmpty()) {
            // Nothing would be on the bill: leave it unordered, so the cashier can choose again.
            out.refusal
                = Prompter::Message::warning(u"点菜单上的菜品已经从菜谱中删除，请您重新选择菜品！"_s, u"提示"_s);
            return out;
        }
        // In the lines' order, which the add/return window lists them in.
        for (const QString &table : {u"消费菜品"_s, u"消费菜品明细"_s})
            db.write(u"insert into "_s + table + u" (消费单号, 菜品编号, 数量, 价格) select ?, f.no, f.q, f.a from "_s
                         + found.table(db, u"f"_s) + u" order by f.ord"_s,
                     {header.billNo, found.bound()});
        tx.commit();
        return out;
    });
}

bool giveBack(Database &db, const QString &table, const BillRef &bill)
{
    return runCommand(db, [&](Transaction &tx) {
        const QString mark = QString::fromUtf16(OrderedMark);
        const QVariantList which = BillStore::billValues(bill);
        // Only this bill, unordered: an order placed meanwhile (the same bill on another workstation)
        // keeps it and its table, and the next guests' bill of the same number is none of ours.
        const int ours = db.scalar(u"select count(*) from 消费单 where "_s + BillStore::billCondition()
                                       + u" and (备注 is null or 备注 <> ?)"_s,
                                   which + QVariantList{mark})
                             .toInt();
        // Returns without commit, so the table and bill are left as they are.
        if (ours == 0)
            return false;
        // Frees the table only while it still holds this bill as Occupied; its bill number is
        // emptied.
        const int freed
            = db.write(u"update 台位信息 set 状态 = ?, 单号 = ? where 名称 = ? and 状态 = ? and 单号 = ?"_s,
                       {TableBoard::Free, QString(u""_s), table, TableBoard::Occupied, bill.number.trimmed()});
        // The empty bill goes unless another table holds it now.
        if (freed == 1 || !billIsOpen(db, bill))
            db.write(u"delete from 消费单 where "_s + BillStore::billCondition()
                         + u" and (备注 is null or 备注 <> ?)"_s,
                     which + QVariantList{mark});
        tx.commit();
        return freed == 1;
    });
}

bool isOrdered(Database &db, const QString &billNo)
{
    // Placing the order writes 营业日期, so a bill with it still null has not been ordered.
    return db.scalar(u"select count(*) from 消费单 where 单号 = ? and 营业日期 is not null"_s, {billNo}).toInt() > 0;
}

Prompter::Message notOrderedMessage()
{
    return Prompter::Message::info(u"此台位的菜品尚未下单，请您在开单窗口中点菜下单！"_s);
}

std::optional<BillHeader> billHeader(Database &db, const QString &billNo)
{
    const auto rows
        = db.rows(u"select 单号, 台位编号, 点菜时间, 开单服务员, 人数 from 消费单 where 单号 = ?"_s, {billNo});
    // No bill of that number gives nullopt; with several, the first row read is used.
    if (rows.empty())
        return std::nullopt;
    const QSqlRecord &r = rows.front();
    return BillHeader{r.value(u"单号"_s).toString().trimmed(), r.value(u"台位编号"_s).toString().trimmed(),
                      r.value(u"点菜时间"_s).toString().trimmed(), r.value(u"开单服务员"_s).toString().trimmed(),
                      r.value(u"人数"_s).toInt()};
}

QList<BillLine> billLines(Database &db, const QString &billNo)
{
    QList<BillLine> out;
    // The join drops lines whose dish left the menu; ordering by row id lists lines in the order
    // they were written.
    const auto rows = db.rows(u"select d.菜品全名, l.菜品编号, l.数量, l.价格, d.单位, d.大类 from 消费菜品 l "
                              u"join 菜品 d on l.菜品编号 = d.菜品编号 where l.消费单号 = ? order by l."_s
                                  + rowId(db),
                              {billNo});
    for (const QSqlRecord &r : rows)
        out << BillLine{r.value(u"菜品全名"_s).toString().trimmed(),
                        r.value(u"菜品编号"_s).toString().trimmed(),
                        r.value(u"数量"_s).toDouble(),
                        Money::fromVariant(r.value(u"价格"_s)),
                        r.value(u"单位"_s).toString().trimmed(),
                        r.value(u"大类"_s).toString().trimmed()};
    return out;
}

ChangeOutcome addDish(Database &db, const BillRef &bill, const Dish &dish, double quantity, const QString &moneyFormat,
                      const std::optional<BillLine> &shown)
{
    const QString billNo = bill.number.trimmed();
    // The quantity and the added amount are checked before the transaction opens.
    if (auto refusal = quantityRefusal(quantity))
        return ChangeOutcome{refusal, false, 0, Money()};
    const Money added = dish.price.times(quantity);
    if (!added.inRange())
        return ChangeOutcome{amountRefusal(), false, 0, Money()};
    return runCommand(db, [&](Transaction &tx) {
        ChangeOutcome out;
        // Whether the bill is open, and the live row the addition lands on, in one read.
        const QString id = rowId(db);
        // The dish's row on the bill with the lowest row id.
        const QString firstRow = id + u" = (select "_s + id
            + u" from 消费菜品 where 消费单号 = ? and 菜品编号 = ? order by "_s + id + u" limit 1)"_s;
        // Order follows the query: OpenCount's values, then bill and dish numbers, then for a
        // shown line its quantity and amount for rowOfLine's distances.
        QVariantList values = openValues(bill) + QVariantList{billNo, dish.number};
        if (shown)
            values << shown->quantity << shown->amount.toVariant();
        // The left join always yields one row: o.n is the open count, and the l columns are null
        // when the dish is not yet on the bill.
        const auto rows = db.rows(u"select o.n, l.消费单号, l.数量, l.价格 from (select "_s + OpenCount
                                      + u" as n) o left join 消费菜品 l on l."_s
                                      + (shown ? rowOfLine(db, u"消费菜品"_s) : firstRow),
                                  values);
        if (rows.empty() || rows.front().value(0).toInt() == 0) {
            out.refusal = billClosedMessage(billNo);
            return out;
        }
        // Written before the new totals are checked; a refusal below returns without commit and
        // drops it.
        addScratch(db, billNo, dish.name, quantity, dish.unit, QString::fromUtf16(Added), dish.category);
        std::optional<StoredRow> live;
        // A null 消费单号 from the left join means the dish has no row on this bill.
        if (!rows.front().isNull(1))
            live = StoredRow{rows.front().value(2).toDouble(), Money::fromVariant(rows.front().value(3))};
        const bool first = !shown;
        if (!live) {
            // A new dish gets both rows at the exact price times quantity, not rounded.
            for (const QString &table : {u"消费菜品"_s, u"消费菜品明细"_s})
                db.write(u"insert into "_s + table + u" (消费单号, 菜品编号, 数量, 价格) values (?, ?, ?, ?)"_s,
                         {billNo, dish.number, quantity, added.toVariant()});
            out.quantity = quantity;
            out.amount = added;
            tx.commit();
            return out;
        }
        out.quantity = shownQuantity(live->quantity + quantity);
        // Example: a row of 2 at 25.0 plus 1 at 12.5 gives 3 and 37.5.
        out.amount = shownAmount(asShown(live->amount, moneyFormat) + added);
        // The line as a whole obeys the quantity's limit too; the scratch row goes with the rollback.
        if (auto refusal = quantityRefusal(out.quantity); refusal || !out.amount.inRange()) {
            out = ChangeOutcome{refusal ? refusal : amountRefusal(), false, 0, Money()};
            return out;
        }
        // The live values just read match the chosen row at distance 0, so rowOfLine lands on that
        // same row.
        if (first)
            db.write(u"update 消费菜品 set 数量 = ?, 价格 = ? where "_s + firstRow,
                     {out.quantity, out.amount.toVariant(), billNo, dish.number});
        else
            db.write(
                u"update 消费菜品 set 数量 = ?, 价格 = ? where "_s + rowOfLine(db, u"消费菜品"_s),
                {out.quantity, out.amount.toVariant(), billNo, dish.number, live->quantity, live->amount.toVariant()});
        // The kept row that matches the live one follows it.
        db.write(u"update 消费菜品明细 set 数量 = ?, 价格 = ? where "_s + rowOfLine(db, u"消费菜品明细"_s),
                 {out.quantity, out.amount.toVariant(), billNo, dish.number, live->quantity, live->amount.toVariant()});
        tx.commit();
        return out;
    });
}

Prompter::Message emptiesBillMessage(const QString &billNo, const QString &dishName)
{
    return Prompter::Message::warning(u"“"_s + billNo + u"”号单上仅剩下"_s + dishName
                                          + u"一个菜品，退掉该菜将成为空单，系统将禁止这一操作！您可以退出选择退单！"_s,
                                      u"提示"_s);
}

ChangeOutcome returnDish(Database &db, const ReturnRequest &r)
{
    const QString billNo = r.bill.number.trimmed();
    // Only the quantity is checked up front; the price is read inside the command.
    if (auto refusal = quantityRefusal(r.quantity))
        return ChangeOutcome{refusal, false, 0, Money()};
    return runCommand(db, [&](Transaction &tx) {
        ChangeOutcome out;
        // Whether the bill is open, the row the list line shows, the bill's number of lines and the
        // price of the dish now (the first of the name), in one read.
        const QVariantList rowValues{billNo, r.line.dishNo, r.line.quantity, r.line.amount.toVariant()};
        // Placeholder order: the count's bill number, the price lookup's name, OpenCount's values,
        // then rowOfLine's four, as the list below supplies them.
        const auto rows
            = db.rows(u"select o.n, l.消费单号, l.数量, l.价格, (select count(*) from 消费菜品 where 消费单号 = ?), "
                      u"(select 单价 from 菜品 where 菜品全名 = ?"_s
                          + NumberOrder + u" limit 1) from (select "_s + OpenCount
                          + u" as n) o left join 消费菜品 l on l."_s + rowOfLine(db, u"消费菜品"_s),
                      QVariantList{billNo, r.line.name.trimmed()} + openValues(r.bill) + rowValues);
        if (rows.empty() || rows.front().value(0).toInt() == 0) {
            out.refusal = billClosedMessage(billNo);
            return out;
        }
        const QSqlRecord &read = rows.front();
        // A null row means the line the list showed was returned or changed elsewhere.
        if (read.isNull(1)) {
            out.refusal = Prompter::Message::warning(
                u"“"_s + r.line.name + u"”已经不在此单上，请您关闭窗口后重新打开！"_s, u"提示"_s);
            return out;
        }
        const StoredRow live{read.value(2).toDouble(), Money::fromVariant(read.value(3))};
        // The count is of rows, so a dish merged into two rows does not count as the last line.
        if (read.value(4).toInt() == 1 && live.quantity <= r.quantity + Epsilon) {
            out.refusal = emptiesBillMessage(billNo, r.line.name);
            return out;
        }
        // The logged quantity is kept to one decimal and the time as text.
        db.write(u"insert into 退菜记录 (所属单号, 菜品名称, 退菜数量, 退菜时间, 退菜原因) values (?, ?, ?, ?, ?)"_s,
                 {billNo, r.line.name, Money::fromDouble(r.quantity).value_or(Money()).rounded(1).toDouble(),
                  r.at.toString(u"yyyy-MM-dd hh:mm:ss"_s), r.reason});
        addScratch(db, billNo, r.line.name, r.quantity, r.line.unit, QString::fromUtf16(Returned), r.line.category);

        // A dish gone from the menu returns at no price.
        const Money price = read.isNull(5) ? Money() : Money::fromVariant(read.value(5));
        // Example: a row of 3 at 37.5, returning 1 at today's price 12.5, leaves 2 at 25.0.
        const double remaining = live.quantity - r.quantity;
        const QVariantList which{billNo, r.line.dishNo, live.quantity, live.amount.toVariant()};
        if (remaining > Epsilon) {
            out.quantity = shownQuantity(remaining);
            out.amount = shownAmount(asShown(live.amount, r.moneyFormat) - price.times(r.quantity));
            // Each table's row is picked by the live values just read, so the kept row follows the
            // live one.
            for (const QString &table : {u"消费菜品"_s, u"消费菜品明细"_s})
                db.write(u"update "_s + table + u" set 数量 = ?, 价格 = ? where "_s + rowOfLine(db, table),
                         QVariantList{out.quantity, out.amount.toVariant()} + which);
        } else {
            out.removed = true;
            for (const QString &table : {u"消费菜品"_s, u"消费菜品明细"_s})
                db.write(u"delete from "_s + table + u" where "_s + rowOfLine(db, table), which);
        }
        tx.commit();
        return out;
    });
}

void clearScratch(Database &db, const BillRef &bill)
{
    // Scratch rows stay while a bill of that number with a different mark exists; a null mark
    // counts as empty text. billValues must fill the inner 单号 and 开单标识 placeholders in that order.
    db.write(u"delete from 加菜退菜零时表 where 单号 = ? and not exists (select 1 from 消费单 where 单号 = ? and "_s
             u"coalesce(开单标识, '') <> ?)"_s,
             QVariantList{bill.number.trimmed()} + BillStore::billValues(bill));
}

Prompter::Message billClosedMessage(const QString &billNo)
{
    return Prompter::Message::warning(
        u"“"_s + billNo + u"”号单已经结帐、退单或被其他工作站改变，请您刷新台位后重新操作！"_s, u"提示"_s);
}

QStringList reasons(Database &db)
{
    QStringList out;
    // Blank reasons are left out, and the others are trimmed.
    for (const QSqlRecord &r : db.rows(u"select 退菜原因 from 退菜原因 order by 退菜原因"_s))
        if (!r.value(u"退菜原因"_s).toString().trimmed().isEmpty())
            out << r.value(u"退菜原因"_s).toString().trimmed();
    return out;
}

QVariantList storedReasons(Database &db)
{
    QVariantList out;
    // Raw values, untrimmed and possibly null, so rename and delete can match the stored value
    // exactly.
    for (const QSqlRecord &r : db.rows(u"select 退菜原因 from 退菜原因 order by 退菜原因"_s))
        out << r.value(u"退菜原因"_s);
    return out;
}

void addReason(Database &db, const QString &text)
{
    db.write(u"insert into 退菜原因 (退菜原因) values (?)"_s, {text});
}

void renameReason(Database &db, const QVariant &stored, const QString &text)
{
    db.write(u"update 退菜原因 set 退菜原因 = ? where 退菜原因 = ?"_s, {text, stored});
}

void deleteReason(Database &db, const QVariant &stored)
{
    // A null reason needs `is null`, because `= ?` with a null value matches no row in SQL.
    if (stored.isNull())
        db.write(u"delete from 退菜原因 where 退菜原因 is null"_s);
    else
        db.write(u"delete from 退菜原因 where 退菜原因 = ?"_s, {stored});
}

} // namespace OrderStore
