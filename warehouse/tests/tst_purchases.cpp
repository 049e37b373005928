/*
 * Exercises PurchaseStore on a schema database from DbFixture: buying into stock, paying a
 * purchase's balance, deleting a purchase, supplier lookups and the static checks on typed
 * figures. A buy writes the 物品入库 row and creates or averages the lowest 库存表 row of its goods, unit
 * and warehouse; each refusal carries a message and a focus field and leaves both tables as
 * snapshot() saw them. failAtEveryStatement is given a command and a snapshot, and
 * raceAtEveryStatement a setup, two commands each on its own Database and a check. The race sides
 * report texts into m_told, which the check takes.
 */
#include "DbFixture.h"
#include "FaultInjection.h"
#include "PurchaseStore.h"
#include "Race.h"
#include "StockLedger.h"
#include "TestData.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Bought is the date every draft and addRow carries; Paid is the date payments set, replacing the
// purchase's 入库日期.
const QDate Bought(2026, 12, 1);
const QDate Paid(2026, 12, 10);

// Builds a valid 牛肉 draft with the figures as typed text; the blanks around the goods name check
// that buy trims it before storing it and keying stock.
PurchaseStore::Draft draftOf(const QString &quantity, const QString &price, const QString &amount,
                             const QString &payment, const QString &warehouse = u"一号库"_s)
{
    PurchaseStore::Draft d;
    d.goods = u" 牛肉 "_s;
    d.goodsType = u"肉类"_s;
    d.warehouse = warehouse;
    d.unit = u"公斤"_s;
    d.handler = u"老张"_s;
    d.quantity = quantity;
    d.unitPrice = price;
    d.amount = amount;
    d.payment = payment;
    d.date = Bought;
    return d;
}

// Turns each Field into the word used in the focus column of refusalsWriteNothing_data, so a wrong
// focus shows as a readable mismatch.
QString fieldName(PurchaseStore::Field f)
{
    using F = PurchaseStore::Field;
    switch (f) {
    case F::None:
        return u"none"_s;
    case F::Goods:
        return u"goods"_s;
    case F::GoodsType:
        return u"type"_s;
    case F::Handler:
        return u"handler"_s;
    case F::Warehouse:
        return u"warehouse"_s;
    case F::Unit:
        return u"unit"_s;
    case F::Quantity:
        return u"quantity"_s;
    case F::UnitPrice:
        return u"price"_s;
    case F::Amount:
        return u"amount"_s;
    case F::Payment:
        return u"payment"_s;
    case F::Date:
        return u"date"_s;
    }
    return {};
}

} // namespace

// Purchases into stock and the payment of their balances: the purchase and its stock are one
// command, a payment moves the debt only while the stored debt covers it.
class TestPurchases : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void firstPurchaseCreatesItsStockRow();
    void laterPurchaseAveragesTheRow();
    void purchaseOntoNegativeStockPricesAfresh();
    void purchaseReachesOnlyTheLowestRowOfItsKey();
    void purchaseIntoTheFrontDesk();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void purchaseFailingAtEveryStatement();
    void balancePaidInTwoSteps();
    void paymentRefusals_data();
    void paymentRefusals();
    // The same rows again, so each refusal is checked once for its message and once for its
    // reason.
    void paymentRefusalReasons_data() { paymentRefusals_data(); }
    void paymentRefusalReasons();
    void paymentFailingAtEveryStatement();
    void deleteLeavesTheStock();
    void supplierLookups();
    void proposedAmount_data();
    void proposedAmount();
    void amountOutOfRange_data();
    void amountOutOfRange();
    void averagedFiguresBeyondAnyAmountWriteNothing_data();
    void averagedFiguresBeyondAnyAmountWriteNothing();

    void twoPaymentsOfOneBalance();
    void purchaseVersusCheckoutDeduction();
    void paymentVersusDelete();

private:
    Database &db() { return m_fx->db(); }
    void clear();
    // Both tables as text rows, compared before and after a refused or failed command to show
    // nothing was written.
    QStringList snapshot() { return TestData::tableSnapshot(db(), {u"物品入库"_s, u"库存表"_s}); }
    qint64 addRow(double quantity, const QString &cost, const QString &value, const QString &warehouse = u"一号库"_s);
    // Dereferences the row unchecked, so only for IDs known to exist.
    StockRow stock(qint64 id) { return *StockLedger(db()).row(id); }
    QSqlRecord purchase(qint64 id) { return PurchaseStore(db()).find(id); }
    qint64 buyOwing(const QString &amount, const QString &payment);

    std::unique_ptr<DbFixture> m_fx;
    // Texts each side of a race adds; take() hands them to the check and empties them for the next
    // round.
    RaceTexts m_told;
};

