/*
 * Exercises the ordering side of OrderStore against a real database that DbFixture creates afresh
 * for every test. It covers the in-memory OrderList, header checks, the dish search, placing an
 * order on an opened bill, giving a table back, and adding or returning dishes on a bill. Most
 * tests prepare rows directly with SQL helpers, run one store command, and then read back the rows
 * of 消费菜品 and 消费菜品明细 as short text lines. Refused commands and injected statement failures are
 * judged by a snapshot of the order tables, which must not change. A second connection from
 * openAnother stands in for a second workstation.
 */
#include "DbFixture.h"
#include "FaultInjection.h"
#include "OrderStore.h"
#include "SchemaUpgrade.h"
#include "TestData.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace OrderStore;

// The order list, the order command, and additions and returns on an open bill, with two
// workstations where it matters.
class TestOrders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void orderListSumsAndRounds();
    void orderListRemove_data();
    void orderListRemove();
    void checkHeader_data();
    void checkHeader();
    void findDishes_data();
    void findDishes();
    void placeOrderWritesHeaderAndLines();
    void placeOrderSeatWarning();
    void placeOrderRefusedAfterAnotherWorkstationCancelled();
    void placeOrderSkipsDishesGoneFromTheMenu();
    void placeOrderFailsAtEveryStatement();
    void placeOrderStatementsStayTheSame_data();
    void placeOrderStatementsStayTheSame();
    void placeOrderWritesEveryLineInOrder();
    void giveBackFreesTheTable();
    void giveBackKeepsAnOrderedBill();
    void addNewAndExistingDish();
    void addFollowsTheMoneyFormat();
    void addsFromTwoWorkstationsBothCount();
    void addOnMergedBillChangesTheShownRow();
    void returnRules_data();
    void returnRules();
    void returnOnMergedBillChangesOnlyItsRow_data();
    void returnOnMergedBillChangesOnlyItsRow();
    void returnRefusedOnClosedBill();
    void changesFailAtEveryStatement();
    void scratchRowsAndReasons();
    void quantitiesOutsideTheirRange_data();
    void quantitiesOutsideTheirRange();
    void lineBeyondTheQuantityLimit();

private:
    // The connection of the fixture built in init; it is only valid between init and cleanup.
    Database &db() { return m_fx->db(); }
    void addDish(const QString &number, const QString &name, double price, const QString &category = u"热菜"_s,
                 const QString &small = u"川菜"_s, const QString &code = QString());
    void openTable(const QString &table, const QString &bill);
    void addLine(const QString &bill, const QString &dishNo, double quantity, double amount);
    QStringList lines(const QString &table, const QString &bill);
    QStringList linesInOrder(const QString &table, const QString &bill);
    QStringList snapshot();
    // Takes a dish by its full name from the menu that init seeds, so list lines carry the stored
    // price, unit and category.
    Dish dish(const QString &name) { return *dishByName(db(), name); }
    // Rebuilt for every test function so that no rows carry over from one test to the next.
    std::unique_ptr<DbFixture> m_fx;
};

void TestOrders::init()
{
    // The four dishes are numbered 1, 2, 10 and 3, so a search on the number "1" can match both 1
    // and 10. The two tables start free with four seats each, and placeOrderSeatWarning relies on
    // that seat count.
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    addDish(u"1"_s, u"宫保鸡丁"_s, 28, u"热菜"_s, u"川菜"_s, u"GBJD"_s);
    addDish(u"2"_s, u"凉拌黄瓜"_s, 12.34, u"凉菜"_s, u"家常"_s, u"LBHG"_s);
    addDish(u"10"_s, u"米饭"_s, 2, u"主食"_s, u"家常"_s, u"MF"_s);
    addDish(u"3"_s, u"百分百鲜榨"_s, 15, u"饮料"_s, u"果汁"_s, u"BFBXZ"_s);
    db().exec(u"insert into 台位信息 (名称, 位置, 状态, 单号, 座位数) values ('A1', '大厅', '空闲', '', 4)"_s);
    db().exec(u"insert into 台位信息 (名称, 位置, 状态, 单号, 座位数) values ('A2', '大厅', '空闲', '', 4)"_s);
}

void TestOrders::cleanup()
{
    // Destroying the fixture drops this test's database before the next init builds another.
    m_fx.reset();
}

void TestOrders::addDish(const QString &number, const QString &name, double price, const QString &category,
                         const QString &small, const QString &code)
{
    // The price goes through Money and is stored as its variant, in the same form the store reads
    // back. The short code lands in 菜品简称, which the ShortCode finder searches.
    db().exec(u"insert into 菜品 (菜品编号, 菜品全名, 菜品简称, 单价, 单位, 大类, 小类) values (?, ?, ?, ?, ?, ?, ?)"_s,
              {number, name, code, Money::fromDouble(price).value().toVariant(), u"份"_s, category, small});
}

void TestOrders::openTable(const QString &table, const QString &bill)
{
    // Sets the state a bill has before it is ordered: the table is occupied under the bill number,
    // and the header row holds only that number. placeOrder and the add and return commands work
    // against this state.
    db().exec(u"update 台位信息 set 状态 = '占用', 单号 = ? where 名称 = ?"_s, {bill, table});
    db().exec(u"insert into 消费单 (单号) values (?)"_s, {bill});
}

void TestOrders::addLine(const QString &bill, const QString &dishNo, double quantity, double amount)
{
    // Each line is written to both line tables, as placeOrder leaves them, so later checks can
    // expect the two tables to match.
    for (const QString &t : {u"消费菜品"_s, u"消费菜品明细"_s})
        db().exec(u"insert into "_s + t + u" (消费单号, 菜品编号, 数量, 价格) values (?, ?, ?, ?)"_s,
                  {bill, dishNo, quantity, Money::fromDouble(amount).value().toVariant()});
}

