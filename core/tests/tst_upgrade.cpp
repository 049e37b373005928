/*
 * Checks SchemaUpgrade against older, current, newer, foreign and empty databases. Each test runs
 * on a fresh DbFixture with a TBast built over it, a ScriptedPrompter and a FakeClock. Tests set
 * up a starting state with createOlderSchema, addOlderOperator or plain SQL, then call
 * SchemaUpgrade::run. They check the Report's counters together with the tables, columns, keys,
 * indexes and rows left behind. Many tests run the upgrade a second time and expect no change,
 * watching the statements it sends through setStatementObserver and filtering them with
 * changingStatements; raceAtEveryStatement lets two connections upgrade at once.
 */
#include "Bast.h"
#include "DbFixture.h"
#include "FakeClock.h"
#include "Money.h"
#include "OlderSchema.h"
#include "Operators.h"
#include "Race.h"
#include "Schema.h"
#include "SchemaUpgrade.h"
#include "ScriptedPrompter.h"
#include "Transaction.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestUpgrade : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void olderDatabaseIsBroughtUpToDate();
    void newRightsGoToExistingOperatorsOnly();
    void upToDateDatabaseOnlyRunsTheFiveUpdates();
    void dishWithoutIntroLosesTheOtherTwo();
    void secondRunChangesNothing();
    void missingBaseTableIsCreated();
    void newerDatabaseIsRefusedUnchanged();
    void foreignDatabaseIsRefusedUnchanged();
    void emptyDatabaseIsCreatedWhole();
    void repeatedOperatorNumbersGiveWay_data();
    void repeatedOperatorNumbersGiveWay();
    void twoStartsAddTheNumberKeyAtOnce();
    void repeatedDayPostingsAreMerged();
    void repeatedCreditRows_data();
    void repeatedCreditRows();
    void declaredIndexesReachAnOlderDatabase_data();
    void declaredIndexesReachAnOlderDatabase();
    void theBillLinesIndexWidensOnAnOlderDatabase();

private:
    // Keeps only statements whose first space-separated word, in lower case, is update, alter,
    // create, drop, insert or delete, so reads drop out. A statement that starts with a space has
    // an empty first word and is dropped too.
    static QStringList changingStatements(const QStringList &all);

    std::unique_ptr<DbFixture> m_fx;
    ScriptedPrompter m_prompter;
    FakeClock m_clock;
    // Created after m_fx in init because TBast is built over db(); cleanup resets it first, before
    // the fixture whose database it was given.
    std::unique_ptr<TBast> m_bast;
    Database &db() { return m_fx->db(); }
};

void TestUpgrade::init()
{
    m_fx = std::make_unique<DbFixture>();
    m_bast = std::make_unique<TBast>(db(), m_prompter, m_clock);
    // setDBObject gets pAccess for SQLite and pMSSQL for any other engine.
    m_bast->setDBObject(db().engine() == Engine::SQLite ? pAccess : pMSSQL);
}

void TestUpgrade::cleanup()
{
    m_bast.reset();
    m_fx.reset();
}

QStringList TestUpgrade::changingStatements(const QStringList &all)
{
    QStringList out;
    for (const QString &s : all) {
        const QString head = s.section(u' ', 0, 0).toLower();
        if (head == u"update"_s || head == u"alter"_s || head == u"create"_s || head == u"drop"_s || head == u"insert"_s
            || head == u"delete"_s)
            out << s;
    }
    return out;
}

