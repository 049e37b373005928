/*
 * Tests that CheckoutBill::load builds a table's bill from a schema-backed database fixture and an
 * ini file in a temporary directory. init seeds the data for each test. It adds three dishes, with
 * 002 marked never discounted, and one minimum-consumption rule with two slots. It adds table A1,
 * holding bill B1 and the rule's id, and table A2 with neither. Bill B1 gets five lines, one of
 * them for dish 009, which the dish table lacks, and there is one voucher category stored with
 * padding spaces. Each test writes its settings to the ini before calling load, and cleanup drops
 * the fixture and the directory so the next test starts from fresh data.
 */
#include "CheckoutBill.h"
#include "DbFixture.h"
#include "IniIo.h"
#include "SettingsKeys.h"
#include "TestData.h"

#include <QtTest>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

// What checkout opens with: the table's bill, its lines with their discount flags, the minimum
// consumption at the time of opening, the voucher rights and the settings the totals need.
class TestCheckoutBill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void loadsTheTablesBill();
    void minimumAtTheTime_data();
    void minimumAtTheTime();
    void settingsDriveTheTotals();
    void missingSettingsUseTheirDefaults();
    void tableWithoutBill();

private:
    // Valid only between init and cleanup, since it forwards to the fixture that init makes and
    // cleanup destroys.
    Database &db() { return m_fx->db(); }
    void writeIni(const QString &section, const QString &key, const QString &value);
    std::unique_ptr<DbFixture> m_fx;
    std::unique_ptr<QTemporaryDir> m_dir;
    TIniIo m_ini;
};

void TestCheckoutBill::init()
{
    // A new fixture for each test, so rows written by one test never reach the next.
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    m_dir = std::make_unique<QTemporaryDir>();
    // The ini lies inside the temporary directory, so removing the directory in cleanup removes
    // the file too.
    m_ini.setIniFilePath(m_dir->filePath(u"collocate.ini"_s));
    // Created empty so that a test which writes no setting still loads, and
    // missingSettingsUseTheirDefaults sees every default.
    TIniIo::createEmpty(m_ini.IniFilePath());

    TestData::addDishes(db(),
                        {{u"001"_s, u"宫保鸡丁"_s, u"GBJD"_s, 28, u"份"_s, u"热菜"_s, u"川菜"_s},
                         {u"002"_s, u"啤酒"_s, u"PJ"_s, 8, u"瓶"_s, u"酒水"_s, u"啤酒"_s},
                         {u"003"_s, u"拍黄瓜"_s, u"PHG"_s, 12, u"份"_s, u"凉菜"_s, u"凉菜"_s}});
    // Dish 002 becomes never discounted; loadsTheTablesBill expects both of its lines marked 不打折
    // and keeps them out of the 0.9 factor.
    db().exec(u"update 菜品 set 不打折 = ? where 菜品编号 = '002'"_s, {true});
    // One rule with two enabled slots, 11:00–14:00 at 100 and 10:00–15:00 at 150; minimumAtTheTime
    // expects 150 from 12:30 through 14:00 and nothing at 15:00.
    db().exec(u"insert into 最低消费设置 (name, a, a_b, a_e, a_m, c, c_b, c_e, c_m) "
              "values ('午市', ?, '11:00:00', '14:00:00', ?, ?, '10:00:00', '15:00:00', ?)"_s,
              {true, Money::fromYuan(100).toVariant(), true, Money::fromYuan(150).toVariant()});
    // The rule id is read back rather than assumed and stored in A1's id column, which load
    // reports as ruleId.
    const int rule = db().scalar(u"select id from 最低消费设置 where name = '午市'"_s).toInt();
    db().exec(u"insert into 台位信息 (名称, 位置, 状态, 单号, 座位数, id) values ('A1', '大厅', '占用', 'B1', 4, ?)"_s,
              {rule});
    // A2 has no bill number and rule 0, the case tableWithoutBill checks.
    db().exec(u"insert into 台位信息 (名称, 位置, 状态, 单号, 座位数, id) values ('A2', '包间', '空闲', '', 4, 0)"_s);
    db().exec(u"insert into 消费单 (单号, 营业日期, 点菜时间, 台位编号, 人数, 开单服务员, 开单标识) "
              "values ('B1', '2026-03-14', '12:05:00', 'A1', 3, '小王', 'mark-1')"_s);
    // 啤酒 twice (a merged bill), and a line of a dish that is gone.
    const QString line = u"insert into 消费菜品 (消费单号, 菜品编号, 数量, 价格) values ('B1', ?, ?, ?)"_s;
    db().exec(line, {u"002"_s, 6, Money::fromYuan(48).toVariant()});
    // Line amounts are kept as stored, so 1.5 of dish 001 is charged 42.05 and not 1.5 × 28 = 42.
    db().exec(line, {u"001"_s, 1.5, Money::parse(u"42.05"_s)->toVariant()});
    db().exec(line, {u"003"_s, 1, Money::fromYuan(12).toVariant()});
    // Dish 009 is not in the dish table; the bill shows it under its number, with no unit or
    // category, priced at its 99 line amount.
    db().exec(line, {u"009"_s, 1, Money::fromYuan(99).toVariant()});
    db().exec(line, {u"002"_s, 1, Money::fromYuan(8).toVariant()});
    // Stored with padding spaces, yet the allowed 42.1 in loadsTheTablesBill shows it still
    // matches the 热菜 line.
    db().exec(u"insert into 代金券权限 (获准类型) values (' 热菜 ')"_s);
}

