#include "DbFixture.h"

#include "SchemaSql.h"
#include "SchemaUpgrade.h"
#include "Secrets.h"
#include "ServerDatabaseDrop.h"
#include "TempHome.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace TestEngine {

Engine current()
{
    return qEnvironmentVariable("HOTEL_TEST_ENGINE").compare(u"postgres"_s, Qt::CaseInsensitive) == 0
        ? Engine::PostgreSQL
        : Engine::SQLite;
}

QString name()
{
    return current() == Engine::PostgreSQL ? u"postgres"_s : u"sqlite"_s;
}

int unavailableExitCode()
{
    if (current() != Engine::PostgreSQL || !qEnvironmentVariable("HOTEL_TEST_PG").isEmpty())
        return -1;
    if (!qEnvironmentVariable("HOTEL_TEST_PG_REQUIRED").isEmpty()) {
        std::fprintf(stderr, "HOTEL_TEST_PG is not set, but this run requires PostgreSQL\n");
        return 1;
    }
    std::fprintf(stderr, "HOTEL_TEST_PG is not set: PostgreSQL run skipped\n");
    return 77;
}

ConnectionParams serverParams()
{
    return serverFromText(qEnvironmentVariable("HOTEL_TEST_PG"));
}

} // namespace TestEngine

namespace {
std::atomic<int> counter{0};

// Hundreds of passwords are hashed in a run; the cost the program uses would take most of its time.
const bool cheapHashes = (Secrets::useMinimumHashCostForTests(), true);

void adminExec(const QString &sql)
{
    Database admin;
    admin.open(TestEngine::serverParams());
    admin.exec(sql);
}

// The layout's version and a hash of its DDL name the template, so that a server kept between runs
// never hands out a template of another layout.
QString templateName()
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const TableDef &t : schemaTables())
        for (const QString &statement : createTableSql(Engine::PostgreSQL, t))
            hash.addData(statement.toUtf8());
    return u"lunet_tpl_v%1_%2"_s.arg(SchemaUpgrade::CurrentVersion)
        .arg(QString::fromLatin1(hash.result().toHex().left(12)));
}

// Makes the template on the server unless it is there. Test processes run at once: an advisory lock
// lets one make it while the others wait, and it gets its name only when whole, so a process killed
// half-way leaves no template that looks finished.
QString serverTemplate()
{
    static const QString name = [] {
        const QString wanted = templateName();
        Database admin;
        admin.open(TestEngine::serverParams());
        admin.exec(u"select pg_advisory_lock(7720415)"_s);
        try {
            if (admin.scalar(u"select count(*) from pg_database where datname = ?"_s, {wanted}).toInt() == 0) {
                const QString building = wanted + u"_new"_s;
                ServerDatabaseDrop::drop(admin, building);
                admin.exec(u"CREATE DATABASE "_s + building + u" ENCODING 'UTF8' TEMPLATE template0"_s);
                {
                    ConnectionParams p = TestEngine::serverParams();
                    p.database = building;
                    Database db;
                    db.open(p);
                    SchemaUpgrade::createNew(db);
                }
                admin.exec(u"ALTER DATABASE "_s + building + u" RENAME TO "_s + wanted);
            }
        } catch (...) {
            admin.exec(u"select pg_advisory_unlock(7720415)"_s);
            throw;
        }
        admin.exec(u"select pg_advisory_unlock(7720415)"_s);
        return wanted;
    }();
    return name;
}

// A SQLite file holding the new schema, made once per process and copied for each test.
QString sqliteTemplate()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.path() + u"/template.db"_s;
        ConnectionParams p;
        p.engine = Engine::SQLite;
        p.sqlitePath = file;
        Database db;
        db.open(p);
        SchemaUpgrade::createNew(db);
        return file;
    }();
    return path;
}

