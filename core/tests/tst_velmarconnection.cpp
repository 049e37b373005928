/*
 * Tests openExistingDatabase, the path that opens a database only as it already is. Each
 * connectionChoice row builds a temporary home with a settings file and, through DbFixture, a
 * database in one state. It then asks for the tables 员工信息 and 考勤表 and compares the returned reason
 * and opened flag with the row's expected message. After each call it checks the settings bytes,
 * key file, lock and temporary settings files, and the database file or tables against snapshots
 * taken before, so a refusal leaves everything as it was found. The remaining tests cover a home
 * path with URL-special characters, the connection layer's createIfMissing flag, a missing
 * settings file, and starting while another thread rewrites the settings.
 */
#include "DbFixture.h"
#include "Errors.h"
#include "Gbk.h"
#include "SchemaUpgrade.h"
#include "ScriptedPrompter.h"
#include "Secrets.h"
#include "Services.h"
#include "Startup.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Expected reasons; where one holds %1, connectionChoice fills it with the native-separator path
// of the database file, or of the settings file for Damaged.
const QString Missing = u"数据库文件不存在：%1。请先运行 hotel 建立数据库。"_s;
const QString EmptyDb = u"数据库中还没有本系统的数据表。请先运行 hotel 建立数据库。"_s;
const QString ForeignDb = u"数据库中没有本系统的数据表，程序没有改动它。"_s;
const QString NewerDb = u"数据库由更新版本的程序建立，本程序无法使用。"_s;
const QString NoConnection = u"无法连接数据库。"_s;
const QString Damaged = u"设置文件已损坏，其中没有数据库的设置：%1。请从备份中恢复设置文件，或重新配置数据库。"_s;

// Yields an empty array when the file can't be opened, so a missing file reads like an empty one;
// callers check isFile first when that matters.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate makes the new bytes replace the whole file; the QVERIFY here only returns from this
// helper on failure.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file of another program, in SQLite's usual rollback-journal mode.
void writeForeignFile(const QString &path)
{
    {
        // A named connection keeps the default connection untouched.
        QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"foreign"_s);
        other.setDatabaseName(path);
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec(u"create table invoices (id integer)"_s));
        QVERIFY(q.exec(u"insert into invoices values (1)"_s));
        // The query is released and the connection closed before removeDatabase, since Qt warns
        // when a connection is removed while queries on it still exist.
        q = QSqlQuery();
        other.close();
    }
    QSqlDatabase::removeDatabase(u"foreign"_s);
}

// Builds a server-engine section: an empty host becomes localhost, so host "" with port 5432 and
// user hotel gives SERVER=localhost:5432.
QString serverSettings(const ConnectionParams &p, const QString &password)
{
    return u"[TAVRO]\nDATAOBJECT=MSSQL\nISFIRSTRUN=0\nISNT=0\nSERVER=%1:%2\nUID=%3\nPWD=%4\n"_s.arg(
        p.host.isEmpty() ? u"localhost"_s : p.host, QString::number(p.port), p.user, password);
}
} // namespace

// How velmar opens the database: as hotel finds it, but never creating, upgrading or switching one,
// and never writing the settings.
class TestVelmarConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void connectionChoice_data();
    void connectionChoice();
    void homePathThatAnUrlWouldMisread();
    void openWithoutCreatingNeverMakesAFile();
    void missingSettingsFileIsTheSettingsMessage();
    void settingsReadWhileHotelRewritesThem();
};

void TestVelmarConnection::initTestCase()
{
    Secrets::useMinimumHashCostForTests();
}

