/*
 * Times the program's order commands (placing an order, adding a dish, returning one) against the
 * fewest bare statements that write the same rows, and checks that both wrote alike. `run` builds
 * a menu and one table, then for bills of 20 and 100 lines alternates the commands and their bare
 * statements on fresh bills, counting statements and round trips from a new connection. It then
 * times each command alone on orders of 5, 20 and 100 lines, and on PostgreSQL again at 1 ms a
 * round trip. State shared across all of this: the bill counter, table A1 reopened for every bill,
 * and `OrderLines`, the default size of `orderLines`.
 */
#include "OrderBench.h"

#include "BareStatements.h"
#include "BenchOutput.h"
#include "BoundRows.h"
#include "OrderStore.h"
#include "RoundTripDelay.h"
#include "SchemaUpgrade.h"
#include "TableBoard.h"
#include "Transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace BenchOutput;

namespace OrderBench {

namespace {

// Goal for the whole sequence of commands: the commands' best time over the bare statements' best
// time, each command in its own transaction.
constexpr double Goal = 2.0;
// Round trips per statement of the commands on a connection that ran them before; on a new one each
// text is prepared once besides.
constexpr double TripsGoal = 1.2;
constexpr double CommandGoal = 1.5; // each command against its statements run bare
// A LAN away, at 1 ms a statement: an order of any size, an addition or a return.
constexpr double OrderDelayedGoalMs = 40;
// Goal for one addition or one return a LAN away, checked only on PostgreSQL.
constexpr double ChangeDelayedGoalMs = 10;
// Menu size; every dish index is taken modulo this, so `dish(i)` always names a row `buildMenu`
// wrote.
constexpr int Dishes = 200;
// Not constant: `run` sets it to 20, then 100, and `ours` and `bare` both call `orderLines()`
// without a count, so both sides write the same order.
int OrderLines = 20;

// Dish numbers start at 1, so index 0 gets the number 1, padded by `padded` to 6 places.
QString dishNo(int i)
{
    return padded(i + 1, 6);
}

QString dishName(int i)
{
    return u"菜品%1"_s.arg(i + 1);
}

// Recreates the schema, then writes the menu and table A1 in one transaction. Row i's price is 8 +
// i % 50 + 0.5 (i = 57 gives 15.5), its category i % 8 and its subcategory i % 16. `dish(i)` must
// repeat exactly these values, because the bare order finds each dish by its full name and the
// amounts are compared row by row.
void buildMenu(Database &db)
{
    SchemaUpgrade::createNew(db);
    Transaction tx(db);
    for (int i = 0; i < Dishes; ++i)
        db.exec(
            u"insert into 菜品 (菜品编号, 菜品全名, 菜品简称, 单价, 单位, 大类, 小类) values (?, ?, ?, ?, ?, ?, ?)"_s,
            {dishNo(i), dishName(i), u"CP"_s, Money::fromDouble(8 + i % 50 + 0.5).value().toVariant(), u"份"_s,
             u"类%1"_s.arg(i % 8), u"小类%1"_s.arg(i % 16)});
    db.exec(u"insert into 台位信息 (名称, 位置, 状态, 单号, 座位数) values ('A1', '大厅', '空闲', '', 8)"_s);
    tx.commit();
}

// A bill opened on A1, as F3 leaves it.
void openBill(Database &db, const QString &bill)
{
    // Both commands and bare statements treat a bill as open only while A1 is occupied with its
    // number and the bill row exists with an empty flag (see `OpenCount`); this writes that state.
    db.exec(u"update 台位信息 set 状态 = ?, 单号 = ? where 名称 = 'A1'"_s, {TableBoard::Occupied, bill});
    db.exec(u"insert into 消费单 (单号) values (?)"_s, {bill});
}

// Mirrors row i of `buildMenu`, so a command given this dish matches what the menu table holds.
OrderStore::Dish dish(int i)
{
    return {dishNo(i),
            dishName(i),
            u"类%1"_s.arg(i % 8),
            u"小类%1"_s.arg(i % 16),
            Money::fromDouble(8 + i % 50 + 0.5).value(),
            u"份"_s};
}

OrderStore::OrderHeader header(const QString &bill)
{
    // `bareOrder` writes these same header values as literals; change both together or
    // `checkSameRows` fails.
    return {bill, u"A1"_s, u"大厅"_s, u"6"_s, u"王芳"_s, u"前台一"_s, u"19:05:32"_s, QDate(2026, 12, 16), QString()};
}

QList<OrderStore::Line> orderLines(int count = OrderLines)
{
    OrderStore::OrderList list;
    for (int i = 0; i < count; ++i)
        list.add(dish(i * 7 % Dishes), 1 + i % 3);
    return list.lines();
}

// The order, 5 additions (3 to lines on the bill, 2 new) and 2 returns (one part, one whole line).
void ours(Database &db, const QString &bill)
{
    // `shown` is the bill as the list shows it; each addition and return names its line by these
    // values, as a user's click would.
    const auto lines = orderLines();
    OrderStore::placeOrder(db, header(bill), lines);
    auto shown = OrderStore::billLines(db, bill);
    // Dish k * 7 is the dish of order line k, so these three add to lines already on the bill.
    for (int k = 0; k < 3; ++k)
        OrderStore::addDish(db, bill, dish(k * 7), 1, u"0.00"_s, shown[k]);
    OrderStore::addDish(db, bill, dish(3), 2, u"0.00"_s);
    OrderStore::addDish(db, bill, dish(5), 1, u"0.00"_s);
    // Re-read so the returns see the quantities and amounts the additions left.
    shown = OrderStore::billLines(db, bill);
    const QDateTime at(QDate(2026, 12, 16), QTime(19, 30));
    OrderStore::returnDish(db, {bill, shown[4], 1, u"上错菜"_s, at, u"0.00"_s});
    OrderStore::returnDish(db, {bill, shown[5], shown[5].quantity, u"上错菜"_s, at, u"0.00"_s});
}

using Bare = BareStatements;
using OrderStore::BillLine;

// The scratch row that every addition and return writes; the last column takes the dish's
// category.
const QString Scratch = u"insert into 加菜退菜零时表 (单号, 菜名, 数量, 单位, 状态, 类型) values (?, ?, ?, ?, ?, ?)"_s;
// Yields 1 while the bill is open and 0 otherwise; it binds the status, the bill and an empty
// flag, in that order.
const QString OpenCount = u"(select count(*) from 台位信息 t join 消费单 b on b.单号 = t.单号 where t.状态 = ? and "
                          u"b.单号 = ? and coalesce(b.开单标识, '') = ?)"_s;

// Physical row address, used to order rows and to pick one of several rows of the same dish; it is
// not stable across updates on PostgreSQL.
QString rowId(Engine engine)
{
    return engine == Engine::PostgreSQL ? u"ctid"_s : u"rowid"_s;
}

// The row of a dish a list line shows, as the commands pick it.
QString byLine(Engine engine, const QString &table)
{
    const QString id = rowId(engine);
    return id + u" = (select "_s + id + u" from "_s + table
        + u" where 消费单号 = ? and 菜品编号 = ? order by abs(数量 - ?), abs(价格 - ?), "_s + id + u" limit 1)"_s;
}

// The fewest statements that write an order's rows: the header, then each line table in one insert
// that finds the dishes itself.
void bareOrder(Engine engine, Bare &b, const QString &bill, const QList<OrderStore::Line> &lines)
{
    // Writes the header only on a bill with an empty flag, a note other than "*", and an occupied
    // table that holds it; it sets the note to "*", so a second call matches no row.
    b.run(u"update 消费单 set 人数 = ?, 台位编号 = ?, 台位区域 = ?, 开单机器 = ?, 开单服务员 = ?, 点菜时间 = ?, "
          u"营业日期 = ?, 备注 = ? where 单号 = ? and coalesce(开单标识, '') = ? and (备注 is null or 备注 <> ?) and "
          u"exists (select 1 from 台位信息 t where t.单号 = 消费单.单号 and t.状态 = ?)"_s,
          {6, u"A1"_s, u"大厅"_s, u"前台一"_s, u"王芳"_s, u"19:05:32"_s, QDate(2026, 12, 16), u"*"_s, bill, u""_s,
           u"*"_s, TableBoard::Occupied});
    // All lines go down as one bound value. That keeps the order at three statements whatever its
    // size, which the constant-statements check in `run` depends on.
    BoundRows rows({{u"name"_s, BoundRows::Text}, {u"q"_s, BoundRows::Real}, {u"a"_s, BoundRows::Amount}});
    for (const OrderStore::Line &l : lines)
        rows.append({l.name, l.quantity, l.amount.toVariant()});
    // Each table gets one insert; lines whose name matches no dish are dropped by the null test,
    // and `ord` keeps the list's order.
    for (const QString &t : {u"消费菜品"_s, u"消费菜品明细"_s})
        b.run(u"insert into "_s + t
                  + u" (消费单号, 菜品编号, 数量, 价格) select ?, n.no, n.q, n.a from (select l.ord, l.q, "
                    u"l.a, (select d.菜品编号 from 菜品 d where d.菜品全名 = l.name limit 1) as no from "_s
                  + rows.table(engine, u"l"_s) + u") n where n.no is not null order by n.ord"_s,
              {bill, rows.bound()});
}

// An addition as the command writes it: one read of the open bill and the row, the scratch row, the
// two line tables.
void bareAdd(Engine engine, Bare &b, const QString &bill, const OrderStore::Dish &d, double quantity,
             const std::optional<BillLine> &shown)
{
    // With no shown line, the addition goes to the bill's earliest row of the dish.
    const QString id = rowId(engine);
    const QString first = id + u" = (select "_s + id + u" from 消费菜品 where 消费单号 = ? and 菜品编号 = ? order by "_s
        + id + u" limit 1)"_s;
    // Parameters in order: the three of `OpenCount`, then bill and dish number, then the shown
    // quantity and amount when `byLine` needs them.
    QVariantList values{TableBoard::Occupied, bill, u""_s, bill, d.number};
    if (shown)
        values << shown->quantity << shown->amount.toVariant();
    // The left join returns one row even when the dish is not yet on the bill, so the open count
    // is always read, and a null bill column means no row was found.
    QSqlQuery &q
        = b.run(u"select o.n, l.消费单号, l.数量, l.价格 from (select "_s + OpenCount
                    + u" as n) o left join 消费菜品 l on l."_s + (shown ? byLine(engine, u"消费菜品"_s) : first),
                values);
    q.next();
    if (q.value(0).toInt() == 0)
        throw std::runtime_error("the bill is not open");
    const bool found = !q.isNull(1);
    const double oldQ = q.value(2).toDouble();
    const Money oldA = found ? Money::fromVariant(q.value(3)) : Money();
    b.run(Scratch, {bill, d.name, quantity, d.unit, u"加菜"_s, d.category});
    // Example: a row of 2 at 17.00 plus 1 of a dish at 8.50 becomes 25.50. The old amount is
    // rounded to 2 places before adding, and both results go through the shown-value helpers.
    const Money added = d.price.times(quantity);
    if (!found) {
        // No row yet: both line tables get a fresh row with the same values.
        for (const QString &t : {u"消费菜品"_s, u"消费菜品明细"_s})
            b.run(u"insert into "_s + t + u" (消费单号, 菜品编号, 数量, 价格) values (?, ?, ?, ?)"_s,
                  {bill, d.number, quantity, added.toVariant()});
        return;
    }
    const QVariantList v{OrderStore::shownQuantity(oldQ + quantity),
                         OrderStore::shownAmount(oldA.rounded(2) + added).toVariant()};
    // The detail row is found by the values read from the main row, so the two tables must have
    // held matching rows before.
    const QVariantList row{bill, d.number, oldQ, oldA.toVariant()};
    if (shown)
        b.run(u"update 消费菜品 set 数量 = ?, 价格 = ? where "_s + byLine(engine, u"消费菜品"_s), v + row);
    else
        b.run(u"update 消费菜品 set 数量 = ?, 价格 = ? where "_s + first, v + QVariantList{bill, d.number});
    b.run(u"update 消费菜品明细 set 数量 = ?, 价格 = ? where "_s + byLine(engine, u"消费菜品明细"_s), v + row);
}

// A return as the command writes it: the log row, written only while the return may go ahead and
// bringing back the row and the price, then the scratch row and the two line tables.
void bareReturn(Engine engine, Bare &b, const QString &bill, const BillLine &l, double quantity)
{
    const QVariantList rowValues{bill, l.dishNo, l.quantity, l.amount.toVariant()};
    QSqlQuery &q = b.run(
        u"select o.n, l.消费单号, l.数量, l.价格, (select count(*) from 消费菜品 where 消费单号 = ?), "
        u"(select 单价 from 菜品 where 菜品全名 = ? order by length(菜品编号), 菜品编号 limit 1) from (select "_s
            + OpenCount + u" as n) o left join 消费菜品 l on l."_s + byLine(engine, u"消费菜品"_s),
        QVariantList{bill, l.name, TableBoard::Occupied, bill, u""_s} + rowValues);
    // No result, a closed bill or no matching row aborts before anything is written.
    if (!q.next() || q.value(0).toInt() == 0 || q.isNull(1))
        throw std::runtime_error("the line is not on an open bill");
    const double storedQ = q.value(2).toDouble();
    const Money storedA = Money::fromVariant(q.value(3));
    // The dish's unit price by name, shortest then lowest number first; the refund is price ×
    // quantity, not a share of the stored amount.
    const Money price = Money::fromVariant(q.value(5));
    b.run(u"insert into 退菜记录 (所属单号, 菜品名称, 退菜数量, 退菜时间, 退菜原因) values (?, ?, ?, ?, ?)"_s,
          {bill, l.name, quantity, u"2026-12-16 19:30:00"_s, u"上错菜"_s});
    b.run(Scratch, {bill, l.name, quantity, l.unit, u"退菜"_s, l.category});
    const QVariantList which{bill, l.dishNo, storedQ, storedA.toVariant()};
    // Example: stored 3 at 25.50, price 8.50, return 1 leaves 2 at 17.00. A return of the whole
    // quantity or more deletes the row from both tables.
    for (const QString &t : {u"消费菜品"_s, u"消费菜品明细"_s}) {
        if (storedQ - quantity > 0)
            b.run(u"update "_s + t + u" set 数量 = ?, 价格 = ? where "_s + byLine(engine, t),
                  QVariantList{OrderStore::shownQuantity(storedQ - quantity),
                               OrderStore::shownAmount(storedA.rounded(2) - price.times(quantity)).toVariant()}
                      + which);
        else
            b.run(u"delete from "_s + t + u" where "_s + byLine(engine, t), which);
    }
}

// On SQLite, IMMEDIATE takes the write lock at the start, so the transaction cannot fail later
// waiting to upgrade a read lock.
void begin(Engine engine, Bare &b)
{
    b.control(engine == Engine::PostgreSQL ? u"BEGIN"_s : u"BEGIN IMMEDIATE"_s);
}

void commit(Bare &b)
{
    // Done with every result first, as a client is when it commits.
    b.finish();
    b.control(u"COMMIT"_s);
}

// The statements of `ours`, with the same values and nothing else: each command in a transaction of
// its own, as the workstation commits each one (with the server's fsync on, a commit is a disk write).
void bare(Database &db, Bare &b, const QString &bill)
{
    // Each step mirrors a call in `ours`, in the same order, so `shown` indices 4 and 5 and the
    // row positions line up with the commands'.
    const Engine engine = db.engine();
    const auto command = [&](const std::function<void()> &statements) {
        begin(engine, b);
        statements();
        commit(b);
    };
    command([&] { bareOrder(engine, b, bill, orderLines()); });
    // Reads the bill's lines in row-address order, outside any transaction, and finishes the query
    // so no open result is left behind.
    auto lines = [&] {
        QList<BillLine> out;
        QSqlQuery &q = b.run(u"select d.菜品全名, l.菜品编号, l.数量, l.价格, d.单位, d.大类 from 消费菜品 l "
                             u"join 菜品 d on l.菜品编号 = d.菜品编号 where l.消费单号 = ? order by l."_s
                                 + rowId(engine),
                             {bill});
        while (q.next())
            out << BillLine{q.value(0).toString(),          q.value(1).toString(), q.value(2).toDouble(),
                            Money::fromVariant(q.value(3)), q.value(4).toString(), q.value(5).toString()};
        b.finish();
        return out;
    };
    auto shown = lines();
    for (int k = 0; k < 3; ++k)
        command([&] { bareAdd(engine, b, bill, dish(k * 7), 1, shown[k]); });
    command([&] { bareAdd(engine, b, bill, dish(3), 2, std::nullopt); });
    command([&] { bareAdd(engine, b, bill, dish(5), 1, std::nullopt); });
    shown = lines();
    command([&] { bareReturn(engine, b, bill, shown[4], 1); });
    command([&] { bareReturn(engine, b, bill, shown[5], shown[5].quantity); });
}

// Every row the commands wrote for `bill`, as text with the bill's number taken out and without the
// rows' own IDs, table by table and sorted: on the server an update moves a row to wherever its page
// has room, so two bills written alike need not lie alike.
QStringList billRows(Database &db, const QString &bill)
{
    // Each table paired with the column that holds the bill number.
    const std::pair<QString, QString> tables[] = {{u"消费单"_s, u"单号"_s},
                                                  {u"消费菜品"_s, u"消费单号"_s},
                                                  {u"消费菜品明细"_s, u"消费单号"_s},
                                                  {u"加菜退菜零时表"_s, u"单号"_s},
                                                  {u"退菜记录"_s, u"所属单号"_s}};
    QStringList out;
    for (const auto &[table, column] : tables)
        for (const QSqlRecord &r :
             db.rows(u"select * from "_s + table + u" where "_s + column + u" = ? order by "_s + rowId(db.engine()),
                     {bill})) {
            QStringList values{table};
            for (int i = 0; i < r.count(); ++i)
                if (r.fieldName(i).compare(u"ID"_s, Qt::CaseInsensitive) != 0)
                    values << r.fieldName(i) + u'='
                            + (r.isNull(i) ? u"null"_s : r.value(i).toString().replace(bill, u"<bill>"_s));
            out << values.join(u" | "_s);
        }
    // Sorting across all tables makes the comparison ignore the order rows were stored in.
    std::sort(out.begin(), out.end());
    return out;
}

// The program's commands and the bare statements wrote the same rows, each for its bill.
void checkSameRows(Database &db, const QString &ours, const QString &bare, const QString &what)
{
    const QStringList a = billRows(db, ours), b = billRows(db, bare);
    // Walks to the longer list's end; `value` gives an empty string past the end, so an extra or
    // missing row shows up against an empty side.
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            throw std::runtime_error(u"%1 and its bare statements wrote other rows:\n  ours: %2\n  bare: %3"_s
                                         .arg(what, a.value(i), b.value(i))
                                         .toStdString());
}

double since(const QElapsedTimer &t)
{
    // Milliseconds.
    return double(t.nsecsElapsed()) / 1e6;
}

// One command's figures: its statements, its best time on loopback and bare, and a LAN away.
struct Figure {
    // Start at the largest double so the first `std::min` takes the first run.
    double oursMs = std::numeric_limits<double>::max();
    double bareMs = std::numeric_limits<double>::max();
    double delayedMs = std::numeric_limits<double>::max();
    // -1 until the first run is counted.
    qint64 statements = -1;
    qint64 bareStatements = 0;
    bool sameStatements = true; // every run ran as many

