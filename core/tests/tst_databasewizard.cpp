/*
 * Tests the setup wizard that picks either the embedded file or a PostgreSQL server. Each test
 * drives the wizard page by page through a WizardRun, which owns a temporary home, a scripted
 * prompter, Services and the wizard. The tests check three things: what lands in the settings
 * file's TAVRO section, what the prompter was asked to show, and what was left on the server. The
 * skip macros tie each test to a single engine run, except the finish test, which runs on both
 * engines. Server databases get names unique per process and call, and ServerDatabase drops them
 * when it is destroyed. After a successful finish, startup runs on a fresh Services over the same
 * home to prove that the next start connects.
 */
#include "DatabaseWizard.h"
#include "DbFixture.h"
#include "Errors.h"
#include "IniIo.h"
#include "SchemaUpgrade.h"
#include "ScriptedPrompter.h"
#include "Secrets.h"
#include "Services.h"
#include "Startup.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

// The wizard's server steps run on the PostgreSQL run against the throwaway server; what needs no
// database runs on the SQLite run; the finish that the next start connects to runs on both.
#define NEEDS_SERVER()                                                                                                 \
    if (TestEngine::current() != Engine::PostgreSQL)                                                                   \
    QSKIP("the server's part of the wizard: on the PostgreSQL run")
// Each macro expands to a bare if whose QSKIP returns from the test function. A caller using it
// inside an if/else must brace it, or the macro's own if would capture the else.
#define NEEDS_NO_SERVER()                                                                                              \
    if (TestEngine::current() != Engine::SQLite)                                                                       \
    QSKIP("no server involved: on the SQLite run")

namespace {
using Entries = QList<std::pair<QString, QString>>;

// The whole text the prompter must hold after a successful finish; compared as the only entry of
// its texts.
const QString Done = u"配制成功，请您重新启动软件！"_s;
// The only text expected after a cancel, shown with the Information icon.
const QString Cancelled = u"即将退出系统，请您重新登陆软件！"_s;

// A workstation configured before, with a section of another kind beside.
const QString Previous = u"[TAVRO]\nDATAOBJECT=ACCESS\nSERVER=old-host\nUID=old\nPWD=oldpwd\nISNT=0\nPORT=CLIENT\n"
                         u"COMPUTERNAME=收银台\nISFIRSTRUN=0\nVIRTUAL=0.00\n\n[POS]\nPORT=COM1\n"_s;

// Process id plus a counter incremented before use. In process 4242 the first call gives
// lunet_wz4242_1 and the next lunet_wz4242_2, so tests in one process and parallel test processes
// never share a database name.
QString uniqueDatabaseName()
{
    // Shared by every caller in the process, so each call yields a new suffix.
    static int counter = 0;
    return u"lunet_wz%1_%2"_s.arg(QCoreApplication::applicationPid()).arg(++counter);
}

// Builds host:port the way the server field takes it; an empty host becomes localhost. For
// example, host "" with port 5432 gives localhost:5432. Also used to build the expected SERVER and
// IP settings.
QString serverText(const ConnectionParams &p)
{
    return (p.host.isEmpty() ? u"localhost"_s : p.host) + u':' + QString::number(p.port);
}

// Opens a separate admin connection with the test server's parameters and counts matching rows in
// pg_database. Used to prove that a refused or failed finish created no database; it only makes
// sense on the PostgreSQL run.
bool databaseExists(const QString &name)
{
    Database admin;
    admin.open(TestEngine::serverParams());
    return admin.scalar(u"select count(*) from pg_database where datname = ?"_s, {name}).toInt() > 0;
}

// A database the wizard may create under a name of this test; dropped afterwards by the test (the
// wizard itself never drops one).
struct ServerDatabase {
    // A default member initializer, so every instance draws a fresh name.
    QString name = uniqueDatabaseName();
    // The login used to drop the database; the integrated-login test replaces it with the socket
    // and the operating-system user.
    ConnectionParams admin = TestEngine::serverParams();
    // Also runs on the SQLite run, where the early return skips the drop because nothing was made
    // on a server. A drop error is only logged, since an exception leaving a noexcept destructor
    // would call std::terminate.
    ~ServerDatabase()
    {
        if (TestEngine::current() != Engine::PostgreSQL)
            return;
        try {
            Database a;
            a.open(admin);
            ServerDatabaseDrop::drop(a, name);
        } catch (const DbError &e) {
            qWarning("could not drop %s: %s", qPrintable(name), qPrintable(e.driverText()));
        }
    }
    // The admin login with the database replaced, for opening the wizard-made database directly.
    ConnectionParams params() const
    {
        ConnectionParams p = admin;
        p.database = name;
        return p;
    }
};

// One run of the wizard over its own home and settings file.
struct WizardRun {
    // The settings file is written before Services and the wizard are built over it. IniIo1 is
    // pointed at that file, and the database name is the one the wizard creates or checks.
    explicit WizardRun(const QString &settings, const QString &database = u"food"_s)
    {
        home.writeSettings(settings);
        services = std::make_unique<Services>(home.path(), prompter);
        services->IniIo1.setIniFilePath(home.settingsPath());
        services->serverDatabaseName = database;
        wizard = std::make_unique<DatabaseWizard>(*services);
        // With no socket folders, the server list holds only the configured server and localhost,
        // whatever the machine has.
        wizard->setSocketFolders({});
        // Records every status text in order; tests clear the list right before the step they
        // compare.
        wizard->setStatusObserver([this](const QString &s) { statuses << s; });
    }
    // Re-reads the file on every call, so it shows what is on disk, not wizard state.
    Entries tavro() const { return TIniIo(home.settingsPath()).ReadSectionEntries(u"TAVRO"_s); }
    QString setting(const QString &key) const { return TIniIo(home.settingsPath()).ReadString(u"TAVRO"_s, key); }
    // Page 1 and 2 with the test server's password login; true when page 3 is reached.
    bool toNetworkPage(const ConnectionParams &server)
    {
        // Returns false at the first step that does not move, so a caller's QVERIFY fails at that
        // point.
        wizard->setBackend(DatabaseWizard::Backend::Server);
        if (wizard->backendNext() != DatabaseWizard::Outcome::Moved)
            return false;
        wizard->setServer(serverText(server));
        // Both login modes clear the password, so the password must be set after this call.
        wizard->setIntegratedLogin(false);
        wizard->setUserName(server.user);
        wizard->setPassword(server.password);
        return wizard->testServer() == DatabaseWizard::Outcome::Moved;
    }