void TestCheckoutBill::cleanup()
{
    m_fx.reset();
    m_dir.reset();
}

void TestCheckoutBill::writeIni(const QString &section, const QString &key, const QString &value)
{
    m_ini.WriteString(section, key, value);
}

void TestCheckoutBill::loadsTheTablesBill()
{
    // The 0.0 setting gives a tenths mask, so 42.05 shows as 42.1 and the full price 209.05 as
    // 209.1.
    writeIni(u"TAVRO"_s, u"VIRTUAL"_s, u"0.0"_s);
    const CheckoutBill bill = CheckoutBill::load(db(), m_ini, u"A1"_s, QTime(12, 30));
    QCOMPARE(bill.area, u"大厅"_s);
    QCOMPARE(bill.billNo, u"B1"_s);
    QCOMPARE(bill.token, u"mark-1"_s);
    QCOMPARE(bill.orderTime, u"12:05:00"_s);
    QCOMPARE(bill.waiter, u"小王"_s);
    QCOMPARE(bill.guests, 3);
    QCOMPARE(bill.businessDate, QDate(2026, 3, 14));

    // Each line is flattened into one pipe-joined text so the whole list is checked by a single
    // QCOMPARE.
    QStringList lines;
    for (const CheckoutModel::Line &l : bill.model.lines())
        lines << QStringList{l.name,
                             l.unitPrice.toSqlText(),
                             QString::number(l.quantity),
                             l.unit,
                             l.amount.toSqlText(),
                             l.category,
                             l.discountable ? u"打折"_s : u"不打折"_s,
                             l.ticked ? u"ticked"_s : u"-"_s}
                     .join(u'|');
    // By big category, the gone dish first under its number, charged at its line amount. Two lines
    // of one dish come in the order the engine returns them.
    std::sort(lines.begin() + 3, lines.end(), std::greater<>());
    // Only the last two entries, both dish 002, are sorted descending, so the 6-bottle line comes
    // first whatever order the engine returned.
    QCOMPARE(lines,
             (QStringList{u"009|99.0000|1||99.0000||打折|-"_s, u"拍黄瓜|12.0000|1|份|12.0000|凉菜|打折|-"_s,
                          u"宫保鸡丁|28.0000|1.5|份|42.0500|热菜|打折|-"_s, u"啤酒|8.0000|6|瓶|48.0000|酒水|不打折|-"_s,
                          u"啤酒|8.0000|1|瓶|8.0000|酒水|不打折|-"_s}));
    const auto &f = bill.model.figures();
    QCOMPARE(f.fullPriceText, u"209.1"_s); // 99 + 12 + 42.1 + 48 + 8
    // At 12:30 the 150 slot applies, but the 209.1 spent is above it, so the total stays the full
    // price.
    QCOMPARE(f.minimumText, u"150"_s);
    QCOMPARE(f.totalText, u"209.1"_s);

    CheckoutModel m = bill.model;
    // With vouchers on, only the 热菜 line, 42.05 shown as 42.1, may be paid by voucher.
    m.setVouchersUsed(true);
    QCOMPARE(m.figures().allowedText, u"42.1"_s);
    // The first call turns the vouchers off and returns to full price; the second enters discount
    // at the default rate 9, as discountWhileVouchersAreUsed also shows.
    m.selectDiscount(false);
    m.selectDiscount(false);
    QCOMPARE(m.figures().discountedText, u"193.8"_s); // (99 + 12 + 42.1) × 0.9 + 56
}