void TestPurchases::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    db().exec(u"insert into 库房 (库房名) values ('一号库')"_s);
    db().exec(u"insert into 库房 (库房名) values (' 二号库 ')"_s); // stored as typed, with blanks
}

void TestPurchases::cleanup()
{
    m_fx.reset();
}

void TestPurchases::clear()
{
    // Used as the race setup each round: drops texts left from the previous round and empties both
    // tables so every round starts alike.
    m_told.take();
    db().exec(u"delete from 物品入库"_s);
    db().exec(u"delete from 库存表"_s);
}

qint64 TestPurchases::addRow(double quantity, const QString &cost, const QString &value, const QString &warehouse)
{
    // Puts a 牛肉 row straight into stock, typed 冻品 unlike the drafts' 肉类, with purchase ID 0, and
    // returns its new ID.
    return db()
        .scalar(
            u"insert into 库存表 (货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值, 入库时间, 进货ID) "
            u"values ('牛肉', '冻品', ?, '公斤', ?, ?, ?, ?, 0) returning ID"_s,
            {warehouse, quantity, cost, value, Bought})
        .toLongLong();
}

qint64 TestPurchases::buyOwing(const QString &amount, const QString &payment)
{
    // 3 at 12.5 with the given amount and payment; a refusal ends the run, as every caller needs
    // the purchase ID.
    const auto r = PurchaseStore(db()).buy(draftOf(u"3"_s, u"12.5"_s, amount, payment));
    if (r.refusal)
        qFatal("purchase refused");
    return r.bought.purchaseId;
}

void TestPurchases::firstPurchaseCreatesItsStockRow()
{
    // 37.5 with 10 paid leaves 27.5 owed; supplier 4 is stored as given.
    PurchaseStore::Draft d = draftOf(u"3"_s, u"12.5"_s, u"37.50"_s, u"10"_s);
    d.supplierId = 4;
    const auto r = PurchaseStore(db()).buy(d);
    QVERIFY(!r.refusal);
    const QSqlRecord p = purchase(r.bought.purchaseId);
    QCOMPARE(p.value(u"物品"_s).toString(), u"牛肉"_s);
    QCOMPARE(p.value(u"物品类型"_s).toString(), u"肉类"_s);
    QCOMPARE(p.value(u"库房"_s).toString(), u"一号库"_s);
    QCOMPARE(p.value(u"单位"_s).toString(), u"公斤"_s);
    QCOMPARE(p.value(u"经手人"_s).toString(), u"老张"_s);
    QCOMPARE(p.value(u"数量"_s).toDouble(), 3.0);
    QCOMPARE(Money::fromVariant(p.value(u"单价"_s)), *Money::parse(u"12.5"_s));
    QCOMPARE(Money::fromVariant(p.value(u"总金额"_s)), *Money::parse(u"37.5"_s));
    QCOMPARE(Money::fromVariant(p.value(u"已付金额"_s)), Money::fromYuan(10));
    QCOMPARE(Money::fromVariant(p.value(u"赊欠金额"_s)), *Money::parse(u"27.5"_s));
    QCOMPARE(p.value(u"供货商ID"_s).toLongLong(), 4);
    QCOMPARE(p.value(u"入库日期"_s).toDate(), Bought);

    const StockRow s = stock(r.bought.stockRowId);
    QCOMPARE(s.goods, u"牛肉"_s);
    QCOMPARE(s.quantity, 3.0);
    QCOMPARE(s.unitCost, *Money::parse(u"12.5"_s));
    QCOMPARE(s.value, *Money::parse(u"37.5"_s));
    QCOMPARE(s.purchaseId, r.bought.purchaseId);
    QCOMPARE(s.inDate, Bought);
    QCOMPARE(s.shortCode, u"NR"_s);

    // Wholly on credit: an empty payment pays nothing.
    const auto credit = PurchaseStore(db()).buy(draftOf(u"1"_s, u"5"_s, u"5"_s, QString()));
    QVERIFY(!credit.refusal);
    QCOMPARE(Money::fromVariant(purchase(credit.bought.purchaseId).value(u"已付金额"_s)), Money());
    QCOMPARE(Money::fromVariant(purchase(credit.bought.purchaseId).value(u"赊欠金额"_s)), Money::fromYuan(5));
    // Same goods, unit and warehouse, so the second buy lands in the row the first created.
    QCOMPARE(credit.bought.stockRowId, r.bought.stockRowId);
}