    // Gives the settings file, the embedded database path and the path passed to Services.
    TempHome home;
    ScriptedPrompter prompter;
    std::unique_ptr<Services> services;
    std::unique_ptr<DatabaseWizard> wizard;
    // Filled by the status observer installed in the constructor.
    QStringList statuses;
};

// Replaces the value of every entry with that key in place, or appends the pair at the end when
// the key is absent. For example, ISFIRSTRUN keeps its position when changed from 0 to 1, while
// IP, absent from Previous, goes last. Order matters because the lists are compared whole.
Entries withValue(Entries entries, const QString &key, const QString &value)
{
    bool found = false;
    for (auto &[k, v] : entries)
        if (k == key) {
            v = value;
            found = true;
        }
    if (!found)
        entries.append({key, value});
    return entries;
}
} // namespace

class TestDatabaseWizard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void serverChoices_data();
    void serverChoices();
    void pagesKeepTheirChoicesInMemory();
    void cancelWritesOnlyTheRequestToRunAgain_data();
    void cancelWritesOnlyTheRequestToRunAgain();
    void finishedWizardIsWhatTheNextStartConnectsTo();
    void serverTestWritesNothing_data();
    void serverTestWritesNothing();
    void existingDatabaseOfOursIsUsedAsItIs_data();
    void existingDatabaseOfOursIsUsedAsItIs();
    void refusedDatabasesAreLeftAlone_data();
    void refusedDatabasesAreLeftAlone();
    void withoutTheRightToCreateDatabasesNothingIsWritten();
    void failedSchemaLeavesAnEmptyDatabaseTheNextFinishCompletes();
    void integratedLoginStoresNoPassword();
};

void TestDatabaseWizard::serverChoices_data()
{
    // No files also means no folder is made, so both given folders are then missing.
    QTest::addColumn<QStringList>("files"); // made in the socket folder; empty: no folder at all
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QStringList>("expected"); // "<dir>" stands for the socket folder
    // Lock files are not offered. The socket on the usual port is offered as the bare folder, the
    // one on 5433 as folder:5433, and the configured server comes first with localhost last.
    QTest::newRow("a server on the usual port and one beside it")
        << QStringList{u".s.PGSQL.5432"_s, u".s.PGSQL.5432.lock"_s, u".s.PGSQL.5433"_s, u".s.PGSQL.5433.lock"_s}
        << u"db-host:5433"_s << QStringList{u"db-host:5433"_s, u"<dir>"_s, u"<dir>:5433"_s, u"localhost"_s};
    // A folder that exists is offered even without any socket in it.
    QTest::newRow("folder present without sockets")
        << QStringList{u"readme"_s} << QString() << QStringList{u"<dir>"_s, u"localhost"_s};
    // The configured text is trimmed, and a missing folder adds nothing.
    QTest::newRow("no folder") << QStringList() << u"  10.0.0.5  "_s << QStringList{u"10.0.0.5"_s, u"localhost"_s};
    // A configured localhost appears once, not twice.
    QTest::newRow("configured is localhost") << QStringList() << u"localhost"_s << QStringList{u"localhost"_s};
}

