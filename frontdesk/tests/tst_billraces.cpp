/*
 * Race tests for the bill commands run by two workstations on one bill or table. Each test passes
 * raceAtEveryStatement a setup step, two commands and a final check. The setup rebuilds the start
 * state through reset or openA1 and stores the bill in m_bill, which both command lambdas read, so
 * it must run before either command. Each command runs on the connection it is handed and writes
 * its outcome into an optional, and the check reads those outcomes and the rows through rows,
 * rowsOfNumber and count. One test instead uses concurrentRounds for 25 rounds of truly
 * simultaneous additions, and the last test replays a stale window step by step on one connection.
 */
#include "Bast.h"
#include "BillStore.h"
#include "DbFixture.h"
#include "FakeClock.h"
#include "OrderStore.h"
#include "Race.h"
#include "SchemaUpgrade.h"
#include "ScriptedPrompter.h"

#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;
using namespace OrderStore;
using OpenOutcome = BillStore::OpenOutcome;

// Two workstations changing one bill at the same moment: the other one commits before each statement of
// a command in turn, then both go on; the rows must be what one after the other would have left.
class TestBillRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void twoAdditionsBothCount_data();
    void twoAdditionsBothCount();
    void additionsAtTheSameMomentBothCount();
    void additionAndCancellation_data();
    void additionAndCancellation();
    void twoWholeReturnsNeverEmptyTheBill();
    void twoPartReturnsBothCount();
    void orderAndCancellation();
    void twoOrdersOfOneBill();
    void twoOpeningsOfOneTable();
    void openingsOfTwoTablesTakeTwoNumbers();
    void giveBackAndCancellation();
    void twoReservationCancellations();
    void staleWindowLeavesTheNextGuestsBillAlone();

private:
    Database &db() { return m_fx->db(); }
    // No bill at all and every table free, then a bill on A1 (ordered with `lines` when there are any).
    void reset();
    // An empty `lines` only opens the bill, with no order placed.
    BillStore::BillRef openA1(const QList<std::pair<QString, double>> &lines = {});
    // The name must be one of the three dishes init inserts, since the lookup result is
    // dereferenced unchecked.
    Dish dish(const QString &name) { return *dishByName(db(), name); }
    // "dish quantity amount" per row of the bill, sorted.
    QStringList rows(const QString &table, const QString &billNo);
    int count(const QString &sql, const QVariantList &values = {}) { return db().scalar(sql, values).toInt(); }
    // Rows anywhere that belong to a bill of this number.
    int rowsOfNumber(const QString &billNo);
    // Static and given a Database so a race command can open a bill on its own connection with
    // helpers of its own.
    static OpenOutcome openOn(Database &db, const QString &table);

    std::unique_ptr<DbFixture> m_fx;
    ScriptedPrompter m_prompter;
    FakeClock m_clock;
    std::unique_ptr<TBast> m_bast;
    // Set by each setup lambda and read by the command lambdas, so it always names the bill the
    // current round just opened.
    BillStore::BillRef m_bill;
};

void TestBillRaces::init()
{
    // Every test starts from a fresh schema, so rows from an earlier test never reach the next.
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    m_bast = std::make_unique<TBast>(db(), m_prompter, m_clock);
    m_bast->setDBObject(db().engine() == Engine::SQLite ? pAccess : pMSSQL);
    // Prices are bound through Money, the same type rows() reads them back with.
    const auto dishRow = [&](const QString &no, const QString &name, double price) {
        db().exec(
            u"insert into 菜品 (菜品编号, 菜品全名, 单价, 单位, 大类, 小类) values (?, ?, ?, '份', '热菜', '川菜')"_s,
            {no, name, Money::fromDouble(price).value().toVariant()});
    };
    // Dish numbers 1, 2 and 3 with prices 28, 2 and 12 are what the expected rows encode; "1 4
    // 112" means dish 1, quantity 4, 4 × 28.
    dishRow(u"1"_s, u"宫保鸡丁"_s, 28);
    dishRow(u"2"_s, u"米饭"_s, 2);
    dishRow(u"3"_s, u"凉拌黄瓜"_s, 12);
    // Both tables start free with no bill number; A2 exists so tests can check a second table
    // stays untouched.
    for (const QString &t : {u"A1"_s, u"A2"_s})
        db().exec(u"insert into 台位信息 (名称, 位置, 状态, 单号, 座位数) values (?, '大厅', '空闲', '', 4)"_s, {t});
}

