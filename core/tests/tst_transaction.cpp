/*
 * Tests the Transaction guard and runCommand on a fresh database for each test. init builds a
 * DbFixture and a table t with an integer key and a text value, and cleanup discards the fixture.
 * Each test writes through guards and then checks with count and transactionDepth what survived.
 * The tests expect a guard left without commit to undo its writes and a guard opened inside
 * another to act as a savepoint. runCommand is expected to re-run its callable after a conflict
 * like lostToAnother, up to CommandAttempts times, while a missing-table failure runs only once.
 * openAnother and raceAtEveryStatement add a second connection to check isolation and lost
 * updates.
 */
#include "DbFixture.h"
#include "Race.h"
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
    void commandLosingToAnotherRunsAgain();
    void commandLosingEveryTimeSaysSo();
    void commandInsideACommandRunsOnce();
    void readThenWriteOfTwoWorkstations();
    void aFullDiskIsSaidInTheSystemsWords();

private:
    // Counts every row of t on the fixture's connection; the tests use it to see which writes
    // outlived a guard.
    int count() { return db().scalar(u"select count(*) from t"_s).toInt(); }
    // Built anew in init and dropped in cleanup, so no test sees rows or open transactions left by
    // another.
    std::unique_ptr<DbFixture> m_fx;
    Database &db() { return m_fx->db(); }
};

void TestTransaction::init()
{
    m_fx = std::make_unique<DbFixture>();
    db().exec(u"create table t (k integer primary key, v text)"_s);
}

void TestTransaction::aFullDiskIsSaidInTheSystemsWords()
{
    if (db().engine() != Engine::SQLite)
        QSKIP("the server's disk cannot be filled from here");
    // A database that may grow no further stands for a disk that is full.
    db().exec(u"PRAGMA max_page_count = "_s + db().scalar(u"PRAGMA page_count"_s).toString());
    try {
        // A hundred rows of 4000 characters each, about 400,000 characters, cannot fit once the
        // page count is frozen at its current size. Some insert must therefore fail before commit,
        // and runCommand must pass the DbError out.
        runCommand(db(), [&](Transaction &tx) {
            for (int k = 0; k < 100; ++k)
                db().exec(u"insert into t (k, v) values (?, ?)"_s, {k, QString(4000, u'x')});
            tx.commit();
        });
        QFAIL("the rows were written");
    } catch (const DbError &e) {
        QCOMPARE(e.text(), DiskFullText);
        // Pinning DiskFullText itself means any change to the wording shows up here as well.
        QCOMPARE(DiskFullText, u"磁盘空间不足，数据没有写入。请腾出磁盘空间后重试。"_s);
    }
    // Zero rows shows that the inserts that did fit before the failure were rolled back with the
    // rest.
    QCOMPARE(count(), 0);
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
    // Depth 0 shows the guard closed when its scope ended after commit.
    QCOMPARE(db().transactionDepth(), 0);
}

void TestTransaction::leavingWithoutCommitRollsBack()
{
    {
        Transaction tx(db());
        db().exec(u"insert into t values (1, 'a')"_s);
    }
    // The guard ended without commit, so its one insert is gone and depth is back to 0.
    QCOMPARE(count(), 0);
    QCOMPARE(db().transactionDepth(), 0);
}

