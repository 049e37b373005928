/*
 * Tests of the BillStore commands that open and cancel bills and cancel reservations, and of the
 * pure helpers stateRefusal and nextBillNo. init fixes the clock to one day at noon, so every
 * number made by openBill starts with that day. Single-connection tests compare a snapshot before
 * and after a refused command to prove it wrote nothing. Concurrent tests use a second connection
 * from openAnother, two threads started together through a latch, or a statement observer that
 * writes from elsewhere at a chosen statement. failAtEveryStatement drives the open and cancel
 * commands against the snapshot helper.
 */
#include "Bast.h"
#include "BillStore.h"
#include "DbFixture.h"
#include "FakeClock.h"
#include "FaultInjection.h"
#include "SchemaUpgrade.h"
#include "ScriptedPrompter.h"
#include "TestData.h"

#include <QtTest>

#include <latch>
#include <set>
#include <thread>

using namespace Qt::StringLiterals;
using BillStore::Action;

// Lets Action be a column of the data-driven stateRefusal test.
Q_DECLARE_METATYPE(BillStore::Action)

// Opening and cancelling bills, the state checks of the board's actions, the one-shot authorisation
// and the line helpers, with two workstations where it matters.
class TestBills : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void stateRefusal_data();
    void stateRefusal();
    void openOnFreeTable();
    void billNumbers_data();
    void billNumbers();
    void nextBillNo_data();
    void nextBillNo();
    void openRefused_data();
    void openRefused();
    void openAfterAnotherWorkstationOpened();
    void simultaneousOpenOnOneTable();
    void tableTakenBetweenReadAndWrite();
    void numberTakenMeanwhile();
    void simultaneousNumberTakers();
    void openReusesTheCancelledNumber();
    void cancelDeletesTheWholeBill();
    void cancelRefused_data();
    void cancelRefused();
    void cancelAfterAnotherWorkstationFreedTheTable();
    void openFailsAtEveryStatement();
    void cancelReservationMarksEveryReservation();
    void cancelReservationRefused_data();
    void cancelReservationRefused();
    void cancelFailsAtEveryStatement();

private:
    Database &db() { return m_fx->db(); }
    void addTable(const QString &name, const QString &state, const QString &billNo = QString());
    QStringList snapshot();
    QString tableState(const QString &name);
    QString tableBill(const QString &name);
    int billCount() { return db().scalar(u"select count(*) from 消费单"_s).toInt(); }
    std::unique_ptr<DbFixture> m_fx;
    ScriptedPrompter m_prompter;
    FakeClock m_clock;
    std::unique_ptr<TBast> m_bast;
};

void TestBills::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    // Bill numbers take their day part from this clock.
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(12, 0, 0)));
    m_bast = std::make_unique<TBast>(db(), m_prompter, m_clock);
    m_bast->setDBObject(db().engine() == Engine::SQLite ? pAccess : pMSSQL);
}

void TestBills::cleanup()
{
    m_bast.reset();
    m_fx.reset();
}

void TestBills::addTable(const QString &name, const QString &state, const QString &billNo)
{
    // Every table is placed in 大厅, which openOnFreeTable expects back as the area.
    db().exec(u"insert into 台位信息 (名称, 位置, 状态, 单号) values (?, ?, ?, ?)"_s, {name, u"大厅"_s, state, billNo});
}

QString TestBills::tableState(const QString &name)
{
    return db().scalar(u"select 状态 from 台位信息 where 名称 = ?"_s, {name}).toString();
}

QString TestBills::tableBill(const QString &name)
{
    return db().scalar(u"select 单号 from 台位信息 where 名称 = ?"_s, {name}).toString();
}

// Every row of the bill tables and the tables, as text in a fixed order.
QStringList TestBills::snapshot()
{
    return TestData::tableSnapshot(
        db(), {u"消费单"_s, u"消费菜品"_s, u"消费菜品明细"_s, u"退菜记录"_s, u"加菜退菜零时表"_s, u"台位信息"_s});
}