void TestBillRaces::cleanup()
{
    // The TBast was built on the fixture's database, so it is released before the fixture that
    // owns that database.
    m_bast.reset();
    m_fx.reset();
}

OpenOutcome TestBillRaces::openOn(Database &db, const QString &table)
{
    // Each workstation has its own helpers; the clock is the same day for both.
    ScriptedPrompter prompter;
    FakeClock clock;
    TBast bast(db, prompter, clock);
    bast.setDBObject(db.engine() == Engine::SQLite ? pAccess : pMSSQL);
    return BillStore::openBill(db, bast, table);
}

void TestBillRaces::reset()
{
    // Clears every bill table and the reservations, so each race round starts with no rows under
    // any number.
    for (const QString &t :
         {u"消费单"_s, u"消费菜品"_s, u"消费菜品明细"_s, u"退菜记录"_s, u"加菜退菜零时表"_s, u"预定台位"_s})
        db().exec(u"delete from "_s + t);
    // Without this the table would stay occupied by the previous round's bill and the next opening
    // would be refused.
    db().exec(u"update 台位信息 set 状态 = '空闲', 单号 = ''"_s);
}

BillStore::BillRef TestBillRaces::openA1(const QList<std::pair<QString, double>> &lines)
{
    reset();
    const auto opened = openOn(db(), u"A1"_s);
    // Setup cannot go on without a bill, so a refusal aborts the whole run.
    if (opened.refusal)
        qFatal("A1 could not be opened");
    if (!lines.isEmpty()) {
        OrderList list;
        for (const auto &[name, quantity] : lines)
            list.add(dish(name), quantity);
        // The header carries the opening's token, so the order is accepted only for this very
        // opening of the bill.
        OrderHeader h{opened.billNo, u"A1"_s,       u"大厅"_s,           u"2"_s,      u"张三"_s,
                      u"01"_s,       u"12:00:00"_s, QDate(2026, 12, 16), opened.token};
        if (placeOrder(db(), h, list.lines()).refusal)
            qFatal("the order was refused");
    }
    // The returned reference holds the number and token that the race commands pass on.
    return opened.bill();
}

QStringList TestBillRaces::rows(const QString &table, const QString &billNo)
{
    QStringList out;
    for (const QSqlRecord &r :
         db().rows(u"select 菜品编号, 数量, 价格 from "_s + table + u" where 消费单号 = ?"_s, {billNo}))
        out << r.value(0).toString() + u' ' + QString::number(r.value(1).toDouble()) + u' '
                + QString::number(Money::fromVariant(r.value(2)).toDouble());
    // Sorting makes the list independent of insertion order, so either winner of a race gives the
    // same list.
    out.sort();
    return out;
}

int TestBillRaces::rowsOfNumber(const QString &billNo)
{
    // Sums the rows keyed by this number in five tables; zero means nothing of the bill is left
    // anywhere. Reservations are not counted.
    return count(u"select count(*) from 消费单 where 单号 = ?"_s, {billNo})
        + count(u"select count(*) from 消费菜品 where 消费单号 = ?"_s, {billNo})
        + count(u"select count(*) from 消费菜品明细 where 消费单号 = ?"_s, {billNo})
        + count(u"select count(*) from 退菜记录 where 所属单号 = ?"_s, {billNo})
        + count(u"select count(*) from 加菜退菜零时表 where 单号 = ?"_s, {billNo});
}

void TestBillRaces::twoAdditionsBothCount_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("after");
    // 宫保鸡丁 is on the bill once; 米饭 is not on it yet.
    QTest::newRow("dish on the bill") << u"宫保鸡丁"_s << QStringList{u"1 4 112"_s, u"3 1 12"_s};
    // Dish 2 is new: the two additions make one row of 1 + 2 = 3, and 3 × 2 = 6.
    QTest::newRow("dish new to the bill") << u"米饭"_s << QStringList{u"1 1 28"_s, u"2 3 6"_s, u"3 1 12"_s};
}

