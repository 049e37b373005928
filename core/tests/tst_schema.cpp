/*
 * Checks the layout SchemaUpgrade::createNew gives a new database on the engine under test. It
 * covers table and column names, the set of tables the schema declares, exact money, defaults,
 * unique and auto keys, and the recorded version. Each test gets its own fixture database in init,
 * created fresh there, and drops it in cleanup. The last test also checks that databases copied
 * from the fixture's template match this layout and stay separate from one another.
 */
#include "DbFixture.h"
#include "Money.h"
#include "Schema.h"
#include "SchemaUpgrade.h"

#include <QSet>
#include <QtTest>

using namespace Qt::StringLiterals;

// The layout a new database gets, on the engine under test.
class TestSchema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void everyTableWithEveryColumn_data();
    void everyTableWithEveryColumn();
    void fiftyTwoTablesWithUniqueNames();
    void moneyIsExact();
    void flagsAndAmountsDefaultToZero();
    void datesReadBackAsDates();
    void autoKeysAreNeverReused();
    void duplicateNamesAreRefused_data();
    void duplicateNamesAreRefused();
    void repeatedDishLinesAreAllowed();
    void versionIsRecorded();
    void templateCopiesHoldTheNewLayout();

private:
    std::unique_ptr<DbFixture> m_fx;
    Database &db() { return m_fx->db(); }
};

void TestSchema::init()
{
    m_fx = std::make_unique<DbFixture>();
    SchemaUpgrade::createNew(db());
}

void TestSchema::cleanup()
{
    m_fx.reset();
}

namespace {

// Sorted, lower case: PostgreSQL folds the ASCII names.
QStringList folded(QStringList names)
{
    for (QString &n : names)
        n = n.toLower();
    names.sort();
    return names;
}

} // namespace

void TestSchema::everyTableWithEveryColumn_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    // Each row names a table and its full column list. The check ignores order and case, so every
    // column must be listed with none extra, in any order.
    QTest::newRow("台位区域设置") << u"台位区域设置"_s << QStringList{u"ID"_s, u"区域名"_s};
    QTest::newRow("台位信息") << u"台位信息"_s
                              << QStringList{u"编号"_s, u"名称"_s,     u"座位数"_s, u"位置"_s, u"状态"_s,
                                             u"单号"_s, u"最低消费"_s, u"类型"_s,   u"id"_s};
    QTest::newRow("最低消费设置") << u"最低消费设置"_s
                                  << QStringList{u"id"_s,  u"name"_s, u"a"_s,   u"b"_s,   u"c"_s,   u"d"_s,
                                                 u"a_b"_s, u"b_b"_s,  u"c_b"_s, u"d_b"_s, u"a_e"_s, u"b_e"_s,
                                                 u"c_e"_s, u"d_e"_s,  u"a_m"_s, u"b_m"_s, u"c_m"_s, u"d_m"_s};
    QTest::newRow("代金券权限") << u"代金券权限"_s << QStringList{u"获准类型"_s};
    QTest::newRow("菜品大类") << u"菜品大类"_s << QStringList{u"ID"_s, u"类型"_s};
    QTest::newRow("菜品小类") << u"菜品小类"_s << QStringList{u"ID"_s, u"小类"_s};
    QTest::newRow("菜品单位") << u"菜品单位"_s << QStringList{u"ID"_s, u"单位"_s};
    QTest::newRow("菜品") << u"菜品"_s
                          << QStringList{u"菜品编号"_s, u"菜品全名"_s, u"菜品简称"_s, u"单价"_s,   u"单位"_s,
                                         u"大类"_s,     u"小类"_s,     u"成本"_s,     u"不打折"_s, u"套餐"_s};
    QTest::newRow("套餐成分") << u"套餐成分"_s
                              << QStringList{u"id"_s,   u"所属编号"_s, u"编号"_s, u"名称"_s, u"类型"_s,
                                             u"单位"_s, u"单位成本"_s, u"数量"_s, u"成本"_s, u"保存"_s};
    QTest::newRow("套菜") << u"套菜"_s
                          << QStringList{u"编号"_s, u"套菜名称"_s, u"套菜简名"_s, u"单价"_s, u"成本单价"_s, u"备注"_s};
    QTest::newRow("套菜与菜品") << u"套菜与菜品"_s << QStringList{u"套菜编号"_s, u"菜品编号"_s};
}

void TestSchema::everyTableWithEveryColumn()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    // Matched without regard to case, as the engine may report names folded.
    QVERIFY2(db().tableNames().contains(table, Qt::CaseInsensitive), qPrintable(table));
    QCOMPARE(folded(db().columnNames(table)), folded(columns));
}

