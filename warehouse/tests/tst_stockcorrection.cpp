/*
 * Tests StockCorrection's hand corrections and deletes of stock rows against a fresh database with
 * the schema, rebuilt for each test. Each test seeds a row through addRow and reads it back
 * through StockLedger as the row the editor was shown. It then checks the outcome, the stored row
 * and the before and after images in 库存修改表. Refusals are proved by comparing whole snapshots of
 * both tables taken before and after. Fault-injection and race helpers rerun a command under
 * failures or against a second connection, and racing outcomes are gathered in m_told for each
 * verdict.
 */
#include "DbFixture.h"
#include "FaultInjection.h"
#include "Race.h"
#include "StockCorrection.h"
#include "StockLedger.h"
#include "TestData.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Stock-in date of every seeded row; it is not part of the typed correction, so both log images
// and the stored row must still carry it.
const QDate InDate(2026, 11, 3);
const QString Manager = u"老张"_s;
const QString Clerk = u"小李"_s; // without 库存修改

// Turns outcomes into short strings, so data rows can name the expected outcome and failed
// comparisons print readable text; a value outside the switch gives an empty string.
QString textOf(StockCorrection::Outcome o)
{
    using O = StockCorrection::Outcome;
    switch (o) {
    case O::Saved:
        return u"saved"_s;
    case O::NoRight:
        return u"no right"_s;
    case O::BadNumber:
        return u"bad number"_s;
    case O::NoWarehouse:
        return u"no warehouse"_s;
    case O::Changed:
        return u"changed"_s;
    case O::Gone:
        return u"gone"_s;
    }
    return {};
}

// Leaves every figure as typed text, so parsing, trimming and range checks stay with
// StockCorrection; goods type, warehouse and unit all differ from addRow's row.
StockCorrection::Typed typedOf(const QString &goods, const QString &quantity, const QString &cost, const QString &value)
{
    return {goods, u"冻品"_s, u"二号库"_s, u"箱"_s, quantity, cost, value};
}

// A correction that keeps the row's goods, unit and warehouse, so that the checkout still finds it.
StockCorrection::Typed recounted(const QString &quantity, const QString &value)
{
    // The cost of 20 matches the seeded cost, so each value passed is the quantity times 20: for
    // example 30 gives 600.
    return {u"牛肉"_s, u"肉类"_s, u"一号库"_s, u"公斤"_s, quantity, u"20"_s, value};
}

} // namespace

// Corrections of the stock book by hand and its deletes: one command each, the right read when it
// runs, and a correction refused when the row changed after the editor read it.
class TestStockCorrection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void savedCorrectionLogsBothImages();
    void correctionsKeepTheirStatementsPrepared();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void correctionIntoNoWarehouseWritesNothing_data();
    void correctionIntoNoWarehouseWritesNothing();
    void typedQuantityIsKeptAtFourDecimals();
    void changedRowGivesTheFreshFigures();
    void rightIsReadWhenTheCommandRuns();
    void noNameIsTheEmptyName();
    void generalText_data();
    void generalText();
    void proposedValue_data();
    void proposedValue();
    void saveFailingAtEveryStatement();
    void deleteByIdChecksTheRow();
    void deleteFailingAtEveryStatement();

    void correctionVersusCheckoutDeduction();
    void twoCorrectionsOfOneRow();
    void twoDeletesOfOneRow();

