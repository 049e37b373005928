/*
 * Tests the StockMoves commands: transfers between warehouses, goods issued, the removal of log
 * rows and the quantity text. Each test function gets a new schema fixture from init. Stock rows
 * are inserted directly with addRow. The test runs a command and reads the outcome back through
 * StockLedger and plain SQL. Refusal cases snapshot the stock, transfer and issue tables before
 * the command and require them unchanged afterwards. The fault cases hand the command to
 * failAtEveryStatement. The two-workstation cases hand a setup, two commands and a check to
 * raceAtEveryStatement, and m_told collects what each command reported so the check can compare
 * the outcomes.
 */
#include "DbFixture.h"
#include "FaultInjection.h"
#include "Race.h"
#include "StockLedger.h"
#include "StockMoves.h"
#include "TestData.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Every command in this file is given Today as its date; new target rows and log rows must carry
// it.
const QDate Today(2026, 12, 16);
// Seeded rows carry InDate, which differs from Today, so a test can tell whether a new row copied
// the source's in-date or took the command's date.
const QDate InDate(2026, 12, 1);

// Maps the refusal focus to lowercase text so the data-driven rows can state the expected focus as
// a plain string column; any value outside the listed enumerators yields an empty string and fails
// the comparison.
QString fieldName(StockMoves::Field f)
{
    using F = StockMoves::Field;
    switch (f) {
    case F::None:
        return u"none"_s;
    case F::Target:
        return u"target"_s;
    case F::Quantity:
        return u"quantity"_s;
    case F::Handler:
        return u"handler"_s;
    case F::Row:
        return u"row"_s;
    }
    return {};
}

} // namespace

// Transfers and goods issued: one command each, checked against the row as stored when it runs,
// the stock change and its log row written together.
class TestStockMoves : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Builds a fresh schema per test function and data row, so row IDs, log rows and prepared
    // statements never carry over; 一号库 and 二号库 become known warehouses, which the "no such
    // warehouse" row relies on by naming 三号库, while 前台 is never inserted here and the tests still
    // expect transfers to it to succeed.
    void init();
    void cleanup();

    void transferToTheFrontDeskLogsIt();
    void transferOfEverythingLeavesAnEmptyRow();
    void transferRefusals_data();
    void transferRefusals();
    void transferFailingAtEveryStatement();
    void issueTakesValueAtCost_data();
    void issueTakesValueAtCost();
    void issueRefusals_data();
    void issueRefusals();
    void issueFailingAtEveryStatement();
    void logDeletesLeaveTheStock();
    void movementsKeepTheirStatementsPrepared_data();
    void movementsKeepTheirStatementsPrepared();
    void quantityText_data();
    void quantityText();

    void transferVersusIssueNeverGoesBelowZero();
    void twoTransfersOfOneRow();

private:
    Database &db() { return m_fx->db(); }
    // Resets between race rounds: drops what the previous round's commands reported and empties
    // the three tables the commands write.
    void clear();
    // Always inserts 牛肉 of type 冻品 in 公斤 with purchase ID 7 and the InDate, returning the new ID;
    // cost and value go in as text so the stored values must be read back through Money.
    qint64 addRow(const QString &warehouse, double quantity, const QString &cost, const QString &value);
    // Dereferences the ledger's result unchecked, so callers only use it for rows that must still
    // exist.
    StockRow stock(qint64 id) { return *StockLedger(db()).row(id); }
    // The three tables any transfer or issue can touch; equal snapshots mean the command wrote
    // nothing.
    QStringList snapshot() { return TestData::tableSnapshot(db(), {u"库存表"_s, u"调拨表"_s, u"出库表"_s}); }

    std::unique_ptr<DbFixture> m_fx;
    // Collects the text each racing command reported, in the order they finished.
    RaceTexts m_told;
};

void TestStockMoves::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    db().exec(u"insert into 库房 (库房名) values ('一号库')"_s);
    db().exec(u"insert into 库房 (库房名) values ('二号库')"_s);
}

void TestStockMoves::cleanup()
{
    m_fx.reset();
}

void TestStockMoves::clear()
{
    m_told.take();
    for (const QString &t : {u"库存表"_s, u"调拨表"_s, u"出库表"_s})
        db().exec(u"delete from "_s + t);
}