// "dish quantity amount" per row, sorted.
QStringList TestOrders::lines(const QString &table, const QString &bill)
{
    QStringList out;
    for (const QSqlRecord &r :
         db().rows(u"select 菜品编号, 数量, 价格 from "_s + table + u" where 消费单号 = ?"_s, {bill}))
        out << r.value(0).toString() + u' ' + QString::number(r.value(1).toDouble()) + u' '
                + QString::number(Money::fromVariant(r.value(2)).toDouble());
    // The rows are sorted, so tests compare content only. QString::number drops trailing zeros: an
    // amount of 56.0 reads "56" and 12.3 reads "12.3".
    out.sort();
    return out;
}

// "dish quantity amount" per row, in the order the rows were written.
QStringList TestOrders::linesInOrder(const QString &table, const QString &bill)
{
    // Write order comes from the row's physical id: rowid on SQLite and ctid on the other engine.
    // The amounts are formatted with two decimals here, unlike in lines().
    const QString id = db().engine() == Engine::SQLite ? u"rowid"_s : u"ctid"_s;
    QStringList out;
    for (const QSqlRecord &r :
         db().rows(u"select 菜品编号, 数量, 价格 from "_s + table + u" where 消费单号 = ? order by "_s + id, {bill}))
        out << r.value(0).toString() + u' ' + QString::number(r.value(1).toDouble()) + u' '
                + Money::fromVariant(r.value(2)).format(u"0.00"_s);
    return out;
}

QStringList TestOrders::snapshot()
{
    // These tables hold everything an order, add, return or give-back could touch, so an unchanged
    // snapshot shows that a refused or failed command wrote nothing.
    return TestData::tableSnapshot(
        db(), {u"消费单"_s, u"消费菜品"_s, u"消费菜品明细"_s, u"退菜记录"_s, u"加菜退菜零时表"_s, u"台位信息"_s});
}

void TestOrders::orderListSumsAndRounds()
{
    OrderList list;
    QCOMPARE(list.add(dish(u"凉拌黄瓜"_s), 1), 0);
    // 12.34 once is kept as 12.3, as the list shows it.
    QCOMPARE(list.lines()[0].amount, Money::fromDouble(12.3).value());
    // Adding a dish that is not yet on the list appends it and returns its index. Adding a dish
    // that is already listed returns the existing index, which is 0 for the cucumber on the next
    // line.
    QCOMPARE(list.add(dish(u"宫保鸡丁"_s), 2), 1);
    QCOMPARE(list.add(dish(u"凉拌黄瓜"_s), 1), 0);
    QCOMPARE(list.lines().size(), 2);
    QCOMPARE(list.lines()[0].quantity, 2.0);
    // The shown 12.3 plus 12.34 is 24.64, shown 24.6.
    QCOMPARE(list.lines()[0].amount, Money::fromDouble(24.6).value());
    // The total is the sum of the kept amounts, 24.6 + 56.0 = 80.6, not of the exact prices.
    QCOMPARE(list.total(), Money::fromDouble(80.6).value());
    // Quantities are shown with two decimals and amounts with one, so 56 reads "56.0".
    QCOMPARE(quantityText(list.lines()[0].quantity), u"2.00"_s);
    QCOMPARE(amountText(list.lines()[1].amount), u"56.0"_s);
    // Two cucumbers plus two 宫保鸡丁 make 4.
    QCOMPARE(list.totalQuantity(), 4.0);
}

void TestOrders::orderListRemove_data()
{
    QTest::addColumn<double>("take");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("amount");
    // Three at 28 makes 84. Taking 1 leaves 2 for 56, and taking 0.5 leaves 2.5 for 70. Taking all
    // or more removes the line, and remove then returns false.
    QTest::newRow("part") << 1.0 << true << 2.0 << 56.0;
    QTest::newRow("half") << 0.5 << true << 2.5 << 70.0;
    QTest::newRow("all") << 3.0 << false << 0.0 << 0.0;
    QTest::newRow("more than all") << 5.0 << false << 0.0 << 0.0;
}

void TestOrders::orderListRemove()
{
    QFETCH(double, take);
    QFETCH(bool, kept);
    OrderList list;
    list.add(dish(u"宫保鸡丁"_s), 3);
    // The second argument is the dish's unit price, from which the remaining amount is worked out.
    QCOMPARE(list.remove(0, Money::fromYuan(28), take), kept);
    QCOMPARE(list.lines().size(), kept ? 1 : 0);
    QFETCH(double, quantity);
    QFETCH(double, amount);
    if (kept) {
        QCOMPARE(list.lines()[0].quantity, quantity);
        QCOMPARE(list.lines()[0].amount, Money::fromDouble(amount).value());
    }
}

void TestOrders::checkHeader_data()
{
    QTest::addColumn<QString>("guests");
    QTest::addColumn<QString>("waiter");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");
    // A blank guest count is reported before a missing waiter. The focus names the field the form
    // should return to.
    QTest::newRow("no guests") << u" "_s << u"王芳"_s << u"请您输入入座人数！"_s << u"guests"_s;
    QTest::newRow("no guests and no waiter") << u""_s << u""_s << u"请您输入入座人数！"_s << u"guests"_s;
    QTest::newRow("no waiter") << u"4"_s << u"  "_s << u"请开单服务员签名！"_s << u"waiter"_s;
    // Only whole numbers are taken as a guest count, so "2.5" and a lone "." are refused with the
    // text quoted back.
    QTest::newRow("fraction") << u"2.5"_s << u"王芳"_s << u"“2.5”不是有效的人数，请您输入整数！"_s << u"guests"_s;
    QTest::newRow("dot") << u"."_s << u"王芳"_s << u"“.”不是有效的人数，请您输入整数！"_s << u"guests"_s;
    QTest::newRow("fine") << u"4"_s << u"王芳"_s << QString() << QString();
}

