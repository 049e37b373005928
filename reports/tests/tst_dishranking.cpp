/*
 * Checks DishRanking on a small history worked out by hand: compute returns the sold dishes ranked
 * by quantity and the menu dishes not sold, filtered by big category, small category, area and an
 * optional time window within a period. Each test gets a fresh schema from init; addHistory seeds
 * seven menu dishes and five bills, and the data rows give the exact expected lists as "number
 * quantity amount" strings built by soldOf and unsoldOf. The static helpers for cell texts,
 * totals, periods, date checks, masks and report titles are checked on their own. The last tests
 * watch the executed statements through a statement observer to show that compute reads with two
 * selects in one read snapshot, binds every value, leaves no transaction behind when a statement
 * fails, and sees a concurrent order either in both lists or in neither.
 */
#include "DbFixture.h"
#include "DishRanking.h"
#include "MoneyMask.h"
#include "Race.h"
#include "TestData.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using Mode = DishRanking::Mode;

namespace {

// The week period therefore starts on the Sunday three days earlier.
const QDate Today(2024, 5, 8); // a Wednesday

// A dish of a list as "number quantity amount" (sold) or its number (unsold).
QStringList soldOf(const DishRanking::Result &r)
{
    // A dish with an empty or null number gives a string that starts with the space, as in " 2
    // 10.00".
    QStringList out;
    for (const DishRanking::Sold &s : r.sold)
        out << s.number + u' ' + QString::number(DishRanking::shownQuantity(s.quantity)) + u' '
                + s.amount.format(u"0.00"_s);
    return out;
}

QStringList unsoldOf(const DishRanking::Result &r)
{
    // Only the numbers, in the order compute returns them.
    QStringList out;
    for (const DishRanking::Unsold &u : r.unsold)
        out << u.number;
    return out;
}

// Puts the arguments into Query's field order (mode, period, time, filters); the defaults are how
// the data rows ask for no filter and no time window.
DishRanking::Query query(Mode mode, DishRanking::Period period, DishRanking::Filters filters = {},
                         DishRanking::TimeWindow time = {})
{
    return {mode, period, time, filters};
}

} // namespace

// The dish ranking on a small history worked out by hand: ranked by quantity with ties by dish number
// in code point order, the unsold dishes, the filters, the periods, the time window, dishes that left
// the menu and lines without a dish number; read in one snapshot and never written.
class TestDishRanking : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void lists_data();
    void lists();
    void emptyPeriodListsEveryDish();
    void dishesOffTheMenuAndWithoutNumber();
    void aMenuDishNumberedEmpty_data();
    void aMenuDishNumberedEmpty();
    void everyBillOfThePeriodCounts();
    void linesAreSummedFromTheirIndex();
    void topTenOfEleven();
    void periods_data();
    void periods();
    void historyChecks_data();
    void historyChecks();
    void filterLists();
    void texts();
    void quantitiesAndAmountsAsShown_data();
    void quantitiesAndAmountsAsShown();
    void reportTexts();
    void readsInOneSnapshotAndNeverWrites();
    void aFailedStatementGivesNoLists();
    void aCheckoutBetweenTheStatementsShowsInBothOrNeither();

private:
    Database &db() { return m_fx->db(); }
    // Takes the database as a parameter so the race test can write through its other connection.
    void addBill(Database &d, const QString &number, const QDate &day, const QString &time, const QString &area,
                 const std::vector<std::tuple<QVariant, double, QString>> &lines);
    void addHistory();

    std::unique_ptr<DbFixture> m_fx;
};

void TestDishRanking::init()
{
    // WithSchema gives every test empty tables of the full schema.
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
}

void TestDishRanking::cleanup()
{
    m_fx.reset();
}

void TestDishRanking::addBill(Database &d, const QString &number, const QDate &day, const QString &time,
                              const QString &area, const std::vector<std::tuple<QVariant, double, QString>> &lines)
{
    // Only number, day, order time and area are set; checkout time and amounts stay empty, which
    // compute does not read.
    d.exec(u"insert into 消费单 (单号, 营业日期, 点菜时间, 台位区域) values (?, ?, ?, ?)"_s, {number, day, time, area});
    // Each tuple is dish number (a QVariant so a null can be written), quantity and line amount;
    // 价格 holds the line's amount, for example 56 for two dishes at 28.
    for (const auto &[dish, quantity, amount] : lines)
        d.exec(u"insert into 消费菜品明细 (消费单号, 菜品编号, 数量, 价格) values (?, ?, ?, ?)"_s,
               {number, dish, quantity, amount});
}

