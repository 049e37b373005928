/*
 * Tests the usage statistics functions against a month of bills worked out by hand. For each test
 * function, init builds a fresh schema database, inserts every Month bill and three member rows,
 * and cleanup drops it, so no insert made by one test is seen by the next. The textsOf helpers
 * flatten a Turnover, StaffPerformance or MemberConsumption into pipe-joined strings, one per row
 * plus a totals string, so each case compares one QStringList. Period travels through QTest data
 * columns, and refusal cases check statementCount to show that no statement ran. The last two
 * tests watch every select for a read snapshot and hold a write open on a second connection.
 */
#include "DbFixture.h"
#include "Transaction.h"
#include "UsageStatistics.h"

#include <QElapsedTimer>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;
using namespace UsageStatistics;

// Lets Period be stored in a QTest::addColumn column and read back with QFETCH; without it the
// data-driven tests do not compile.
Q_DECLARE_METATYPE(UsageStatistics::Period)

namespace {

// May 2024 bounds shared by most cases; both days are included, since B3 on 05-31 is counted in
// every May figure.
const QDate May1(2024, 5, 1);
const QDate May31(2024, 5, 31);

// One 消费单 row as text. Amounts stay strings until addBill parses them with Money::parse, so a row
// reads as it is written in the hand-worked table below.
struct Bill {
    QString number;
    QDate day;
    // hh:mm:ss text stored as 点菜时间; it is what the time windows of a Period are matched against.
    QString time;
    QString table;
    QString area;
    QString waiter;
    QString discounted; // 折后金额
    QString paid; // 实付金额
    QString customer;
    std::optional<double> hours; // 占用时间 in hours; none while the bill is open
};

// The month worked out by hand (May 2024):
//   A01 大厅  B1 05-01 11:30 张三 100/98 M001 1h; B2 05-02 18:00 李四 200.5/200.5 M002 1.5h;
//             B3 05-31 20:15 张三 50/0 (stored value) M001 0.5h
//   B01 包间  B4 05-10 12:00 王五 300/300 M003 (no such member) 2h5m30s
//   A02 大厅  B5 05-20 13:00 李四 open, M002
//   B02 包间  B8 05-15 09:00 丁一 open
//   outside:  B6 04-30 12:00 A01 张三 1000/1000 M001 1h; B7 06-01 12:00 A01 张三 80/80 M002 1h
const Bill Month[] = {
    {u"202405010001"_s, QDate(2024, 5, 1), u"11:30:00"_s, u"A01"_s, u"大厅"_s, u"张三"_s, u"100"_s, u"98"_s, u"M001"_s,
     1.0},
    {u"202405020001"_s, QDate(2024, 5, 2), u"18:00:00"_s, u"A01"_s, u"大厅"_s, u"李四"_s, u"200.5"_s, u"200.5"_s,
     u"M002"_s, 1.5},
    {u"202405310001"_s, QDate(2024, 5, 31), u"20:15:00"_s, u"A01"_s, u"大厅"_s, u"张三"_s, u"50"_s, u"0"_s, u"M001"_s,
     0.5},
    {u"202405100001"_s, QDate(2024, 5, 10), u"12:00:00"_s, u"B01"_s, u"包间"_s, u"王五"_s, u"300"_s, u"300"_s,
     u"M003"_s, 2.0 + 5.0 / 60 + 30.0 / 3600},
    {u"202405200001"_s, QDate(2024, 5, 20), u"13:00:00"_s, u"A02"_s, u"大厅"_s, u"李四"_s, u"0"_s, u"0"_s, u"M002"_s,
     std::nullopt},
    {u"202405150001"_s, QDate(2024, 5, 15), u"09:00:00"_s, u"B02"_s, u"包间"_s, u"丁一"_s, u"0"_s, u"0"_s, QString(),
     std::nullopt},
    {u"202404300001"_s, QDate(2024, 4, 30), u"12:00:00"_s, u"A01"_s, u"大厅"_s, u"张三"_s, u"1000"_s, u"1000"_s,
     u"M001"_s, 1.0},
    {u"202406010001"_s, QDate(2024, 6, 1), u"12:00:00"_s, u"A01"_s, u"大厅"_s, u"张三"_s, u"80"_s, u"80"_s, u"M002"_s,
     1.0},
};

// Builds a Period as the windows fill it in. The time window counts as switched on as soon as
// either box holds text, so one empty box gives a window with one invalid end. For example,
// period(May1, 05-02, "11:00:00", "") has timeWindow true, timeFrom 11:00 and timeTo invalid, and
// the expected figures show the whole day counted.
Period period(const QDate &from, const QDate &to, const QString &t1 = QString(), const QString &t2 = QString())
{
    Period p;
    p.from = from;
    p.to = to;
    p.timeWindow = !t1.isEmpty() || !t2.isEmpty();
    // QTime::fromString of an empty string gives an invalid QTime, which is how an empty box
    // reaches the statistics.
    p.timeFrom = QTime::fromString(t1, u"hh:mm:ss"_s);
    p.timeTo = QTime::fromString(t2, u"hh:mm:ss"_s);
    return p;
}

// Turnover as table|area|occupied|bills|sales, with row sales at one decimal, followed by the
// grand total at two decimals. The total is always appended, so an empty period still yields a
// one-element list.
QStringList textsOf(const Turnover &t)
{
    QStringList out;
    for (const TableRow &r : t.rows)
        out << QStringList{r.table, r.area, occupiedText(r), QString::number(r.bills), r.sales.format(u"0.0"_s)}.join(
            u'|');
    out << t.sales.format(u"0.00"_s);
    return out;
}

// Staff rows as waiter|bills|sales|commission, followed by rateText|total commission.
QStringList textsOf(const StaffPerformance &s)
{
    QStringList out;
    // r.sales is optional: a row whose sum could not be read as an amount prints "-" in place of a
    // figure.
    for (const StaffRow &r : s.rows)
        out << QStringList{r.waiter, QString::number(r.bills), r.sales ? r.sales->format(u"0.0"_s) : u"-"_s,
                           r.commission.format(u"0.00"_s)}
                   .join(u'|');
    out << s.rateText + u'|' + s.commission.format(u"0.00"_s);
    return out;
}

// Member rows as number|name|type|bills|consumption, followed by total bills|total consumption
// across the listed members.
QStringList textsOf(const MemberConsumption &m)
{
    QStringList out;
    for (const MemberRow &r : m.rows)
        out << QStringList{r.number, r.name, r.type, QString::number(r.bills), r.consumption.format(u"0.00"_s)}.join(
            u'|');
    out << QString::number(m.bills) + u'|' + m.consumption.format(u"0.00"_s);
    return out;
}

} // namespace