qint64 TestStockMoves::addRow(const QString &warehouse, double quantity, const QString &cost, const QString &value)
{
    return db()
        .scalar(
            u"insert into 库存表 (货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值, 入库时间, 进货ID) "
            u"values ('牛肉', '冻品', ?, '公斤', ?, ?, ?, ?, 7) returning ID"_s,
            {warehouse, quantity, cost, value, InDate})
        .toLongLong();
}

// The source holds 10 at 3.2 (value 32); moving 2.5 leaves 7.5 and 32 − 2.5 × 3.2 = 24, while the
// new row gets 2.5 × 3.2 = 8.
void TestStockMoves::transferToTheFrontDeskLogsIt()
{
    const qint64 row = addRow(u"一号库"_s, 10, u"3.2"_s, u"32"_s);
    // The target is passed with surrounding blanks; the stored warehouse is expected trimmed.
    const auto r = StockMoves(db()).transfer({row, u" 前台 "_s, u"2.5"_s, u"老张"_s}, Today);
    QVERIFY(!r.refusal);
    QCOMPARE(stock(row).quantity, 7.5);
    QCOMPARE(stock(row).value.toSqlText(), u"24.0000"_s);
    const StockRow target = stock(r.movement.targetId);
    QCOMPARE(target.warehouse, u"前台"_s);
    QCOMPARE(target.quantity, 2.5);
    QCOMPARE(target.unitCost.toSqlText(), u"3.2000"_s);
    QCOMPARE(target.value.toSqlText(), u"8.0000"_s);
    // The new row takes the command's date rather than the source's InDate, but keeps the source's
    // purchase ID.
    QCOMPARE(target.inDate, Today);
    QCOMPARE(target.purchaseId, 7);

    // The log row copies goods, type and unit from the source and records both warehouses, the
    // moved quantity, the unit cost, the moved value and the command's date.
    const auto log = db().rows(
        u"select 货名, 货品类型, 存货单位, 存货库房, 调入库房, 存货数量, 进货单价, 总价值, 入库时间 from 调拨表"_s);
    QCOMPARE(int(log.size()), 1);
    QCOMPARE(log[0].value(0).toString(), u"牛肉"_s);
    QCOMPARE(log[0].value(1).toString(), u"冻品"_s);
    QCOMPARE(log[0].value(2).toString(), u"公斤"_s);
    QCOMPARE(log[0].value(3).toString(), u"一号库"_s);
    QCOMPARE(log[0].value(4).toString(), u"前台"_s);
    QCOMPARE(log[0].value(5).toDouble(), 2.5);
    QCOMPARE(Money::fromVariant(log[0].value(6)).toSqlText(), u"3.2000"_s);
    QCOMPARE(Money::fromVariant(log[0].value(7)).toSqlText(), u"8.0000"_s);
    QCOMPARE(log[0].value(8).toDate(), Today);

    // The same goods at the same cost fill the row the first transfer made.
    QVERIFY(!StockMoves(db()).transfer({row, u"前台"_s, u"1"_s, u"老张"_s}, Today).refusal);
    // 2.5 already there plus 1 gives 3.5, and the row count stays at two: no second front-desk row
    // appears.
    QCOMPARE(stock(r.movement.targetId).quantity, 3.5);
    QCOMPARE(db().scalar(u"select count(*) from 库存表"_s).toInt(), 2);
    QCOMPARE(db().scalar(u"select count(*) from 调拨表"_s).toInt(), 2);
}

// Moving all 5 units keeps the source row, at quantity 0 with a zero Money value, rather than
// deleting it.
void TestStockMoves::transferOfEverythingLeavesAnEmptyRow()
{
    const qint64 row = addRow(u"一号库"_s, 5, u"3.2"_s, u"16"_s);
    QVERIFY(!StockMoves(db()).transfer({row, u"二号库"_s, u"5"_s, u"老张"_s}, Today).refusal);
    QCOMPARE(stock(row).quantity, 0.0);
    QCOMPARE(stock(row).value, Money());
}