void TestDatabaseWizard::serverChoices()
{
    NEEDS_NO_SERVER();
    QFETCH(QStringList, files);
    QFETCH(QString, configured);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString folder = dir.path() + u"/sockets"_s;
    // Files are created empty; only their names matter.
    if (!files.isEmpty()) {
        QVERIFY(QDir().mkpath(folder));
        for (const QString &name : files) {
            QFile f(folder + u'/' + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }
    // Turns the placeholder into the real folder path for this run.
    for (QString &e : expected)
        e.replace(u"<dir>"_s, folder);
    // Called without a wizard, so no server or settings file is involved; the second folder never
    // exists.
    QCOMPARE(DatabaseWizard::serverChoices({folder, dir.path() + u"/missing"_s}, configured), expected);
}

void TestDatabaseWizard::pagesKeepTheirChoicesInMemory()
{
    NEEDS_NO_SERVER();
    WizardRun run(Previous);
    const QByteArray before = run.home.settingsBytes();
    // The program's connection is closed once the server is chosen.
    ConnectionParams embedded;
    // Opens the program's embedded connection so the test can see the move to the server page
    // close it.
    embedded.sqlitePath = run.home.sqlitePath();
    run.services->ADOConnection1.open(embedded);

    DatabaseWizard &w = *run.wizard;
    QCOMPARE(w.page(), DatabaseWizard::Page::Backend);
    // With the default embedded backend, page 1 finishes directly; choosing the server makes it a
    // next button.
    QCOMPARE(w.backendButtonCaption(), u"完成(&F)"_s);
    w.setBackend(DatabaseWizard::Backend::Server);
    QCOMPARE(w.backendButtonCaption(), u"下一步(&N)"_s);
    QCOMPARE(w.backendNext(), DatabaseWizard::Outcome::Moved);
    QCOMPARE(w.page(), DatabaseWizard::Page::Server);
    QVERIFY(!run.services->ADOConnection1.isOpen());
    // The configured server comes first and is the one proposed.
    QCOMPARE(w.servers(), (QStringList{u"old-host"_s, u"localhost"_s}));
    QCOMPARE(w.server(), u"old-host"_s);
    QCOMPARE(w.userName(), u"postgres"_s);
    QCOMPARE(w.integratedLogin(), false);
    QCOMPARE(w.status(), u"PostgreSQL服务器设置"_s);

    // Either login mode empties the password.
    w.setPassword(u"secret"_s);
    w.setIntegratedLogin(true);
    QCOMPARE(w.password(), QString());
    w.setPassword(u"secret"_s);
    w.setIntegratedLogin(false);
    QCOMPARE(w.password(), QString());

    // The next step needs a server that answers; the finish is not reachable from here.
    QCOMPARE(w.finish(), DatabaseWizard::Outcome::Stayed);
    w.back();
    QCOMPARE(w.page(), DatabaseWizard::Page::Backend);
    // Compared byte for byte, so even a rewrite with equal content would fail.
    QCOMPARE(run.home.settingsBytes(), before);
    QVERIFY(run.prompter.messages().isEmpty());
}

void TestDatabaseWizard::cancelWritesOnlyTheRequestToRunAgain_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("page 1") << 1;
    QTest::newRow("page 2") << 2;
    QTest::newRow("page 3") << 3;
}

void TestDatabaseWizard::cancelWritesOnlyTheRequestToRunAgain()
{
    QFETCH(int, page);
    // Reaching page 3 means connecting to a server, so only that row needs the PostgreSQL run.
    if (page == 3) {
        NEEDS_SERVER();
    } else {
        NEEDS_NO_SERVER();
    }
    WizardRun run(Previous);
    const Entries before = run.tavro();
    const QString pos = TIniIo(run.home.settingsPath()).ReadString(u"POS"_s, u"PORT"_s);
    DatabaseWizard &w = *run.wizard;
    if (page == 2) {
        w.setBackend(DatabaseWizard::Backend::Server);
        QCOMPARE(w.backendNext(), DatabaseWizard::Outcome::Moved);
        w.setServer(u"somewhere-else"_s);
        w.setUserName(u"someone"_s);
        w.setPassword(u"typed"_s);
    } else if (page == 3) {
        QVERIFY(run.toNetworkPage(TestEngine::serverParams()));
        // A role is chosen but not finished, to show that cancel ignores it.
        w.setRole(DatabaseWizard::Role::Server);
    }
    // Only the prompts of the cancel itself are counted.
    run.prompter.clear();
    w.cancel();
    QVERIFY(w.ended());
    QCOMPARE(run.prompter.texts(), QStringList{Cancelled});
    QCOMPARE(run.prompter.messages().front().icon, Prompter::Icon::Information);
    // The database setting stays as it was (the embedded file), and the next start runs the wizard.
    QCOMPARE(run.tavro(), withValue(before, u"ISFIRSTRUN"_s, u"1"_s));
    // The other section of the file survives the rewrite of TAVRO.
    QCOMPARE(TIniIo(run.home.settingsPath()).ReadString(u"POS"_s, u"PORT"_s), pos);
    // The password typed on page 2 never reaches the file.
    QVERIFY(!run.home.settingsBytes().contains("typed"));
    // Done is done: nothing more is written or said.
    run.prompter.clear();
    // A second cancel, finish and next after the end all do nothing and prompt nothing.
    w.cancel();
    QCOMPARE(w.finish(), DatabaseWizard::Outcome::Stayed);
    QCOMPARE(w.backendNext(), DatabaseWizard::Outcome::Stayed);
    QVERIFY(run.prompter.messages().isEmpty());
}

void TestDatabaseWizard::finishedWizardIsWhatTheNextStartConnectsTo()
{
    // Runs on both engines: the embedded backend on the SQLite run, the server path on the
    // PostgreSQL run.
    const bool embedded = TestEngine::current() == Engine::SQLite;
    // Created on both runs; on SQLite its destructor skips the drop.
    ServerDatabase created;
    WizardRun run(Previous, created.name);
    const Entries before = run.tavro();
    DatabaseWizard &w = *run.wizard;
    const ConnectionParams server = TestEngine::serverParams();
    if (embedded) {
        // With the default embedded backend, the first page's button ends the wizard at once.
        QCOMPARE(w.backendNext(), DatabaseWizard::Outcome::Ended);
    } else {
        QVERIFY(run.toNetworkPage(server));
        // Testing the server and reaching page 3 wrote nothing yet.
        QCOMPARE(run.tavro(), before);
        w.setRole(DatabaseWizard::Role::Single);
        QCOMPARE(w.finish(), DatabaseWizard::Outcome::Ended);
    }
    QVERIFY(w.ended());
    QCOMPARE(run.prompter.texts(), QStringList{Done});
    QCOMPARE(run.prompter.messages().front().caption, u"系统提示"_s);

    Entries expected = before;
    if (embedded) {
        // The computer's name is the login's to set.
        expected = withValue(expected, u"PORT"_s, u"SINGLE"_s);
        QCOMPARE(run.tavro(), expected);
        // The wizard does not create the embedded file; the next start does.
        QVERIFY(!QFile::exists(run.home.sqlitePath()));
    } else {
        // The password is stored protected, decrypts with the key file to the server's password,
        // and never appears in plain bytes.
        const QString pwd = run.setting(u"PWD"_s);
        QVERIFY(Secrets::isProtected(pwd));
        QCOMPARE(Secrets::unprotect(pwd, run.services->keyFile()), std::optional<QString>(server.password));
        QVERIFY(!run.home.settingsBytes().contains(server.password.toUtf8()));
        // Each key is set in place when present in Previous. COMPUTERNAME becomes 0 and IP, new,
        // is appended with the same host:port as SERVER.
        for (const auto &[key, value] : Entries{{u"DATAOBJECT"_s, u"MSSQL"_s},
                                                {u"SERVER"_s, serverText(server)},
                                                {u"UID"_s, server.user},
                                                {u"PWD"_s, pwd},
                                                {u"ISNT"_s, u"0"_s},
                                                {u"PORT"_s, u"SINGLE"_s},
                                                {u"COMPUTERNAME"_s, u"0"_s},
                                                {u"ISFIRSTRUN"_s, u"0"_s},
                                                {u"IP"_s, serverText(server)}})
            expected = withValue(expected, key, value);
        QCOMPARE(run.tavro(), expected);
        Database db;
        db.open(created.params());
        // The finish built this program's schema in the new database.
        QCOMPARE(SchemaUpgrade::inspect(db), SchemaUpgrade::State::Ours);
    }
    QCOMPARE(TIniIo(run.home.settingsPath()).ReadString(u"POS"_s, u"PORT"_s), u"COM1"_s);

    // The next start connects to what the wizard chose, creating the embedded file.
    ScriptedPrompter prompter;
    // A fresh Services over the same home, so startup sees only what is on disk.
    Services s(run.home.path(), prompter);
    // No database name is among the TAVRO entries, so the fresh Services is given the one the
    // wizard used.
    s.serverDatabaseName = created.name;
    QCOMPARE(runStartup(s).outcome, StartupOutcome::Ready);
    // On failure, prints every prompt startup raised.
    QVERIFY2(prompter.messages().isEmpty(), qPrintable(prompter.texts().join(u'\n')));
    QCOMPARE(s.ADOConnection1.engine(), TestEngine::current());
    QCOMPARE(SchemaUpgrade::inspect(s.ADOConnection1), SchemaUpgrade::State::Ours);
    // Only the start, not the wizard, made the embedded file.
    if (embedded)
        QVERIFY(QFile::exists(run.home.sqlitePath()));
}

void TestDatabaseWizard::serverTestWritesNothing_data()
{
    QTest::addColumn<QString>("server"); // empty: the test server
    QTest::addColumn<QString>("password"); // empty: the test server's
    QTest::addColumn<bool>("answers");
    QTest::addColumn<QString>("reason"); // a part of the server's reason shown with the error
    // Blank server and password columns fall back to the test server's own values.
    QTest::newRow("the server answers") << QString() << QString() << true << QString();
    QTest::newRow("wrong password") << QString() << u"wrong"_s << false << u"password authentication failed"_s;
    // Port 1 on the loopback address, where the row assumes nothing listens.
    QTest::newRow("nothing listens") << u"127.0.0.1:1"_s << QString() << false << u"Connection refused"_s;
}

void TestDatabaseWizard::serverTestWritesNothing()
{
    NEEDS_SERVER();
    QFETCH(QString, server);
    QFETCH(QString, password);
    QFETCH(bool, answers);
    QFETCH(QString, reason);
    const ConnectionParams test = TestEngine::serverParams();
    WizardRun run(Previous);
    const QByteArray before = run.home.settingsBytes();
    DatabaseWizard &w = *run.wizard;
    w.setBackend(DatabaseWizard::Backend::Server);
    QCOMPARE(w.backendNext(), DatabaseWizard::Outcome::Moved);
    // Padded with spaces to check that server and user name are trimmed before use and kept
    // trimmed.
    w.setServer(u"  "_s + (server.isEmpty() ? serverText(test) : server) + u" "_s);
    w.setUserName(u" "_s + test.user + u" "_s);
    w.setPassword(password.isEmpty() ? test.password : password);
    // Leaves only the statuses of this one test step.
    run.statuses.clear();
    const DatabaseWizard::Outcome outcome = w.testServer();
    // Nothing is written whether or not the server answers.
    QCOMPARE(run.home.settingsBytes(), before);
    QCOMPARE(w.server(), server.isEmpty() ? serverText(test) : server);
    QCOMPARE(w.userName(), test.user);
    if (answers) {
        QCOMPARE(outcome, DatabaseWizard::Outcome::Moved);
        QCOMPARE(w.page(), DatabaseWizard::Page::Network);
        // The checking status, then page 3's title.
        QCOMPARE(run.statuses, (QStringList{u"正在检查服务器，请您稍候......"_s, u"单机/网络设置"_s}));
        QVERIFY(run.prompter.messages().isEmpty());
        // Going back restores the server page's own status.
        w.back();
        QCOMPARE(w.page(), DatabaseWizard::Page::Server);
        QCOMPARE(w.status(), u"PostgreSQL服务器设置"_s);
    } else {
        QCOMPARE(outcome, DatabaseWizard::Outcome::Stayed);
        QCOMPARE(w.page(), DatabaseWizard::Page::Server);
        QCOMPARE(run.statuses, (QStringList{u"正在检查服务器，请您稍候......"_s, u"您的输入有误，请您重新输入！"_s}));
        // The wizard's text, then the server's own reason on a line of its own.
        QCOMPARE(run.prompter.texts().size(), 1);
        const QString text = run.prompter.texts().front();
        QVERIFY2(text.startsWith(u"您输入的PostgreSQL服务器信息信息有误！请您重新输入！\n"_s), qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));
        // The shown text carries the server's reason but not that leading phrase of the driver's
        // message.
        QVERIFY2(!text.contains(u"connection to server"_s), qPrintable(text));
        QCOMPARE(run.prompter.messages().front().icon, Prompter::Icon::Error);
    }
}