// The figures of table turnover, staff performance and member consumption on a month worked out by
// hand, their periods, ranges and refusals; every read in a read snapshot, none held up by a writer.
class TestUsageStatistics : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void turnover_data();
    void turnover();
    void turnoverOfAnEmptyPeriod();
    void formatDuration_data();
    void formatDuration();

    void staff_data();
    void staff();
    void staffRefusesARateThatIsNoNumber_data();
    void staffRefusesARateThatIsNoNumber();
    void staffSalesBeyondAnyAmountCountZeroForThatRowOnly();
    void commission_data();
    void commission();

    void members_data();
    void members();
    void memberRangesAreExactAtFourDecimals();
    void memberRefusesABoxThatIsNoNumber_data();
    void memberRefusesABoxThatIsNoNumber();

    void periodTexts_data();
    void periodTexts();

    void everyReadRunsInAReadSnapshot();
    void aWriterOnAnotherStationHoldsNothingUp();

private:
    // Valid only between init and cleanup; m_fx is null outside them.
    Database &db() { return m_fx->db(); }
    void addBill(const Bill &b);
    void addMember(const QString &number, const QString &name, const QString &type);
    // Recreated for each test function, so bills added inside one test (such as the extra 丁一 or
    // M005 bills) are gone in the next.
    std::unique_ptr<DbFixture> m_fx;
};

void TestUsageStatistics::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    for (const Bill &b : Month)
        addBill(b);
    // M001 and M002 own the Month bills. M003 has a bill but no member row, and M004 has a member
    // row but no bill, so the member statistic must skip both.
    addMember(u"M001"_s, u"张先生"_s, u"金卡"_s);
    addMember(u"M002"_s, u"李女士"_s, u"银卡"_s);
    addMember(u"M004"_s, u"王先生"_s, u"金卡"_s); // no bills
}

void TestUsageStatistics::cleanup()
{
    // Destroys the database before the next init builds a new one.
    m_fx.reset();
}