void TestBillRaces::twoAdditionsBothCount()
{
    QFETCH(QString, name);
    QFETCH(QStringList, after);
    // Looked up before the race, so both commands add the very same dish.
    const Dish d = dish(name);
    std::optional<ChangeOutcome> a, b;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            m_bill = openA1({{u"宫保鸡丁"_s, 1}, {u"凉拌黄瓜"_s, 1}});
        },
        [&](Database &db) { a = addDish(db, m_bill, d, 1, u"0.00"_s); },
        [&](Database &db) { b = addDish(db, m_bill, d, 2, u"0.00"_s); },
        [&](qint64) {
            // Neither addition may be refused, whatever statement the other committed before.
            QVERIFY(a && !a->refusal);
            QVERIFY(b && !b->refusal);
            QCOMPARE(rows(u"消费菜品"_s, m_bill.number), after);
            // Both item tables must hold the same rows after the race.
            QCOMPARE(rows(u"消费菜品明细"_s, m_bill.number), after);
            // Each addition leaves exactly one scratch row, so two in all.
            QCOMPARE(count(u"select count(*) from 加菜退菜零时表"_s), 2);
        });
}

void TestBillRaces::additionsAtTheSameMomentBothCount()
{
    const Dish d = dish(u"宫保鸡丁"_s);
    // Twenty-five rounds in which both additions really run at the same time, unlike the
    // step-by-step race.
    concurrentRounds(
        *m_fx, 25,
        [&] {
            m_bill = openA1({{u"宫保鸡丁"_s, 1}});
        },
        [&](Database &db) { QVERIFY(!addDish(db, m_bill, d, 1, u"0.00"_s).refusal); },
        [&](Database &db) {
            // This command reports a refusal by throwing rather than through QVERIFY.
            if (addDish(db, m_bill, d, 2, u"0.00"_s).refusal)
                throw std::runtime_error("the other addition was refused");
        },
        [&](int) { QCOMPARE(rows(u"消费菜品"_s, m_bill.number), QStringList{u"1 4 112"_s}); });
}

void TestBillRaces::additionAndCancellation_data()
{
    QTest::addColumn<bool>("addFirst");
    // The row name tells which command raceAtEveryStatement gets first.
    QTest::newRow("addition held") << true;
    QTest::newRow("cancellation held") << false;
}

void TestBillRaces::additionAndCancellation()
{
    QFETCH(bool, addFirst);
    const Dish d = dish(u"米饭"_s);
    std::optional<ChangeOutcome> added;
    std::optional<BillStore::CancelOutcome> cancelled;
    // Both commands are built once so the ternaries below only change their order.
    const Race::Command add = [&](Database &db) { added = addDish(db, m_bill, d, 1, u"0.00"_s); };
    const Race::Command cancel = [&](Database &db) { cancelled = BillStore::cancelBill(db, u"A1"_s, m_bill); };
    raceAtEveryStatement(
        *m_fx,
        [&] {
            m_bill = openA1({{u"宫保鸡丁"_s, 1}});
        },
        addFirst ? add : cancel, addFirst ? cancel : add,
        [&](qint64) {
            // The cancellation must always go through; the addition only has to have run and may
            // be refused.
            QVERIFY(cancelled && !cancelled->refusal);
            QVERIFY(added);
            // Whatever came first, nothing of the bill outlives its cancellation.
            QCOMPARE(rowsOfNumber(m_bill.number), 0);
            QCOMPARE(count(u"select count(*) from 台位信息 where 名称 = 'A1' and 状态 = '空闲'"_s), 1);
            // The next guests' bill takes the number again and starts empty.
            const auto next = openOn(db(), u"A1"_s);
            QCOMPARE(next.billNo, m_bill.number);
            QCOMPARE(rows(u"消费菜品"_s, next.billNo), QStringList());
        });
}

