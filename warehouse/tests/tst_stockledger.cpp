/*
 * Exercises StockLedger against a fresh database for each test. Data-driven rows check the static
 * arithmetic helpers: twoDecimals, averageCost, valueMoved, valueSold and shortCode. Then receive,
 * transfer, issue and deductSold run over rows seeded with addRow, and their results are read back
 * through rowOf, storedQuantity and the whole-table text snapshot book(). init builds a schema
 * fixture and a ledger over its database before every test, and cleanup drops both, so no test
 * sees another's rows. Refusals, failures and a caller's rollback are proved harmless by comparing
 * book() before and after.
 */
#include "DbFixture.h"
#include "FaultInjection.h"
#include "PtHz.h"
#include "SchemaUpgrade.h"
#include "StockLedger.h"
#include "Transaction.h"

#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

// The stock rules: average cost in single precision, rows by identity, and each movement inside the
// caller's transaction.
class TestStockLedger : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void twoDecimals_data();
    void twoDecimals();
    void averageCost_data();
    void averageCost();
    void valueMoved_data();
    void valueMoved();
    void valueSold_data();
    void valueSold();
    void shortCode_data();
    void shortCode();

    void rowsByIdentity();
    void firstPurchaseCreatesTheRow();
    void laterPurchaseAverages();
    void purchaseChangesOnlyTheFirstRowOfItsKey();
    void purchaseOntoNoStockPricesAfresh();
    void transferFillsOrCreatesTheRowOfItsCost();
    void transferRefusals_data();
    void transferRefusals();
    void issueTakesValueAtCost();
    void issueRefusals();
    void deductSoldFindsTheFirstRow();
    void repeatedMovementsStayAtFourDecimals_data();
    void repeatedMovementsStayAtFourDecimals();
    void roundingTakesNoRowBelowZero_data();
    void roundingTakesNoRowBelowZero();
    void purchaseBeyondAnyAmountWritesNothing_data();
    void purchaseBeyondAnyAmountWritesNothing();
    void callerRollbackUndoesEveryMovement();
    void callerCommitKeepsThem();
    void failureAtAnyStatementLeavesStockAsItWas_data();
    void failureAtAnyStatementLeavesStockAsItWas();

private:
    // Every helper and the ledger reach the database through the fixture, so this is only valid
    // between init and cleanup.
    Database &db() { return m_fx->db(); }
    // Inserts a stock row directly, bypassing the ledger, and returns its new ID. Cost and value
    // go in as decimal text, and the in-date is fixed. The short-code column is never written, so
    // any code seen later was set by a ledger movement.
    qint64 addRow(const QString &goods, const QString &unit, const QString &warehouse, double quantity,
                  const QString &cost, const QString &value, const QString &type = u"肉类"_s, qint64 purchaseId = 0);
    // Every row in ID order, as text, to compare the book before and after.
    QStringList book();
    // Reads a row back through the ledger itself, so checks see the ledger's own view of the
    // stored figures.
    StockRow rowOf(qint64 id);
    // The quantity column as stored, to compare exactly (QCOMPARE of doubles forgives the noise).
    double storedQuantity(qint64 id);

    // Owns the database the ledger is built over; recreated in init for every test.
    std::unique_ptr<DbFixture> m_fx;
    // Built in init over m_fx's database, after the fixture exists.
    std::unique_ptr<StockLedger> m_ledger;
    // Fixed "today" passed to transfers and purchases, so expected in-dates are reproducible.
    const QDate m_today{2026, 12, 16};
};

void TestStockLedger::init()
{
    // WithSchema gives each test an empty book with the tables the ledger and the raw inserts use.
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    m_ledger = std::make_unique<StockLedger>(db());
}

void TestStockLedger::cleanup()
{
    // The ledger goes first, so it never outlives the fixture that owns the database it was built
    // over.
    m_ledger.reset();
    m_fx.reset();
}

qint64 TestStockLedger::addRow(const QString &goods, const QString &unit, const QString &warehouse, double quantity,
                               const QString &cost, const QString &value, const QString &type, qint64 purchaseId)
{
    // `returning ID` hands back the identity the database assigned, which the tests then use as
    // the row's key.
    return db()
        .scalar(
            u"insert into 库存表 (货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值, 入库时间, 进货ID) "
            u"values (?, ?, ?, ?, ?, ?, ?, ?, ?) returning ID"_s,
            {goods, type, warehouse, unit, quantity, cost, value, QDate(2026, 1, 2), purchaseId})
        .toLongLong();
}

QStringList TestStockLedger::book()
{
    QStringList out;
    // Ordering by ID makes the snapshot stable, so two snapshots compare equal only when every row
    // is unchanged.
    QSqlQuery q = db().exec(
        u"select ID, 货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值, 入库时间, 进货ID, 简码 "
        u"from 库存表 order by ID"_s);
    while (q.next()) {
        QStringList cells;
        // 11 is the number of selected columns. Columns 6 and 7 are the cost and value. They are
        // normalised through Money so they compare in one text form whatever type the driver
        // returns.
        for (int i = 0; i < 11; ++i)
            cells << (i == 6 || i == 7 ? Money::fromVariant(q.value(i)).toSqlText() : q.value(i).toString());
        out << cells.join(u'|');
    }
    return out;
}

StockRow TestStockLedger::rowOf(qint64 id)
{
    const auto r = m_ledger->row(id);
    // qFatal aborts the whole run, not just this test, so it is used only where a row must exist.
    if (!r)
        qFatal("stock row is gone");
    return *r;
}

double TestStockLedger::storedQuantity(qint64 id)
{
    // Reads the raw double so QCOMPARE_EXACT can check it bit for bit, unlike QCOMPARE's fuzzy
    // double comparison.
    return db().scalar(u"select 存货数量 from 库存表 where ID = ?"_s, {id}).toDouble();
}