void TestOrders::checkHeader()
{
    QFETCH(QString, guests);
    QFETCH(QString, waiter);
    QFETCH(QString, text);
    OrderHeader h;
    h.guests = guests;
    h.waiter = waiter;
    const auto refusal = OrderStore::checkHeader(h);
    QCOMPARE(refusal.has_value(), !text.isEmpty());
    if (refusal) {
        QCOMPARE(refusal->message.text, text);
        QTEST(refusal->focus, "focus");
    }
}

void TestOrders::findDishes_data()
{
    QTest::addColumn<int>("finder");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    // The number "1" finds dish 1 and dish 10. Name search trims the text, and short codes match
    // regardless of case.
    QTest::newRow("number") << int(Finder::Number) << u"1"_s << QStringList{u"宫保鸡丁"_s, u"米饭"_s};
    QTest::newRow("name") << int(Finder::Name) << u" 黄瓜 "_s << QStringList{u"凉拌黄瓜"_s};
    QTest::newRow("short code in lower case") << int(Finder::ShortCode) << u"gb"_s << QStringList{u"宫保鸡丁"_s};
    // The characters %, _ and backslash match only themselves, and a lone quote neither breaks the
    // query nor matches anything.
    QTest::newRow("wildcard is a character") << int(Finder::Name) << u"%"_s << QStringList{};
    QTest::newRow("underscore is a character") << int(Finder::ShortCode) << u"_"_s << QStringList{};
    QTest::newRow("quote") << int(Finder::Name) << u"'"_s << QStringList{};
    QTest::newRow("backslash is a character") << int(Finder::Name) << u"\\"_s << QStringList{};
}

void TestOrders::findDishes()
{
    QFETCH(int, finder);
    QFETCH(QString, text);
    QStringList names;
    for (const Dish &d : OrderStore::findDishes(db(), Finder(finder), text))
        names << d.name;
    QTEST(names, "names");
    // A text the database could not take is refused with a message of its own.
    QVERIFY_THROWS_EXCEPTION(AppError, OrderStore::findDishes(db(), Finder(finder), text + QChar(0)));
    // Both a text with an embedded NUL and a text of 201 characters must throw AppError instead of
    // returning rows.
    QVERIFY_THROWS_EXCEPTION(AppError, OrderStore::findDishes(db(), Finder(finder), QString(201, u'鸡')));
}

void TestOrders::placeOrderWritesHeaderAndLines()
{
    const QString bill = u"202612160001"_s;
    openTable(u"A1"_s, bill);
    OrderList list;
    list.add(dish(u"凉拌黄瓜"_s), 1);
    list.add(dish(u"宫保鸡丁"_s), 2);
    // The spaces around the guest count and the waiter test that placeOrder trims them before
    // writing.
    OrderHeader h{bill,       u"A1"_s,       u"大厅"_s,           u" 4 "_s, u" 王芳 "_s,
                  u"POS-1"_s, u"19:05:32"_s, QDate(2026, 12, 16), QString()};
    QVERIFY(!isOrdered(db(), bill));
    const OrderOutcome out = placeOrder(db(), h, list.lines());
    QVERIFY(isOrdered(db(), bill));
    QVERIFY(!out.refusal);
    QVERIFY(out.missing.isEmpty());
    const auto r = db().rows(
        u"select 人数, 台位编号, 台位区域, 开单机器, 开单服务员, 点菜时间, 营业日期, 备注 from 消费单 where 单号 = ?"_s,
        {bill});
    QCOMPARE(r.size(), size_t(1));
    QCOMPARE(r[0].value(0).toInt(), 4);
    QCOMPARE(r[0].value(1).toString(), u"A1"_s);
    QCOMPARE(r[0].value(2).toString(), u"大厅"_s);
    QCOMPARE(r[0].value(3).toString(), u"POS-1"_s);
    QCOMPARE(r[0].value(4).toString(), u"王芳"_s);
    QCOMPARE(r[0].value(5).toString(), u"19:05:32"_s);
    QCOMPARE(r[0].value(6).toDate(), QDate(2026, 12, 16));
    // The order writes "*" into 备注 of the header; giveBackKeepsAnOrderedBill sets the same mark by
    // hand.
    QCOMPARE(r[0].value(7).toString(), u"*"_s);
    // 2 × 28 = 56, and the single cucumber is stored at the list's kept 12.3, not at its price of
    // 12.34.
    const QStringList expected{u"1 2 56"_s, u"2 1 12.3"_s};
    QCOMPARE(lines(u"消费菜品"_s, bill), expected);
    QCOMPARE(lines(u"消费菜品明细"_s, bill), expected);
    // The table stays as it was: the order changes no table state.
    QCOMPARE(db().scalar(u"select 状态 from 台位信息 where 名称 = 'A1'"_s).toString(), u"占用"_s);
    // A second order of the same bill is refused and writes nothing.
    const auto before = snapshot();
    QVERIFY(placeOrder(db(), h, list.lines()).refusal);
    QCOMPARE(snapshot(), before);
}

void TestOrders::placeOrderSeatWarning()
{
    OrderHeader h;
    h.table = u"A1"_s;
    h.guests = u"5"_s;
    // Five guests exceed the four seats init gives A1, and four fit. The warning is informational
    // and is checked apart from placeOrder.
    QCOMPARE(seatWarning(db(), h)->text, u"入座人数超过该台位座位数，请您加坐！"_s);
    h.guests = u"4"_s;
    QVERIFY(!seatWarning(db(), h));
}