void TestStockMoves::transferRefusals_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("change"); // by another workstation before the command runs
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Each row names one missing or bad input, the expected message, and the field that should
    // take the focus.
    QTest::newRow("no target") << u" "_s << u"1"_s << u"老张"_s << true << QString() << u"请您选择货品要调往的部门！"_s
                               << u"target"_s;
    QTest::newRow("no quantity") << u"前台"_s << QString() << u"老张"_s << true << QString()
                                 << u"请您选择要调拨的数量！"_s << u"quantity"_s;
    QTest::newRow("no handler") << u"前台"_s << u"1"_s << u" "_s << true << QString() << u"请您填写经手人！"_s
                                << u"handler"_s;
    QTest::newRow("nothing ticked") << u"前台"_s << u"1"_s << u"老张"_s << false << QString()
                                    << u"请您选择要调拨的商品！"_s << u"row"_s;
    // A quantity of exactly 0 gets its own message, apart from the message for text that is not a
    // number.
    QTest::newRow("quantity 0") << u"前台"_s << u"0"_s << u"老张"_s << true << QString() << u"数量必须大于0！"_s
                                << u"quantity"_s;
    // "1..2" does not parse as a number, so the range message is shown and the quantity field
    // takes the focus.
    QTest::newRow("quantity no number") << u"前台"_s << u"1..2"_s << u"老张"_s << true << QString()
                                        << u"您输入的数量有误！数量应大于0且小于10000000000，请您重新输入！"_s
                                        << u"quantity"_s;
    QTest::newRow("no such warehouse") << u"三号库"_s << u"1"_s << u"老张"_s << true << QString()
                                       << u"您选择的库房不存在，请您重新选择！"_s << u"target"_s;
    QTest::newRow("same warehouse") << u"一号库"_s << u"1"_s << u"老张"_s << true << QString()
                                    << u"您所要调拨的商品已经在一号库里，无须调拨！"_s << u"target"_s;
    // The source holds 10; asking for 10.5 is refused, and the message shows the stored quantity
    // without decimals.
    QTest::newRow("more than stored") << u"前台"_s << u"10.5"_s << u"老张"_s << true << QString()
                                      << u"库存数量为10,无法调拨您需要的数量！"_s << u"quantity"_s;
    // The figure and the check are the stored ones, not what the list showed.
    QTest::newRow("sold meanwhile") << u"前台"_s << u"8"_s << u"老张"_s << true << u"update 库存表 set 存货数量 = 7.5"_s
                                    << u"库存数量为7.5,无法调拨您需要的数量！"_s << u"quantity"_s;
    // With the row gone there is nothing to compare, so the focus goes back to the row choice.
    QTest::newRow("deleted meanwhile") << u"前台"_s << u"1"_s << u"老张"_s << true << u"delete from 库存表"_s
                                       << u"该库存记录已被其他工作站删除！"_s << u"row"_s;
}

void TestStockMoves::transferRefusals()
{
    QFETCH(QString, target);
    QFETCH(QString, quantity);
    QFETCH(QString, handler);
    QFETCH(bool, ticked);
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    // Each case starts from 10 at 3.2 in 一号库; a non-empty change is then run as though another
    // workstation made it after the list was read.
    const qint64 row = addRow(u"一号库"_s, 10, u"3.2"_s, u"32"_s);
    if (!change.isEmpty())
        db().exec(change);
    const QStringList before = snapshot();
    // An unticked row is passed as ID 0, which the command treats as no row chosen.
    const auto r = StockMoves(db()).transfer({ticked ? row : 0, target, quantity, handler}, Today);
    QVERIFY(r.refusal);
    QCOMPARE(r.refusal->message.text, message);
    QCOMPARE(fieldName(r.refusal->focus), focus);
    // A refusal must leave the stock and both logs exactly as they were.
    QCOMPARE(snapshot(), before);
}

// The helper receives the command and the snapshot function; when it returns, the checks below
// expect exactly one transfer of 4 to have landed: 10 − 4 = 6 left and a single log row.
void TestStockMoves::transferFailingAtEveryStatement()
{
    const qint64 row = addRow(u"一号库"_s, 10, u"3.2"_s, u"32"_s);
    failAtEveryStatement(
        db(),
        [&] {
            StockMoves(db()).transfer({row, u"二号库"_s, u"4"_s, u"老张"_s}, Today);
        },
        [&] { return snapshot(); });
    // Once the helper has reported a failure, the final checks would only repeat it.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(stock(row).quantity, 6.0);
    QCOMPARE(db().scalar(u"select count(*) from 调拨表"_s).toInt(), 1);
}