// Writes one bill with bound parameters. Occupied time is stored in days, the unit formatDuration
// takes: 1.5 h becomes 0.0625.
void TestUsageStatistics::addBill(const Bill &b)
{
    // An open bill gets a typed null double in 占用时间. Turnover shows 占用时间统计失败! for its table but
    // still counts the bill.
    const QVariant occupied = b.hours ? QVariant(*b.hours / 24.0) : QVariant(QMetaType::fromType<double>());
    // Both amounts go through Money::parse and are dereferenced, so every amount text used here
    // must parse. A missing customer becomes a typed null string, not an empty one.
    db().exec(u"insert into 消费单 (单号, 营业日期, 点菜时间, 台位编号, 台位区域, 开单服务员, 折后金额, 实付金额, "
              u"客户编号, 占用时间) "
              "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
              {b.number, b.day, b.time, b.table, b.area, b.waiter, Money::parse(b.discounted)->toVariant(),
               Money::parse(b.paid)->toVariant(),
               b.customer.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(b.customer), occupied});
}

void TestUsageStatistics::addMember(const QString &number, const QString &name, const QString &type)
{
    db().exec(u"insert into 顾客信息 (顾客编号, 顾客名, 类型) values (?, ?, ?)"_s, {number, name, type});
}

// ---- Turnover ----------------------------------------------------------------------------------------

void TestUsageStatistics::turnover_data()
{
    // A01 in May is B1, B2 and B3: 1 + 1.5 + 0.5 = 3 h and 98 + 200.5 + 0 = 298.5, because sales
    // sum 实付金额. The May total is 298.5 + 300 + 0 + 0 = 598.50.
    QTest::addColumn<Period>("period");
    QTest::addColumn<QStringList>("expected");
    // By area, then table, by code point: 包 (U+5305) before 大 (U+5927).
    QTest::newRow("May") << period(May1, May31)
                         << QStringList{u"B01|包间| 2小时5分30秒|1|300.0"_s, u"B02|包间|占用时间统计失败!|1|0.0"_s,
                                        u"A01|大厅| 3小时0分0秒|3|298.5"_s, u"A02|大厅|占用时间统计失败!|1|0.0"_s,
                                        u"598.50"_s};
    // Only B3 falls on 05-31. Its 实付金额 of 0 gives sales 0.0 even though it was discounted to 50.
    QTest::newRow("one day") << period(QDate(2024, 5, 31), QDate(2024, 5, 31))
                             << QStringList{u"A01|大厅| 0小时30分0秒|1|0.0"_s, u"0.00"_s};
    // B3 (0.5 h, paid 0) and B7 (1 h, paid 80) give 1h30, 2 bills and 80.0; B7 on 06-01 shows that
    // the end date is inclusive.
    QTest::newRow("month's end and the next day")
        << period(May31, QDate(2024, 6, 1)) << QStringList{u"A01|大厅| 1小时30分0秒|2|80.0"_s, u"80.00"_s};
    // Both ends of the time window are included: 11:30, 12:00 and 13:00.
    QTest::newRow("lunch") << period(May1, May31, u"11:00:00"_s, u"13:00:00"_s)
                           << QStringList{u"B01|包间| 2小时5分30秒|1|300.0"_s, u"A01|大厅| 1小时0分0秒|1|98.0"_s,
                                          u"A02|大厅|占用时间统计失败!|1|0.0"_s, u"398.00"_s};
    // With timeTo empty, B2 at 18:00 is still counted next to B1 at 11:30: 1 + 1.5 h and 98 +
    // 200.5.
    QTest::newRow("time window with a box empty counts all day")
        << period(May1, QDate(2024, 5, 2), u"11:00:00"_s, QString())
        << QStringList{u"A01|大厅| 2小时30分0秒|2|298.5"_s, u"298.50"_s};
}

void TestUsageStatistics::turnover()
{
    QFETCH(Period, period);
    QFETCH(QStringList, expected);
    QCOMPARE(textsOf(UsageStatistics::turnover(db(), period)), expected);
}

void TestUsageStatistics::turnoverOfAnEmptyPeriod()
{
    // 2023 holds no bills: no rows, and a default Money as the total rather than an error.
    const Turnover t = UsageStatistics::turnover(db(), period(QDate(2023, 1, 1), QDate(2023, 12, 31)));
    QVERIFY(t.rows.empty());
    QCOMPARE(t.sales, Money());
}

void TestUsageStatistics::formatDuration_data()
{
    // days is a fraction of a day; expected strings start with a space. Seconds round to the
    // nearest, so 0.5 s shows 1 and 59.4 s shows 59.
    QTest::addColumn<double>("days");
    QTest::addColumn<QString>("expected");
    QTest::newRow("three bills of 1h, 1h30 and 30 min") << (1.0 + 1.5 + 0.5) / 24 << u" 3小时0分0秒"_s;
    QTest::newRow("2h5m30s") << (2.0 * 3600 + 5 * 60 + 30) / 86400 << u" 2小时5分30秒"_s;
    QTest::newRow("nothing") << 0.0 << u" 0小时0分0秒"_s;
    QTest::newRow("half a second rounds up") << 0.5 / 86400 << u" 0小时0分1秒"_s;
    QTest::newRow("just under rounds down") << 59.4 / 86400 << u" 0小时0分59秒"_s;
    // 1.25 days is 30 hours. Hours are not folded into days.
    QTest::newRow("more than a day") << 1.25 << u" 30小时0分0秒"_s;
}