// Exactly the double nearest the decimal, with the stored digits in the failure message.
#define QCOMPARE_EXACT(actual, expected) QVERIFY2((actual) == (expected), qPrintable(QString::number(actual, 'g', 17)))

// ---- Arithmetic ---------------------------------------------------------------------------------

void TestStockLedger::twoDecimals_data()
{
    // Each row pairs a float input with the two-decimal text twoDecimals must produce; rounding is
    // of the float as held, half away from zero.
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 5.0f << u"5.00"_s;
    QTest::newRow("float just above 14.1") << 14.1f << u"14.10"_s;
    QTest::newRow("exact half away from zero") << 0.125f << u"0.13"_s;
    QTest::newRow("negative half away from zero") << -0.125f << u"-0.13"_s;
    QTest::newRow("2.675 is held below the half") << 2.675f << u"2.67"_s;
    QTest::newRow("1.005 is held below the half") << 1.005f << u"1.00"_s;
    QTest::newRow("0.015 is held below the half") << 0.015f << u"0.01"_s;
    QTest::newRow("tiny negative shows no sign") << -0.001f << u"0.00"_s;
    QTest::newRow("zero") << 0.0f << u"0.00"_s;
    QTest::newRow("100000.01 is held as 100000.0078") << 100000.01f << u"100000.01"_s;
    // 16777217 is not representable in single precision; the float literal is already 16777216, so
    // that is what is printed.
    QTest::newRow("large value") << 16777217.0f << u"16777216.00"_s;
}

void TestStockLedger::twoDecimals()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    // twoDecimals takes a float, so the rows probe single-precision behaviour, not decimal
    // behaviour.
    QCOMPARE(StockLedger::twoDecimals(value), text);
}

void TestStockLedger::averageCost_data()
{
    // Inputs are the current quantity and value, and what was bought for what amount. Outputs are
    // the quantity, value and unit cost that averageCost returns, with value and cost as
    // two-decimal text.
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("bought");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<double>("newQuantity");
    QTest::addColumn<QString>("newValue");
    QTest::addColumn<QString>("newCost");
    // The example of the stock book: 3 worth 40.5, buying 2 for 30.
    QTest::newRow("3 worth 40.5 plus 2 for 30")
        << 3.0 << u"40.5"_s << 2.0 << u"30"_s << 5.0 << u"70.50"_s << u"14.10"_s;
    // 20.14 / 4 is 5.035 exactly, but the float quotient is 5.0349998: single precision says 5.03.
    QTest::newRow("float quotient below the half")
        << 2.0 << u"10"_s << 2.0 << u"10.14"_s << 4.0 << u"20.14"_s << u"5.03"_s;
    // 0.01 + 0.26 = 0.27 over 2 units is 0.135, held in float just below the half, so the cost
    // text is 0.13, not 0.14.
    QTest::newRow("float quotient below the half, small")
        << 1.0 << u"0.01"_s << 1.0 << u"0.26"_s << 2.0 << u"0.27"_s << u"0.13"_s;
    // 100000.02 + 0.02 in single precision is 100000.046875: the value gains a cent.
    QTest::newRow("value beyond single precision")
        << 2.0 << u"100000.02"_s << 0.0 << u"0.02"_s << 2.0 << u"100000.05"_s << u"50000.02"_s;
    // 9999999.99 has no float of its own; the nearest is 10000000, so both value and cost come out
    // whole.
    QTest::newRow("value rounded to the float")
        << 1.0 << u"9999999.99"_s << 0.0 << u"0"_s << 1.0 << u"10000000.00"_s << u"10000000.00"_s;
    // -0.375 rounds away from zero to -0.38, and -0.375 / 3 = -0.125 to -0.13.
    QTest::newRow("negative value, half away from zero")
        << 3.0 << u"-0.375"_s << 0.0 << u"0"_s << 3.0 << u"-0.38"_s << u"-0.13"_s;
    // 0.1 + 0.2 units, 0.5 + 1 in value: 1.5 over 0.3 gives a cost of 5.00.
    QTest::newRow("fractional quantities") << 0.1 << u"0.5"_s << 0.2 << u"1"_s << 0.3 << u"1.50"_s << u"5.00"_s;
    // What the checkout deducted in four decimals stays; cost and value keep two.
    QTest::newRow("quantity kept to four decimals")
        << 0.125 << u"1"_s << 0.0 << u"0"_s << 0.125 << u"1.00"_s << u"8.00"_s;
    // 2.3333 + 1 = 3.3333 units; 15 / 3.3333 is about 4.50004, so the cost text is 4.50.
    QTest::newRow("checkout's decimals kept")
        << 2.3333 << u"10"_s << 1.0 << u"5"_s << 3.3333 << u"15.00"_s << u"4.50"_s;
    // A row holding nothing or less is priced afresh by the purchase.
    QTest::newRow("empty row, exact half of a cent goes up")
        << 0.0 << u"0"_s << 8.0 << u"1"_s << 8.0 << u"1.00"_s << u"0.13"_s;
    // A stock of 0 worth 5 is not averaged in. The cost is 10 / 4 = 2.5, and the value becomes 4 ×
    // 2.5 = 10, so the old 5 is dropped.
    QTest::newRow("empty row, value left over is not averaged")
        << 0.0 << u"5"_s << 4.0 << u"10"_s << 4.0 << u"10.00"_s << u"2.50"_s;
    // From -3, buying 5 leaves 2. The cost is what was paid per unit, 100 / 5 = 20, and the value
    // is 2 × 20 = 40, not -30 + 100.
    QTest::newRow("negative row priced at what was paid")
        << -3.0 << u"-30"_s << 5.0 << u"100"_s << 2.0 << u"40.00"_s << u"20.00"_s;
    // The quantity returns to 0, so the value is 0 × (30 / 2) = 0, while the cost still records
    // the 15 paid.
    QTest::newRow("negative row back to zero") << -2.0 << u"-20"_s << 2.0 << u"30"_s << 0.0 << u"0.00"_s << u"15.00"_s;
    // The row is at -0.0001, so it is priced afresh. The cost is 10 / 3, about 3.333, shown as
    // 3.33. The value is 2.9999 × 3.333…, about 9.9997, shown as 10.00.
    QTest::newRow("below zero by a ten-thousandth")
        << -0.0001 << u"0"_s << 3.0 << u"10"_s << 2.9999 << u"10.00"_s << u"3.33"_s;
}