private:
    // Valid only between init and cleanup, which create and drop the fixture.
    Database &db() { return m_fx->db(); }
    void clear();
    // The value is cost times quantity, so 10 at 20 yuan stores 200; the purchase ID 17 and code
    // NR are fixed so tests can see that a correction keeps or replaces them.
    qint64 addRow(double quantity, Money cost);
    // Dereferenced without a check, so it is only called for IDs known to exist.
    StockRow stored(qint64 id) { return *StockLedger(db()).row(id); }
    // Covers both the stock table and the log table, so a refusal that wrote to either one fails
    // the comparison.
    QStringList snapshot() { return TestData::tableSnapshot(db(), {u"库存表"_s, u"库存修改表"_s}); }
    int logRows() { return db().scalar(u"select count(*) from 库存修改表"_s).toInt(); }
    void setRight(const QString &name, bool right)
    {
        db().exec(u"update 管理员设置 set 库存修改 = ? where 姓名 = ?"_s, {right, name});
    }

    // Recreated in init for each test, so no rows or rights carry over between tests.
    std::unique_ptr<DbFixture> m_fx;
    // Collects the outcome text of racing commands; take() drains it, so each verdict sees only
    // its own interleaving.
    RaceTexts m_told;
};

void TestStockCorrection::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    // The manager holds the 库存修改 right and the clerk does not; the rights tests change these flags
    // mid-test.
    db().exec(u"insert into 管理员设置 (编号, 姓名, 库存修改) values ('1', ?, ?)"_s, {Manager, true});
    db().exec(u"insert into 管理员设置 (编号, 姓名, 库存修改) values ('2', ?, ?)"_s, {Clerk, false});
    // 前台 is not inserted here, yet a correction into it is expected to be saved, so the warehouse
    // check must accept it without a row in 库房.
    db().exec(u"insert into 库房 (库房名) values ('一号库'), ('二号库')"_s);
}

void TestStockCorrection::cleanup()
{
    m_fx.reset();
}

void TestStockCorrection::clear()
{
    // Called at the start of each race round: it drops earlier outcomes and rows, so the seeded
    // row is the only one.
    m_told.take();
    db().exec(u"delete from 库存表"_s);
    db().exec(u"delete from 库存修改表"_s);
}

qint64 TestStockCorrection::addRow(double quantity, Money cost)
{
    return db()
        .scalar(u"insert into 库存表 (货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值, 入库时间, "
                u"进货ID, 简码) "
                u"values ('牛肉', '肉类', '一号库', '公斤', ?, ?, ?, ?, 17, 'NR') returning ID"_s,
                {quantity, cost.toVariant(), cost.times(quantity).toVariant(), InDate})
        .toLongLong();
}

void TestStockCorrection::savedCorrectionLogsBothImages()
{
    const qint64 id = addRow(10, Money::fromYuan(20));
    const StockRow shown = stored(id);
    // The goods name is typed with blanks around it; the stored name must be trimmed and the short
    // code recomputed from it, replacing NR.
    const auto r = StockCorrection(db()).save(shown, typedOf(u" 羊肉 "_s, u"4"_s, u"2.5"_s, u"10.5"_s), Manager);
    QCOMPARE(textOf(r.outcome), u"saved"_s);
    QVERIFY(!r.refusal);

    const StockRow now = stored(id);
    QCOMPARE(now.goods, u"羊肉"_s);
    QCOMPARE(now.shortCode, u"YR"_s);
    QCOMPARE(now.goodsType, u"冻品"_s);
    QCOMPARE(now.warehouse, u"二号库"_s);
    QCOMPARE(now.unit, u"箱"_s);
    QCOMPARE(now.quantity, 4.0);
    QCOMPARE(now.unitCost, *Money::parse(u"2.5"_s));
    QCOMPARE(now.value, *Money::parse(u"10.5"_s));
    // Stock-in date and purchase ID are not in the typed correction, so they must survive the save
    // unchanged.
    QCOMPARE(now.inDate, InDate);
    QCOMPARE(now.purchaseId, 17);

    // The before image first, then the after image; the stock-in date is the row's in both.
    const auto log
        = db().rows(u"select 状态, 货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值, 入库时间, 进货ID "
                    u"from 库存修改表 order by ID"_s);
    QCOMPARE(int(log.size()), 2);
    QCOMPARE(log[0].value(0).toString(), u"修改前"_s);
    QCOMPARE(log[0].value(1).toString(), u"牛肉"_s);
    QCOMPARE(log[0].value(2).toString(), u"肉类"_s);
    QCOMPARE(log[0].value(3).toString(), u"一号库"_s);
    QCOMPARE(log[0].value(4).toString(), u"公斤"_s);
    // The before image holds the seeded figures: 10 at 20 yuan, value 200.
    QCOMPARE(log[0].value(5).toDouble(), 10.0);
    QCOMPARE(Money::fromVariant(log[0].value(6)), Money::fromYuan(20));
    QCOMPARE(Money::fromVariant(log[0].value(7)), Money::fromYuan(200));
    QCOMPARE(log[0].value(8).toDate(), InDate);
    QCOMPARE(log[0].value(9).toLongLong(), 17);
    QCOMPARE(log[1].value(0).toString(), u"修改后"_s);
    QCOMPARE(log[1].value(1).toString(), u"羊肉"_s);
    QCOMPARE(log[1].value(2).toString(), u"冻品"_s);
    QCOMPARE(log[1].value(3).toString(), u"二号库"_s);
    QCOMPARE(log[1].value(4).toString(), u"箱"_s);
    QCOMPARE(log[1].value(5).toDouble(), 4.0);
    QCOMPARE(Money::fromVariant(log[1].value(6)), *Money::parse(u"2.5"_s));
    QCOMPARE(Money::fromVariant(log[1].value(7)), *Money::parse(u"10.5"_s));
    QCOMPARE(log[1].value(8).toDate(), InDate);
    QCOMPARE(log[1].value(9).toLongLong(), 17);
}

