#include "DataPurge.h"

#include "BillRecords.h"
#include "CommonTexts.h"
#include "Database.h"
#include "Operators.h"
#include "Transaction.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace DataPurge {

namespace {

const QString DateFormat = u"yyyy-MM-dd"_s;

// "column >= ? and column <= ?": both days belong to the period.
QString inPeriod(const QString &column)
{
    return column + u" >= ? and "_s + column + u" <= ?"_s;
}

// A table still holds the bill: the board shows it and a cashier may still pay it. Binds Occupied.
const QString HeldByTable = u"exists (select 1 from 台位信息 where trim(台位信息.单号) = 消费单.单号 "
                            "and 台位信息.状态 = ?)"_s;

// The bills of the period on credit or not, less those a table holds. Binds from, to, credit, Occupied.
QString billsOf()
{
    return inPeriod(u"消费单.营业日期"_s) + u" and 消费单.是否挂帐 = ? and not "_s + HeldByTable;
}

struct Plain {
    Item item;
    QString table;
    QString dateColumn;
};

// The items that delete the rows of one table by one date column and nothing else.
const std::vector<Plain> &plainItems()
{
    static const std::vector<Plain> items{
        {Item::Purchases, u"物品入库"_s, u"入库日期"_s},    {Item::Settlements, u"前台结款"_s, u"结款日期"_s},
        {Item::CounterSales, u"前台销售"_s, u"销售日期"_s}, {Item::Transfers, u"调拨表"_s, u"入库时间"_s},
        {Item::Expenses, u"支出入帐"_s, u"支出日期"_s},     {Item::Attendance, u"考勤表"_s, u"当班日期"_s},
    };
    return items;
}

// The bills of the period, with their lines (and, on credit, their debts); returns how many a table
// still holds and were kept.
int purgeBills(Database &db, const QVariantList &period, bool credit)
{
    const QVariantList bills = period + QVariantList{credit, TableStates::Occupied};
    const int spared = db.scalar(u"select count(*) from 消费单 where "_s + inPeriod(u"消费单.营业日期"_s)
                                     + u" and 消费单.是否挂帐 = ? and "_s + HeldByTable,
                                 bills)
                           .toInt();
    // A debt goes with its bill, whatever day it was recorded: a bill put on credit after midnight
    // has its debt dated the next day.
    BillRecords::remove(db, BillRecords::Bills::where(billsOf(), bills),
                        credit ? BillRecords::PurgedCredit : BillRecords::PurgedBills);
    if (credit)
        db.write(u"delete from 挂帐信息 where "_s + inPeriod(u"挂帐信息.挂帐日期"_s)
                     + u" and not exists (select 1 from 消费单 where 消费单.单号 = 挂帐信息.消费单号)"_s,
                 period);
    return spared;
}

} // namespace

const std::vector<Item> &allItems()
{
    static const std::vector<Item> items{Item::Bills,       Item::Shifts,       Item::Reservations, Item::Purchases,
                                         Item::Settlements, Item::CounterSales, Item::Transfers,    Item::Expenses,
                                         Item::Credit,      Item::Attendance};
    return items;
}

QString caption(Item item)
{
    switch (item) {
    case Item::Bills:
        return u"开单数据"_s;
    case Item::Shifts:
        return u"交班记录"_s;
    case Item::Reservations:
        return u"预定记录"_s;
    case Item::Purchases:
        return u"入库记录"_s;
    case Item::Settlements:
        return u"结款记录"_s;
    case Item::CounterSales:
        return u"前台销售"_s;
    case Item::Transfers:
        return u"调拨记录"_s;
    case Item::Expenses:
        return u"支出记录"_s;
    case Item::Credit:
        return u"挂帐记录"_s;
    case Item::Attendance:
        return u"考勤记录"_s;
    }
    return {};
}

namespace {
// The ticked items once each, in the purge's order.
std::vector<Item> ordered(const std::vector<Item> &ticked)
{
    std::vector<Item> out;
    for (Item item : allItems())
        if (std::find(ticked.begin(), ticked.end(), item) != ticked.end())
            out.push_back(item);
    return out;
}
} // namespace

std::optional<Refusal> check(const Request &request)
{
    if (ordered(request.items).empty())
        return Refusal{Prompter::Message::info(u"请您选择所要清理的数据对象！"_s)};
    if (!request.from.isValid() || !request.to.isValid())
        return Refusal{Prompter::Message::info(u"请您所要清理数据的时间区间！"_s), Field::From};
    if (request.from > request.to)
        return Refusal{Prompter::Message::info(u"您输入的起始日期和结束日期有误！请您重新输入"_s), Field::From};
    return std::nullopt;
}

Prompter::Message question(const Request &request)
{
    QStringList names;
    for (Item item : ordered(request.items))
        names << caption(item);
    return Prompter::Message::question(u"您确信要清理"_s + request.from.toString(DateFormat) + u"至"_s
                                       + request.to.toString(DateFormat) + u"期间的"_s + names.join(u"、"_s)
                                       + u"吗？清理后的数据将无法恢复！"_s);
}

Prompter::Message Outcome::doneMessage() const
{
    QStringList kept;
    if (sparedBills > 0)
        kept << u"台位仍占用的开单"_s + QString::number(sparedBills) + u"张"_s;
    if (sparedShifts > 0)
        kept << u"尚未交班的交班记录"_s + QString::number(sparedShifts) + u"条"_s;
    QString text = u"数据清理成功！"_s;
    if (!kept.isEmpty())
        text += u"\n以下数据仍在使用，未清理："_s + kept.join(u"，"_s) + u"。"_s;
    return Prompter::Message::info(text);
}

Prompter::Message noRightMessage()
{
    return Prompter::Message::warning(u"您没有数据清理的权限！"_s);
}

Outcome purge(Database &db, const QString &operatorName, const Request &request)
{
    if (const auto refusal = check(request))
        return {refusal->message};
    const std::vector<Item> items = ordered(request.items);
    const QVariantList period{QVariant(request.from), QVariant(request.to)};
    return runCommand(db, [&](Transaction &tx) {
        Outcome out;
        if (!Operators::holdsRight(db, operatorName, Right)) {
            out.refusal = noRightMessage();
            return out;
        }
        for (Item item : items) {
            switch (item) {
            case Item::Bills:
                out.sparedBills += purgeBills(db, period, false);
                break;
            case Item::Credit:
                out.sparedBills += purgeBills(db, period, true);
                break;
            case Item::Shifts:
                // A shift still open is a cashier's drawer at work.
                out.sparedShifts = db.scalar(u"select count(*) from 交班表 where "_s + inPeriod(u"当班日期"_s)
                                                 + u" and 是否交班 = ?"_s,
                                             period + QVariantList{false})
                                       .toInt();
                db.write(u"delete from 交班表 where "_s + inPeriod(u"当班日期"_s) + u" and 是否交班 = ?"_s,
                         period + QVariantList{true});
                break;
            case Item::Reservations:
                // A reservation in force still holds its table.
                db.write(u"delete from 预定台位 where "_s + inPeriod(u"预定日期"_s) + u" and 是否撤消 = ?"_s,
                         period + QVariantList{true});
                break;
            default: {
                const auto plain = std::find_if(plainItems().begin(), plainItems().end(),
                                                [&](const Plain &p) { return p.item == item; });
                db.write(u"delete from "_s + plain->table + u" where "_s + inPeriod(plain->dateColumn), period);
                break;
            }
            }
        }
        tx.commit();
        return out;
    });
}

} // namespace DataPurge