void TestPurchases::laterPurchaseAveragesTheRow()
{
    // 3 worth 40.5, buying 2 for 30: 5 worth 70.5 at 14.10.
    const qint64 row = addRow(3, u"13.5"_s, u"40.5"_s);
    const auto r = PurchaseStore(db()).buy(draftOf(u"2"_s, u"15"_s, u"30"_s, u"30"_s));
    QVERIFY(!r.refusal);
    QCOMPARE(r.bought.stockRowId, row);
    const StockRow s = stock(row);
    QCOMPARE(s.quantity, 5.0);
    QCOMPARE(s.value.toSqlText(), u"70.5000"_s);
    // 70.5 / 5 = 14.1, stored to four decimals.
    QCOMPARE(s.unitCost.toSqlText(), u"14.1000"_s);
    QCOMPARE(s.purchaseId, r.bought.purchaseId);
    QCOMPARE(s.goodsType, u"冻品"_s); // the row keeps its type
}

void TestPurchases::purchaseOntoNegativeStockPricesAfresh()
{
    // The checkout took the row to -3 at a cost of 10; 5 bought for 100 cost 20 each, and 2 remain.
    const qint64 row = addRow(-3, u"10"_s, u"-30"_s);
    QVERIFY(!PurchaseStore(db()).buy(draftOf(u"5"_s, u"20"_s, u"100"_s, u"100"_s)).refusal);
    const StockRow s = stock(row);
    QCOMPARE(s.quantity, 2.0);
    QCOMPARE(s.unitCost.toSqlText(), u"20.0000"_s);
    // Averaging would give (−30 + 100) / 2 = 35 each; the row takes the purchase's 20 instead, and
    // 2 × 20 = 40.
    QCOMPARE(s.value.toSqlText(), u"40.0000"_s);
}

void TestPurchases::purchaseReachesOnlyTheLowestRowOfItsKey()
{
    const qint64 first = addRow(3, u"13.5"_s, u"40.5"_s);
    const qint64 second = addRow(2, u"20"_s, u"40"_s); // arrived by transfer at another cost
    const StockRow before = stock(second);
    const auto r = PurchaseStore(db()).buy(draftOf(u"2"_s, u"15"_s, u"30"_s, u"30"_s));
    // Only the lower row of the key takes the purchase, 3 + 2 = 5, while the second keeps
    // quantity, value and cost.
    QCOMPARE(r.bought.stockRowId, first);
    QCOMPARE(stock(first).quantity, 5.0);
    QCOMPARE(stock(second).quantity, before.quantity);
    QCOMPARE(stock(second).value, before.value);
    QCOMPARE(stock(second).unitCost, before.unitCost);
}

void TestPurchases::purchaseIntoTheFrontDesk()
{
    const auto r = PurchaseStore(db()).buy(draftOf(u"24"_s, u"2.5"_s, u"60"_s, u"60"_s, u" 前台 "_s));
    QVERIFY(!r.refusal);
    // Accepted though init adds no 库房 row named 前台, and its blanks are trimmed before storing.
    QCOMPARE(stock(r.bought.stockRowId).warehouse, u"前台"_s);
    // A warehouse stored with blanks is found by its trimmed name.
    QVERIFY(!PurchaseStore(db()).buy(draftOf(u"1"_s, u"2"_s, u"2"_s, u"2"_s, u"二号库"_s)).refusal);
}

