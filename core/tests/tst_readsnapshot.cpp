/*
 * Tests ReadSnapshot on a DbFixture database whose table t starts with one row. A snapshot opened
 * on an idle connection owns its transaction and keeps seeing the state it began with while
 * another connection commits. It ends that transaction when it leaves scope, even after a failed
 * read. Inside a Transaction or another snapshot it owns nothing and leaves the outer one open. A
 * write through runCommand inside a snapshot is refused. init builds a fresh fixture for each slot
 * and cleanup drops it, so every slot starts from one row.
 */
#include "DbFixture.h"
#include "ReadSnapshot.h"
#include "Transaction.h"

#include <QElapsedTimer>
#include <QtTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

// The read guard of the lists, searches and counts: one consistent state, never in a writer's way.
class TestReadSnapshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void readsDoNotHoldUpAWriter();
    void insideAWriteTheReadsRunInIt();
    void nestedSnapshotAndWritesInside();
    void failedBeginLeavesNoTransaction();
    void failedReadEndsTheSnapshot();

private:
    // Counts through whichever connection it is given, so what the snapshot sees can be compared
    // with what another connection sees.
    int count(Database &d) { return d.scalar(u"select count(*) from t"_s).toInt(); }
    Database &db() { return m_fx->db(); }
    std::unique_ptr<DbFixture> m_fx;
};

void TestReadSnapshot::init()
{
    m_fx = std::make_unique<DbFixture>();
    db().exec(u"create table t (k integer primary key, v text)"_s);
    db().exec(u"insert into t values (1, 'a')"_s);
}

void TestReadSnapshot::cleanup()
{
    m_fx.reset();
}

void TestReadSnapshot::readsDoNotHoldUpAWriter()
{
    // A second connection to the same database stands in the role of another workstation.
    auto other = m_fx->openAnother();
    {
        ReadSnapshot snapshot(db());
        QVERIFY(snapshot.isOwn());
        QVERIFY(db().inReadSnapshot());
        QCOMPARE(db().transactionDepth(), 1);
        QCOMPARE(count(db()), 1);
        // The other workstation writes and commits while the reads are open: at once, not after a
        // wait for the busy timeout (which would end in a failure on SQLite).
        QElapsedTimer t;
        t.start();
        runCommand(*other, [&](Transaction &tx) {
            other->exec(u"insert into t values (2, 'b')"_s);
            other->exec(u"update t set v = 'x' where k = 1"_s);
            tx.commit();
        });
        QVERIFY2(t.elapsed() < 2000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(count(*other), 2);
        // The reads go on seeing the state they began with.
        QCOMPARE(count(db()), 1);
        QCOMPARE(db().scalar(u"select v from t where k = 1"_s).toString(), u"a"_s);
    }
    // Leaving the scope ended the snapshot, so the same connection now sees the committed insert
    // and update.
    QVERIFY(!db().inReadSnapshot());
    QCOMPARE(db().transactionDepth(), 0);
    QCOMPARE(count(db()), 2);
    QCOMPARE(db().scalar(u"select v from t where k = 1"_s).toString(), u"x"_s);
}

void TestReadSnapshot::insideAWriteTheReadsRunInIt()
{
    {
        Transaction tx(db());
        db().exec(u"insert into t values (2, 'b')"_s);
        {
            ReadSnapshot snapshot(db());
            // Inside a Transaction the snapshot opens nothing of its own, and its reads run in the
            // write's transaction.
            QVERIFY(!snapshot.isOwn());
            QVERIFY(!db().inReadSnapshot());
            QCOMPARE(count(db()), 2); // the write's own uncommitted row
        }
        // Ending the inner snapshot left the write's transaction at depth 1, so the later insert
        // and commit still belong to it.
        QCOMPARE(db().transactionDepth(), 1);
        db().exec(u"insert into t values (3, 'c')"_s);
        tx.commit();
    }
    QCOMPARE(count(*m_fx->openAnother()), 3);
}

void TestReadSnapshot::nestedSnapshotAndWritesInside()
{
    {
        ReadSnapshot outer(db());
        {
            ReadSnapshot inner(db());
            QVERIFY(!inner.isOwn());
        }
        // The inner one ended nothing.
        QVERIFY(db().inReadSnapshot());
        QCOMPARE(db().transactionDepth(), 1);
        // runCommand refuses to start a write inside a read snapshot and throws std::logic_error.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, runCommand(db(), [&](Transaction &tx) {
                                     db().exec(u"insert into t values (2, 'b')"_s);
                                     tx.commit();
                                 }));
        // On PostgreSQL a plain insert run through exec inside the snapshot fails with DbError as
        // well; only that engine is checked.
        if (db().engine() == Engine::PostgreSQL)
            QVERIFY_THROWS_EXCEPTION(DbError, db().exec(u"insert into t values (3, 'c')"_s));
    }
    QCOMPARE(db().transactionDepth(), 0);
    runCommand(db(), [&](Transaction &tx) {
        db().exec(u"insert into t values (4, 'd')"_s);
        tx.commit();
    });
    // Only row 4 was added, after the snapshot ended; the refused writes left nothing, so the
    // count is 2.
    QCOMPARE(count(db()), 2);
}

void TestReadSnapshot::failedBeginLeavesNoTransaction()
{
    // The connection is set to fail at its first statement, which here is the snapshot's begin; 0
    // is set again before the checks that follow.
    db().failAtStatement(1);
    QVERIFY_THROWS_EXCEPTION(DbError, ReadSnapshot{db()});
    db().failAtStatement(0);
    QCOMPARE(db().transactionDepth(), 0);
    QVERIFY(!db().inReadSnapshot());
    runCommand(db(), [&](Transaction &tx) {
        db().exec(u"insert into t values (2, 'b')"_s);
        tx.commit();
    });
    QCOMPARE(count(db()), 2);
}

// The failing select throws DbError out of the snapshot's scope. The destructor must still end the
// transaction, which shows in depth 0 and in a later write that commits and is seen from another
// connection.
void TestReadSnapshot::failedReadEndsTheSnapshot()
{
    try {
        ReadSnapshot snapshot(db());
        db().exec(u"select * from no_such_table"_s);
        QFAIL("the read did not fail");
    } catch (const DbError &) {
    }
    QCOMPARE(db().transactionDepth(), 0);
    // The connection is out of the failed transaction: a write goes through.
    runCommand(db(), [&](Transaction &tx) {
        db().exec(u"insert into t values (2, 'b')"_s);
        tx.commit();
    });
    QCOMPARE(count(*m_fx->openAnother()), 2);
}

LUNET_DB_CORE_TEST_MAIN(TestReadSnapshot)
#include "tst_readsnapshot.moc"