void TestUpgrade::olderDatabaseIsBroughtUpToDate()
{
    createOlderSchema(db());
    addOlderOperator(db(), u"0001"_s, u"老王"_s);
    db().exec(u"insert into 菜品 (菜品编号, 菜品全名, 特价) values ('000001', '宫保鸡丁', 12)"_s);
    db().exec(u"insert into 顾客信息 (顾客编号, 顾客名) values ('00001', '李四')"_s);
    // Seeded with one operator, one dish carrying a 特价 value and one customer, the older layout
    // must be recognised as Ours before the run.
    QCOMPARE(SchemaUpgrade::inspect(db()), SchemaUpgrade::State::Ours);

    const SchemaUpgrade::Report report = SchemaUpgrade::run(db(), *m_bast);

    // Every table and column declared in schemaTables must exist afterwards, with columns compared
    // without regard to case.
    for (const TableDef &t : schemaTables()) {
        QVERIFY2(db().hasTable(t.name), qPrintable(t.name));
        const QStringList columns = db().columnNames(t.name);
        for (const ColumnDef &c : t.columns)
            QVERIFY2(columns.contains(c.name, Qt::CaseInsensitive), qPrintable(t.name + u'.' + c.name));
    }
    // The columns that the upgrade's steps add, and the two tables it creates.
    const std::pair<QString, QStringList> added[] = {
        {u"顾客信息"_s,
         {u"身份证号"_s, u"可用积分"_s, u"已用积分"_s, u"推荐人编号"_s, u"推荐人姓名"_s, u"推荐人性别"_s,
          u"推荐人类型"_s}},
        {u"顾客类型"_s, {u"启用"_s, u"积分下限"_s, u"积分上限"_s}},
        {u"管理员设置"_s, {u"开单数据删除"_s, u"顾客管理"_s, u"顾客类型设置"_s, u"顾客积分设置"_s, u"顾客充值"_s}},
        {u"库存表"_s, {u"简码"_s}},
        {u"前台销售"_s, {u"类型"_s}},
        {u"菜品"_s, {u"不打折"_s, u"成本"_s, u"套餐"_s}},
        {u"消费单"_s, {u"备注"_s}},
        // Ours: the mark that tells a bill from the next one of the same number.
        {u"消费单"_s, {u"开单标识"_s}},
    };
    for (const auto &[table, columns] : added)
        for (const QString &c : columns)
            QVERIFY2(db().columnNames(table).contains(c, Qt::CaseInsensitive), qPrintable(table + u'.' + c));
    // 22 is the sum of the list above: 7 customer columns, 3 customer-type columns, 5 rights, 1
    // for 库存表, 1 for 前台销售, 3 dish columns, 备注 and 开单标识, that is 7+3+5+1+1+3+1+1 = 22.
    QCOMPARE(report.columnsAdded, 22);
    QCOMPARE(report.tablesCreated, 2);
    QVERIFY(db().hasTable(u"积分记录"_s));
    QVERIFY(db().hasTable(u"套餐成分"_s));
    // The three dropped columns are the dish columns checked just below, and the dish row itself
    // must survive their removal.
    QCOMPARE(report.columnsDropped, 3);
    // The operators' numbers, the two kinds of the day's postings and the debts.
    QCOMPARE(report.keysAdded, 4);
    // The reservations' due index.
    QCOMPARE(report.indexesAdded, 1);
    const QStringList dish = db().columnNames(u"菜品"_s);
    for (const QString &gone : {u"简介"_s, u"特价"_s, u"是否特价"_s})
        QVERIFY(!dish.contains(gone));
    QCOMPARE(db().scalar(u"select 菜品全名 from 菜品"_s).toString(), u"宫保鸡丁"_s);
    // The customer columns the upgrade added hold their defaults for existing rows.
    QCOMPARE(db().scalar(u"select 可用积分 from 顾客信息"_s).toInt(), 0);
    // The version table must record CurrentVersion as its highest 版本.
    QCOMPARE(db().scalar(u"select max(版本) from "_s + SchemaUpgrade::VersionTable).toInt(),
             SchemaUpgrade::CurrentVersion);
}

void TestUpgrade::newRightsGoToExistingOperatorsOnly()
{
    createOlderSchema(db());
    addOlderOperator(db(), u"0001"_s, u"老王"_s);
    addOlderOperator(db(), u"0002"_s, u"小李"_s);
    SchemaUpgrade::run(db(), *m_bast);

    const QStringList added{u"开单数据删除"_s, u"顾客管理"_s, u"顾客类型设置"_s, u"顾客积分设置"_s, u"顾客充值"_s};
    // Each of the five new rights must be true for both operators that existed before the upgrade.
    for (const QString &right : added) {
        QCOMPARE(
            db().scalar(u"select count(*) from 管理员设置 where "_s + right + u" = "_s + m_bast->SqlTrue()).toInt(), 2);
    }
    // The rights they had stay as they were.
    QCOMPARE(db().scalar(u"select count(*) from 管理员设置 where 结帐 = "_s + m_bast->SqlFalse()).toInt(), 2);
    // An operator added later carries what was written, and a right not written is false.
    db().exec(u"insert into 管理员设置 (编号, 姓名, 密码, 顾客管理) values ('0003', '新人', 'x', ?)"_s, {true});
    // The run's rights updates only touch rows where a right is Null. 开单数据删除 staying false for
    // operator 0003 therefore means a row inserted after the first upgrade already holds false
    // there.
    SchemaUpgrade::run(db(), *m_bast);
    const auto rows = db().rows(u"select 开单数据删除, 顾客管理 from 管理员设置 where 编号 = '0003'"_s);
    QCOMPARE(rows.front().value(0).toBool(), false);
    QCOMPARE(rows.front().value(1).toBool(), true);
    // Operators::rightColumns must now list 20 rights.
    QCOMPARE(Operators::rightColumns().size(), 20);
}

