/*
 * Checks that a result row can be read by column name, both through Database::rows and through the
 * QSqlQuery that Database::exec returns. Names tried include upper-case, lower-case, Chinese and
 * mixed-case columns and aliases. init builds 货品 rows 1 and 2, both pointing to 进货 row 7, and each
 * statement is run with 1 bound, so each returns exactly one row.
 */
#include "DbFixture.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Result rows are read by column name: the names that the stores use must find their column on both
// engines, whatever case the server folds an unquoted name or alias to.
class TestRecordNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void readByName_data();
    void readByName();

private:
    std::unique_ptr<DbFixture> m_fx;
};

void TestRecordNames::init()
{
    m_fx = std::make_unique<DbFixture>();
    Database &db = m_fx->db();
    db.exec(u"create table 货品 (ID integer primary key, 货名 text, 进货ID integer)"_s);
    db.exec(u"create table 进货 (ID integer primary key, 货名 text)"_s);
    db.exec(u"insert into 进货 (ID, 货名) values (?, ?)"_s, {7, u"面粉"_s});
    db.exec(u"insert into 货品 (ID, 货名, 进货ID) values (?, ?, ?)"_s, {1, u"白菜"_s, 7});
    db.exec(u"insert into 货品 (ID, 货名, 进货ID) values (?, ?, ?)"_s, {2, u"豆腐"_s, 7});
}

void TestRecordNames::cleanup()
{
    m_fx.reset();
}

void TestRecordNames::readByName_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("upper-case key") << u"select ID, 货名 from 货品 where ID = ?"_s << u"ID"_s << u"1"_s;
    // The name is asked in lower case while the select list writes ID, so the lookup must find it
    // whatever case the engine returns.
    QTest::newRow("key read in lower case") << u"select ID, 货名 from 货品 where ID = ?"_s << u"id"_s << u"1"_s;
    QTest::newRow("Chinese column") << u"select ID, 货名 from 货品 where ID = ?"_s << u"货名"_s << u"白菜"_s;
    QTest::newRow("Chinese column with an ASCII part")
        << u"select 货名, 进货ID from 货品 where ID = ?"_s << u"进货ID"_s << u"7"_s;
    QTest::newRow("column named through its table")
        << u"select g.货名 from 货品 g where g.ID = ?"_s << u"货名"_s << u"白菜"_s;
    QTest::newRow("alias of a count") << u"select count(*) as n from 货品 where ID >= ?"_s << u"n"_s << u"2"_s;
    QTest::newRow("mixed-case alias") << u"select coalesce(max(ID), 0) as LastId from 货品 where ID >= ?"_s
                                      << u"LastId"_s << u"2"_s;
    QTest::newRow("Chinese alias") << u"select count(*) as 件数 from 货品 where ID >= ?"_s << u"件数"_s << u"2"_s;
    // Both tables have a column 货名, so only the aliases tell the two apart by name.
    QTest::newRow("one name of two tables, told apart by aliases")
        << u"select g.货名 as 货品名, p.货名 as 进货名 from 货品 g join 进货 p on p.ID = g.进货ID where g.ID = ?"_s
        << u"进货名"_s << u"面粉"_s;
}

void TestRecordNames::readByName()
{
    QFETCH(QString, sql);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    Database &db = m_fx->db();

    // With 1 bound, the key filters pick 货品 row 1, and the counts over ID >= 1 take rows 1 and 2,
    // giving 2.
    const auto rows = db.rows(sql, {1});
    QCOMPARE(rows.size(), size_t(1));
    // indexOf is checked first, so a missing name fails with the name in the message instead of
    // comparing an empty value.
    QVERIFY2(rows.front().indexOf(name) >= 0, qPrintable(name));
    QCOMPARE(rows.front().value(name).toString(), expected);

    QSqlQuery q = db.exec(sql, {1});
    QVERIFY(q.next());
    QCOMPARE(q.value(name).toString(), expected);
}

LUNET_DB_CORE_TEST_MAIN(TestRecordNames)
#include "tst_recordnames.moc"