// Making a PostgreSQL database costs the server far more than emptying one: the databases a process made
// with the schema are emptied when their fixture ends and handed to the next one. Emptying restores
// exactly what a copy of the template holds (its rows and sequences, in fresh files), and a database
// whose structure a test changed, or whose sessions cannot be ended, is dropped instead.
class SparePool {
public:
    // Called while the application ends (its connections still work then, unlike at exit).
    void dropAll()
    {
        for (const QString &name : m_spare)
            dropQuietly(name);
        m_spare.clear();
    }

    static void dropQuietly(const QString &name)
    {
        try {
            ServerDatabaseDrop::drop(TestEngine::serverParams(), name);
        } catch (const DbError &e) {
            std::fprintf(stderr, "could not drop %s: %s\n", qPrintable(name), qPrintable(e.driverText()));
        }
    }

    QString take()
    {
        if (m_spare.empty())
            return {};
        const QString name = m_spare.back();
        m_spare.pop_back();
        return name;
    }

    // Learns, on a fresh copy of the template, what emptying must give back.
    void learn(Database &db)
    {
        if (m_learnt)
            return;
        m_shape = shape(db);
        m_holdingRows = db.scalar(u"select string_agg(format('select %L where exists (select from %I.%I)', "
                                  u"format('%I.%I', schemaname, tablename), schemaname, tablename), ' union all ') "
                                  u"from pg_tables where schemaname = 'public'"_s)
                            .toString();
        m_sequences
            = db.scalar(u"select 'select ' || string_agg(format('setval(%L, %s, %L)', format('%I.%I', schemaname, "
                        u"sequencename), coalesce(last_value, start_value), last_value is not null), ', ') "
                        u"from pg_sequences where schemaname = 'public'"_s)
                  .toString();
        // Each table that holds rows in the template, as one statement putting them back.
        const QString rowsSql
            = db.scalar(u"select string_agg(format('select %L, coalesce(jsonb_agg(to_jsonb(x)), ''[]'')::text from "
                        u"%I.%I x', "
                        u"format('%I.%I', schemaname, tablename), schemaname, tablename), ' union all ') "
                        u"from pg_tables where schemaname = 'public'"_s)
                  .toString();
        if (!rowsSql.isEmpty()) {
            for (const QSqlRecord &r : db.rows(rowsSql)) {
                if (r.value(1).toString() == u"[]"_s)
                    continue;
                const QString table = r.value(0).toString();
                m_refill
                    << db.scalar(
                             u"select format('insert into %s select * from jsonb_populate_recordset(null::%s, %L)', "
                             u"?::text, ?::text, ?::text)"_s,
                             {table, table, r.value(1).toString()})
                           .toString();
            }
        }
        m_learnt = true;
    }

    // Empties the fixture's database and keeps it for the next fixture; drops it when that cannot be
    // done safely (a session that may not be ended, a changed structure, any error).
    void giveBack(const ConnectionParams &params)
    {
        bool kept = false;
        try {
            kept = m_learnt && empty(params);
        } catch (...) {
            kept = false;
        }
        if (kept)
            m_spare.push_back(params.database);
        else
            dropQuietly(params.database);
    }

private:
    // The structure of the database as far as a test could change it. A statement that changes a
    // catalogue row writes a new version of it, so each catalogue's row count and newest row version
    // tell whether anything was made, changed or dropped; the relations are compared by what they
    // are, since emptying a table gives it new files.
    static QString shape(Database &db)
    {
        static const QString sql = []() -> QString {
            const QStringList catalogues{
                u"pg_attribute"_s,   u"pg_attrdef"_s, u"pg_constraint"_s,  u"pg_index"_s,
                u"pg_trigger"_s,     u"pg_proc"_s,    u"pg_rewrite"_s,     u"pg_namespace"_s,
                u"pg_type"_s,        u"pg_depend"_s,  u"pg_sequence"_s,    u"pg_extension"_s,
                u"pg_inherits"_s,    u"pg_policy"_s,  u"pg_description"_s, u"pg_largeobject_metadata"_s,
                u"pg_default_acl"_s, u"pg_cast"_s,    u"pg_operator"_s,    u"pg_collation"_s};
            QStringList parts;
            for (const QString &c : catalogues)
                parts << u"(select count(*) || ':' || coalesce(max(xmin::text::bigint), 0) from %1)"_s.arg(c);
            parts << u"(select count(*) || ':' || coalesce(max(xmin::text::bigint), 0) from pg_db_role_setting "
                     u"where setdatabase = (select oid from pg_database where datname = current_database()))"_s;
            parts << u"(select md5(string_agg(concat_ws(':', oid, relname, relnamespace, reltype, relowner, relkind, "
                     u"relpersistence, relnatts, relchecks, relhasrules, relhastriggers, relrowsecurity, relreplident, "
                     u"relispartition, relacl::text, reloptions::text), ',' order by oid)) from pg_class)"_s;
            return u"select concat_ws('|', "_s + parts.join(u", "_s) + u")"_s;
        }();
        return db.scalar(sql).toString();
    }