    // Stays true only while every run's count equals the one before it.
    void ran(qint64 n)
    {
        sameStatements = sameStatements && (statements < 0 || statements == n);
        statements = n;
    }
};

// Times `command` on `db`, counting its statements into `f`.
template <typename Command> double timed(Database &db, Figure &f, Command &&command)
{
    // Counted on `db`, so the statements of the command's transaction and savepoints are included;
    // any delay in force is inside the timing.
    const qint64 before = db.statementCount();
    QElapsedTimer t;
    t.start();
    command();
    const double elapsed = since(t);
    f.ran(db.statementCount() - before);
    return elapsed;
}

// Prints a command's figures; false when a goal is missed.
bool report(const QString &what, const QString &label, const Figure &f, double delayedGoalMs, bool pg)
{
    // Both the time ratio and the same count in every run are required; the delayed time counts
    // only on PostgreSQL.
    const double ratio = f.oursMs / f.bareMs;
    bool met = ratio <= CommandGoal && f.sameStatements;
    out(u"%1 %2: %3 vs bare in one transaction %4 = %5 (goal <= %6x) %7"_s
            .arg(what, label, ms(f.oursMs), ms(f.bareMs), ratioText(ratio))
            .arg(CommandGoal, 0, 'f', 1)
            .arg(ratio <= CommandGoal ? u"OK"_s : u"MISSED"_s));
    out(u"  %1 statements, the transaction included%2; bare %3"_s.arg(f.statements)
            .arg(f.sameStatements ? QString() : u"; not as many in every run MISSED"_s)
            .arg(f.bareStatements));
    if (pg) {
        out(u"%1 at 1 ms a round trip %2: %3 (goal <= %4 ms) %5"_s.arg(what, label, ms(f.delayedMs))
                .arg(delayedGoalMs, 0, 'f', 0)
                .arg(f.delayedMs <= delayedGoalMs ? u"OK"_s : u"MISSED"_s));
        met = met && f.delayedMs <= delayedGoalMs;
    }
    return met;
}

} // namespace

bool run(const QString &label, const ConnectionParams &given, const QString &home, int runs)
{
    // The database these figures use, derived from `given` and `home`; it is opened and its menu
    // built before any timing.
    const ConnectionParams params = figureDatabase(label, given, home, u"orders.db"_s);
    Database db;
    db.open(params);
    buildMenu(db);

    bool met = true;
    int counter = 0;
    // Every bill gets a new number: a fixed prefix and the counter padded to 4 places.
    auto nextBill = [&]() -> QString { return u"20261216"_s + padded(++counter, 4); };
    // Clears A1 after each bill, so the finished bill no longer counts as open.
    auto freeTable = [&] { db.exec(u"update 台位信息 set 状态 = '空闲', 单号 = '' where 名称 = 'A1'"_s); };
    for (const int lines : {20, 100}) {
        OrderLines = lines;
        // A new connection, so that the first run pays every prepare as a workstation's first order does.
        db.close();
        db.open(params);
        // The same object as `db`; only the name marks which calls are the commands under test.
        Database &commands = db;
        // The bare statements share the commands' connection, so both pay the same server and the
        // same locks.
        Bare b(db.connection());
        double oursMs = std::numeric_limits<double>::max(), bareMs = oursMs;
        qint64 statements = 0, firstTrips = 0, trips = 0, bareStatements = 0;
        QSet<QString> texts; // the statement texts of the first run
        // Interleaved, so that a slow phase of the machine touches both alike.
        for (int r = 0; r < runs * 3; ++r) {
            QString bill = nextBill();
            openBill(db, bill);
            const qint64 before = commands.statementCount(), tripsBefore = commands.roundTrips();
            // On the first run only, records each distinct statement text, for the prepare
            // allowance below; the observer is removed after.
            if (r == 0)
                commands.setStatementObserver([&texts](const QString &sql) { texts.insert(sql); });
            QElapsedTimer t;
            t.start();
            ours(commands, bill);
            commands.setStatementObserver({});
            // Time is the best of the runs; statements and round trips are from the last run,
            // first trips from run 0 on the new connection.
            oursMs = std::min(oursMs, double(t.nsecsElapsed()) / 1e6);
            statements = commands.statementCount() - before;
            trips = commands.roundTrips() - tripsBefore;
            if (r == 0)
                firstTrips = trips;
            freeTable();

            // The bare statements write a second, fresh bill; rows are compared once, after the
            // first pair.
            const QString oursBill = bill;
            bill = nextBill();
            openBill(db, bill);
            const qint64 bareBefore = b.statements();
            t.restart();
            bare(db, b, bill);
            bareMs = std::min(bareMs, double(t.nsecsElapsed()) / 1e6);
            bareStatements = b.statements() - bareBefore;
            freeTable();
            if (r == 0)
                checkSameRows(db, oursBill, bill, u"the order, its additions and returns"_s);
        }
        const double ratio = oursMs / bareMs;
        // On a new connection each text costs one prepare besides: 40 statements with 12 texts
        // allow 52 round trips.
        const qint64 firstGoal = statements + qint64(texts.size());
        const double perStatement = double(trips) / double(statements);
        const bool tripsMet = firstTrips <= firstGoal && perStatement <= TripsGoal;
        const bool ok = ratio <= Goal && tripsMet;
        met = met && ok;
        out(u"order of %1 dishes, 5 additions, 2 returns %2: %3 vs bare, a transaction a command, %4 = %5 (goal <= %6x) %7"_s
                .arg(OrderLines)
                .arg(label, ms(oursMs), ms(bareMs), ratioText(ratio))
                .arg(Goal, 0, 'f', 0)
                .arg(ratio <= Goal ? u"OK"_s : u"MISSED"_s));
        out(u"  %1 statements in the commands, transactions and savepoints included (bare %9, the same rows "
            u"written); round trips %2 on a new "
            u"connection (goal <= the statements and a prepare for each of their %3 texts, %4), %5 after (%6 a "
            u"statement, goal <= %7) %8"_s.arg(statements)
                .arg(firstTrips)
                .arg(texts.size())
                .arg(firstGoal)
                .arg(trips)
                .arg(perStatement, 0, 'f', 2)
                .arg(TripsGoal, 0, 'f', 1)
                .arg(tripsMet ? u"OK"_s : u"MISSED"_s)
                .arg(bareStatements));
    }

    // Each command alone, after a first run that prepares its statements: an order of 5, 20 and 100
    // lines, and on the 20-line bill an addition to a line and a return of part of one.
    const bool pg = db.engine() == Engine::PostgreSQL;
    const QDateTime at(QDate(2026, 12, 16), QTime(19, 30));
    Bare b(db.connection());
    std::map<int, Figure> orders;
    Figure addition, giveBack;
    // Adds to the first shown line, then returns 1 of the second line as re-read after the
    // addition. The delay covers only the two timed commands, not the `billLines` reads.
    auto changes = [&](const QString &bill, Figure &add, Figure &ret, bool delayed) {
        const auto shown = OrderStore::billLines(db, bill);
        std::optional<RoundTripDelay> delay;
        if (delayed)
            delay.emplace(db, std::chrono::microseconds(1000));
        const double a = timed(db, add, [&] { OrderStore::addDish(db, bill, dish(0), 1, u"0.00"_s, shown[0]); });
        delay.reset();
        const auto now = OrderStore::billLines(db, bill);
        if (delayed)
            delay.emplace(db, std::chrono::microseconds(1000));
        const double r = timed(db, ret, [&] {
            OrderStore::returnDish(db, {bill, now[1], 1, u"上错菜"_s, at, u"0.00"_s});
        });
        delay.reset();
        return std::pair{a, r};
    };
    for (const int lines : {5, 20, 100}) {
        Figure &f = orders[lines];
        const auto list = orderLines(lines);
        // runs + 1 runs: run 0 prepares the statements and is left out of the times, though its
        // statement count still enters `sameStatements`.
        for (int r = 0; r <= runs; ++r) {
            QString bill = nextBill();
            openBill(db, bill);
            const double placed = timed(db, f, [&] { OrderStore::placeOrder(db, header(bill), list); });
            // Only the 20-line bill gets the addition and the return; other sizes get zeros that
            // are never used.
            const auto [added, returned] = lines == 20 ? changes(bill, addition, giveBack, false) : std::pair{0.0, 0.0};
            freeTable();

            bill = nextBill();
            openBill(db, bill);
            QElapsedTimer t;
            qint64 bareBefore = b.statements();
            t.start();
            begin(db.engine(), b);
            bareOrder(db.engine(), b, bill, list);
            commit(b);
            const double bareOrdered = since(t);
            // The bare counts come from the last run.
            f.bareStatements = b.statements() - bareBefore;
            double bareAdded = 0, bareReturned = 0;
            if (lines == 20) {
                const auto shown = OrderStore::billLines(db, bill);
                bareBefore = b.statements();
                t.restart();
                begin(db.engine(), b);
                bareAdd(db.engine(), b, bill, dish(0), 1, shown[0]);
                commit(b);
                bareAdded = since(t);
                addition.bareStatements = b.statements() - bareBefore;
                const auto now = OrderStore::billLines(db, bill);
                bareBefore = b.statements();
                t.restart();
                begin(db.engine(), b);
                bareReturn(db.engine(), b, bill, now[1], 1);
                commit(b);
                bareReturned = since(t);
                giveBack.bareStatements = b.statements() - bareBefore;
            }
            freeTable();
            if (r == 0)
                continue;
            f.oursMs = std::min(f.oursMs, placed);
            f.bareMs = std::min(f.bareMs, bareOrdered);
            if (lines == 20) {
                addition.oursMs = std::min(addition.oursMs, added);
                addition.bareMs = std::min(addition.bareMs, bareAdded);
                giveBack.oursMs = std::min(giveBack.oursMs, returned);
                giveBack.bareMs = std::min(giveBack.bareMs, bareReturned);
            }
        }
        // The server a LAN away: every statement of the command waits its round trip.
        for (int r = 0; pg && r < runs; ++r) {
            const QString bill = nextBill();
            openBill(db, bill);
            double placed = 0;
            {
                // Scoped so the delay ends before `changes`, which installs its own around each
                // command.
                RoundTripDelay delay(db, std::chrono::microseconds(1000));
                placed = timed(db, f, [&] { OrderStore::placeOrder(db, header(bill), list); });
            }
            f.delayedMs = std::min(f.delayedMs, placed);
            if (lines == 20) {
                const auto [added, returned] = changes(bill, addition, giveBack, true);
                addition.delayedMs = std::min(addition.delayedMs, added);
                giveBack.delayedMs = std::min(giveBack.delayedMs, returned);
            }
            freeTable();
        }
    }
    QStringList counts;
    bool constant = true;
    for (const auto &[lines, f] : orders) {
        met = report(u"placing an order of %1 lines"_s.arg(lines), label, f, OrderDelayedGoalMs, pg) && met;
        counts << u"%1 lines: %2"_s.arg(lines).arg(f.statements);
        // Every size must match the first entry, the 5-line order, the map's smallest key.
        constant = constant && f.statements == orders.begin()->second.statements;
    }
    out(u"  order statements by lines %1: %2 %3"_s.arg(label, counts.join(u", "_s),
                                                       constant ? u"(constant) OK"_s : u"(grow with lines) MISSED"_s));
    met = met && constant;
    // `report` comes before `&& met` so every figure is printed even after a goal is missed.
    met = report(u"an addition to a line"_s, label, addition, ChangeDelayedGoalMs, pg) && met;
    met = report(u"a return of part of a line"_s, label, giveBack, ChangeDelayedGoalMs, pg) && met;
    return met;
}

} // namespace OrderBench