void TestBills::stateRefusal_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("state");
    // An empty refusal means the action is allowed in that state.
    QTest::addColumn<QString>("refusal"); // empty: allowed
    const QString notOpened = u"此台位尚未开单，处于空闲状态，请您选择开单台位！"_s;
    const QString reservedNotOpened = u"此台位处于预定状态，尚未开单，请您选择开单台位！"_s;
    QTest::newRow("open free") << Action::Open << u"空闲"_s << QString();
    QTest::newRow("open occupied") << Action::Open << u"占用"_s << u"此台位已经被占用，请您选择其他台位！"_s;
    QTest::newRow("open reserved") << Action::Open << u"预定"_s << u"此台位已经被预定，请您选择其他台位！"_s;
    // A state with a trailing space still counts as free for opening.
    QTest::newRow("open padded free") << Action::Open << u"空闲 "_s << QString();
    const std::pair<Action, const char *> billActions[]
        = {{Action::AddReturn, "add/return"}, {Action::Checkout, "checkout"}, {Action::CancelBill, "cancel bill"}};
    // Add/return, checkout and cancel bill share the same three outcomes: refused on free, allowed
    // on occupied, refused on reserved.
    for (const auto &[action, label] : billActions) {
        QTest::addRow("%s free", label) << action << u"空闲"_s << notOpened;
        QTest::addRow("%s occupied", label) << action << u"占用"_s << QString();
        QTest::addRow("%s reserved", label) << action << u"预定"_s << reservedNotOpened;
    }
    QTest::newRow("change free") << Action::Change << u"空闲"_s << u"此台位处于空闲中，请您选择要换台的台位！"_s;
    QTest::newRow("change occupied") << Action::Change << u"占用"_s << QString();
    QTest::newRow("change reserved") << Action::Change << u"预定"_s << QString();
    QTest::newRow("reserve free") << Action::Reserve << u"空闲"_s << QString();
    QTest::newRow("reserve occupied") << Action::Reserve << u"占用"_s << u"此台位已经被占用，请您选择别的台位预定！"_s;
    QTest::newRow("reserve reserved") << Action::Reserve << u"预定"_s << u"此台位已经被预定，请您选择别的台位预定！"_s;
    // The table name passed to stateRefusal appears in this refusal text.
    QTest::newRow("cancel reservation free")
        << Action::CancelReservation << u"空闲"_s << u"A01没有被预定，不能执行此项操作！"_s;
    QTest::newRow("cancel reservation occupied")
        << Action::CancelReservation << u"占用"_s << u"A01没有被预定，不能执行此项操作！"_s;
    QTest::newRow("cancel reservation reserved") << Action::CancelReservation << u"预定"_s << QString();
}

void TestBills::stateRefusal()
{
    QFETCH(Action, action);
    QFETCH(QString, state);
    QFETCH(QString, refusal);
    const auto r = BillStore::stateRefusal(action, state, u"A01"_s);
    // An allowed action must yield no refusal at all, not an empty one.
    QCOMPARE(r.has_value(), !refusal.isEmpty());
    if (r) {
        QCOMPARE(r->text, refusal);
        // Every refusal carries the same caption and only an Ok button.
        QCOMPARE(r->caption, u"提示"_s);
        QCOMPARE(r->buttons, int(Prompter::Ok));
    }
}

void TestBills::openOnFreeTable()
{
    addTable(u"A01"_s, u"空闲"_s);
    addTable(u"A02"_s, u"空闲"_s);
    const auto out = BillStore::openBill(db(), *m_bast, u"A01"_s);
    QVERIFY(!out.refusal);
    // The first bill of the day ends in counter 0001.
    QCOMPARE(out.billNo, u"202612160001"_s);
    QCOMPARE(out.area, u"大厅"_s);
    QCOMPARE(tableState(u"A01"_s), u"占用"_s);
    QCOMPARE(tableBill(u"A01"_s), out.billNo);
    QCOMPARE(tableState(u"A02"_s), u"空闲"_s);
    // The header holds the number alone: the order command writes the rest.
    QCOMPARE(billCount(), 1);
    // Each listed column must still be null after opening.
    for (const QString &c : {u"营业日期"_s, u"点菜时间"_s, u"台位编号"_s, u"台位区域"_s, u"开单服务员"_s, u"备注"_s,
                             u"结帐时间"_s, u"收银员"_s})
        QVERIFY2(db().scalar(u"select "_s + c + u" from 消费单 where 单号 = ?"_s, {out.billNo}).isNull(),
                 qPrintable(c));
    // The next opening the same day counts up to 0002.
    QCOMPARE(BillStore::openBill(db(), *m_bast, u"A02"_s).billNo, u"202612160002"_s);
}