    bool empty(const ConnectionParams &params)
    {
        Database db;
        db.open(params);
        // Whatever the test left connected (a program's connection, a worker) goes first, as far as this
        // role may end it; the server's own vacuuming gives way to the emptying by itself.
        db.exec(u"select pg_terminate_backend(pid) from ("_s + ServerDatabaseDrop::endableSessions() + u") s"_s,
                {params.database});
        for (int i = 0;; ++i) {
            if (db.scalar(u"select count(*) from pg_stat_activity where datname = current_database() "
                          u"and pid <> pg_backend_pid() and backend_type = 'client backend'"_s)
                    .toInt()
                == 0)
                break;
            if (i == 500)
                return false;
            QThread::msleep(2);
        }
        if (db.scalar(u"select count(*) from pg_prepared_xacts where database = current_database()"_s).toInt() > 0)
            return false;
        if (shape(db) != m_shape)
            return false;
        // A failure half-way throws, and the caller drops the database.
        QStringList holding;
        for (const QSqlRecord &r : db.rows(m_holdingRows))
            holding << r.value(0).toString();
        // Fresh files, as a new copy has (emptying costs little for tables that hold nothing).
        if (!holding.isEmpty())
            db.exec(u"TRUNCATE "_s + holding.join(u", "_s));
        if (!m_sequences.isEmpty())
            db.exec(m_sequences);
        for (const QString &refill : std::as_const(m_refill))
            db.exec(refill);
        return true;
    }

    std::vector<QString> m_spare;
    bool m_learnt = false;
    QString m_shape;
    QString m_holdingRows;
    QString m_sequences;
    QStringList m_refill;
};

SparePool &spares()
{
    static SparePool pool;
    static const bool dropAtEnd = (qAddPostRoutine([] { spares().dropAll(); }), true);
    Q_UNUSED(dropAtEnd);
    return pool;
}

// Lets a run compare the two ways of making a fresh database: LUNET_TEST_FRESH_DATABASES=1 creates one
// for every fixture, as the suite once did.
bool reuseDatabases()
{
    static const bool reuse = qEnvironmentVariable("LUNET_TEST_FRESH_DATABASES") != u"1"_s;
    return reuse;
}
} // namespace

