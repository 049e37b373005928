#include "PaymentBench.h"

#include "BareStatements.h"
#include "BenchOutput.h"
#include "BoundRows.h"
#include "RoundTripDelay.h"
#include "CheckoutBill.h"
#include "Credit.h"
#include "IniIo.h"
#include "Payment.h"
#include "SchemaUpgrade.h"
#include "SettingsKeys.h"
#include "StockLedger.h"
#include "TableBoard.h"
#include "Transaction.h"

#include <QDir>
#include <QElapsedTimer>

#include <limits>
#include <map>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace BenchOutput;

namespace PaymentBench {

namespace {

constexpr double Goal = 1.5;
constexpr double DelayedGoalMs = 60;
constexpr int Dishes = 200;
constexpr int Lines = 20;
constexpr int Bills = 100000; // a year of a busy restaurant's bills
constexpr int Days = 365;
const QDate Today(2026, 12, 16);

QString dishNo(int i) { return padded(i + 1, 6); }
QString dishName(int i) { return u"菜品%1"_s.arg(i + 1); }
QString goods(int dish, int part) { return u"货品%1-%2"_s.arg(dish + 1).arg(part + 1); }

void buildData(Database &db)
{
    SchemaUpgrade::createNew(db);
    Transaction tx(db);
    db.exec(u"insert into 库房 (库房名) values ('一号库')"_s);
    db.exec(u"insert into 区域与库房 (区域, 库房) values ('大厅', '一号库')"_s);
    db.exec(u"insert into 台位信息 (名称, 位置, 状态, 单号, 座位数, id) values ('A1', '大厅', '空闲', '', 8, 0)"_s);
    for (int i = 0; i < Dishes; ++i) {
        db.exec(u"insert into 菜品 (菜品编号, 菜品全名, 菜品简称, 单价, 单位, 大类, 小类) values (?, ?, 'CP', ?, '份', ?, '小类')"_s,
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
    for (int m = 0; m < 5000; ++m)
        db.exec(u"insert into 顾客信息 (顾客编号, 顾客名, 类型, 积分, 可用积分, 储蓄金额, 推荐人编号) "
                "values (?, ?, '金卡', 0, 0, 0, ?)"_s,
                {padded(m + 1, 5), u"会员%1"_s.arg(m + 1), m == 0 ? u"00002"_s : u""_s});
    // A year of closed bills and of the postings they left.
    for (int b = 0; b < Bills; ++b)
        db.exec(u"insert into 消费单 (单号, 营业日期, 点菜时间, 台位编号, 结帐时间, 应付金额, 折后金额, 实付金额, 折扣, 占用时间) "
                "values (?, ?, '12:00:00', 'A1', '13:00:00', 200, 200, 200, 1, 0.05)"_s,
                {u"H%1"_s.arg(b, 7, 10, QChar(u'0')), Today.addDays(-1 - b % Days)});
    for (int d = 1; d <= Days; ++d)
        for (int i = 0; i < Dishes; i += 4) {
            db.exec(u"insert into 菜品销售排名 (菜品编号, 日期, 所属区域, 数量) values (?, ?, '大厅', 5)"_s,
                    {dishNo(i), Today.addDays(-d)});
            db.exec(u"insert into 前台销售 (销售日期, 货品名称, 所属区域, 类型, 销售数量, 销售单价, 实收金额, 当班收银员) "
                    "values (?, ?, '大厅', '原料', 5, 12.5, 62.5, '王芳')"_s,
                    {Today.addDays(-d), goods(i, 0)});
        }
    tx.commit();
}

// A bill of `lines` lines open on A1, as ordering leaves it.
void openBill(Database &db, const QString &billNo, int round, int lines = Lines)
{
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

// The payment's minimal set-based statements, with the same values, in one transaction and nothing
// else: every posting one statement for all lines, the values computed as a bare client would.
void bare(Engine engine, BareStatements &b, const Payment::Request &r, const QDateTime &now)
{
    const QString billNo = r.bill.number;
    const QString member = r.member.number;
    const QDate today = now.date();
    const QString area = u"大厅"_s, warehouse = u"一号库"_s;
    const CheckoutModel::Figures &f = r.model.figures();
    b.control(engine == Engine::PostgreSQL ? u"BEGIN ISOLATION LEVEL SERIALIZABLE"_s : u"BEGIN IMMEDIATE"_s);
    b.value(u"select count(*) from 台位信息 where 名称 = ? and 状态 = ? and trim(单号) = ?"_s,
            {r.tableName, TableBoard::Occupied, billNo});
    b.value(u"select 营业日期, 点菜时间 from 消费单 where 单号 = ? and coalesce(开单标识, '') = ?"_s, {billNo, r.bill.token});
    QSqlQuery &lines = b.run(u"select 消费菜品.菜品编号, 消费菜品.数量, 消费菜品.价格, 菜品.菜品全名, 菜品.单位 "
                             "from 消费菜品 left join 菜品 on 消费菜品.菜品编号 = 菜品.菜品编号 "
                             "where 消费菜品.消费单号 = ? order by coalesce(菜品.大类, ''), 消费菜品.菜品编号"_s,
                             {billNo});
    std::vector<std::pair<QString, double>> sold;
    while (lines.next())
        sold.emplace_back(lines.value(3).toString(), lines.value(1).toDouble());
    b.value(u"select c.顾客编号 as number, c.顾客名 as name, c.性别 as sex, c.类型 as type, t.类型 as known, "
            "t.折率 as rate, c.积分 as points, c.可用积分 as usable, c.已用积分 as used, c.储蓄金额 as balance, "
            "c.推荐人编号 as referrer "
            "from 顾客信息 c left join 顾客类型 t on t.类型 = c.类型 where c.顾客编号 = ?"_s,
            {member});
    b.run(u"update 消费单 set 收银员 = ?, 结帐时间 = ?, 应付金额 = ?, 折后金额 = ?, 抹零金额 = ?, 代金券 = ?, 实付金额 = ?, "
          "折扣 = ?, 服务费 = ?, 占用时间 = ?, 客户编号 = ? where 单号 = ? and coalesce(开单标识, '') = ?"_s,
          {r.cashier, r.time.toString(u"hh:mm:ss"_s), f.fullPrice.toVariant(),
           r.model.discountedBeforeRoundingOff().toVariant(), f.roundingOff.toVariant(), f.voucher.toVariant(),
           f.total.toVariant(), r.model.discountFactor(), Money().toVariant(), 0.02, member, billNo, r.bill.token});
    b.run(u"update 台位信息 set 状态 = ?, 单号 = ? where 名称 = ? and 状态 = ? and trim(单号) = ?"_s,
          {TableBoard::Free, QString(u""_s), r.tableName, TableBoard::Occupied, billNo});
    b.run(u"delete from 消费菜品 where 消费单号 = ?"_s, {billNo});
    for (const auto &[number, source] : {std::pair{member, u"消费获赠"_s}, {r.member.referrerNumber, u"推荐人获赠"_s}}) {
        b.run(u"update 顾客信息 set 积分 = coalesce(积分, 0) + ?, 可用积分 = coalesce(可用积分, 0) + ? where 顾客编号 = ?"_s,
              {5, 5, number});
        b.run(u"insert into 积分记录 (日期, 顾客编号, 顾客类型, 顾客姓名, 积分来源, 消费单, 对应金额, 获得积分) "
              "values (?, ?, ?, ?, ?, ?, ?, ?)"_s,
              {today, number, u"金卡"_s, u"会员"_s, source, billNo, f.discounted.toVariant(), 5});
    }
    // The dishes' numbers, the day's ranking.
    BoundRows names({{u"name"_s, BoundRows::Text}});
    for (const auto &line : sold)
        names.append({line.first});
    std::map<int, QString> numbers;
    QSqlQuery &found = b.run(u"select n.ord, min(d.菜品编号), count(*) from 菜品 d join "_s + names.table(engine, u"n"_s)
                                 + u" on d.菜品全名 = n.name group by n.ord"_s,
                             {names.bound()});
    while (found.next())
        numbers[found.value(0).toInt()] = found.value(1).toString();
    BoundRows ranked({{u"no"_s, BoundRows::Text}, {u"q"_s, BoundRows::Real}, {u"day"_s, BoundRows::Date},
                      {u"area"_s, BoundRows::Text}});
    for (int i = 0; i < int(sold.size()); ++i)
        ranked.append({numbers[i], sold[std::size_t(i)].second, today, area});
    b.run(u"insert into 菜品销售排名 (菜品编号, 数量, 日期, 所属区域) select r.no, r.q, r.day, r.area from "_s
              + ranked.table(engine, u"r"_s)
              + u" where true order by r.ord on conflict (日期, 菜品编号, 所属区域) do update "
                u"set 数量 = 菜品销售排名.数量 + excluded.数量"_s,
          {ranked.bound()});
    b.value(u"select 库房 from 区域与库房 where 区域 = ?"_s, {area});
    // The recipes, the stock rows they take from, the counter sales.
    QSqlQuery &recipes = b.run(u"select n.name, c.名称, c.数量, c.单位 from "_s + names.table(engine, u"n"_s)
                                   + u" join 菜品 d on d.菜品全名 = n.name join 套餐成分 c on c.所属编号 = d.菜品编号 "
                                     u"where c.保存 = ? order by n.ord, c.id"_s,
                               {names.bound(), true});
    std::map<QString, double> perDish;
    BoundRows keys({{u"goods"_s, BoundRows::Text}, {u"unit"_s, BoundRows::Text}});
    BoundRows goods({{u"name"_s, BoundRows::Text}});
    std::vector<std::pair<QString, double>> parts; // goods, quantity
    std::map<QString, double> quantityOfDish;
    for (const auto &[name, quantity] : sold)
        quantityOfDish[name] = quantity;
    while (recipes.next()) {
        const QString g = recipes.value(1).toString();
        keys.append({g, recipes.value(3).toString()});
        goods.append({g});
        parts.emplace_back(g, StockLedger::fourDecimals(quantityOfDish[recipes.value(0).toString()]
                                                        * recipes.value(2).toString().toDouble()));
    }
    QSqlQuery &stock = b.run(u"select k.ord, s.ID, s.进货单价 from 库存表 s join "_s + keys.table(engine, u"k"_s)
                                 + u" on s.ID = (select min(ID) from 库存表 where 货名 = k.goods and 存货单位 = k.unit "
                                   u"and 存货库房 = ?)"_s,
                             {keys.bound(), warehouse});
    BoundRows taken({{u"id"_s, BoundRows::Integer}, {u"q"_s, BoundRows::Real}, {u"v"_s, BoundRows::Amount}});
    while (stock.next()) {
        const auto &[name, q] = parts[std::size_t(stock.value(0).toInt())];
        taken.append({stock.value(1), q, StockLedger::valueSold(q, Money::fromVariant(stock.value(2))).toVariant()});
    }
    b.run(u"update 库存表 set 存货数量 = 存货数量 - b.q, 总价值 = 总价值 - b.v from "_s + taken.table(engine, u"b"_s)
              + u" where 库存表.ID = b.id"_s,
          {taken.bound()});
    QSqlQuery &counter = b.run(u"select n.ord, s.货名, s.货品类型, s.进货单价 from 库存表 s join "_s
                                   + goods.table(engine, u"n"_s)
                                   + u" on s.ID = (select min(ID) from 库存表 where 货名 = n.name)"_s,
                               {goods.bound()});
    BoundRows sales({{u"name"_s, BoundRows::Text}, {u"type"_s, BoundRows::Text}, {u"q"_s, BoundRows::Real},
                     {u"price"_s, BoundRows::Amount}, {u"v"_s, BoundRows::Amount}, {u"day"_s, BoundRows::Date},
                     {u"cashier"_s, BoundRows::Text}, {u"area"_s, BoundRows::Text}});
    while (counter.next()) {
        const double q = parts[std::size_t(counter.value(0).toInt())].second;
        const Money cost = Money::fromVariant(counter.value(3));
        sales.append({counter.value(1), counter.value(2), q, cost.toVariant(), StockLedger::valueSold(q, cost).toVariant(),
                      today, r.cashier, area});
    }
    b.run(u"insert into 前台销售 (货品名称, 类型, 销售数量, 销售日期, 当班收银员, 销售单价, 所属区域, 实收金额) "
          u"select s.name, s.type, s.q, s.day, s.cashier, s.price, s.area, s.v from "_s
              + sales.table(engine, u"s"_s)
              + u" where true order by s.ord on conflict (销售日期, 货品名称, 所属区域) do update set "
                u"当班收银员 = excluded.当班收银员, 销售数量 = 前台销售.销售数量 + excluded.销售数量, "
                u"实收金额 = 前台销售.实收金额 + excluded.实收金额"_s,
          {sales.bound()});
    b.finish();
    b.control(u"COMMIT"_s);
}

} // namespace

bool run(const QString &label, const ConnectionParams &given, const QString &home, int runs)
{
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
    db.close();
    db.open(params);

    BareStatements b(db.connection());
    const QDateTime now(Today, QTime(13, 0));
    int billCount = 0;
    const auto nextBill = [&]() { return u"P%1"_s.arg(billCount++, 6, 10, QChar(u'0')); };
    struct Paid {
        double ms = 0;
        qint64 statements = 0, roundTrips = 0;
    };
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

    double oursMs = std::numeric_limits<double>::max(), bareMs = oursMs;
    // Interleaved, so that a slow phase of the machine touches both alike. The first round posts the
    // day's rows; the rounds measured add to them, as the day's later checkouts do.
    for (int r = 0; r <= runs * 2; ++r) {
        const double ms = payOnce(r, Lines).ms;
        openBill(db, nextBill(), r);
        const Payment::Request same = requestFor(db, ini);
        QElapsedTimer t;
        t.start();
        bare(db.engine(), b, same, now);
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
    for (int lines : {5, Lines, 100}) {
        payOnce(1, lines); // each size's texts prepared once, as through the day
        const Paid p = payOnce(2, lines);
        const qint64 n = p.statements;
        counts << u"%1 lines: %2 statements, %3 round trips"_s.arg(lines).arg(n).arg(p.roundTrips);
        constant = constant && (statements < 0 || statements == n);
        statements = n;
    }
    // The same bills put on credit: the postings are the payment's.
    QStringList creditCounts;
    bool creditConstant = true;
    qint64 creditStatements = -1;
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

    bool met = ratioAgainstBare(
        u"payment of a %1-line bill, two goods a dish, member and referrer points %2 (%3 bills)"_s.arg(Lines)
            .arg(label)
            .arg(Bills),
        oursMs, bareMs, Goal, u"payment"_s, statements);
    out(u"  payment statements by lines %1: %2 %3"_s.arg(label, counts.join(u"; "_s),
                                                       constant ? u"(constant) OK"_s : u"(grow with lines) MISSED"_s));
    met = met && constant;
    out(u"  credit statements by lines %1: %2 %3"_s.arg(label, creditCounts.join(u"; "_s),
                                                      creditConstant ? u"(constant) OK"_s : u"(grow with lines) MISSED"_s));
    met = met && creditConstant;

    // The server a LAN away: every statement waits its round trip.
    if (db.engine() == Engine::PostgreSQL) {
        double delayed = std::numeric_limits<double>::max();
        qint64 delayedStatements = 0;
        for (int r = 0; r <= runs; ++r) {
            openBill(db, nextBill(), r);
            const Payment::Request ours = requestFor(db, ini);
            RoundTripDelay delay(db, std::chrono::microseconds(1000));
            const qint64 before = db.statementCount();
            QElapsedTimer t;
            t.start();
            if (Payment::pay(db, ini, ours, now).refusal)
                throw std::runtime_error("the payment was refused");
            delayed = std::min(delayed, double(t.nsecsElapsed()) / 1e6);
            delayedStatements = db.statementCount() - before;
        }
        out(u"payment of a %1-line bill at 1 ms a round trip %2: %3 for %6 statements (goal <= %4 ms) %5"_s.arg(Lines)
                .arg(label, ms(delayed))
                .arg(DelayedGoalMs)
                .arg(delayed <= DelayedGoalMs ? u"OK"_s : u"MISSED"_s)
                .arg(delayedStatements));
        met = met && delayed <= DelayedGoalMs;
    }
    return met;
}

} // namespace PaymentBench
