/*
 * Builds a database with a year of bills, dishes, stock and members, then times checkout payment
 * against the fewest statements that write the same rows. Each measured round opens a fresh bill
 * on table A1 with openBill and loads it into a request with requestFor. The round then pays it
 * either through Payment::pay or through bare on a BareStatements runner. Further checks test that
 * payment and credit run the same number of statements at every bill size. On PostgreSQL the run
 * also counts round trips through a relay and repeats the comparison with a 1 ms wait before each
 * round trip. run returns false when any goal is missed.
 */
#include "PaymentBench.h"

#include "BareStatements.h"
#include "BenchOutput.h"
#include "BoundRows.h"
#include "CheckoutBill.h"
#include "CountingRelay.h"
#include "Credit.h"
#include "IniIo.h"
#include "Payment.h"
#include "RoundTripDelay.h"
#include "SchemaUpgrade.h"
#include "SettingsKeys.h"
#include "StockLedger.h"
#include "TableBoard.h"
#include "Transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>

#include <limits>
#include <map>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace BenchOutput;

namespace PaymentBench {

namespace {

// Highest allowed ratio of the payment's best time to the bare form's best time, with no delay
// added.
constexpr double Goal = 1.5;
constexpr double DelayedGoal = 1.2; // at 1 ms a round trip, against the bare form
// Counted on the relay for every bill size measured; the run misses its goal when any size goes
// above this.
constexpr qint64 MaxRoundTrips = 16; // a warm checkout, whatever the bill's size
// Each dish gets two stock goods, so a bill of Lines lines moves up to 2 × Lines stock rows.
constexpr int Dishes = 200;
constexpr int Lines = 20;
constexpr int Bills = 100000; // a year of a busy restaurant's bills
constexpr int Days = 365;
const QDate Today(2026, 12, 16);

// Dish numbers count from 1, so index 0 gives the number built from 1.
QString dishNo(int i)
{
    return padded(i + 1, 6);
}
QString dishName(int i)
{
    return u"菜品%1"_s.arg(i + 1);
}
QString goods(int dish, int part)
{
    return u"货品%1-%2"_s.arg(dish + 1).arg(part + 1);
}

// Fills a new schema in one transaction: 200 dishes with two parts each (0.2 kg and 1 piece,
// 100000 in stock at 12.5), 5000 members and 100000 closed bills. It also adds a year of ranking
// and sales rows, so the payment's upserts and lookups run against tables of realistic size.
void buildData(Database &db)
{
    SchemaUpgrade::createNew(db);
    Transaction tx(db);
    db.exec(u"insert into 库房 (库房名) values ('一号库')"_s);
    db.exec(u"insert into 区域与库房 (区域, 库房) values ('大厅', '一号库')"_s);
    db.exec(u"insert into 台位信息 (名称, 位置, 状态, 单号, 座位数, id) values ('A1', '大厅', '空闲', '', 8, 0)"_s);
    for (int i = 0; i < Dishes; ++i) {
        db.exec(
            u"insert into 菜品 (菜品编号, 菜品全名, 菜品简称, 单价, 单位, 大类, 小类) values (?, ?, 'CP', ?, '份', ?, '小类')"_s,
            {dishNo(i), dishName(i), Money::fromYuan(20 + i % 30).toVariant(), u"类%1"_s.arg(i % 8)});
        for (int p = 0; p < 2; ++p) {
            db.exec(u"insert into 套餐成分 (所属编号, 名称, 数量, 单位, 保存) values (?, ?, ?, ?, ?)"_s,
                    {dishNo(i), goods(i, p), p == 0 ? u"0.2"_s : u"1"_s, p == 0 ? u"kg"_s : u"个"_s, true});
            db.exec(u"insert into 库存表 (货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值) "
                    "values (?, '原料', '一号库', ?, 100000, 12.5, 1250000)"_s,
                    {goods(i, p), p == 0 ? u"kg"_s : u"个"_s});
        }
    }
    db.exec(u"insert into 顾客类型 (类型, 折率, 启用) values ('金卡', 8.5, ?)"_s, {true});
    // Only member 00001 has a referrer (00002), which gives the payment both a member's and a
    // referrer's points to post.
    for (int m = 0; m < 5000; ++m)
        db.exec(u"insert into 顾客信息 (顾客编号, 顾客名, 类型, 积分, 可用积分, 储蓄金额, 推荐人编号) "
                "values (?, ?, '金卡', 0, 0, 0, ?)"_s,
                {padded(m + 1, 5), u"会员%1"_s.arg(m + 1), m == 0 ? u"00002"_s : u""_s});
    // A year of closed bills and of the postings they left.
    for (int b = 0; b < Bills; ++b)
        db.exec(u"insert into 消费单 (单号, 营业日期, 点菜时间, 台位编号, 结帐时间, 应付金额, 折后金额, 实付金额, "
                u"折扣, 占用时间) "
                "values (?, ?, '12:00:00', 'A1', '13:00:00', 200, 200, 200, 1, 0.05)"_s,
                {u"H%1"_s.arg(b, 7, 10, QChar(u'0')), Today.addDays(-1 - b % Days)});
    // Every fourth dish on each of the 365 past days gives 50 × 365 = 18250 ranking rows and as
    // many sales rows, keyed by day, name and area as the payment's upserts are.
    for (int d = 1; d <= Days; ++d)
        for (int i = 0; i < Dishes; i += 4) {
            db.exec(u"insert into 菜品销售排名 (菜品编号, 日期, 所属区域, 数量) values (?, ?, '大厅', 5)"_s,
                    {dishNo(i), Today.addDays(-d)});
            db.exec(
                u"insert into 前台销售 (销售日期, 货品名称, 所属区域, 类型, 销售数量, 销售单价, 实收金额, 当班收银员) "
                "values (?, ?, '大厅', '原料', 5, 12.5, 62.5, '王芳')"_s,
                {Today.addDays(-d), goods(i, 0)});
        }
    tx.commit();
}

// A bill of `lines` lines open on A1, as ordering leaves it.
void openBill(Database &db, const QString &billNo, int round, int lines = Lines)
{
    // The table and the bill must agree, because the payment's update checks that A1 is occupied
    // with this bill number and that the bill's token matches.
    Transaction tx(db);
    db.exec(u"update 台位信息 set 状态 = ?, 单号 = ? where 名称 = 'A1'"_s, {TableBoard::Occupied, billNo});
    db.exec(u"insert into 消费单 (单号, 营业日期, 点菜时间, 台位编号, 人数, 开单服务员, 开单标识) "
            "values (?, ?, '12:00:00', 'A1', 4, '小王', ?)"_s,
            {billNo, Today, QString(u"mark-"_s + billNo)});
    for (int l = 0; l < lines; ++l) {
        const int dish = (round * 7 + l * 3) % Dishes;
        db.exec(u"insert into 消费菜品 (消费单号, 菜品编号, 数量, 价格) values (?, ?, ?, ?)"_s,
                {billNo, dishNo(dish), 2, Money::fromYuan(2 * (20 + dish % 30)).toVariant()});
    }
    tx.commit();
}

// Loads the open bill on A1 as the cashier would see it at 12:30 and turns it into a payment by
// member 00001, whose referrer is 00002.
Payment::Request requestFor(Database &db, const TIniIo &ini)
{
    const CheckoutBill bill = CheckoutBill::load(db, ini, u"A1"_s, QTime(12, 30));
    Payment::Request r;
    r.bill = {bill.billNo, bill.token};
    r.tableName = u"A1"_s;
    r.area = bill.area;
    r.cashier = u"王芳"_s;
    r.time = QTime(12, 30, 0);
    r.model = bill.model;
    r.model.setPaid(u"99999"_s); // enough for the largest bill measured
    r.member = {u"00001"_s, u"会员1"_s, u"金卡"_s, u"00002"_s, u"会员2"_s, u"金卡"_s, 5};
    return r;
}

// The fewest set-based statements that write the payment's rows, in one transaction and nothing
// else: the checks in the conditions of the writes, every posting one statement for all lines,
// computed on the server from the stored lines with the same four-decimal rounding.
void bare(const Database &db, BareStatements &b, const Payment::Request &r, const QDateTime &now)
{
    // Wraps an SQL expression in the engine's four-decimal rounding, so that quantities and values
    // match what StockLedger writes.
    const auto round4 = [&](const QString &e) { return StockLedger::roundedSql(db, e); };
    const bool pg = db.engine() == Engine::PostgreSQL;
    const QString billNo = r.bill.number;
    const QString member = r.member.number;
    const QDate today = now.date();
    const QString area = u"大厅"_s;
    const CheckoutModel::Figures &f = r.model.figures();
    // A one-row bound table (day, area, cashier) that the upserts below cross-join, so these
    // values are bound once per statement instead of once per row.
    BoundRows stamp({{u"day"_s, BoundRows::Date}, {u"area"_s, BoundRows::Text}, {u"cashier"_s, BoundRows::Text}});
    stamp.append({today, area, r.cashier});
    const QString k = stamp.table(db, u"k"_s);
    // The bill's lines, numbered in the order of category then dish number; the parts and the
    // sales rows take their order from this numbering.
    const QString lines = u"(select row_number() over (order by coalesce(x.大类, ''), c.菜品编号) as ord, "
                          u"trim(x.菜品全名) as name, trim(x.单位) as unit, c.数量 as q from 消费菜品 c "
                          u"join 菜品 x on x.菜品编号 = c.菜品编号 where c.消费单号 = ?)"_s;
    // Each line's saved parts with quantity round4(round4(line quantity) × round4(part quantity)).
    // For example, 2 portions of a 0.2 kg part give 0.4 kg.
    const QString parts = u"(select row_number() over (order by u.ord, u.part) as k, u.goods, u.unit, u.q from ("
                          u"select l.ord as ord, c.id as part, c.名称 as goods, c.单位 as unit, "_s
        + round4(round4(u"l.q"_s) + u" * "_s
                 + round4(u"cast(c.数量 as "_s + (pg ? u"double precision"_s : u"real"_s) + u')'))
        + u" as q from "_s + lines
        + u" l join 菜品 d on d.菜品全名 = l.name join 套餐成分 c on c.所属编号 = d.菜品编号 where c.保存 = ?) u)"_s;
    // Value of one part at the stock row's unit price, rounded the same way the quantity is.
    const QString valueSold = round4(round4(u"s.进货单价"_s) + u" * p.q"_s);

    // The writes below depend on checks in their conditions, so the transaction takes the write
    // lock or serializable isolation before the first read.
    b.control(pg ? u"BEGIN ISOLATION LEVEL SERIALIZABLE"_s : u"BEGIN IMMEDIATE"_s);
    const QVariant orderTime
        = b.value(u"select 点菜时间, 营业日期 from 消费单 where 单号 = ? and coalesce(开单标识, '') = ?"_s,
                  {billNo, r.bill.token});
    Q_UNUSED(orderTime);
    b.value(u"select c.顾客编号, c.顾客名, c.类型, t.折率 from 顾客信息 c left join 顾客类型 t on t.类型 = c.类型 "
            u"where c.顾客编号 = ?"_s,
            {member});
    // The request's lines as bound rows, holding the dish number, the quantity and the amount in
    // Money units.
    BoundRows listed({{u"no"_s, BoundRows::Text}, {u"q"_s, BoundRows::Real}, {u"u"_s, BoundRows::Integer}});
    for (const CheckoutModel::Line &l : r.model.lines())
        listed.append({l.dishNo, l.quantity, qlonglong(l.amount.units())});
    // Closes the bill only while the table is still occupied by it, the token matches, the stored
    // line count equals the model's, and every listed line has a stored line with the same dish,
    // quantity and price. The price is compared as round(price × 10000) against the amount's
    // units.
    b.run(u"update 消费单 set 收银员 = ?, 结帐时间 = ?, 应付金额 = ?, 折后金额 = ?, 抹零金额 = ?, 代金券 = ?, 实付金额 "
          u"= ?, "
          u"折扣 = ?, 服务费 = ?, 占用时间 = ?, 客户编号 = ? where 单号 = ? and coalesce(开单标识, '') = ? "
          u"and exists (select 1 from 台位信息 where 名称 = ? and 状态 = ? and 单号 = ?) "
          u"and (select count(*) from 消费菜品 where 消费单号 = ?) = ? and not exists (select 1 from "_s
              + listed.table(db, u"g"_s)
              + u" where not exists (select 1 from 消费菜品 c where c.消费单号 = ? and c.菜品编号 = g.no and c.数量 = "
                u"g.q "
                u"and round(c.价格 * 10000) = g.u))"_s,
          {r.cashier,
           r.time.toString(u"hh:mm:ss"_s),
           f.fullPrice.toVariant(),
           r.model.discountedBeforeRoundingOff().toVariant(),
           f.takenOff.toVariant(),
           f.voucher.toVariant(),
           f.total.toVariant(),
           r.model.discountFactor(),
           Money().toVariant(),
           0.02,
           member,
           billNo,
           r.bill.token,
           r.tableName,
           TableBoard::Occupied,
           billNo,
           billNo,
           qlonglong(r.model.lines().size()),
           listed.bound(),
           billNo});
    // One statement for all lines: it sums each dish's quantity and adds it to the day's ranking
    // row, or inserts that row. The `where true` lets SQLite parse the `on conflict` after a
    // select.
    b.run(
        u"insert into 菜品销售排名 (菜品编号, 数量, 日期, 所属区域) select min(l.no), "_s + round4(u"sum(l.q)"_s)
            + u", k.day, k.area from (select c.菜品编号 as no, c.数量 as q from 消费菜品 c where c.消费单号 = ?) l cross join "_s
            + k
            + u" where true group by l.no, k.day, k.area on conflict (日期, 菜品编号, 所属区域) do update set 数量 = "_s
            + round4(u"菜品销售排名.数量 + excluded.数量"_s),
        {billNo, stamp.bound()});
    b.value(u"select 库房 from 区域与库房 where 区域 = ?"_s, {area});
    // Takes every part's quantity and value off the first stock row of that name and unit in the
    // area's store, grouped so that each stock row is updated once.
    b.run(u"update 库存表 set 存货数量 = "_s + round4(u"存货数量 - b.q"_s)
              + u", 总价值 = 总价值 - b.v from (select s.ID as id, "_s + round4(u"sum(p.q)"_s) + u" as q, "_s
              + round4(u"sum("_s + valueSold + u')') + u" as v from "_s + parts
              + u" p join 库存表 s on s.ID = (select min(ID) from 库存表 where 货名 = p.goods and 存货单位 = p.unit "
                u"and 存货库房 = ?) group by s.ID) b where 库存表.ID = b.id"_s,
          {billNo, true, u"一号库"_s});
    // Adds the parts' quantities and values to the day's front sales rows, keyed by date, goods
    // name and area. Rows are inserted in the order of the first part that reached each stock row.
    b.run(
        u"insert into 前台销售 (货品名称, 类型, 销售数量, 销售日期, 当班收银员, 销售单价, 所属区域, 实收金额) "
        u"select s.货名, s.货品类型, "_s
            + round4(u"sum(p.q)"_s) + u", k.day, k.cashier, round("_s + round4(u"s.进货单价"_s) + u", 2), k.area, "_s
            + round4(u"sum("_s + valueSold + u')') + u" from "_s + parts
            + u" p join 库存表 s on s.ID = (select min(ID) from 库存表 where 货名 = p.goods) cross join "_s + k
            + u" where true group by s.ID, s.货名, s.货品类型, s.进货单价, k.day, k.cashier, k.area order by min(p.k) "
              u"on conflict (销售日期, 货品名称, 所属区域) do update set 当班收银员 = excluded.当班收银员, 销售数量 = "_s
            + round4(u"前台销售.销售数量 + excluded.销售数量"_s)
            + u", 实收金额 = 前台销售.实收金额 + excluded.实收金额"_s,
        {billNo, true, stamp.bound()});
    // Frees the table only if it is still occupied by this bill.
    b.run(u"update 台位信息 set 状态 = ?, 单号 = ? where 名称 = ? and 状态 = ? and 单号 = ?"_s,
          {TableBoard::Free, QString(u""_s), r.tableName, TableBoard::Occupied, billNo});
    // The lines are deleted after the postings above, because those postings read them.
    b.run(u"delete from 消费菜品 where 消费单号 = ?"_s, {billNo});
    // One points row for the member and one for the referrer, each 5 points against the discounted
    // amount.
    BoundRows points({{u"no"_s, BoundRows::Text},
                      {u"p"_s, BoundRows::Integer},
                      {u"source"_s, BoundRows::Text},
                      {u"bill"_s, BoundRows::Text},
                      {u"amount"_s, BoundRows::Amount}});
    points.append({member, 5, u"消费获赠"_s, billNo, f.discounted.toVariant()});
    points.append({r.member.referrerNumber, 5, u"推荐人获赠"_s, billNo, f.discounted.toVariant()});
    // Both members are updated in one statement, and a missing points value counts as 0.
    b.run(u"update 顾客信息 set 积分 = coalesce(积分, 0) + b.p, 可用积分 = coalesce(可用积分, 0) + b.p from ("
          u"select cast(? as text) as no, cast(? as integer) as p union all select cast(? as text), cast(? as "
          u"integer)) b "
          u"where 顾客信息.顾客编号 = b.no"_s,
          {member, 5, r.member.referrerNumber, 5});
    b.run(u"insert into 积分记录 (日期, 顾客编号, 顾客类型, 顾客姓名, 积分来源, 消费单, 对应金额, 获得积分) "
          u"select k.day, b.no, '金卡', '会员', b.source, b.bill, b.amount, b.p from "_s
              + points.table(db, u"b"_s) + u" cross join "_s + k + u" order by b.ord"_s,
          {points.bound(), stamp.bound()});
    // Runs any statements still queued before the commit.
    b.finish();
    b.control(u"COMMIT"_s);
}

} // namespace

// Rounds are interleaved, and the fastest of each side is kept. Then the statement counts of
// payment and credit are checked at 5, 20 and 100 lines. On PostgreSQL the run also checks the
// real round trips and the ratio at 1 ms a round trip, and it returns true only if every check
// passed.
bool run(const QString &label, const ConnectionParams &given, const QString &home, int runs)
{
    // Chooses the database to use from label and the given parameters, with payment.db as the file
    // name passed in.
    const ConnectionParams params = figureDatabase(label, given, home, u"payment.db"_s);
    QDir().mkpath(home);
    const QString iniPath = home + u"/payment.ini"_s;
    TIniIo::createEmpty(iniPath);
    TIniIo ini(iniPath);
    ini.WriteString(Settings::Tavro::Section, Settings::Tavro::Virtual, u"0.00"_s);
    ini.WriteString(Settings::Grade::Section, Settings::Grade::Brim, u"10"_s);
    ini.WriteString(Settings::Grade::Section, Settings::Grade::Standard, u"1"_s);

    Database db;
    db.open(params);
    buildData(db);
    // Closed and reopened after the bulk load, so that measuring starts on a new connection.
    db.close();
    db.open(params);

    BareStatements b(db.connection());
    const QDateTime now(Today, QTime(13, 0));
    int billCount = 0;
    // One counter for every phase, so each bill gets a new number: P000000, P000001 and so on.
    const auto nextBill = [&]() { return u"P%1"_s.arg(billCount++, 6, 10, QChar(u'0')); };
    struct Paid {
        double ms = 0;
        qint64 statements = 0, roundTrips = 0;
    };
    // Only Payment::pay is timed; opening and loading the bill happen before the timer starts. The
    // statement and round-trip counts are taken as the difference around the same call, and a
    // refusal aborts the whole run.
    const auto payOnce = [&](int round, int lines) {
        openBill(db, nextBill(), round, lines);
        const Payment::Request ours = requestFor(db, ini);
        Paid p;
        const qint64 before = db.statementCount(), trips = db.roundTrips();
        QElapsedTimer t;
        t.start();
        if (const auto refusal = Payment::pay(db, ini, ours, now).refusal)
            throw std::runtime_error("the payment was refused: " + refusal->message.text.toStdString());
        p.ms = double(t.nsecsElapsed()) / 1e6;
        p.statements = db.statementCount() - before;
        p.roundTrips = db.roundTrips() - trips;
        return p;
    };

    // Round 0 is paid and run bare but not kept, so with runs = 5 there are 11 rounds and each
    // side keeps the best of 10.
    double oursMs = std::numeric_limits<double>::max(), bareMs = oursMs;
    // Interleaved, so that a slow phase of the machine touches both alike. The first round posts the
    // day's rows; the rounds measured add to them, as the day's later checkouts do.
    for (int r = 0; r <= runs * 2; ++r) {
        const double ms = payOnce(r, Lines).ms;
        openBill(db, nextBill(), r);
        const Payment::Request same = requestFor(db, ini);
        QElapsedTimer t;
        t.start();
        bare(db, b, same, now);
        const double bareRun = double(t.nsecsElapsed()) / 1e6;
        if (r == 0)
            continue;
        oursMs = std::min(oursMs, ms);
        bareMs = std::min(bareMs, bareRun);
    }

    // Statements and round trips by the size of the bill: the same for each.
    QStringList counts;
    bool constant = true;
    qint64 statements = -1;
    // The first call for each size prepares its statement texts and is discarded; only the second
    // call's count is compared.
    for (int lines : {5, Lines, 100}) {
        payOnce(1, lines); // each size's texts prepared once, as through the day
        const Paid p = payOnce(2, lines);
        const qint64 n = p.statements;
        counts << u"%1 lines: %2 statements, %3 round trips"_s.arg(lines).arg(n).arg(p.roundTrips);
        // The first size only sets the reference count, and any later size with a different count
        // clears the flag.
        constant = constant && (statements < 0 || statements == n);
        statements = n;
    }
    // The same bills put on credit: the postings are the payment's.
    QStringList creditCounts;
    bool creditConstant = true;
    qint64 creditStatements = -1;
    // The same three sizes charged to member 00003 on credit. Round 1 prepares the texts and round
    // 2 is counted.
    for (int lines : {5, Lines, 100}) {
        for (int round = 1; round <= 2; ++round) {
            openBill(db, nextBill(), round, lines);
            const Payment::Request p = requestFor(db, ini);
            Credit::Request c;
            c.bill = p.bill;
            c.tableName = p.tableName;
            c.area = p.area;
            c.cashier = p.cashier;
            c.time = p.time;
            c.customerNo = u"00003"_s;
            c.model = p.model;
            const qint64 before = db.statementCount();
            if (const auto refusal = Credit::charge(db, ini, c, now).refusal)
                throw std::runtime_error("the credit was refused: " + refusal->text.toStdString());
            if (round == 1)
                continue; // each size's texts prepared once
            const qint64 n = db.statementCount() - before;
            creditCounts << u"%1 lines: %2"_s.arg(lines).arg(n);
            creditConstant = creditConstant && (creditStatements < 0 || creditStatements == n);
            creditStatements = n;
        }
    }

    // Reports the best times and their ratio against Goal, with the statement count of the largest
    // bill beside them.
    bool met = ratioAgainstBare(
        u"payment of a %1-line bill, two goods a dish, member and referrer points %2 (%3 bills)"_s.arg(Lines)
            .arg(label)
            .arg(Bills),
        oursMs, bareMs, Goal, u"payment"_s, statements);
    out(u"  payment statements by lines %1: %2 %3"_s.arg(
        label, counts.join(u"; "_s), constant ? u"(constant) OK"_s : u"(grow with lines) MISSED"_s));
    met = met && constant;
    out(u"  credit statements by lines %1: %2 %3"_s.arg(
        label, creditCounts.join(u"; "_s), creditConstant ? u"(constant) OK"_s : u"(grow with lines) MISSED"_s));
    met = met && creditConstant;

    if (db.engine() == Engine::PostgreSQL) {
        // The round trips of a warm checkout as they cross a real connection, counted by a relay
        // between the program and the server, beside the program's own count.
        QStringList trips;
        bool few = true, agree = true;
        QHostAddress address;
        // The relay is only set up when the host is a literal IPv4 address. A host name fails
        // setAddress, and the check is then marked missed.
        if (address.setAddress(params.host) && address.protocol() == QAbstractSocket::IPv4Protocol) {
            CountingRelay relay(params.host, params.port > 0 ? params.port : 5432);
            ConnectionParams through = params;
            through.port = relay.port();
            Database relayed;
            relayed.open(through);
            // Each size is paid twice over the relayed connection, and only the second payment's
            // counts remain. Each count must be at most MaxRoundTrips, and the relay's count must
            // equal the program's own.
            for (int lines : {1, Lines, 100}) {
                long long real = 0;
                qint64 own = 0;
                for (int round = 1; round <= 2; ++round) {
                    openBill(db, nextBill(), round, lines);
                    const Payment::Request p = requestFor(db, ini);
                    const long long before = relay.roundTrips();
                    const qint64 ownBefore = relayed.roundTrips();
                    if (Payment::pay(relayed, ini, p, now).refusal)
                        throw std::runtime_error("the payment was refused");
                    real = relay.roundTrips() - before;
                    own = relayed.roundTrips() - ownBefore;
                }
                trips << u"%1 lines: %2 (counted by the program: %3)"_s.arg(lines).arg(real).arg(own);
                few = few && real <= MaxRoundTrips;
                agree = agree && real == own;
            }
            relayed.close();
        } else {
            few = false;
            trips << u"not counted: the server is not reached over TCP"_s;
        }
        out(u"  warm payment round trips on a real connection %1: %2 (goal <= %3 at any size) %4"_s.arg(
            label, trips.join(u"; "_s), QString::number(MaxRoundTrips), few && agree ? u"OK"_s : u"MISSED"_s));
        met = met && few && agree;

        // The server a LAN away: every statement waits its round trip, ours and the bare form's alike.
        const auto wait = RoundTripDelay::waiter(std::chrono::microseconds(1000));
        // The best delayed time of each side, and the round trips of the last delayed payment.
        double delayed = std::numeric_limits<double>::max(), delayedBare = delayed;
        qint64 delayedTrips = 0;
        for (int r = 0; r <= runs; ++r) {
            openBill(db, nextBill(), r);
            const Payment::Request ours = requestFor(db, ini);
            {
                // Scoped to this block, so the 1 ms wait applies only to our payment and is gone
                // before the bare form runs.
                RoundTripDelay delay(db, std::chrono::microseconds(1000));
                const qint64 before = db.roundTrips();
                QElapsedTimer t;
                t.start();
                if (Payment::pay(db, ini, ours, now).refusal)
                    throw std::runtime_error("the payment was refused");
                delayed = std::min(delayed, double(t.nsecsElapsed()) / 1e6);
                delayedTrips = db.roundTrips() - before;
            }
            openBill(db, nextBill(), r);
            const Payment::Request same = requestFor(db, ini);
            // The bare form waits the same 1 ms before each statement it sends; the wait is
            // cleared right after its run.
            b.setBeforeEach(wait);
            QElapsedTimer t;
            t.start();
            bare(db, b, same, now);
            delayedBare = std::min(delayedBare, double(t.nsecsElapsed()) / 1e6);
            b.setBeforeEach({});
        }
        // For example, 30 ms delayed against 25 ms bare gives 1.2, which still meets DelayedGoal
        // because the test is <=.
        const double ratio = delayed / delayedBare;
        out(u"payment of a %1-line bill at 1 ms a round trip %2: %3 in %4 round trips vs bare %5 in %6 = %7 "
            u"(goal <= %8x) %9"_s.arg(Lines)
                .arg(label, ms(delayed))
                .arg(delayedTrips)
                .arg(ms(delayedBare))
                .arg(b.statementsLastRun())
                .arg(ratioText(ratio), QString::number(DelayedGoal))
                .arg(ratio <= DelayedGoal ? u"OK"_s : u"MISSED"_s));
        met = met && ratio <= DelayedGoal;
    }
    return met;
}

} // namespace PaymentBench