void TestOrders::placeOrderRefusedAfterAnotherWorkstationCancelled()
{
    const QString bill = u"202612160001"_s;
    openTable(u"A1"_s, bill);
    auto other = m_fx->openAnother();
    // The other workstation frees the table and deletes the bill header. This connection still
    // holds the old bill number.
    other->exec(u"update 台位信息 set 状态 = '空闲', 单号 = '' where 名称 = 'A1'"_s);
    other->exec(u"delete from 消费单 where 单号 = ?"_s, {bill});
    OrderList list;
    list.add(dish(u"米饭"_s), 1);
    const auto before = snapshot();
    const OrderOutcome out = placeOrder(
        db(), {bill, u"A1"_s, u"大厅"_s, u"2"_s, u"王芳"_s, u"x"_s, u"12:00:00"_s, QDate(2026, 12, 16), QString()},
        list.lines());
    QVERIFY(out.refusal);
    // The refusal names the bill, and the snapshot shows that no line was written for it.
    QCOMPARE(out.refusal->text, u"“202612160001”号单已经结帐、退单或被其他工作站改变，请您刷新台位后重新操作！"_s);
    QCOMPARE(snapshot(), before);
}

void TestOrders::placeOrderSkipsDishesGoneFromTheMenu()
{
    const QString bill = u"202612160001"_s;
    openTable(u"A1"_s, bill);
    OrderList list;
    list.add(dish(u"米饭"_s), 1);
    list.add(dish(u"宫保鸡丁"_s), 1);
    // The dish is deleted after it is listed, so the list still carries it when the order is
    // placed.
    db().exec(u"delete from 菜品 where 菜品全名 = '米饭'"_s);
    const OrderHeader h{bill,   u"A1"_s,       u"大厅"_s,           u"2"_s,   u"王芳"_s,
                        u"x"_s, u"12:00:00"_s, QDate(2026, 12, 16), QString()};
    const OrderOutcome out = placeOrder(db(), h, list.lines());
    QVERIFY(!out.refusal);
    // The rest of the order is written, and the names of skipped dishes are returned in missing.
    QCOMPARE(out.missing, QStringList{u"米饭"_s});
    QCOMPARE(lines(u"消费菜品"_s, bill), QStringList{u"1 1 28"_s});

    // With every dish gone nothing is written: the bill stays unordered.
    const QString bill2 = u"202612160002"_s;
    openTable(u"A2"_s, bill2);
    OrderList gone;
    // Built by hand because dish() can no longer find 米饭 after the delete above.
    gone.add(Dish{u"10"_s, u"米饭"_s, u"主食"_s, u"家常"_s, Money::fromYuan(2), u"份"_s}, 1);
    const auto before = snapshot();
    const OrderOutcome none = placeOrder(
        db(), {bill2, u"A2"_s, u"大厅"_s, u"2"_s, u"王芳"_s, u"x"_s, u"12:00:00"_s, QDate(2026, 12, 16), QString()},
        gone.lines());
    // An order that would write no line at all is refused outright instead of marking the bill as
    // ordered.
    QVERIFY(none.refusal);
    QCOMPARE(snapshot(), before);
}

void TestOrders::placeOrderFailsAtEveryStatement()
{
    const QString bill = u"202612160001"_s;
    openTable(u"A1"_s, bill);
    OrderList list;
    list.add(dish(u"凉拌黄瓜"_s), 1);
    list.add(dish(u"宫保鸡丁"_s), 2);
    list.add(dish(u"米饭"_s), 4);
    const OrderHeader h{bill,   u"A1"_s,       u"大厅"_s,           u"4"_s,   u"王芳"_s,
                        u"x"_s, u"12:00:00"_s, QDate(2026, 12, 16), QString()};
    failAtEveryStatement(
        db(), [&] { QVERIFY(!placeOrder(db(), h, list.lines()).refusal); }, [&] { return snapshot(); });
    QCOMPARE(lines(u"消费菜品明细"_s, bill).size(), 3);
}

void TestOrders::placeOrderStatementsStayTheSame_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("1 line") << 1;
    QTest::newRow("5 lines") << 5;
    QTest::newRow("50 lines") << 50;
}

void TestOrders::placeOrderStatementsStayTheSame()
{
    // Every statement is a round trip to the server: a long order costs what a short one does.
    QFETCH(int, count);
    // Fifty extra dishes D000 to D049, priced 10 to 59, give the longer orders distinct dishes to
    // draw on.
    for (int i = 0; i < 50; ++i)
        addDish(u"D%1"_s.arg(i, 3, 10, QChar(u'0')), u"菜%1"_s.arg(i), 10 + i);
    const OrderHeader one{u"202612160001"_s,   u"A1"_s,  u"大厅"_s, u"2"_s, u"王芳"_s, u"x"_s, u"12:00:00"_s,
                          QDate(2026, 12, 16), QString()};
    openTable(u"A1"_s, one.billNo);
    OrderList shortList;
    shortList.add(dish(u"米饭"_s), 1);
    qint64 before = db().statementCount();
    QVERIFY(!placeOrder(db(), one, shortList.lines()).refusal);
    // The statement count of a one-line order is the reference. The 5-line and 50-line orders must
    // use the same number, so lines are not written one statement each.
    const qint64 reference = db().statementCount() - before;

    OrderHeader many = one;
    many.billNo = u"202612160002"_s;
    many.table = u"A2"_s;
    openTable(u"A2"_s, many.billNo);
    OrderList list;
    for (int i = 0; i < count; ++i)
        list.add(dish(u"菜%1"_s.arg(i)), 1 + i % 3);
    before = db().statementCount();
    QVERIFY(!placeOrder(db(), many, list.lines()).refusal);
    QCOMPARE(db().statementCount() - before, reference);
    QCOMPARE(lines(u"消费菜品"_s, many.billNo).size(), count);
    QCOMPARE(lines(u"消费菜品明细"_s, many.billNo).size(), count);
}

