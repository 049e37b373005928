/*
 * Checks the period statistics against a small restaurant history whose every figure was worked
 * out by hand, covering bills of each payment kind, credit, expenses, purchases, stock sales and
 * top-ups. Each test gets a fresh schema from the fixture in `init`, and most fill it through
 * `addHistory`, which writes rows through `addBill` and plain inserts. `figures` compares the
 * twelve figures, formatted by `textsOf`, against tables from `figures_data` and checks two sums
 * that must always hold. Further tests pin exact cents on large amounts, the effect of settling
 * credit, the period helpers, the area list and bar order, and that the figures are read only, in
 * one snapshot, failing or racing as a whole.
 */
#include "DbFixture.h"
#include "FaultInjection.h"
#include "ProfitStatistics.h"
#include "Race.h"
#include "Transaction.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A mid-month day that holds most of the history, so month and year boundaries fall on other
// dates.
const QDate Day(2026, 12, 16);

// The twelve figures as the boxes show them, Edit1..Edit12: counts whole, money with two decimals.
QStringList textsOf(const EarningFigures &f)
{
    // Money is compared as two-decimal text, so 30.125 shows as 30.13 in the expected tables.
    const auto m = [](const Money &v) { return v.format(u"0.00"_s); };
    return {QString::number(f.BillCount),
            m(f.Takings),
            QString::number(f.CreditCount),
            m(f.CreditAmount),
            m(f.Expenses),
            m(f.NetIncome),
            m(f.CashTotal),
            m(f.CardTotal),
            m(f.ChequeTotal),
            m(f.PurchasesPaid),
            m(f.StockConsumed),
            m(f.TopUps)};
}

} // namespace

// The takings, costs and net of a period, on a small history worked out by hand: every payment kind,
// credit settled and unsettled, expenses of both sources, top-ups, purchases and stock consumed by
// area; read in one snapshot and never written.
class TestProfitStatistics : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Builds a fresh fixture with the schema, so no rows leak from one test into the next.
    void init();
    void cleanup();

    void figures_data();
    void figures();
    void exactCentsOnLargeAmounts();
    void settlingCreditMovesItIntoCash();
    void onlyAnExpenseAndATopUp();
    void periodsOfTheModes_data();
    void periodsOfTheModes();
    void areaItemsInTheirOrder();
    void barsInTheirOrder();
    void readsInOneSnapshotAndNeverWrites();
    void aFailedStatementGivesNoFigures();
    void aCheckoutBetweenTheStatementsShowsWholeOrNotAtAll();

private:
    // Valid only between `init` and `cleanup`, while the fixture exists.
    Database &db() { return m_fx->db(); }
    void addHistory();
    void addBill(Database &d, const QString &number, const QDate &day, const QString &area, const QString &paid,
                 const QString &kind);

    // Owns the database for one test; reset in `cleanup`.
    std::unique_ptr<DbFixture> m_fx;
};

void TestProfitStatistics::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
}

void TestProfitStatistics::cleanup()
{
    m_fx.reset();
}

// A bill as checkout, credit and settlement leave it. `kind`: cash, card, cheque, credit (unsettled:
// nothing paid), stored (paid from stored value: nothing paid) or open (not checked out).
void TestProfitStatistics::addBill(Database &d, const QString &number, const QDate &day, const QString &area,
                                   const QString &paid, const QString &kind)
{
    // The same amount goes into the payable, discounted and paid columns; only the paid column
    // decides takings. An open bill gets no checkout time, every other kind gets one.
    d.exec(u"insert into 消费单 (单号, 营业日期, 台位区域, 应付金额, 折后金额, 实付金额, 是否挂帐, 是否刷卡, 支票结帐, "
           u"卡内扣除, 结帐时间) "
           u"values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
           {number, day, area, paid, paid, paid, kind == u"credit"_s, kind == u"card"_s, kind == u"cheque"_s,
            kind == u"stored"_s, kind == u"open"_s ? QString() : u"20:00:00"_s});
}

