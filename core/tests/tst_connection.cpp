/*
 * Checks that Database survives the PostgreSQL server ending its session. cutOff has the m_admin
 * connection terminate db's backend, then polls pg_stat_activity until that backend is gone. Each
 * test then probes what the next statement does. A lost connection is reopened by the next
 * statement or command, and a transaction cut mid-way fails only its own command. A refused
 * reconnect raises one fixed message until the server admits connections again, and an explicit
 * close stays closed. The link bounds show both in the server's settings and on libpq's socket.
 */
#include "DbFixture.h"
#include "Errors.h"
#include "Transaction.h"

#include <QSqlDriver>
#include <QtTest>

#include <libpq-fe.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using namespace Qt::StringLiterals;

// The server drops the connection (it restarted, or an administrator ended the session): the program
// goes on without a restart.
class TestConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void lostConnectionComesBackOnTheNextStatement();
    void nextCommandRunsOnTheNewConnection();
    void lostInsideATransactionFailsThatCommandOnly();
    void failedReconnectSaysSo();
    void closedConnectionStaysClosed();
    void theLinkIsBoundedOnBothSides();

private:
    // Ends the session of `db` from another connection, as a server restart would.
    void cutOff(Database &db);

    std::unique_ptr<DbFixture> m_fx;
    // A second session on the same database: it terminates db's session and reads rows apart from
    // db, so it sees only what db committed.
    std::unique_ptr<Database> m_admin;
};

void TestConnection::init()
{
    // A skip in init skips each test function, so none of them runs on another engine.
    if (TestEngine::current() != Engine::PostgreSQL)
        QSKIP("only a server drops connections");
    m_fx = std::make_unique<DbFixture>();
    m_fx->db().exec(u"create table t (id integer primary key, v integer)"_s);
    m_admin = m_fx->openAnother();
}

void TestConnection::cleanup()
{
    // m_admin came from m_fx, so it is released before the fixture.
    m_admin.reset();
    m_fx.reset();
}

void TestConnection::cutOff(Database &db)
{
    // The backend pid names db's server session, and asking for it also makes sure db is connected
    // before it is cut.
    const qint64 pid = db.scalar(u"select pg_backend_pid()"_s).toLongLong();
    QVERIFY(m_admin->scalar(u"select pg_terminate_backend(?)"_s, {pid}).toBool());
    // Wait until the server has ended it.
    for (int i = 0; i < 500; ++i) {
        // Terminating takes effect asynchronously, so this checks up to 500 times, 10 ms apart
        // (about five seconds), until the pid leaves pg_stat_activity.
        if (m_admin->scalar(u"select count(*) from pg_stat_activity where pid = ?"_s, {pid}).toInt() == 0)
            return;
        QTest::qSleep(10);
    }
    QFAIL("the session did not end");
}

void TestConnection::lostConnectionComesBackOnTheNextStatement()
{
    Database &db = m_fx->db();
    const qint64 before = db.scalar(u"select pg_backend_pid()"_s).toLongLong();
    cutOff(db);
    // The first statement after the cut succeeds by itself. Table t is still empty, so the count
    // is 0.
    QCOMPARE(db.scalar(u"select count(*) from t"_s).toInt(), 0);
    QVERIFY(db.isOpen());
    // A different backend pid shows the statement ran in a new session.
    QVERIFY(db.scalar(u"select pg_backend_pid()"_s).toLongLong() != before);
    QCOMPARE(db.write(u"insert into t (id, v) values (1, 1)"_s), 1);
    QCOMPARE(m_admin->scalar(u"select count(*) from t"_s).toInt(), 1);
}

void TestConnection::nextCommandRunsOnTheNewConnection()
{
    Database &db = m_fx->db();
    cutOff(db);
    // The cut comes before the command starts, so its transaction begins on the new session and
    // both the count of 1 and the stored 70 come through.
    const int written = runCommand(db, [&](Transaction &tx) {
        const int n = db.write(u"insert into t (id, v) values (?, ?)"_s, {7, 70});
        tx.commit();
        return n;
    });
    QCOMPARE(written, 1);
    QCOMPARE(m_admin->scalar(u"select v from t where id = 7"_s).toInt(), 70);
}