void TestUpgrade::upToDateDatabaseOnlyRunsTheFiveUpdates()
{
    SchemaUpgrade::createNew(db());
    addOlderOperator(db(), u"0001"_s, u"老王"_s);
    QStringList seen;
    // Records every statement the run sends, until the observer is cleared right after.
    db().setStatementObserver([&](const QString &s) { seen << s; });
    const SchemaUpgrade::Report report = SchemaUpgrade::run(db(), *m_bast);
    db().setStatementObserver({});
    QCOMPARE(
        report.columnsAdded + report.tablesCreated + report.columnsDropped + report.keysAdded + report.indexesAdded, 0);
    // A current database gets exactly these five updates, in this order, each setting a right to
    // SqlTrue only where it is Null; no other statement may change anything.
    const QString t = m_bast->SqlTrue();
    QStringList expected;
    for (const QString &right : {u"开单数据删除"_s, u"顾客管理"_s, u"顾客类型设置"_s, u"顾客积分设置"_s, u"顾客充值"_s})
        expected << u"update 管理员设置 set "_s + right + u"="_s + t + u" where "_s + right + u" is Null"_s;
    QCOMPARE(changingStatements(seen), expected);
}

void TestUpgrade::dishWithoutIntroLosesTheOtherTwo()
{
    createOlderSchema(db(), {u"特价"_s, u"是否特价"_s});
    // Only 特价 and 是否特价 are expected to go here, so columnsDropped is 2 rather than 3, and the new
    // 成本 column is still added.
    const SchemaUpgrade::Report report = SchemaUpgrade::run(db(), *m_bast);
    QCOMPARE(report.columnsDropped, 2);
    const QStringList dish = db().columnNames(u"菜品"_s);
    QVERIFY(!dish.contains(u"特价"_s));
    QVERIFY(!dish.contains(u"是否特价"_s));
    QVERIFY(dish.contains(u"成本"_s));
}

void TestUpgrade::secondRunChangesNothing()
{
    createOlderSchema(db());
    SchemaUpgrade::run(db(), *m_bast);
    // A second run over an upgraded database must count no change of any kind.
    const SchemaUpgrade::Report again = SchemaUpgrade::run(db(), *m_bast);
    QCOMPARE(again.columnsAdded + again.tablesCreated + again.columnsDropped + again.keysAdded + again.indexesAdded, 0);
}

void TestUpgrade::missingBaseTableIsCreated()
{
    SchemaUpgrade::createNew(db());
    // Dropping one table from a new database must make the run create exactly that one table.
    db().exec(u"DROP TABLE 考勤统计"_s);
    const SchemaUpgrade::Report report = SchemaUpgrade::run(db(), *m_bast);
    QCOMPARE(report.tablesCreated, 1);
    QVERIFY(db().hasTable(u"考勤统计"_s));
}

void TestUpgrade::newerDatabaseIsRefusedUnchanged()
{
    createOlderSchema(db());
    // A version one above CurrentVersion is what makes inspect report Newer.
    db().exec(u"CREATE TABLE "_s + SchemaUpgrade::VersionTable + u" (版本 integer NOT NULL)"_s);
    db().exec(u"insert into "_s + SchemaUpgrade::VersionTable + u" (版本) values (?)"_s,
              {SchemaUpgrade::CurrentVersion + 1});
    QCOMPARE(SchemaUpgrade::inspect(db()), SchemaUpgrade::State::Newer);
    const QStringList before = db().columnNames(u"顾客信息"_s);
    try {
        SchemaUpgrade::run(db(), *m_bast);
        QFAIL("a newer database was accepted");
    } catch (const AppError &e) {
        QCOMPARE(e.text(), u"数据库由更新版本的程序建立，本程序无法使用。请升级程序。"_s);
    }
    // Unchanged 顾客信息 columns and the absent 积分记录 table show the refusal came before any step ran.
    QCOMPARE(db().columnNames(u"顾客信息"_s), before);
    QVERIFY(!db().hasTable(u"积分记录"_s));
}