void TestProfitStatistics::addHistory()
{
    Database &d = db();
    // 露台 is a configured area that no bill ever uses.
    d.exec(u"insert into 台位区域设置 (区域名) values ('大厅'), ('包间'), ('露台')"_s);
    // The day: every payment kind in two areas.
    addBill(d, u"B01"_s, Day, u"大厅"_s, u"120.50"_s, u"cash"_s);
    addBill(d, u"B02"_s, Day, u"大厅"_s, u"88"_s, u"card"_s);
    addBill(d, u"B03"_s, Day, u"包间"_s, u"300"_s, u"cheque"_s);
    // Paid 0 with the credit flag: it counts as a bill and as credit, while its 256 comes from the
    // debt row.
    addBill(d, u"B04"_s, Day, u"包间"_s, u"0"_s, u"credit"_s);
    d.exec(u"insert into 挂帐信息 (消费单号, 顾客编号, 挂帐日期, 挂帐金额) values ('B04', 'C01', ?, 256)"_s, {Day});
    // Settled credit: paid in full, the flag cleared, the debt row gone.
    addBill(d, u"B05"_s, Day, u"大厅"_s, u"150"_s, u"cash"_s);
    // Stored value counts as a bill but adds nothing to takings or to any payment kind.
    addBill(d, u"B06"_s, Day, u"大厅"_s, u"0"_s, u"stored"_s);
    // Not checked out, yet still counted: the day's eight bills are B01 to B08.
    addBill(d, u"B07"_s, Day, u"包间"_s, u"0"_s, u"open"_s);
    // Rounding-off, a voucher and service charge: what counts is the amount paid.
    d.exec(u"insert into 消费单 (单号, 营业日期, 台位区域, 应付金额, 折后金额, 抹零金额, 代金券, 服务费, 实付金额) "
           u"values ('B08', ?, '大厅', 110, 100.40, 0.50, 20, 10, 99.90)"_s,
           {Day});
    // Expenses from both withdrawal sources are summed: 50 + 200 = 250.
    d.exec(u"insert into 支出入帐 (入帐编号, 支出日期, 支出金额, 提款出处) values ('E01', ?, 50, '财务提款'), "
           u"('E02', ?, 200, '钱箱提款')"_s,
           {Day, Day});
    // Only the paid part of a purchase counts: 500 of 800 and 0 of 50, so 500.
    d.exec(u"insert into 物品入库 (物品, 数量, 单价, 总金额, 已付金额, 赊欠金额, 入库日期) values "
           u"('鸡肉', 100, 8, 800, 500, 300, ?), ('啤酒', 10, 5, 50, 0, 50, ?)"_s,
           {Day, Day});
    // Stock consumed sums the amounts received per area: 45.25 for 大厅, 30.125 for 包间, 75.375 in
    // all.
    d.exec(u"insert into 前台销售 (销售日期, 货品名称, 所属区域, 销售数量, 销售单价, 实收金额) values "
           u"(?, '鸡肉', '大厅', 5.6563, 8, 45.25), (?, '鸡肉', '包间', 3.7656, 8, 30.125)"_s,
           {Day, Day});
    // The top-up amount counts (1000), the bonus (100) does not.
    d.exec(u"insert into 充值表 (会员编号, 充值日期, 充值金额, 奖励金额) values ('C01', ?, 1000, 100)"_s, {Day});

    // The month's and the year's ends.
    addBill(d, u"B09"_s, QDate(2026, 11, 30), u"大厅"_s, u"60"_s, u"cash"_s);
    d.exec(u"insert into 支出入帐 (入帐编号, 支出日期, 支出金额, 提款出处) values ('E03', ?, 10, '钱箱提款')"_s,
           {QDate(2026, 11, 30)});
    addBill(d, u"B10"_s, QDate(2026, 12, 1), u"包间"_s, u"40"_s, u"card"_s);
    d.exec(
        u"insert into 前台销售 (销售日期, 货品名称, 所属区域, 销售数量, 销售单价, 实收金额) values (?, '啤酒', '大厅', 1, 5, 5)"_s,
        {QDate(2026, 12, 1)});
    d.exec(u"insert into 充值表 (会员编号, 充值日期, 充值金额, 奖励金额) values ('C02', ?, 100, 0)"_s,
           {QDate(2026, 12, 1)});
    addBill(d, u"B11"_s, QDate(2026, 12, 31), u"大厅"_s, u"70"_s, u"cash"_s);
    d.exec(
        u"insert into 物品入库 (物品, 数量, 单价, 总金额, 已付金额, 赊欠金额, 入库日期) values ('米', 4, 5, 20, 20, 0, ?)"_s,
        {QDate(2026, 12, 31)});
    addBill(d, u"B12"_s, QDate(2027, 1, 1), u"大厅"_s, u"80"_s, u"cash"_s);
    addBill(d, u"B13"_s, QDate(2027, 1, 1), u"大厅"_s, u"0"_s, u"credit"_s);
    d.exec(u"insert into 挂帐信息 (消费单号, 顾客编号, 挂帐日期, 挂帐金额) values ('B13', 'C02', ?, 30)"_s,
           {QDate(2027, 1, 1)});
}

