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

// The lines a posting reads, as a table `l` of ord (the order of the bill), name (trimmed, never
// empty: a dish that has left the menu has no row to rank and no stock of its name), unit and q.
struct SoldSource {
    QString sql;
    QVariantList values;
};

// The bill's lines as stored, each joined to its dish by number.
SoldSource storedSource(const QString &billNo)
{
    return {
        u"(select row_number() over (order by coalesce(x.大类, ''), c.菜品编号) as ord, "
        u"trim(x.菜品全名) as name, coalesce(trim(x.单位), '') as unit, coalesce(c.数量, 0) as q "
        u"from 消费菜品 c join 菜品 x on x.菜品编号 = c.菜品编号 where c.消费单号 = ? and trim(x.菜品全名) <> '')"_s,
        {billNo}};
}

SoldSource givenSource(const Database &db, const std::vector<SoldLine> &lines)
{
    BoundRows rows({{u"name"_s, BoundRows::Text}, {u"unit"_s, BoundRows::Text}, {u"q"_s, BoundRows::Real}});
    for (const SoldLine &line : lines)
        rows.append({line.name.trimmed(), line.unit.trimmed(), line.quantity});
    return {u"(select g.ord, g.name, g.unit, g.q from "_s + rows.table(db, u"g"_s) + u" where g.name <> '')"_s,
            {rows.bound()}};
}

// A recipe's quantity per dish is text: read as a number when it is one, else 0.
QString perDishSql(const Database &db, const QString &column)
{
    const QString t = u"trim("_s + column + u')';
    if (db.engine() == Engine::PostgreSQL)
        return u"case when "_s + t
            + u" ~ '^[+-]{0,1}([0-9]+[.]{0,1}[0-9]*|[.][0-9]+)([eE][+-]{0,1}[0-9]+){0,1}$' then cast("_s + t
            + u" as double precision) else 0 end"_s;
    return u"case when "_s + t + u" <> '' and "_s + t + u" not glob '*[^0-9.eE+-]*' then cast("_s + t
        + u" as real) else 0 end"_s;
}

// The goods each line takes from stock, as a table `p` of k (the order first met), goods, unit and q:
// a dish's stored recipe (套餐成分 rows kept with 保存, of every dish of its name), each quantity of
// four decimals times the dish's; a dish without a recipe is itself the goods sold.
SoldSource partsOf(const Database &db, const SoldSource &lines)
{
    const auto r = [&](const QString &e) { return StockLedger::roundedSql(db, e); };
    SoldSource p;
    p.sql
        = u"(select row_number() over (order by u.ord, u.part) as k, u.goods, u.unit, u.q from ("
          u"select l.ord as ord, c.id as part, coalesce(trim(c.名称), '') as goods, coalesce(trim(c.单位), '') as unit, "_s
        + r(r(u"l.q"_s) + u" * "_s + r(perDishSql(db, u"c.数量"_s))) + u" as q from "_s + lines.sql
        + u" l join 菜品 d on d.菜品全名 = l.name join 套餐成分 c on c.所属编号 = d.菜品编号 where c.保存 = ? "
          u"union all select l.ord, 0, l.name, l.unit, "_s
        + r(u"l.q"_s) + u" from "_s + lines.sql
        + u" l where not exists (select 1 from 菜品 d join 套餐成分 c on c.所属编号 = d.菜品编号 "
          u"where d.菜品全名 = l.name and c.保存 = ?)) u)"_s;
    p.values << lines.values << true << lines.values << true;
    return p;
}

// The day, area and cashier the postings stamp, as a table `k` typed for the columns they land in.
SoldSource stamp(const Database &db, const QDate &today, const QString &area, const QString &cashier)
{
    BoundRows k({{u"day"_s, BoundRows::Date}, {u"area"_s, BoundRows::Text}, {u"cashier"_s, BoundRows::Text}});
    k.append({today, area, cashier});
    return {k.table(db, u"k"_s), {k.bound()}};
}