void TestStockMoves::issueTakesValueAtCost_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("issued");
    QTest::addColumn<double>("left");
    // One figure serves for both: the value written to the issue log must equal what the row's
    // value dropped by.
    QTest::addColumn<QString>("logged"); // the value, and what the row loses
    // 2.5 × 4 = 10 logged, leaving 7.5 worth 30.
    QTest::newRow("2.5 of 10 at 4") << 10.0 << u"4"_s << u"2.5"_s << 7.5 << u"10.0000"_s;
    QTest::newRow("all of it") << 10.0 << u"4"_s << u"10"_s << 0.0 << u"40.0000"_s;
    // 1.5 x 3.33 is 4.995, held as 4.9949999 in single precision: the log and the row say 4.99.
    QTest::newRow("single precision below the half") << 10.0 << u"3.33"_s << u"1.5"_s << 8.5 << u"4.9900"_s;
    // 0.3333 × 10 = 3.333, kept to two decimals as 3.33; 1 − 0.3333 leaves 0.6667.
    QTest::newRow("four-decimal quantity") << 1.0 << u"10"_s << u"0.3333"_s << 0.6667 << u"3.3300"_s;
}

void TestStockMoves::issueTakesValueAtCost()
{
    QFETCH(double, quantity);
    QFETCH(QString, cost);
    QFETCH(QString, issued);
    QFETCH(double, left);
    QFETCH(QString, logged);
    // The row's starting value is cost × quantity computed with Money, so row and expected figures
    // use the same rounding.
    const Money costOf = *Money::parse(cost);
    const Money value = costOf.times(quantity);
    const qint64 row = addRow(u"前台"_s, quantity, cost, value.toSqlText());
    // An issue has no target, so that field is an empty QString; the handler's blanks are expected
    // trimmed in the log.
    const auto r = StockMoves(db()).issue({row, QString(), issued, u" 厨师长 "_s}, Today);
    QVERIFY(!r.refusal);
    QCOMPARE(stock(row).quantity, left);
    // The logged value and the row's loss are compared as one figure, so the two can never drift
    // apart by rounding.
    QCOMPARE((value - stock(row).value).toSqlText(), logged);
    const auto log = db().rows(
        u"select 货品名称, 货品类型, 出货库房, 出货单位, 出货数量, 进货单价, 总价值, 出货时间, 经手人 from 出库表"_s);
    QCOMPARE(int(log.size()), 1);
    QCOMPARE(log[0].value(0).toString(), u"牛肉"_s);
    QCOMPARE(log[0].value(1).toString(), u"冻品"_s);
    QCOMPARE(log[0].value(2).toString(), u"前台"_s);
    QCOMPARE(log[0].value(3).toString(), u"公斤"_s);
    // The log quantity is what was asked, parsed as a double, not the row's remaining quantity.
    QCOMPARE(log[0].value(4).toDouble(), issued.toDouble());
    QCOMPARE(Money::fromVariant(log[0].value(5)), costOf);
    QCOMPARE(Money::fromVariant(log[0].value(6)).toSqlText(), logged);
    QCOMPARE(log[0].value(7).toDate(), Today);
    QCOMPARE(log[0].value(8).toString(), u"厨师长"_s);
}

// Issue refusals carry no focus column; only the message text and the unchanged tables are
// checked.
void TestStockMoves::issueRefusals_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("no quantity") << u" "_s << u"老张"_s << true << QString() << u"请您选择出货数量！"_s;
    QTest::newRow("no handler") << u"1"_s << QString() << true << QString() << u"请您填写经手人！"_s;
    QTest::newRow("nothing ticked") << u"1"_s << u"老张"_s << false << QString() << u"请您选择要出的商品！"_s;
    // "0.0" counts as zero just as "0" does for transfers.
    QTest::newRow("quantity 0") << u"0.0"_s << u"老张"_s << true << QString() << u"数量必须大于0！"_s;
    // The row holds 2.5 at 4, so asking for 3 is refused and the message quotes 2.5.
    QTest::newRow("more than stored") << u"3"_s << u"老张"_s << true << QString()
                                      << u"库存数量为2.5,无法调出您需要的数量！"_s;
    // The change lowers the stored quantity to 1.25 after seeding, so a request of 2 is refused
    // against 1.25, not the 2.5 seeded.
    QTest::newRow("issued meanwhile") << u"2"_s << u"老张"_s << true << u"update 库存表 set 存货数量 = 1.25"_s
                                      << u"库存数量为1.25,无法调出您需要的数量！"_s;
    QTest::newRow("deleted meanwhile") << u"1"_s << u"老张"_s << true << u"delete from 库存表"_s
                                       << u"该库存记录已被其他工作站删除！"_s;
}

