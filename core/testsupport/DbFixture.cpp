#include "DbFixture.h"

#include "SchemaSql.h"
#include "SchemaUpgrade.h"
#include "Secrets.h"
#include "TempHome.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>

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
                admin.exec(u"DROP DATABASE IF EXISTS "_s + building + u" WITH (FORCE)"_s);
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
    m_params.database = u"lunet_t%1_%2"_s.arg(QCoreApplication::applicationPid()).arg(++counter);
    const QString source = contents == WithSchema ? serverTemplate() : u"template0"_s;
    adminExec(u"DROP DATABASE IF EXISTS "_s + m_params.database);
    adminExec(u"CREATE DATABASE "_s + m_params.database + u" ENCODING 'UTF8' TEMPLATE "_s + source);
}

DbFixture::~DbFixture()
{
    m_db.reset();
    if (m_params.engine == Engine::PostgreSQL) {
        try {
            adminExec(u"DROP DATABASE IF EXISTS "_s + m_params.database + u" WITH (FORCE)"_s);
        } catch (const DbError &e) {
            std::fprintf(stderr, "could not drop %s: %s\n", qPrintable(m_params.database), qPrintable(e.driverText()));
        }
    }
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