DbFixture::DbFixture(const TempHome *home, Contents contents)
{
    if (TestEngine::current() == Engine::SQLite) {
        m_params.engine = Engine::SQLite;
        QString folder;
        if (home) {
            folder = home->databaseFolder();
        } else {
            m_ownDir = std::make_unique<QTemporaryDir>();
            folder = m_ownDir->path();
        }
        m_params.sqlitePath = folder + u"/food.db"_s;
        if (contents == WithSchema) {
            QFile::remove(m_params.sqlitePath);
            if (!QFile::copy(sqliteTemplate(), m_params.sqlitePath))
                throw DbError(u"could not copy the template database to "_s + m_params.sqlitePath, {}, {});
            QFile::setPermissions(m_params.sqlitePath, QFile::ReadOwner | QFile::WriteOwner);
        }
        return;
    }
    m_params = TestEngine::serverParams();
    m_reusable = contents == WithSchema && reuseDatabases();
    if (m_reusable) {
        m_params.database = spares().take();
        if (!m_params.database.isEmpty())
            return;
    }
    m_params.database = u"lunet_t%1_%2"_s.arg(QCoreApplication::applicationPid()).arg(++counter);
    const QString source = contents == WithSchema ? serverTemplate() : u"template0"_s;
    adminExec(u"DROP DATABASE IF EXISTS "_s + m_params.database);
    adminExec(u"CREATE DATABASE "_s + m_params.database + u" ENCODING 'UTF8' TEMPLATE "_s + source);
    if (m_reusable) {
        Database fresh;
        fresh.open(m_params);
        spares().learn(fresh);
    }
}

DbFixture::~DbFixture()
{
    m_db.reset();
    if (m_params.engine != Engine::PostgreSQL)
        return;
    if (m_reusable)
        spares().giveBack(m_params);
    else
        SparePool::dropQuietly(m_params.database);
}

Database &DbFixture::db()
{
    if (!m_db) {
        m_db = std::make_unique<Database>();
        m_db->open(m_params);
    }
    return *m_db;
}

std::unique_ptr<Database> DbFixture::openAnother() const
{
    auto other = std::make_unique<Database>();
    other->open(m_params);
    return other;
}

QString DbFixture::settingsText() const
{
    if (m_params.engine == Engine::SQLite)
        return u"[TAVRO]\nDATAOBJECT=ACCESS\nISFIRSTRUN=0\n"_s;
    QString server = m_params.host.isEmpty() ? u"localhost"_s : m_params.host;
    if (m_params.port > 0)
        server += u':' + QString::number(m_params.port);
    return u"[TAVRO]\nDATAOBJECT=MSSQL\nISFIRSTRUN=0\nISNT=0\nSERVER=%1\nUID=%2\nPWD=%3\n"_s.arg(server, m_params.user,
                                                                                                 m_params.password);
}

namespace TestParts {

int exec(QObject &testObject, int argc, char **argv)
{
    const QString part = qEnvironmentVariable("LUNET_TEST_PART");
    const qsizetype slash = part.indexOf(u'/');
    const int index = part.left(slash).toInt();
    const int count = slash > 0 ? part.mid(slash + 1).toInt() : 0;
    // Named functions, or options only: as asked.
    bool namesFunctions = false;
    for (int i = 1; i < argc; ++i)
        namesFunctions = namesFunctions || argv[i][0] != '-';
    if (part.isEmpty() || namesFunctions)
        return QTest::qExec(&testObject, argc, argv);
    if (count < 1 || index < 1 || index > count) {
        std::fprintf(stderr, "LUNET_TEST_PART must be i/n with 1 <= i <= n, not %s\n", qPrintable(part));
        return 1;
    }
    // The functions QtTest runs: private slots without parameters, less its own and the data ones.
    QStringList functions;
    const QMetaObject *meta = testObject.metaObject();
    for (int m = QObject::staticMetaObject.methodCount(); m < meta->methodCount(); ++m) {
        const QMetaMethod method = meta->method(m);
        const QString name = QString::fromLatin1(method.name());
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private
            || method.parameterCount() != 0 || name.endsWith(u"_data"_s)
            || QStringList{u"initTestCase"_s, u"cleanupTestCase"_s, u"init"_s, u"cleanup"_s}.contains(name))
            continue;
        functions << name;
    }
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    for (qsizetype f = index - 1; f < functions.size(); f += count)
        args << functions[f];
    if (args.size() == argc)
        return 0; // more parts than functions: this one has none
    return QTest::qExec(&testObject, args);
}

} // namespace TestParts