void TestStockLedger::averageCost()
{
    QFETCH(double, quantity);
    QFETCH(QString, value);
    QFETCH(double, bought);
    QFETCH(QString, amount);
    QFETCH(double, newQuantity);
    QFETCH(QString, newValue);
    QFETCH(QString, newCost);
    // The text columns go through Money::parse, which is dereferenced unchecked, so every row must
    // hold parsable amounts.
    const auto avg = StockLedger::averageCost(quantity, *Money::parse(value), bought, *Money::parse(amount));
    QCOMPARE(avg.quantity, newQuantity);
    QCOMPARE(avg.value, newValue);
    QCOMPARE(avg.cost, newCost);
}

void TestStockLedger::valueMoved_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("value");
    // valueMoved multiplies quantity by cost in single precision and keeps two decimals; toSqlText
    // shows four, so the last two digits are always 00.
    QTest::newRow("5 at 3.2") << 5.0 << u"3.2"_s << u"16.0000"_s;
    QTest::newRow("2.5 at 4") << 2.5 << u"4"_s << u"10.0000"_s;
    // 1.5 x 3.33 is 4.995, held as 4.9949999 in single precision.
    QTest::newRow("float product below the half") << 1.5 << u"3.33"_s << u"4.9900"_s;
    // 3 × 0.1255 = 0.3765, which rounds to 0.38 at two decimals.
    QTest::newRow("four-decimal cost") << 3.0 << u"0.1255"_s << u"0.3800"_s;
    QTest::newRow("nothing") << 0.0 << u"7.5"_s << u"0.0000"_s;
}

void TestStockLedger::valueMoved()
{
    QFETCH(double, quantity);
    QFETCH(QString, cost);
    QFETCH(QString, value);
    QCOMPARE(StockLedger::valueMoved(quantity, *Money::parse(cost)).toSqlText(), value);
}

void TestStockLedger::valueSold_data()
{
    // Unlike valueMoved, valueSold keeps four decimals; the rows show its rounding of the quantity
    // and of the product.
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("value");
    // 3 * 0.2 is 0.6000000000000001 as a double; the expected 0.6 × 12.345 = 7.407 shows the noise
    // does not reach the result.
    QTest::newRow("three portions of 0.2 kg") << 3 * 0.2 << u"12.345"_s << u"7.4070"_s;
    // 1.5 × 3.3333 = 4.99995, half a ten-thousandth, which goes up to 5.0000.
    QTest::newRow("half of a ten-thousandth goes up") << 1.5 << u"3.3333"_s << u"5.0000"_s;
    // 0.33333 becomes 0.3333 before the product: 0.3333 × 3 = 0.9999, not 0.99999 rounded to
    // 1.0000.
    QTest::newRow("quantity rounded to four decimals first") << 0.33333 << u"3"_s << u"0.9999"_s;
    // At four decimals the same product that valueMoved shows as 4.99 keeps its exact 4.995.
    QTest::newRow("1.5 at 3.33 exactly") << 1.5 << u"3.33"_s << u"4.9950"_s;
}

void TestStockLedger::valueSold()
{
    QFETCH(double, quantity);
    QFETCH(QString, cost);
    QFETCH(QString, value);
    QCOMPARE(StockLedger::valueSold(quantity, *Money::parse(cost)).toSqlText(), value);
}

void TestStockLedger::shortCode_data()
{
    QTest::addColumn<QString>("goods");
    QTest::addColumn<QString>("code");
    // Surrounding spaces are trimmed before the code is built.
    QTest::newRow("initials") << u" 宫保鸡丁 "_s << u"GBJD"_s;
    QTest::newRow("letters and digits") << u"可乐500ml"_s << u"KL500ML"_s;
    // The 22-character name is expected to give exactly the code of its first 20 characters, built
    // with TPtHz directly.
    QTest::newRow("cut at the column's width") << u"一二三四五六七八九十一二三四五六七八九十一二"_s
                                               << TPtHz().GetShortCode(u"一二三四五六七八九十一二三四五六七八九十"_s);
}

void TestStockLedger::shortCode()
{
    QFETCH(QString, goods);
    QFETCH(QString, code);
    QCOMPARE(StockLedger::shortCode(goods), code);
    // 20 is the column width the cut respects, whatever the name's length.
    QVERIFY(StockLedger::shortCode(goods).size() <= 20);
}

// ---- Rows ---------------------------------------------------------------------------------------