void TestBills::billNumbers_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("returned"); // bills named by 退菜记录, whether or not still stored
    QTest::addColumn<QString>("next");
    const QStringList none;
    QTest::newRow("first ever") << QStringList() << none << u"202612160001"_s;
    // A number of another day does not count, so the counter restarts at 0001.
    QTest::newRow("first of the day after a busy day") << QStringList{u"202612150042"_s} << none << u"202612160001"_s;
    // The highest counter of the day plus one: 0007 and 0012 give 0013.
    QTest::newRow("counts up") << QStringList{u"202612160007"_s, u"202612160012"_s} << none << u"202612160013"_s;
    // The counter grows a fifth digit instead of wrapping: 9999 gives 10000.
    QTest::newRow("past four digits") << QStringList{u"202612169999"_s} << none << u"2026121610000"_s;
    // Compared as numbers 10000 is the highest, whereas as text 9999 would sort last.
    QTest::newRow("numeric, not text order")
        << QStringList{u"202612169999"_s, u"2026121610000"_s} << none << u"2026121610001"_s;
    // A deleted bill's returns keep its number: the next bill goes past it.
    QTest::newRow("past a deleted bill's returns")
        << QStringList{u"202612160003"_s} << QStringList{u"202612160002"_s, u"202612160004"_s} << u"202612160005"_s;
    QTest::newRow("returns of a stored bill")
        << QStringList{u"202612160003"_s} << QStringList{u"202612160003"_s} << u"202612160004"_s;
    // Return records count as numbers too: past 10000 among returns gives 10001.
    QTest::newRow("numeric past the returns")
        << QStringList{u"202612160003"_s} << QStringList{u"202612169999"_s, u"2026121610000"_s} << u"2026121610001"_s;
    // Return records of other days are ignored, leaving stored 0003 as the highest.
    QTest::newRow("returns of other days count not")
        << QStringList{u"202612160003"_s} << QStringList{u"202612150009"_s, u"202612170001"_s} << u"202612160004"_s;
    // Return records alone, with no stored bill, still push the counter on.
    QTest::newRow("only returns today") << QStringList() << QStringList{u"202612160001"_s} << u"202612160002"_s;
}

void TestBills::billNumbers()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, returned);
    for (const QString &n : stored)
        db().exec(u"insert into 消费单 (单号) values (?)"_s, {n});
    for (const QString &n : returned)
        db().exec(u"insert into 退菜记录 (所属单号, 菜品名称, 退菜数量, 退菜原因) values (?, '鱼香肉丝', 1, '太咸')"_s,
                  {n});
    addTable(u"A01"_s, u"空闲"_s);
    // A01 is free, so any refusal here would come from numbering.
    const auto out = BillStore::openBill(db(), *m_bast, u"A01"_s);
    QVERIFY(!out.refusal);
    QTEST(out.billNo, "next");
    QCOMPARE(tableBill(u"A01"_s), out.billNo);
}

void TestBills::nextBillNo_data()
{
    QTest::addColumn<QString>("bill");
    QTest::addColumn<QString>("next");
    // Only the counter after the day part changes.
    QTest::newRow("first") << u"202612160001"_s << u"202612160002"_s;
    // Counting keeps four digits: 0099 becomes 0100.
    QTest::newRow("carry") << u"202612160099"_s << u"202612160100"_s;
    // 9999 becomes 10000 under the same day, not the next day.
    QTest::newRow("stays on its day") << u"202612169999"_s << u"2026121610000"_s;
    QTest::newRow("five digits") << u"2026121610000"_s << u"2026121610001"_s;
}