// Seven dishes, one of them without a small category; numbers whose order differs between code points
// and a locale's collation ("Z06" before "a99", "B07" before "b05").
void TestDishRanking::addHistory()
{
    // The six categories the filters and the filter lists work with.
    TestData::addCategories(db(), {u"热菜"_s, u"凉菜"_s, u"酒水"_s}, {u"川菜"_s, u"粤菜"_s, u"啤酒"_s});
    db().exec(u"insert into 台位区域设置 (区域名) values ('大厅')"_s);
    db().exec(u"insert into 台位区域设置 (区域名) values ('包间')"_s);
    // Numbers "Z06" and "b05" sort differently by code point than by a locale's collation, which
    // the expected orders rely on.
    TestData::addDishes(db(),
                        {{u"001"_s, u"宫保鸡丁"_s, u"GBJD"_s, 28, u"份"_s, u"热菜"_s, u"川菜"_s},
                         {u"002"_s, u"白切鸡"_s, u"BQJ"_s, 48, u"份"_s, u"热菜"_s, u"粤菜"_s},
                         {u"003"_s, u"拍黄瓜"_s, u"PHG"_s, 12, u"份"_s, u"凉菜"_s, u"川菜"_s},
                         {u"004"_s, u"青岛啤酒"_s, u"QDPJ"_s, 8, u"瓶"_s, u"酒水"_s, u"啤酒"_s},
                         {u"b05"_s, u"夫妻肺片"_s, u"FQFP"_s, 32, u"份"_s, u"凉菜"_s, u"川菜"_s},
                         {u"Z06"_s, u"叉烧"_s, u"CS"_s, 38, u"份"_s, u"热菜"_s, u"粤菜"_s}});
    // Written directly so its small category can be NULL; its big category 主食 is not one of the
    // seeded categories.
    db().exec(
        u"insert into 菜品 (菜品编号, 菜品全名, 单价, 单位, 大类, 小类) values ('B07', '米饭', 2, '碗', '主食', NULL)"_s);

    // Lunch in the hall.
    addBill(db(), u"B1"_s, Today, u"11:30:00"_s, u"大厅"_s,
            {{u"001"_s, 2, u"56"_s}, {u"003"_s, 1, u"12"_s}, {u"004"_s, 3, u"24"_s}});
    // Evening in a private room.
    addBill(db(), u"B2"_s, Today, u"18:15:00"_s, u"包间"_s,
            {{u"001"_s, 1, u"28"_s}, {u"Z06"_s, 2, u"76"_s}, {u"004"_s, 3, u"24"_s}});
    // The day before, reached only by the week and history periods.
    addBill(db(), u"B3"_s, Today.addDays(-1), u"12:00:00"_s, u"大厅"_s, {{u"002"_s, 1, u"48"_s}});
    // A dish that left the menu, a line without a dish number and one with an empty number.
    addBill(db(), u"B4"_s, Today, u"19:00:00"_s, u"大厅"_s,
            {{u"a99"_s, 2, u"30"_s}, {QVariant(QMetaType(QMetaType::QString)), 1, u"5"_s}, {u""_s, 1, u"5"_s}});
    // Earlier than the week, so only the history row reaches it.
    addBill(db(), u"B5"_s, QDate(2024, 4, 30), u"20:00:00"_s, u"大厅"_s, {{u"b05"_s, 1, u"32"_s}});
}