void TestProfitStatistics::figures_data()
{
    QTest::addColumn<QString>("area");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    // 开单数目 营业总额 挂帐数目 挂帐金额 额外支出 入帐净额 现金 刷卡 支票 购买入库 库存消耗 充值
    QTest::addColumn<QStringList>("expected");
    // Takings 120.50 + 88 + 300 + 150 + 99.90 = 758.40; net 758.40 - 250 - 75.375 + 1000 =
    // 1433.025. Purchases are shown but not subtracted.
    const QStringList dayAll{u"8"_s,      u"758.40"_s, u"1"_s,      u"256.00"_s, u"250.00"_s, u"1433.03"_s,
                             u"370.40"_s, u"88.00"_s,  u"300.00"_s, u"500.00"_s, u"75.38"_s,  u"1000.00"_s};
    // A null area, 全部 and a blank string all mean every area, so the three rows share one
    // expectation.
    QTest::newRow("the day, all areas") << QString() << Day << Day << dayAll;
    QTest::newRow("the day, 全部") << u"全部"_s << Day << Day << dayAll;
    QTest::newRow("the day, blank area") << u"  "_s << Day << Day << dayAll;
    // Bills and stock filter by area; expenses, purchases and top-ups do not: 458.40 - 250 - 45.25
    // + 1000 = 1163.15.
    QTest::newRow("the day, 大厅") << u"大厅"_s << Day << Day
                                   << QStringList{u"5"_s,      u"458.40"_s,  u"0"_s,      u"0.00"_s,
                                                  u"250.00"_s, u"1163.15"_s, u"370.40"_s, u"88.00"_s,
                                                  u"0.00"_s,   u"500.00"_s,  u"45.25"_s,  u"1000.00"_s};
    // The area is trimmed before it is matched.
    QTest::newRow("the day, 包间 typed with spaces")
        << u" 包间 "_s << Day << Day
        << QStringList{u"3"_s,    u"300.00"_s, u"1"_s,      u"256.00"_s, u"250.00"_s, u"1019.88"_s,
                       u"0.00"_s, u"0.00"_s,   u"300.00"_s, u"500.00"_s, u"30.13"_s,  u"1000.00"_s};
    // No bill or sale in the area, yet the area-free figures remain: 0 - 250 - 0 + 1000 = 750.
    QTest::newRow("the day, an area no bill carries")
        << u"露台"_s << Day << Day
        << QStringList{u"0"_s,    u"0.00"_s, u"0"_s,    u"0.00"_s,   u"250.00"_s, u"750.00"_s,
                       u"0.00"_s, u"0.00"_s, u"0.00"_s, u"500.00"_s, u"0.00"_s,   u"1000.00"_s};
    const QStringList nothing{u"0"_s,    u"0.00"_s, u"0"_s,    u"0.00"_s, u"0.00"_s, u"0.00"_s,
                              u"0.00"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s};
    QTest::newRow("a day without rows") << QString() << QDate(2026, 12, 10) << QDate(2026, 12, 10) << nothing;
    // A reversed range is not swapped; it matches nothing.
    QTest::newRow("from after to") << QString() << Day << QDate(2026, 12, 1) << nothing;
    // Day's figures plus 1 December: 9 bills, card 88 + 40, stock 75.375 + 5, top-ups 1000 + 100.
    QTest::newRow("the month so far") << QString() << QDate(2026, 12, 1) << Day
                                      << QStringList{u"9"_s,      u"798.40"_s,  u"1"_s,      u"256.00"_s,
                                                     u"250.00"_s, u"1568.03"_s, u"370.40"_s, u"128.00"_s,
                                                     u"300.00"_s, u"500.00"_s,  u"80.38"_s,  u"1100.00"_s};
    QTest::newRow("the first of the month alone")
        << QString() << QDate(2026, 12, 1) << QDate(2026, 12, 1)
        << QStringList{u"1"_s,    u"40.00"_s, u"0"_s,    u"0.00"_s, u"0.00"_s, u"135.00"_s,
                       u"0.00"_s, u"40.00"_s, u"0.00"_s, u"0.00"_s, u"5.00"_s, u"100.00"_s};
    // Net 60 - 10 = 50; the range ends on the month's last day and includes it.
    QTest::newRow("the last of a month") << QString() << QDate(2026, 11, 30) << QDate(2026, 11, 30)
                                         << QStringList{u"1"_s,     u"60.00"_s, u"0"_s,     u"0.00"_s,
                                                        u"10.00"_s, u"50.00"_s, u"60.00"_s, u"0.00"_s,
                                                        u"0.00"_s,  u"0.00"_s,  u"0.00"_s,  u"0.00"_s};
    QTest::newRow("across the month's end")
        << QString() << QDate(2026, 11, 30) << QDate(2026, 12, 1)
        << QStringList{u"2"_s,     u"100.00"_s, u"0"_s,    u"0.00"_s, u"10.00"_s, u"185.00"_s,
                       u"60.00"_s, u"40.00"_s,  u"0.00"_s, u"0.00"_s, u"5.00"_s,  u"100.00"_s};
    // The 20 of purchases on 31 December leaves the net at the takings of 70.
    QTest::newRow("the last of the year")
        << QString() << QDate(2026, 12, 31) << QDate(2026, 12, 31)
        << QStringList{u"1"_s,     u"70.00"_s, u"0"_s,    u"0.00"_s,  u"0.00"_s, u"70.00"_s,
                       u"70.00"_s, u"0.00"_s,  u"0.00"_s, u"20.00"_s, u"0.00"_s, u"0.00"_s};
    // B11, B12 and B13; only B13's debt of 30 is credit.
    QTest::newRow("across the year's end")
        << QString() << QDate(2026, 12, 31) << QDate(2027, 1, 1)
        << QStringList{u"3"_s,      u"150.00"_s, u"1"_s,    u"30.00"_s, u"0.00"_s, u"150.00"_s,
                       u"150.00"_s, u"0.00"_s,   u"0.00"_s, u"20.00"_s, u"0.00"_s, u"0.00"_s};
    QTest::newRow("new year's day, 大厅")
        << u"大厅"_s << QDate(2027, 1, 1) << QDate(2027, 1, 1)
        << QStringList{u"2"_s,     u"80.00"_s, u"1"_s,    u"30.00"_s, u"0.00"_s, u"80.00"_s,
                       u"80.00"_s, u"0.00"_s,  u"0.00"_s, u"0.00"_s,  u"0.00"_s, u"0.00"_s};
    // On New Year's Day nothing falls in 包间, and no area-free rows exist that day.
    QTest::newRow("new year's day, 包间") << u"包间"_s << QDate(2027, 1, 1) << QDate(2027, 1, 1) << nothing;
    // Takings 758.40 + 60 + 40 + 70 + 80 = 1008.40; net 1008.40 - 260 - 80.375 + 1100 = 1768.025.
    QTest::newRow("the whole history") << QString() << QDate(2026, 11, 1) << QDate(2027, 1, 31)
                                       << QStringList{u"13"_s,     u"1008.40"_s, u"2"_s,      u"286.00"_s,
                                                      u"260.00"_s, u"1768.03"_s, u"580.40"_s, u"128.00"_s,
                                                      u"300.00"_s, u"520.00"_s,  u"80.38"_s,  u"1100.00"_s};
}