void TestUpgrade::foreignDatabaseIsRefusedUnchanged()
{
    db().exec(u"CREATE TABLE invoices (id integer, amount integer)"_s);
    // A database holding only an unrelated table is Foreign. The run throws AppError, and
    // tableNames still lists only invoices, so not even the version table was created.
    QCOMPARE(SchemaUpgrade::inspect(db()), SchemaUpgrade::State::Foreign);
    QVERIFY_THROWS_EXCEPTION(AppError, SchemaUpgrade::run(db(), *m_bast));
    QCOMPARE(db().tableNames(), QStringList{u"invoices"_s});
}

void TestUpgrade::emptyDatabaseIsCreatedWhole()
{
    QCOMPARE(SchemaUpgrade::inspect(db()), SchemaUpgrade::State::Empty);
    // With nothing present the run builds the whole schema: 52 tables plus the version table make
    // 53.
    SchemaUpgrade::run(db(), *m_bast);
    // The 52 tables and the table of the schema's version.
    QCOMPARE(db().tableNames().size(), qsizetype(53));
}

void TestUpgrade::repeatedOperatorNumbersGiveWay_data()
{
    // Each stored string splits at its first space into number and name; expected strings are name
    // then number, sorted by name to match the query.
    QTest::addColumn<QStringList>("stored"); // number and name, in the order stored
    QTest::addColumn<QStringList>("expected"); // name and number afterwards, by name
    QTest::addColumn<int>("renumbered");
    QTest::newRow("no repeats") << QStringList{u"0001 老王"_s, u"0002 小李"_s}
                                << QStringList{u"小李 0002"_s, u"老王 0001"_s} << 0;
    QTest::newRow("one repeat, the first stored keeps it")
        << QStringList{u"0001 老王"_s, u"0001 小李"_s, u"0002 阿杰"_s}
        << QStringList{u"小李 0003"_s, u"老王 0001"_s, u"阿杰 0002"_s} << 1;
    // Across these rows, the first stored row keeps a repeated number. Each later copy, in stored
    // order, takes one past the largest numeric number, padded to four digits. Three 0005 rows
    // give b 0005, a 0006 and c 0007, so two are renumbered.
    QTest::newRow("three alike") << QStringList{u"0005 b"_s, u"0005 a"_s, u"0005 c"_s}
                                 << QStringList{u"a 0006"_s, u"b 0005"_s, u"c 0007"_s} << 2;
    // 10000 is already past four digits, so the repeat becomes 10001.
    QTest::newRow("numbers past their width") << QStringList{u"9999 a"_s, u"10000 b"_s, u"10000 c"_s}
                                              << QStringList{u"a 9999"_s, u"b 10000"_s, u"c 10001"_s} << 1;
    // Numbers that are not numbers are passed over when counting on.
    QTest::newRow("not numbers") << QStringList{u"A1 x"_s, u"A1 y"_s, u"0003 z"_s}
                                 << QStringList{u"x A1"_s, u"y 0004"_s, u"z 0003"_s} << 1;
    // A1 is not a number, and with no numeric number at all the count starts from 0001.
    QTest::newRow("no number at all") << QStringList{u"A1 x"_s, u"A1 y"_s} << QStringList{u"x A1"_s, u"y 0001"_s} << 1;
}