void TestStockLedger::rowsByIdentity()
{
    const qint64 a = addRow(u"牛肉"_s, u"公斤"_s, u"一号库"_s, 3, u"40"_s, u"120"_s);
    // Same goods, unit and warehouse as a, but a later ID and a different cost.
    const qint64 b = addRow(u"牛肉"_s, u"公斤"_s, u"一号库"_s, 1, u"42.5"_s, u"42.5"_s); // arrived by transfer
    addRow(u"牛肉"_s, u"斤"_s, u"一号库"_s, 1, u"20"_s, u"20"_s);
    addRow(u"牛肉"_s, u"公斤"_s, u"二号库"_s, 1, u"40"_s, u"40"_s);

    // Padding on every key part is ignored, and with two matching rows findRow returns the one
    // with the lowest ID.
    QCOMPARE(m_ledger->findRow(StockKey::ofPurchase(u" 牛肉 "_s, u"公斤 "_s, u" 一号库"_s))->id, a);
    // Only a and b match the purchase key; the rows in another unit or another warehouse are
    // excluded.
    QCOMPARE(m_ledger->rowsOf(StockKey::ofPurchase(u"牛肉"_s, u"公斤"_s, u"一号库"_s)).size(), std::size_t(2));
    // A transfer key also matches on unit cost, so it picks b at 42.5 even though a comes first.
    QCOMPARE(m_ledger->findRow(StockKey::ofTransfer(u"牛肉"_s, u"公斤"_s, u"一号库"_s, *Money::parse(u"42.5"_s)))->id,
             b);
    QVERIFY(!m_ledger->findRow(StockKey::ofTransfer(u"牛肉"_s, u"公斤"_s, u"一号库"_s, *Money::parse(u"41"_s))));
    QVERIFY(!m_ledger->findRow(StockKey::ofPurchase(u"牛肉"_s, u"箱"_s, u"一号库"_s)));
    // An ID past every inserted row gives an empty result, not an error.
    QVERIFY(!m_ledger->row(b + 100));
}

void TestStockLedger::firstPurchaseCreatesTheRow()
{
    // The movement fields are, in order: goods, type, warehouse, unit, quantity, unit cost, value,
    // in-date and purchase ID, as the checks below confirm field by field.
    const qint64 id = *m_ledger->receive({u" 宫保鸡丁 "_s, u"熟食"_s, u"一号库 "_s, u"份"_s, 3,
                                          *Money::parse(u"12.5"_s), *Money::parse(u"37.5"_s), QDate(2026, 12, 1), 7});
    const StockRow r = rowOf(id);
    QCOMPARE(r.goods, u"宫保鸡丁"_s);
    QCOMPARE(r.goodsType, u"熟食"_s);
    QCOMPARE(r.warehouse, u"一号库"_s);
    QCOMPARE(r.unit, u"份"_s);
    QCOMPARE(r.quantity, 3.0);
    QCOMPARE(r.unitCost.toSqlText(), u"12.5000"_s);
    QCOMPARE(r.value.toSqlText(), u"37.5000"_s);
    QCOMPARE(r.inDate, QDate(2026, 12, 1));
    QCOMPARE(r.purchaseId, qint64(7));
    // The short code is computed by receive from the trimmed goods name.
    QCOMPARE(r.shortCode, u"GBJD"_s);

    // Another unit or another warehouse is another row.
    const qint64 other = *m_ledger->receive({u"宫保鸡丁"_s, u"熟食"_s, u"一号库"_s, u"盘"_s, 1, Money::fromYuan(10),
                                             Money::fromYuan(10), QDate(2026, 12, 2), 8});
    const qint64 third = *m_ledger->receive({u"宫保鸡丁"_s, u"熟食"_s, u"二号库"_s, u"份"_s, 1, Money::fromYuan(10),
                                             Money::fromYuan(10), QDate(2026, 12, 2), 9});
    // Three distinct IDs, and the first row's quantity untouched, show that unit and warehouse are
    // both part of the key.
    QVERIFY(other != id && third != id && other != third);
    QCOMPARE(book().size(), 3);
    QCOMPARE(rowOf(id).quantity, 3.0);
}

void TestStockLedger::laterPurchaseAverages()
{
    // Seeded with the figures of the stock book example, so the expected results match the first
    // averageCost row.
    const qint64 id = addRow(u"牛肉"_s, u"公斤"_s, u"一号库"_s, 3, u"13.5"_s, u"40.5"_s, u"肉类"_s, 1);
    const qint64 got = *m_ledger->receive({u"牛肉"_s, u"冻品"_s, u"一号库"_s, u"公斤"_s, 2, Money::fromYuan(15),
                                           Money::fromYuan(30), QDate(2026, 12, 5), 2});
    QCOMPARE(got, id);
    const StockRow r = rowOf(id);
    QCOMPARE(r.quantity, 5.0);
    QCOMPARE(r.value.toSqlText(), u"70.5000"_s);
    QCOMPARE(r.unitCost.toSqlText(), u"14.1000"_s);
    // An averaging purchase overwrites the in-date and purchase ID with its own.
    QCOMPARE(r.inDate, QDate(2026, 12, 5));
    QCOMPARE(r.purchaseId, qint64(2));
    // The row was inserted without a short code, so "NR" shows receive writes one on update too.
    QCOMPARE(r.shortCode, u"NR"_s);
    QCOMPARE(r.goodsType, u"肉类"_s); // the type stays as it was

    // The stored figures are the two-decimal texts of the single-precision ones.
    const qint64 small = addRow(u"花椒"_s, u"两"_s, u"一号库"_s, 2, u"5"_s, u"10"_s);
    m_ledger->receive({u"花椒"_s, u"调料"_s, u"一号库"_s, u"两"_s, 2, Money::fromYuan(5), *Money::parse(u"10.14"_s),
                       QDate(2026, 12, 5), 3});
    // 20.14 / 4 computed in float gives 5.03 and is stored as that two-decimal figure, padded to
    // four in the text.
    QCOMPARE(rowOf(small).unitCost.toSqlText(), u"5.0300"_s);
    QCOMPARE(rowOf(small).value.toSqlText(), u"20.1400"_s);
}