void TestVelmarConnection::connectionChoice_data()
{
    QTest::addColumn<QString>("setup");
    // Each row's setup string selects both the engine it runs on and the branch that shapes the
    // home below.
    QTest::addColumn<QString>("reason"); // empty: opened; %1 the database file
    // The test engine's database, as hotel made it.
    QTest::newRow("database of ours") << u"ours"_s << QString();
    QTest::newRow("database without tables") << u"empty database"_s << EmptyDb;
    QTest::newRow("database of a newer program") << u"newer"_s << NewerDb;
    // The row drops 考勤表 from a full schema; because connectionChoice passes 员工信息 and 考勤表 as the
    // needed tables, the message names the one that is gone.
    QTest::newRow("older database without a needed table")
        << u"older"_s << u"数据库中缺少数据表“考勤表”。请先运行 hotel 升级数据库。"_s;
    // The embedded file (SQLite run only).
    QTest::newRow("embedded file of ours in rollback-journal mode") << u"journal file"_s << QString();
    QTest::newRow("embedded file missing") << u"missing file"_s << Missing;
    QTest::newRow("embedded file empty") << u"empty file"_s << EmptyDb;
    QTest::newRow("embedded file of another program") << u"foreign file"_s << ForeignDb;
    QTest::newRow("embedded file that is no database")
        << u"garbage file"_s << u"数据库操作失败：file is not a database"_s;
    QTest::newRow("embedded path that is a folder") << u"folder"_s << u"数据库文件无法读写：%1"_s;
    // The server (PostgreSQL run only).
    QTest::newRow("server, protected password") << u"protected password"_s << QString();
    QTest::newRow("server, clear password") << u"clear password"_s << QString();
    QTest::newRow("server, wrong password") << u"wrong password"_s << NoConnection;
    QTest::newRow("server, operating-system login") << u"os login"_s << QString();
    QTest::newRow("server, foreign database") << u"foreign database"_s << ForeignDb;
    // The settings alone decide these.
    QTest::newRow("protected password without its key") << u"no key"_s << u"数据库口令无法解密，请重新配置数据库。"_s;
    QTest::newRow("settings without the database") << u"damaged settings"_s << Damaged;
}