void TestStockCorrection::refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("change"); // what another workstation does after the editor read the row
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("message");
    // One template serves all three numeric fields, filled with the label of the field that
    // failed, so each row also checks which field was blamed.
    const QString bad = u"您输入的%1有误！%1应不小于0且小于10000000000，请您重新输入！"_s;
    QTest::newRow("no right") << Clerk << u"4"_s << u"2"_s << u"8"_s << QString() << u"no right"_s
                              << u"您没有修改库存的权限！"_s;
    QTest::newRow("unknown operator") << u"谁"_s << u"4"_s << u"2"_s << u"8"_s << QString() << u"no right"_s
                                      << u"您没有修改库存的权限！"_s;
    QTest::newRow("quantity no number") << Manager << u"4.5.1"_s << u"2"_s << u"8"_s << QString() << u"bad number"_s
                                        << bad.arg(u"存货数量"_s);
    QTest::newRow("quantity below 0") << Manager << u"-1"_s << u"2"_s << u"8"_s << QString() << u"bad number"_s
                                      << bad.arg(u"存货数量"_s);
    // Exactly 10000000000 is refused, so the upper bound is exclusive.
    QTest::newRow("cost beyond any amount")
        << Manager << u"4"_s << u"10000000000"_s << u"8"_s << QString() << u"bad number"_s << bad.arg(u"存货单价"_s);
    QTest::newRow("value no number") << Manager << u"4"_s << u"2"_s << u"."_s << QString() << u"bad number"_s
                                     << bad.arg(u"总价值"_s);
    // A deduction and a rename both count as changed, so the comparison with the shown row covers
    // the goods name as well as the figures; a deleted row gives gone instead.
    QTest::newRow("quantity deducted meanwhile")
        << Manager << u"4"_s << u"2"_s << u"8"_s << u"update 库存表 set 存货数量 = 9, 总价值 = 180"_s << u"changed"_s
        << u"库存数据已被其他工作站修改，请您重新修改！"_s;
    QTest::newRow("renamed meanwhile") << Manager << u"4"_s << u"2"_s << u"8"_s << u"update 库存表 set 货名 = '鸡肉'"_s
                                       << u"changed"_s << u"库存数据已被其他工作站修改，请您重新修改！"_s;
    QTest::newRow("deleted meanwhile") << Manager << u"4"_s << u"2"_s << u"8"_s << u"delete from 库存表"_s << u"gone"_s
                                       << u"该库存记录已被其他工作站删除！"_s;
}