void TestDatabaseWizard::existingDatabaseOfOursIsUsedAsItIs_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("port");
    // Single and server roles first tell that the existing database is used; the client role only
    // gets the done text.
    QTest::addColumn<bool>("told");
    QTest::newRow("single") << int(DatabaseWizard::Role::Single) << u"SINGLE"_s << true;
    QTest::newRow("server") << int(DatabaseWizard::Role::Server) << u"SVER"_s << true;
    QTest::newRow("client") << int(DatabaseWizard::Role::Client) << u"CLIENT"_s << false;
}

void TestDatabaseWizard::existingDatabaseOfOursIsUsedAsItIs()
{
    NEEDS_SERVER();
    QFETCH(int, role);
    QFETCH(QString, port);
    QFETCH(bool, told);
    // A fixture database with this program's schema; the inserted row and the oid prove later that
    // it was neither emptied nor recreated.
    DbFixture fx(DbFixture::WithSchema);
    fx.db().exec(u"insert into 管理员设置 (编号, 姓名, 密码) values ('0001', '老王', 'x')"_s);
    const qlonglong oid
        = fx.db().scalar(u"select oid from pg_database where datname = current_database()"_s).toLongLong();
    // The wizard is aimed at the fixture's database.
    WizardRun run(Previous, fx.databaseName());
    QVERIFY(run.toNetworkPage(fx.params()));
    run.wizard->setRole(DatabaseWizard::Role(role));
    // Each role writes its own PORT: SINGLE, SVER or CLIENT.
    QCOMPARE(run.wizard->finish(), DatabaseWizard::Outcome::Ended);
    QStringList texts;
    if (told)
        texts << u"服务器上已有数据库%1，将直接使用它。"_s.arg(fx.databaseName());
    texts << Done;
    QCOMPARE(run.prompter.texts(), texts);
    QCOMPARE(run.setting(u"PORT"_s), port);
    QCOMPARE(run.setting(u"DATAOBJECT"_s), u"MSSQL"_s);
    QCOMPARE(fx.db().scalar(u"select 姓名 from 管理员设置"_s).toString(), u"老王"_s);
    // The same oid means the same database, not one dropped and made again.
    QCOMPARE(fx.db().scalar(u"select oid from pg_database where datname = current_database()"_s).toLongLong(), oid);
}

