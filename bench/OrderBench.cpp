#include "OrderBench.h"

#include "BareStatements.h"
#include "BenchOutput.h"
#include "OrderStore.h"
#include "SchemaUpgrade.h"
#include "TableBoard.h"
#include "Transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <limits>
#include <map>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace BenchOutput;

namespace OrderBench {

namespace {

constexpr double Goal = 2.0;
constexpr double TripsGoal = 1.2; // round trips per statement of the commands
constexpr int Dishes = 200;
int OrderLines = 20;

QString dishNo(int i)
{
    return padded(i + 1, 6);
}

QString dishName(int i)
{
    return u"菜品%1"_s.arg(i + 1);
}

void buildMenu(Database &db)
{
    SchemaUpgrade::createNew(db);
    Transaction tx(db);
    for (int i = 0; i < Dishes; ++i)
        db.exec(u"insert into 菜品 (菜品编号, 菜品全名, 菜品简称, 单价, 单位, 大类, 小类) values (?, ?, ?, ?, ?, ?, ?)"_s,
                {dishNo(i), dishName(i), u"CP"_s, Money::fromDouble(8 + i % 50 + 0.5).value().toVariant(), u"份"_s,
                 u"类%1"_s.arg(i % 8), u"小类%1"_s.arg(i % 16)});
    db.exec(u"insert into 台位信息 (名称, 位置, 状态, 单号, 座位数) values ('A1', '大厅', '空闲', '', 8)"_s);
    tx.commit();
}

// A bill opened on A1, as F3 leaves it.
void openBill(Database &db, const QString &bill)
{
    db.exec(u"update 台位信息 set 状态 = ?, 单号 = ? where 名称 = 'A1'"_s, {TableBoard::Occupied, bill});
    db.exec(u"insert into 消费单 (单号) values (?)"_s, {bill});
}

OrderStore::Dish dish(int i)
{
    return {dishNo(i), dishName(i), u"类%1"_s.arg(i % 8), u"小类%1"_s.arg(i % 16), Money::fromDouble(8 + i % 50 + 0.5).value(),
            u"份"_s};
}

OrderStore::OrderHeader header(const QString &bill)
{
    return {bill, u"A1"_s, u"大厅"_s, u"6"_s, u"王芳"_s, u"前台一"_s, u"19:05:32"_s, QDate(2026, 12, 16), QString()};
}

QList<OrderStore::Line> orderLines()
{
    OrderStore::OrderList list;
    for (int i = 0; i < OrderLines; ++i)
        list.add(dish(i * 7 % Dishes), 1 + i % 3);
    return list.lines();
}

// The order, 5 additions (3 to lines on the bill, 2 new) and 2 returns (one part, one whole line).
void ours(Database &db, const QString &bill)
{
    const auto lines = orderLines();
    OrderStore::placeOrder(db, header(bill), lines);
    auto shown = OrderStore::billLines(db, bill);
    for (int k = 0; k < 3; ++k)
        OrderStore::addDish(db, bill, dish(k * 7), 1, u"0.00"_s, shown[k]);
    OrderStore::addDish(db, bill, dish(3), 2, u"0.00"_s);
    OrderStore::addDish(db, bill, dish(5), 1, u"0.00"_s);
    shown = OrderStore::billLines(db, bill);
    const QDateTime at(QDate(2026, 12, 16), QTime(19, 30));
    OrderStore::returnDish(db, {bill, shown[4], 1, u"上错菜"_s, at, u"0.00"_s});
    OrderStore::returnDish(db, {bill, shown[5], shown[5].quantity, u"上错菜"_s, at, u"0.00"_s});
}

using Bare = BareStatements;

// The statements of `ours`, with the same values, in one transaction and nothing else.
void bare(Database &db, Bare &b, const QString &bill)
{
    const bool pg = db.engine() == Engine::PostgreSQL;
    const QString id = pg ? u"ctid"_s : u"rowid"_s;
    b.control(pg ? u"BEGIN"_s : u"BEGIN IMMEDIATE"_s);
    const QString open = u"select count(*) from 台位信息 where 状态 = ? and 单号 = ?"_s;
    const QString byLine = id + u" = (select "_s + id +
                           u" from %1 where 消费单号 = ? and 菜品编号 = ? order by abs(数量 - ?), abs(价格 - ?), "_s + id +
                           u" limit 1)"_s;
    const QString first = id + u" = (select "_s + id + u" from 消费菜品 where 消费单号 = ? and 菜品编号 = ? order by "_s + id +
                          u" limit 1)"_s;
    const QString scratch = u"insert into 加菜退菜零时表 (单号, 菜名, 数量, 单位, 状态, 类型) values (?, ?, ?, ?, ?, ?)"_s;

    b.value(open, {TableBoard::Occupied, bill});
    b.run(u"update 消费单 set 人数 = ?, 台位编号 = ?, 台位区域 = ?, 开单机器 = ?, 开单服务员 = ?, 点菜时间 = ?, "
          u"营业日期 = ?, 备注 = ? where 单号 = ? and (备注 is null or 备注 <> ?)"_s,
          {6, u"A1"_s, u"大厅"_s, u"前台一"_s, u"王芳"_s, u"19:05:32"_s, QDate(2026, 12, 16), u"*"_s, bill, u"*"_s});
    for (const OrderStore::Line &l : orderLines()) {
        const QString number = b.value(u"select 菜品编号 from 菜品 where 菜品全名 = ?"_s, {l.name}).toString();
        const QVariantList v{bill, number, l.quantity, l.amount.toVariant()};
        b.run(u"insert into 消费菜品 (消费单号, 菜品编号, 数量, 价格) values (?, ?, ?, ?)"_s, v);
        b.run(u"insert into 消费菜品明细 (消费单号, 菜品编号, 数量, 价格) values (?, ?, ?, ?)"_s, v);
    }
    auto lines = [&] {
        QList<OrderStore::BillLine> out;
        QSqlQuery &q = b.run(u"select d.菜品全名, l.菜品编号, l.数量, l.价格, d.单位, d.大类 from 消费菜品 l "
                            u"join 菜品 d on l.菜品编号 = d.菜品编号 where l.消费单号 = ? order by l."_s + id,
                            {bill});
        while (q.next())
            out << OrderStore::BillLine{q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(),
                                        Money::fromVariant(q.value(3)), q.value(4).toString(), q.value(5).toString()};
        return out;
    };
    auto add = [&](const OrderStore::Dish &d, double quantity, const std::optional<OrderStore::BillLine> &shown) {
        b.value(open, {TableBoard::Occupied, bill});
        b.run(scratch, {bill, d.name, quantity, d.unit, u"加菜"_s, d.category});
        const Money added = d.price.times(quantity);
        QSqlQuery &q = shown ? b.run(u"select 数量, 价格 from 消费菜品 where "_s + byLine.arg(u"消费菜品"_s),
                                    {bill, d.number, shown->quantity, shown->amount.toVariant()})
                            : b.run(u"select 数量, 价格 from 消费菜品 where "_s + first, {bill, d.number});
        if (!q.next()) {
            for (const QString &t : {u"消费菜品"_s, u"消费菜品明细"_s})
                b.run(u"insert into "_s + t + u" (消费单号, 菜品编号, 数量, 价格) values (?, ?, ?, ?)"_s,
                      {bill, d.number, quantity, added.toVariant()});
            return;
        }
        const double oldQ = q.value(0).toDouble();
        const Money oldA = Money::fromVariant(q.value(1));
        const QVariantList v{oldQ + quantity, (oldA + added).rounded(1).toVariant(), bill, d.number};
        b.run(u"update 消费菜品 set 数量 = ?, 价格 = ? where "_s + byLine.arg(u"消费菜品"_s), v + QVariantList{oldQ, oldA.toVariant()});
        b.run(u"update 消费菜品明细 set 数量 = ?, 价格 = ? where "_s + byLine.arg(u"消费菜品明细"_s),
              v + QVariantList{oldQ, oldA.toVariant()});
    };
    auto ret = [&](const OrderStore::BillLine &l, double quantity) {
        b.value(open, {TableBoard::Occupied, bill});
        QSqlQuery &q = b.run(u"select 数量, 价格 from 消费菜品 where "_s + byLine.arg(u"消费菜品"_s),
                            {bill, l.dishNo, l.quantity, l.amount.toVariant()});
        q.next();
        const double storedQ = q.value(0).toDouble();
        const Money storedA = Money::fromVariant(q.value(1));
        b.value(u"select count(*) from 消费菜品 where 消费单号 = ?"_s, {bill});
        b.run(u"insert into 退菜记录 (所属单号, 菜品名称, 退菜数量, 退菜时间, 退菜原因) values (?, ?, ?, ?, ?)"_s,
              {bill, l.name, quantity, u"2026-12-16 19:30:00"_s, u"上错菜"_s});
        b.run(scratch, {bill, l.name, quantity, l.unit, u"退菜"_s, l.category});
        const Money price = Money::fromVariant(b.value(u"select 单价 from 菜品 where 菜品全名 = ?"_s, {l.name}));
        const QVariantList which{bill, l.dishNo, storedQ, storedA.toVariant()};
        for (const QString &t : {u"消费菜品"_s, u"消费菜品明细"_s}) {
            if (storedQ - quantity > 0)
                b.run(u"update "_s + t + u" set 数量 = ?, 价格 = ? where "_s + byLine.arg(t),
                      QVariantList{storedQ - quantity, (storedA - price.times(quantity)).rounded(1).toVariant()} + which);
            else
                b.run(u"delete from "_s + t + u" where "_s + byLine.arg(t), which);
        }
    };
    auto shown = lines();
    for (int k = 0; k < 3; ++k)
        add(dish(k * 7), 1, shown[k]);
    add(dish(3), 2, std::nullopt);
    add(dish(5), 1, std::nullopt);
    shown = lines();
    ret(shown[4], 1);
    ret(shown[5], shown[5].quantity);
    b.finish();
    b.control(u"COMMIT"_s);
}

} // namespace

bool run(const QString &label, const ConnectionParams &given, const QString &home, int runs)
{
    const ConnectionParams params = figureDatabase(label, given, home, u"orders.db"_s);
    Database db;
    db.open(params);
    buildMenu(db);

    bool met = true;
    int counter = 0;
    auto nextBill = [&]() -> QString { return u"20261216"_s + padded(++counter, 4); };
    auto freeTable = [&] { db.exec(u"update 台位信息 set 状态 = '空闲', 单号 = '' where 名称 = 'A1'"_s); };
    for (const int lines : {20, 100}) {
        OrderLines = lines;
        // A new connection, so that the first run pays every prepare as a workstation's first order does.
        db.close();
        db.open(params);
        Database &commands = db;
        Bare b(db.connection());
        double oursMs = std::numeric_limits<double>::max(), bareMs = oursMs;
        qint64 statements = 0, firstTrips = 0, trips = 0;
        // Interleaved, so that a slow phase of the machine touches both alike.
        for (int r = 0; r < runs * 3; ++r) {
            QString bill = nextBill();
            openBill(db, bill);
            const qint64 before = commands.statementCount(), tripsBefore = commands.roundTrips();
            QElapsedTimer t;
            t.start();
            ours(commands, bill);
            oursMs = std::min(oursMs, double(t.nsecsElapsed()) / 1e6);
            statements = commands.statementCount() - before;
            trips = commands.roundTrips() - tripsBefore;
            if (r == 0)
                firstTrips = trips;
            freeTable();

            bill = nextBill();
            openBill(db, bill);
            t.restart();
            bare(db, b, bill);
            bareMs = std::min(bareMs, double(t.nsecsElapsed()) / 1e6);
            freeTable();
        }
        const double ratio = oursMs / bareMs;
        const double firstPerStatement = double(firstTrips) / double(statements);
        const double perStatement = double(trips) / double(statements);
        const bool ok = ratio <= Goal && firstPerStatement <= TripsGoal && perStatement <= TripsGoal;
        met = met && ok;
        out(u"order of %1 dishes, 5 additions, 2 returns %2: %3 vs bare in one transaction %4 = %5 (goal <= %6x) %7"_s
                .arg(OrderLines)
                .arg(label, ms(oursMs), ms(bareMs), ratioText(ratio))
                .arg(Goal, 0, 'f', 0)
                .arg(ratio <= Goal ? u"OK"_s : u"MISSED"_s));
        out(u"  %1 statements in the commands, transactions and savepoints included; round trips %2 on a new "
            u"connection, %3 after (%4 and %5 a statement, goal <= %6) %7"_s.arg(statements)
                .arg(firstTrips)
                .arg(trips)
                .arg(firstPerStatement, 0, 'f', 2)
                .arg(perStatement, 0, 'f', 2)
                .arg(TripsGoal, 0, 'f', 1)
                .arg(firstPerStatement <= TripsGoal && perStatement <= TripsGoal ? u"OK"_s : u"MISSED"_s));
    }
    return met;
}

} // namespace OrderBench