void TestStockCorrection::refusalsWriteNothing()
{
    QFETCH(QString, operatorName);
    QFETCH(QString, quantity);
    QFETCH(QString, cost);
    QFETCH(QString, value);
    QFETCH(QString, change);
    QFETCH(QString, outcome);
    QFETCH(QString, message);
    const qint64 id = addRow(10, Money::fromYuan(20));
    const StockRow shown = stored(id);
    // The change runs after the row was read, as if another workstation had acted, and before the
    // snapshot, so only the correction's own writes could make the snapshots differ.
    if (!change.isEmpty())
        db().exec(change);
    const QStringList before = snapshot();
    const auto r = StockCorrection(db()).save(shown, typedOf(u"羊肉"_s, quantity, cost, value), operatorName);
    QCOMPARE(textOf(r.outcome), outcome);
    QVERIFY(r.refusal);
    QCOMPARE(r.refusal->text, message);
    QCOMPARE(snapshot(), before);
    QCOMPARE(logRows(), 0);
}

void TestStockCorrection::correctionIntoNoWarehouseWritesNothing_data()
{
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("stored"); // 存货库房 afterwards
    // Blanks are trimmed only at the ends; an inner blank, a typo and % are all refused, so a
    // wildcard lookup would fail this row.
    QTest::newRow("a blank inside") << u"二号 库"_s << u"no warehouse"_s << u"一号库"_s;
    QTest::newRow("a wildcard") << u"%"_s << u"no warehouse"_s << u"一号库"_s;
    QTest::newRow("a typo") << u"二号车"_s << u"no warehouse"_s << u"一号库"_s;
    QTest::newRow("blanks only") << u"  "_s << u"no warehouse"_s << u"一号库"_s;
    QTest::newRow("another warehouse, blanks around") << u" 二号库 "_s << u"saved"_s << u"二号库"_s;
    QTest::newRow("the front desk") << u"前台"_s << u"saved"_s << u"前台"_s;
}

void TestStockCorrection::correctionIntoNoWarehouseWritesNothing()
{
    QFETCH(QString, warehouse);
    QFETCH(QString, outcome);
    QFETCH(QString, stored);
    const qint64 id = addRow(10, Money::fromYuan(20));
    const QStringList before = snapshot();
    StockCorrection::Typed typed = recounted(u"8"_s, u"160"_s);
    typed.warehouse = warehouse;
    const auto r = StockCorrection(db()).save(this->stored(id), typed, Manager);
    QCOMPARE(textOf(r.outcome), outcome);
    QCOMPARE(this->stored(id).warehouse, stored);
    // Saved rows only check the stored warehouse; the refusal checks below apply to refused rows.
    if (outcome == u"saved"_s)
        return;
    QVERIFY(r.refusal);
    QCOMPARE(r.refusal->text, u"您选择的库房不存在，请您重新选择！"_s);
    QCOMPARE(snapshot(), before);
    QCOMPARE(logRows(), 0);
}

void TestStockCorrection::typedQuantityIsKeptAtFourDecimals()
{
    const qint64 id = addRow(10, Money::fromYuan(20));
    // 12.34567 is rounded to four decimals, giving 12.3457.
    const auto r = StockCorrection(db()).save(stored(id), recounted(u"12.34567"_s, u"246.91"_s), Manager);
    QCOMPARE(textOf(r.outcome), u"saved"_s);
    // An exact comparison with == on purpose, because QCOMPARE on doubles allows a small
    // tolerance.
    const auto exact = [&](const QString &sql) { return db().scalar(sql).toDouble() == 12.3457; };
    QVERIFY(exact(u"select 存货数量 from 库存表"_s));
    QVERIFY(exact(u"select 存货数量 from 库存修改表 where 状态 = '修改后'"_s));
    // The same figure issued takes the row to nothing, not below it.
    QCOMPARE(StockLedger(db()).issue(id, 12.34567).refused, StockLedger::Refused::None);
    QVERIFY(db().scalar(u"select 存货数量 from 库存表"_s).toDouble() == 0.0);
}