void TestBills::nextBillNo()
{
    QFETCH(QString, bill);
    QTEST(BillStore::nextBillNo(bill), "next");
}

void TestBills::openRefused_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("occupied") << u"占用"_s << u"A01"_s << u"此台位已经被占用，请您选择其他台位！"_s;
    QTest::newRow("reserved") << u"预定"_s << u"A01"_s << u"此台位已经被预定，请您选择其他台位！"_s;
    QTest::newRow("no such table") << u"空闲"_s << u"Z09"_s << u"台位“Z09”已经不存在，请您刷新后重新选择台位！"_s;
}

void TestBills::openRefused()
{
    QFETCH(QString, state);
    QFETCH(QString, name);
    // An occupied table gets a number, so the refusal comes from its state, not from a missing
    // number.
    addTable(u"A01"_s, state, state == u"占用"_s ? u"202612160001"_s : QString());
    const QStringList before = snapshot();
    const auto out = BillStore::openBill(db(), *m_bast, name);
    QVERIFY(out.refusal);
    QTEST(out.refusal->text, "refusal");
    // A refused opening returns no number.
    QVERIFY(out.billNo.isEmpty());
    // A refusal writes nothing to any bill table or table row.
    QCOMPARE(snapshot(), before);
}

void TestBills::openAfterAnotherWorkstationOpened()
{
    addTable(u"A01"_s, u"空闲"_s);
    auto other = m_fx->openAnother();
    ScriptedPrompter p;
    // The other workstation shares this clock, so both would take numbers of the same day.
    TBast otherBast(*other, p, m_clock);
    // Both boards showed the table free; the other workstation pressed F3 first.
    const auto first = BillStore::openBill(*other, otherBast, u"A01"_s);
    QCOMPARE(first.billNo, u"202612160001"_s);
    const auto second = BillStore::openBill(db(), *m_bast, u"A01"_s);
    QVERIFY(second.refusal);
    QCOMPARE(second.refusal->text, u"此台位已经被占用，请您选择其他台位！"_s);
    // The refused opening created no header of its own.
    QCOMPARE(billCount(), 1);
    QCOMPARE(tableBill(u"A01"_s), first.billNo);
}

namespace {
// One opening made in a thread: the outcome, or the database error text if a DbError was thrown.
struct Attempt {
    BillStore::OpenOutcome outcome;
    QString error;
};

// Opens `tables` in turn on a connection of its own, starting together with the other threads.
void openInThread(const ConnectionParams &params, const QStringList &tables, std::latch &start,
                  std::vector<Attempt> &out)
{
    // A failure to open the connection itself still leaves one Attempt, so the caller's size check
    // reports it.
    try {
        // Each thread needs a connection of its own, opened from the fixture's parameters.
        Database conn;
        conn.open(params);
        ScriptedPrompter prompter;
        FakeClock clock;
        TBast bast(conn, prompter, clock);
        // Waits until both threads are ready, so their commands start together.
        start.arrive_and_wait();
        for (const QString &t : tables) {
            Attempt a;
            // An error is caught per table so the remaining tables are still tried.
            try {
                a.outcome = BillStore::openBill(conn, bast, t);
            } catch (const DbError &e) {
                a.error = e.text() + e.driverText();
            }
            // Each thread appends only to the vector it was given, so the two threads never share
            // one.
            out.push_back(a);
        }
    } catch (const DbError &e) {
        Attempt failed;
        failed.error = e.text() + e.driverText();
        out.push_back(failed);
    }
}
} // namespace