void TestBillRaces::twoWholeReturnsNeverEmptyTheBill()
{
    std::optional<ChangeOutcome> a, b;
    QList<BillLine> lines;
    // Builds a request returning the whole quantity of the named line, from the lines read during
    // setup.
    const auto returning = [&](const QString &name) {
        for (const BillLine &l : lines)
            if (l.name == name)
                return ReturnRequest{
                    m_bill, l, l.quantity, u"客人不要"_s, QDateTime(QDate(2026, 12, 16), QTime(12, 5)), u"0.00"_s};
        // Reached only if setup did not produce a line with that name.
        qFatal("no such line");
    };
    raceAtEveryStatement(
        *m_fx,
        [&] {
            m_bill = openA1({{u"宫保鸡丁"_s, 1}, {u"米饭"_s, 1}});
            // Read after the order, so each round's requests name the lines this round created.
            lines = billLines(db(), m_bill.number);
        },
        [&](Database &db) { a = returnDish(db, returning(u"宫保鸡丁"_s)); },
        [&](Database &db) { b = returnDish(db, returning(u"米饭"_s)); },
        [&](qint64) {
            QVERIFY(a && b);
            // One return goes through; the other would leave an empty bill and is refused.
            QCOMPARE(int(bool(a->refusal)) + int(bool(b->refusal)), 1);
            // The refusal text must name the dish of the return that was refused.
            const ChangeOutcome &refused = a->refusal ? *a : *b;
            QCOMPARE(refused.refusal->text,
                     a->refusal ? emptiesBillMessage(m_bill.number, u"宫保鸡丁"_s).text
                                : emptiesBillMessage(m_bill.number, u"米饭"_s).text);
            // After one return, exactly one line is left in each item table.
            QCOMPARE(count(u"select count(*) from 消费菜品 where 消费单号 = ?"_s, {m_bill.number}), 1);
            QCOMPARE(count(u"select count(*) from 消费菜品明细 where 消费单号 = ?"_s, {m_bill.number}), 1);
            // Only the return that went through leaves a return record and a scratch row.
            QCOMPARE(count(u"select count(*) from 退菜记录"_s), 1);
            QCOMPARE(count(u"select count(*) from 加菜退菜零时表"_s), 1);
        });
}

void TestBillRaces::twoPartReturnsBothCount()
{
    std::optional<ChangeOutcome> a, b;
    QList<BillLine> lines;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            // Five portions of dish 1 on one line, so both part returns draw on the same line.
            m_bill = openA1({{u"宫保鸡丁"_s, 5}});
            lines = billLines(db(), m_bill.number);
        },
        [&](Database &db) {
            a = returnDish(db,
                           {m_bill, lines[0], 1, u"上错"_s, QDateTime(QDate(2026, 12, 16), QTime(12, 5)), u"0.00"_s});
        },
        [&](Database &db) {
            b = returnDish(db,
                           {m_bill, lines[0], 2, u"上错"_s, QDateTime(QDate(2026, 12, 16), QTime(12, 5)), u"0.00"_s});
        },
        [&](qint64) {
            QVERIFY(a && !a->refusal);
            QVERIFY(b && !b->refusal);
            // 5 − 1 − 2 = 2 portions remain, 2 × 28 = 56.
            QCOMPARE(rows(u"消费菜品"_s, m_bill.number), QStringList{u"1 2 56"_s});
            QCOMPARE(rows(u"消费菜品明细"_s, m_bill.number), QStringList{u"1 2 56"_s});
            // One return record per part return.
            QCOMPARE(count(u"select count(*) from 退菜记录"_s), 2);
        });
}

void TestBillRaces::orderAndCancellation()
{
    OrderList list;
    list.add(dish(u"宫保鸡丁"_s), 2);
    std::optional<OrderOutcome> ordered;
    std::optional<BillStore::CancelOutcome> cancelled;
    raceAtEveryStatement(
        *m_fx, [&] { m_bill = openA1(); },
        [&](Database &db) {
            ordered = placeOrder(db,
                                 {m_bill.number, u"A1"_s, u"大厅"_s, u"2"_s, u"张三"_s, u"01"_s, u"12:00:00"_s,
                                  QDate(2026, 12, 16), m_bill.token},
                                 list.lines());
        },
        [&](Database &db) { cancelled = BillStore::cancelBill(db, u"A1"_s, m_bill); },
        [&](qint64) {
            // The order only has to have run; whether it was refused depends on which statement
            // the cancellation came in front of.
            QVERIFY(ordered && cancelled && !cancelled->refusal);
            QCOMPARE(rowsOfNumber(m_bill.number), 0);
            // A1 must be free again, and A2, never used, is still free.
            QCOMPARE(count(u"select count(*) from 台位信息 where 状态 = '空闲'"_s), 2);
        });
}