void TestUpgrade::repeatedOperatorNumbersGiveWay()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, expected);
    QFETCH(int, renumbered);
    createOlderSchema(db());
    for (const QString &row : stored)
        addOlderOperator(db(), row.section(u' ', 0, 0), row.section(u' ', 1));

    const SchemaUpgrade::Report report = SchemaUpgrade::run(db(), *m_bast);
    // The operators' numbers, and the day's postings and the debts, which hold no rows here.
    QCOMPARE(report.keysAdded, 4);
    QCOMPARE(report.rowsMerged, 0);
    QCOMPARE(report.rowsRenumbered, renumbered);
    QStringList rows;
    for (const QSqlRecord &r : db().rows(u"select 姓名, 编号 from 管理员设置 order by 姓名"_s))
        rows << r.value(0).toString() + u' ' + r.value(1).toString();
    QCOMPARE(rows, expected);
    QCOMPARE(db().scalar(u"select max(版本) from "_s + SchemaUpgrade::VersionTable).toInt(),
             SchemaUpgrade::CurrentVersion);

    // Reusing the number of the first row by name must now fail, showing the unique key is in
    // place; a further run then adds no key.
    QVERIFY_THROWS_EXCEPTION(DbError, addOlderOperator(db(), expected.front().section(u' ', 1), u"新人"_s));
    QCOMPARE(SchemaUpgrade::run(db(), *m_bast).keysAdded, 0);
}

void TestUpgrade::twoStartsAddTheNumberKeyAtOnce()
{
    createOlderSchema(db());
    SchemaUpgrade::run(db(), *m_bast);
    // Each round the setup drops ux_管理员设置_编号 and restores three operators with 0001 repeated. One
    // worker upgrades with m_bast and the other with its own TBast on the system clock. Whatever
    // the interleaving, only 小李 may be renumbered, to 0003, and the key must reject 0003
    // afterwards.
    raceAtEveryStatement(
        *m_fx,
        [&] {
            // Up to date but for the key, with a repeated number.
            db().exec(u"DROP INDEX IF EXISTS ux_管理员设置_编号"_s);
            db().exec(u"delete from 管理员设置"_s);
            addOlderOperator(db(), u"0001"_s, u"老王"_s);
            addOlderOperator(db(), u"0001"_s, u"小李"_s);
            addOlderOperator(db(), u"0002"_s, u"阿杰"_s);
        },
        [&](Database &db) { SchemaUpgrade::run(db, *m_bast); },
        [&](Database &db) {
            ScriptedPrompter prompter;
            TBast bast(db, prompter, Clock::system());
            bast.setDBObject(db.engine() == Engine::SQLite ? pAccess : pMSSQL);
            SchemaUpgrade::run(db, bast);
        },
        [&](qint64) {
            QStringList rows;
            for (const QSqlRecord &r : db().rows(u"select 姓名, 编号 from 管理员设置 order by 姓名"_s))
                rows << r.value(0).toString() + u' ' + r.value(1).toString();
            QCOMPARE(rows, (QStringList{u"小李 0003"_s, u"老王 0001"_s, u"阿杰 0002"_s}));
            QVERIFY_THROWS_EXCEPTION(DbError, addOlderOperator(db(), u"0003"_s, u"新人"_s));
        });
}