void TestUsageStatistics::formatDuration()
{
    QFETCH(double, days);
    QFETCH(QString, expected);
    QCOMPARE(UsageStatistics::formatDuration(days), expected);
}

// ---- Staff ---------------------------------------------------------------------------------------------

void TestUsageStatistics::staff_data()
{
    // Totals: 丁一 0 + 张三 4.90 + 李四 10.03 + 王五 15.00 = 29.93. 张三's 98.0 is B1's 98 plus B3's 0, and
    // 李四's 200.5 includes the open B5 at 0.
    QTest::addColumn<Period>("period");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QStringList>("expected");
    // By waiter, by code point: 丁 (U+4E01), 张 (U+5F20), 李 (U+674E), 王 (U+738B). 李四's 200.5 at 5 %
    // earns 10.025, which rounds up to 10.03.
    QTest::newRow("May at 5") << period(May1, May31) << u"5"_s
                              << QStringList{u"丁一|1|0.0|0.00"_s, u"张三|2|98.0|4.90"_s, u"李四|2|200.5|10.03"_s,
                                             u"王五|1|300.0|15.00"_s, u"5|29.93"_s};
    // An empty rate reads as 0: every commission is 0.00 and rateText becomes "0".
    QTest::newRow("empty rate is 0 for all")
        << period(May1, May31) << QString()
        << QStringList{u"丁一|1|0.0|0.00"_s, u"张三|2|98.0|0.00"_s, u"李四|2|200.5|0.00"_s, u"王五|1|300.0|0.00"_s,
                       u"0|0.00"_s};
    // At 2.5 %: 98 → 2.45, 200.5 → 5.0125 → 5.01, 300 → 7.50, total 14.96.
    QTest::newRow("fraction of a percent")
        << period(May1, May31) << u"2.5"_s
        << QStringList{u"丁一|1|0.0|0.00"_s, u"张三|2|98.0|2.45"_s, u"李四|2|200.5|5.01"_s, u"王五|1|300.0|7.50"_s,
                       u"2.5|14.96"_s};
    // A window of 12:00 to 12:00 on 05-10 still holds B4 at exactly 12:00, so the ends compare
    // inclusively; 10 % of 300 is 30.00.
    QTest::newRow("one day, lunch") << period(QDate(2024, 5, 10), QDate(2024, 5, 10), u"12:00:00"_s, u"12:00:00"_s)
                                    << u"10"_s << QStringList{u"王五|1|300.0|30.00"_s, u"10|30.00"_s};
}

void TestUsageStatistics::staff()
{
    QFETCH(Period, period);
    QFETCH(QString, rate);
    QFETCH(QStringList, expected);
    // The result is a variant: StaffPerformance on success, StaffRefusal when the rate text is
    // refused.
    auto result = staffPerformance(db(), period, rate);
    QVERIFY(std::holds_alternative<StaffPerformance>(result));
    QCOMPARE(textsOf(std::get<StaffPerformance>(result)), expected);
}

void TestUsageStatistics::staffRefusesARateThatIsNoNumber_data()
{
    // The message quotes the text as trimmed ("blanks around" shows x), and a negative rate is
    // refused like letters are.
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters") << u"abc"_s << u"“abc”不是有效的数值"_s;
    QTest::newRow("two points") << u"1.2.3"_s << u"“1.2.3”不是有效的数值"_s;
    QTest::newRow("negative") << u"-5"_s << u"“-5”不是有效的数值"_s;
    QTest::newRow("blanks around") << u" x "_s << u"“x”不是有效的数值"_s;
}

void TestUsageStatistics::staffRefusesARateThatIsNoNumber()
{
    QFETCH(QString, rate);
    QFETCH(QString, message);
    // Taken before the call, so the comparison below proves the rate was refused before any
    // statement reached the database.
    const qint64 before = db().statementCount();
    auto result = staffPerformance(db(), period(May1, May31), rate);
    QVERIFY(std::holds_alternative<StaffRefusal>(result));
    const StaffRefusal &r = std::get<StaffRefusal>(result);
    QCOMPARE(r.message.text, message);
    QCOMPARE(r.focus, StaffField::Rate);
    // checkRate yields a value for each text that staffPerformance refuses here.
    QVERIFY(checkRate(rate).has_value());
    QCOMPARE(db().statementCount(), before); // refused before anything ran
}