void TestBillRaces::twoOrdersOfOneBill()
{
    OrderList first, second;
    first.add(dish(u"宫保鸡丁"_s), 1);
    second.add(dish(u"米饭"_s), 3);
    std::optional<OrderOutcome> a, b;
    // Built when called, so it reads m_bill after setup has opened this round's bill.
    const auto header = [&] {
        return OrderHeader{m_bill.number, u"A1"_s,       u"大厅"_s,           u"2"_s,      u"张三"_s,
                           u"01"_s,       u"12:00:00"_s, QDate(2026, 12, 16), m_bill.token};
    };
    raceAtEveryStatement(
        *m_fx, [&] { m_bill = openA1(); }, [&](Database &db) { a = placeOrder(db, header(), first.lines()); },
        [&](Database &db) { b = placeOrder(db, header(), second.lines()); },
        [&](qint64) {
            QVERIFY(a && b);
            // Exactly one of two orders of one fresh bill goes through.
            QCOMPARE(int(bool(a->refusal)) + int(bool(b->refusal)), 1);
            // If a was refused, b's three portions of dish 2 remain, 3 × 2 = 6; otherwise a's one
            // portion of dish 1 at 28.
            const QStringList expected = a->refusal ? QStringList{u"2 3 6"_s} : QStringList{u"1 1 28"_s};
            QCOMPARE(rows(u"消费菜品"_s, m_bill.number), expected);
            QCOMPARE(rows(u"消费菜品明细"_s, m_bill.number), expected);
        });
}

void TestBillRaces::twoOpeningsOfOneTable()
{
    std::optional<OpenOutcome> a, b;
    raceAtEveryStatement(
        *m_fx, [&] { reset(); }, [&](Database &db) { a = openOn(db, u"A1"_s); },
        [&](Database &db) { b = openOn(db, u"A1"_s); },
        [&](qint64) {
            QVERIFY(a && b);
            // Exactly one opening of one table succeeds.
            QCOMPARE(int(bool(a->refusal)) + int(bool(b->refusal)), 1);
            const OpenOutcome &winner = a->refusal ? *b : *a;
            const OpenOutcome &loser = a->refusal ? *a : *b;
            QCOMPARE(loser.refusal->text, u"此台位已经被占用，请您选择其他台位！"_s);
            QCOMPARE(count(u"select count(*) from 消费单"_s), 1);
            // The single header carries the winner's token, so the loser left nothing behind.
            QCOMPARE(db().scalar(u"select 开单标识 from 消费单"_s).toString(), winner.token);
            QCOMPARE(db().scalar(u"select 单号 from 台位信息 where 名称 = 'A1'"_s).toString(), winner.billNo);
        });
}

void TestBillRaces::openingsOfTwoTablesTakeTwoNumbers()
{
    std::optional<OpenOutcome> a, b;
    raceAtEveryStatement(
        *m_fx, [&] { reset(); }, [&](Database &db) { a = openOn(db, u"A1"_s); },
        [&](Database &db) { b = openOn(db, u"A2"_s); },
        [&](qint64) {
            QVERIFY(a && !a->refusal && b && !b->refusal);
            // Two tables opened at once must take two different numbers.
            QVERIFY(a->billNo != b->billNo);
            QCOMPARE(count(u"select count(*) from 消费单"_s), 2);
            QCOMPARE(db().scalar(u"select 单号 from 台位信息 where 名称 = 'A1'"_s).toString(), a->billNo);
            QCOMPARE(db().scalar(u"select 单号 from 台位信息 where 名称 = 'A2'"_s).toString(), b->billNo);
        });
}

void TestBillRaces::giveBackAndCancellation()
{
    std::optional<bool> freed;
    std::optional<BillStore::CancelOutcome> cancelled;
    raceAtEveryStatement(
        *m_fx, [&] { m_bill = openA1(); }, [&](Database &db) { freed = giveBack(db, u"A1"_s, m_bill); },
        [&](Database &db) { cancelled = BillStore::cancelBill(db, u"A1"_s, m_bill); },
        [&](qint64) {
            // giveBack reports whether it freed the table; the cancellation reports through its
            // refusal.
            QVERIFY(freed && cancelled);
            // Exactly one of them freed the table.
            QCOMPARE(int(*freed) + int(!cancelled->refusal), 1);
            QCOMPARE(rowsOfNumber(m_bill.number), 0);
            QCOMPARE(count(u"select count(*) from 台位信息 where 状态 = '空闲'"_s), 2);
        });
}