void TestUpgrade::repeatedDayPostingsAreMerged()
{
    createOlderSchema(db());
    const QString sale
        = u"insert into 前台销售 (销售日期, 货品名称, 所属区域, 销售数量, 销售单价, 实收金额, 当班收银员) "
          "values (?, ?, ?, ?, ?, ?, ?)"_s;
    const QDate day(2026, 12, 16);
    db().exec(sale, {day, u"猪肉"_s, u"大厅"_s, 0.6, u"30"_s, u"18"_s, u"王芳"_s});
    db().exec(sale, {day, u"餐盒"_s, u"大厅"_s, 3, u"0.5"_s, u"1.5"_s, u"王芳"_s});
    db().exec(sale, {day, u"猪肉"_s, u"大厅"_s, 0.4, u"31"_s, u"12.4"_s, u"赵六"_s});
    db().exec(sale, {day, u"猪肉"_s, u"包间"_s, 1, u"30"_s, u"30"_s, u"赵六"_s});
    db().exec(sale, {day.addDays(1), u"猪肉"_s, u"大厅"_s, 2, u"30"_s, u"60"_s, u"赵六"_s});
    db().exec(sale, {day, u"猪肉"_s, u"大厅"_s, 1, u"32"_s, u"32"_s, u"小李"_s});
    // A row without an area clashes with nothing.
    db().exec(sale, {day, u"猪肉"_s, QVariant(), 1, u"30"_s, u"30"_s, u"小李"_s});
    db().exec(sale, {day, u"猪肉"_s, QVariant(), 1, u"30"_s, u"30"_s, u"小李"_s});
    const QString ranked = u"insert into 菜品销售排名 (菜品编号, 日期, 所属区域, 数量) values (?, ?, ?, ?)"_s;
    db().exec(ranked, {u"004"_s, day, u"大厅"_s, 3});
    db().exec(ranked, {u"004"_s, day, u"包间"_s, 1});
    db().exec(ranked, {u"004"_s, day, u"大厅"_s, 2.5});
    db().exec(ranked, {u"002"_s, day, u"大厅"_s, 1});

    const SchemaUpgrade::Report report = SchemaUpgrade::run(db(), *m_bast);

    QCOMPARE(report.keysAdded, 4);
    // The 12-16 rows for 猪肉 in 大厅 with IDs 1, 3 and 6 merge into row 1 despite their differing
    // prices and cashiers. Quantity becomes 0.6 + 0.4 + 1 = 2 and amount 18 + 12.4 + 32 = 62.4.
    // The two 004 大厅 ranking rows merge into 3 + 2.5 = 5.5. rowsMerged 3 counts rows 3 and 6 plus
    // one ranking row.
    QCOMPARE(report.rowsMerged, 3);
    QStringList sales;
    for (const QSqlRecord &r : db().rows(u"select ID, 销售日期, 货品名称, coalesce(所属区域, '-'), 销售数量, 销售单价, "
                                         "实收金额, 当班收银员 from 前台销售 order by ID"_s))
        sales << QStringList{r.value(0).toString(),
                             r.value(1).toDate().toString(u"MM-dd"_s),
                             r.value(2).toString(),
                             r.value(3).toString(),
                             QString::number(r.value(4).toDouble()),
                             QString::number(Money::fromVariant(r.value(5)).toDouble()),
                             QString::number(Money::fromVariant(r.value(6)).toDouble()),
                             r.value(7).toString()}
                     .join(u'|');
    // The first row of a key keeps its price and cashier and receives the sums.
    QCOMPARE(sales,
             (QStringList{u"1|12-16|猪肉|大厅|2|30|62.4|王芳"_s, u"2|12-16|餐盒|大厅|3|0.5|1.5|王芳"_s,
                          u"4|12-16|猪肉|包间|1|30|30|赵六"_s, u"5|12-17|猪肉|大厅|2|30|60|赵六"_s,
                          u"7|12-16|猪肉|-|1|30|30|小李"_s, u"8|12-16|猪肉|-|1|30|30|小李"_s}));
    QStringList ranking;
    for (const QSqlRecord &r :
         db().rows(u"select 菜品编号, 所属区域, 数量 from 菜品销售排名 order by 菜品编号, 所属区域"_s))
        ranking << r.value(0).toString() + u'|' + r.value(1).toString() + u'|' + QString::number(r.value(2).toDouble());
    QCOMPARE(ranking.size(), 3);
    QVERIFY(ranking.contains(u"004|大厅|5.5"_s));
    QVERIFY(ranking.contains(u"004|包间|1"_s));
    QVERIFY(ranking.contains(u"002|大厅|1"_s));

    // The keys hold from now on, and a second start finds nothing to do.
    QVERIFY_THROWS_EXCEPTION(DbError, db().exec(sale, {day, u"餐盒"_s, u"大厅"_s, 1, u"0.5"_s, u"0.5"_s, u"王芳"_s}));
    // A second ranking row for 002 in 大厅 on the same day must now be refused too.
    QVERIFY_THROWS_EXCEPTION(DbError, db().exec(ranked, {u"002"_s, day, u"大厅"_s, 1}));
    const SchemaUpgrade::Report again = SchemaUpgrade::run(db(), *m_bast);
    QCOMPARE(again.keysAdded + again.rowsMerged, 0);
}