void TestDishRanking::lists_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("filters"); // big, small, area
    QTest::addColumn<QStringList>("times"); // from, to: the time window switched on
    QTest::addColumn<QStringList>("sold");
    QTest::addColumn<QStringList>("unsold");

    // 全部 in every slot means no filter.
    const QStringList all{u"全部"_s, u"全部"_s, u"全部"_s};
    // Today's sums: 004 3+3=6 for 24+24=48, 001 2+1=3 for 56+28=84, the unknown dish 1+1=2 for
    // 5+5=10. The ties at 2 go by code point: " " before "Z06" before "a99".
    const QStringList todaySold{u"004 6 48.00"_s, u"001 3 84.00"_s, u" 2 10.00"_s,
                                u"Z06 2 76.00"_s, u"a99 2 30.00"_s, u"003 1 12.00"_s};
    // Unsold in code point order: '0' before 'B' before 'b'.
    QTest::newRow("today") << int(Mode::Today) << Today << Today << all << QStringList() << todaySold
                           << QStringList{u"002"_s, u"B07"_s, u"b05"_s};
    // A null or blank text acts like 全部.
    QTest::newRow("empty filter texts filter nothing")
        << int(Mode::Today) << Today << Today << QStringList{QString(), u" "_s, QString()} << QStringList() << todaySold
        << QStringList{u"002"_s, u"B07"_s, u"b05"_s};
    // The week adds the previous day's 002.
    QTest::newRow("week") << int(Mode::Week) << QDate(2024, 5, 5) << Today << all << QStringList()
                          << QStringList{u"004 6 48.00"_s, u"001 3 84.00"_s, u" 2 10.00"_s,   u"Z06 2 76.00"_s,
                                         u"a99 2 30.00"_s, u"002 1 48.00"_s, u"003 1 12.00"_s}
                          << QStringList{u"B07"_s, u"b05"_s};
    // The history adds b05, leaving only B07 unsold.
    QTest::newRow("history") << int(Mode::History) << QDate(2024, 4, 30) << Today << all << QStringList()
                             << QStringList{u"004 6 48.00"_s, u"001 3 84.00"_s, u" 2 10.00"_s,    u"Z06 2 76.00"_s,
                                            u"a99 2 30.00"_s, u"002 1 48.00"_s, u"003 1 12.00"_s, u"b05 1 32.00"_s}
                             << QStringList{u"B07"_s};
    // Only B2 was in 包间; 003 counts as unsold there although it sold in the hall.
    QTest::newRow("area sold there, unsold there though sold elsewhere")
        << int(Mode::Today) << Today << Today << QStringList{u"全部"_s, u"全部"_s, u"包间"_s} << QStringList()
        << QStringList{u"004 3 24.00"_s, u"Z06 2 76.00"_s, u"001 1 28.00"_s}
        << QStringList{u"002"_s, u"003"_s, u"B07"_s, u"b05"_s};
    // The unknown dish and a99 have no menu row and so no category, so they drop out; 002 is the
    // only hot dish left unsold.
    QTest::newRow("big category") << int(Mode::Today) << Today << Today << QStringList{u"热菜"_s, u"全部"_s, u"全部"_s}
                                  << QStringList() << QStringList{u"001 3 84.00"_s, u"Z06 2 76.00"_s}
                                  << QStringList{u"002"_s};
    QTest::newRow("big and small category, any area")
        << int(Mode::Today) << Today << Today << QStringList{u"凉菜"_s, u"川菜"_s, u"全部"_s} << QStringList()
        << QStringList{u"003 1 12.00"_s} << QStringList{u"b05"_s};
    // The spaces around 大厅 are ignored; of the two 粤菜 dishes, Z06 sold only in 包间, so nothing sold
    // in the hall.
    QTest::newRow("small category and area, nothing sold")
        << int(Mode::Today) << Today << Today << QStringList{u"全部"_s, u"粤菜"_s, u" 大厅 "_s} << QStringList()
        << QStringList() << QStringList{u"002"_s, u"Z06"_s};
    // Only B1's 004 was sold in the hall among drinks, and no drink is left unsold.
    QTest::newRow("every dish of the filter sold")
        << int(Mode::Today) << Today << Today << QStringList{u"酒水"_s, u"全部"_s, u"大厅"_s} << QStringList()
        << QStringList{u"004 3 24.00"_s} << QStringList();
    // Only B1 at 11:30 falls inside 11:00 to 12:00.
    QTest::newRow("time window at noon") << int(Mode::Today) << Today << Today << all
                                         << QStringList{u"11:00"_s, u"12:00"_s}
                                         << QStringList{u"004 3 24.00"_s, u"001 2 56.00"_s, u"003 1 12.00"_s}
                                         << QStringList{u"002"_s, u"B07"_s, u"Z06"_s, u"b05"_s};
    // B2 at 18:15 and B4 at 19:00 both count, so both ends are inclusive.
    QTest::newRow("time window, both ends included")
        << int(Mode::Today) << Today << Today << all << QStringList{u"18:15"_s, u"19:00"_s}
        << QStringList{u"004 3 24.00"_s, u" 2 10.00"_s, u"Z06 2 76.00"_s, u"a99 2 30.00"_s, u"001 1 28.00"_s}
        << QStringList{u"002"_s, u"003"_s, u"B07"_s, u"b05"_s};
    // B2 is the only bill in 包间 and falls outside the window, so all seven menu dishes are unsold.
    QTest::newRow("time window with a filter")
        << int(Mode::Today) << Today << Today << QStringList{u"全部"_s, u"全部"_s, u"包间"_s}
        << QStringList{u"11:00"_s, u"12:00"_s} << QStringList()
        << QStringList{u"001"_s, u"002"_s, u"003"_s, u"004"_s, u"B07"_s, u"Z06"_s, u"b05"_s};
    // Same lists as the week row: the window is ignored outside Mode::Today.
    QTest::newRow("time window only in today's mode")
        << int(Mode::Week) << QDate(2024, 5, 5) << Today << all << QStringList{u"11:00"_s, u"12:00"_s}
        << QStringList{u"004 6 48.00"_s, u"001 3 84.00"_s, u" 2 10.00"_s,   u"Z06 2 76.00"_s,
                       u"a99 2 30.00"_s, u"002 1 48.00"_s, u"003 1 12.00"_s}
        << QStringList{u"B07"_s, u"b05"_s};
}

void TestDishRanking::lists()
{
    QFETCH(int, mode);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, filters);
    QFETCH(QStringList, times);
    addHistory();
    DishRanking::TimeWindow time;
    // The window is switched on only for rows that give times.
    if (!times.isEmpty())
        time = {true, QTime::fromString(times[0], u"hh:mm"_s), QTime::fromString(times[1], u"hh:mm"_s)};
    const auto r = DishRanking(db()).compute(query(Mode(mode), {from, to}, {filters[0], filters[1], filters[2]}, time));
    QTEST(soldOf(r), "sold");
    QTEST(unsoldOf(r), "unsold");
}

void TestDishRanking::emptyPeriodListsEveryDish()
{
    addHistory();
    const QDate day(2024, 6, 1);
    const auto r = DishRanking(db()).compute(query(Mode::Today, {day, day}));
    QVERIFY(r.sold.empty());
    // A day without bills lists every menu dish as unsold, in code point order.
    QCOMPARE(unsoldOf(r), (QStringList{u"001"_s, u"002"_s, u"003"_s, u"004"_s, u"B07"_s, u"Z06"_s, u"b05"_s}));
    // The totals row keeps five empty cells, the caption in cell 5, then quantity 0 and amount
    // 0.00.
    QCOMPARE(DishRanking::totalTexts(r.sold, u"0.00"_s, false),
             (QStringList{{}, {}, {}, {}, {}, u"总计："_s, u"0"_s, u"0.00"_s}));
}

