/*
 * Tests BoundRows, which gathers rows of typed values, passes them all as the single parameter
 * returned by bound(), and lets SQL read them through table(db, alias) as a table with an extra
 * ord column. As these tests show, ord numbers rows from 0 in the order they were appended. The
 * tests cover each column type, nulls and a string full of quote and comment characters, ordered
 * insert-select over 300 rows, an empty set, upsert and update-from, and the AppError thrown for a
 * row of the wrong length.
 */
#include "BoundRows.h"
#include "DbFixture.h"
#include "Money.h"
#include "SchemaUpgrade.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Rows bound as one value and read as a table: every kind of value arrives as a bound value of its
// own would, in the order appended, on both engines.
class TestBoundRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void valuesArriveAsBoundOnes();
    void insertSelectKeepsTheOrder();
    void noRowsIsAnEmptyTable();
    void updateFromAndUpsertTakeTheRows();
    void wrongNumberOfValuesIsRefused();

private:
    Database &db() { return m_fx->db(); }
    std::unique_ptr<DbFixture> m_fx;
};

void TestBoundRows::init()
{
    m_fx = std::make_unique<DbFixture>();
    // This fixture is built without a schema, so the tables used below are created here.
    SchemaUpgrade::createNew(db());
}

void TestBoundRows::cleanup()
{
    m_fx.reset();
}

void TestBoundRows::valuesArriveAsBoundOnes()
{
    BoundRows rows({{u"t"_s, BoundRows::Text},
                    {u"i"_s, BoundRows::Integer},
                    {u"r"_s, BoundRows::Real},
                    {u"a"_s, BoundRows::Amount},
                    {u"d"_s, BoundRows::Date},
                    {u"b"_s, BoundRows::Bool}});
    // Quotes, a backslash, a placeholder, a semicolon and a comment marker: spliced into SQL text,
    // any of them would break the statement.
    const QString hostile = u"它's \"引号\" \\ ?; drop table 菜品; -- ]}"_s;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so it only comes back
    // intact if it travels as an integer.
    rows.append({hostile, qint64(9007199254740993LL), 0.1 + 0.2, Money::fromUnits(123456789).toVariant(),
                 QDate(2026, 12, 17), true});
    // Every column null except the bool, which is false.
    rows.append({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), false});
    // The amount is given as text: -0.0100 at four decimals is -100 units, as checked below.
    rows.append({u""_s, -1, -2.5, u"-0.0100"_s, QDate(1999, 1, 2), QVariant()});
    const auto out = db().rows(u"select t, i, r, a, d, b, ord from "_s + rows.table(db(), u"x"_s) + u" order by ord"_s,
                               {rows.bound()});
    QCOMPARE(out.size(), std::size_t(3));
    QCOMPARE(out[0].value(0).toString(), hostile);
    QCOMPARE(out[0].value(1).toLongLong(), 9007199254740993LL);
    QCOMPARE(out[0].value(2).toDouble(), 0.1 + 0.2); // the very double, not its nearest short decimal
    QCOMPARE(Money::fromVariant(out[0].value(3)), Money::fromUnits(123456789));
    QCOMPARE(out[0].value(4).toDate(), QDate(2026, 12, 17));
    QCOMPARE(out[0].value(5).toBool(), true);
    // ord counts from 0 in append order.
    QCOMPARE(out[0].value(6).toInt(), 0);
    for (int c = 0; c < 5; ++c)
        QVERIFY2(out[1].isNull(c), qPrintable(QString::number(c)));
    QCOMPARE(out[1].value(5).toBool(), false);
    QCOMPARE(out[2].value(0).toString(), u""_s);
    // An empty string stays an empty string and does not become null.
    QVERIFY(!out[2].isNull(0));
    QCOMPARE(out[2].value(1).toLongLong(), -1);
    QCOMPARE(out[2].value(2).toDouble(), -2.5);
    QCOMPARE(Money::fromVariant(out[2].value(3)), Money::fromUnits(-100));
    QCOMPARE(out[2].value(6).toInt(), 2);
    // Compared with columns, as a value bound alone would be.
    db().exec(u"insert into 菜品 (菜品编号, 菜品全名, 单价) values ('1', ?, 12.34)"_s, {hostile});
    BoundRows keys({{u"name"_s, BoundRows::Text}, {u"price"_s, BoundRows::Amount}});
    keys.append({hostile, Money::parse(u"12.34"_s)->toVariant()});
    // The join has to find the dish by both text and amount, just as two separately bound values
    // would.
    QCOMPARE(db().scalar(u"select count(*) from 菜品 join "_s + keys.table(db(), u"k"_s)
                             + u" on 菜品.菜品全名 = k.name and 菜品.单价 = k.price"_s,
                         {keys.bound()})
                 .toInt(),
             1);
}