void TestBillRaces::twoReservationCancellations()
{
    std::optional<BillStore::ReservationOutcome> a, b;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            reset();
            // A1 reserved with one reservation that is neither expired nor cancelled.
            db().exec(u"update 台位信息 set 状态 = '预定' where 名称 = 'A1'"_s);
            db().exec(u"insert into 预定台位 (台位编号, 是否过期, 是否撤消) values ('A1', ?, ?)"_s, {false, false});
        },
        [&](Database &db) { a = BillStore::cancelReservation(db, u"A1"_s); },
        [&](Database &db) { b = BillStore::cancelReservation(db, u"A1"_s); },
        [&](qint64) {
            QVERIFY(a && b);
            QCOMPARE(int(bool(a->refusal)) + int(bool(b->refusal)), 1);
            // The later cancellation finds A1 no longer reserved.
            QCOMPARE((a->refusal ? a : b)->refusal->text, u"A1没有被预定，不能执行此项操作！"_s);
            QCOMPARE(count(u"select count(*) from 台位信息 where 名称 = 'A1' and 状态 = '空闲'"_s), 1);
            // Only one reservation row exists, and it is marked cancelled once.
            QCOMPARE(count(u"select count(*) from 预定台位 where 是否撤消 = ?"_s, {true}), 1);
        });
}

void TestBillRaces::staleWindowLeavesTheNextGuestsBillAlone()
{
    // A window still open on the first guests' bill, which another workstation cancelled; the next
    // guests' bill on the same table took the same number.
    const BillStore::BillRef stale = openA1();
    QVERIFY(!BillStore::cancelBill(db(), u"A1"_s, stale).refusal);
    const auto next = openOn(db(), u"A1"_s);
    QCOMPARE(next.billNo, stale.number);
    // The token is what tells the two bills apart, since their numbers are equal.
    QVERIFY(next.token != stale.token);
    OrderList list;
    list.add(dish(u"宫保鸡丁"_s), 1);
    QVERIFY(!placeOrder(db(),
                        {next.billNo, u"A1"_s, u"大厅"_s, u"2"_s, u"李四"_s, u"01"_s, u"12:30:00"_s,
                         QDate(2026, 12, 16), next.token},
                        list.lines())
                 .refusal);
    const auto nextLines = billLines(db(), next.billNo);
    // The addition leaves the next guests' only scratch row, which the stale window must not
    // touch.
    QVERIFY(!addDish(db(), next.bill(), dish(u"米饭"_s), 1, u"0.00"_s).refusal); // a scratch row of theirs
    const QStringList before = rows(u"消费菜品"_s, next.billNo);

    // Each command of the stale window except the cancellation is refused with this text.
    const QString closed = billClosedMessage(stale.number).text;
    const auto order = placeOrder(
        db(),
        {stale.number, u"A1"_s, u"大厅"_s, u"2"_s, u"张三"_s, u"01"_s, u"12:00:00"_s, QDate(2026, 12, 16), stale.token},
        list.lines());
    QVERIFY(order.refusal);
    QCOMPARE(order.refusal->text, closed);
    const auto add = addDish(db(), stale, dish(u"凉拌黄瓜"_s), 1, u"0.00"_s);
    QVERIFY(add.refusal);
    QCOMPARE(add.refusal->text, closed);
    // The line passed belongs to the next guests' bill, yet the stale reference still gets the
    // closed refusal.
    const auto ret = returnDish(
        db(), {stale, nextLines[0], 1, u"上错"_s, QDateTime(QDate(2026, 12, 16), QTime(12, 40)), u"0.00"_s});
    QVERIFY(ret.refusal);
    QCOMPARE(ret.refusal->text, closed);
    QVERIFY(!giveBack(db(), u"A1"_s, stale));
    // Must leave the next guests' scratch row; the count below proves it was not removed.
    clearScratch(db(), stale);
    const auto cancel = BillStore::cancelBill(db(), u"A1"_s, stale);
    QVERIFY(cancel.refusal);
    // The stale cancellation meets an occupied table whose bill is not the one it opened.
    QCOMPARE(cancel.refusal->text, u"台位“A1”的状态刚被其他工作站改变，请您刷新后重新选择台位！"_s);

    // Nothing the stale window did changed the next guests' items, header, scratch row or table.
    QCOMPARE(rows(u"消费菜品"_s, next.billNo), before);
    QCOMPARE(count(u"select count(*) from 消费单 where 单号 = ? and 开单标识 = ?"_s, {next.billNo, next.token}), 1);
    QCOMPARE(count(u"select count(*) from 加菜退菜零时表 where 单号 = ?"_s, {next.billNo}), 1);
    QCOMPARE(db().scalar(u"select 状态 from 台位信息 where 名称 = 'A1'"_s).toString(), u"占用"_s);
}

LUNET_DB_CORE_TEST_MAIN(TestBillRaces)
#include "tst_billraces.moc"
