#include "Payment.h"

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

// The stored recipe of a dish named `name` (套餐成分 rows kept with 保存).
std::vector<Component> recipeOf(Database &db, const QString &name)
{
    std::vector<Component> out;
    const auto rows = db.rows(u"select 名称, 数量, 单位 from 套餐成分 where 保存 = ? and 所属编号 in "
                              "(select 菜品编号 from 菜品 where 菜品全名 = ?) order by id"_s,
                              {true, name});
    for (const QSqlRecord &r : rows)
        out.push_back({r.value(0).toString().trimmed(), r.value(2).toString().trimmed(),
                       r.value(1).toString().trimmed().toDouble()});
    return out;
}

// Quantity times quantity as the stock rules keep it: each of four decimals, the product too.
double sold(double quantity, double perDish)
{
    return StockLedger::fourDecimals(StockLedger::fourDecimals(quantity) * StockLedger::fourDecimals(perDish));
}

void postRanking(Database &db, const SoldLine &line, const QString &area, const QDate &today)
{
    const auto dishes = db.rows(u"select 菜品编号 from 菜品 where 菜品全名 = ?"_s, {line.name});
    if (dishes.size() != 1)
        return;
    const QString dishNo = dishes.front().value(0).toString();
    const double q = StockLedger::fourDecimals(line.quantity);
    if (db.write(u"update 菜品销售排名 set 数量 = 数量 + ? where 日期 = ? and 菜品编号 = ? and 所属区域 = ?"_s,
                 {q, today, dishNo, area})
        == 0)
        db.write(u"insert into 菜品销售排名 (菜品编号, 数量, 日期, 所属区域) values (?, ?, ?, ?)"_s, {dishNo, q, today, area});
}

void postCounterSale(Database &db, const QString &goods, double quantity, const QString &area, const QString &cashier,
                     const QDate &today, const QString &moneyFormat)
{
    const auto rows = db.rows(u"select 货名, 货品类型, 进货单价 from 库存表 where ID = "
                              "(select min(ID) from 库存表 where 货名 = ?)"_s,
                              {goods});
    if (rows.empty())
        return;
    const QSqlRecord &stock = rows.front();
    const QString name = stock.value(0).toString();
    const Money cost = Money::fromVariant(stock.value(2));
    const Money value = StockLedger::valueSold(quantity, cost);
    if (db.write(u"update 前台销售 set 当班收银员 = ?, 销售数量 = 销售数量 + ?, 实收金额 = 实收金额 + ? "
                 "where 销售日期 = ? and 货品名称 = ? and 所属区域 = ?"_s,
                 {cashier, quantity, value.toVariant(), today, name, area})
        > 0)
        return;
    const Money unitPrice = Money::parse(cost.format(moneyFormat)).value_or(cost);
    db.write(u"insert into 前台销售 (货品名称, 类型, 销售数量, 销售日期, 当班收银员, 销售单价, 所属区域, 实收金额) "
             "values (?, ?, ?, ?, ?, ?, ?, ?)"_s,
             {name, stock.value(1).toString(), quantity, today, cashier, unitPrice.toVariant(), area, value.toVariant()});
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

    for (const SoldLine *line : onMenu)
        postRanking(db, *line, area, today);

    const auto warehouses = db.rows(u"select 库房 from 区域与库房 where 区域 = ?"_s, {area});
    const bool noWarehouse = warehouses.empty();
    const bool anyWarehouse = noWarehouse || ini.ReadBool(Tavro::Section, Tavro::AutoDec);
    const QString warehouse = anyWarehouse ? QString() : warehouses.front().value(0).toString().trimmed();

    std::vector<std::vector<Component>> recipes;
    recipes.reserve(onMenu.size());
    StockLedger ledger(db);
    for (const SoldLine *line : onMenu) {
        const QString name = line->name.trimmed();
        recipes.push_back(recipeOf(db, name));
        if (recipes.back().empty())
            ledger.deductSold(name, line->unit.trimmed(), warehouse, line->quantity);
        for (const Component &c : recipes.back())
            ledger.deductSold(c.goods, c.unit, warehouse, sold(line->quantity, c.quantity));
    }

    for (std::size_t i = 0; i < onMenu.size(); ++i) {
        const SoldLine &line = *onMenu[i];
        if (recipes[i].empty())
            postCounterSale(db, line.name.trimmed(), StockLedger::fourDecimals(line.quantity), area, cashierName, today,
                            moneyFormat);
        for (const Component &c : recipes[i])
            postCounterSale(db, c.goods, sold(line.quantity, c.quantity), area, cashierName, today, moneyFormat);
    }
    return noWarehouse;
}

Prompter::Message doneMessage()
{
    return Prompter::Message::info(u"操作完成！若打印小票，请按“打印小票”！否则按“退出”！"_s);
}

} // namespace Payment