void TestOrders::placeOrderWritesEveryLineInOrder()
{
    // A name two dishes share takes the one the menu gives first, a name gone from the menu is
    // named and skipped each time it comes, and a dish on two lines is written twice.
    addDish(u"11"_s, u"宫保鸡丁"_s, 30);
    const QString bill = u"202612160001"_s;
    openTable(u"A1"_s, bill);
    // Each Line holds name, quantity, amount, unit and category. 鱼香肉丝 is not on the menu, and
    // 9999.99 × 15 = 149999.85 tests a quantity just under the limit along with a large amount.
    const QList<Line> order{{u"凉拌黄瓜"_s, 1, Money::fromDouble(12.3).value(), u"份"_s, u"凉菜"_s},
                            {u"宫保鸡丁"_s, 2, Money::fromYuan(56), u"份"_s, u"热菜"_s},
                            {u"鱼香肉丝"_s, 1, Money::fromYuan(22), u"份"_s, u"热菜"_s},
                            {u"凉拌黄瓜"_s, 2, Money::fromDouble(24.7).value(), u"份"_s, u"凉菜"_s},
                            {u"米饭"_s, 0.5, Money::fromDouble(1.25).value(), u"份"_s, u"主食"_s},
                            {u"鱼香肉丝"_s, 3, Money::fromYuan(66), u"份"_s, u"热菜"_s},
                            {u"百分百鲜榨"_s, 9999.99, Money::fromDouble(149999.85).value(), u"杯"_s, u"饮料"_s}};
    const OrderHeader h{bill,   u"A1"_s,       u"大厅"_s,           u"3"_s,   u"王芳"_s,
                        u"x"_s, u"12:00:00"_s, QDate(2026, 12, 16), QString()};
    const OrderOutcome out = placeOrder(db(), h, order);
    QVERIFY(!out.refusal);
    // The missing dish is named once for each line it appears on, in the order of those lines.
    QCOMPARE(out.missing, (QStringList{u"鱼香肉丝"_s, u"鱼香肉丝"_s}));
    const QStringList expected{u"2 1 12.30"_s, u"1 2 56.00"_s, u"2 2 24.70"_s, u"10 0.5 1.25"_s,
                               u"3 9999.99 149999.85"_s};
    QCOMPARE(linesInOrder(u"消费菜品"_s, bill), expected);
    QCOMPARE(linesInOrder(u"消费菜品明细"_s, bill), expected);
    // The list of the add/return window shows them in that order too.
    QStringList shown;
    for (const BillLine &l : billLines(db(), bill))
        shown << l.name + u' ' + l.dishNo;
    // billLines returns the rows in write order, each with the dish number it was stored under.
    QCOMPARE(shown, (QStringList{u"凉拌黄瓜 2"_s, u"宫保鸡丁 1"_s, u"凉拌黄瓜 2"_s, u"米饭 10"_s, u"百分百鲜榨 3"_s}));
}

void TestOrders::giveBackFreesTheTable()
{
    const QString bill = u"202612160001"_s;
    openTable(u"A1"_s, bill);
    // An unordered bill can be given back: the table is freed, its bill number cleared, and the
    // header deleted.
    QVERIFY(giveBack(db(), u"A1"_s, bill));
    QCOMPARE(db().scalar(u"select 状态 from 台位信息 where 名称 = 'A1'"_s).toString(), u"空闲"_s);
    QCOMPARE(db().scalar(u"select 单号 from 台位信息 where 名称 = 'A1'"_s).toString(), QString());
    QCOMPARE(db().scalar(u"select count(*) from 消费单"_s).toInt(), 0);
}

void TestOrders::giveBackKeepsAnOrderedBill()
{
    const QString bill = u"202612160001"_s;
    openTable(u"A1"_s, bill);
    db().exec(u"update 消费单 set 备注 = '*' where 单号 = ?"_s, {bill});
    const auto before = snapshot();
    // Once the bill carries the ordered mark, giveBack returns false and leaves every table
    // unchanged.
    QVERIFY(!giveBack(db(), u"A1"_s, bill));
    QCOMPARE(snapshot(), before);
}

void TestOrders::addNewAndExistingDish()
{
    const QString bill = u"202612160001"_s;
    openTable(u"A1"_s, bill);
    // A new dish goes in at the exact price.
    ChangeOutcome out = OrderStore::addDish(db(), bill, dish(u"凉拌黄瓜"_s), 1, u"0.00"_s);
    QVERIFY(!out.refusal);
    QCOMPARE(out.amount, Money::fromDouble(12.34).value());
    QCOMPARE(lines(u"消费菜品"_s, bill), QStringList{u"2 1 12.34"_s});
    // An existing line: the shown amount plus the price, to one decimal.
    out = OrderStore::addDish(db(), bill, dish(u"凉拌黄瓜"_s), 2, u"0.00"_s);
    QCOMPARE(out.quantity, 3.0);
    // The existing line shows 12.34 in the "0.00" format; 12.34 + 2 × 12.34 = 37.02, kept as 37.0.
    QCOMPARE(out.amount, Money::fromDouble(37.0).value());
    QCOMPARE(lines(u"消费菜品"_s, bill), QStringList{u"2 3 37"_s});
    QCOMPARE(lines(u"消费菜品明细"_s, bill), QStringList{u"2 3 37"_s});
    const auto scratch = db().rows(u"select 菜名, 数量, 单位, 状态, 类型 from 加菜退菜零时表 where 单号 = ?"_s, {bill});
    // Every addition leaves one scratch row holding the quantity added, not the line's new total.
    // The second row is for the addition of 2.
    QCOMPARE(scratch.size(), size_t(2));
    QCOMPARE(scratch[1].value(0).toString(), u"凉拌黄瓜"_s);
    QCOMPARE(scratch[1].value(1).toDouble(), 2.0);
    QCOMPARE(scratch[1].value(2).toString(), u"份"_s);
    QCOMPARE(scratch[1].value(3).toString(), u"加菜"_s);
    QCOMPARE(scratch[1].value(4).toString(), u"凉菜"_s);
}