void TestBoundRows::insertSelectKeepsTheOrder()
{
    BoundRows lines({{u"no"_s, BoundRows::Text}, {u"q"_s, BoundRows::Real}, {u"p"_s, BoundRows::Amount}});
    // Names run from 299 down to 000, so sorting by name would reverse the rows; only ord keeps
    // the appended order.
    for (int i = 0; i < 300; ++i)
        lines.append({u"%1"_s.arg(299 - i, 3, 10, QChar(u'0')), double(i) / 3.0, Money::fromYuan(i).toVariant()});
    const int written
        = db().write(u"insert into 库存表 (存货库房, 货名, 存货数量, 总价值) select ?, l.no, l.q, l.p from "_s
                         + lines.table(db(), u"l"_s) + u" order by l.ord"_s,
                     {u"一号库"_s, lines.bound()});
    QCOMPARE(written, 300);
    const auto out = db().rows(u"select 货名, 存货数量, 总价值 from 库存表 where 存货库房 = '一号库' order by ID"_s);
    QCOMPARE(out.size(), std::size_t(300));
    // Rows inserted in ord order receive increasing IDs, so row i must carry the i-th appended
    // values exactly, the thirds included.
    for (int i = 0; i < 300; ++i) {
        QCOMPARE(out[i].value(0).toString(), u"%1"_s.arg(299 - i, 3, 10, QChar(u'0')));
        QCOMPARE(out[i].value(1).toDouble(), double(i) / 3.0);
        QCOMPARE(Money::fromVariant(out[i].value(2)), Money::fromYuan(i));
    }
}

void TestBoundRows::noRowsIsAnEmptyTable()
{
    BoundRows none({{u"no"_s, BoundRows::Text}});
    QVERIFY(none.isEmpty());
    // An empty set reads as a table with no rows; the insert-select below then writes nothing.
    QCOMPARE(db().scalar(u"select count(*) from "_s + none.table(db(), u"n"_s), {none.bound()}).toInt(), 0);
    QCOMPARE(
        db().write(u"insert into 消费菜品明细 (消费单号, 菜品编号) select 'B', n.no from "_s + none.table(db(), u"n"_s),
                   {none.bound()}),
        0);
}

void TestBoundRows::updateFromAndUpsertTakeTheRows()
{
    db().exec(u"insert into 菜品销售排名 (菜品编号, 日期, 所属区域, 数量) values ('1', ?, '大厅', 2)"_s,
              {QDate(2026, 1, 1)});
    BoundRows sold({{u"no"_s, BoundRows::Text}, {u"q"_s, BoundRows::Real}});
    sold.append({u"1"_s, 1.5});
    sold.append({u"2"_s, 3.0});
    const QString upsert = u"insert into 菜品销售排名 (菜品编号, 日期, 所属区域, 数量) select s.no, ?, ?, s.q from "_s
        + sold.table(db(), u"s"_s)
        + u" where true on conflict (日期, 菜品编号, 所属区域) do update set 数量 = 菜品销售排名.数量 + excluded.数量"_s;
    db().write(upsert, {QDate(2026, 1, 1), u"大厅"_s, sold.bound()});
    const auto out = db().rows(u"select 菜品编号, 数量 from 菜品销售排名 order by 菜品编号"_s);
    QCOMPARE(out.size(), std::size_t(2));
    QCOMPARE(out[0].value(1).toDouble(), 3.5);
    QCOMPARE(out[1].value(1).toDouble(), 3.0);
    BoundRows back({{u"no"_s, BoundRows::Text}, {u"q"_s, BoundRows::Real}});
    back.append({u"2"_s, 1.0});
    // Only dish 2 matches, so one row changes: 3.0 - 1.0 = 2.0.
    QCOMPARE(db().write(u"update 菜品销售排名 set 数量 = 菜品销售排名.数量 - b.q from "_s + back.table(db(), u"b"_s)
                            + u" where 菜品销售排名.菜品编号 = b.no"_s,
                        {back.bound()}),
             1);
    QCOMPARE(db().scalar(u"select 数量 from 菜品销售排名 where 菜品编号 = '2'"_s).toDouble(), 2.0);
}

void TestBoundRows::wrongNumberOfValuesIsRefused()
{
    BoundRows rows({{u"a"_s, BoundRows::Text}, {u"b"_s, BoundRows::Text}});
    // Rows are declared with two columns, so a row holding one value is refused.
    QVERIFY_THROWS_EXCEPTION(AppError, rows.append({u"x"_s}));
}

QTEST_GUILESS_MAIN(TestBoundRows)
#include "tst_boundrows.moc"