void TestUsageStatistics::staffSalesBeyondAnyAmountCountZeroForThatRowOnly()
{
    // A sum that reads as no amount (here one beyond any restaurant's figures) earns nothing on its row;
    // the waiters after it still earn at the rate.
    addBill({u"202405050001"_s, QDate(2024, 5, 5), u"12:00:00"_s, u"A01"_s, u"大厅"_s, u"丁一"_s, u"0"_s, u"0"_s,
             QString(), 1.0});
    // Set by SQL rather than through addBill, so the sum skips Money::parse. 丁一's row shows "-"
    // and 0.00 while the other rows and the 29.93 total match "May at 5".
    db().exec(u"update 消费单 set 实付金额 = 50000000000000 where 单号 = '202405050001'"_s);
    auto result = staffPerformance(db(), period(May1, May31), u"5"_s);
    QVERIFY(std::holds_alternative<StaffPerformance>(result));
    QCOMPARE(textsOf(std::get<StaffPerformance>(result)),
             (QStringList{u"丁一|2|-|0.00"_s, u"张三|2|98.0|4.90"_s, u"李四|2|200.5|10.03"_s, u"王五|1|300.0|15.00"_s,
                          u"5|29.93"_s}));
}

void TestUsageStatistics::commission_data()
{
    // The rate is a percentage, and results round half up at four decimals.
    QTest::addColumn<QString>("sales");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("expected");
    QTest::newRow("5 % of 1000") << u"1000"_s << u"5"_s << u"50"_s;
    // 50 % of 0.0001 is 0.00005, which rounds up to 0.0001; at 49 % it is 0.000049, which rounds
    // down to 0.
    QTest::newRow("half a ten-thousandth up") << u"0.0001"_s << u"50"_s << u"0.0001"_s;
    QTest::newRow("below half down") << u"0.0001"_s << u"49"_s << u"0"_s;
    // Fourteen significant digits come back unchanged at 100 %.
    QTest::newRow("large exact") << u"9999999999.9999"_s << u"100"_s << u"9999999999.9999"_s;
    QTest::newRow("no rate") << u"123.45"_s << u"0"_s << u"0"_s;
}

void TestUsageStatistics::commission()
{
    QFETCH(QString, sales);
    QFETCH(QString, rate);
    QFETCH(QString, expected);
    // Each text in the rows above parses, so the dereferences hold.
    QCOMPARE(commissionOf(*Money::parse(sales), *Money::parse(rate)), *Money::parse(expected));
}

// ---- Members ---------------------------------------------------------------------------------------------