void TestProfitStatistics::figures()
{
    QFETCH(QString, area);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, expected);
    addHistory();
    // The history is written first, then read once for the row's area and range.
    const EarningFigures f = ProfitStatistics(db()).earningTotal(area, from, to);
    QCOMPARE(textsOf(f), expected);
    // Every bill is cash, card, cheque or credit (which has paid nothing yet).
    QCOMPARE(f.CashTotal + f.CardTotal + f.ChequeTotal, f.Takings);
    // The identity holds exactly in Money, independent of the two-decimal text; purchases stay out
    // of it.
    QCOMPARE(f.NetIncome, f.Takings - f.Expenses - f.StockConsumed + f.TopUps);
}

void TestProfitStatistics::exactCentsOnLargeAmounts()
{
    // In single precision these amounts lose their cents.
    const QDate day(2026, 10, 5);
    // Going by the assertions below, a unit is a ten-thousandth: 9999999.99 is 99,999,999,900
    // units and the 0.0049 sale is 49.
    addBill(db(), u"L01"_s, day, u"大厅"_s, u"1234567.89"_s, u"cash"_s);
    addBill(db(), u"L02"_s, day, u"大厅"_s, u"0.01"_s, u"card"_s);
    addBill(db(), u"L03"_s, day, u"大厅"_s, u"8765432.09"_s, u"cheque"_s);
    db().exec(
        u"insert into 前台销售 (销售日期, 货品名称, 所属区域, 销售数量, 销售单价, 实收金额) values (?, '鸡肉', '大厅', 1, 0.0049, 0.0049)"_s,
        {day});
    const EarningFigures f = ProfitStatistics(db()).earningTotal(QString(), day, day);
    QCOMPARE(f.Takings, Money::fromUnits(99'999'999'900LL));
    QCOMPARE(f.CashTotal.format(u"0.00"_s), u"1234567.89"_s);
    QCOMPARE(f.CardTotal.format(u"0.00"_s), u"0.01"_s);
    QCOMPARE(f.ChequeTotal.format(u"0.00"_s), u"8765432.09"_s);
    QCOMPARE(f.StockConsumed, Money::fromUnits(49));
    QCOMPARE(f.NetIncome.format(u"0.00"_s), u"9999999.99"_s);
    // 99,999,999,900 - 49 = 99,999,999,851: the sub-cent stock amount is kept, not dropped.
    QCOMPARE(f.NetIncome, Money::fromUnits(99'999'999'851LL));
}

void TestProfitStatistics::settlingCreditMovesItIntoCash()
{
    addBill(db(), u"K01"_s, Day, u"大厅"_s, u"0"_s, u"credit"_s);
    db().exec(u"insert into 挂帐信息 (消费单号, 顾客编号, 挂帐日期, 挂帐金额) values ('K01', 'C01', ?, 66.60)"_s,
              {Day});
    // One object serves both reads, so the second call must see the later write rather than
    // earlier results.
    ProfitStatistics stats(db());
    EarningFigures f = stats.earningTotal(u"大厅"_s, Day, Day);
    QCOMPARE(f.BillCount, qint64(1));
    QCOMPARE(f.CreditCount, qint64(1));
    QCOMPARE(f.CreditAmount.format(u"0.00"_s), u"66.60"_s);
    QCOMPARE(f.Takings, Money());
    QCOMPARE(f.CashTotal, Money());
    // The settlement as it writes the bill and removes the debt: the day's takings grow.
    db().exec(u"update 消费单 set 实付金额 = 66.60, 是否挂帐 = ? where 单号 = 'K01'"_s, {false});
    db().exec(u"delete from 挂帐信息 where 消费单号 = 'K01'"_s);
    f = stats.earningTotal(u"大厅"_s, Day, Day);
    QCOMPARE(f.BillCount, qint64(1));
    QCOMPARE(f.CreditCount, qint64(0));
    QCOMPARE(f.CreditAmount, Money());
    QCOMPARE(f.Takings.format(u"0.00"_s), u"66.60"_s);
    QCOMPARE(f.CashTotal.format(u"0.00"_s), u"66.60"_s);
}

// No bills at all: net is the top-up 200 minus the expense 50, the bonus of 20 ignored.
void TestProfitStatistics::onlyAnExpenseAndATopUp()
{
    db().exec(u"insert into 支出入帐 (入帐编号, 支出日期, 支出金额, 提款出处) values ('E09', ?, 50, '财务提款')"_s,
              {Day});
    db().exec(u"insert into 充值表 (会员编号, 充值日期, 充值金额, 奖励金额) values ('C01', ?, 200, 20)"_s, {Day});
    const EarningFigures f = ProfitStatistics(db()).earningTotal(u"全部"_s, Day, Day);
    QCOMPARE(f.NetIncome.format(u"0.00"_s), u"150.00"_s);
    QCOMPARE(f.BillCount, qint64(0));
}

void TestProfitStatistics::periodsOfTheModes_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("monthFrom");
    QTest::newRow("mid-month") << Day << QDate(2026, 12, 1);
    QTest::newRow("the first of a month") << QDate(2026, 12, 1) << QDate(2026, 12, 1);
    // A leap-year February, so the month starts on the 1st and ends on the 29th.
    QTest::newRow("the last of February") << QDate(2028, 2, 29) << QDate(2028, 2, 1);
    QTest::newRow("the last of the year") << QDate(2026, 12, 31) << QDate(2026, 12, 1);
    // On the 1st, the month period equals the day period.
    QTest::newRow("new year's day") << QDate(2027, 1, 1) << QDate(2027, 1, 1);
}

void TestProfitStatistics::periodsOfTheModes()
{
    QFETCH(QDate, today);
    QFETCH(QDate, monthFrom);
    // Both periods are computed from the date passed in, without touching the database.
    const auto t = ProfitStatistics::todayPeriod(today);
    QCOMPARE(t.from, today);
    QCOMPARE(t.to, today);
    const auto m = ProfitStatistics::monthPeriod(today);
    QCOMPARE(m.from, monthFrom);
    QCOMPARE(m.to, today);
}

void TestProfitStatistics::areaItemsInTheirOrder()
{
    // With no areas configured, only 全部 is offered.
    QCOMPARE(ProfitStatistics(db()).areaItems(), QStringList{u"全部"_s});
    db().exec(u"insert into 台位区域设置 (区域名) values ('包间'), ('大厅'), ('A区')"_s);
    // The areas follow 全部 in the order they were inserted, not sorted by name.
    QCOMPARE(ProfitStatistics(db()).areaItems(), (QStringList{u"全部"_s, u"包间"_s, u"大厅"_s, u"A区"_s}));
}

void TestProfitStatistics::barsInTheirOrder()
{
    // Each field gets a distinct value, so the value check shows which field feeds which bar.
    EarningFigures f;
    f.BillCount = 3;
    f.CreditCount = 1;
    f.Expenses = Money::fromYuan(4);
    f.CashTotal = Money::fromYuan(5);
    f.CardTotal = Money::fromYuan(6);
    f.ChequeTotal = Money::fromYuan(7);
    f.PurchasesPaid = Money::fromYuan(8);
    f.StockConsumed = Money::fromYuan(9);
    f.CreditAmount = Money::fromYuan(10);
    f.Takings = Money::fromYuan(11);
    f.TopUps = Money::fromYuan(12);
    f.NetIncome = Money::fromYuan(-13);
    QStringList labels;
    QList<qint64> values;
    for (const EarningBar &b : ProfitStatistics::bars(f)) {
        labels << b.label;
        // Counts come back as whole money units: BillCount 3 yields 3 after dividing by the scale.
        values << b.value.units() / Money::Scale;
    }
    QCOMPARE(labels,
             (QStringList{u"开单数"_s, u"挂帐数"_s, u"支出额"_s, u"现金结帐"_s, u"刷卡结帐"_s, u"支票结帐"_s,
                          u"购买入库"_s, u"库存消耗"_s, u"挂帐额"_s, u"毛利"_s, u"充值"_s, u"净利"_s}));
    // 毛利 carries the takings (11) and 净利 the net (-13), so a negative net passes through
    // unchanged.
    QCOMPARE(values, (QList<qint64>{3, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, -13}));
}

void TestProfitStatistics::readsInOneSnapshotAndNeverWrites()
{
    addHistory();
    QStringList statements;
    QList<bool> inSnapshot;
    // Records every statement text and whether it ran inside a read snapshot.
    db().setStatementObserver([&](const QString &sql) {
        statements << sql;
        inSnapshot << db().inReadSnapshot();
    });
    ProfitStatistics(db()).earningTotal(u"大厅"_s, Day, Day);
    // Cleared before asserting, so the lambda stops capturing the locals.
    db().setStatementObserver({});
    QVERIFY(!statements.isEmpty());
    QVERIFY2(statements.front().startsWith(u"BEGIN"_s), qPrintable(statements.front()));
    // Index 0 is the snapshot's BEGIN; every later statement must be a select inside it.
    for (qsizetype i = 1; i < statements.size(); ++i) {
        QVERIFY2(statements[i].startsWith(u"select "_s), qPrintable(statements[i]));
        QVERIFY(inSnapshot[i]);
        // Typed values travel bound, never in the text.
        QVERIFY2(!statements[i].contains(u"大厅"_s), qPrintable(statements[i]));
    }
    // The snapshot is closed again once the figures are returned.
    QCOMPARE(db().transactionDepth(), 0);
    // Inside a write command the reads run in it; the statistic itself never opens one.
    QVERIFY(!statements.join(u' ').contains(u"insert"_s, Qt::CaseInsensitive));
    QVERIFY(!statements.join(u' ').contains(u"update"_s, Qt::CaseInsensitive));
    QVERIFY(!statements.join(u' ').contains(u"delete"_s, Qt::CaseInsensitive));
}

void TestProfitStatistics::aFailedStatementGivesNoFigures()
{
    addHistory();
    // The reference figures, read once without any injected failure.
    const EarningFigures expected = ProfitStatistics(db()).earningTotal(u"包间"_s, QDate(2026, 11, 1), Day);
    int failures = 0;
    // Each run either yields the reference figures or throws DbError, which is counted and
    // rethrown, so no partial figures ever come back.
    failAtEveryStatement(
        db(),
        [&] {
            try {
                QCOMPARE(ProfitStatistics(db()).earningTotal(u"包间"_s, QDate(2026, 11, 1), Day), expected);
            } catch (const DbError &) {
                ++failures;
                throw;
            }
        },
        [] { return 0; });
    // A failed comparison inside the lambda has already failed the test; the count would only add
    // noise.
    if (QTest::currentTestFailed())
        return;
    // The snapshot's start and each of the six reads.
    QCOMPARE(failures, 7);
}

void TestProfitStatistics::aCheckoutBetweenTheStatementsShowsWholeOrNotAtAll()
{
    addHistory();
    ProfitStatistics stats(db());
    // The figures before the checkout that later runs race against.
    const EarningFigures before = stats.earningTotal(QString(), Day, Day);
    // Another workstation checks out two tables in one command: a cash bill with its stock consumed, and
    // a bill on credit with its debt.
    const Race::Command checkout = [](Database &d) {
        runCommand(d, [&](Transaction &tx) {
            d.exec(u"insert into 消费单 (单号, 营业日期, 台位区域, 实付金额) values ('R01', ?, '大厅', 100)"_s, {Day});
            d.exec(
                u"insert into 前台销售 (销售日期, 货品名称, 所属区域, 销售数量, 销售单价, 实收金额) values (?, '牛肉', '大厅', 1, 20, 20)"_s,
                {Day});
            d.exec(
                u"insert into 消费单 (单号, 营业日期, 台位区域, 实付金额, 是否挂帐) values ('R02', ?, '包间', 0, ?)"_s,
                {Day, true});
            d.exec(u"insert into 挂帐信息 (消费单号, 顾客编号, 挂帐日期, 挂帐金额) values ('R02', 'C01', ?, 45)"_s,
                   {Day});
            tx.commit();
        });
    };
    // Removes every row of the checkout, so each run starts from the state behind `before`.
    const auto undo = [&] {
        db().exec(u"delete from 消费单 where 单号 in ('R01', 'R02')"_s);
        db().exec(u"delete from 前台销售 where 货品名称 = '牛肉'"_s);
        db().exec(u"delete from 挂帐信息 where 消费单号 = 'R02'"_s);
    };
    // Run alone first to learn what a fully visible checkout changes: two bills, 20 of stock, one
    // credit.
    checkout(db());
    const EarningFigures after = stats.earningTotal(QString(), Day, Day);
    undo();
    QCOMPARE(after.BillCount, before.BillCount + 2);
    QCOMPARE(after.StockConsumed, before.StockConsumed + Money::fromYuan(20));
    QCOMPARE(after.CreditCount, before.CreditCount + 1);

    EarningFigures seen;
    // One plain run gives the statement texts, so the loop knows how many positions the checkout
    // can take.
    const QStringList statements
        = Race::statementTextsOf(db(), [&](Database &d) { ProfitStatistics(d).earningTotal(QString(), Day, Day); });
    Race race(*m_fx);
    // `at` runs one past the last statement, letting the commit land after the whole read as well.
    for (qint64 at = 1; at <= statements.size() + 1; ++at) {
        // The checkout commits just before statement `at` of the statistic's read.
        race.run([&](Database &d) { seen = ProfitStatistics(d).earningTotal(QString(), Day, Day); }, checkout, at);
        QVERIFY2(seen == before || seen == after, qPrintable(u"let in before statement %1"_s.arg(at)));
        // Even a mixed view must keep the payment kinds summing to takings.
        QCOMPARE(seen.CashTotal + seen.CardTotal + seen.ChequeTotal, seen.Takings);
        // Once the first read has run, the commit no longer shows.
        if (at >= 3)
            QVERIFY2(seen == before, qPrintable(u"let in before statement %1"_s.arg(at)));
        // Undone after each position so the next run races against the same `before`.
        undo();
    }
}

LUNET_DB_CORE_TEST_MAIN(TestProfitStatistics)
#include "tst_profitstatistics.moc"