void TestStockCorrection::changedRowGivesTheFreshFigures()
{
    const qint64 id = addRow(10, Money::fromYuan(20));
    const StockRow shown = stored(id);
    // Deducting 2.5 from the seeded 10 leaves 7.5, worth 7.5 × 20 = 150, which the refused save
    // must return as its fresh figures.
    QVERIFY(StockLedger(db()).deductSold(u"牛肉"_s, u"公斤"_s, u"一号库"_s, 2.5));
    const auto r = StockCorrection(db()).save(shown, typedOf(u"牛肉"_s, u"12"_s, u"20"_s, u"240"_s), Manager);
    QCOMPARE(textOf(r.outcome), u"changed"_s);
    QVERIFY(r.fresh);
    QCOMPARE(r.fresh->quantity, 7.5);
    QCOMPARE(r.fresh->value, Money::fromYuan(150));
    // Corrected again from the fresh figures, the save goes through.
    const auto again = StockCorrection(db()).save(*r.fresh, typedOf(u"牛肉"_s, u"12"_s, u"20"_s, u"240"_s), Manager);
    QCOMPARE(textOf(again.outcome), u"saved"_s);
    QCOMPARE(stored(id).quantity, 12.0);
    QCOMPARE(logRows(), 2);
}

void TestStockCorrection::rightIsReadWhenTheCommandRuns()
{
    const qint64 id = addRow(10, Money::fromYuan(20));
    StockCorrection c(db());
    // Blanks around the name are trimmed before the right is looked up.
    QVERIFY(c.mayCorrect(u" 老张 "_s));
    QVERIFY(!c.mayCorrect(Clerk));
    // The same object then refuses the manager, so the right is read each time a command runs
    // rather than once when the object is built.
    setRight(Manager, false);
    QCOMPARE(textOf(c.save(stored(id), typedOf(u"羊肉"_s, u"4"_s, u"2"_s, u"8"_s), Manager).outcome), u"no right"_s);
    // remove returns a refusal or nothing; nothing means the row was deleted.
    QCOMPARE(c.remove(id, Manager)->text, u"您没有修改库存的权限！"_s);
    setRight(Clerk, true);
    QCOMPARE(textOf(c.save(stored(id), typedOf(u"羊肉"_s, u"4"_s, u"2"_s, u"8"_s), Clerk).outcome), u"saved"_s);
    QVERIFY(!c.remove(id, Clerk));
}

void TestStockCorrection::noNameIsTheEmptyName()
{
    // The operator's name is bound as every key is: an older file may hold an operator without one.
    db().exec(u"insert into 管理员设置 (编号, 姓名, 库存修改) values ('3', '', ?)"_s, {true});
    StockCorrection c(db());
    // An empty and a null QString both match the operator stored with an empty name.
    QVERIFY(c.mayCorrect(u""_s));
    QVERIFY(c.mayCorrect(QString()));
    const qint64 id = addRow(10, Money::fromYuan(20));
    QVERIFY(!c.remove(id, QString()));
}

void TestStockCorrection::generalText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Expects the shortest plain form: no trailing zeros, no exponent even for 1234567.5, and 0
    // for zero.
    QTest::newRow("whole") << 10.0 << u"10"_s;
    QTest::newRow("one decimal") << 3.5 << u"3.5"_s;
    QTest::newRow("four decimals") << 12.3456 << u"12.3456"_s;
    QTest::newRow("tenth") << 0.1 << u"0.1"_s;
    QTest::newRow("zero") << 0.0 << u"0"_s;
    QTest::newRow("negative") << -2.25 << u"-2.25"_s;
    QTest::newRow("large") << 1234567.5 << u"1234567.5"_s;
}

void TestStockCorrection::generalText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(StockCorrection::generalText(value), text);
}