void TestUsageStatistics::members_data()
{
    // Consumption sums 折后金额, not 实付金额. For every bill, M001 is 100 + 50 + 1000 = 1150 and M002 is
    // 200.5 + 0 + 80 = 280.5, for a total of 6 bills and 1430.50.
    QTest::addColumn<Period>("period");
    QTest::addColumn<QStringList>("ranges"); // amount from, to, count from, to
    QTest::addColumn<QStringList>("expected");
    // A default Period: no dates and no window, so every bill is read.
    const Period all;
    const QStringList none{QString(), QString(), QString(), QString()};
    // M003 is no member and M004 has no bills: neither is listed. The open bill counts as a visit of 0.
    QTest::newRow("every bill") << all << none
                                << QStringList{u"M001|张先生|金卡|3|1150.00"_s, u"M002|李女士|银卡|3|280.50"_s,
                                               u"6|1430.50"_s};
    // M002's 200.5 is listed before M001's 150, so rows run by consumption, largest first.
    QTest::newRow("May, largest first") << period(May1, May31) << none
                                        << QStringList{u"M002|李女士|银卡|2|200.50"_s, u"M001|张先生|金卡|2|150.00"_s,
                                                       u"4|350.50"_s};
    // Stored value paid 0 of B3, yet the consumption counts its 折后金额 of 50.
    QTest::newRow("amount range, both ends included")
        << period(May1, May31) << QStringList{u"150"_s, u"200"_s, QString(), QString()}
        << QStringList{u"M001|张先生|金卡|2|150.00"_s, u"2|150.00"_s};
    // The bounds equal the two sums exactly, and both members stay listed.
    QTest::newRow("amount up to the exact sum")
        << all << QStringList{u"280.5"_s, u"1150"_s, QString(), QString()}
        << QStringList{u"M001|张先生|金卡|3|1150.00"_s, u"M002|李女士|银卡|3|280.50"_s, u"6|1430.50"_s};
    // 280.51 is above M002's 280.50, so only M001 remains.
    QTest::newRow("amount just above") << all << QStringList{u"280.51"_s, u"1150"_s, QString(), QString()}
                                       << QStringList{u"M001|张先生|金卡|3|1150.00"_s, u"3|1150.00"_s};
    QTest::newRow("one amount box adds nothing")
        << all << QStringList{u"1000"_s, QString(), QString(), QString()}
        << QStringList{u"M001|张先生|金卡|3|1150.00"_s, u"M002|李女士|银卡|3|280.50"_s, u"6|1430.50"_s};
    QTest::newRow("count range") << all << QStringList{QString(), QString(), u"3"_s, u"3"_s}
                                 << QStringList{u"M001|张先生|金卡|3|1150.00"_s, u"M002|李女士|银卡|3|280.50"_s,
                                                u"6|1430.50"_s};
    // Each member has 3 bills, so 1 to 2 keeps none; only the totals string 0|0.00 is left.
    QTest::newRow("count range none") << all << QStringList{QString(), QString(), u"1"_s, u"2"_s}
                                      << QStringList{u"0|0.00"_s};
    // Fractional bounds are accepted: the May count of 2 lies within 1.5 to 2.5.
    QTest::newRow("count fractions") << period(May1, May31) << QStringList{QString(), QString(), u"1.5"_s, u"2.5"_s}
                                     << QStringList{u"M002|李女士|银卡|2|200.50"_s, u"M001|张先生|金卡|2|150.00"_s,
                                                    u"4|350.50"_s};
    QTest::newRow("one count box adds nothing")
        << all << QStringList{QString(), QString(), QString(), u"1"_s}
        << QStringList{u"M001|张先生|金卡|3|1150.00"_s, u"M002|李女士|银卡|3|280.50"_s, u"6|1430.50"_s};
    // Both conditions must hold: M001's 1150 fails the amount range.
    QTest::newRow("both ranges") << all << QStringList{u"0"_s, u"500"_s, u"1"_s, u"3"_s}
                                 << QStringList{u"M002|李女士|银卡|3|280.50"_s, u"3|280.50"_s};
    // An upper bound too large for any figure is still accepted, not refused.
    QTest::newRow("beyond any amount") << all << QStringList{u"0"_s, u"99999999999999999"_s, QString(), QString()}
                                       << QStringList{u"M001|张先生|金卡|3|1150.00"_s, u"M002|李女士|银卡|3|280.50"_s,
                                                      u"6|1430.50"_s};
    // 11:00 to 12:00 on every date: M001 has B1 at 11:30 (100) and B6 at 12:00 (1000), and M002
    // has B7 at 12:00 (80). Total 3 bills and 1180.
    QTest::newRow("lunch, dates empty") << period(QDate(), QDate(), u"11:00:00"_s, u"12:00:00"_s) << none
                                        << QStringList{u"M001|张先生|金卡|2|1100.00"_s, u"M002|李女士|银卡|1|80.00"_s,
                                                       u"3|1180.00"_s};
    QTest::newRow("a time box empty ignores the window")
        << period(QDate(), QDate(), u"11:00:00"_s, QString()) << none
        << QStringList{u"M001|张先生|金卡|3|1150.00"_s, u"M002|李女士|银卡|3|280.50"_s, u"6|1430.50"_s};
    QTest::newRow("one date adds nothing")
        << period(May1, QDate()) << none
        << QStringList{u"M001|张先生|金卡|3|1150.00"_s, u"M002|李女士|银卡|3|280.50"_s, u"6|1430.50"_s};
}

void TestUsageStatistics::members()
{
    QFETCH(Period, period);
    QFETCH(QStringList, ranges);
    QFETCH(QStringList, expected);
    // The four boxes are passed as raw text; memberConsumption checks and converts them itself.
    MemberFilter f;
    f.period = period;
    f.amountFrom = ranges[0];
    f.amountTo = ranges[1];
    f.countFrom = ranges[2];
    f.countTo = ranges[3];
    auto result = memberConsumption(db(), f);
    QVERIFY(std::holds_alternative<MemberConsumption>(result));
    QCOMPARE(textsOf(std::get<MemberConsumption>(result)), expected);
}