void TestVelmarConnection::connectionChoice()
{
    QFETCH(QString, setup);
    QFETCH(QString, reason);
    // Ending in " file" also matches "journal file", the one embedded row that still gets a
    // fixture below. Every name containing "password" also counts as a server-only row, but "no
    // key" does not.
    const bool embeddedOnly = setup.endsWith(u" file"_s) || setup == u"folder"_s;
    const bool serverOnly = setup.contains(u"password"_s) || setup == u"os login"_s || setup == u"foreign database"_s;
    if (embeddedOnly && TestEngine::current() != Engine::SQLite)
        QSKIP("embedded database only");
    if (serverOnly && TestEngine::current() != Engine::PostgreSQL)
        QSKIP("server database only");

    TempHome home;
    // "clear password" matches the " password" ending, so every server row that opens gets the
    // full schema; the remaining rows get an empty database.
    const bool withSchema = setup == u"ours"_s || setup == u"newer"_s || setup == u"older"_s || setup == u"os login"_s
        || setup.endsWith(u" password"_s) || setup == u"journal file"_s;
    std::unique_ptr<DbFixture> fx;
    // Only rows that need a real database get a fixture. The other embedded rows shape the file by
    // hand, and the two settings-only rows must have no database at all, so they keep the minimal
    // embedded settings below.
    if ((!embeddedOnly || setup == u"journal file"_s) && setup != u"no key"_s && setup != u"damaged settings"_s)
        fx = std::make_unique<DbFixture>(&home, withSchema ? DbFixture::WithSchema : DbFixture::Empty);
    const QString keyFile = home.databaseFolder() + u"/secret.key"_s;
    const QString file = home.sqlitePath();
    QString settings = u"[TAVRO]\nDATAOBJECT=ACCESS\nISFIRSTRUN=0\n"_s;
    if (fx)
        settings = fx->settingsText();
    // Filled only for "newer" and "older", so the final table comparison runs for those two rows
    // alone.
    QStringList tablesBefore;

    if (setup == u"empty database"_s) {
        fx->db(); // an SQLite file, or a server database, without tables
    } else if (setup == u"newer"_s) {
        // A stored version the program doesn't know is what the row expects to be refused as
        // newer.
        fx->db().exec(u"update "_s + SchemaUpgrade::VersionTable + u" set 版本 = 99"_s);
        tablesBefore = fx->db().tableNames();
    } else if (setup == u"older"_s) {
        fx->db().exec(u"drop table 考勤表"_s);
        tablesBefore = fx->db().tableNames();
    } else if (setup == u"journal file"_s) {
        // As an older hotel left it, before its files ran in WAL mode.
        QCOMPARE(fx->db().scalar(u"PRAGMA journal_mode=DELETE"_s).toString(), u"delete"_s);
    } else if (setup == u"empty file"_s) {
        writeBytes(file, {});
    } else if (setup == u"foreign file"_s) {
        writeForeignFile(file);
    } else if (setup == u"garbage file"_s) {
        writeBytes(file, QByteArray("Standard Jet DB\0\0\0 this is not what we write", 45));
    } else if (setup == u"folder"_s) {
        // A directory sits where the database file belongs, so the path exists but can't be opened
        // as a file.
        QVERIFY(QDir().mkpath(file));
    } else if (setup == u"protected password"_s) {
        // The key-file snapshot is taken after this call, so whatever protect leaves behind is
        // part of the baseline.
        settings = serverSettings(fx->params(), Secrets::protect(fx->params().password, keyFile));
    } else if (setup == u"wrong password"_s) {
        settings = serverSettings(fx->params(), u"wrong"_s);
    } else if (setup == u"os login"_s) {
        const QString socket = qEnvironmentVariable("HOTEL_TEST_PG_SOCKET");
        if (socket.isEmpty())
            QSKIP("no socket of the test server");
        // The operating-system user only reads here; the tables belong to the test's role.
        fx->db().exec(u"GRANT SELECT ON ALL TABLES IN SCHEMA public TO PUBLIC"_s);
        // UID and PWD are placeholders; the check at the end expects the session to run as the
        // operating-system user instead.
        settings = u"[TAVRO]\nDATAOBJECT=MSSQL\nISNT=1\nSERVER=%1\nUID=nobody\nPWD=nothing\n"_s.arg(socket);
    } else if (setup == u"foreign database"_s) {
        fx->db().exec(u"create table invoices (id integer)"_s);
    } else if (setup == u"no key"_s) {
        // The password is in protected form while no key file exists in this home, so the settings
        // fail before any server is reached.
        settings
            = u"[TAVRO]\nDATAOBJECT=MSSQL\nISNT=0\nSERVER=127.0.0.1:1\nUID=hotel\nPWD=sb1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n"_s;
    } else if (setup == u"damaged settings"_s) {
        // Settings with only another section and no database section at all.
        settings = u"[POS]\nPORT=COM1\n"_s;
    }
    home.writeSettings(settings);
    // Snapshots come after the settings are written, so only changes made by openExistingDatabase
    // count; the file bytes stay empty for a folder or a missing path.
    const QByteArray settingsBefore = home.settingsBytes();
    const bool keyBefore = QFile::exists(keyFile);
    const bool fileBefore = QFile::exists(file);
    const QByteArray fileBytesBefore = QFileInfo(file).isFile() ? bytesOf(file) : QByteArray();

    ScriptedPrompter prompter;
    Services s(home.path(), prompter);
    if (fx)
        s.serverDatabaseName = fx->databaseName();
    const ExistingDatabase r = openExistingDatabase(s, {u"员工信息"_s, u"考勤表"_s});

    const QString shownPath = QDir::toNativeSeparators(setup == u"damaged settings"_s ? home.settingsPath() : file);
    QCOMPARE(r.reason, reason.contains(u"%1"_s) ? reason.arg(shownPath) : reason);
    QCOMPARE(r.opened, reason.isEmpty());
    // The connection's open state must agree with the result in both directions.
    QCOMPARE(s.ADOConnection1.isOpen(), r.opened);
    QVERIFY(prompter.messages().isEmpty()); // the program says it, once
    // The settings are hotel's to write: a clear password stays clear, no key, no lock file.
    QCOMPARE(home.settingsBytes(), settingsBefore);
    QCOMPARE(QFile::exists(keyFile), keyBefore);
    // A lock file or a leftover collocate.ini.* temporary would show that a settings write was
    // begun.
    QVERIFY(!QFile::exists(home.settingsPath() + u".lock"_s));
    QCOMPARE(QFileInfo(home.settingsPath()).dir().entryList({u"collocate.ini.*"_s}, QDir::Files | QDir::Hidden),
             QStringList());

    if (r.opened) {
        QCOMPARE(s.ADOConnection1.engine(), fx->engine());
        // The same choice as hotel makes: SQLite maps to pAccess, any other engine to pMSSQL.
        QCOMPARE(s.Bast1.DBObject(), fx->engine() == Engine::SQLite ? pAccess : pMSSQL);
        // The fixture's schema has no rows, so the count is zero; the read proves the table is
        // reachable through the opened connection.
        QCOMPARE(s.ADOConnection1.scalar(u"select count(*) from 员工信息"_s).toInt(), 0);
        // The file is opened as it is: hotel's own in WAL mode, an older one in its rollback journal.
        if (fx->engine() == Engine::SQLite)
            QCOMPARE(s.ADOConnection1.scalar(u"PRAGMA journal_mode"_s).toString(),
                     setup == u"journal file"_s ? u"delete"_s : u"wal"_s);
        if (setup == u"os login"_s)
            QCOMPARE(s.ADOConnection1.scalar(u"select current_user"_s).toString(), osUserName());
        return;
    }
    if (setup == u"wrong password"_s)
        QVERIFY(!r.cause.isEmpty()); // the server's own words, for standard error only
    // Nothing was created or changed.
    if (embeddedOnly) {
        QCOMPARE(QFile::exists(file), fileBefore);
        if (QFileInfo(file).isFile())
            QCOMPARE(bytesOf(file), fileBytesBefore);
        for (const QString &beside : {u"-wal"_s, u"-shm"_s, u"-journal"_s})
            QVERIFY2(!QFile::exists(file + beside), qPrintable(beside));
    }
    // Rows without a fixture have no database left to inspect.
    if (!fx)
        return;
    Database &db = fx->db();
    if (setup == u"empty database"_s)
        QCOMPARE(db.tableNames(), QStringList());
    if (setup == u"foreign database"_s)
        QCOMPARE(db.tableNames(), QStringList{u"invoices"_s});
    if (setup == u"newer"_s)
        QCOMPARE(db.scalar(u"select 版本 from "_s + SchemaUpgrade::VersionTable).toInt(), 99);
    if (!tablesBefore.isEmpty())
        QCOMPARE(db.tableNames(), tablesBefore); // not upgraded
}

