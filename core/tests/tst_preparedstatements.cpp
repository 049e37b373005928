/*
 * A Qt Test suite that checks how a Database reuses prepared statements on one connection. QtTest
 * runs init before each test function and cleanup after it, so every test starts from a new
 * DbFixture holding table t with three rows and shares nothing with other tests. Tests read
 * prepareCount or roundTrips before and after their calls and compare the difference. Other tests
 * check results during nested reads, after failed or rolled-back transactions, after reconnecting
 * and after a schema change, plus how keyText maps typed text to a stored key.
 */
#include "DbFixture.h"
#include "Errors.h"
#include "Transaction.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Statements with values are prepared once per connection and reused, without ever mixing up results.
class TestPreparedStatements : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sameTextIsPreparedOnce();
    void reuseCostsOneRoundTrip();
    void nestedUseOfOneTextGivesItsOwnRows();
    void failedStatementInATransactionLeavesItUsable();
    void statementPreparedInARolledBackTransactionStillRuns();
    void newConnectionPreparesAgain();
    void changedTableIsReadAsItIsNow();
    void keyTextMatchesAnEmptyKey_data();
    void keyTextMatchesAnEmptyKey();

private:
    // Owned here so that cleanup can destroy the fixture and its connection after each test.
    std::unique_ptr<DbFixture> m_fx;
};

void TestPreparedStatements::init()
{
    m_fx = std::make_unique<DbFixture>();
    m_fx->db().exec(u"create table t (id integer primary key, v integer)"_s);
    // Seeds the rows (1,10), (2,20) and (3,30), so tests can expect v to equal id times 10.
    for (int i = 1; i <= 3; ++i)
        m_fx->db().exec(u"insert into t (id, v) values (?, ?)"_s, {i, i * 10});
}

void TestPreparedStatements::cleanup()
{
    m_fx.reset();
}

void TestPreparedStatements::sameTextIsPreparedOnce()
{
    Database &db = m_fx->db();
    // Counts are compared as differences because init has already run statements on this
    // connection.
    const qint64 before = db.prepareCount();
    for (int i = 4; i <= 6; ++i)
        QCOMPARE(db.write(u"insert into t (id, v) values (?, ?)"_s, {i, i * 10}), 1);
    // Three writes of one text with different values expect a single prepare.
    QCOMPARE(db.prepareCount() - before, 1);
    for (int i = 1; i <= 6; ++i)
        QCOMPARE(db.scalar(u"select v from t where id = ?"_s, {i}).toInt(), i * 10);
    QCOMPARE(db.rows(u"select id from t where v > ? order by id"_s, {40}).size(), size_t(2));
    QCOMPARE(db.rows(u"select id from t where v > ? order by id"_s, {10}).size(), size_t(5));
    // Values 10 to 60 give 2 rows above 40 and 5 above 10. The total is 3 because the insert, the
    // scalar select and the rows select are three distinct texts, whatever their values.
    QCOMPARE(db.prepareCount() - before, 3);
}

void TestPreparedStatements::reuseCostsOneRoundTrip()
{
    Database &db = m_fx->db();
    const QString sql = u"update t set v = v + 1 where id = ?"_s;
    qint64 before = db.roundTrips();
    db.write(sql, {1});
    QCOMPARE(db.roundTrips() - before, 2); // prepare and execute
    before = db.roundTrips();
    for (int i = 0; i < 5; ++i)
        db.write(sql, {2});
    // Once prepared, the text costs one round trip per call, so 5 calls cost 5.
    QCOMPARE(db.roundTrips() - before, 5);
    // Row 2 started at 20 and was raised five times, giving 25.
    QCOMPARE(db.scalar(u"select v from t where id = ?"_s, {2}).toInt(), 25);
}

void TestPreparedStatements::nestedUseOfOneTextGivesItsOwnRows()
{
    Database &db = m_fx->db();
    const QString sql = u"select id, v from t where id >= ? order by id"_s;
    db.rows(sql, {1}); // prepared and kept
    // A caller still reading one result of the text while it runs the same text again.
    QSqlQuery outer = db.execScrollable(sql, {2});
    QList<int> seen;
    while (outer.next()) {
        seen << outer.value(0).toInt();
        // Outer id 2 asks for ids from 3 and gets 1 row. Outer id 3 asks for ids from 4 and gets 0
        // rows, which matches 3 minus the outer id.
        const auto inner = db.rows(sql, {outer.value(0).toInt() + 1});
        QCOMPARE(int(inner.size()), 3 - outer.value(0).toInt());
        for (const QSqlRecord &r : inner)
            QCOMPARE(r.value(1).toInt(), r.value(0).toInt() * 10);
        // With the outer read still open, scalar takes the first column of the first row, id 1.
        QCOMPARE(db.scalar(sql, {1}).toInt(), 1);
    }
    // The outer result still yields ids 2 and 3, so the inner runs did not disturb it.
    QCOMPARE(seen, (QList<int>{2, 3}));
    QCOMPARE(db.scalar(sql, {3}).toInt(), 3);
}