void TestDatabaseWizard::refusedDatabasesAreLeftAlone_data()
{
    QTest::addColumn<QString>("contents"); // missing, empty, foreign, newer
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("message"); // %1: the database's name
    const QString foreign = u"服务器上的数据库%1中没有本系统的数据表，程序没有改动它。"_s;
    const QString newer = u"服务器上的数据库%1由更新版本的程序建立，本程序无法使用。"_s;
    const QString notYet = u"服务器上还没有本系统的数据库%1，请先在服务器端完成配制！"_s;
    const int single = int(DatabaseWizard::Role::Single), server = int(DatabaseWizard::Role::Server),
              client = int(DatabaseWizard::Role::Client);
    QTest::newRow("foreign, single") << u"foreign"_s << single << foreign;
    QTest::newRow("newer, server") << u"newer"_s << server << newer;
    QTest::newRow("foreign, client") << u"foreign"_s << client << foreign;
    QTest::newRow("newer, client") << u"newer"_s << client << newer;
    // A client needs the server side configured first, so a missing or empty database is refused
    // only for it; single finishes an empty one.
    QTest::newRow("client without the database") << u"missing"_s << client << notYet;
    QTest::newRow("client on an empty database") << u"empty"_s << client << notYet;
}

void TestDatabaseWizard::refusedDatabasesAreLeftAlone()
{
    NEEDS_SERVER();
    QFETCH(QString, contents);
    QFETCH(int, role);
    QFETCH(QString, message);
    const bool missing = contents == u"missing"_s;
    std::unique_ptr<DbFixture> fx;
    // With no fixture, the name comes from uniqueDatabaseName and no such database exists.
    if (!missing)
        fx = std::make_unique<DbFixture>(contents == u"newer"_s ? DbFixture::WithSchema : DbFixture::Empty);
    // An empty database with an unrelated table reads as foreign.
    if (contents == u"foreign"_s)
        fx->db().exec(u"create table invoices (id integer)"_s);
    // The version row is set to 99, which the row expects to be refused with the newer message.
    if (contents == u"newer"_s)
        fx->db().exec(u"update "_s + SchemaUpgrade::VersionTable + u" set 版本 = 99"_s);
    const QString name = missing ? uniqueDatabaseName() : fx->databaseName();
    QStringList tablesBefore;
    // Table names are taken so the test can prove the refusal created or dropped none.
    if (fx)
        tablesBefore = fx->db().tableNames();

    WizardRun run(Previous, name);
    QVERIFY(run.toNetworkPage(TestEngine::serverParams()));
    const QByteArray before = run.home.settingsBytes();
    run.wizard->setRole(DatabaseWizard::Role(role));
    run.statuses.clear();
    // The refusal keeps page 3 open and the wizard not ended, so another role can be chosen.
    QCOMPARE(run.wizard->finish(), DatabaseWizard::Outcome::Stayed);
    QCOMPARE(run.wizard->page(), DatabaseWizard::Page::Network);
    QVERIFY(!run.wizard->ended());
    QCOMPARE(run.prompter.texts(), QStringList{message.arg(name)});
    QCOMPARE(run.prompter.messages().front().icon, Prompter::Icon::Error);
    QCOMPARE(run.statuses, (QStringList{u"正在进行网络设置，请您稍候......"_s, u"单机/网络设置"_s}));
    QCOMPARE(run.home.settingsBytes(), before);
    if (missing) {
        // The refused client created nothing on the server.
        QVERIFY(!databaseExists(name));
    } else {
        QCOMPARE(fx->db().tableNames(), tablesBefore);
        if (contents == u"newer"_s)
            QCOMPARE(fx->db().scalar(u"select 版本 from "_s + SchemaUpgrade::VersionTable).toInt(), 99);
    }
}