void TestPurchases::refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("payment");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // %1 is the field name and %2 its lower bound; 10000000000 is the upper bound, itself refused.
    const QString bad = u"您输入的%1有误！%1应%2且小于10000000000，请您重新输入！"_s;
    // Required fields in the editor's order.
    QTest::newRow("no goods") << u"goods"_s << u"3"_s << u"1"_s << u"3"_s << u"3"_s << u"请您填写入库物品！"_s
                              << u"goods"_s;
    QTest::newRow("no type") << u"type"_s << u"3"_s << u"1"_s << u"3"_s << u"3"_s << u"请您填写物品类型！"_s
                             << u"type"_s;
    QTest::newRow("no handler") << u"handler"_s << u"3"_s << u"1"_s << u"3"_s << u"3"_s << u"请您填写经手人！"_s
                                << u"handler"_s;
    QTest::newRow("no warehouse") << u"warehouse"_s << u"3"_s << u"1"_s << u"3"_s << u"3"_s << u"请您选择存储库房！"_s
                                  << u"warehouse"_s;
    QTest::newRow("no unit") << u"unit"_s << u"3"_s << u"1"_s << u"3"_s << u"3"_s << u"请您选择单位！"_s << u"unit"_s;
    QTest::newRow("no quantity") << QString() << u" "_s << u"1"_s << u"3"_s << u"3"_s << u"请您填写入库数量！"_s
                                 << u"quantity"_s;
    QTest::newRow("no price") << QString() << u"3"_s << QString() << u"3"_s << u"3"_s << u"请您填写物品单价！"_s
                              << u"price"_s;
    QTest::newRow("no amount") << QString() << u"3"_s << u"1"_s << QString() << u"3"_s
                               << u"请您填写入库物品总价值金额！"_s << u"amount"_s;
    QTest::newRow("no date") << u"date"_s << u"3"_s << u"1"_s << u"3"_s << u"3"_s << u"请您填写入库日期！"_s
                             << u"date"_s;
    // Figures, refused in the command whatever the keys let through.
    QTest::newRow("quantity 0") << QString() << u"0"_s << u"1"_s << u"3"_s << u"3"_s << u"数量必须大于0！"_s
                                << u"quantity"_s;
    QTest::newRow("quantity negative") << QString() << u"-2"_s << u"1"_s << u"3"_s << u"3"_s << u"数量必须大于0！"_s
                                       << u"quantity"_s;
    // 0.00001 is above 0 as typed but rounds to 0, so it gets the range message, not 数量必须大于0.
    QTest::newRow("quantity rounds to 0") << QString() << u"0.00001"_s << u"1"_s << u"3"_s << u"3"_s
                                          << bad.arg(u"入库数量"_s, u"大于0"_s) << u"quantity"_s;
    QTest::newRow("quantity no number") << QString() << u"3.1.4"_s << u"1"_s << u"3"_s << u"3"_s
                                        << bad.arg(u"入库数量"_s, u"大于0"_s) << u"quantity"_s;
    QTest::newRow("quantity beyond") << QString() << u"1e12"_s << u"1"_s << u"3"_s << u"3"_s
                                     << bad.arg(u"入库数量"_s, u"大于0"_s) << u"quantity"_s;
    QTest::newRow("price negative") << QString() << u"3"_s << u"-1"_s << u"3"_s << u"3"_s
                                    << bad.arg(u"物品单价"_s, u"不小于0"_s) << u"price"_s;
    QTest::newRow("amount beyond") << QString() << u"3"_s << u"1"_s << u"10000000000"_s << u"3"_s
                                   << bad.arg(u"总金额"_s, u"不小于0"_s) << u"amount"_s;
    QTest::newRow("payment no number") << QString() << u"3"_s << u"1"_s << u"3"_s << u"."_s
                                       << bad.arg(u"当前支付"_s, u"不小于0"_s) << u"payment"_s;
    // 40 against a 37.5 amount is refused before anything is owed.
    QTest::newRow("payment above the amount") << QString() << u"3"_s << u"12.5"_s << u"37.5"_s << u"40"_s
                                              << u"当前支付金额不能大于赊欠金额!"_s << u"payment"_s;
    // The pick list is editable: a name that is no warehouse is refused when the command runs.
    QTest::newRow("unknown warehouse") << u"unknown warehouse"_s << u"3"_s << u"1"_s << u"3"_s << u"3"_s
                                       << u"您选择的库房不存在，请您重新选择！"_s << u"warehouse"_s;
}