void TestSchema::fiftyTwoTablesWithUniqueNames()
{
    const QStringList ourTables{
        u"消费单"_s,         u"菜品"_s,       u"消费菜品"_s,   u"套餐成分"_s,   u"消费菜品明细"_s, u"菜品大类"_s,
        u"加菜退菜零时表"_s, u"菜品小类"_s,   u"退菜记录"_s,   u"菜品单位"_s,   u"退菜原因"_s,     u"套菜"_s,
        u"预定台位"_s,       u"套菜与菜品"_s, u"挂帐信息"_s,   u"区域与库房"_s, u"交班表"_s,       u"库房"_s,
        u"前台结款"_s,       u"存货单位"_s,   u"支出入帐"_s,   u"物品类型"_s,   u"打印机"_s,       u"库存表"_s,
        u"打印类别"_s,       u"供货商"_s,     u"管理员设置"_s, u"物品入库"_s,   u"前台销售"_s,     u"调拨表"_s,
        u"菜品销售排名"_s,   u"出库表"_s,     u"台位信息"_s,   u"库存修改表"_s, u"台位区域设置"_s, u"顾客信息"_s,
        u"最低消费设置"_s,   u"顾客类型"_s,   u"代金券权限"_s, u"积分记录"_s,   u"充值表"_s,       u"积分兑换"_s,
        u"兑换说明"_s,       u"客户回访"_s,   u"员工信息"_s,   u"职务设置"_s,   u"班次设置"_s,     u"考勤设置"_s,
        u"考勤统计"_s,       u"考勤表"_s,     u"销售价格表"_s, u"管理员类型"_s};
    // 52 distinct names shows the list has no duplicates, so the set comparisons below cover all
    // 52.
    QCOMPARE(QSet<QString>(ourTables.begin(), ourTables.end()).size(), 52);
    QSet<QString> declared;
    for (const TableDef &t : schemaTables())
        declared.insert(t.name);
    // The schema must declare exactly these tables, no more and no fewer.
    QCOMPARE(declared, QSet<QString>(ourTables.begin(), ourTables.end()));
    const QStringList tables = db().tableNames();
    for (const QString &t : ourTables)
        QVERIFY2(tables.contains(t, Qt::CaseInsensitive), qPrintable(t));
    // The dish table must not carry this column.
    QVERIFY(!db().columnNames(u"菜品"_s).contains(u"特价"_s, Qt::CaseInsensitive));
}

void TestSchema::moneyIsExact()
{
    // Seven whole digits and four decimals; it must read back equal, with nothing lost.
    const Money a = *Money::parse(u"1234567.8901"_s);
    db().exec(u"insert into 消费单 (单号, 应付金额, 实付金额) values ('1', ?, ?)"_s,
              {a.toVariant(), Money::parse(u"0.1"_s)->toVariant()});
    db().exec(u"insert into 消费单 (单号, 实付金额) values ('2', ?)"_s, {Money::parse(u"0.2"_s)->toVariant()});
    QCOMPARE(Money::fromVariant(db().scalar(u"select 应付金额 from 消费单 where 单号 = '1'"_s)), a);
    // Row 1's 0.1 and row 2's 0.2, summed by the database, must give the text 0.3000, exact to
    // four decimal places.
    QCOMPARE(Money::fromVariant(db().scalar(u"select sum(实付金额) from 消费单"_s)).toSqlText(), u"0.3000"_s);
}

void TestSchema::flagsAndAmountsDefaultToZero()
{
    // A bill is opened with its number alone; every amount and flag must read as zero, never null.
    db().exec(u"insert into 消费单 (单号) values ('202612160001')"_s);
    // Five amount, flag and count columns, then the business date.
    const auto rows = db().rows(u"select 应付金额, 实付金额, 是否挂帐, 是否刷卡, 人数, 营业日期 from 消费单"_s);
    QCOMPARE(rows.size(), size_t(1));
    const QSqlRecord &r = rows.front();
    for (int i = 0; i < 5; ++i) {
        QVERIFY2(!r.value(i).isNull(), qPrintable(r.fieldName(i)));
        QCOMPARE(r.value(i).toDouble(), 0.0);
    }
    // The business date has no default and stays null.
    QVERIFY(r.value(5).isNull());
}

void TestSchema::datesReadBackAsDates()
{
    db().exec(u"insert into 消费单 (单号, 营业日期) values ('1', ?)"_s, {QDate(2026, 2, 3)});
    QCOMPARE(db().scalar(u"select 营业日期 from 消费单"_s).toDate(), QDate(2026, 2, 3));
    // A between with that same day as both bounds must still find the row.
    QCOMPARE(db().scalar(u"select count(*) from 消费单 where 营业日期 between '2026-02-03' and '2026-02-03'"_s).toInt(),
             1);
}

