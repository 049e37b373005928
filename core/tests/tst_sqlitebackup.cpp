/*
 * Tests runSqliteBackup, which drives an sqlite3_backup handle in steps of a given page count. It
 * reports progress as done and total pages, waits up to a given time on a busy target and stops
 * for a CancelToken made current with CancelToken::Scope. init reopens both connections on fresh
 * files in a new temporary directory. It fills the source table t with 2000 rows of 200-digit
 * text, so the copy spans many pages. Each test starts its own backup from source to target and
 * checks the return code, the progress calls and the rows the target ends up with.
 */
#include "CancelToken.h"
#include "SqliteBackup.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

// The online copy that a backup and a restore both run: whole, in steps, and patient for a while
// with a database another connection holds.
class TestSqliteBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void copiesEveryPageInSteps_data();
    void copiesEveryPageInSteps();
    void waitsForALockedTargetThenGivesUp();
    void goesOnOnceTheLockIsReleased();
    void aCancelBreaksTheCopyOffAndUndoesIt();
    void aCancelOfOtherWorkLeavesTheCopyAlone();

private:
    static void exec(sqlite3 *db, const char *sql)
    {
        // On failure QCOMPARE returns only from this helper, not from the calling test.
        QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // -1 when t is missing or cannot be read, which is how a copy that never landed or was undone
    // shows.
    static int rows(sqlite3 *db);
    void open(SqliteConnection &c, const QString &name);

    std::unique_ptr<QTemporaryDir> m_dir;
    SqliteConnection m_source, m_target;
};

void TestSqliteBackup::open(SqliteConnection &c, const QString &name)
{
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(m_dir->filePath(name)).constData(), &c.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
             SQLITE_OK);
}

int TestSqliteBackup::rows(sqlite3 *db)
{
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, "select count(*) from t", -1, &s, nullptr) != SQLITE_OK)
        return -1;
    const int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    return n;
}

void TestSqliteBackup::init()
{
    // Connections from the previous test are closed first; sqlite3_close_v2 accepts the null
    // handles of the first run.
    sqlite3_close_v2(m_source.db);
    sqlite3_close_v2(m_target.db);
    m_source.db = m_target.db = nullptr;
    // A new directory gives each test fresh files, and replacing the old QTemporaryDir removes the
    // old ones.
    m_dir = std::make_unique<QTemporaryDir>();
    open(m_source, u"source.db"_s);
    open(m_target, u"target.db"_s);
    // printf('%0200d') pads each number to 200 characters, so 2000 rows fill far more than 16
    // pages.
    exec(m_source.db,
         "create table t (v text); with recursive n(i) as (select 1 union all select i + 1 from n "
         "where i < 2000) insert into t select printf('%0200d', i) from n;");
}

void TestSqliteBackup::copiesEveryPageInSteps_data()
{
    QTest::addColumn<int>("pagesPerStep");
    QTest::newRow("a few pages a step") << 16;
    // -1 copies every page in one step.
    QTest::newRow("all at once") << -1;
}

void TestSqliteBackup::copiesEveryPageInSteps()
{
    QFETCH(int, pagesPerStep);
    sqlite3_backup *backup = sqlite3_backup_init(m_target.db, "main", m_source.db, "main");
    QVERIFY(backup);
    QList<std::pair<int, int>> seen;
    // A timeout of 0 means a busy target is not waited for.
    const int rc = runSqliteBackup(backup, pagesPerStep, 0, [&](int done, int total) { seen.append({done, total}); });
    QCOMPARE(rc, SQLITE_DONE);
    QCOMPARE(rows(m_target.db), 2000);
    QVERIFY(!seen.isEmpty());
    // The last report has done equal to total.
    QCOMPARE(seen.last().first, seen.last().second);
    QVERIFY(seen.last().second > 16);
    // Only a stepwise copy reports more than once.
    QCOMPARE(seen.size() > 1, pagesPerStep > 0);
}

void TestSqliteBackup::waitsForALockedTargetThenGivesUp()
{
    SqliteConnection holder;
    open(holder, u"target.db"_s);
    // An exclusive transaction on the target keeps the backup from writing to it.
    exec(holder.db, "create table kept (v); begin exclusive; insert into kept values (1);");
    sqlite3_backup *backup = sqlite3_backup_init(m_target.db, "main", m_source.db, "main");
    QVERIFY(backup);
    int steps = 0;
    const int rc = runSqliteBackup(backup, 16, 100, [&](int, int) { ++steps; });
    QCOMPARE(rc, SQLITE_BUSY);
    // The first try and one more every 20 ms of the 100 allowed.
    QCOMPARE(steps, 6);
    exec(holder.db, "commit;");
    // After the holder commits, the target holds only the kept table, so t is missing and rows
    // gives -1.
    QCOMPARE(rows(m_target.db), -1);
}

void TestSqliteBackup::goesOnOnceTheLockIsReleased()
{
    SqliteConnection holder;
    open(holder, u"target.db"_s);
    exec(holder.db, "create table kept (v); begin exclusive; insert into kept values (1);");
    sqlite3_backup *backup = sqlite3_backup_init(m_target.db, "main", m_source.db, "main");
    QVERIFY(backup);
    int steps = 0;
    // The other connection lets go after the second refused step.
    const int rc = runSqliteBackup(backup, 16, 10000, [&](int, int) {
        if (++steps == 2)
            sqlite3_exec(holder.db, "commit;", nullptr, nullptr, nullptr);
    });
    QCOMPARE(rc, SQLITE_DONE);
    QCOMPARE(rows(m_target.db), 2000);
}

void TestSqliteBackup::aCancelBreaksTheCopyOffAndUndoesIt()
{
    // What the target held before: a copy broken off gives it back whole.
    exec(m_target.db, "create table t (v text); insert into t values ('before');");
    sqlite3_backup *backup = sqlite3_backup_init(m_target.db, "main", m_source.db, "main");
    QVERIFY(backup);
    CancelToken token;
    // The scope makes this token the one the copy checks while it runs.
    const CancelToken::Scope cancellable(token);
    int steps = 0;
    const int rc = runSqliteBackup(backup, 16, 0, [&](int, int) {
        // The request succeeds because this token was never sealed.
        if (++steps == 2)
            QVERIFY(token.request());
    });
    // The copy stops right after the step in which the request was made, so no third step runs.
    QCOMPARE(rc, SQLITE_INTERRUPT);
    QCOMPARE(steps, 2);
    QVERIFY(token.honoured());
    // Only the "before" row remains: the partial copy was rolled back.
    QCOMPARE(rows(m_target.db), 1);
}

void TestSqliteBackup::aCancelOfOtherWorkLeavesTheCopyAlone()
{
    // Requested for work on another thread, or sealed before the request: this copy runs to its end.
    CancelToken elsewhere;
    // This token is requested but never put in scope, so the copy does not see it.
    QVERIFY(elsewhere.request());
    CancelToken sealed;
    QVERIFY(sealed.seal());
    // A sealed token refuses later requests.
    QVERIFY(!sealed.request());
    const CancelToken::Scope cancellable(sealed);
    sqlite3_backup *backup = sqlite3_backup_init(m_target.db, "main", m_source.db, "main");
    QVERIFY(backup);
    // An empty callback is passed, so no progress is reported.
    QCOMPARE(runSqliteBackup(backup, 16, 0, {}), SQLITE_DONE);
    QCOMPARE(rows(m_target.db), 2000);
    QVERIFY(!elsewhere.honoured());
    QVERIFY(!sealed.honoured());
}

QTEST_APPLESS_MAIN(TestSqliteBackup)
#include "tst_sqlitebackup.moc"