void TestBills::simultaneousOpenOnOneTable()
{
    addTable(u"A01"_s, u"空闲"_s);
    // SQLite: the second writer waits for the first and then reads the table occupied; PostgreSQL: the
    // second update waits for the first commit and its guard then matches no row.
    for (int round = 0; round < 5; ++round) {
        std::latch start(2);
        std::vector<Attempt> a, b;
        std::thread ta(openInThread, m_fx->params(), QStringList{u"A01"_s}, std::ref(start), std::ref(a));
        std::thread tb(openInThread, m_fx->params(), QStringList{u"A01"_s}, std::ref(start), std::ref(b));
        ta.join();
        tb.join();
        QCOMPARE(a.size(), size_t(1));
        QCOMPARE(b.size(), size_t(1));
        QCOMPARE(a.front().error, QString());
        QCOMPARE(b.front().error, QString());
        const auto &winner = a.front().outcome.refusal ? b.front().outcome : a.front().outcome;
        const auto &loser = a.front().outcome.refusal ? a.front().outcome : b.front().outcome;
        QVERIFY(!winner.refusal);
        QVERIFY(loser.refusal);
        // The loser may be refused for either reason, depending on which check noticed the other
        // opening.
        const QStringList refusals{u"此台位已经被占用，请您选择其他台位！"_s,
                                   BillStore::changedElsewhere(u"A01"_s).text};
        QVERIFY2(refusals.contains(loser.refusal->text), qPrintable(loser.refusal->text));
        QCOMPARE(billCount(), 1);
        QCOMPARE(db().scalar(u"select 单号 from 消费单"_s).toString(), winner.billNo);
        QCOMPARE(tableBill(u"A01"_s), winner.billNo);
        // Clears the round's bill and frees A01 so the next round starts the same way.
        db().exec(u"delete from 消费单"_s);
        db().exec(u"update 台位信息 set 状态 = '空闲', 单号 = ''"_s);
    }
}

void TestBills::tableTakenBetweenReadAndWrite()
{
    // The interleaving below cannot happen on SQLite.
    if (db().engine() == Engine::SQLite)
        QSKIP("SQLite takes the write lock at the start, so no other workstation writes in between");
    addTable(u"A01"_s, u"空闲"_s);
    auto other = m_fx->openAnother();
    bool done = false;
    // The other workstation takes the table after this one read it free.
    db().setStatementObserver([&](const QString &sql) {
        // `done` makes the other workstation write only once, though the observer sees every later
        // statement too.
        if (!done && sql.startsWith(u"update 台位信息"_s)) {
            done = true;
            other->exec(u"update 台位信息 set 状态 = '占用', 单号 = '202612160077' where 名称 = 'A01'"_s);
        }
    });
    const auto out = BillStore::openBill(db(), *m_bast, u"A01"_s);
    db().setStatementObserver({});
    // Proves the observer really fired, so the refusal below comes from the interleaving.
    QVERIFY(done);
    QVERIFY(out.refusal);
    // The command ran again on what the other workstation wrote and saw the table taken.
    QCOMPARE(out.refusal->text, u"此台位已经被占用，请您选择其他台位！"_s);
    QCOMPARE(billCount(), 0);
    // The other workstation's number survives; this opening wrote none over it.
    QCOMPARE(tableBill(u"A01"_s), u"202612160077"_s);
}

void TestBills::numberTakenMeanwhile()
{
    addTable(u"A01"_s, u"空闲"_s);
    // PostgreSQL: another workstation stores the number just made; SQLite holds the write lock, so the
    // same connection stands in for it.
    std::unique_ptr<Database> other;
    if (db().engine() == Engine::PostgreSQL)
        other = m_fx->openAnother();
    Database &writer = other ? *other : db();
    // Just before each insert attempt (its savepoint), the number about to be used is taken.
    int taken = 0;
    // Guards against re-entry, since on SQLite the insert below passes through this same observer.
    bool inside = false;
    db().setStatementObserver([&](const QString &sql) {
        if (!inside && taken < 2 && sql.startsWith(u"SAVEPOINT"_s)) {
            inside = true;
            ++taken;
            // Takes 0001 before the first attempt and 0002 before the second; the third attempt is
            // left alone and takes 0003.
            writer.exec(u"insert into 消费单 (单号) values (?)"_s, {u"20261216000%1"_s.arg(taken)});
            inside = false;
        }
    });
    const auto out = BillStore::openBill(db(), *m_bast, u"A01"_s);
    db().setStatementObserver({});
    QVERIFY(!out.refusal);
    QCOMPARE(out.billNo, u"202612160003"_s);
    QCOMPARE(tableBill(u"A01"_s), out.billNo);
    // The two inserted numbers plus the opening's own header.
    QCOMPARE(billCount(), 3);
}