void TestDishRanking::dishesOffTheMenuAndWithoutNumber()
{
    addHistory();
    const auto r = DishRanking(db()).compute(query(Mode::Today, {Today, Today}));
    // The unknown dish and a99 take their places among the six sold.
    QCOMPARE(r.sold.size(), size_t(6));
    // Lines without a number and with an empty one are one unknown dish; the dish off the menu keeps
    // its number; both count in the totals.
    const DishRanking::Sold &unknown = r.sold[2];
    QCOMPARE(unknown.number, QString());
    QVERIFY(!unknown.onMenu);
    // a99 is index 4 by the tie order at quantity 2.
    const DishRanking::Sold &gone = r.sold[4];
    QCOMPARE(gone.number, u"a99"_s);
    QVERIFY(!gone.onMenu);
    // Without a menu row, only the number, quantity and amount are filled.
    QCOMPARE(DishRanking::soldTexts(gone, u"0.00"_s), (QStringList{u"a99"_s, {}, {}, {}, {}, {}, u"2"_s, u"30.00"_s}));
    // 6+3+2+2+2+1=16 and 48+84+10+76+30+12=260: off-menu and unknown lines count too.
    QCOMPARE(DishRanking::totalTexts(r.sold, u"0.00"_s, false),
             (QStringList{{}, {}, {}, {}, {}, u"总计："_s, u"16"_s, u"260.00"_s}));
    // With true, the caption ends in an ASCII colon instead of the full-width one.
    QCOMPARE(DishRanking::totalTexts(r.sold, u"0.00"_s, true).at(5), u"总计:"_s);
}

void TestDishRanking::aMenuDishNumberedEmpty_data()
{
    QTest::addColumn<bool>("withoutNumber"); // a line without a dish number
    QTest::addColumn<bool>("emptyNumber"); // a line with the empty number
    QTest::addColumn<QString>("bigCategory");
    QTest::addColumn<QStringList>("sold"); // number, quantity, amount, on the menu or not
    QTest::addColumn<QStringList>("unsold");
    // The two lines are one dish; it is the menu's dish numbered '' when a line names it.
    QTest::newRow("both lines") << true << true << u"全部"_s << QStringList{u" 3 15.00 menu"_s, u"001 1 28.00 menu"_s}
                                << QStringList();
    // A line without a number has no category: only the line naming the dish counts under it.
    QTest::newRow("both lines, by category")
        << true << true << u"热菜"_s << QStringList{u" 2 10.00 menu"_s, u"001 1 28.00 menu"_s} << QStringList();
    // Without a line numbered '', the null line stays off the menu, and the menu dish '' is listed
    // as unsold with its empty number.
    QTest::newRow("only without a number")
        << true << false << u"全部"_s << QStringList{u" 1 5.00 off"_s, u"001 1 28.00 menu"_s} << QStringList{QString()};
    QTest::newRow("only without a number, by category")
        << true << false << u"热菜"_s << QStringList{u"001 1 28.00 menu"_s} << QStringList{QString()};
    // The '' line alone is the menu dish: 2 for 10.
    QTest::newRow("only the empty number")
        << false << true << u"全部"_s << QStringList{u" 2 10.00 menu"_s, u"001 1 28.00 menu"_s} << QStringList();
}

void TestDishRanking::aMenuDishNumberedEmpty()
{
    QFETCH(bool, withoutNumber);
    QFETCH(bool, emptyNumber);
    QFETCH(QString, bigCategory);
    TestData::addCategories(db(), {u"热菜"_s}, {u"川菜"_s});
    // A menu dish whose number is the empty string, priced 5.
    TestData::addDishes(db(),
                        {{u""_s, u"自选菜"_s, u"ZXC"_s, 5, u"份"_s, u"热菜"_s, u"川菜"_s},
                         {u"001"_s, u"宫保鸡丁"_s, u"GBJD"_s, 28, u"份"_s, u"热菜"_s, u"川菜"_s}});
    // The 001 line is always there, so the sold list is never empty.
    std::vector<std::tuple<QVariant, double, QString>> lines{{u"001"_s, 1, u"28"_s}};
    if (withoutNumber)
        lines.push_back({QVariant(QMetaType(QMetaType::QString)), 1, u"5"_s});
    if (emptyNumber)
        lines.push_back({u""_s, 2, u"10"_s});
    addBill(db(), u"B1"_s, Today, u"12:00:00"_s, u"大厅"_s, lines);
    const auto r = DishRanking(db()).compute(query(Mode::Today, {Today, Today}, {bigCategory, u"全部"_s, u"全部"_s}));
    QStringList sold;
    for (const DishRanking::Sold &s : r.sold)
        sold << s.number + u' ' + QString::number(DishRanking::shownQuantity(s.quantity)) + u' '
                + s.amount.format(u"0.00"_s) + (s.onMenu ? u" menu"_s : u" off"_s);
    QTEST(sold, "sold");
    QTEST(unsoldOf(r), "unsold");
}

void TestDishRanking::everyBillOfThePeriodCounts()
{
    TestData::addCategories(db(), {u"热菜"_s}, {u"川菜"_s});
    TestData::addDishes(db(), {{u"001"_s, u"宫保鸡丁"_s, u"GBJD"_s, 28, u"份"_s, u"热菜"_s, u"川菜"_s}});
    // A settled bill, a credit bill and a bill still open all count: 1+2+4=7 for 28+56+112=196;
    // the previous day's 8 stay out.
    addBill(db(), u"S1"_s, Today, u"11:00:00"_s, u"大厅"_s, {{u"001"_s, 1, u"28"_s}});
    db().exec(u"update 消费单 set 结帐时间 = '11:50:00', 应付金额 = 28, 实付金额 = 28 where 单号 = 'S1'"_s);
    addBill(db(), u"C1"_s, Today, u"12:00:00"_s, u"大厅"_s, {{u"001"_s, 2, u"56"_s}});
    db().exec(u"update 消费单 set 结帐时间 = '12:40:00', 应付金额 = 56, 是否挂帐 = ? where 单号 = 'C1'"_s, {true});
    addBill(db(), u"O1"_s, Today, u"13:00:00"_s, u"大厅"_s, {{u"001"_s, 4, u"112"_s}}); // still on its table
    addBill(db(), u"Y1"_s, Today.addDays(-1), u"13:00:00"_s, u"大厅"_s, {{u"001"_s, 8, u"224"_s}});
    const auto r = DishRanking(db()).compute(query(Mode::Today, {Today, Today}));
    QCOMPARE(soldOf(r), QStringList{u"001 7 196.00"_s});
}