void TestVelmarConnection::homePathThatAnUrlWouldMisread()
{
    if (TestEngine::current() != Engine::SQLite)
        QSKIP("embedded database only");
    QTemporaryDir top;
    // The space, '#', '?' and '%20' would start a fragment, a query or an escape if the path were
    // read as a URL, making the file under another name.
    const QString homePath = top.path() + u"/总店 #1?a=b%20"_s;
    QVERIFY(QDir().mkpath(homePath + u"/database"_s));
    {
        // The scope closes this connection before openExistingDatabase opens the same file.
        Database hotel;
        ConnectionParams p;
        p.sqlitePath = homePath + u"/database/food.db"_s;
        hotel.open(p);
        SchemaUpgrade::createNew(hotel);
        hotel.exec(u"insert into 员工信息 (编号, 姓名) values ('0001', '王芳')"_s);
    }
    QFile settings(homePath + u"/database/collocate.ini"_s);
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // Windows line ends and only the engine key, the smallest settings that name the embedded
    // database.
    settings.write("[TAVRO]\r\nDATAOBJECT=ACCESS\r\n");
    settings.close();

    ScriptedPrompter prompter;
    Services s(homePath, prompter);
    const ExistingDatabase r = openExistingDatabase(s);
    QVERIFY2(r.opened, qPrintable(r.reason + u' ' + r.cause));
    QCOMPARE(s.ADOConnection1.scalar(u"select 姓名 from 员工信息"_s).toString(), u"王芳"_s);
    s.ADOConnection1.close();
    // Nothing was made under a name the URL would have meant instead.
    QCOMPARE(QDir(top.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"总店 #1?a=b%20"_s});
    // Exactly one food* file: no companion or second database appeared.
    QCOMPARE(QDir(homePath + u"/database"_s).entryList({u"food*"_s}, QDir::Files), QStringList{u"food.db"_s});
}

