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

void TestSchema::everyTableWithEveryColumn()
{
    const QStringList tables = db().tableNames();
    for (const TableDef &t : schemaTables()) {
        QVERIFY2(tables.contains(t.name, Qt::CaseInsensitive), qPrintable(t.name));
        const QStringList columns = db().columnNames(t.name);
        QCOMPARE(columns.size(), qsizetype(t.columns.size()));
        for (const ColumnDef &c : t.columns)
            QVERIFY2(columns.contains(c.name, Qt::CaseInsensitive), qPrintable(t.name + u'.' + c.name));
    }
}

void TestSchema::fiftyTwoTablesWithUniqueNames()
{
    QSet<QString> names;
    for (const TableDef &t : schemaTables())
        names.insert(t.name);
    QCOMPARE(names.size(), 52);
    QVERIFY(names.contains(u"销售价格表"_s));
    QVERIFY(names.contains(u"管理员类型"_s));
    QVERIFY(schemaTable(u"菜品"_s)->column(u"特价"_s) == nullptr);
}

void TestSchema::moneyIsExact()
{
    const Money a = *Money::parse(u"1234567.8901"_s);
    db().exec(u"insert into 消费单 (单号, 应付金额, 实付金额) values ('1', ?, ?)"_s, {a.toVariant(), Money::parse(u"0.1"_s)->toVariant()});
    db().exec(u"insert into 消费单 (单号, 实付金额) values ('2', ?)"_s, {Money::parse(u"0.2"_s)->toVariant()});
    QCOMPARE(Money::fromVariant(db().scalar(u"select 应付金额 from 消费单 where 单号 = '1'"_s)), a);
    QCOMPARE(Money::fromVariant(db().scalar(u"select sum(实付金额) from 消费单"_s)).toSqlText(), u"0.3000"_s);
}

void TestSchema::flagsAndAmountsDefaultToZero()
{
    // A bill is opened with its number alone; every amount and flag must read as zero, never null.
    db().exec(u"insert into 消费单 (单号) values ('202612160001')"_s);
    const auto rows = db().rows(u"select 应付金额, 实付金额, 是否挂帐, 是否刷卡, 人数, 营业日期 from 消费单"_s);
    QCOMPARE(rows.size(), size_t(1));
    const QSqlRecord &r = rows.front();
    for (int i = 0; i < 5; ++i) {
        QVERIFY2(!r.value(i).isNull(), qPrintable(r.fieldName(i)));
        QCOMPARE(r.value(i).toDouble(), 0.0);
    }
    QVERIFY(r.value(5).isNull());
}

void TestSchema::datesReadBackAsDates()
{
    db().exec(u"insert into 消费单 (单号, 营业日期) values ('1', ?)"_s, {QDate(2026, 2, 3)});
    QCOMPARE(db().scalar(u"select 营业日期 from 消费单"_s).toDate(), QDate(2026, 2, 3));
    QCOMPARE(db().scalar(u"select count(*) from 消费单 where 营业日期 between '2026-02-03' and '2026-02-03'"_s).toInt(), 1);
}

void TestSchema::autoKeysAreNeverReused()
{
    db().exec(u"insert into 退菜原因 (退菜原因) values ('太咸')"_s);
    db().exec(u"insert into 台位区域设置 (区域名) values ('大厅')"_s);
    const int first = db().scalar(u"select max(ID) from 台位区域设置"_s).toInt();
    db().exec(u"delete from 台位区域设置"_s);
    db().exec(u"insert into 台位区域设置 (区域名) values ('包间')"_s);
    QVERIFY(db().scalar(u"select ID from 台位区域设置"_s).toInt() > first);
}

void TestSchema::duplicateNamesAreRefused_data()
{
    QTest::addColumn<QString>("insert");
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
    QCOMPARE(SchemaUpgrade::inspect(db()), SchemaUpgrade::State::Ours);
}

LUNET_DB_CORE_TEST_MAIN(TestSchema)
#include "tst_schema.moc"