void TestUsageStatistics::memberRangesAreExactAtFourDecimals()
{
    // 0.1 + 0.2 summed as REAL is 0.30000000000000004: the range 0.3 to 0.3 still holds it.
    addMember(u"M005"_s, u"赵小姐"_s, u"普通"_s);
    addBill({u"202405050002"_s, QDate(2024, 5, 5), u"12:00:00"_s, u"C01"_s, u"雅座"_s, u"张三"_s, u"0.1"_s, u"0.1"_s,
             u"M005"_s, 1.0});
    addBill({u"202405060002"_s, QDate(2024, 5, 6), u"12:00:00"_s, u"C01"_s, u"雅座"_s, u"张三"_s, u"0.2"_s, u"0.2"_s,
             u"M005"_s, 1.0});
    // Only the amount range is set; the default period reads every bill.
    MemberFilter f;
    f.amountFrom = u"0.3"_s;
    f.amountTo = u"0.3"_s;
    auto result = memberConsumption(db(), f);
    QVERIFY(std::holds_alternative<MemberConsumption>(result));
    QCOMPARE(textsOf(std::get<MemberConsumption>(result)), (QStringList{u"M005|赵小姐|普通|2|0.30"_s, u"2|0.30"_s}));
}

void TestUsageStatistics::memberRefusesABoxThatIsNoNumber_data()
{
    QTest::addColumn<QStringList>("ranges");
    QTest::addColumn<QString>("message");
    // Kept as int so the enum can sit in a QTest column; it is compared after an int cast below.
    QTest::addColumn<int>("focus");
    QTest::newRow("amount from") << QStringList{u"abc"_s, u"100"_s, QString(), QString()} << u"“abc”不是有效的数值"_s
                                 << int(MemberField::AmountFrom);
    // Refused even while its partner is empty: the box holds something that is no number.
    QTest::newRow("amount to alone") << QStringList{QString(), u"1,000"_s, QString(), QString()}
                                     << u"“1,000”不是有效的数值"_s << int(MemberField::AmountTo);
    QTest::newRow("count from") << QStringList{QString(), QString(), u"two"_s, u"3"_s} << u"“two”不是有效的数值"_s
                                << int(MemberField::CountFrom);
    // The text is refused as no number before any statement runs; the row count below confirms 消费单
    // still holds every Month bill.
    QTest::newRow("count to") << QStringList{QString(), QString(), u"1"_s, u"3'; drop table 消费单; --"_s}
                              << u"“3'; drop table 消费单; --”不是有效的数值"_s << int(MemberField::CountTo);
}

void TestUsageStatistics::memberRefusesABoxThatIsNoNumber()
{
    QFETCH(QStringList, ranges);
    QFETCH(QString, message);
    QFETCH(int, focus);
    MemberFilter f;
    f.amountFrom = ranges[0];
    f.amountTo = ranges[1];
    f.countFrom = ranges[2];
    f.countTo = ranges[3];
    const qint64 before = db().statementCount();
    auto result = memberConsumption(db(), f);
    QVERIFY(std::holds_alternative<MemberRefusal>(result));
    QCOMPARE(std::get<MemberRefusal>(result).message.text, message);
    QCOMPARE(int(std::get<MemberRefusal>(result).focus), focus);
    QCOMPARE(db().statementCount(), before);
    QCOMPARE(db().scalar(u"select count(*) from 消费单"_s).toInt(), int(std::size(Month)));
}

// ---- Texts -------------------------------------------------------------------------------------------------

void TestUsageStatistics::periodTexts_data()
{
    // Three renderings of one Period: periodText for list cells, periodCaption for the group box
    // and the report header (spaced 至 plus 数据明细:), and memberPeriodText, which reads 全部记录 when
    // nothing is set.
    QTest::addColumn<Period>("period");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("member");
    QTest::newRow("month") << period(May1, May31) << u"2024-05-01至2024-05-31"_s
                           << u"2024-05-01 至 2024-05-31 数据明细:"_s << u"2024-05-01至2024-05-31"_s;
    // With equal dates the period shows its date once.
    QTest::newRow("one day") << period(May31, May31) << u"2024-05-31"_s << u"2024-05-31 数据明细:"_s << u"2024-05-31"_s;
    QTest::newRow("times, two days") << period(May1, May31, u"11:00:00"_s, u"13:30:00"_s)
                                     << u"2024-05-01 11:00:00至2024-05-31 13:30:00"_s
                                     << u"2024-05-01 11:00:00 至 2024-05-31 13:30:00 数据明细:"_s
                                     << u"2024-05-01 11:00:00至2024-05-31 13:30:00"_s;
    // On one day with a window, the date is written once and the second time stands alone.
    QTest::newRow("times, one day") << period(May31, May31, u"11:00:00"_s, u"13:30:00"_s)
                                    << u"2024-05-31 11:00:00至13:30:00"_s
                                    << u"2024-05-31 11:00:00 至 13:30:00 数据明细:"_s
                                    << u"2024-05-31 11:00:00至13:30:00"_s;
    // With no dates and no window, periodText is empty, so the caption starts with a space.
    QTest::newRow("every bill") << Period() << QString() << u" 数据明细:"_s << u"全部记录"_s;
    QTest::newRow("every day's lunch") << period(QDate(), QDate(), u"11:00:00"_s, u"13:30:00"_s)
                                       << u"11:00:00至13:30:00"_s << u"11:00:00 至 13:30:00 数据明细:"_s
                                       << u"11:00:00至13:30:00"_s;
    // One empty time box drops the times from all three texts, matching the figures, which count
    // the whole day.
    QTest::newRow("a time box empty") << period(May1, May31, u"11:00:00"_s, QString()) << u"2024-05-01至2024-05-31"_s
                                      << u"2024-05-01 至 2024-05-31 数据明细:"_s << u"2024-05-01至2024-05-31"_s;
}