void TestDishRanking::linesAreSummedFromTheirIndex()
{
    addHistory();
    // A new database indexes the bill's lines with every column the ranking reads.
    const QHash<QString, QStringList> indexes = db().indexesByTable().value(u"消费菜品明细"_s);
    QVERIFY(std::find(indexes.begin(), indexes.end(), QStringList{u"消费单号"_s, u"菜品编号"_s, u"数量"_s, u"价格"_s})
            != indexes.end());
    QString sold;
    // Keeps the first statement that reads the lines table, which is the sold statement.
    db().setStatementObserver([&](const QString &sql) {
        if (sold.isEmpty() && sql.contains(u"消费菜品明细"_s))
            sold = sql;
    });
    DishRanking(db()).compute(query(Mode::History, {QDate(2024, 1, 1), Today}));
    // Cleared so later statements in the test are not watched.
    db().setStatementObserver({});
    QVERIFY(!sold.isEmpty());
    if (db().engine() != Engine::SQLite)
        return; // the server plans by its statistics of the moment
    // The lines come from the index alone, and the menu is looked up per dish after they are summed,
    // not per line.
    QStringList plan;
    QString lines, linesParent, menuParent;
    // Runs the plan of the sold statement with the same two dates that the history query bound.
    for (const QSqlRecord &row : db().rows(u"EXPLAIN QUERY PLAN "_s + sold, {QDate(2024, 1, 1), Today})) {
        const QString detail = row.value(u"detail"_s).toString();
        plan << detail;
        // " d " is taken as the alias of the lines table and " m " as that of the menu.
        if (detail.contains(u" d "_s)) {
            lines = detail;
            linesParent = row.value(u"parent"_s).toString();
        }
        if (detail.contains(u" m "_s))
            menuParent = row.value(u"parent"_s).toString();
    }
    const QByteArray shown = plan.join(u" | "_s).toUtf8();
    QVERIFY2(lines.contains(u"COVERING INDEX"_s), shown.constData());
    // Parent 0 is the plan's top level: the lines are summed in a nested step, and the menu is
    // joined at the top, once per summed dish.
    QVERIFY2(linesParent != u"0"_s && menuParent == u"0"_s, shown.constData());
}

void TestDishRanking::topTenOfEleven()
{
    std::vector<DishRanking::Sold> sold;
    for (int i = 0; i < 11; ++i) {
        DishRanking::Sold s;
        // Numbers 000 to 010 with quantities 20 down to 10.
        s.number = u"%1"_s.arg(i, 3, 10, QChar(u'0'));
        s.quantity = 20 - i;
        sold.push_back(s);
    }
    const auto top = DishRanking::topTen(sold);
    QCOMPARE(top.size(), size_t(10));
    // The ten highest stay; 010, with the lowest quantity, drops out.
    QCOMPARE(top.front().number, u"000"_s);
    QCOMPARE(top.back().number, u"009"_s);
    // An empty input gives an empty result.
    QCOMPARE(DishRanking::topTen({}).size(), size_t(0));
}

void TestDishRanking::periods_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("weekFrom");
    QTest::addColumn<QDate>("monthFrom");
    // On a Sunday the week is that day alone.
    QTest::newRow("Sunday: the week is the day") << QDate(2024, 5, 5) << QDate(2024, 5, 5) << QDate(2024, 5, 1);
    QTest::newRow("Monday: yesterday and today") << QDate(2024, 5, 6) << QDate(2024, 5, 5) << QDate(2024, 5, 1);
    QTest::newRow("Tuesday") << QDate(2024, 5, 7) << QDate(2024, 5, 5) << QDate(2024, 5, 1);
    QTest::newRow("Wednesday") << QDate(2024, 5, 8) << QDate(2024, 5, 5) << QDate(2024, 5, 1);
    QTest::newRow("Thursday") << QDate(2024, 5, 9) << QDate(2024, 5, 5) << QDate(2024, 5, 1);
    QTest::newRow("Friday") << QDate(2024, 5, 10) << QDate(2024, 5, 5) << QDate(2024, 5, 1);
    QTest::newRow("Saturday: seven days") << QDate(2024, 5, 11) << QDate(2024, 5, 5) << QDate(2024, 5, 1);
    // A Wednesday on the first of a month: the week starts on the Sunday of the month before, and
    // the month on the first.
    QTest::newRow("first of the month, week in the last month")
        << QDate(2024, 5, 1) << QDate(2024, 4, 28) << QDate(2024, 5, 1);
    QTest::newRow("leap day") << QDate(2024, 2, 29) << QDate(2024, 2, 25) << QDate(2024, 2, 1);
    QTest::newRow("end of the year") << QDate(2024, 12, 31) << QDate(2024, 12, 29) << QDate(2024, 12, 1);
    QTest::newRow("new year's day, week in the old year")
        << QDate(2025, 1, 1) << QDate(2024, 12, 29) << QDate(2025, 1, 1);
    // A Sunday on the first of a year: all three periods start that day.
    QTest::newRow("new year's day on a Sunday") << QDate(2023, 1, 1) << QDate(2023, 1, 1) << QDate(2023, 1, 1);
}