void TestSchema::autoKeysAreNeverReused()
{
    db().exec(u"insert into 退菜原因 (退菜原因) values ('太咸')"_s);
    db().exec(u"insert into 台位区域设置 (区域名) values ('大厅')"_s);
    const int first = db().scalar(u"select max(ID) from 台位区域设置"_s).toInt();
    db().exec(u"delete from 台位区域设置"_s);
    db().exec(u"insert into 台位区域设置 (区域名) values ('包间')"_s);
    // The new row's key is above the deleted one's, so emptying the table does not restart the
    // keys.
    QVERIFY(db().scalar(u"select ID from 台位区域设置"_s).toInt() > first);
}

void TestSchema::duplicateNamesAreRefused_data()
{
    QTest::addColumn<QString>("insert");
    // Each template gets "0001", then "0002". The operator rows change only the number or only the
    // name, so the other column repeats. The "-- %1" rows put the value in an SQL comment, so the
    // second insert is the same statement.
    QTest::newRow("operator name") << u"insert into 管理员设置 (编号, 姓名) values ('%1', '张三')"_s;
    QTest::newRow("operator number") << u"insert into 管理员设置 (编号, 姓名) values ('0007', '张三%1')"_s;
    QTest::newRow("area name") << u"insert into 台位区域设置 (区域名) values ('大厅') -- %1"_s;
    QTest::newRow("bill number") << u"insert into 消费单 (单号) values ('202612160001') -- %1"_s;
    QTest::newRow("unit") << u"insert into 菜品单位 (单位) values ('份') -- %1"_s;
}

void TestSchema::duplicateNamesAreRefused()
{
    QFETCH(QString, insert);
    db().exec(insert.arg(u"0001"_s));
    try {
        db().exec(insert.arg(u"0002"_s));
        QFAIL("duplicate accepted");
    } catch (const DbError &e) {
        // The second insert must fail on a unique key, not on some other error.
        QVERIFY2(isUniqueViolation(e), qPrintable(e.driverText()));
    }
}

void TestSchema::repeatedDishLinesAreAllowed()
{
    // A merged bill holds two rows of one dish.
    for (int i = 0; i < 2; ++i) {
        db().exec(u"insert into 消费菜品 (消费单号, 菜品编号) values ('202612160001', '000001')"_s);
        db().exec(u"insert into 消费菜品明细 (消费单号, 菜品编号) values ('202612160001', '000001')"_s);
    }
    QCOMPARE(db().scalar(u"select count(*) from 消费菜品"_s).toInt(), 2);
}

void TestSchema::versionIsRecorded()
{
    QCOMPARE(db().scalar(u"select 版本 from "_s + SchemaUpgrade::VersionTable).toInt(), SchemaUpgrade::CurrentVersion);
    // inspect must recognise the new layout as this program's own.
    QCOMPARE(SchemaUpgrade::inspect(db()), SchemaUpgrade::State::Ours);
}

// Most tests take their database from the fixture's template instead of creating it: each copy must be
// what a new database gets, keys included, and a database of its own.
void TestSchema::templateCopiesHoldTheNewLayout()
{
    // Two separate copies, checked against the database init created directly.
    DbFixture first(DbFixture::WithSchema);
    DbFixture second(DbFixture::WithSchema);
    QCOMPARE(folded(first.db().tableNames()), folded(db().tableNames()));
    const auto expected = db().columnsByTable();
    const auto copied = first.db().columnsByTable();
    QCOMPARE(copied.size(), expected.size());
    // Each table's column list must match the created one's exactly.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(copied.value(it.key()), it.value());
    QCOMPARE(first.db().scalar(u"select 版本 from "_s + SchemaUpgrade::VersionTable).toInt(),
             SchemaUpgrade::CurrentVersion);
    QCOMPARE(SchemaUpgrade::inspect(first.db()), SchemaUpgrade::State::Ours);

    first.db().exec(u"insert into 菜品单位 (单位) values ('份')"_s);
    // The unique key on the unit came with the copy.
    QVERIFY_THROWS_EXCEPTION(DbError, first.db().exec(u"insert into 菜品单位 (单位) values ('份')"_s));
    // The row inserted into the first copy shows in neither the second copy nor the test's own
    // database.
    QCOMPARE(second.db().scalar(u"select count(*) from 菜品单位"_s).toInt(), 0);
    QCOMPARE(db().scalar(u"select count(*) from 菜品单位"_s).toInt(), 0);
}

LUNET_DB_CORE_TEST_MAIN(TestSchema)
#include "tst_schema.moc"
