/*
 * Tests BillRecords::remove over two bills that each start with a row in all six bill tables. For
 * every Kept mode it checks which tables lose the removed bill's rows, that the other bill keeps
 * all of its rows, and that tables(kept) names exactly the tables touched, with the header table
 * 消费单 last. It also covers the three ways of choosing bills: one number, a bound condition and
 * every bill. Across these tests the returned count is the number of header rows removed.
 */
#include "BillRecords.h"
#include "DbFixture.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace BillRecords;

// Lets Kept serve as a data column in whatEachCallerLeaves_data.
Q_DECLARE_METATYPE(BillRecords::Kept)

namespace {

// The bill the tests remove; Other must come through every removal untouched.
const QString Gone = u"202612150001"_s;
const QString Other = u"202612150002"_s;

// Each table of a bill with the column naming the bill.
const QList<std::pair<QString, QString>> BillTables{
    {u"消费单"_s, u"单号"_s},         {u"消费菜品"_s, u"消费单号"_s}, {u"消费菜品明细"_s, u"消费单号"_s},
    {u"加菜退菜零时表"_s, u"单号"_s}, {u"退菜记录"_s, u"所属单号"_s}, {u"挂帐信息"_s, u"消费单号"_s},
};

} // namespace

// The rows of a bill as every removal takes them: what each caller leaves, and the three ways of
// naming the bills, over two bills with a row in every table.
class TestBillRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void whatEachCallerLeaves_data();
    void whatEachCallerLeaves();
    void oneNumberAlsoWithoutItsHeader();
    void billsByABoundCondition();
    void everyBillAlsoLinesWithoutAHeader();

private:
    Database &db() { return m_fx->db(); }
    // Inserts one row into each of the six tables for the given number, so every removal has
    // something to take everywhere.
    void addBill(const QString &number, const QDate &day);
    // The tables still holding a row of the bill.
    QStringList tablesHolding(const QString &number);
    std::unique_ptr<DbFixture> m_fx;
};

void TestBillRecords::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    addBill(Gone, {2026, 12, 15});
    addBill(Other, {2026, 12, 16});
}

void TestBillRecords::cleanup()
{
    m_fx.reset();
}

void TestBillRecords::addBill(const QString &number, const QDate &day)
{
    db().exec(u"insert into 消费单 (单号, 营业日期, 结帐时间) values (?, ?, '12:00:00')"_s, {number, QVariant(day)});
    for (const QString &table : {u"消费菜品"_s, u"消费菜品明细"_s})
        db().exec(u"insert into "_s + table + u" (消费单号, 菜品编号, 数量, 价格) values (?, '1', 1, 28)"_s, {number});
    db().exec(
        u"insert into 加菜退菜零时表 (单号, 菜名, 数量, 单位, 状态, 类型) values (?, '米饭', 1, '碗', '加菜', '主食')"_s,
        {number});
    db().exec(u"insert into 退菜记录 (所属单号, 菜品名称, 退菜数量) values (?, '米饭', 1)"_s, {number});
    db().exec(u"insert into 挂帐信息 (消费单号, 顾客编号, 挂帐日期, 挂帐金额) values (?, '00001', ?, 28)"_s,
              {number, QVariant(day)});
}

// Checks the tables in BillTables order, so each expected list in the data rows must follow that
// order too.
QStringList TestBillRecords::tablesHolding(const QString &number)
{
    QStringList out;
    for (const auto &[table, column] : BillTables)
        if (db().scalar(u"select count(*) from "_s + table + u" where "_s + column + u" = ?"_s, {number}).toInt() > 0)
            out << table;
    return out;
}

void TestBillRecords::whatEachCallerLeaves_data()
{
    QTest::addColumn<Kept>("kept");
    QTest::addColumn<QStringList>("left");
    // Cancelled takes everything but the credit record in 挂帐信息.
    QTest::newRow("cancelled at the board") << Cancelled << QStringList{u"挂帐信息"_s};
    QTest::newRow("deleted in the bill review") << Reviewed << QStringList{u"退菜记录"_s, u"挂帐信息"_s};
    QTest::newRow("purged with the bills")
        << PurgedBills << QStringList{u"加菜退菜零时表"_s, u"退菜记录"_s, u"挂帐信息"_s};
    QTest::newRow("purged with the credit") << PurgedCredit << QStringList{u"加菜退菜零时表"_s, u"退菜记录"_s};
    // Initialised keeps only the 退菜记录 rows.
    QTest::newRow("initialised") << Initialised << QStringList{u"退菜记录"_s};
}

void TestBillRecords::whatEachCallerLeaves()
{
    QFETCH(Kept, kept);
    QFETCH(QStringList, left);
    QStringList all;
    for (const auto &table : BillTables)
        all << table.first;
    // Precondition: before the removal, the bill appears in all six tables.
    QCOMPARE(tablesHolding(Gone), all);
    // One header row removed, hence 1.
    QCOMPARE(remove(db(), Bills::number(Gone), kept), 1);
    QCOMPARE(tablesHolding(Gone), left);
    QCOMPARE(tablesHolding(Other), all);
    // What a removal touches is what it names.
    QStringList touched = tables(kept);
    // tables(kept) has its own order, so both lists are sorted before they are compared; only its
    // last entry is fixed.
    touched.sort();
    QStringList expected = all;
    for (const QString &table : left)
        expected.removeAll(table);
    expected.sort();
    QCOMPARE(touched, expected);
    QCOMPARE(tables(kept).last(), u"消费单"_s);
}

void TestBillRecords::oneNumberAlsoWithoutItsHeader()
{
    // A number bound as a key, trimmed.
    db().exec(u"delete from 消费单 where 单号 = ?"_s, {Gone});
    // The header is already gone, so the count is 0, yet the number, trimmed of its spaces, still
    // finds and removes the bill's other rows.
    QCOMPARE(remove(db(), Bills::number(u" "_s + Gone + u" "_s), Cancelled), 0);
    QCOMPARE(tablesHolding(Gone), QStringList{u"挂帐信息"_s});
}

void TestBillRecords::billsByABoundCondition()
{
    const QString third = u"202612170001"_s;
    addBill(third, {2026, 12, 17});
    // The bills' other rows are found through their headers, so the headers go last.
    const Bills fromTheSixteenth
        = Bills::where(u"消费单.营业日期 >= ? and 消费单.单号 <> ?"_s, {QDate(2026, 12, 16), u"x'y"_s});
    // Other and the third bill fall on or after the sixteenth, so two headers go; Gone, from the
    // fifteenth, keeps all six rows.
    QCOMPARE(remove(db(), fromTheSixteenth, Initialised), 2);
    QCOMPARE(tablesHolding(Other), QStringList{u"退菜记录"_s});
    QCOMPARE(tablesHolding(third), QStringList{u"退菜记录"_s});
    QCOMPARE(tablesHolding(Gone).size(), BillTables.size());
}

void TestBillRecords::everyBillAlsoLinesWithoutAHeader()
{
    // A line whose bill has no header at all.
    db().exec(u"insert into 消费菜品明细 (消费单号, 菜品编号, 数量, 价格) values ('202612010001', '1', 1, 28)"_s);
    // every() also removes the headerless line, but only the two headers are counted.
    QCOMPARE(remove(db(), Bills::every(), Reviewed), 2);
    for (const auto &[table, column] : BillTables)
        QCOMPARE(db().scalar(u"select count(*) from "_s + table).toInt(),
                 table == u"退菜记录"_s || table == u"挂帐信息"_s ? 2 : 0);
}

LUNET_DB_CORE_TEST_MAIN(TestBillRecords)
#include "tst_billrecords.moc"