void TestDishRanking::periods()
{
    QFETCH(QDate, today);
    QFETCH(QDate, weekFrom);
    QFETCH(QDate, monthFrom);
    QCOMPARE(DishRanking::weekStart(today), weekFrom);
    QCOMPARE(DishRanking::periodOf(Mode::Today, today), (DishRanking::Period{today, today}));
    QCOMPARE(DishRanking::periodOf(Mode::Week, today), (DishRanking::Period{weekFrom, today}));
    QCOMPARE(DishRanking::periodOf(Mode::Month, today), (DishRanking::Period{monthFrom, today}));
    const QDate a(2023, 3, 1), b(2023, 3, 31);
    // History ignores today and takes the two dates as given.
    QCOMPARE(DishRanking::periodOf(Mode::History, today, a, b), (DishRanking::Period{a, b}));
    QVERIFY(weekFrom.daysTo(today) <= 6);
    // Qt numbers Sunday as 7, so the week always starts on a Sunday, at most six days back.
    QCOMPARE(weekFrom.dayOfWeek(), 7);
}

void TestDishRanking::historyChecks_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("second");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("icon");
    // Enum values become ints so the data table can hold them.
    const int none = int(DishRanking::Field::None), one = int(DishRanking::Field::FirstDate),
              two = int(DishRanking::Field::SecondDate);
    // A missing first date is reported before the second, and the focus goes to the first field.
    QTest::newRow("no dates") << QDate() << QDate() << u"请输起始始日期!"_s << one << int(Prompter::Icon::Warning);
    QTest::newRow("no first date") << QDate() << Today << u"请输起始始日期!"_s << one << int(Prompter::Icon::Warning);
    QTest::newRow("no second date") << Today << QDate() << u"请输入截止日期!"_s << two << int(Prompter::Icon::Warning);
    // Reversed dates give an error icon rather than a warning, with focus on the first field.
    QTest::newRow("wrong order") << Today << Today.addDays(-1) << u"起始日期大于截止日期,无法查询!"_s << one
                                 << int(Prompter::Icon::Error);
    // A valid range gives no refusal; field and icon are not read then.
    QTest::newRow("one day") << Today << Today << QString() << none << 0;
    QTest::newRow("a year") << QDate(2023, 1, 1) << QDate(2023, 12, 31) << QString() << none << 0;
}

void TestDishRanking::historyChecks()
{
    QFETCH(QDate, first);
    QFETCH(QDate, second);
    QFETCH(QString, text);
    // An empty optional means the dates are accepted.
    const auto refusal = DishRanking::checkHistory(first, second);
    QCOMPARE(refusal.has_value(), !text.isEmpty());
    if (!refusal)
        return;
    QCOMPARE(refusal->message.text, text);
    QTEST(int(refusal->focus), "field");
    QTEST(int(refusal->message.icon), "icon");
}

void TestDishRanking::filterLists()
{
    addHistory();
    // Stored with spaces, listed trimmed after the seeded categories.
    db().exec(u"insert into 菜品大类 (类型) values (' 主食 ')"_s);
    const auto lists = DishRanking(db()).filterLists();
    // Each list starts with 全部, followed by the rows in the order they were added.
    QCOMPARE(lists.bigCategories, (QStringList{u"全部"_s, u"热菜"_s, u"凉菜"_s, u"酒水"_s, u"主食"_s}));
    QCOMPARE(lists.areas, (QStringList{u"全部"_s, u"大厅"_s, u"包间"_s}));
    QCOMPARE(lists.smallCategories, (QStringList{u"全部"_s, u"川菜"_s, u"粤菜"_s, u"啤酒"_s}));
}