void TestStockLedger::purchaseChangesOnlyTheFirstRowOfItsKey()
{
    const qint64 first = addRow(u"牛肉"_s, u"公斤"_s, u"一号库"_s, 3, u"13.5"_s, u"40.5"_s);
    const qint64 second = addRow(u"牛肉"_s, u"公斤"_s, u"一号库"_s, 2, u"20"_s, u"40"_s);
    const QStringList before = book();
    m_ledger->receive({u"牛肉"_s, u"肉类"_s, u"一号库"_s, u"公斤"_s, 2, Money::fromYuan(15), Money::fromYuan(30),
                       QDate(2026, 12, 5), 2});
    QCOMPARE(rowOf(first).quantity, 5.0);
    // Index 1 is the second row in ID order; its whole text, not just its quantity, must be
    // unchanged.
    QCOMPARE(book().at(1), before.at(1));
    QCOMPARE(rowOf(second).quantity, 2.0);
}

void TestStockLedger::purchaseOntoNoStockPricesAfresh()
{
    // Checkout drove the row below zero; the purchase brings it back to exactly nothing.
    const qint64 id = addRow(u"可乐"_s, u"听"_s, u"前台"_s, -2, u"10"_s, u"-20"_s);
    m_ledger->receive(
        {u"可乐"_s, u"饮料"_s, u"前台"_s, u"听"_s, 2, Money::fromYuan(15), Money::fromYuan(30), QDate(2026, 12, 5), 4});
    StockRow r = rowOf(id);
    // -2 + 2 = 0; the value follows the quantity to 0, and the cost is 30 / 2 = 15.
    QCOMPARE(r.quantity, 0.0);
    QCOMPARE(r.value.toSqlText(), u"0.0000"_s);
    QCOMPARE(r.unitCost.toSqlText(), u"15.0000"_s);
    // The checkout deducts in four decimals; the next purchase keeps them.
    QVERIFY(m_ledger->deductSold(u"可乐"_s, u"听"_s, u"前台"_s, 0.3333));
    m_ledger->receive(
        {u"可乐"_s, u"饮料"_s, u"前台"_s, u"听"_s, 6, Money::fromYuan(12), Money::fromYuan(72), QDate(2026, 12, 6), 5});
    r = rowOf(id);
    // -0.3333 + 6 = 5.6667 is kept at four decimals. The row was below zero, so the cost is 72 / 6
    // = 12. The value is 5.6667 × 12 = 68.0004, stored as 68.00.
    QCOMPARE(r.quantity, 5.6667);
    QCOMPARE(r.unitCost.toSqlText(), u"12.0000"_s);
    QCOMPARE(r.value.toSqlText(), u"68.0000"_s);
}

void TestStockLedger::transferFillsOrCreatesTheRowOfItsCost()
{
    const qint64 source = addRow(u"啤酒"_s, u"瓶"_s, u"一号库"_s, 20, u"3.2"_s, u"64"_s, u"酒水"_s, 11);
    // The target name is trimmed, so " 二号库 " matches the warehouse the later transfers name
    // without spaces.
    const auto first = m_ledger->transfer(source, u" 二号库 "_s, 5, m_today);
    QCOMPARE(first.refused, StockLedger::Refused::None);
    // 5 × 3.2 = 16.
    QCOMPARE(first.value.toSqlText(), u"16.0000"_s);
    // The result's source is the row as it was before the move, so it still shows 20.
    QCOMPARE(first.source.quantity, 20.0);
    const StockRow target = rowOf(first.targetId);
    QCOMPARE(target.goods, u"啤酒"_s);
    QCOMPARE(target.goodsType, u"酒水"_s);
    QCOMPARE(target.warehouse, u"二号库"_s);
    QCOMPARE(target.unit, u"瓶"_s);
    QCOMPARE(target.quantity, 5.0);
    QCOMPARE(target.unitCost.toSqlText(), u"3.2000"_s);
    QCOMPARE(target.value.toSqlText(), u"16.0000"_s);
    QCOMPARE(target.inDate, m_today);
    // Type, unit and purchase ID are copied from the source row, while the in-date is the
    // transfer's date.
    QCOMPARE(target.purchaseId, qint64(11));
    // No short code is written on a row created by transfer.
    QVERIFY(target.shortCode.isEmpty());
    QCOMPARE(rowOf(source).quantity, 15.0);
    // The source loses the moved value, 64 - 16 = 48, and its unit cost stays 3.2.
    QCOMPARE(rowOf(source).value.toSqlText(), u"48.0000"_s);
    QCOMPARE(rowOf(source).unitCost.toSqlText(), u"3.2000"_s);

    // The same goods at the same cost fill the row made by the first transfer.
    const auto again = m_ledger->transfer(source, u"二号库"_s, 2.5, m_today.addDays(1));
    QCOMPARE(again.targetId, first.targetId);
    // 5 + 2.5 = 7.5, and the value is 16 + 2.5 × 3.2 = 24; the in-date becomes the later
    // transfer's date.
    QCOMPARE(rowOf(first.targetId).quantity, 7.5);
    QCOMPARE(rowOf(first.targetId).value.toSqlText(), u"24.0000"_s);
    QCOMPARE(rowOf(first.targetId).inDate, m_today.addDays(1));

    // At another cost they lie in a row of their own.
    const qint64 dearer = addRow(u"啤酒"_s, u"瓶"_s, u"三号库"_s, 4, u"3.5"_s, u"14"_s, u"酒水"_s, 12);
    const auto other = m_ledger->transfer(dearer, u"二号库"_s, 4, m_today);
    QVERIFY(other.targetId != first.targetId);
    // The purchase key ignores cost, so both rows in 二号库 match it.
    QCOMPARE(m_ledger->rowsOf(StockKey::ofPurchase(u"啤酒"_s, u"瓶"_s, u"二号库"_s)).size(), std::size_t(2));
    // Emptied, the source stays in the book.
    QCOMPARE(rowOf(dearer).quantity, 0.0);
    QCOMPARE(rowOf(dearer).value.toSqlText(), u"0.0000"_s);

    // The front desk is a target like any warehouse.
    const auto desk = m_ledger->transfer(source, StockLedger::FrontDesk, 1, m_today);
    QCOMPARE(rowOf(desk.targetId).warehouse, u"前台"_s);
}