void TestPurchases::refusalsWriteNothing()
{
    QFETCH(QString, change);
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, amount);
    QFETCH(QString, payment);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    // A row already under the key, so a buy that got as far as averaging would change it and show
    // in the snapshot.
    addRow(3, u"13.5"_s, u"40.5"_s);
    PurchaseStore::Draft d = draftOf(quantity, price, amount, payment);
    // Goods is set to blanks, not emptied, so it must count as empty only after trimming.
    if (change == u"goods"_s)
        d.goods = u"  "_s;
    else if (change == u"type"_s)
        d.goodsType.clear();
    else if (change == u"handler"_s)
        d.handler.clear();
    else if (change == u"warehouse"_s)
        d.warehouse.clear();
    else if (change == u"unit"_s)
        d.unit.clear();
    else if (change == u"date"_s)
        d.date = QDate();
    else if (change == u"unknown warehouse"_s)
        d.warehouse = u"三号库"_s;
    const QStringList before = snapshot();
    const auto r = PurchaseStore(db()).buy(d);
    QVERIFY(r.refusal);
    QCOMPARE(r.refusal->message.text, message);
    QCOMPARE(fieldName(r.refusal->focus), focus);
    // Nothing written: neither the purchase nor the stock row changed.
    QCOMPARE(snapshot(), before);
}

void TestPurchases::purchaseFailingAtEveryStatement()
{
    addRow(3, u"13.5"_s, u"40.5"_s);
    // The buy runs as the failing command, with snapshot() as the state it is compared against.
    failAtEveryStatement(
        db(), [&] { PurchaseStore(db()).buy(draftOf(u"2"_s, u"15"_s, u"30"_s, u"10"_s)); }, [&] { return snapshot(); });
    // Once the helper has failed, the checks after it would only add noise.
    if (QTest::currentTestFailed())
        return;
    // One purchase and 3 + 2 = 5 units afterwards: exactly one run of the buy took effect.
    QCOMPARE(db().scalar(u"select count(*) from 物品入库"_s).toInt(), 1);
    QCOMPARE(db().scalar(u"select 存货数量 from 库存表"_s).toDouble(), 5.0);
}

void TestPurchases::balancePaidInTwoSteps()
{
    // 37.5 with 10 paid at once; the rest later.
    const qint64 id = buyOwing(u"37.5"_s, u"10"_s);
    // Kept to show later that paying leaves the stock row as it was.
    const StockRow stockBefore = *StockLedger(db()).findRow(StockKey::ofPurchase(u"牛肉"_s, u"公斤"_s, u"一号库"_s));
    PurchaseStore::Payment p{id, u"20"_s, Paid, u" 小李 "_s, 9};
    QVERIFY(!PurchaseStore(db()).payBalance(p));
    QSqlRecord r = purchase(id);
    // 10 + 20 = 30 paid and 37.5 − 30 = 7.5 owed; the payment also replaces the date, the handler,
    // trimmed, and the supplier.
    QCOMPARE(Money::fromVariant(r.value(u"已付金额"_s)), Money::fromYuan(30));
    QCOMPARE(Money::fromVariant(r.value(u"赊欠金额"_s)), *Money::parse(u"7.5"_s));
    QCOMPARE(r.value(u"入库日期"_s).toDate(), Paid);
    QCOMPARE(r.value(u"经手人"_s).toString(), u"小李"_s);
    QCOMPARE(r.value(u"供货商ID"_s).toLongLong(), 9);
    p.payment = u"7.5"_s;
    // The second payment clears exactly what is left.
    QVERIFY(!PurchaseStore(db()).payBalance(p));
    r = purchase(id);
    QCOMPARE(Money::fromVariant(r.value(u"已付金额"_s)), *Money::parse(u"37.5"_s));
    QCOMPARE(Money::fromVariant(r.value(u"赊欠金额"_s)), Money());
    // Paying never moves stock.
    const StockRow stockAfter = *StockLedger(db()).row(stockBefore.id);
    QCOMPARE(stockAfter.quantity, stockBefore.quantity);
    QCOMPARE(stockAfter.value, stockBefore.value);
    // With nothing owed, a third payment is refused.
    QCOMPARE(PurchaseStore(db()).payBalance(p)->message.text, u"当前记录无赊欠金额!"_s);
}