void TestPreparedStatements::failedStatementInATransactionLeavesItUsable()
{
    Database &db = m_fx->db();
    const QString insert = u"insert into t (id, v) values (?, ?)"_s;
    db.write(insert, {4, 40});
    {
        Transaction tx(db);
        // Id 1 already exists, so the primary key rejects the insert and write throws DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, db.write(insert, {1, 99}));
    }
    QCOMPARE(db.write(insert, {5, 50}), 1);
    {
        Transaction tx(db);
        db.write(insert, {6, 60});
        QVERIFY_THROWS_EXCEPTION(DbError, db.write(insert, {6, 61}));
    }
    // Id 6 can be inserted again, so the 60 written inside the block was not kept.
    QCOMPARE(db.write(insert, {6, 62}), 1);
    // Ids 1 to 3 from init plus 4, 5 and 6 make 6 rows.
    QCOMPARE(db.scalar(u"select count(*) from t"_s).toInt(), 6);
    QCOMPARE(db.scalar(u"select v from t where id = ?"_s, {6}).toInt(), 62);
}

void TestPreparedStatements::statementPreparedInARolledBackTransactionStillRuns()
{
    Database &db = m_fx->db();
    const QString sql = u"select v from t where id = ? and v > ?"_s;
    {
        Transaction tx(db);
        QCOMPARE(db.scalar(sql, {2, 0}).toInt(), 20);
    }
    const qint64 before = db.prepareCount();
    QCOMPARE(db.scalar(sql, {3, 0}).toInt(), 30);
    // A text prepared inside the ended transaction runs again without a new prepare.
    QCOMPARE(db.prepareCount(), before);
}

void TestPreparedStatements::newConnectionPreparesAgain()
{
    Database &db = m_fx->db();
    const QString sql = u"select v from t where id = ?"_s;
    QCOMPARE(db.scalar(sql, {1}).toInt(), 10);
    // Parameters are saved before close so that open reconnects with the same settings.
    const ConnectionParams params = db.params();
    db.close();
    db.open(params);
    const qint64 before = db.prepareCount();
    QCOMPARE(db.scalar(sql, {2}).toInt(), 20);
    // The new connection prepares the same text once more.
    QCOMPARE(db.prepareCount() - before, 1);
}

void TestPreparedStatements::changedTableIsReadAsItIsNow()
{
    Database &db = m_fx->db();
    const QString sql = u"select * from t where id = ?"_s;
    // Before the change, select * yields the two columns id and v.
    QCOMPARE(db.rows(sql, {1}).front().count(), 2);
    db.exec(u"alter table t add column w integer"_s);
    db.exec(u"update t set w = 7"_s);
    const auto rows = db.rows(sql, {1});
    // The reused text now returns the added column w as well.
    QCOMPARE(rows.front().count(), 3);
    QCOMPARE(rows.front().value(u"w"_s).toInt(), 7);
}

void TestPreparedStatements::keyTextMatchesAnEmptyKey_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Each row pairs a typed text with the key expected after keyText: null, empty and blanks all
    // give the empty key, and surrounding spaces are trimmed from A1.
    QTest::newRow("null") << QString() << u""_s;
    QTest::newRow("empty") << u""_s << u""_s;
    QTest::newRow("blanks") << u"  "_s << u""_s;
    QTest::newRow("padded") << u" A1 "_s << u"A1"_s;
}

// A null text would travel as NULL and match no row; the key text of nothing matches the empty key.
void TestPreparedStatements::keyTextMatchesAnEmptyKey()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Database &db = m_fx->db();
    db.exec(u"create table k (name varchar(10) not null)"_s);
    db.exec(u"insert into k (name) values (?)"_s, {stored});
    const QString key = keyText(typed);
    QVERIFY(!key.isNull());
    QCOMPARE(key, stored);
    // Exactly one stored row must match the computed key.
    QCOMPARE(db.scalar(u"select count(*) from k where name = ?"_s, {key}).toInt(), 1);
}

LUNET_DB_CORE_TEST_MAIN(TestPreparedStatements)
#include "tst_preparedstatements.moc"