void TestStockLedger::transferRefusals_data()
{
    QTest::addColumn<int>("which"); // 0 same warehouse, 1 more than held, 2 row gone
    QTest::addColumn<int>("refused");
    QTest::newRow("own warehouse") << 0 << int(StockLedger::Refused::SameWarehouse);
    QTest::newRow("more than held") << 1 << int(StockLedger::Refused::NotEnough);
    QTest::newRow("row gone") << 2 << int(StockLedger::Refused::RowGone);
}

void TestStockLedger::transferRefusals()
{
    QFETCH(int, which);
    QFETCH(int, refused);
    // 2.5 held, so asking for 3 is too much and 2.5 is exactly enough.
    const qint64 source = addRow(u"啤酒"_s, u"瓶"_s, u"一号库"_s, 2.5, u"3.2"_s, u"8"_s);
    const QStringList before = book();
    const qint64 id = which == 2 ? source + 1000 : source;
    // The trailing space trims to the source's own warehouse, so case 0 tests the trimmed
    // comparison.
    const QString target = which == 0 ? u"一号库 "_s : u"二号库"_s;
    const auto m = m_ledger->transfer(id, target, which == 1 ? 3.0 : 1.0, m_today);
    QCOMPARE(int(m.refused), refused);
    QCOMPARE(book(), before);
    // A refused movement leaves no transaction open behind it.
    QCOMPARE(db().transactionDepth(), 0);
    // Exactly what is held may go.
    QCOMPARE(m_ledger->transfer(source, u"二号库"_s, 2.5, m_today).refused, StockLedger::Refused::None);
}

void TestStockLedger::issueTakesValueAtCost()
{
    const qint64 id = addRow(u"面粉"_s, u"袋"_s, u"一号库"_s, 10, u"4"_s, u"40"_s);
    const auto m = m_ledger->issue(id, 2.5);
    QCOMPARE(m.refused, StockLedger::Refused::None);
    // 2.5 × 4 = 10; the row goes from 40 to 30 and its cost is unchanged.
    QCOMPARE(m.value.toSqlText(), u"10.0000"_s);
    QCOMPARE(m.source.quantity, 10.0);
    QCOMPARE(rowOf(id).quantity, 7.5);
    QCOMPARE(rowOf(id).value.toSqlText(), u"30.0000"_s);
    QCOMPARE(rowOf(id).unitCost.toSqlText(), u"4.0000"_s);

    // The row loses the value the log shows: single precision, two decimals.
    const qint64 odd = addRow(u"花椒"_s, u"两"_s, u"一号库"_s, 3, u"3.33"_s, u"9.99"_s);
    // 1.5 × 3.33 in float is 4.9949999, which rounds to 4.99.
    QCOMPARE(m_ledger->issue(odd, 1.5).value.toSqlText(), u"4.9900"_s);
    // The row loses exactly the logged 4.99, so 9.99 - 4.99 = 5.00, not 9.99 - 4.995.
    QCOMPARE(rowOf(odd).value.toSqlText(), u"5.0000"_s);

    // Issuing all that is left is allowed and leaves the row at zero, not removed.
    QCOMPARE(m_ledger->issue(id, 7.5).refused, StockLedger::Refused::None);
    QCOMPARE(rowOf(id).quantity, 0.0);
}

void TestStockLedger::issueRefusals()
{
    const qint64 id = addRow(u"面粉"_s, u"袋"_s, u"一号库"_s, 2.5, u"4"_s, u"10"_s);
    const QStringList before = book();
    QCOMPARE(m_ledger->issue(id, 3).refused, StockLedger::Refused::NotEnough);
    QCOMPARE(m_ledger->issue(id + 1000, 1).refused, StockLedger::Refused::RowGone);
    QCOMPARE(book(), before);
}

void TestStockLedger::deductSoldFindsTheFirstRow()
{
    // Inserted first, so this row has the lowest ID of all the 牛肉/公斤 rows.
    const qint64 other = addRow(u"牛肉"_s, u"公斤"_s, u"二号库"_s, 10, u"40"_s, u"400"_s);
    const qint64 mine = addRow(u"牛肉"_s, u"公斤"_s, u"一号库"_s, 10, u"40"_s, u"400"_s);
    addRow(u"牛肉"_s, u"公斤"_s, u"一号库"_s, 10, u"44"_s, u"440"_s);

    // In the warehouse of the area: the first of its rows.
    QCOMPARE(m_ledger->deductSold(u"牛肉"_s, u"公斤"_s, u"一号库"_s, 3 * 0.2), std::optional<qint64>(mine));
    QCOMPARE(rowOf(mine).quantity, 9.4);
    QCOMPARE(rowOf(mine).value.toSqlText(), u"376.0000"_s);
    // From any warehouse: the first row of all.
    QCOMPARE(m_ledger->deductSold(u"牛肉"_s, u"公斤"_s, QString(), 12), std::optional<qint64>(other));
    // 10 - 12 = -2 and 400 - 12 × 40 = -80; deductSold does not refuse for lack of stock, unlike
    // issue and transfer.
    QCOMPARE(rowOf(other).quantity, -2.0); // stock may go negative
    QCOMPARE(rowOf(other).value.toSqlText(), u"-80.0000"_s);
    // Another unit finds nothing and changes nothing.
    const QStringList before = book();
    QVERIFY(!m_ledger->deductSold(u"牛肉"_s, u"斤"_s, QString(), 1));
    QVERIFY(!m_ledger->deductSold(u"羊肉"_s, u"公斤"_s, QString(), 1));
    QCOMPARE(book(), before);
}