void TestOrders::addFollowsTheMoneyFormat()
{
    const QString bill = u"202612160001"_s;
    openTable(u"A1"_s, bill);
    addLine(bill, u"2"_s, 1, 12.34);
    // The list shows 12 in whole yuan; 12 + 12.34 = 24.34, shown 24.3.
    const ChangeOutcome out = OrderStore::addDish(db(), bill, dish(u"凉拌黄瓜"_s), 1, u"0"_s);
    QCOMPARE(out.amount, Money::fromDouble(24.3).value());
}

void TestOrders::addsFromTwoWorkstationsBothCount()
{
    const QString bill = u"202612160001"_s;
    openTable(u"A1"_s, bill);
    addLine(bill, u"1"_s, 1, 28);
    auto other = m_fx->openAnother();
    // Both windows showed one 宫保鸡丁; each adds one.
    const BillLine shown = billLines(db(), bill).front();
    OrderStore::addDish(*other, bill, dish(u"宫保鸡丁"_s), 1, u"0.00"_s, shown);
    OrderStore::addDish(db(), bill, dish(u"宫保鸡丁"_s), 1, u"0.00"_s, shown);
    QCOMPARE(lines(u"消费菜品"_s, bill), QStringList{u"1 3 84"_s});
    QCOMPARE(lines(u"消费菜品明细"_s, bill), QStringList{u"1 3 84"_s});
}

void TestOrders::addOnMergedBillChangesTheShownRow()
{
    const QString bill = u"202612160001"_s;
    openTable(u"A1"_s, bill);
    // Two rows of the same dish, as a merge of bills leaves them.
    addLine(bill, u"1"_s, 2, 56);
    addLine(bill, u"1"_s, 3, 84);
    const auto shown = billLines(db(), bill);
    // The shown line picks the row to change: the second goes from 3/84 to 4/112, and the first
    // stays as it is.
    OrderStore::addDish(db(), bill, dish(u"宫保鸡丁"_s), 1, u"0.00"_s, shown[1]);
    QCOMPARE(lines(u"消费菜品"_s, bill), (QStringList{u"1 2 56"_s, u"1 4 112"_s}));
    QCOMPARE(lines(u"消费菜品明细"_s, bill), (QStringList{u"1 2 56"_s, u"1 4 112"_s}));
    // Without a shown line the first row takes it.
    OrderStore::addDish(db(), bill, dish(u"宫保鸡丁"_s), 1, u"0.00"_s);
    QCOMPARE(lines(u"消费菜品"_s, bill), (QStringList{u"1 3 84"_s, u"1 4 112"_s}));
    QCOMPARE(lines(u"消费菜品明细"_s, bill), (QStringList{u"1 3 84"_s, u"1 4 112"_s}));
}

void TestOrders::returnRules_data()
{
    QTest::addColumn<QStringList>("bill"); // "dish quantity amount" lines
    QTest::addColumn<QString>("dishNo"); // the line returned from
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("after");
    const QString empties
        = u"“202612160001”号单上仅剩下宫保鸡丁一个菜品，退掉该菜将成为空单，系统将禁止这一操作！您可以退出选择退单！"_s;
    // Returning part of a line reduces its quantity and amount at the unit price: 3 − 2 = 1, for
    // 28.
    QTest::newRow("part of a line") << QStringList{u"1 3 84"_s, u"10 1 2"_s} << u"1"_s << 2.0 << QString()
                                    << QStringList{u"1 1 28"_s, u"10 1 2"_s};
    QTest::newRow("whole line of two") << QStringList{u"1 3 84"_s, u"10 1 2"_s} << u"1"_s << 3.0 << QString()
                                       << QStringList{u"10 1 2"_s};
    // Asking for more than a line holds removes the line, like returning all of it.
    QTest::newRow("more than the line") << QStringList{u"1 3 84"_s, u"10 1 2"_s} << u"1"_s << 5.0 << QString()
                                        << QStringList{u"10 1 2"_s};
    QTest::newRow("part of the only line")
        << QStringList{u"1 3 84"_s} << u"1"_s << 1.0 << QString() << QStringList{u"1 2 56"_s};
    // Emptying the bill's only line is refused with the message quoted above, and the lines stay
    // as they were.
    QTest::newRow("all of the only line")
        << QStringList{u"1 3 84"_s} << u"1"_s << 3.0 << empties << QStringList{u"1 3 84"_s};
    QTest::newRow("more than the only line")
        << QStringList{u"1 1 28"_s} << u"1"_s << 2.0 << empties << QStringList{u"1 1 28"_s};
    // Half a portion may be returned: 2 − 0.5 = 1.5, and 1.5 × 28 = 42.
    QTest::newRow("fraction") << QStringList{u"1 2 56"_s} << u"1"_s << 0.5 << QString() << QStringList{u"1 1.5 42"_s};
}