void TestUpgrade::repeatedCreditRows_data()
{
    QTest::addColumn<QStringList>("credits"); // 消费单号|顾客编号|挂帐日期|挂帐金额, in the order stored
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<QStringList>("after"); // ID|消费单号|顾客编号|挂帐金额
    const QStringList other{u"B2|00003|2026-12-01|30"_s};
    // These two rows differ only by a trailing space in the customer number, the date and the way
    // 80 is written, and are treated as copies. The B2 row added to every case shows an unrelated
    // debt keeps its ID 3.
    QTest::newRow("copies of one debt") << (QStringList{u"B1|00001|2026-12-01|80"_s, u"B1|00001 |2026-12-02|80.00"_s}
                                            << other)
                                        << true << QStringList{u"1|B1|00001|80"_s, u"3|B2|00003|30"_s};
    QTest::newRow("two customers") << (QStringList{u"B1|00001|2026-12-01|80"_s, u"B1|00002|2026-12-01|80"_s} << other)
                                   << false << QStringList{u"1|B1|00001|80"_s, u"2|B1|00002|80"_s, u"3|B2|00003|30"_s};
    QTest::newRow("two amounts") << (QStringList{u"B1|00001|2026-12-01|80"_s, u"B1|00001|2026-12-01|70"_s} << other)
                                 << false << QStringList{u"1|B1|00001|80"_s, u"2|B1|00001|70"_s, u"3|B2|00003|30"_s};
}

void TestUpgrade::repeatedCreditRows()
{
    QFETCH(QStringList, credits);
    QFETCH(bool, keyed);
    QFETCH(QStringList, after);
    createOlderSchema(db());
    for (const QString &c : credits) {
        const QStringList f = c.split(u'|');
        db().exec(u"insert into 挂帐信息 (消费单号, 顾客编号, 挂帐日期, 挂帐金额) values (?, ?, ?, ?)"_s,
                  {f[0], f[1], QDate::fromString(f[2], Qt::ISODate), Money::parse(f[3])->toVariant()});
    }
    auto rows = [&] {
        QStringList out;
        for (const QSqlRecord &r : db().rows(u"select ID, 消费单号, 顾客编号, 挂帐金额 from 挂帐信息 order by ID"_s))
            out << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString().trimmed(),
                               QString::number(Money::fromVariant(r.value(3)).toDouble())}
                       .join(u'|');
        return out;
    };

    const SchemaUpgrade::Report report = SchemaUpgrade::run(db(), *m_bast);

    // Copies are one debt; rows that disagree may each be owed, so all stay and the key waits.
    QCOMPARE(report.keysAdded, keyed ? 4 : 3);
    QCOMPARE(report.keysDeferred, keyed ? 0 : 1);
    QCOMPARE(report.rowsMerged, keyed ? 1 : 0);
    QCOMPARE(rows(), after);
    const QString insert
        = u"insert into 挂帐信息 (消费单号, 顾客编号, 挂帐日期, 挂帐金额) values ('B2', '00004', ?, 1)"_s;
    if (keyed) {
        // This row reuses bill B2 while customer, date and amount all differ from the stored B2
        // row, and it must be refused once the key is declared.
        QVERIFY_THROWS_EXCEPTION(DbError, db().exec(insert, {QDate(2026, 12, 3)}));
        return;
    }
    // Once the disagreeing rows are settled, the next start declares the key.
    QCOMPARE(SchemaUpgrade::run(db(), *m_bast).keysDeferred, 1);
    // Deleting both B1 rows leaves no disagreeing rows, so the deferred key is added on this run.
    db().exec(u"delete from 挂帐信息 where 消费单号 = 'B1'"_s);
    const SchemaUpgrade::Report later = SchemaUpgrade::run(db(), *m_bast);
    QCOMPARE(later.keysAdded, 1);
    QCOMPARE(later.keysDeferred, 0);
    QVERIFY_THROWS_EXCEPTION(DbError, db().exec(insert, {QDate(2026, 12, 3)}));
}

void TestUpgrade::declaredIndexesReachAnOlderDatabase_data()
{
    QTest::addColumn<QString>("before"); // run on the older database first
    QTest::addColumn<QString>("dueIndex"); // the name the due columns are indexed under afterwards
    QTest::addColumn<int>("added");
    // No index covers the due columns, so the run adds ix_预定台位_4.
    QTest::newRow("missing") << QString() << u"ix_预定台位_4"_s << 1;
    // An index on the same columns serves the same searches: none is made twice.
    QTest::newRow("same columns under another name")
        << u"CREATE INDEX 预定到期 ON 预定台位 (是否过期, 是否撤消, 定用日期)"_s << u"预定到期"_s << 0;
    // The columns in another order do not serve them.
    QTest::newRow("same columns in another order")
        << u"CREATE INDEX 预定到期 ON 预定台位 (定用日期, 是否过期, 是否撤消)"_s << u"ix_预定台位_4"_s << 1;
    // An older layout that numbered the indexes otherwise gives the name up.
    QTest::newRow("its name on other columns")
        << u"CREATE INDEX ix_预定台位_4 ON 预定台位 (顾客编号)"_s << u"ix_预定台位_4"_s << 1;
}