void TestDatabaseWizard::withoutTheRightToCreateDatabasesNothingIsWritten()
{
    NEEDS_SERVER();
    // Role name and password carry the process id, so parallel runs never clash.
    const QString roleName = u"lunet_wzrole%1"_s.arg(QCoreApplication::applicationPid());
    const QString rolePassword = u"Pw%1x"_s.arg(QCoreApplication::applicationPid());
    Database admin;
    admin.open(TestEngine::serverParams());
    try {
        admin.exec(u"DROP ROLE IF EXISTS "_s + roleName);
        // A login role that cannot create databases; failing to create it fails the test with the
        // server's reason.
        admin.exec(u"CREATE ROLE "_s + roleName + u" LOGIN NOCREATEDB PASSWORD '"_s + rolePassword + u"'"_s);
    } catch (const DbError &e) {
        QFAIL(qPrintable(u"the test server's user must be allowed to create roles: "_s + e.driverText()));
    }
    // Drops the role on every exit, including a failed QVERIFY. Declared after admin, it runs
    // while admin is still open; wanted, declared later, is dropped first.
    const auto dropRole = qScopeGuard([&] { admin.exec(u"DROP ROLE IF EXISTS "_s + roleName); });
    ConnectionParams limited = TestEngine::serverParams();
    limited.user = roleName;
    limited.password = rolePassword;

    ServerDatabase wanted;
    WizardRun run(Previous, wanted.name);
    // The limited role can log in and pass the server test; only the creation is refused.
    QVERIFY(run.toNetworkPage(limited));
    const QByteArray before = run.home.settingsBytes();
    run.wizard->setRole(DatabaseWizard::Role::Server);
    QCOMPARE(run.wizard->finish(), DatabaseWizard::Outcome::Stayed);
    QCOMPARE(run.wizard->page(), DatabaseWizard::Page::Network);
    QCOMPARE(run.prompter.texts().size(), 1);
    // The wizard's prefix followed by the server's own reason.
    QCOMPARE(run.prompter.texts().front(), u"数据库创建失败：permission denied to create database"_s);
    QCOMPARE(run.home.settingsBytes(), before);
    // No half-made database is left behind.
    QVERIFY(!databaseExists(wanted.name));
}