void TestStockLedger::repeatedMovementsStayAtFourDecimals_data()
{
    // "kind" selects the movement, "times" how many repeats of "each". The expected exact stored
    // quantities are "left" and "moved".
    QTest::addColumn<QString>("kind"); // issue, transfer, sold
    QTest::addColumn<int>("times");
    QTest::addColumn<double>("each");
    QTest::addColumn<double>("left"); // in the row moved from
    QTest::addColumn<double>("moved"); // in the row moved to (transfers)
    // Summed in plain doubles, a hundred 0.1 steps would leave noise; the expected exact 0.0 needs
    // every step rounded to four decimals.
    QTest::newRow("100 issues of 0.1 from 10") << u"issue"_s << 100 << 0.1 << 0.0 << 0.0;
    QTest::newRow("30 issues of 0.3") << u"issue"_s << 30 << 0.3 << 1.0 << 0.0;
    QTest::newRow("10 transfers of 0.1") << u"transfer"_s << 10 << 0.1 << 9.0 << 1.0;
    QTest::newRow("7 transfers of 0.7") << u"transfer"_s << 7 << 0.7 << 5.1 << 4.9;
    QTest::newRow("two sales of 0.1") << u"sold"_s << 2 << 0.1 << 9.8 << 0.0;
    // 10 - 15 × 0.7 = -0.5, and sales may go below zero.
    QTest::newRow("15 sales of 0.7 into the negative") << u"sold"_s << 15 << 0.7 << -0.5 << 0.0;
    // Each 0.12346 is taken as 0.1235, so three sales leave 10 - 0.3705 = 9.6295.
    QTest::newRow("sales of more decimals than kept") << u"sold"_s << 3 << 0.12346 << 9.6295 << 0.0;
}

void TestStockLedger::repeatedMovementsStayAtFourDecimals()
{
    QFETCH(QString, kind);
    QFETCH(int, times);
    QFETCH(double, each);
    QFETCH(double, left);
    QFETCH(double, moved);
    db().exec(u"insert into 库房 (库房名) values ('二号库')"_s);
    // 10 at 1, so every case starts from the same row.
    const qint64 id = addRow(u"花生米"_s, u"斤"_s, u"一号库"_s, 10, u"1"_s, u"10"_s);
    qint64 target = 0;
    for (int i = 0; i < times; ++i) {
        if (kind == u"issue"_s) {
            QCOMPARE(m_ledger->issue(id, each).refused, StockLedger::Refused::None);
        } else if (kind == u"transfer"_s) {
            const auto m = m_ledger->transfer(id, u"二号库"_s, each, m_today);
            QCOMPARE(m.refused, StockLedger::Refused::None);
            target = m.targetId;
        } else {
            // deductSold must land on the seeded row every time, or the final quantity would
            // belong to another row.
            QCOMPARE(m_ledger->deductSold(u"花生米"_s, u"斤"_s, u"一号库"_s, each), std::optional<qint64>(id));
        }
    }
    QCOMPARE_EXACT(storedQuantity(id), left);
    // Only transfers set target, so issue and sale cases skip the target check.
    if (target)
        QCOMPARE_EXACT(storedQuantity(target), moved);
    // What is left is what the row offers: an issue of all of it is taken, a ten-thousandth more is not.
    if (left > 0) {
        // left + 0.0001 is one step past the four-decimal figure the row holds, so it is refused,
        // while exactly left is taken and leaves exact 0.
        QCOMPARE(m_ledger->issue(id, left + 0.0001).refused, StockLedger::Refused::NotEnough);
        QCOMPARE(m_ledger->issue(id, left).refused, StockLedger::Refused::None);
        QCOMPARE_EXACT(storedQuantity(id), 0.0);
    }
}

void TestStockLedger::roundingTakesNoRowBelowZero_data()
{
    QTest::addColumn<double>("stored"); // as an older version left it
    QTest::addColumn<double>("taken");
    QTest::newRow("noise below the figure") << 9.799999999999998 << 9.8;
    QTest::newRow("five decimals typed once") << 12.34567 << 12.34567;
    QTest::newRow("a half ten-thousandth short") << 12.34565 << 12.3457;
    QTest::newRow("noise near zero") << 1.879e-14 << 0.0001;
}

void TestStockLedger::roundingTakesNoRowBelowZero()
{
    QFETCH(double, stored);
    QFETCH(double, taken);
    db().exec(u"insert into 库房 (库房名) values ('二号库')"_s);
    // Both movements run from a fresh row with the same odd stored quantity, so they are held to
    // the same four-decimal rule.
    for (const QString &kind : {u"issue"_s, u"transfer"_s}) {
        const qint64 id = addRow(u"花生米"_s, u"斤"_s, u"一号库"_s, stored, u"1"_s, u"10"_s);
        const auto m
            = kind == u"issue"_s ? m_ledger->issue(id, taken) : m_ledger->transfer(id, u"二号库"_s, taken, m_today);
        // The row holds the figure at four decimals, so all of it may be taken, and nothing is left.
        if (StockLedger::exceeds(taken, stored)) {
            QCOMPARE(m.refused, StockLedger::Refused::NotEnough);
            QCOMPARE_EXACT(storedQuantity(id), stored);
            continue;
        }
        QCOMPARE(m.refused, StockLedger::Refused::None);
        QCOMPARE_EXACT(storedQuantity(id), 0.0);
        if (m.targetId)
            QCOMPARE_EXACT(storedQuantity(m.targetId), StockLedger::fourDecimals(taken));
    }
}

void TestStockLedger::purchaseBeyondAnyAmountWritesNothing_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("bought");
    QTest::addColumn<QString>("amount");
    // 9999999990 + 20 in value is beyond any amount receive accepts.
    QTest::newRow("value beyond") << 1.0 << u"9999999990"_s << 1.0 << u"20"_s;
    // 0.0001 + 0.0001 units worth 1 + 9999999 gives a cost of 10000000 / 0.0002 = 5e10, beyond the
    // cost it accepts.
    QTest::newRow("cost beyond") << 0.0001 << u"1"_s << 0.0001 << u"9999999"_s;
}