void TestOrders::returnRules()
{
    QFETCH(QStringList, bill);
    QFETCH(QString, dishNo);
    QFETCH(double, quantity);
    QFETCH(QString, refusal);
    const QString no = u"202612160001"_s;
    openTable(u"A1"_s, no);
    for (const QString &l : bill) {
        const QStringList p = l.split(u' ');
        addLine(no, p[0], p[1].toDouble(), p[2].toDouble());
    }
    const auto shown = billLines(db(), no);
    BillLine line;
    // Picks the shown line of the dish to return. Each case puts that dish on one line only.
    for (const BillLine &l : shown)
        if (l.dishNo == dishNo)
            line = l;
    const ReturnRequest r{no, line, quantity, u"上错菜"_s, QDateTime(QDate(2026, 12, 16), QTime(19, 30, 5)), u"0.00"_s};
    const auto before = snapshot();
    const ChangeOutcome out = returnDish(db(), r);
    QTEST(lines(u"消费菜品"_s, no), "after");
    QTEST(lines(u"消费菜品明细"_s, no), "after");
    // A refusal must leave every snapshot table untouched, including the return log and scratch
    // rows.
    if (!refusal.isEmpty()) {
        QVERIFY(out.refusal);
        QCOMPARE(out.refusal->text, refusal);
        QCOMPARE(snapshot(), before);
        return;
    }
    QVERIFY(!out.refusal);
    const auto log = db().rows(u"select 所属单号, 菜品名称, 退菜数量, 退菜时间, 退菜原因 from 退菜记录"_s);
    QCOMPARE(log.size(), size_t(1));
    QCOMPARE(log[0].value(0).toString(), no);
    QCOMPARE(log[0].value(1).toString(), line.name);
    // The quantity asked for, also past the line's.
    QCOMPARE(log[0].value(2).toDouble(), quantity);
    QCOMPARE(log[0].value(3).toDateTime(), QDateTime(QDate(2026, 12, 16), QTime(19, 30, 5)));
    QCOMPARE(log[0].value(4).toString(), u"上错菜"_s);
    // The scratch row of a return is marked 退菜 and carries the quantity asked for, like the log
    // entry.
    QCOMPARE(db().scalar(u"select 状态 from 加菜退菜零时表 where 单号 = ?"_s, {no}).toString(), u"退菜"_s);
    QCOMPARE(db().scalar(u"select 数量 from 加菜退菜零时表 where 单号 = ?"_s, {no}).toDouble(), quantity);
}

void TestOrders::returnOnMergedBillChangesOnlyItsRow_data()
{
    QTest::addColumn<int>("which"); // the list line returned from
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QStringList>("after");
    // Row one holds 2 and row two holds 3. Only the row chosen through its shown line changes, and
    // returning all of a row removes that row alone.
    QTest::newRow("part of the first") << 0 << 1.0 << QStringList{u"1 1 28"_s, u"1 3 84"_s};
    QTest::newRow("part of the second") << 1 << 1.0 << QStringList{u"1 2 56"_s, u"1 2 56"_s};
    QTest::newRow("all of the first") << 0 << 2.0 << QStringList{u"1 3 84"_s};
    QTest::newRow("all of the second") << 1 << 3.0 << QStringList{u"1 2 56"_s};
}

void TestOrders::returnOnMergedBillChangesOnlyItsRow()
{
    QFETCH(int, which);
    QFETCH(double, quantity);
    const QString no = u"202612160001"_s;
    openTable(u"A1"_s, no);
    // A merge left two rows of one dish on the bill.
    addLine(no, u"1"_s, 2, 56);
    addLine(no, u"1"_s, 3, 84);
    const auto shown = billLines(db(), no);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].quantity, 2.0);
    const ReturnRequest r{no,       shown[which], quantity, u"上错菜"_s, QDateTime(QDate(2026, 12, 16), QTime(19, 30)),
                          u"0.00"_s};
    QVERIFY(!returnDish(db(), r).refusal);
    QTEST(lines(u"消费菜品"_s, no), "after");
    QTEST(lines(u"消费菜品明细"_s, no), "after");
}

void TestOrders::returnRefusedOnClosedBill()
{
    const QString no = u"202612160001"_s;
    openTable(u"A1"_s, no);
    addLine(no, u"1"_s, 2, 56);
    addLine(no, u"10"_s, 2, 4);
    const auto shown = billLines(db(), no);
    // Another workstation settles the bill.
    m_fx->openAnother()->exec(u"update 台位信息 set 状态 = '空闲', 单号 = '' where 名称 = 'A1'"_s);
    const auto before = snapshot();
    QVERIFY(returnDish(db(), {no, shown[0], 1, u"上错菜"_s, QDateTime(QDate(2026, 12, 16), QTime(19, 0)), u"0.00"_s})
                .refusal);
    // An addition on the same bill is refused as well, and neither command writes anything.
    QVERIFY(OrderStore::addDish(db(), no, dish(u"米饭"_s), 1, u"0.00"_s).refusal);
    QCOMPARE(snapshot(), before);
}

void TestOrders::changesFailAtEveryStatement()
{
    const QString no = u"202612160001"_s;
    openTable(u"A1"_s, no);
    addLine(no, u"1"_s, 3, 84);
    addLine(no, u"10"_s, 1, 2);
    // 宫保鸡丁 is already on the bill and 凉拌黄瓜 is not, so both the update path and the insert path of
    // an addition run under injected failures.
    failAtEveryStatement(
        db(), [&] { OrderStore::addDish(db(), no, dish(u"宫保鸡丁"_s), 1, u"0.00"_s); }, [&] { return snapshot(); });
    failAtEveryStatement(
        db(), [&] { OrderStore::addDish(db(), no, dish(u"凉拌黄瓜"_s), 1, u"0.00"_s); }, [&] { return snapshot(); });
    const auto shown = billLines(db(), no);
    // Returning 1 of the three reduces the row, and returning 4 exceeds it and removes the row, so
    // both paths of a return are covered.
    for (double q : {1.0, 4.0})
        failAtEveryStatement(
            db(),
            [&] {
                returnDish(db(),
                           {no, shown[0], q, u"上错菜"_s, QDateTime(QDate(2026, 12, 16), QTime(19, 0)), u"0.00"_s});
            },
            [&] { return snapshot(); });
}