void TestUpgrade::declaredIndexesReachAnOlderDatabase()
{
    QFETCH(QString, before);
    QFETCH(QString, dueIndex);
    QFETCH(int, added);
    createOlderSchema(db());
    // The older layout starts without ix_预定台位_4 on the reservations table.
    QVERIFY(!db().indexesByTable().value(u"预定台位"_s).contains(u"ix_预定台位_4"_s));
    if (!before.isEmpty())
        db().exec(before);

    QCOMPARE(SchemaUpgrade::run(db(), *m_bast).indexesAdded, added);

    const auto present = db().indexesByTable();
    const QHash<QString, QStringList> reservations = present.value(u"预定台位"_s);
    // The due columns must be indexed in exactly this order under dueIndex. The name is lowered
    // before lookup, as table and column names are in the loop below.
    QCOMPARE(reservations.value(dueIndex.toLower()), (QStringList{u"是否过期"_s, u"是否撤消"_s, u"定用日期"_s}));
    QCOMPARE(reservations.value(u"ix_预定台位_1"_s), QStringList{u"台位编号"_s});
    // Every other declared index is there by the name a new database gives it, or was already
    // covered under another.
    for (const TableDef &t : schemaTables()) {
        const auto mine = present.value(t.name.toLower());
        for (qsizetype i = 0; i < qsizetype(t.indexes.size()); ++i) {
            QStringList columns;
            for (const QString &c : t.indexes[size_t(i)])
                columns << c.toLower();
            // Each declared index must match some present index's column list exactly, in order
            // and in lower case, whatever that index is named.
            QVERIFY2(std::find(mine.begin(), mine.end(), columns) != mine.end(),
                     qPrintable(t.name + u": "_s + columns.join(u", "_s)));
        }
    }

    // The next start only looks.
    QStringList seen;
    // With everything in place, the next run's only changing statements may be the rights updates
    // on 管理员设置.
    db().setStatementObserver([&](const QString &s) { seen << s; });
    QCOMPARE(SchemaUpgrade::run(db(), *m_bast).indexesAdded, 0);
    db().setStatementObserver({});
    for (const QString &s : changingStatements(seen))
        QVERIFY2(s.startsWith(u"update 管理员设置"_s), qPrintable(s));
}

// Older databases indexed the kept lines by their bill alone; the index under that name now holds
// every column a period's dishes are summed from.
void TestUpgrade::theBillLinesIndexWidensOnAnOlderDatabase()
{
    createOlderSchema(db());
    // Puts an index on the bill column alone under the same name, and adds one line before the
    // run.
    db().exec(u"DROP INDEX ix_消费菜品明细_1"_s);
    db().exec(u"CREATE INDEX ix_消费菜品明细_1 ON 消费菜品明细 (消费单号)"_s);
    db().exec(u"insert into 消费菜品明细 (消费单号, 菜品编号, 数量, 价格) values ('B1', '001', 2, 56)"_s);

    SchemaUpgrade::run(db(), *m_bast);

    const QHash<QString, QStringList> lines = db().indexesByTable().value(u"消费菜品明细"_s);
    // The old name must now cover four columns, ix_消费菜品明细_2 must stay on 菜品编号, the line must
    // survive, and a second run must add no index.
    QCOMPARE(lines.value(u"ix_消费菜品明细_1"_s), (QStringList{u"消费单号"_s, u"菜品编号"_s, u"数量"_s, u"价格"_s}));
    QCOMPARE(lines.value(u"ix_消费菜品明细_2"_s), QStringList{u"菜品编号"_s});
    QCOMPARE(db().scalar(u"select count(*) from 消费菜品明细 where 消费单号 = 'B1'"_s).toInt(), 1);
    QCOMPARE(SchemaUpgrade::run(db(), *m_bast).indexesAdded, 0);
}

LUNET_DB_CORE_TEST_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