void TestStockMoves::issueRefusals()
{
    QFETCH(QString, quantity);
    QFETCH(QString, handler);
    QFETCH(bool, ticked);
    QFETCH(QString, change);
    QFETCH(QString, message);
    // 2.5 at 4 is worth 10, matching the figure the "more than stored" message quotes.
    const qint64 row = addRow(u"一号库"_s, 2.5, u"4"_s, u"10"_s);
    if (!change.isEmpty())
        db().exec(change);
    const QStringList before = snapshot();
    const auto r = StockMoves(db()).issue({ticked ? row : 0, QString(), quantity, handler}, Today);
    QVERIFY(r.refusal);
    QCOMPARE(r.refusal->message.text, message);
    QCOMPARE(snapshot(), before);
}

void TestStockMoves::issueFailingAtEveryStatement()
{
    // After the helper returns exactly one issue of 2.5 must have landed: 10 − 2.5 = 7.5 and one
    // issue log row.
    const qint64 row = addRow(u"一号库"_s, 10, u"4"_s, u"40"_s);
    failAtEveryStatement(
        db(),
        [&] {
            StockMoves(db()).issue({row, QString(), u"2.5"_s, u"老张"_s}, Today);
        },
        [&] { return snapshot(); });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(stock(row).quantity, 7.5);
    QCOMPARE(db().scalar(u"select count(*) from 出库表"_s).toInt(), 1);
}

void TestStockMoves::movementsKeepTheirStatementsPrepared_data()
{
    QTest::addColumn<bool>("transfer");
    QTest::newRow("transfer") << true;
    QTest::newRow("issue") << false;
}

// A workstation moves stock all day on one connection: once each statement has run, the next
// movements send no prepares (on the server each would be a round trip of its own).
void TestStockMoves::movementsKeepTheirStatementsPrepared()
{
    // Runs the same checks once for transfers and once for issues.
    QFETCH(bool, transfer);
    const qint64 row = addRow(u"一号库"_s, 100, u"3.2"_s, u"320"_s);
    // Each call builds a new StockMoves, so any reuse of prepared statements has to come from the
    // shared Database connection, not from the StockMoves object.
    const auto move = [&] {
        StockMoves moves(db());
        const StockMoves::Request r{row, transfer ? u"二号库"_s : QString(), u"2.5"_s, u"老张"_s};
        QVERIFY(!(transfer ? moves.transfer(r, Today) : moves.issue(r, Today)).refusal);
    };
    // The first transfer makes the row in the target, the second adds to it.
    move();
    // Two warm-up moves: for a transfer the first inserts the target row and the second updates
    // it, so both paths have prepared their statements before the count is taken.
    move();
    const qint64 prepared = db().prepareCount();
    move();
    move();
    QCOMPARE(db().prepareCount(), prepared);
    // Four moves of 2.5 from 100 leave 90.
    QCOMPARE(stock(row).quantity, 90.0);
}

// Removing a log row only removes history: the stock table stays as the moves left it, and
// removing the same ID again returns false.
void TestStockMoves::logDeletesLeaveTheStock()
{
    const qint64 row = addRow(u"一号库"_s, 10, u"4"_s, u"40"_s);
    QVERIFY(!StockMoves(db()).transfer({row, u"前台"_s, u"2"_s, u"老张"_s}, Today).refusal);
    QVERIFY(!StockMoves(db()).issue({row, QString(), u"3"_s, u"老张"_s}, Today).refusal);
    const QStringList stockBefore = TestData::tableSnapshot(db(), {u"库存表"_s});
    const qint64 transferLog = db().scalar(u"select ID from 调拨表"_s).toLongLong();
    const qint64 issueLog = db().scalar(u"select ID from 出库表"_s).toLongLong();
    StockMoves moves(db());
    QVERIFY(moves.removeTransferLog(transferLog));
    QVERIFY(!moves.removeTransferLog(transferLog));
    QVERIFY(moves.removeIssueLog(issueLog));
    QVERIFY(!moves.removeIssueLog(issueLog));
    QCOMPARE(TestData::tableSnapshot(db(), {u"库存表"_s}), stockBefore);
}