void TestTransaction::exceptionRollsBackEverything()
{
    try {
        Transaction tx(db());
        db().exec(u"insert into t values (1, 'a')"_s);
        // Key 1 already exists, so this throws. The guard is destroyed as the exception leaves the
        // try block, and the first insert is undone with it, leaving zero rows.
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
            // While open, the inner guard makes depth 2. It leaves without commit, so only row 2
            // is undone and the outer guard's row 1 stays.
            Transaction inner(db());
            db().exec(u"insert into t values (2, 'b')"_s);
            QCOMPARE(db().transactionDepth(), 2);
        }
        {
            // This inner guard commits row 3 into the outer transaction; outer.commit makes it
            // permanent, so keys 1 and 3 remain and key 2 does not.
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
        // The failed select throws out of the try block while tx is open. The next guard on the
        // same connection must still begin, write and commit.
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
    // Six statements in all (begin, three inserts, the update and commit), matching the six fault
    // positions the loop walks through.
    auto command = [&] {
        Transaction tx(db());
        for (int i = 1; i <= 3; ++i)
            db().exec(u"insert into t values (?, ?)"_s, {i, u"值"_s});
        db().exec(u"update t set v = 'x' where k = 2"_s);
        tx.commit();
    };
    for (int n = 1; n <= 6; ++n) { // begin, three inserts, update, commit
        // failAtStatement(n) makes the nth statement fail, and 0 turns faults off again before
        // counting. Each position, including the commit, must therefore leave the table empty.
        db().failAtStatement(n);
        QVERIFY_THROWS_EXCEPTION(DbError, command());
        db().failAtStatement(0);
        QCOMPARE(count(), 0);
    }
    // With no fault injected, the same command keeps its three inserts.
    command();
    QCOMPARE(count(), 3);
}

void TestTransaction::twoConnectionsSeeOnlyCommittedWork()
{
    auto other = m_fx->openAnother();
    {
        Transaction tx(db());
        db().exec(u"insert into t values (1, 'a')"_s);
        // The second connection must not see the uncommitted row, and sees it only after commit.
        QCOMPARE(other->scalar(u"select count(*) from t"_s).toInt(), 0);
        tx.commit();
    }
    QCOMPARE(other->scalar(u"select count(*) from t"_s).toInt(), 1);
}

namespace {
// Builds a DbError whose detail carries the serialization failure state 40001. The tests throw it
// where a conflicting write from another workstation would fail a command.
DbError lostToAnother()
{
    return DbError(u"数据库操作失败：could not serialize access"_s, u"could not serialize access [40001]"_s,
                   u"update t"_s);
}
} // namespace

void TestTransaction::commandLosingToAnotherRunsAgain()
{
    int runs = 0;
    // Runs 1 and 2 insert keys 1 and 2 and then throw, so each is rolled back and called again.
    // Run 3 inserts key 3, commits and returns 3, which runCommand hands back as value.
    const int value = runCommand(db(), [&](Transaction &tx) {
        ++runs;
        db().exec(u"insert into t values (?, 'a')"_s, {runs});
        if (runs < 3)
            throw lostToAnother();
        tx.commit();
        return runs;
    });
    QCOMPARE(value, 3);
    // The failed runs left nothing behind.
    QCOMPARE(db().scalar(u"select k from t"_s).toInt(), 3);
    QCOMPARE(count(), 1);
    QCOMPARE(db().transactionDepth(), 0);
}

void TestTransaction::commandLosingEveryTimeSaysSo()
{
    int runs = 0;
    try {
        // Every run throws the conflict, so runCommand stops after CommandAttempts runs and
        // reports its own text rather than the DbError's first text.
        runCommand(db(), [&](Transaction &) {
            ++runs;
            db().exec(u"insert into t values (?, 'a')"_s, {runs});
            throw lostToAnother();
        });
        QFAIL("a command that always lost was reported as done");
    } catch (const DbError &e) {
        QCOMPARE(e.text(), u"其他工作站正在同时修改这些数据，本次操作没有完成，请您稍后重试！"_s);
    }
    QCOMPARE(runs, CommandAttempts);
    QCOMPARE(count(), 0);
    // Any other failure is not tried again.
    runs = 0;
    // A missing table is not a conflict, so runs stays at 1.
    QVERIFY_THROWS_EXCEPTION(DbError, runCommand(db(), [&](Transaction &) {
                                 ++runs;
                                 db().exec(u"select * from no_such_table"_s);
                             }));
    QCOMPARE(runs, 1);
}

void TestTransaction::commandInsideACommandRunsOnce()
{
    // Only the outermost command can run again; an inner one hands the conflict to it.
    int outerRuns = 0, innerRuns = 0;
    // Outer run 1 rethrows the inner conflict because outerRuns is 1, so the outer command runs
    // again. In run 2 the inner command fails once more and the failure is swallowed; key 2 is
    // then written and committed. innerRuns of 2 shows the inner runCommand never re-ran on its
    // own.
    runCommand(db(), [&](Transaction &tx) {
        ++outerRuns;
        try {
            runCommand(db(), [&](Transaction &) {
                ++innerRuns;
                throw lostToAnother();
            });
        } catch (const DbError &) {
            if (outerRuns < 2)
                throw;
        }
        db().exec(u"insert into t values (?, 'a')"_s, {outerRuns});
        tx.commit();
    });
    QCOMPARE(outerRuns, 2);
    QCOMPARE(innerRuns, 2);
    QCOMPARE(count(), 1);
}

void TestTransaction::readThenWriteOfTwoWorkstations()
{
    // Both read the value, add to it in C++ and write it back: one addition would be lost without
    // the re-run.
    db().exec(u"insert into t values (1, '10')"_s);
    const auto addTo = [](Database &db, int amount) {
        runCommand(db, [&](Transaction &tx) {
            const int v = db.scalar(u"select v from t where k = 1"_s).toInt();
            db.exec(u"update t set v = ? where k = 1"_s, {QString::number(v + amount)});
            tx.commit();
        });
    };
    // Before each round the reset sets v back to 10, and the two workers add 1 and 5 on their own
    // connections. Wherever the race interleaves them, the check needs 10 + 1 + 5 = 16.
    raceAtEveryStatement(
        *m_fx, [&] { db().exec(u"update t set v = '10' where k = 1"_s); }, [&](Database &db) { addTo(db, 1); },
        [&](Database &db) { addTo(db, 5); },
        [&](qint64) { QCOMPARE(db().scalar(u"select v from t where k = 1"_s).toString(), u"16"_s); });
}

LUNET_DB_CORE_TEST_MAIN(TestTransaction)
#include "tst_transaction.moc"
