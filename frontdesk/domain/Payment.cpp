#include "Payment.h"

#include "BoundRows.h"
#include "CommonTexts.h"
#include "Database.h"
#include "Errors.h"
#include "IniIo.h"
#include "Members.h"
#include "SettingsKeys.h"
#include "StockLedger.h"
#include "TableBoard.h"
#include "Transaction.h"

#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

using namespace Qt::StringLiterals;

namespace Payment {

namespace {

namespace Tavro = Settings::Tavro;

Refusal refuse(Prompter::Icon icon, const QString &text, Field focus = Field::None, bool select = false)
{
    return Refusal{Prompter::Message::box(icon, u"提示"_s, text), focus, select};
}

Refusal refuseWith(Prompter::Message message)
{
    return Refusal{std::move(message), Field::None, false};
}

// The paid box as an amount; nothing when it is empty or not a number.
std::optional<Money> paidAmount(const Request &request)
{
    const QString text = request.model.paidText().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return Money::parse(text);
}

QString plainNumber(const Money &m)
{
    return QString::number(m.toDouble(), 'g', 15);
}

Refusal memberNotFound()
{
    return Refusal{Prompter::Message::box(Prompter::Icon::Question, u"提示"_s,
                                          u"不存在拥有此编号的会员！请您确认卡号是否输入正确！"_s),
                   Field::MemberNumber, false};
}

Refusal linesChanged()
{
    return refuse(Prompter::Icon::Information, u"该台位的菜品已经改变，请您退出后重新买单！"_s);
}

// A line as compared between the window and the database.
using LineKey = std::tuple<QString, double, std::int64_t>;

std::vector<LineKey> sortedKeys(std::vector<LineKey> keys)
{
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The bill's lines as stored now, with the dish's name and unit when it is still on the menu.
std::vector<SoldLine> storedLines(Database &db, const QString &billNo, std::vector<LineKey> &keys)
{
    std::vector<SoldLine> out;
    const auto rows = db.rows(u"select 消费菜品.菜品编号, 消费菜品.数量, 消费菜品.价格, 菜品.菜品全名, 菜品.单位 "
                              "from 消费菜品 left join 菜品 on 消费菜品.菜品编号 = 菜品.菜品编号 "
                              "where 消费菜品.消费单号 = ? order by coalesce(菜品.大类, ''), 消费菜品.菜品编号"_s,
                              {billNo});
    for (const QSqlRecord &r : rows) {
        SoldLine line;
        line.dishNo = r.value(0).toString();
        line.quantity = r.value(1).toDouble();
        line.name = r.isNull(3) ? QString() : r.value(3).toString().trimmed();
        line.unit = r.value(4).toString().trimmed();
        keys.emplace_back(line.dishNo.trimmed(), line.quantity, Money::fromVariant(r.value(2)).units());
        out.push_back(std::move(line));
    }
    return out;
}

std::vector<LineKey> listedKeys(const CheckoutModel &model)
{
    std::vector<LineKey> keys;
    for (const CheckoutModel::Line &l : model.lines())
        keys.emplace_back(l.dishNo.trimmed(), l.quantity, l.amount.units());
    return keys;
}

struct Component {
    QString goods;
    QString unit;
    double quantity = 0; // per dish
};

// Quantity times quantity as the stock rules keep it: each of four decimals, the product too.
double sold(double quantity, double perDish)
{
    return StockLedger::fourDecimals(StockLedger::fourDecimals(quantity) * StockLedger::fourDecimals(perDish));
}

// Each text once, in the order first met, bound as a table of one column `name`.
struct Names {
    BoundRows rows{{{u"name"_s, BoundRows::Text}}};
    std::map<QString, int> index;
    int add(const QString &name)
    {
        const auto [it, added] = index.try_emplace(name, rows.size());
        if (added)
            rows.append({name});
        return it->second;
    }
};

// The day's ranking of the dishes sold, each dish once with the sum of its lines: a dish is ranked
// only when exactly one dish of the menu has its name.
void postRanking(Database &db, const std::vector<const SoldLine *> &lines, const QString &area, const QDate &today)
{
    Names names;
    for (const SoldLine *line : lines)
        names.add(line->name);
    std::map<int, QString> numberOf;
    for (const QSqlRecord &r : db.rows(u"select n.ord, min(d.菜品编号), count(*) from 菜品 d join "_s
                                           + names.rows.table(db, u"n"_s) + u" on d.菜品全名 = n.name group by n.ord"_s,
                                       {names.rows.bound()}))
        if (r.value(2).toInt() == 1)
            numberOf[r.value(0).toInt()] = r.value(1).toString();
    std::map<QString, double> sum;
    std::vector<QString> order;
    for (const SoldLine *line : lines) {
        const auto number = numberOf.find(names.index.at(line->name));
        if (number == numberOf.end())
            continue;
        const auto [it, added] = sum.try_emplace(number->second, 0.0);
        if (added)
            order.push_back(number->second);
        it->second += StockLedger::fourDecimals(line->quantity);
    }
    if (order.empty())
        return;
    // The day and area ride in every row, where they are typed for the column they land in.
    BoundRows ranked({{u"no"_s, BoundRows::Text},
                      {u"q"_s, BoundRows::Real},
                      {u"day"_s, BoundRows::Date},
                      {u"area"_s, BoundRows::Text}});
    for (const QString &no : order)
        ranked.append({no, StockLedger::fourDecimals(sum[no]), today, area});
    db.write(u"insert into 菜品销售排名 (菜品编号, 数量, 日期, 所属区域) select r.no, r.q, r.day, r.area from "_s
                 + ranked.table(db, u"r"_s)
                 + u" where true order by r.ord on conflict (日期, 菜品编号, 所属区域) do update "
                   u"set 数量 = "_s
                 + StockLedger::roundedSql(db, u"菜品销售排名.数量 + excluded.数量"_s),
             {ranked.bound()});
}

// The stored recipes (套餐成分 rows kept with 保存) of every dish name, in one read.
std::map<QString, std::vector<Component>> recipesOf(Database &db, const std::vector<const SoldLine *> &lines)
{
    Names names;
    for (const SoldLine *line : lines)
        names.add(line->name.trimmed());
    std::map<QString, std::vector<Component>> out;
    // A dish's number is its key: each component comes once for each name its dish has.
    const auto rows = db.rows(u"select n.name, c.名称, c.数量, c.单位 from "_s + names.rows.table(db, u"n"_s)
                                  + u" join 菜品 d on d.菜品全名 = n.name join 套餐成分 c on c.所属编号 = d.菜品编号 "
                                    u"where c.保存 = ? order by n.ord, c.id"_s,
                              {names.rows.bound(), true});
    for (const QSqlRecord &r : rows)
        out[r.value(0).toString()].push_back({r.value(1).toString().trimmed(), r.value(3).toString().trimmed(),
                                              r.value(2).toString().trimmed().toDouble()});
    return out;
}

// The counter sales of the day: each goods once, found by its first stock row whatever the
// warehouse, the shift's cashier noted, valued at that row's cost.
void postCounterSales(Database &db, const std::vector<std::pair<QString, double>> &goods, const QString &area,
                      const QString &cashier, const QDate &today, const QString &moneyFormat)
{
    Names names;
    for (const auto &g : goods)
        names.add(g.first);
    struct Stock {
        QString name, type;
        Money cost;
    };
    std::map<int, Stock> stockOf;
    for (const QSqlRecord &r : db.rows(u"select n.ord, s.货名, s.货品类型, s.进货单价 from 库存表 s join "_s
                                           + names.rows.table(db, u"n"_s)
                                           + u" on s.ID = (select min(ID) from 库存表 where 货名 = n.name)"_s,
                                       {names.rows.bound()}))
        stockOf[r.value(0).toInt()] = {r.value(1).toString(), r.value(2).toString(), Money::fromVariant(r.value(3))};
    struct Sale {
        const Stock *stock = nullptr;
        double quantity = 0;
        Money value;
    };
    std::map<QString, Sale> sales;
    std::vector<QString> order;
    for (const auto &[name, quantity] : goods) {
        const auto stock = stockOf.find(names.index.at(name));
        if (stock == stockOf.end())
            continue;
        auto [it, added] = sales.try_emplace(stock->second.name);
        if (added) {
            order.push_back(stock->second.name);
            it->second.stock = &stock->second;
        }
        it->second.quantity += quantity;
        it->second.value = it->second.value + StockLedger::valueSold(quantity, stock->second.cost);
    }
    if (order.empty())
        return;
    BoundRows rows({{u"name"_s, BoundRows::Text},
                    {u"type"_s, BoundRows::Text},
                    {u"q"_s, BoundRows::Real},
                    {u"price"_s, BoundRows::Amount},
                    {u"v"_s, BoundRows::Amount},
                    {u"day"_s, BoundRows::Date},
                    {u"cashier"_s, BoundRows::Text},
                    {u"area"_s, BoundRows::Text}});
    for (const QString &name : order) {
        const Sale &sale = sales[name];
        const Money cost = sale.stock->cost;
        const Money unitPrice = Money::parse(cost.format(moneyFormat)).value_or(cost);
        rows.append({name, sale.stock->type, StockLedger::fourDecimals(sale.quantity), unitPrice.toVariant(),
                     sale.value.toVariant(), today, cashier, area});
    }
    db.write(u"insert into 前台销售 (货品名称, 类型, 销售数量, 销售日期, 当班收银员, 销售单价, 所属区域, 实收金额) "
             u"select s.name, s.type, s.q, s.day, s.cashier, s.price, s.area, s.v from "_s
                 + rows.table(db, u"s"_s)
                 + u" where true order by s.ord on conflict (销售日期, 货品名称, 所属区域) do update set "
                   u"当班收银员 = excluded.当班收银员, 销售数量 = "_s
                 + StockLedger::roundedSql(db, u"前台销售.销售数量 + excluded.销售数量"_s)
                 + u", 实收金额 = 前台销售.实收金额 + excluded.实收金额"_s,
             {rows.bound()});
}

} // namespace

Money roundingOffLimit(const TIniIo &ini)
{
    const std::optional<Money> limit = Money::parse(ini.ReadString(Tavro::Section, Tavro::Blotout).trimmed());
    return limit.value_or(Money());
}

bool shiftIsOpen(Database &db, const QString &shift)
{
    return db.scalar(u"select count(*) from 交班表 where 编号 = ? and 是否交班 = ?"_s, {keyText(shift), false}).toInt() > 0;
}

Prompter::Message shiftClosedMessage(const QString &what)
{
    return {Prompter::Icon::Warning, u"提示"_s, u"本班已经交班，请您重新登录后再"_s + what + u"！"_s, Prompter::Ok,
            Prompter::Ok};
}

std::optional<Refusal> checkFigures(const CheckoutModel &model)
{
    const CheckoutModel::Figures &f = model.figures();
    if (model.mode() == CheckoutModel::Mode::Discount && !CheckoutModel::rateAllowed(model.rateText()))
        return refuse(Prompter::Icon::Information, u"您输入的折率有误！正确的折率应该在1-10之间！请您重新输入！"_s,
                      Field::Rate, true);
    // A rounding-off takes off at most what is due, and never adds to it.
    if (f.roundingOff < Money() || f.roundingOff > f.discountBase)
        return refuse(Prompter::Icon::Information,
                      u"您输入的抹零金额有误！抹零金额应在0到"_s + f.discountBase.format(model.moneyFormat())
                          + u"元之间，请您重新输入！"_s,
                      Field::RoundingOff, true);
    if (model.vouchersUsed() && f.voucher < Money())
        return refuseWith(CommonMessages::numberOutOfRange(u"代金券金额"_s, true, Money::limitText()));
    // A bill beyond what the money columns hold (a service charge of a hand-edited percentage).
    if (!f.total.inRange() || !f.fullPrice.inRange())
        return refuseWith(CommonMessages::numberOutOfRange(u"总计金额"_s, true, Money::limitText()));
    return std::nullopt;
}

std::optional<Refusal> check(const TIniIo &ini, const Request &request)
{
    // The number goes into the bill: one no customer can have is refused before any statement.
    if (!Members::isLookupKey(request.member.number))
        return memberNotFound();
    if (auto refusal = checkFigures(request.model))
        return refusal;
    const CheckoutModel::Figures &f = request.model.figures();
    if (request.kind == Kind::StoredValue) {
        if (request.member.number.trimmed().isEmpty())
            return refuse(Prompter::Icon::Warning, u"请您输入会员编号！"_s, Field::MemberNumber);
        return std::nullopt; // the balance is the command's to check
    }
    const std::optional<Money> paid = paidAmount(request);
    if (request.kind == Kind::Cash) {
        if (!paid)
            return refuse(Prompter::Icon::Information, u"请您填写顾客支付金额！"_s, Field::Paid);
        if (*paid < f.total)
            return refuse(Prompter::Icon::Information, u"顾客支付金额不足，不能买单！"_s);
        const Money limit = roundingOffLimit(ini);
        if (f.roundingOff.rounded(4) > limit.rounded(4))
            return refuse(Prompter::Icon::Information,
                          u"您的抹零范围为"_s + plainNumber(limit) + u"元以里，抹零超出范围，不能买单！"_s,
                          Field::RoundingOff, true);
    }
    if (!paid)
        return refuse(Prompter::Icon::Information, u"请您填写实收出金额！"_s, Field::Paid);
    return std::nullopt;
}

Outcome pay(Database &db, TIniIo &ini, const Request &request, const QDateTime &now)
{
    if (auto refusal = check(ini, request)) {
        Outcome out;
        out.refusal = std::move(refusal);
        return out;
    }

    const CheckoutModel &model = request.model;
    const CheckoutModel::Figures &f = model.figures();
    const QString billNo = request.bill.number.trimmed();
    const QString memberNo = request.member.number.trimmed();
    const QString area = keyText(request.area);
    const QString cashier = keyText(request.cashier);
    const QDate today = now.date();
    const int brim = ini.ReadInteger(Settings::Grade::Section, Settings::Grade::Brim);
    const int standard = ini.ReadInteger(Settings::Grade::Section, Settings::Grade::Standard);
    const bool openDrawer = ini.ReadBool(Settings::Pos::Section, Settings::Pos::CashBox);

    struct Done {
        Outcome outcome;
        bool noWarehouse = false;
    };
    const Done done = runCommand(db, [&](Transaction &tx) {
        Done d;
        Outcome &out = d.outcome;

        const OpenBill open = readOpenBill(db, request.bill, request.tableName, model);
        if (open.refusal) {
            out.refusal = refuseWith(*open.refusal);
            return d;
        }

        std::optional<Members::Member> member;
        if (!memberNo.isEmpty())
            member = Members::find(db, memberNo);
        if (request.kind == Kind::StoredValue) {
            if (!member) {
                out.refusal = memberNotFound();
                return d;
            }
            if (db.write(u"update 顾客信息 set 储蓄金额 = 储蓄金额 - ? where 顾客编号 = ? and "_s
                             + exactCompare(u"储蓄金额"_s, u">="_s),
                         {f.total.toVariant(), memberNo, exactValue(f.total)})
                != 1) {
                out.refusal = refuse(Prompter::Icon::Warning, u"您的余额不足，请您先充值在买单！"_s);
                return d;
            }
            out.balance = Money::fromVariant(db.scalar(u"select 储蓄金额 from 顾客信息 where 顾客编号 = ?"_s, {memberNo}));
        }

        QString sets = u"收银员 = ?, 结帐时间 = ?, 应付金额 = ?, 折后金额 = ?, 抹零金额 = ?, 代金券 = ?, 实付金额 = ?, "
                       "折扣 = ?, 服务费 = ?, 占用时间 = ?"_s;
        const Money serviceCharge = Money::parse(f.serviceChargeText).value_or(f.serviceCharge);
        QVariantList values{cashier,
                            request.time.toString(u"hh:mm:ss"_s),
                            f.fullPrice.toVariant(),
                            model.discountedBeforeRoundingOff().toVariant(),
                            f.takenOff.toVariant(),
                            f.voucher.toVariant(),
                            (request.kind == Kind::StoredValue ? Money() : f.total).toVariant(),
                            model.discountFactor(),
                            serviceCharge.toVariant(),
                            open.occupiedDays(now)};
        if (!request.shift.isEmpty()) {
            if (!shiftIsOpen(db, request.shift)) {
                out.refusal = refuseWith(shiftClosedMessage(u"买单"_s));
                return d;
            }
            sets += u", 当班编号 = ?"_s;
            values << request.shift;
        }
        if (request.kind == Kind::BankCard)
            sets += u", 是否刷卡 = ?"_s;
        else if (request.kind == Kind::Cheque)
            sets += u", 支票结帐 = ?"_s;
        else if (request.kind == Kind::StoredValue)
            sets += u", 卡内扣除 = ?"_s;
        if (request.kind != Kind::Cash)
            values << true;
        if (!memberNo.isEmpty()) {
            sets += u", 客户编号 = ?"_s;
            values << memberNo;
        }
        values << BillStore::billValues(request.bill);
        if (db.write(u"update 消费单 set "_s + sets + u" where "_s + BillStore::billCondition(), values) != 1) {
            out.refusal = refuseWith(BillStore::changedElsewhere(request.tableName));
            return d;
        }

        if (!freeTable(db, request.tableName, billNo)) {
            out.refusal = refuseWith(BillStore::changedElsewhere(request.tableName));
            return d;
        }

        const Money discounted = f.discounted;
        if (!memberNo.isEmpty() && request.kind != Kind::StoredValue && brim > 0 && standard > 0) {
            Members::PointsAward award{today, memberNo, request.member.type, request.member.name, u"消费获赠"_s, billNo,
                                       discounted, Members::pointsFor(discounted, brim, standard)};
            Members::awardPoints(db, award);
        }
        // The box is the cashier's to edit: what it holds beyond the points columns is refused by the award.
        const double typedPoints = std::isfinite(request.member.referrerPoints) ? request.member.referrerPoints : 0;
        const std::int64_t referrerPoints = std::llround(std::clamp(typedPoints, -9e15, 9e15));
        const QString referrerNo = request.member.referrerNumber.trimmed();
        if (referrerPoints > 0 && !referrerNo.isEmpty()) {
            Members::PointsAward award{today, referrerNo, request.member.referrerType, request.member.referrerName,
                                       u"推荐人获赠"_s, billNo, discounted, referrerPoints};
            Members::awardPoints(db, award);
        }

        d.noWarehouse = postSales(db, ini, open.lines, area, cashier, today, model.moneyFormat());
        tx.commit();

        if (member) {
            out.memberNumber = member->number;
            out.memberName = member->name;
            out.memberType = member->type;
        }
        out.openDrawer = openDrawer;
        return d;
    });
    // The settings file is no part of the transaction: written once the payment is.
    if (!done.outcome.refusal && done.noWarehouse)
        ini.WriteBool(Tavro::Section, Tavro::AutoDec, true);
    return done.outcome;
}

OpenBill readOpenBill(Database &db, const BillStore::BillRef &bill, const QString &tableName, const CheckoutModel &listed)
{
    OpenBill open;
    const QString billNo = bill.number.trimmed();
    if (db.scalar(u"select count(*) from 台位信息 where 名称 = ? and 状态 = ? and trim(单号) = ?"_s,
                  {tableName, TableBoard::Occupied, billNo})
            .toInt()
        == 0) {
        open.refusal = BillStore::changedElsewhere(tableName);
        return open;
    }
    const auto header = db.rows(u"select 营业日期, 点菜时间 from 消费单 where "_s + BillStore::billCondition(),
                                BillStore::billValues(bill));
    if (header.empty()) {
        open.refusal = BillStore::changedElsewhere(tableName);
        return open;
    }
    open.businessDate = header.front().value(0).toDate();
    open.orderTime = header.front().value(1).toString();
    std::vector<LineKey> storedKeys;
    open.lines = storedLines(db, billNo, storedKeys);
    if (sortedKeys(std::move(storedKeys)) != sortedKeys(listedKeys(listed))) {
        open.lines.clear();
        open.refusal = linesChanged().message;
    }
    return open;
}

double OpenBill::occupiedDays(const QDateTime &now) const
{
    if (!businessDate.isValid())
        return 0;
    QTime time = QTime::fromString(orderTime.trimmed(), u"hh:mm:ss"_s);
    if (!time.isValid())
        time = QTime::fromString(orderTime.trimmed(), u"h:mm:ss"_s);
    if (!time.isValid())
        time = QTime(0, 0);
    constexpr double DayMs = 24.0 * 3600.0 * 1000.0;
    return double(businessDate.daysTo(now.date())) + double(time.msecsTo(now.time())) / DayMs;
}

bool freeTable(Database &db, const QString &tableName, const QString &billNo)
{
    const QString number = billNo.trimmed();
    if (db.write(u"update 台位信息 set 状态 = ?, 单号 = ? where 名称 = ? and 状态 = ? and trim(单号) = ?"_s,
                 {TableBoard::Free, QString(u""_s), tableName, TableBoard::Occupied, number})
        != 1)
        return false;
    db.write(u"delete from 消费菜品 where 消费单号 = ?"_s, {number});
    return true;
}

bool postSales(Database &db, const TIniIo &ini, const std::vector<SoldLine> &lines, const QString &areaName,
               const QString &cashier, const QDate &today, const QString &moneyFormat)
{
    const QString area = keyText(areaName);
    const QString cashierName = keyText(cashier);
    // A dish that has left the menu has no row to rank and no stock of its name.
    std::vector<const SoldLine *> onMenu;
    for (const SoldLine &line : lines)
        if (!line.name.trimmed().isEmpty())
            onMenu.push_back(&line);

    // Every posting is a statement for all lines at once: the checkout's round trips to the server
    // do not grow with the bill.
    if (!onMenu.empty())
        postRanking(db, onMenu, area, today);

    const auto warehouses = db.rows(u"select 库房 from 区域与库房 where 区域 = ?"_s, {area});
    const bool noWarehouse = warehouses.empty();
    const bool anyWarehouse = noWarehouse || ini.ReadBool(Tavro::Section, Tavro::AutoDec);
    const QString warehouse = anyWarehouse ? QString() : warehouses.front().value(0).toString().trimmed();
    if (onMenu.empty())
        return noWarehouse;

    // A dish without a recipe is itself the goods sold.
    const std::map<QString, std::vector<Component>> recipes = recipesOf(db, onMenu);
    std::vector<StockLedger::Sold> deducted;
    std::vector<std::pair<QString, double>> counter;
    for (const SoldLine *line : onMenu) {
        const QString name = line->name.trimmed();
        const auto recipe = recipes.find(name);
        if (recipe == recipes.end()) {
            deducted.push_back({name, line->unit.trimmed(), line->quantity});
            counter.emplace_back(name, StockLedger::fourDecimals(line->quantity));
            continue;
        }
        for (const Component &c : recipe->second) {
            deducted.push_back({c.goods, c.unit, sold(line->quantity, c.quantity)});
            counter.emplace_back(c.goods, sold(line->quantity, c.quantity));
        }
    }
    StockLedger(db).deductSold(deducted, warehouse);
    postCounterSales(db, counter, area, cashierName, today, moneyFormat);
    return noWarehouse;
}

Prompter::Message doneMessage()
{
    return Prompter::Message::info(u"操作完成！若打印小票，请按“打印小票”！否则按“退出”！"_s);
}

} // namespace Payment