void TestStockCorrection::proposedValue_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("value"); // empty: none proposed
    QTest::newRow("4 at 2.5") << u"4"_s << u"2.5"_s << u"10.00"_s;
    // 3 × 0.333 = 0.999 rounds to 1.00, and 0.5 × 0.25 = 0.125 rounds half up to 0.13; empty,
    // blank or unparsable input proposes nothing, which is compared as an empty string.
    QTest::newRow("rounded to cents") << u"3"_s << u"0.333"_s << u"1.00"_s;
    QTest::newRow("half a cent up") << u"0.5"_s << u"0.25"_s << u"0.13"_s;
    QTest::newRow("quantity empty") << u""_s << u"2.5"_s << QString();
    QTest::newRow("cost blank") << u"4"_s << u" "_s << QString();
    QTest::newRow("no number") << u"4."_s << u"."_s << QString();
}

void TestStockCorrection::proposedValue()
{
    QFETCH(QString, quantity);
    QFETCH(QString, cost);
    QFETCH(QString, value);
    const auto proposed = StockCorrection::proposedValue(quantity, cost);
    QCOMPARE(proposed.value_or(QString()), value);
}

void TestStockCorrection::saveFailingAtEveryStatement()
{
    const qint64 id = addRow(10, Money::fromYuan(20));
    const StockRow shown = stored(id);
    failAtEveryStatement(
        db(),
        [&] {
            QCOMPARE(
                textOf(StockCorrection(db()).save(shown, typedOf(u"羊肉"_s, u"4"_s, u"2"_s, u"8"_s), Manager).outcome),
                u"saved"_s);
        },
        [&] { return snapshot(); });
    // Afterwards the log must hold exactly one before and after pair.
    QCOMPARE(logRows(), 2);
}

// Once a correction's statements have run on the connection, the next corrections send no prepares
// (on the server each would be a round trip of its own).
void TestStockCorrection::correctionsKeepTheirStatementsPrepared()
{
    const qint64 id = addRow(10, Money::fromYuan(20));
    // Stays -1 until the first correction measures its prepares.
    qint64 prepared = -1; // by the last correction
    const auto correct = [&](const QString &quantity) {
        const StockRow shown = stored(id);
        // Counts the prepares one save causes, as the difference in the connection's counter
        // before and after it.
        const qint64 before = db().prepareCount();
        const auto r = StockCorrection(db()).save(shown, typedOf(u"羊肉"_s, quantity, u"2.5"_s, u"10.5"_s), Manager);
        prepared = db().prepareCount() - before;
        QVERIFY(!r.refusal);
    };
    correct(u"4"_s);
    QVERIFY(prepared > 0);
    // Each call builds a new StockCorrection, so a count of zero means the prepared statements are
    // held by the connection, not by the object.
    correct(u"5"_s);
    QCOMPARE(prepared, 0);
    correct(u"6"_s);
    QCOMPARE(prepared, 0);
    QCOMPARE(stored(id).quantity, 6.0);
    // Three saves, each logging a before and an after image, give 6 rows.
    QCOMPARE(logRows(), 6);
}

void TestStockCorrection::deleteByIdChecksTheRow()
{
    // A second row, which must survive, shows that the delete removes only the given ID.
    const qint64 kept = addRow(5, Money::fromYuan(3));
    const qint64 id = addRow(10, Money::fromYuan(20));
    StockCorrection c(db());
    QVERIFY(!c.remove(id, Manager));
    // Deleting the same ID again is refused with the gone message, and deletes write nothing to
    // the log.
    QCOMPARE(c.remove(id, Manager)->text, u"该库存记录已被其他工作站删除！"_s);
    QCOMPARE(db().scalar(u"select count(*) from 库存表"_s).toInt(), 1);
    QVERIFY(StockLedger(db()).row(kept));
    QCOMPARE(logRows(), 0);
}

