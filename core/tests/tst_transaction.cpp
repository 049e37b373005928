#include "DbFixture.h"
#include "Transaction.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestTransaction : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void commitKeepsTheWrites();
    void leavingWithoutCommitRollsBack();
    void exceptionRollsBackEverything();
    void nestedGuardIsASavepoint();
    void connectionUsableAfterAFailedStatement();
    void injectedFaultAtEveryStatement();
    void twoConnectionsSeeOnlyCommittedWork();

private:
    int count() { return db().scalar(u"select count(*) from t"_s).toInt(); }
    std::unique_ptr<DbFixture> m_fx;
    Database &db() { return m_fx->db(); }
};

void TestTransaction::init()
{
    m_fx = std::make_unique<DbFixture>();
    db().exec(u"create table t (k integer primary key, v text)"_s);
}

void TestTransaction::cleanup()
{
    m_fx.reset();
}

void TestTransaction::commitKeepsTheWrites()
{
    {
        Transaction tx(db());
        db().exec(u"insert into t values (1, 'a')"_s);
        db().exec(u"insert into t values (2, 'b')"_s);
        tx.commit();
    }
    QCOMPARE(count(), 2);
    QCOMPARE(db().transactionDepth(), 0);
}

void TestTransaction::leavingWithoutCommitRollsBack()
{
    {
        Transaction tx(db());
        db().exec(u"insert into t values (1, 'a')"_s);
    }
    QCOMPARE(count(), 0);
    QCOMPARE(db().transactionDepth(), 0);
}

void TestTransaction::exceptionRollsBackEverything()
{
    try {
        Transaction tx(db());
        db().exec(u"insert into t values (1, 'a')"_s);
        db().exec(u"insert into t values (1, 'duplicate')"_s);
        tx.commit();
        QFAIL("duplicate key accepted");
    } catch (const DbError &e) {
        QVERIFY(isUniqueViolation(e));
    }
    QCOMPARE(count(), 0);
}

void TestTransaction::nestedGuardIsASavepoint()
{
    {
        Transaction outer(db());
        db().exec(u"insert into t values (1, 'a')"_s);
        {
            Transaction inner(db());
            db().exec(u"insert into t values (2, 'b')"_s);
            QCOMPARE(db().transactionDepth(), 2);
        }
        {
            Transaction inner(db());
            db().exec(u"insert into t values (3, 'c')"_s);
            inner.commit();
        }
        outer.commit();
    }
    QCOMPARE(db().scalar(u"select count(*) from t where k in (1, 3)"_s).toInt(), 2);
    QCOMPARE(count(), 2);
}

void TestTransaction::connectionUsableAfterAFailedStatement()
{
    try {
        Transaction tx(db());
        db().exec(u"select * from no_such_table"_s);
    } catch (const DbError &) {
    }
    Transaction tx(db());
    db().exec(u"insert into t values (5, 'e')"_s);
    tx.commit();
    QCOMPARE(count(), 1);
}

void TestTransaction::injectedFaultAtEveryStatement()
{
    auto command = [&] {
        Transaction tx(db());
        for (int i = 1; i <= 3; ++i)
            db().exec(u"insert into t values (?, ?)"_s, {i, u"值"_s});
        db().exec(u"update t set v = 'x' where k = 2"_s);
        tx.commit();
    };
    for (int n = 1; n <= 6; ++n) { // begin, three inserts, update, commit
        db().failAtStatement(n);
        QVERIFY_THROWS_EXCEPTION(DbError, command());
        db().failAtStatement(0);
        QCOMPARE(count(), 0);
    }
    command();
    QCOMPARE(count(), 3);
}

void TestTransaction::twoConnectionsSeeOnlyCommittedWork()
{
    auto other = m_fx->openAnother();
    {
        Transaction tx(db());
        db().exec(u"insert into t values (1, 'a')"_s);
        QCOMPARE(other->scalar(u"select count(*) from t"_s).toInt(), 0);
        tx.commit();
    }
    QCOMPARE(other->scalar(u"select count(*) from t"_s).toInt(), 1);
}

LUNET_DB_CORE_TEST_MAIN(TestTransaction)
#include "tst_transaction.moc"