void TestConnection::lostInsideATransactionFailsThatCommandOnly()
{
    Database &db = m_fx->db();
    try {
        runCommand(db, [&](Transaction &tx) {
            db.write(u"insert into t (id, v) values (1, 1)"_s);
            // Cutting inside the transaction loses the first insert with the session. The second
            // write must throw instead of carrying on in a new session, where row 2 would be
            // committed without row 1.
            cutOff(db);
            db.write(u"insert into t (id, v) values (2, 2)"_s);
            tx.commit();
            return 0;
        });
        QFAIL("the command went on after its transaction was gone");
    } catch (const DbError &e) {
        QCOMPARE(e.text(), u"与数据库服务器的连接中断，本次操作没有完成，请重试。"_s);
    }
    // After the throw no transaction is left open, and the admin sees neither row.
    QCOMPARE(db.transactionDepth(), 0);
    QCOMPARE(m_admin->scalar(u"select count(*) from t"_s).toInt(), 0);
    // The next command connects again.
    QCOMPARE(db.write(u"insert into t (id, v) values (3, 3)"_s), 1);
    QCOMPARE(m_admin->scalar(u"select count(*) from t"_s).toInt(), 1);
}

void TestConnection::failedReconnectSaysSo()
{
    Database &db = m_fx->db();
    const QString name = m_fx->databaseName();
    // With the database's connection limit at 0, the reconnect after cutOff is refused.
    m_admin->exec(u"ALTER DATABASE "_s + name + u" CONNECTION LIMIT 0"_s);
    cutOff(db);
    const QString expected = u"与数据库服务器的连接已中断，重新连接没有成功。请检查网络和数据库服务器后重试。"_s;
    // Each statement after the refused reconnect gets the same message, not a different error.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            db.scalar(u"select count(*) from t"_s);
            QFAIL("a statement ran without a connection");
        } catch (const DbError &e) {
            QCOMPARE(e.text(), expected);
        }
    }
    // Once the server lets it in again, it goes on.
    m_admin->exec(u"ALTER DATABASE "_s + name + u" CONNECTION LIMIT -1"_s);
    QCOMPARE(db.scalar(u"select count(*) from t"_s).toInt(), 0);
}

void TestConnection::closedConnectionStaysClosed()
{
    Database &db = m_fx->db();
    // Unlike a lost session, an explicit close is not undone by the next statement.
    db.close();
    try {
        db.scalar(u"select 1"_s);
        QFAIL("a closed connection opened itself");
    } catch (const DbError &e) {
        QCOMPARE(e.text(), u"数据库尚未连接。"_s);
    }
}

void TestConnection::theLinkIsBoundedOnBothSides()
{
    ConnectionParams p = m_fx->params();
    // An empty host, or one starting with '/', makes libpq use a Unix-domain socket folder, which
    // has no TCP options to read.
    if (p.host.isEmpty() || p.host.startsWith(u'/'))
        QSKIP("a socket folder has no TCP link");
    p.linkTimeoutSeconds = 12;
    p.lockWaitSeconds = 4;
    Database db;
    db.open(p);
    // The server ends a session left idle in a transaction, waits no longer for a row than the lock
    // wait, and finds a dead client by its own probes.
    QCOMPARE(db.scalar(u"show idle_in_transaction_session_timeout"_s).toString(), u"12s"_s);
    QCOMPARE(db.scalar(u"show lock_timeout"_s).toString(), u"4s"_s);
    QCOMPARE(db.scalar(u"show tcp_keepalives_idle"_s).toString(), u"4"_s);
    QCOMPARE(db.scalar(u"show tcp_keepalives_interval"_s).toString(), u"2"_s);
    QCOMPARE(db.scalar(u"show tcp_keepalives_count"_s).toString(), u"3"_s);
    QCOMPARE(db.scalar(u"show tcp_user_timeout"_s).toString(), u"12000"_s);
    // This side probes a silent link and gives up on data the server never acknowledges.
    const int fd = PQsocket(db.serverConnection());
    const auto option = [fd](int level, int name) {
        int value = -1;
        socklen_t size = sizeof value;
        return ::getsockopt(fd, level, name, &value, &size) == 0 ? value : -1;
    };
    QCOMPARE(option(SOL_SOCKET, SO_KEEPALIVE), 1);
    QCOMPARE(option(IPPROTO_TCP, TCP_KEEPIDLE), 4);
    QCOMPARE(option(IPPROTO_TCP, TCP_KEEPINTVL), 2);
    QCOMPARE(option(IPPROTO_TCP, TCP_KEEPCNT), 3);
    QCOMPARE(option(IPPROTO_TCP, TCP_USER_TIMEOUT), 12000);
    // Every probe has been sent before the timeout is over.
    QVERIFY(keepAliveIdle(12) + KeepAliveCount * keepAliveInterval(12) <= 12);
}

LUNET_DB_CORE_TEST_MAIN(TestConnection)
#include "tst_connection.moc"