void TestStockLedger::purchaseBeyondAnyAmountWritesNothing()
{
    QFETCH(double, quantity);
    QFETCH(QString, value);
    QFETCH(double, bought);
    QFETCH(QString, amount);
    addRow(u"燕窝"_s, u"克"_s, u"一号库"_s, quantity, u"1"_s, value);
    const QStringList before = book();
    const auto id = m_ledger->receive(
        {u"燕窝"_s, u"干货"_s, u"一号库"_s, u"克"_s, bought, *Money::parse(amount), *Money::parse(amount), m_today, 7});
    // An empty result means no movement was written, which the snapshot comparison then confirms.
    QVERIFY(!id);
    QCOMPARE(book(), before);
}

void TestStockLedger::callerRollbackUndoesEveryMovement()
{
    const qint64 id = addRow(u"牛肉"_s, u"公斤"_s, u"一号库"_s, 10, u"40"_s, u"400"_s);
    const QStringList before = book();
    {
        // No commit() is called, so leaving this scope must undo every movement, as the final
        // comparison checks.
        Transaction outer(db());
        m_ledger->receive(
            {u"牛肉"_s, u"肉类"_s, u"一号库"_s, u"公斤"_s, 2, Money::fromYuan(50), Money::fromYuan(100), m_today, 3});
        m_ledger->receive(
            {u"羊肉"_s, u"肉类"_s, u"一号库"_s, u"公斤"_s, 2, Money::fromYuan(50), Money::fromYuan(100), m_today, 4});
        const auto t = m_ledger->transfer(id, u"二号库"_s, 1, m_today);
        QCOMPARE(t.refused, StockLedger::Refused::None);
        m_ledger->issue(id, 1);
        m_ledger->deductSold(u"牛肉"_s, u"公斤"_s, QString(), 1);
        // The caller sees its own changes before it decides.
        QCOMPARE(book().size(), 3);
        // Depth 1 means the movements joined the caller's transaction and left no level of their
        // own open.
        QCOMPARE(db().transactionDepth(), 1);
    }
    QCOMPARE(book(), before);
}

void TestStockLedger::callerCommitKeepsThem()
{
    const qint64 id = addRow(u"牛肉"_s, u"公斤"_s, u"一号库"_s, 10, u"40"_s, u"400"_s);
    {
        Transaction outer(db());
        m_ledger->issue(id, 4);
        // A refusal inside the caller's transaction leaves the rest of it usable.
        QCOMPARE(m_ledger->issue(id, 100).refused, StockLedger::Refused::NotEnough);
        db().exec(u"insert into 出库表 (货品名称, 出货数量) values (?, ?)"_s, {u"牛肉"_s, 4});
        outer.commit();
    }
    // 10 - 4 = 6: the committed issue survives, and the refused one left nothing.
    QCOMPARE(rowOf(id).quantity, 6.0);
    QCOMPARE(db().scalar(u"select count(*) from 出库表"_s).toInt(), 1);
}

void TestStockLedger::failureAtAnyStatementLeavesStockAsItWas_data()
{
    // Each case is one movement; the cases cover both branches of receive and of transfer, as well
    // as issue and deductSold.
    QTest::addColumn<int>("movement");
    QTest::newRow("purchase averaged") << 0;
    QTest::newRow("purchase into a new row") << 1;
    QTest::newRow("transfer into a new row") << 2;
    QTest::newRow("transfer into a row of its cost") << 3;
    QTest::newRow("issue") << 4;
    QTest::newRow("checkout deduction") << 5;
}

void TestStockLedger::failureAtAnyStatementLeavesStockAsItWas()
{
    QFETCH(int, movement);
    // 10 at 40 in 一号库 is the row every movement acts on or averages into.
    const qint64 id = addRow(u"牛肉"_s, u"公斤"_s, u"一号库"_s, 10, u"40"_s, u"400"_s);
    // A row at the same cost in 二号库, so case 3's transfer fills it and case 2's, to 三号库, creates a
    // row.
    addRow(u"牛肉"_s, u"公斤"_s, u"二号库"_s, 1, u"40"_s, u"40"_s);
    const std::function<void()> run = [&] {
        switch (movement) {
        case 0:
            m_ledger->receive({u"牛肉"_s, u"肉类"_s, u"一号库"_s, u"公斤"_s, 2, Money::fromYuan(50),
                               Money::fromYuan(100), m_today, 3});
            break;
        case 1:
            m_ledger->receive({u"羊肉"_s, u"肉类"_s, u"一号库"_s, u"公斤"_s, 2, Money::fromYuan(50),
                               Money::fromYuan(100), m_today, 3});
            break;
        case 2:
            m_ledger->transfer(id, u"三号库"_s, 2, m_today);
            break;
        case 3:
            m_ledger->transfer(id, u"二号库"_s, 2, m_today);
            break;
        case 4:
            m_ledger->issue(id, 2);
            break;
        default:
            m_ledger->deductSold(u"牛肉"_s, u"公斤"_s, u"一号库"_s, 2);
            break;
        }
    };
    const QStringList before = book();
    // The movement, a snapshot function and a count are handed to failAtEveryStatement, which
    // decides how the book is compared across runs.
    failAtEveryStatement(
        db(), run, [&] { return book(); }, 50);
    // If the injection checks already failed, the final comparison would only add a second,
    // misleading failure.
    if (QTest::currentTestFailed())
        return;
    // The movement must finally change the book, so a case that writes nothing cannot pass
    // vacuously.
    QVERIFY(book() != before);
}

LUNET_DB_CORE_TEST_MAIN(TestStockLedger)
#include "tst_stockledger.moc"