// Every posting is one statement for all lines at once, computed on the server: the checkout's round
// trips do not grow with the bill, and no figure travels to the program and back.
bool postSold(Database &db, const TIniIo &ini, const SoldSource &lines, const QString &area, const QString &cashier,
              const QDate &today, const QString &moneyFormat)
{
    const auto r = [&](const QString &e) { return StockLedger::roundedSql(db, e); };
    const SoldSource k = stamp(db, today, area, cashier);

    // The day's ranking, each dish once with the sum of its lines: a dish is ranked only when exactly
    // one dish of the menu has its name.
    db.write(u"insert into 菜品销售排名 (菜品编号, 数量, 日期, 所属区域) select "
             u"(select min(d.菜品编号) from 菜品 d where d.菜品全名 = l.name), "_s
                 + r(u"sum("_s + r(u"l.q"_s) + u')') + u", k.day, k.area from "_s + lines.sql + u" l cross join "_s
                 + k.sql
                 + u" where (select count(*) from 菜品 d where d.菜品全名 = l.name) = 1 "
                   u"group by l.name, k.day, k.area order by min(l.ord) "
                   u"on conflict (日期, 菜品编号, 所属区域) do update set 数量 = "_s
                 + r(u"菜品销售排名.数量 + excluded.数量"_s),
             lines.values + k.values);

    const auto warehouses = db.rows(u"select 库房 from 区域与库房 where 区域 = ?"_s, {area});
    const bool noWarehouse = warehouses.empty();
    const bool anyWarehouse = noWarehouse || ini.ReadBool(Tavro::Section, Tavro::AutoDec);
    const QString warehouse = anyWarehouse ? QString() : warehouses.front().value(0).toString().trimmed();

    const SoldSource parts = partsOf(db, lines);
    // Quantity times cost, each of four decimals, the product too.
    const QString valueSold = r(r(u"coalesce(s.进货单价, 0)"_s) + u" * p.q"_s);

    // The deduction: each goods and unit lands on its first row (of the warehouse, when one is
    // given); a row that several take from loses their sum. Stock sold may go below 0; only the
    // rounding keeps the column at four decimals.
    QVariantList values = parts.values;
    QString first = u"select min(ID) from 库存表 where 货名 = p.goods and 存货单位 = p.unit"_s;
    if (!warehouse.isEmpty()) {
        first += u" and 存货库房 = ?"_s;
        values << warehouse;
    }
    db.write(u"update 库存表 set 存货数量 = "_s + r(u"存货数量 - b.q"_s)
                 + u", 总价值 = 总价值 - b.v from (select s.ID as id, "_s + r(u"sum(p.q)"_s) + u" as q, "_s
                 + r(u"sum("_s + valueSold + u')') + u" as v from "_s + parts.sql + u" p join 库存表 s on s.ID = ("_s
                 + first + u") group by s.ID) b where 库存表.ID = b.id"_s,
             values);

    // The counter sales of the day: each goods once, found by its first stock row whatever the
    // warehouse, the shift's cashier noted, valued at that row's cost, its price as the money
    // setting shows it.
    db.write(u"insert into 前台销售 (货品名称, 类型, 销售数量, 销售日期, 当班收银员, 销售单价, 所属区域, 实收金额) "
             u"select s.货名, s.货品类型, "_s
                 + r(u"sum(p.q)"_s) + u", k.day, k.cashier, round("_s + r(u"coalesce(s.进货单价, 0)"_s)
                 + u", ?), k.area, "_s + r(u"sum("_s + valueSold + u')') + u" from "_s + parts.sql
                 + u" p join 库存表 s on s.ID = (select min(ID) from 库存表 where 货名 = p.goods) cross join "_s + k.sql
                 + u" where true group by s.ID, s.货名, s.货品类型, s.进货单价, k.day, k.cashier, k.area "
                   u"order by min(p.k) on conflict (销售日期, 货品名称, 所属区域) do update set "
                   u"当班收银员 = excluded.当班收银员, 销售数量 = "_s
                 + r(u"前台销售.销售数量 + excluded.销售数量"_s)
                 + u", 实收金额 = 前台销售.实收金额 + excluded.实收金额"_s,
             QVariantList{Money::decimalsOfMask(moneyFormat)} + parts.values + k.values);
    return noWarehouse;
}

// The condition of a write that closes the bill: the table still "占用" with the bill, and the bill's
// stored lines exactly those the window listed (dish number, quantity, amount, each as often).
struct OpenCondition {
    QString sql;
    QVariantList values;
};

OpenCondition stillOpen(const Database &db, const QString &tableName, const QString &billNo,
                        const CheckoutModel &listed)
{
    BoundRows lines({{u"no"_s, BoundRows::Text}, {u"q"_s, BoundRows::Real}, {u"u"_s, BoundRows::Integer}});
    for (const CheckoutModel::Line &l : listed.lines())
        lines.append({l.dishNo.trimmed(), l.quantity, qlonglong(l.amount.units())});
    return {u"exists (select 1 from 台位信息 where 名称 = ? and 状态 = ? and trim(单号) = ?) "
            u"and (select count(*) from 消费菜品 where 消费单号 = ?) = ? "
            u"and not exists (select 1 from (select g.no, g.q, g.u, count(*) as n from "_s
                + lines.table(db, u"g"_s)
                + u" group by g.no, g.q, g.u) g where g.n <> (select count(*) from 消费菜品 c where c.消费单号 = ? "
                  u"and coalesce(trim(c.菜品编号), '') = g.no and coalesce(c.数量, 0) = g.q and "_s
                + QStringLiteral("round(coalesce(c.价格, 0) * %1)").arg(Money::Scale) + u" = g.u))"_s,
            {tableName, TableBoard::Occupied, billNo, billNo, qlonglong(listed.lines().size()), lines.bound(), billNo}};
}

} // namespace