void TestDishRanking::texts()
{
    addHistory();
    const auto r = DishRanking(db()).compute(query(Mode::Today, {Today, Today}));
    // sold[1] is 001: the unit price shows as 28.0 whatever the mask, while the amount follows the
    // mask.
    QCOMPARE(DishRanking::soldTexts(r.sold[1], u"0.00"_s),
             (QStringList{u"001"_s, u"宫保鸡丁"_s, u"热菜"_s, u"川菜"_s, u"28.0"_s, u"份"_s, u"3"_s, u"84.00"_s}));
    // With mask "0", 84.00 shows as 84.
    QCOMPARE(DishRanking::soldTexts(r.sold[1], u"0"_s).at(7), u"84"_s);
    // A dish without a small category shows "无".
    QCOMPARE(DishRanking::unsoldTexts(r.unsold[1]),
             (QStringList{u"B07"_s, u"米饭"_s, u"主食"_s, u"无"_s, u"2.0"_s, u"碗"_s, u"0"_s}));
    // Unsold rows end with a quantity of 0.
    QCOMPARE(DishRanking::unsoldTexts(r.unsold[0]),
             (QStringList{u"002"_s, u"白切鸡"_s, u"热菜"_s, u"粤菜"_s, u"48.0"_s, u"份"_s, u"0"_s}));

    // Weekday names start from Sunday.
    QCOMPARE(DishRanking::weekdayName(QDate(2024, 5, 5)), u"星期日"_s);
    QCOMPARE(DishRanking::weekdayName(QDate(2024, 5, 6)), u"星期一"_s);
    QCOMPARE(DishRanking::weekdayName(QDate(2024, 5, 11)), u"星期六"_s);
    QCOMPARE(DishRanking::dayText(Today), u"2024-05-08 (星期三)"_s);
    QCOMPARE(DishRanking::tabCaptions(Mode::Today),
             (QStringList{u"今日菜品销售排名列表"_s, u"今日菜品销售排名图示"_s, u"今日未销售菜品明细表"_s}));
    QCOMPARE(DishRanking::tabCaptions(Mode::History),
             (QStringList{u"所选时间段菜品销售排名列表"_s, u"所选时间段菜品销售排名图示"_s,
                          u"所选时间段未销售菜品明细表"_s}));
    QCOMPARE(DishRanking::modeText(Mode::Week), u"本周排名"_s);
    // "0.0" and "0" are kept; any other mask, null included, becomes "0.00".
    QCOMPARE(MoneyMask::of(u"0.0"_s), u"0.0"_s);
    QCOMPARE(MoneyMask::of(u"0"_s), u"0"_s);
    QCOMPARE(MoneyMask::of(u"#.##"_s), u"0.00"_s);
    QCOMPARE(MoneyMask::of(QString()), u"0.00"_s);
}

void TestDishRanking::quantitiesAndAmountsAsShown_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QList<double>>("quantities");
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QStringList>("rows"); // quantity and amount shown
    QTest::addColumn<QStringList>("total");
    // Quantities round half to even: 2.5 to 2, 3.5 to 4, 0.5 to 0, 1.4999 to 1. The total 7 is the
    // sum of these shown values, while the raw sum 7.9999 would show as 8.
    QTest::newRow("halves to the even neighbour")
        << u"0.00"_s << QList<double>{2.5, 3.5, 0.5, 1.4999} << QStringList{u"1"_s, u"1"_s, u"1"_s, u"1"_s}
        << QStringList{u"2 1.00"_s, u"4 1.00"_s, u"0 1.00"_s, u"1 1.00"_s} << QStringList{u"7"_s, u"4.00"_s};
    // Amounts 12.5 and 0.4 show as 13 and 0, and the total adds the rounded 13+0.
    QTest::newRow("whole yuan: the totals add the rounded amounts")
        << u"0"_s << QList<double>{1, 1} << QStringList{u"12.5"_s, u"0.4"_s} << QStringList{u"1 13"_s, u"1 0"_s}
        << QStringList{u"2"_s, u"13"_s};
    // 0.05 and 0.04 show as 0.1 and 0.0; their total shows as 0.1.
    QTest::newRow("one decimal") << u"0.0"_s << QList<double>{1, 2} << QStringList{u"0.05"_s, u"0.04"_s}
                                 << QStringList{u"1 0.1"_s, u"2 0.0"_s} << QStringList{u"3"_s, u"0.1"_s};
    // 9999999.99 plus 0.01 gives exactly 10000000.00.
    QTest::newRow("large amounts exact") << u"0.00"_s << QList<double>{1, 1} << QStringList{u"9999999.99"_s, u"0.01"_s}
                                         << QStringList{u"1 9999999.99"_s, u"1 0.01"_s}
                                         << QStringList{u"2"_s, u"10000000.00"_s};
}

void TestDishRanking::quantitiesAndAmountsAsShown()
{
    QFETCH(QString, mask);
    QFETCH(QList<double>, quantities);
    QFETCH(QStringList, amounts);
    std::vector<DishRanking::Sold> sold;
    QStringList rows;
    for (qsizetype i = 0; i < quantities.size(); ++i) {
        DishRanking::Sold s;
        s.number = QString::number(i);
        s.quantity = quantities[i];
        // The texts are known to parse, so the result is used without a check.
        s.amount = *Money::parse(amounts[i]);
        const QStringList t = DishRanking::soldTexts(s, mask);
        // Cells 6 and 7 hold the shown quantity and amount.
        rows << t[6] + u' ' + t[7];
        sold.push_back(s);
    }
    QTEST(rows, "rows");
    const QStringList total = DishRanking::totalTexts(sold, mask, false);
    QTEST((QStringList{total[6], total[7]}), "total");
}

void TestDishRanking::reportTexts()
{
    const DishRanking::Period week{QDate(2024, 5, 5), Today}, month{QDate(2024, 5, 1), Today},
        chosen{QDate(2024, 4, 1), QDate(2024, 4, 30)};
    QCOMPARE(DishRanking::soldReportTitle(Mode::Today), u"今日菜品销售排名"_s);
    QCOMPARE(DishRanking::soldReportTitle(Mode::Week), u"本周菜品销售排名"_s);
    QCOMPARE(DishRanking::soldReportTitle(Mode::Month), u"本月菜品销售排名"_s);
    QCOMPARE(DishRanking::soldReportTitle(Mode::History), u"菜品销售排名"_s);
    QCOMPARE(DishRanking::unsoldReportTitle(Mode::Today), u"今日未销售的菜品"_s);
    QCOMPARE(DishRanking::unsoldReportTitle(Mode::Week), u"本周未销售的菜品"_s);
    QCOMPARE(DishRanking::unsoldReportTitle(Mode::Month), u"本月未销售的菜品"_s);
    QCOMPARE(DishRanking::unsoldReportTitle(Mode::History), u"未销售的菜品"_s);
    QCOMPARE(DishRanking::reportPeriodLine(Mode::Today, {Today, Today}), u"统计日期：2024-05-08"_s);
    // The week line names the weekdays instead of giving dates.
    QCOMPARE(DishRanking::reportPeriodLine(Mode::Week, week), u"统计日期：星期日至星期三"_s);
    QCOMPARE(DishRanking::reportPeriodLine(Mode::Month, month), u"统计日期：2024-05-01至2024-05-08"_s);
    QCOMPARE(DishRanking::reportPeriodLine(Mode::History, chosen), u"统计日期：2024-04-01至2024-04-30"_s);
}