void TestCheckoutBill::minimumAtTheTime_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QString>("minimum");
    QTest::newRow("12:30, the last slot wins") << QTime(12, 30) << u"150"_s;
    QTest::newRow("14:00") << QTime(14, 0) << u"150"_s;
    // At 15:00 no slot applies, so the end time of the 10:00–15:00 slot is not counted as inside
    // it.
    QTest::newRow("15:00") << QTime(15, 0) << u"0"_s;
}

void TestCheckoutBill::minimumAtTheTime()
{
    QFETCH(QTime, now);
    QFETCH(QString, minimum);
    // No ini setting is written here, so the minimum shows through the whole-yuan default mask.
    QCOMPARE(CheckoutBill::load(db(), m_ini, u"A1"_s, now).model.figures().minimumText, minimum);
}

void TestCheckoutBill::settingsDriveTheTotals()
{
    writeIni(u"TAVRO"_s, u"VIRTUAL"_s, u"0.00"_s);
    // SERVER_F 1 offers the service charge and ticks it; with S_FLAG 0 the S_VALUE 10 is read as a
    // percentage, giving 10% of 209.05.
    writeIni(u"TAVRO"_s, u"SERVER_F"_s, u"1"_s);
    writeIni(u"TAVRO"_s, u"S_FLAG"_s, u"0"_s);
    writeIni(u"TAVRO"_s, u"S_VALUE"_s, u"10"_s);
    writeIni(u"GRADE"_s, u"BRIM"_s, u"10"_s);
    writeIni(u"GRADE"_s, u"STANDARD"_s, u"2"_s);
    // At 16:00 no minimum slot applies, so the total is the full price plus the charge: 209.05 +
    // 20.91 = 229.96.
    CheckoutModel m = CheckoutBill::load(db(), m_ini, u"A1"_s, QTime(16, 0)).model;
    QCOMPARE(m.moneyFormat(), u"0.00"_s);
    QVERIFY(m.serviceCharged());
    const auto &f = m.figures();
    QCOMPARE(f.fullPriceText, u"209.05"_s);
    QCOMPARE(f.serviceChargeText, u"20.91"_s); // 20.905
    QCOMPARE(f.totalText, u"229.96"_s);
    m.setReferrerShown(true);
    QCOMPARE(m.figures().referrerPoints, 40); // 209 / 10 × 2
}

void TestCheckoutBill::missingSettingsUseTheirDefaults()
{
    // With nothing in the ini the mask is whole yuan and no service charge is offered, so 209.05
    // shows as 209.
    const CheckoutModel m = CheckoutBill::load(db(), m_ini, u"A1"_s, QTime(16, 0)).model;
    QCOMPARE(m.moneyFormat(), u"0"_s);
    QVERIFY(!m.serviceChargeRule().offered);
    QCOMPARE(m.figures().serviceChargeText, u"0"_s);
    QCOMPARE(m.figures().fullPriceText, u"209"_s);
}

void TestCheckoutBill::tableWithoutBill()
{
    // A2 has an empty bill number and 不存在 is no table at all; both must give an empty bill with
    // rule 0 and a total of 0 rather than fail.
    for (const QString &table : {u"A2"_s, u"不存在"_s}) {
        const CheckoutBill bill = CheckoutBill::load(db(), m_ini, table, QTime(12, 30));
        QVERIFY(bill.model.lines().empty());
        QCOMPARE(bill.ruleId, 0);
        QCOMPARE(bill.model.figures().totalText, u"0"_s);
    }
}

LUNET_DB_CORE_TEST_MAIN(TestCheckoutBill)
#include "tst_checkoutbill.moc"