void TestPurchases::paymentRefusals_data()
{
    QTest::addColumn<QString>("payment");
    QTest::addColumn<QString>("state"); // of the purchase when the payment runs
    QTest::addColumn<QString>("message");
    const QString bad = u"您输入的当前支付有误！当前支付应大于0且小于10000000000，请您重新输入！"_s;
    // 27.51 is one fen over the 27.5 owed.
    QTest::newRow("more than owed") << u"27.51"_s << QString() << u"当前支付金额不能大于赊欠金额!"_s;
    QTest::newRow("nothing owed") << u"1"_s << u"paid"_s << u"当前记录无赊欠金额!"_s;
    // 27.5 was owed when typed, but only 17.5 is stored by the time the payment runs.
    QTest::newRow("paid meanwhile in part") << u"27.5"_s << u"partly paid"_s << u"当前支付金额不能大于赊欠金额!"_s;
    QTest::newRow("deleted") << u"1"_s << u"deleted"_s << u"该入库记录已被其他工作站删除！"_s;
    QTest::newRow("zero") << u"0"_s << QString() << bad;
    QTest::newRow("negative") << u"-5"_s << QString() << bad;
    QTest::newRow("no number") << u"abc"_s << QString() << bad;
    QTest::newRow("no date") << u"5"_s << u"no date"_s << u"请您填写入库日期！"_s;
}

void TestPurchases::paymentRefusals()
{
    QFETCH(QString, payment);
    QFETCH(QString, state);
    QFETCH(QString, message);
    const qint64 id = buyOwing(u"37.5"_s, u"10"_s);
    // Each state is written straight into the table after the buy, as another workstation would
    // leave it.
    if (state == u"paid"_s)
        db().exec(u"update 物品入库 set 已付金额 = 37.5, 赊欠金额 = 0"_s);
    else if (state == u"partly paid"_s)
        db().exec(u"update 物品入库 set 已付金额 = 20, 赊欠金额 = 17.5"_s);
    else if (state == u"deleted"_s)
        db().exec(u"delete from 物品入库"_s);
    const QStringList before = snapshot();
    // An empty QDate only for the no-date row; every other row pays on Paid.
    const auto r = PurchaseStore(db()).payBalance({id, payment, state == u"no date"_s ? QDate() : Paid, u"老张"_s, 0});
    QVERIFY(r);
    QCOMPARE(r->message.text, message);
    // A refused payment leaves both tables as they were.
    QCOMPARE(snapshot(), before);
}

// The editor offers what is owed now after a payment above it, whether typed so or paid down meanwhile.
void TestPurchases::paymentRefusalReasons()
{
    QFETCH(QString, payment);
    QFETCH(QString, state);
    const qint64 id = buyOwing(u"37.5"_s, u"10"_s);
    if (state == u"paid"_s)
        db().exec(u"update 物品入库 set 已付金额 = 37.5, 赊欠金额 = 0"_s);
    else if (state == u"partly paid"_s)
        db().exec(u"update 物品入库 set 已付金额 = 20, 赊欠金额 = 17.5"_s);
    else if (state == u"deleted"_s)
        db().exec(u"delete from 物品入库"_s);
    const auto r = PurchaseStore(db()).payBalance({id, payment, state == u"no date"_s ? QDate() : Paid, u"老张"_s, 0});
    QVERIFY(r);
    // Only these two tags must report MoreThanOwed; every other refusal must report some other
    // reason.
    const bool moreThanOwed = QByteArray(QTest::currentDataTag()) == "more than owed"
        || QByteArray(QTest::currentDataTag()) == "paid meanwhile in part";
    QCOMPARE(r->reason == PurchaseStore::Reason::MoreThanOwed, moreThanOwed);
}

void TestPurchases::paymentFailingAtEveryStatement()
{
    const qint64 id = buyOwing(u"37.5"_s, u"10"_s);
    failAtEveryStatement(
        db(),
        [&] {
            PurchaseStore(db()).payBalance({id, u"27.5"_s, Paid, u"老张"_s, 0});
        },
        [&] { return snapshot(); });
    if (QTest::currentTestFailed())
        return;
    // After the failing runs, the 27.5 owed is paid off exactly once.
    QCOMPARE(Money::fromVariant(purchase(id).value(u"赊欠金额"_s)), Money());
}