void TestBills::simultaneousNumberTakers()
{
    QStringList left, right;
    // Eight tables per thread, named L0 to L7 and R0 to R7.
    for (int i = 0; i < 8; ++i) {
        left << u"L%1"_s.arg(i);
        right << u"R%1"_s.arg(i);
        addTable(left.back(), u"空闲"_s);
        addTable(right.back(), u"空闲"_s);
    }
    std::latch start(2);
    std::vector<Attempt> a, b;
    std::thread ta(openInThread, m_fx->params(), left, std::ref(start), std::ref(a));
    std::thread tb(openInThread, m_fx->params(), right, std::ref(start), std::ref(b));
    ta.join();
    tb.join();
    std::set<QString> numbers;
    for (const auto *side : {&a, &b}) {
        QCOMPARE(side->size(), size_t(8));
        for (const Attempt &x : *side) {
            QCOMPARE(x.error, QString());
            QVERIFY(!x.outcome.refusal);
            numbers.insert(x.outcome.billNo);
        }
    }
    // Sixteen openings gave sixteen distinct numbers running 0001 to 0016, so none was duplicated
    // or skipped.
    QCOMPARE(numbers.size(), size_t(16));
    QCOMPARE(*numbers.begin(), u"202612160001"_s);
    QCOMPARE(*numbers.rbegin(), u"202612160016"_s);
    QCOMPARE(billCount(), 16);
    // Each occupied table holds a number of its own.
    QCOMPARE(db().scalar(u"select count(distinct 单号) from 台位信息 where 状态 = '占用'"_s).toInt(), 16);
}

void TestBills::openReusesTheCancelledNumber()
{
    addTable(u"A01"_s, u"空闲"_s);
    QCOMPARE(BillStore::openBill(db(), *m_bast, u"A01"_s).billNo, u"202612160001"_s);
    // Cancelled by table name alone, without passing the number seen.
    QVERIFY(!BillStore::cancelBill(db(), u"A01"_s).refusal);
    // The cancellation removed the header and left no return record, so the counter falls back to
    // 0001.
    QCOMPARE(BillStore::openBill(db(), *m_bast, u"A01"_s).billNo, u"202612160001"_s);
}

void TestBills::cancelDeletesTheWholeBill()
{
    addTable(u"A01"_s, u"占用"_s, u"202612160001"_s);
    addTable(u"A02"_s, u"占用"_s, u"202612160002"_s);
    // Both bills get rows in all five keyed tables, so the test can tell which rows the
    // cancellation took.
    for (const QString &bill : {u"202612160001"_s, u"202612160002"_s}) {
        db().exec(u"insert into 消费单 (单号, 人数) values (?, 4)"_s, {bill});
        for (const QString &t : {u"消费菜品"_s, u"消费菜品明细"_s})
            db().exec(u"insert into "_s + t
                          + u" (消费单号, 菜品编号, 数量, 价格) values (?, '001', 2, 30), (?, '002', 1, 8)"_s,
                      {bill, bill});
        db().exec(u"insert into 退菜记录 (所属单号, 菜品名称, 退菜数量, 退菜原因) values (?, '鱼香肉丝', 1, '太咸')"_s,
                  {bill});
        db().exec(u"insert into 加菜退菜零时表 (单号, 菜名, 数量, 状态) values (?, '鱼香肉丝', 1, '退菜')"_s, {bill});
    }
    const auto out = BillStore::cancelBill(db(), u"A01"_s, u"202612160001"_s);
    QVERIFY(!out.refusal);
    QCOMPARE(out.billNo, u"202612160001"_s);
    QCOMPARE(out.done.text, u"“A01”上“202612160001”号单成功退掉！"_s);
    // Each bill table with the column holding its bill number.
    const std::pair<QString, QString> keyed[] = {{u"消费单"_s, u"单号"_s},
                                                 {u"消费菜品"_s, u"消费单号"_s},
                                                 {u"消费菜品明细"_s, u"消费单号"_s},
                                                 {u"退菜记录"_s, u"所属单号"_s},
                                                 {u"加菜退菜零时表"_s, u"单号"_s}};
    for (const auto &[table, column] : keyed) {
        const QString sql = u"select count(*) from "_s + table + u" where "_s + column + u" = ?"_s;
        // The cancelled bill's rows are gone from every table, while the other bill keeps rows in
        // each.
        QVERIFY2(db().scalar(sql, {u"202612160001"_s}).toInt() == 0, qPrintable(table));
        QVERIFY2(db().scalar(sql, {u"202612160002"_s}).toInt() > 0, qPrintable(table));
    }
    QCOMPARE(tableState(u"A01"_s), u"空闲"_s);
    // The table is freed and its bill number cleared.
    QCOMPARE(tableBill(u"A01"_s), QString());
    QCOMPARE(tableState(u"A02"_s), u"占用"_s);
    QCOMPARE(tableBill(u"A02"_s), u"202612160002"_s);
}