// The connection layer itself, without the check before it: the driver is not let create the file.
void TestVelmarConnection::openWithoutCreatingNeverMakesAFile()
{
    QTemporaryDir dir;
    ConnectionParams p;
    p.sqlitePath = dir.path() + u"/food.db"_s;
    // With createIfMissing off, open must throw and leave the directory empty; the same parameters
    // with it on then create the file.
    p.createIfMissing = false;
    Database db;
    QVERIFY_THROWS_EXCEPTION(DbError, db.open(p));
    QVERIFY(!db.isOpen());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // hotel's way creates it.
    p.createIfMissing = true;
    db.open(p);
    QVERIFY(QFile::exists(p.sqlitePath));
}

void TestVelmarConnection::missingSettingsFileIsTheSettingsMessage()
{
    TempHome home;
    ScriptedPrompter prompter;
    Services s(home.path(), prompter);
    try {
        // The missing file surfaces as an IniError carrying TIniIo's missing-file text, and
        // neither the settings nor the database file gets created.
        openExistingDatabase(s);
        QFAIL("a missing settings file was read");
    } catch (const IniError &e) {
        QCOMPARE(e.text(), TIniIo::MissingFileText);
    }
    QVERIFY(!QFile::exists(home.settingsPath()));
    QVERIFY(!QFile::exists(home.sqlitePath()));
}

// hotel rewrites the settings (protecting the password, switching features) while velmar starts: the
// writer replaces the file by a rename, so each read sees the old or the new file whole.
void TestVelmarConnection::settingsReadWhileHotelRewritesThem()
{
    TempHome home;
    DbFixture fx(&home, DbFixture::WithSchema);
    const QString keyFile = home.databaseFolder() + u"/secret.key"_s;
    const QString clear = fx.params().password;
    // Empty on SQLite, which leaves PWD untouched by the writer thread there.
    const QString protectedPassword = fx.engine() == Engine::PostgreSQL ? Secrets::protect(clear, keyFile) : QString();
    // A large file, so that a torn read would lose the database section or cut the password.
    QString padding;
    // Two hundred lines of 40 characters each, placed before and after the database section, so
    // that section sits mid-file.
    for (int i = 0; i < 200; ++i)
        padding += u"LINE%1=%2\n"_s.arg(i).arg(QString(40, u'填'));
    home.writeSettings(u"[POS]\n"_s + padding + u"\n"_s + fx.settingsText() + u"[SKIN]\n"_s + padding);

    constexpr int Rewrites = 200;
    std::atomic<bool> done{false};
    std::atomic<int> written{0};
    std::unique_ptr<QThread> hotel(QThread::create([&] {
        TIniIo ini(home.settingsPath());
        for (int i = 0; i < Rewrites; ++i) {
            if (!protectedPassword.isEmpty())
                ini.WriteString(u"TAVRO"_s, u"PWD"_s, i % 2 ? clear : protectedPassword);
            // The line's length runs from 1 to 90 characters (i = 89 gives 90, i = 90 gives 1), so
            // the file's size changes on every rewrite.
            ini.WriteString(u"POS"_s, u"LINE%1"_s.arg(i % 200), QString(i % 90 + 1, u'改'));
            written = i + 1;
        }
        done = true;
    }));
    hotel->start();
    int reads = 0;
    QStringList failures;
    // Starts repeat until the writer finishes and at least three have run; more than five failures
    // end the loop early.
    while (!done || reads < 3) {
        ScriptedPrompter prompter;
        Services s(home.path(), prompter);
        s.serverDatabaseName = fx.databaseName();
        const ExistingDatabase r = openExistingDatabase(s);
        ++reads;
        if (!r.opened)
            failures << r.reason + u' ' + r.cause;
        if (failures.size() > 5)
            break;
    }
    // Joining the writer before the checks means written holds its final count.
    hotel->wait();
    QCOMPARE(failures, QStringList());
    QCOMPARE(written.load(), Rewrites);
    QVERIFY(reads >= 3);
    qInfo("%d starts while the settings were rewritten %d times", reads, Rewrites);
}

LUNET_DB_CORE_TEST_MAIN(TestVelmarConnection)
#include "tst_velmarconnection.moc"