void TestStockMoves::quantityText_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 10.0 << u"10"_s;
    QTest::newRow("half") << 2.5 << u"2.5"_s;
    // In double arithmetic 0.1 + 0.2 is slightly above 0.3; the text must still read 0.3.
    QTest::newRow("sum held inexactly") << 0.1 + 0.2 << u"0.3"_s;
    // A negative quantity keeps its sign and its two decimals.
    QTest::newRow("negative") << -1.25 << u"-1.25"_s;
}

void TestStockMoves::quantityText()
{
    QFETCH(double, quantity);
    QFETCH(QString, text);
    QCOMPARE(StockMoves::quantityText(quantity), text);
}

// ---- Two workstations --------------------------------------------------------------------------

void TestStockMoves::transferVersusIssueNeverGoesBelowZero()
{
    qint64 row = 0;
    // Each round the setup clears the tables and seeds 10 at 4; each command runs on its own
    // connection, and the last callback checks the result. Both commands ask for 6, and 6 + 6
    // exceeds 10, so exactly one may succeed.
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear();
            row = addRow(u"一号库"_s, 10, u"4"_s, u"40"_s);
        },
        [&](Database &d) {
            const auto r = StockMoves(d).transfer({row, u"前台"_s, u"6"_s, u"老张"_s}, Today);
            m_told.add(r.refusal ? r.refusal->message.text : u"transferred"_s);
        },
        [&](Database &d) {
            const auto r = StockMoves(d).issue({row, QString(), u"6"_s, u"小李"_s}, Today);
            m_told.add(r.refusal ? r.refusal->message.text : u"issued"_s);
        },
        [&](qint64) {
            const QStringList told = m_told.take();
            // Whichever lands first takes six; the other finds four left.
            QVERIFY2(told == (QStringList{u"issued"_s, u"库存数量为4,无法调拨您需要的数量！"_s})
                         || told == (QStringList{u"transferred"_s, u"库存数量为4,无法调出您需要的数量！"_s}),
                     qPrintable(told.join(u',')));
            // Whichever won, 10 − 6 = 4 remain, worth 4 × 4 = 16.
            QCOMPARE(stock(row).quantity, 4.0);
            QCOMPARE(stock(row).value, Money::fromYuan(16));
            const int transfers = db().scalar(u"select count(*) from 调拨表"_s).toInt();
            const int issues = db().scalar(u"select count(*) from 出库表"_s).toInt();
            QCOMPARE(transfers + issues, 1);
            // A front-desk row exists only when the transfer was the one that succeeded.
            QCOMPARE(db().scalar(u"select count(*) from 库存表 where 存货库房 = '前台'"_s).toInt(), transfers);
        });
}

// Two transfers of 3 from 10 both fit, so both must succeed. They leave 4 in the source and a
// single 二号库 row holding 6: the later transfer adds to the row the earlier one made instead of
// inserting a second row.
void TestStockMoves::twoTransfersOfOneRow()
{
    qint64 row = 0;
    auto move = [&](Database &d) {
        const auto r = StockMoves(d).transfer({row, u"二号库"_s, u"3"_s, u"老张"_s}, Today);
        m_told.add(r.refusal ? r.refusal->message.text : u"transferred"_s);
    };
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear();
            row = addRow(u"一号库"_s, 10, u"4"_s, u"40"_s);
        },
        move, move,
        [&](qint64) {
            QCOMPARE(m_told.take(), (QStringList{u"transferred"_s, u"transferred"_s}));
            QCOMPARE(stock(row).quantity, 4.0);
            QCOMPARE(db().scalar(u"select count(*) from 库存表 where 存货库房 = '二号库'"_s).toInt(), 1);
            QCOMPARE(db().scalar(u"select 存货数量 from 库存表 where 存货库房 = '二号库'"_s).toDouble(), 6.0);
            QCOMPARE(db().scalar(u"select count(*) from 调拨表"_s).toInt(), 2);
        });
}

LUNET_DB_CORE_TEST_MAIN(TestStockMoves)
#include "tst_stockmoves.moc"