void TestBills::cancelRefused_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<QString>("refusal");
    // `seen` is the number the workstation believes is on the table; `stored` is what the table
    // row holds.
    const QString changed = BillStore::changedElsewhere(u"A01"_s).text;
    QTest::newRow("free") << u"空闲"_s << QString() << QString()
                          << u"此台位尚未开单，处于空闲状态，请您选择开单台位！"_s;
    QTest::newRow("reserved") << u"预定"_s << QString() << QString()
                              << u"此台位处于预定状态，尚未开单，请您选择开单台位！"_s;
    // The table now holds a different bill than the one seen, so the cancellation is refused.
    QTest::newRow("another bill now") << u"占用"_s << u"202612160002"_s << u"202612160001"_s << changed;
    QTest::newRow("occupied without a number") << u"占用"_s << QString() << QString() << changed;
}

void TestBills::cancelRefused()
{
    QFETCH(QString, state);
    QFETCH(QString, stored);
    QFETCH(QString, seen);
    addTable(u"A01"_s, state, stored);
    // Both headers exist, so a refusal never comes from a missing header.
    db().exec(u"insert into 消费单 (单号) values ('202612160001'), ('202612160002')"_s);
    const QStringList before = snapshot();
    const auto out = BillStore::cancelBill(db(), u"A01"_s, seen);
    QVERIFY(out.refusal);
    QTEST(out.refusal->text, "refusal");
    QCOMPARE(snapshot(), before);
}

void TestBills::cancelAfterAnotherWorkstationFreedTheTable()
{
    addTable(u"A01"_s, u"占用"_s, u"202612160001"_s);
    db().exec(u"insert into 消费单 (单号) values ('202612160001')"_s);
    auto other = m_fx->openAnother();
    // Checked out elsewhere while this workstation asked its question.
    other->exec(u"update 台位信息 set 状态 = '空闲', 单号 = '' where 名称 = 'A01'"_s);
    const auto out = BillStore::cancelBill(db(), u"A01"_s, u"202612160001"_s);
    QVERIFY(out.refusal);
    // The refused cancellation leaves the header in place.
    QCOMPARE(billCount(), 1);
}

void TestBills::openFailsAtEveryStatement()
{
    addTable(u"A01"_s, u"空闲"_s);
    // A stored 0004 makes the next number 0005.
    db().exec(u"insert into 消费单 (单号) values ('202612160004')"_s);
    failAtEveryStatement(
        db(), [&] { QVERIFY(!BillStore::openBill(db(), *m_bast, u"A01"_s).refusal); }, [&] { return snapshot(); });
    // After every failing run, the opening that succeeds still takes 0005, one past the seeded
    // header.
    QCOMPARE(tableBill(u"A01"_s), u"202612160005"_s);
}