void TestStockCorrection::deleteFailingAtEveryStatement()
{
    const qint64 id = addRow(10, Money::fromYuan(20));
    failAtEveryStatement(
        db(), [&] { QVERIFY(!StockCorrection(db()).remove(id, Manager)); }, [&] { return snapshot(); });
    QVERIFY(!StockLedger(db()).row(id));
}

void TestStockCorrection::correctionVersusCheckoutDeduction()
{
    qint64 id = 0;
    StockRow shown;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear();
            id = addRow(10, Money::fromYuan(20));
            shown = stored(id);
        },
        [&](Database &d) {
            // Both racers start from the same shown row, read before the race, and correct it to
            // 30 at 20 yuan.
            m_told.add(textOf(StockCorrection(d).save(shown, recounted(u"30"_s, u"600"_s), Manager).outcome));
        },
        [&](Database &d) { StockLedger(d).deductSold(u"牛肉"_s, u"公斤"_s, QString(), 2); },
        [&](qint64) {
            // Either the deduction came first and the correction is refused, or it lands on the
            // corrected row: never is it lost.
            const QStringList told = m_told.take();
            const StockRow now = stored(id);
            if (told == QStringList{u"changed"_s}) {
                // Deduction first: 10 − 2 = 8, and the refused correction logged nothing.
                QCOMPARE(now.quantity, 8.0);
                QCOMPARE(logRows(), 0);
            } else {
                QCOMPARE(told, QStringList{u"saved"_s});
                // Correction first: the deduction lands on the corrected 30, leaving 28, worth 28
                // × 20 = 560.
                QCOMPARE(now.quantity, 28.0);
                QCOMPARE(now.value, Money::fromYuan(560));
                QCOMPARE(logRows(), 2);
            }
        });
}

void TestStockCorrection::twoCorrectionsOfOneRow()
{
    qint64 id = 0;
    StockRow shown;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear();
            id = addRow(10, Money::fromYuan(20));
            shown = stored(id);
        },
        [&](Database &d) {
            m_told.add(textOf(StockCorrection(d).save(shown, recounted(u"30"_s, u"600"_s), Manager).outcome));
        },
        [&](Database &d) {
            m_told.add(textOf(StockCorrection(d).save(shown, recounted(u"40"_s, u"800"_s), Manager).outcome));
        },
        [&](qint64) {
            // Both editors read the same row: one saves, the other is told to correct again.
            QCOMPARE(m_told.take(), (QStringList{u"changed"_s, u"saved"_s}));
            const double q = stored(id).quantity;
            // Either correction may win; the single after image in the log must match the stored
            // quantity.
            QVERIFY2(q == 30.0 || q == 40.0, qPrintable(QString::number(q)));
            QCOMPARE(logRows(), 2);
            const auto after = db().rows(u"select 存货数量 from 库存修改表 where 状态 = '修改后'"_s);
            QCOMPARE(int(after.size()), 1);
            QCOMPARE(after[0].value(0).toDouble(), q);
        });
}

void TestStockCorrection::twoDeletesOfOneRow()
{
    qint64 id = 0;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear();
            id = addRow(10, Money::fromYuan(20));
        },
        [&](Database &d) {
            const auto r = StockCorrection(d).remove(id, Manager);
            // A null refusal is recorded as deleted, so the verdict can compare outcome texts
            // alone.
            m_told.add(r ? r->text : u"deleted"_s);
        },
        [&](Database &d) {
            const auto r = StockCorrection(d).remove(id, Manager);
            m_told.add(r ? r->text : u"deleted"_s);
        },
        [&](qint64) {
            // Only one delete can succeed; the other must be told the row is gone, and the row
            // must not remain.
            QCOMPARE(m_told.take(), (QStringList{u"deleted"_s, u"该库存记录已被其他工作站删除！"_s}));
            QVERIFY(!StockLedger(db()).row(id));
        });
}

LUNET_DB_CORE_TEST_MAIN(TestStockCorrection)
#include "tst_stockcorrection.moc"
