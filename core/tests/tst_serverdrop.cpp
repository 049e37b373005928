/*
 * Checks, on a PostgreSQL server only, that dropping a test database succeeds while a session of a
 * different login role is still connected to it. init makes a throwaway role, named after the
 * process id, with a password. leaveSession opens a second connection as that role and keeps it in
 * m_other, and the helpers query pg_database and pg_stat_activity through the admin connection.
 * cleanup closes that connection, ends every remaining backend of the role and waits for them to
 * disappear before dropping the role.
 */
#include "DbFixture.h"
#include "Errors.h"
#include "ServerDatabaseDrop.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The throwaway databases of the tests and the benchmark go however they were left: a session of
// another role still connected (a role a test made, the socket logins' role) does not stop the drop.
class TestServerDrop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void aSessionOfAnotherRoleDoesNotStopTheDrop_data();
    void aSessionOfAnotherRoleDoesNotStopTheDrop();

private:
    // A session of the other role on `database`, left open; its process id.
    qint64 leaveSession(const QString &database);
    bool databaseExists(const QString &name);
    bool sessionAlive(qint64 pid);

    std::unique_ptr<Database> m_admin;
    QString m_role;
    QString m_password;
    std::unique_ptr<Database> m_other;
};

void TestServerDrop::init()
{
    // On other engines QSKIP here stops each test function before any role is made or any row
    // runs.
    if (TestEngine::current() != Engine::PostgreSQL)
        QSKIP("only a server has sessions of other roles");
    m_admin = std::make_unique<Database>();
    m_admin->open(TestEngine::serverParams());
    // The process id in the name keeps concurrent runs on one server from sharing a role.
    m_role = u"lunet_droprole%1"_s.arg(QCoreApplication::applicationPid());
    m_password = u"Pw%1d"_s.arg(QCoreApplication::applicationPid());
    // A role left behind by an earlier run with the same name is removed first, so CREATE ROLE
    // does not fail.
    m_admin->exec(u"DROP ROLE IF EXISTS "_s + m_role);
    m_admin->exec(u"CREATE ROLE "_s + m_role + u" LOGIN PASSWORD '"_s + m_password + u"'"_s);
}

void TestServerDrop::cleanup()
{
    // The role's own connection is closed first, so only sessions it does not hold remain to be
    // terminated.
    m_other.reset();
    if (m_admin && !m_role.isEmpty()) {
        m_admin->exec(u"select pg_terminate_backend(pid) from pg_stat_activity where usename = ?"_s, {m_role});
        // Termination takes effect on the server later; polling up to 1000 times with 5 ms sleeps
        // waits about five seconds at most for the sessions to vanish.
        for (int i = 0; i < 1000
             && m_admin->scalar(u"select count(*) from pg_stat_activity where usename = ?"_s, {m_role}).toInt() > 0;
             ++i)
            QThread::msleep(5);
        m_admin->exec(u"DROP ROLE IF EXISTS "_s + m_role);
    }
    m_admin.reset();
}

qint64 TestServerDrop::leaveSession(const QString &database)
{
    ConnectionParams p = TestEngine::serverParams();
    p.database = database;
    p.user = m_role;
    p.password = m_password;
    m_other = std::make_unique<Database>();
    m_other->open(p);
    // The backend pid lets the test ask pg_stat_activity later whether this very session was
    // ended.
    return m_other->scalar(u"select pg_backend_pid()"_s).toLongLong();
}

bool TestServerDrop::databaseExists(const QString &name)
{
    return m_admin->scalar(u"select count(*) from pg_database where datname = ?"_s, {name}).toInt() > 0;
}

bool TestServerDrop::sessionAlive(qint64 pid)
{
    return m_admin->scalar(u"select count(*) from pg_stat_activity where pid = ?"_s, {pid}).toInt() > 0;
}

void TestServerDrop::aSessionOfAnotherRoleDoesNotStopTheDrop_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("gone"); // the database dropped, not emptied for the next fixture
    QTest::newRow("dropped by name") << u"drop"_s << true;
    QTest::newRow("an empty fixture ends") << u"empty"_s << true;
    QTest::newRow("a fixture with the schema ends") << u"schema"_s << false;
}

void TestServerDrop::aSessionOfAnotherRoleDoesNotStopTheDrop()
{
    QFETCH(QString, how);
    QFETCH(bool, gone);
    QString name;
    qint64 pid = 0;
    if (how == u"drop"_s) {
        name = u"lunet_drop%1"_s.arg(QCoreApplication::applicationPid());
        // Dropping first clears a database left over from an interrupted run, so CREATE DATABASE
        // can succeed.
        ServerDatabaseDrop::drop(*m_admin, name);
        // Building from template0 allows the UTF8 encoding to be named whatever template1 uses.
        m_admin->exec(u"CREATE DATABASE "_s + name + u" ENCODING 'UTF8' TEMPLATE template0"_s);
        pid = leaveSession(name);
        QVERIFY(sessionAlive(pid));
        try {
            ServerDatabaseDrop::drop(*m_admin, name);
        } catch (const DbError &e) {
            QFAIL(qPrintable(u"the drop failed: "_s + e.driverText()));
        }
    } else {
        auto fx = std::make_unique<DbFixture>(how == u"schema"_s ? DbFixture::WithSchema : DbFixture::Empty);
        name = fx->databaseName();
        // The fixture's own connection runs a statement, so two sessions are on the database when
        // the fixture ends.
        fx->db().exec(u"select 1"_s);
        pid = leaveSession(name);
        QVERIFY(sessionAlive(pid));
        // Destroying the fixture is what drops or empties the database in these two rows.
        fx.reset();
    }
    // Either way the other role's session has been ended, even when the schema fixture keeps the
    // database.
    QVERIFY(!sessionAlive(pid));
    // gone is true for the plain drop and the empty fixture, and false for the schema fixture,
    // which leaves the database in place.
    QCOMPARE(databaseExists(name), !gone);
}

QTEST_GUILESS_MAIN(TestServerDrop)
#include "tst_serverdrop.moc"