void TestPurchases::deleteLeavesTheStock()
{
    const qint64 id = buyOwing(u"37.5"_s, u"37.5"_s);
    const QStringList stockBefore = TestData::tableSnapshot(db(), {u"库存表"_s});
    // remove reports whether a row went; the second call finds none.
    QVERIFY(PurchaseStore(db()).remove(id));
    QVERIFY(purchase(id).isEmpty());
    QVERIFY(!PurchaseStore(db()).remove(id));
    // Deleting a purchase does not take its goods back out of stock.
    QCOMPARE(TestData::tableSnapshot(db(), {u"库存表"_s}), stockBefore);
}

void TestPurchases::supplierLookups()
{
    const qint64 a
        = db().scalar(u"insert into 供货商 (单位名, 联系人) values ('海鲜行', '李') returning ID"_s).toLongLong();
    // A second supplier under the same name; the lookup must still return the first.
    db().exec(u"insert into 供货商 (单位名, 联系人) values ('海鲜行', '王')"_s);
    PurchaseStore store(db());
    // The typed name is trimmed before the lookup.
    QCOMPARE(store.supplierIdOf(u" 海鲜行 "_s), a);
    // 0 stands for no supplier, and supplierOf(0) and an unknown ID both give an empty record.
    QCOMPARE(store.supplierIdOf(u"没有"_s), 0);
    QCOMPARE(store.supplierOf(a).value(u"联系人"_s).toString(), u"李"_s);
    QVERIFY(store.supplierOf(0).isEmpty());
    QVERIFY(store.supplierOf(a + 100).isEmpty());
}

void TestPurchases::amountOutOfRange_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message"); // empty: none
    const QString bad = u"您输入的%1有误！%1应%2且小于10000000000，请您重新输入！"_s;
    QTest::newRow("a product") << u"3"_s << u"12.5"_s << QString();
    // A lone '.' is not yet a number, so it is not refused.
    QTest::newRow("not yet a number") << u"."_s << u"12.5"_s << QString();
    // 100000 × 999999999 is about 1e14, over the bound though each factor is under it, so the
    // amount is blamed.
    QTest::newRow("product beyond any amount") << u"100000"_s << u"999999999"_s << bad.arg(u"总金额"_s, u"不小于0"_s);
    QTest::newRow("price beyond any amount") << u"1"_s << u"10000000000"_s << bad.arg(u"物品单价"_s, u"不小于0"_s);
    QTest::newRow("quantity beyond any amount") << u"10000000000"_s << u"1"_s << bad.arg(u"入库数量"_s, u"大于0"_s);
}

void TestPurchases::amountOutOfRange()
{
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, message);
    const auto r = PurchaseStore::amountOutOfRange(quantity, price);
    QCOMPARE(r ? r->message.text : QString(), message);
}

void TestPurchases::averagedFiguresBeyondAnyAmountWriteNothing_data()
{
    QTest::addColumn<double>("held");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("amount");
    // A held value of 9999999990 plus 20 bought makes 10000000010, past the bound.
    QTest::newRow("value") << 1.0 << u"9999999990"_s << u"1"_s << u"20"_s;
    // 0.0001 held worth 1 plus 0.0001 bought for 9999999 is 10000000 over 0.0002, a unit cost of
    // 5e10, past the bound though the value is not.
    QTest::newRow("cost") << 0.0001 << u"1"_s << u"0.0001"_s << u"9999999"_s;
}

void TestPurchases::averagedFiguresBeyondAnyAmountWriteNothing()
{
    QFETCH(double, held);
    QFETCH(QString, value);
    QFETCH(QString, quantity);
    QFETCH(QString, amount);
    addRow(held, u"1"_s, value);
    const QStringList before = snapshot();
    const auto r = PurchaseStore(db()).buy(draftOf(quantity, u"1"_s, amount, amount));
    QVERIFY(r.refusal);
    QCOMPARE(r.refusal->message.text, u"您输入的总金额有误！总金额应不小于0且小于10000000000，请您重新输入！"_s);
    // Both cases blame the amount field.
    QCOMPARE(r.refusal->focus, PurchaseStore::Field::Amount);
    QCOMPARE(snapshot(), before);
}