Money roundingOffLimit(const TIniIo &ini)
{
    const std::optional<Money> limit = Money::parse(ini.ReadString(Tavro::Section, Tavro::Blotout).trimmed());
    return limit.value_or(Money());
}

bool shiftIsOpen(Database &db, const QString &shift)
{
    return db.scalar(u"select count(*) from 交班表 where 编号 = ? and 是否交班 = ?"_s, {keyText(shift), false}).toInt()
        > 0;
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
    // The checks the window's figures rest on travel in the conditions of the writes; when one
    // refuses, the reads below tell which refusal the cashier meets first, as the checks come.
    const auto firstRefusal = [&](Refusal otherwise) {
        const OpenBill open = readOpenBill(db, request.bill, request.tableName, model);
        return open.refusal ? refuseWith(*open.refusal) : std::move(otherwise);
    };
    const Done done = runCommand(db, [&](Transaction &tx) {
        Done d;
        Outcome &out = d.outcome;

        // Read for the bill's occupied time; that the bill is still this one is checked by the write.
        const auto header = db.rows(u"select 营业日期, 点菜时间 from 消费单 where "_s + BillStore::billCondition(),
                                    BillStore::billValues(request.bill));
        if (header.empty()) {
            out.refusal = refuseWith(BillStore::changedElsewhere(request.tableName));
            return d;
        }
        OpenBill open;
        open.businessDate = header.front().value(0).toDate();
        open.orderTime = header.front().value(1).toString();

        std::optional<Members::Member> member;
        if (!memberNo.isEmpty())
            member = Members::find(db, memberNo);
        if (request.kind == Kind::StoredValue) {
            if (!member) {
                out.refusal = firstRefusal(memberNotFound());
                return d;
            }
            const auto left = db.rows(u"update 顾客信息 set 储蓄金额 = 储蓄金额 - ? where 顾客编号 = ? and "_s
                                          + exactCompare(u"储蓄金额"_s, u">="_s) + u" returning 储蓄金额"_s,
                                      {f.total.toVariant(), memberNo, exactValue(f.total)});
            if (left.size() != 1) {
                out.refusal = firstRefusal(refuse(Prompter::Icon::Warning, u"您的余额不足，请您先充值在买单！"_s));
                return d;
            }
            out.balance = Money::fromVariant(left.front().value(0));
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
                out.refusal = firstRefusal(refuseWith(shiftClosedMessage(u"买单"_s)));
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
        const OpenCondition still = stillOpen(db, request.tableName, billNo, model);
        if (db.write(u"update 消费单 set "_s + sets + u" where "_s + BillStore::billCondition() + u" and "_s
                         + still.sql,
                     values + still.values)
            != 1) {
            out.refusal = firstRefusal(refuseWith(BillStore::changedElsewhere(request.tableName)));
            return d;
        }

        // The postings read the bill's lines as stored, so they come before the lines are deleted.
        d.noWarehouse = postSold(db, ini, storedSource(billNo), area, cashier, today, model.moneyFormat());

        if (!freeTable(db, request.tableName, billNo)) {
            out.refusal = refuseWith(BillStore::changedElsewhere(request.tableName));
            return d;
        }

        const Money discounted = f.discounted;
        std::vector<Members::PointsAward> awards;
        if (!memberNo.isEmpty() && request.kind != Kind::StoredValue && brim > 0 && standard > 0)
            awards.push_back({today, memberNo, request.member.type, request.member.name, u"消费获赠"_s, billNo,
                              discounted, Members::pointsFor(discounted, brim, standard)});
        // The box is the cashier's to edit: what it holds beyond the points columns is refused by the award.
        const double typedPoints = std::isfinite(request.member.referrerPoints) ? request.member.referrerPoints : 0;
        const std::int64_t referrerPoints = std::llround(std::clamp(typedPoints, -9e15, 9e15));
        const QString referrerNo = request.member.referrerNumber.trimmed();
        if (referrerPoints > 0 && !referrerNo.isEmpty())
            awards.push_back({today, referrerNo, request.member.referrerType, request.member.referrerName,
                              u"推荐人获赠"_s, billNo, discounted, referrerPoints});
        Members::awardPoints(db, awards);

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

OpenBill readOpenBill(Database &db, const BillStore::BillRef &bill, const QString &tableName,
                      const CheckoutModel &listed)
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
    // A clock set back between opening and paying would make the span negative.
    return std::max(0.0, double(businessDate.daysTo(now.date())) + double(time.msecsTo(now.time())) / DayMs);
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

bool postSales(Database &db, const TIniIo &ini, const std::vector<SoldLine> &lines, const QString &area,
               const QString &cashier, const QDate &today, const QString &moneyFormat)
{
    return postSold(db, ini, givenSource(db, lines), keyText(area), keyText(cashier), today, moneyFormat);
}

Prompter::Message doneMessage()
{
    return Prompter::Message::info(u"操作完成！若打印小票，请按“打印小票”！否则按“退出”！"_s);
}

} // namespace Payment