void TestDishRanking::readsInOneSnapshotAndNeverWrites()
{
    addHistory();
    const QStringList tables{u"消费单"_s, u"消费菜品明细"_s, u"菜品"_s};
    // Table contents before the run, to show afterwards that nothing was written.
    const QStringList before = TestData::tableSnapshot(db(), tables);
    QStringList statements;
    bool allInSnapshot = true;
    db().setStatementObserver([&](const QString &sql) {
        // The snapshot's BEGIN is not counted among the read statements.
        if (sql.startsWith(u"BEGIN"_s))
            return;
        statements << sql;
        // Every other statement must run while the read snapshot is open.
        allInSnapshot = allInSnapshot && db().inReadSnapshot();
    });
    // Every filter and the time window are set, so every value that could be bound is in use.
    DishRanking(db()).compute(
        query(Mode::Today, {Today, Today}, {u"热菜"_s, u"全部"_s, u"大厅"_s}, {true, QTime(0, 0), QTime(23, 59)}));
    db().setStatementObserver({});
    // Exactly two statements: the sold one and the unsold one.
    QCOMPARE(statements.size(), 2);
    QVERIFY(allInSnapshot);
    for (const QString &s : statements)
        QVERIFY2(s.trimmed().startsWith(u"select"_s), qPrintable(s));
    // The values travel bound: no filter text is in the statements.
    for (const QString &s : statements)
        QVERIFY2(!s.contains(u"热菜"_s) && !s.contains(u"大厅"_s) && !s.contains(u"2024"_s), qPrintable(s));
    // No transaction is left open after the run.
    QCOMPARE(db().transactionDepth(), 0);
    QCOMPARE(TestData::tableSnapshot(db(), tables), before);
}

void TestDishRanking::aFailedStatementGivesNoLists()
{
    addHistory();
    // The snapshot's start, the sold and the unsold statement.
    for (qint64 at : {1, 2, 3}) {
        // Statement 1 starts the snapshot, 2 is the sold read and 3 the unsold read; each failure
        // must end in a DbError.
        db().failAtStatement(at);
        QVERIFY_THROWS_EXCEPTION(DbError, DishRanking(db()).compute(query(Mode::Today, {Today, Today})));
        // 0 turns the injected failure off before the checks below.
        db().failAtStatement(0);
        QCOMPARE(db().transactionDepth(), 0);
        // The snapshot has been closed after the throw.
        QVERIFY(!db().inReadSnapshot());
    }
    // The connection goes on.
    QCOMPARE(DishRanking(db()).compute(query(Mode::Today, {Today, Today})).sold.size(), size_t(6));
}

void TestDishRanking::aCheckoutBetweenTheStatementsShowsInBothOrNeither()
{
    addHistory();
    // Another workstation orders b05, unsold so far, on a new bill of today.
    const Race::Command order = [this](Database &d) {
        d.exec(u"BEGIN"_s);
        addBill(d, u"R1"_s, Today, u"12:30:00"_s, u"大厅"_s, {{u"b05"_s, 4, u"128"_s}});
        d.exec(u"COMMIT"_s);
    };
    // Removes the order after each run, so every run starts from the same history.
    const auto undo = [&] {
        db().exec(u"delete from 消费菜品明细 where 消费单号 = 'R1'"_s);
        db().exec(u"delete from 消费单 where 单号 = 'R1'"_s);
    };
    const auto compute = [](Database &d) { return DishRanking(d).compute(query(Mode::Today, {Today, Today})); };
    // A dry run gives the statements the race can be placed before.
    const QStringList statements = Race::statementTextsOf(db(), [&](Database &d) { compute(d); });
    QCOMPARE(statements.size(), 3); // the snapshot's start, sold, unsold
    Race race(*m_fx);
    // The order commits before statement at; the last value lets it in only after all three.
    for (qint64 at = 1; at <= statements.size() + 1; ++at) {
        DishRanking::Result seen;
        race.run([&](Database &d) { seen = compute(d); }, order, at);
        // b05 must be in exactly one of the two lists, whatever the moment of the commit.
        const bool soldIt = soldOf(seen).contains(u"b05 4 128.00"_s);
        const bool unsoldIt = unsoldOf(seen).contains(u"b05"_s);
        QVERIFY2(soldIt != unsoldIt, qPrintable(u"let in before statement %1"_s.arg(at)));
        // Once the first read has run, the order no longer shows.
        if (at >= 3)
            QVERIFY2(!soldIt, qPrintable(u"let in before statement %1"_s.arg(at)));
        undo();
    }
}

LUNET_DB_CORE_TEST_MAIN(TestDishRanking)
#include "tst_dishranking.moc"