void TestPurchases::proposedAmount_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("amount"); // "-" for none
    // Two decimals: 3 × 12.5 shows as 37.50.
    QTest::newRow("3 at 12.5") << u"3"_s << u"12.5"_s << u"37.50"_s;
    // 0.5 × 3.33 = 1.665, proposed as 1.67.
    QTest::newRow("fraction") << u"0.5"_s << u"3.33"_s << u"1.67"_s;
    QTest::newRow("empty quantity") << QString() << u"12.5"_s << u"-"_s;
    QTest::newRow("no number") << u"3."_s << u"1.2.3"_s << u"-"_s;
    // The product that amountOutOfRange refuses gets no proposal.
    QTest::newRow("beyond any amount") << u"100000"_s << u"999999999"_s << u"-"_s;
}

void TestPurchases::proposedAmount()
{
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, amount);
    QCOMPARE(PurchaseStore::proposedAmount(quantity, price).value_or(u"-"_s), amount);
}

// ---- Two workstations --------------------------------------------------------------------------

void TestPurchases::twoPaymentsOfOneBalance()
{
    // Set by the setup each round and read by both payers.
    qint64 id = 0;
    auto pay = [&](Database &d) {
        const auto r = PurchaseStore(d).payBalance({id, u"27.5"_s, Paid, u"老张"_s, 0});
        // 'paid' stands for success, otherwise the refusal text is recorded.
        m_told.add(r ? r->message.text : u"paid"_s);
    };
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear();
            id = buyOwing(u"37.5"_s, u"10"_s);
        },
        pay, pay,
        [&](qint64) {
            // Both pay the full 27.5: one succeeds and the other finds nothing owed, whichever ran
            // first.
            QCOMPARE(m_told.take(), (QStringList{u"paid"_s, u"当前记录无赊欠金额!"_s}));
            QCOMPARE(Money::fromVariant(purchase(id).value(u"已付金额"_s)), *Money::parse(u"37.5"_s));
            QCOMPARE(Money::fromVariant(purchase(id).value(u"赊欠金额"_s)), Money());
        });
}

void TestPurchases::purchaseVersusCheckoutDeduction()
{
    qint64 row = 0;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear();
            // 10 at 20 worth 200, under the same key the buy and the deduction use.
            row = addRow(10, u"20"_s, u"200"_s);
        },
        [&](Database &d) {
            m_told.add(PurchaseStore(d).buy(draftOf(u"10"_s, u"20"_s, u"200"_s, u"200"_s)).refusal ? u"refused"_s
                                                                                                   : u"bought"_s);
        },
        [&](Database &d) {
            m_told.add(StockLedger(d).deductSold(u"牛肉"_s, u"公斤"_s, u"一号库"_s, 2.5) ? u"deducted"_s : u"none"_s);
        },
        [&](qint64) {
            // Both count, in whichever order they landed.
            QCOMPARE(m_told.take(), (QStringList{u"bought"_s, u"deducted"_s}));
            // Either order gives 10 + 10 − 2.5 = 17.5 units: buying first, 20 worth 400 less 2.5
            // at 20; deducting first, 7.5 worth 150, then 17.5 worth 350. Cost stays 20.
            QCOMPARE(stock(row).quantity, 17.5);
            QCOMPARE(stock(row).value, Money::fromYuan(350));
            QCOMPARE(stock(row).unitCost, Money::fromYuan(20));
            // One purchase row: the buy was neither refused nor doubled.
            QCOMPARE(db().scalar(u"select count(*) from 物品入库"_s).toInt(), 1);
        });
}

void TestPurchases::paymentVersusDelete()
{
    qint64 id = 0;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear();
            id = buyOwing(u"37.5"_s, u"10"_s);
        },
        [&](Database &d) {
            const auto r = PurchaseStore(d).payBalance({id, u"27.5"_s, Paid, u"老张"_s, 0});
            m_told.add(r ? r->message.text : u"paid"_s);
        },
        [&](Database &d) { m_told.add(PurchaseStore(d).remove(id) ? u"deleted"_s : u"already gone"_s); },
        [&](qint64) {
            const QStringList told = m_told.take();
            // The delete always succeeds; the payment either ran first and succeeded or found the
            // purchase gone.
            QVERIFY2(told == (QStringList{u"deleted"_s, u"paid"_s})
                         || told == (QStringList{u"deleted"_s, u"该入库记录已被其他工作站删除！"_s}),
                     qPrintable(told.join(u',')));
            QVERIFY(purchase(id).isEmpty());
        });
}

LUNET_DB_CORE_TEST_MAIN(TestPurchases)
#include "tst_purchases.moc"