void TestDatabaseWizard::failedSchemaLeavesAnEmptyDatabaseTheNextFinishCompletes()
{
    NEEDS_SERVER();
    ServerDatabase wanted;
    WizardRun run(Previous, wanted.name);
    // The fifth statement on the new database (inside the schema's transaction) fails once.
    bool faulted = false;
    // Called for each connection the wizard opens. Matching the database name leaves admin
    // connections alone, and the flag faults only the first connection to the new database, so the
    // second finish succeeds.
    run.wizard->setConnectionHook([&](Database &db) {
        if (!faulted && db.params().database == wanted.name) {
            faulted = true;
            db.failAtStatement(5);
        }
    });
    QVERIFY(run.toNetworkPage(TestEngine::serverParams()));
    const QByteArray before = run.home.settingsBytes();
    // No role is set; the later PORT=SINGLE shows that Single is the default.
    QCOMPARE(run.wizard->finish(), DatabaseWizard::Outcome::Stayed);
    QVERIFY(faulted);
    // The wizard's creation-failure text for the injected fault.
    QCOMPARE(run.prompter.texts(), QStringList{u"数据库创建失败：连接中断。"_s});
    QCOMPARE(run.home.settingsBytes(), before);
    qlonglong oid = 0;
    {
        Database db;
        db.open(wanted.params());
        // The database exists but has no table: the failed schema transaction left nothing behind.
        QCOMPARE(db.tableNames(), QStringList());
        oid = db.scalar(u"select oid from pg_database where datname = current_database()"_s).toLongLong();
    }

    run.prompter.clear();
    // The same wizard finishes again on the empty database and fills it.
    QCOMPARE(run.wizard->finish(), DatabaseWizard::Outcome::Ended);
    QCOMPARE(run.prompter.texts(), QStringList{Done});
    QCOMPARE(run.setting(u"PORT"_s), u"SINGLE"_s);
    Database db;
    db.open(wanted.params());
    QCOMPARE(SchemaUpgrade::inspect(db), SchemaUpgrade::State::Ours);
    // The same database, filled: never dropped and made again.
    QCOMPARE(db.scalar(u"select oid from pg_database where datname = current_database()"_s).toLongLong(), oid);
}