void TestOrders::scratchRowsAndReasons()
{
    const QString no = u"202612160001"_s;
    openTable(u"A1"_s, no);
    OrderStore::addDish(db(), no, dish(u"米饭"_s), 2, u"0.00"_s);
    // A scratch row of another bill, which clearScratch must keep.
    db().exec(u"insert into 加菜退菜零时表 (单号, 菜名, 数量) values ('202612160009', '米饭', 1)"_s);
    clearScratch(db(), no);
    // Only the other bill's row is left, so rows of the named bill are cleared and other bills'
    // rows are not.
    QCOMPARE(db().scalar(u"select count(*) from 加菜退菜零时表"_s).toInt(), 1);
    db().exec(u"insert into 退菜原因 (退菜原因) values ('上错菜'), ('客人不要了'), ('  ')"_s);
    // Three reasons are stored and two come back: the one made only of spaces is left out.
    QCOMPARE(reasons(db()).size(), 2);
    QVERIFY(reasons(db()).contains(u"上错菜"_s));
}

// ---- Quantities ------------------------------------------------------------------------------------

void TestOrders::quantitiesOutsideTheirRange_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<bool>("taken");
    // The range is above 0 and below 10000, in steps of a hundredth: 0.004 is refused and 0.01 is
    // taken. Infinity and NaN are refused too.
    QTest::newRow("0") << 0.0 << false;
    QTest::newRow("-1") << -1.0 << false;
    QTest::newRow("1e9") << 1e9 << false;
    QTest::newRow("the limit") << 10000.0 << false;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false;
    QTest::newRow("not a number") << std::nan("") << false;
    QTest::newRow("below a hundredth") << 0.004 << false;
    QTest::newRow("a hundredth") << 0.01 << true;
    QTest::newRow("half") << 0.5 << true;
    QTest::newRow("below the limit") << 9999.0 << true;
}

void TestOrders::quantitiesOutsideTheirRange()
{
    // Every command refuses them itself, whatever the quantity box let through.
    QFETCH(double, quantity);
    QFETCH(bool, taken);
    const QString bill = u"202612160001"_s;
    openTable(u"A1"_s, bill);
    addLine(bill, u"1"_s, 2, 56);
    const QStringList before = snapshot();
    const QString refusal = u"您输入的数量有误！数量应大于0且小于10000，请您重新输入！"_s;

    // The quantity reaches the store directly, so the store's own check is what is tested.
    const ChangeOutcome added = OrderStore::addDish(db(), bill, dish(u"凉拌黄瓜"_s), quantity, u"0.00"_s);
    QCOMPARE(added.refusal ? added.refusal->text : QString(), taken ? QString() : refusal);
    if (!taken)
        QCOMPARE(snapshot(), before);

    ReturnRequest r;
    r.bill = bill;
    r.line = billLines(db(), bill).front();
    r.quantity = quantity;
    r.reason = u"上错菜"_s;
    r.at = QDateTime(QDate(2026, 12, 16), QTime(19, 0));
    r.moneyFormat = u"0.00"_s;
    const QStringList beforeReturn = snapshot();
    const ChangeOutcome returned = returnDish(db(), r);
    // Only a refusal is checked for returns. A taken quantity may reduce or remove the line, and
    // the test asks nothing about that.
    if (!taken) {
        QCOMPARE(returned.refusal ? returned.refusal->text : QString(), refusal);
        QCOMPARE(snapshot(), beforeReturn);
    }

    // A new bill's order is refused as a whole.
    db().exec(u"delete from 消费单"_s);
    db().exec(u"delete from 消费菜品"_s);
    db().exec(u"delete from 消费菜品明细"_s);
    openTable(u"A2"_s, u"202612160002"_s);
    const QList<Line> lines{{u"宫保鸡丁"_s, 1, Money::fromYuan(28), u"份"_s, u"热菜"_s},
                            {u"凉拌黄瓜"_s, quantity, Money::fromYuan(12), u"份"_s, u"凉菜"_s}};
    const QStringList beforeOrder = snapshot();
    const OrderOutcome ordered = placeOrder(db(),
                                            OrderHeader{u"202612160002"_s, u"A2"_s, u"大厅"_s, u"2"_s, u"王芳"_s,
                                                        u"POS-1"_s, u"19:05:32"_s, QDate(2026, 12, 16), QString()},
                                            lines);
    // One bad line refuses the whole order, and the good 宫保鸡丁 line is not written either.
    QCOMPARE(ordered.refusal ? ordered.refusal->text : QString(), taken ? QString() : refusal);
    if (!taken)
        QCOMPARE(snapshot(), beforeOrder);
}

void TestOrders::lineBeyondTheQuantityLimit()
{
    // Each addition is below the limit, the line they would make is not.
    const QString bill = u"202612160001"_s;
    openTable(u"A1"_s, bill);
    // 9000 portions at 12.34 come to 111060.
    addLine(bill, u"2"_s, 9000, 111060);
    const QStringList before = snapshot();
    // 9000 + 1000 = 10000 reaches the limit, which is refused even though 1000 alone is in range.
    const ChangeOutcome out = OrderStore::addDish(db(), bill, dish(u"凉拌黄瓜"_s), 1000, u"0.00"_s);
    QVERIFY(out.refusal);
    QCOMPARE(out.refusal->text, u"您输入的数量有误！数量应大于0且小于10000，请您重新输入！"_s);
    QCOMPARE(snapshot(), before);
    // 9000 + 999 = 9999 stays below the limit and is taken.
    QVERIFY(!OrderStore::addDish(db(), bill, dish(u"凉拌黄瓜"_s), 999, u"0.00"_s).refusal);
}

// The moc output is included below because the Q_OBJECT class is declared in this .cpp file.
LUNET_DB_CORE_TEST_MAIN(TestOrders)
#include "tst_orders.moc"