void TestUsageStatistics::periodTexts()
{
    QFETCH(Period, period);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(QString, member);
    QCOMPARE(periodText(period), text);
    QCOMPARE(periodCaption(period), caption);
    QCOMPARE(memberPeriodText(period), member);
}

// ---- Two stations ----------------------------------------------------------------------------------------

void TestUsageStatistics::everyReadRunsInAReadSnapshot()
{
    QStringList outside;
    int reads = 0;
    // Counts every select. Any select run while the database is outside a read snapshot is
    // collected in outside.
    db().setStatementObserver([&](const QString &sql) {
        if (!sql.startsWith(u"select"_s))
            return;
        ++reads;
        if (!db().inReadSnapshot())
            outside << sql;
    });
    UsageStatistics::turnover(db(), period(May1, May31));
    (void)staffPerformance(db(), period(May1, May31), u"5"_s);
    (void)memberConsumption(db(), MemberFilter{});
    // Cleared before the checks: the observer captures locals by reference and must not outlive
    // them.
    db().setStatementObserver({});
    // Each of the three statistics must issue at least one select.
    QVERIFY(reads >= 3);
    QCOMPARE(outside, QStringList());
    // A depth of 0 shows that every snapshot opened by the statistics was closed again.
    QCOMPARE(db().transactionDepth(), 0);
}

void TestUsageStatistics::aWriterOnAnotherStationHoldsNothingUp()
{
    // Another workstation is in the middle of a checkout: the statistics neither wait for it nor see
    // its uncommitted bill.
    auto other = m_fx->openAnother();
    {
        // While tx is open, the bill of 70 for M001 on 05-31 exists only on the other connection.
        Transaction tx(*other);
        other->write(u"insert into 消费单 (单号, 营业日期, 点菜时间, 台位编号, 台位区域, 开单服务员, 折后金额, "
                     u"实付金额, 客户编号, 占用时间) "
                     "values ('202405310002', ?, '12:00:00', 'A01', '大厅', '张三', 70, 70, 'M001', 0.04)"_s,
                     {May31});
        QElapsedTimer timer;
        timer.start();
        // Only B3 is seen: 1 bill and 0.0. The uncommitted 70 is not counted.
        const Turnover t = UsageStatistics::turnover(db(), period(May31, May31));
        QCOMPARE(textsOf(t), (QStringList{u"A01|大厅| 0小时30分0秒|1|0.0"_s, u"0.00"_s}));
        // The period plus four empty range boxes. M001 shows only B3's 折后金额 of 50.
        auto members = memberConsumption(db(), MemberFilter{period(May31, May31), {}, {}, {}, {}});
        QCOMPARE(textsOf(std::get<MemberConsumption>(members)),
                 (QStringList{u"M001|张先生|金卡|1|50.00"_s, u"1|50.00"_s}));
        // Both reads together must finish within two seconds while the writer still holds its
        // transaction.
        QVERIFY2(timer.elapsed() < 2000, "the statistics waited for the writer");
        // After the commit, the A01 row's bills|sales fields become 2|70.0: B3's 0 plus the new
        // 70.
        tx.commit();
    }
    // Committed: the next statistic counts it.
    QCOMPARE(textsOf(UsageStatistics::turnover(db(), period(May31, May31))).first().section(u'|', 3, 4), u"2|70.0"_s);
}

LUNET_DB_CORE_TEST_MAIN(TestUsageStatistics)
#include "tst_usagestatistics.moc"