void TestBills::cancelFailsAtEveryStatement()
{
    addTable(u"A01"_s, u"占用"_s, u"202612160001"_s);
    db().exec(u"insert into 消费单 (单号) values ('202612160001')"_s);
    // Rows in every keyed table, so each delete of the cancellation is one of the statements made
    // to fail.
    for (const QString &t : {u"消费菜品"_s, u"消费菜品明细"_s})
        db().exec(u"insert into "_s + t + u" (消费单号, 菜品编号, 数量, 价格) values ('202612160001', '001', 2, 30)"_s);
    db().exec(u"insert into 退菜记录 (所属单号, 菜品名称, 退菜数量) values ('202612160001', '鱼香肉丝', 1)"_s);
    db().exec(u"insert into 加菜退菜零时表 (单号, 菜名, 数量) values ('202612160001', '鱼香肉丝', 1)"_s);
    failAtEveryStatement(
        db(), [&] { QVERIFY(!BillStore::cancelBill(db(), u"A01"_s).refusal); }, [&] { return snapshot(); });
    // In the end the cancellation succeeds: no header is left and A01 is free.
    QCOMPARE(billCount(), 0);
    QCOMPARE(tableState(u"A01"_s), u"空闲"_s);
}

void TestBills::cancelReservationMarksEveryReservation()
{
    addTable(u"B01"_s, u"预定"_s);
    addTable(u"B02"_s, u"预定"_s);
    const QString insert = u"insert into 预定台位 (台位编号, 定用日期, 是否过期, 是否撤消) values (?, ?, ?, ?)"_s;
    db().exec(insert, {u"B01"_s, QDate(2026, 12, 16), false, false});
    // B01 has two reservations on different days; both must be marked.
    db().exec(insert, {u"B01"_s, QDate(2027, 1, 2), false, false});
    db().exec(insert, {u"B02"_s, QDate(2026, 12, 16), false, false});
    const auto out = BillStore::cancelReservation(db(), u"B01"_s);
    QVERIFY(!out.refusal);
    QCOMPARE(out.done.text, u"B01的预定信息已经被撤消！"_s);
    QCOMPARE(tableState(u"B01"_s), u"空闲"_s);
    QCOMPARE(tableState(u"B02"_s), u"预定"_s);
    // Every reservation of B01 is marked expired and cancelled, and B02's stays unmarked.
    for (const QSqlRecord &r : db().rows(u"select 台位编号, 是否过期, 是否撤消 from 预定台位"_s)) {
        const bool mine = r.value(0).toString() == u"B01"_s;
        QCOMPARE(r.value(1).toBool(), mine);
        QCOMPARE(r.value(2).toBool(), mine);
    }
    QCOMPARE(BillStore::cancelReservationQuestion(u"B01"_s).text, u"您确信要撤消对B01的预定吗？"_s);
}

void TestBills::cancelReservationRefused_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("free") << u"空闲"_s << u"A01没有被预定，不能执行此项操作！"_s;
    QTest::newRow("occupied") << u"占用"_s << u"A01没有被预定，不能执行此项操作！"_s;
    // An empty state adds no table row, so A01 does not exist at all.
    QTest::newRow("gone") << QString() << u"台位“A01”已经不存在，请您刷新后重新选择台位！"_s;
}

void TestBills::cancelReservationRefused()
{
    QFETCH(QString, state);
    if (!state.isEmpty())
        addTable(u"A01"_s, state);
    // The reservation row exists in every case, so the refusal comes from the table's state.
    db().exec(u"insert into 预定台位 (台位编号, 是否过期, 是否撤消) values ('A01', ?, ?)"_s, {false, false});
    // The count of cancelled reservations is appended because the snapshot leaves out 预定台位.
    const QStringList before = snapshot()
        + QStringList{db().scalar(u"select count(*) from 预定台位 where 是否撤消 = ?"_s, {true}).toString()};
    const auto out = BillStore::cancelReservation(db(), u"A01"_s);
    QVERIFY(out.refusal);
    QTEST(out.refusal->text, "refusal");
    QCOMPARE(snapshot()
                 + QStringList{db().scalar(u"select count(*) from 预定台位 where 是否撤消 = ?"_s, {true}).toString()},
             before);
}

LUNET_DB_CORE_TEST_MAIN(TestBills)
#include "tst_bills.moc"