void TestDatabaseWizard::integratedLoginStoresNoPassword()
{
    NEEDS_SERVER();
    // Expected as folder:port; the part before the colon is used as the socket folder.
    const QString socket = qEnvironmentVariable("HOTEL_TEST_PG_SOCKET");
    if (socket.isEmpty())
        QSKIP("no socket of the test server (HOTEL_TEST_PG_SOCKET)");
    ServerDatabase wanted;
    // The operating-system user creates it and is the one to drop it.
    parseServer(socket, wanted.admin.host, wanted.admin.port);
    wanted.admin.user = osUserName();
    wanted.admin.password.clear();

    WizardRun run(Previous, wanted.name);
    // With the test server's socket folder set, the socket appears among the offered servers.
    run.wizard->setSocketFolders({socket.section(u':', 0, 0)});
    DatabaseWizard &w = *run.wizard;
    w.setBackend(DatabaseWizard::Backend::Server);
    QCOMPARE(w.backendNext(), DatabaseWizard::Outcome::Moved);
    // The test server is found by its socket.
    QVERIFY2(w.servers().contains(socket), qPrintable(w.servers().join(u", "_s)));
    w.setServer(socket);
    // Set before switching to integrated login, which clears it, so nothing typed is stored.
    w.setPassword(u"ignored"_s);
    w.setIntegratedLogin(true);
    QCOMPARE(w.testServer(), DatabaseWizard::Outcome::Moved);
    w.setRole(DatabaseWizard::Role::Single);
    QCOMPARE(w.finish(), DatabaseWizard::Outcome::Ended);
    QCOMPARE(run.prompter.texts(), QStringList{Done});
    // ISNT becomes 1, PWD stays empty and no key file is made, since there is nothing to protect.
    QCOMPARE(run.setting(u"ISNT"_s), u"1"_s);
    QCOMPARE(run.setting(u"PWD"_s), QString());
    QCOMPARE(run.setting(u"SERVER"_s), socket);
    QVERIFY(!QFile::exists(run.services->keyFile()));

    ScriptedPrompter prompter;
    Services s(run.home.path(), prompter);
    s.serverDatabaseName = wanted.name;
    QCOMPARE(runStartup(s).outcome, StartupOutcome::Ready);
    QVERIFY2(prompter.messages().isEmpty(), qPrintable(prompter.texts().join(u'\n')));
    // The next start logs in as the operating-system user without any password.
    QCOMPARE(s.ADOConnection1.scalar(u"select current_user"_s).toString(), osUserName());
}

LUNET_DB_CORE_TEST_MAIN(TestDatabaseWizard)
#include "tst_databasewizard.moc"
