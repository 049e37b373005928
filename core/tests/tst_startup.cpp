/*
 * Tests the program's start-up: reading and checking the settings file, choosing the database
 * engine, parsing the server text, connecting, creating or upgrading the schema, protecting a
 * server password and refusing a home folder that other users could change. Most tests build a
 * temporary home with TempHome, write settings into it, then hand a Services built on that home
 * and a ScriptedPrompter to runStartup. Each then checks the outcome, the exact texts the prompter
 * recorded and what was left on disk. Tests tied to one engine skip themselves according to
 * TestEngine::current(), and DbFixture supplies a database of whichever engine the run uses.
 */
#include "DbFixture.h"
#include "Errors.h"
#include "HomeFolder.h"
#include "OlderSchema.h"
#include "Operators.h"
#include "SchemaUpgrade.h"
#include "ScriptedPrompter.h"
#include "Secrets.h"
#include "Services.h"
#include "Startup.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

using namespace Qt::StringLiterals;

namespace {
// The question that opens every connection-failure message; tests compare it as a prefix and
// expect the specific reason on the line after it.
const QString ConnectFailed = u"数据库连接失败!退出检查设备请点[Yes],重新配置数据库请点[No]!"_s;

// Root reads and writes whatever the permissions say; this thread gives that up for good, as far as
// files go (capabilities belong to a thread, so the rest of the test keeps them).
bool dropFileOverrideOfThisThread()
{
    // Version 3 of the capability interface carries two 32-bit words per set; pid 0 in the header
    // means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // The current sets are read first so that only the three file overrides are cleared and every
    // other capability is written back unchanged.
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        // Picks the word and the bit of each capability: CAP_DAC_OVERRIDE is 1, so it clears bit 1
        // << 1 of data[0]; any capability of 32 or more would land in data[1].
        const __u32 bit = 1u << (cap % 32);
        data[cap / 32].effective &= ~bit;
        // Clearing the permitted bit as well as the effective one means the thread cannot raise
        // the override again later.
        data[cap / 32].permitted &= ~bit;
        data[cap / 32].inheritable &= ~bit;
    }
    // Returns false if the kernel refuses the new sets, and the caller then runs no start-up at
    // all.
    return ::syscall(SYS_capset, &header, data) == 0;
}

// The start-up on `home` as a cashier's account runs it, whoever runs the test: on a thread of its
// own without root's override, its connection made and gone there.
StartupResult startAsAnOrdinaryUser(const QString &home, ScriptedPrompter &prompter, bool *dropped)
{
    // Stays default-constructed when the override could not be dropped; the caller must check
    // *dropped before trusting it.
    StartupResult result;
    std::thread starting([&] {
        *dropped = dropFileOverrideOfThisThread();
        if (!*dropped)
            return;
        // Services is built inside the thread so that its database connection is created, used and
        // destroyed on the thread that lacks the override.
        Services s(home, prompter);
        result = runStartup(s);
    });
    // Joined before returning, so the references the lambda captured (result, prompter, dropped)
    // are never used after this function ends.
    starting.join();
    return result;
}
} // namespace

// Qt Test runs each private slot as a test in declaration order, and pairs a slot named x_data
// with the slot x by name, not by position.
class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dialectChoice_data();
    void dialectChoice();
    void serverText_data();
    void serverText();
    void firstRunClearsTheKeyAndAsksForTheWizard();
    void missingSettingsFileEndsWithItsMessage();
    void failedConnectionAsks_data();
    void failedConnectionAsks();
    void damagedSettingsFileIsReportedAsDamaged_data();
    void damagedSettingsFileIsReportedAsDamaged();
    void leftoversOfBrokenSettingsWritesAreRemovedAtStart();
    void anOversizedSettingsFileIsDamagedAndNotParsed();
    void connectsAndUpgradesOnTheEngine();
    void upToDateStartReadsEachCatalogueOnce();
    void newEmbeddedDatabaseIsCreatedWhole();
    void embeddedFileThatIsNotADatabaseIsLeftAlone();
    void embeddedPathThatIsAFolderFails();
    void embeddedFileThatCannotBeUsedSaysWhy_data();
    void embeddedFileThatCannotBeUsedSaysWhy();
    void foreignEmbeddedDatabaseIsLeftAlone();
    void foreignEmbeddedFileKeepsItsJournalMode();
    void olderEmbeddedDatabaseIsUpgraded();
    void newerDatabaseIsRefused();
    void lockedDatabaseReportsAndKeepsData();
    void serverWithProtectedPassword();
    void serverWithWrongPassword();
    void clearServerPasswordIsProtectedOnceItWorks();
    void serverWithOperatingSystemLogin();
    void embeddedDatabasePasswordSetting();
    void unsafeHomeFolderRefusedBeforeItsSettings_data();
    void journalFilesNoWiderThanTheDatabase_data();
    void journalFilesNoWiderThanTheDatabase();
    void unsafeHomeFolderRefusedBeforeItsSettings();
    void theServersBoundsComeFromTheSettings_data();
    void theServersBoundsComeFromTheSettings();

private:
    // Runs only connectionFromSettings, not the whole start-up, so the database path and the
    // settings file path are given to the services by hand first; the temporary home is removed on
    // return and only the parsed parameters are kept.
    static ConnectionParams paramsFor(const QString &settings)
    {
        TempHome home;
        home.writeSettings(settings);
        ScriptedPrompter prompter;
        Services s(home.path(), prompter);
        s.DatabasePath = home.sqlitePath();
        s.IniIo1.setIniFilePath(home.settingsPath());
        return connectionFromSettings(s);
    }
};

// Each row appends its lines to a server section; the expected columns are the link timeout and
// the lock wait in seconds.
void TestStartup::theServersBoundsComeFromTheSettings_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<int>("link");
    QTest::addColumn<int>("lock");
    // With neither key present the bounds are 15 and 5 seconds.
    QTest::newRow("the defaults") << QString() << 15 << 5;
    QTest::newRow("both set") << u"LINKTIMEOUT=30\nLOCKWAIT=2\n"_s << 30 << 2;
    // Surrounding blanks are trimmed: " 20 " reads as 20, while LOCKWAIT, absent here, keeps its
    // default of 5.
    QTest::newRow("blanks around") << u"LINKTIMEOUT= 20 \n"_s << 20 << 5;
    // A value that bounds nothing keeps the default.
    QTest::newRow("zero") << u"LINKTIMEOUT=0\nLOCKWAIT=0\n"_s << 15 << 5;
    // Neither a word nor a fraction parses as whole seconds, so both keys fall back: 15 and 5.
    QTest::newRow("not a number") << u"LINKTIMEOUT=abc\nLOCKWAIT=1.5\n"_s << 15 << 5;
    // 3601 seconds is one more than an hour, so it is rejected and 15 is kept.
    QTest::newRow("beyond an hour") << u"LINKTIMEOUT=3601\n"_s << 15 << 5;
}

void TestStartup::theServersBoundsComeFromTheSettings()
{
    QFETCH(QString, lines);
    QFETCH(int, link);
    QFETCH(int, lock);
    const ConnectionParams p
        = paramsFor(u"[TAVRO]\nDATAOBJECT=MSSQL\nSERVER=127.0.0.1,5432\nUID=hotel\nPWD=secret\n"_s + lines);
    // The server dialect named MSSQL in the settings is served by PostgreSQL.
    QCOMPARE(p.engine, Engine::PostgreSQL);
    QCOMPARE(p.linkTimeoutSeconds, link);
    QCOMPARE(p.lockWaitSeconds, lock);
}

// Only the exact upper-case word, blanks around it allowed, selects the embedded engine; every
// other value and a missing key select the server.
void TestStartup::dialectChoice_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("embedded");
    QTest::newRow("ACCESS") << u"ACCESS"_s << true;
    QTest::newRow("ACCESS with blanks") << u"  ACCESS  "_s << true;
    QTest::newRow("lower case") << u"access"_s << false;
    QTest::newRow("MSSQL") << u"MSSQL"_s << false;
    QTest::newRow("anything else") << u"ORACLE"_s << false;
    QTest::newRow("missing") << QString() << false;
}

void TestStartup::dialectChoice()
{
    QFETCH(QString, value);
    QFETCH(bool, embedded);
    // A null value stands for a settings file with no DATAOBJECT key at all, not for an empty one.
    const QString settings
        = value.isNull() ? u"[TAVRO]\nSERVER=db1\n"_s : u"[TAVRO]\nDATAOBJECT="_s + value + u"\nSERVER=db1\n"_s;
    const ConnectionParams p = paramsFor(settings);
    QCOMPARE(p.engine == Engine::SQLite, embedded);
    if (!embedded) {
        // With no database named in the settings, the server database name defaults to "food".
        QCOMPARE(p.database, u"food"_s);
        QCOMPARE(p.host, u"db1"_s);
    }
}

// Port 0 means the text named no port; "." stands for this machine and becomes localhost.
void TestStartup::serverText_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("host") << u"shop-server"_s << u"shop-server"_s << 0;
    QTest::newRow("host and port") << u"10.0.0.5:5433"_s << u"10.0.0.5"_s << 5433;
    // A comma separates host and port just as a colon does.
    QTest::newRow("comma as the old server wrote it") << u"10.0.0.5,5433"_s << u"10.0.0.5"_s << 5433;
    QTest::newRow("this machine") << u"."_s << u"localhost"_s << 0;
    // A socket folder keeps its slashes as the host, with the number after the colon as its port.
    QTest::newRow("socket folder") << u"/run/postgresql:5432"_s << u"/run/postgresql"_s << 5432;
    QTest::newRow("blanks") << u"  db1 "_s << u"db1"_s << 0;
}

void TestStartup::serverText()
{
    QFETCH(QString, server);
    QString host;
    // Starts at -1 so the comparison also proves parseServer writes 0 when no port is given rather
    // than leaving the variable alone.
    int port = -1;
    parseServer(server, host, port);
    QTEST(host, "host");
    QTEST(port, "port");
}

void TestStartup::firstRunClearsTheKeyAndAsksForTheWizard()
{
    TempHome home;
    // A first-run flag on the embedded engine; the start-up must neither connect nor create the
    // database file.
    home.writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\nISFIRSTRUN=1\n"_s);
    ScriptedPrompter prompter;
    Services s(home.path(), prompter);
    const StartupResult r = runStartup(s);
    QCOMPARE(r.outcome, StartupOutcome::Wizard);
    QCOMPARE(r.hideLoginBeforeWizard, false);
    // The flag is written back as 0 before the wizard runs, so the next start is not treated as a
    // first run again.
    QCOMPARE(TIniIo(home.settingsPath()).ReadString(u"TAVRO"_s, u"ISFIRSTRUN"_s), u"0"_s);
    QCOMPARE(prompter.texts(), QStringList{u"您是第一次运行本系统，或者以前的配制信息丢失，或者要重新配制系统！"_s});
    QCOMPARE(prompter.messages().front().icon, Prompter::Icon::Information);
    QVERIFY(!s.ADOConnection1.isOpen());
    // No database file appears, showing the first-run branch is taken before any connection
    // attempt.
    QVERIFY(!QFile::exists(home.sqlitePath()));
}

void TestStartup::missingSettingsFileEndsWithItsMessage()
{
    TempHome home;
    ScriptedPrompter prompter;
    Services s(home.path(), prompter);
    const StartupResult r = runStartup(s);
    QCOMPARE(r.outcome, StartupOutcome::Quit);
    QCOMPARE(prompter.texts(), QStringList{u"INI文件不存在,请先指定要访问的INI文件"_s});
    // The missing settings file is reported but not created.
    QVERIFY(!QFile::exists(home.settingsPath()));
}

void TestStartup::failedConnectionAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("hide");
    // Answer Yes quits; answer No goes to the wizard and asks for the login window to be hidden
    // first.
    QTest::newRow("yes ends") << int(Prompter::Yes) << int(StartupOutcome::Quit) << false;
    QTest::newRow("no runs the wizard") << int(Prompter::No) << int(StartupOutcome::Wizard) << true;
}

void TestStartup::failedConnectionAsks()
{
    QFETCH(int, answer);
    TempHome home;
    // Nothing listens on port 1 of this machine.
    home.writeSettings(u"[TAVRO]\nDATAOBJECT=MSSQL\nSERVER=127.0.0.1:1\nUID=hotel\nPWD=x\n"_s);
    ScriptedPrompter prompter;
    prompter.answer(Prompter::Button(answer));
    Services s(home.path(), prompter);
    const StartupResult r = runStartup(s);
    QTEST(int(r.outcome), "outcome");
    QTEST(r.hideLoginBeforeWizard, "hide");
    // Exactly one message, so the failure is not reported twice.
    QCOMPARE(prompter.messages().size(), 1);
    // The driver's own reason follows the question.
    const QString text = prompter.lastText();
    QVERIFY2(text.startsWith(ConnectFailed + u"\n无法连接数据库。\n"_s), qPrintable(text));
    QVERIFY2(text.contains(u"Connection refused"_s), qPrintable(text));
    QCOMPARE(prompter.messages().front().icon, Prompter::Icon::Warning);
    QCOMPARE(prompter.messages().front().buttons, Prompter::Buttons(Prompter::Yes | Prompter::No));
    // The server dialect is chosen before the connection is tried.
    QCOMPARE(s.StrDelimText, u"'"_s);
    QCOMPARE(s.DateDelimText, u"'"_s);
    QCOMPARE(s.Bast1.DBObject(), pMSSQL);
}

void TestStartup::damagedSettingsFileIsReportedAsDamaged_data()
{
    // Each row is written as raw bytes; none of them holds a usable server section.
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << QByteArray("[TAV");
    QTest::newRow("cut inside the section") << QByteArray("[TAVRO]\r\nDATAOB");
    // The explicit length of 16 keeps the embedded zero bytes that a plain C string would cut off.
    QTest::newRow("garbage") << QByteArray("\x00\x13\xff\xfe\x81\x30 binary \x00\x00", 16);
    // A well-formed file that lacks the program's own section counts as damaged as well.
    QTest::newRow("another section only") << QByteArray("[POS]\r\nPORT=COM1\r\n");
}

void TestStartup::damagedSettingsFileIsReportedAsDamaged()
{
    QFETCH(QByteArray, content);
    TempHome home;
    {
        QFile f(home.settingsPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    ScriptedPrompter prompter;
    Services s(home.path(), prompter);
    const StartupResult r = runStartup(s);
    QCOMPARE(r.outcome, StartupOutcome::Quit);
    QCOMPARE(prompter.texts(),
             QStringList{u"设置文件已损坏，其中没有数据库的设置："_s + QDir::toNativeSeparators(home.settingsPath())
                         + u"。请从备份中恢复设置文件，或重新配置数据库。"_s});
    QCOMPARE(prompter.messages().front().icon, Prompter::Icon::Error);
    QVERIFY(!s.ADOConnection1.isOpen());
    // The damaged file is left byte for byte as it was, so it can still be restored or inspected.
    QCOMPARE(home.settingsBytes(), content);
}

void TestStartup::anOversizedSettingsFileIsDamagedAndNotParsed()
{
    TempHome home;
    // Settings that would start the wizard, made larger than any real settings file.
    {
        QFile f(home.settingsPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[TAVRO]\r\nDATAOBJECT=ACCESS\r\nISFIRSTRUN=1\r\n");
        // Extending the file to 200,000,000 bytes pads it with zeros after settings that would
        // otherwise lead to the wizard.
        QVERIFY(f.resize(qint64(200) * 1000 * 1000));
    }
    ScriptedPrompter prompter;
    Services s(home.path(), prompter);
    const StartupResult r = runStartup(s);
    // Quitting with the size message instead of running the wizard shows the size is checked
    // before anything is parsed.
    QCOMPARE(r.outcome, StartupOutcome::Quit);
    QCOMPARE(prompter.texts(),
             QStringList{u"设置文件已损坏，大小超过1 MiB："_s + QDir::toNativeSeparators(home.settingsPath())
                         + u"。请从备份中恢复设置文件，或重新配置数据库。"_s});
    QCOMPARE(prompter.messages().front().icon, Prompter::Icon::Error);
    QVERIFY(!s.ADOConnection1.isOpen());
    // The oversized file is neither truncated nor removed.
    QCOMPARE(QFileInfo(home.settingsPath()).size(), qint64(200) * 1000 * 1000);
}

void TestStartup::leftoversOfBrokenSettingsWritesAreRemovedAtStart()
{
    TempHome home;
    home.writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\nISFIRSTRUN=1\n"_s);
    // A half-written file named like the settings file with an extra suffix, left in the database
    // folder by an interrupted write.
    const QString leftover = home.databaseFolder() + u"/collocate.ini.Qx7Zp2"_s;
    {
        QFile f(leftover);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[TAVRO]\r\nDATAOB");
    }
    ScriptedPrompter prompter;
    Services s(home.path(), prompter);
    QCOMPARE(runStartup(s).outcome, StartupOutcome::Wizard);
    // The leftover is removed while the real settings file stays and is still read, since the
    // wizard runs.
    QVERIFY(!QFile::exists(leftover));
    QVERIFY(QFile::exists(home.settingsPath()));
}

void TestStartup::connectsAndUpgradesOnTheEngine()
{
    TempHome home;
    DbFixture fx(&home);
    home.writeSettings(fx.settingsText());
    ScriptedPrompter prompter;
    Services s(home.path(), prompter);
    // The fixture's database name is passed in because the settings text does not carry it.
    s.serverDatabaseName = fx.databaseName();
    const StartupResult r = runStartup(s);
    QVERIFY2(prompter.messages().isEmpty(), qPrintable(prompter.texts().join(u'\n')));
    QCOMPARE(r.outcome, StartupOutcome::Ready);
    QCOMPARE(r.upgradeFailed, false);
    QCOMPARE(s.ADOConnection1.engine(), fx.engine());
    // The embedded engine reports the Access dialect; the server reports MSSQL.
    QCOMPARE(s.Bast1.DBObject(), fx.engine() == Engine::SQLite ? pAccess : pMSSQL);
    QCOMPARE(s.StrDelimText, u"'"_s);
    // The database path is set to the absolute home/database/food.db on either engine.
    QCOMPARE(s.DatabasePath, QDir(home.path()).absolutePath() + u"/database/food.db"_s);
    QCOMPARE(SchemaUpgrade::inspect(s.ADOConnection1), SchemaUpgrade::State::Ours);
    // A freshly created schema holds no operators yet.
    QCOMPARE(Operators::count(s.ADOConnection1), 0);
}

void TestStartup::upToDateStartReadsEachCatalogueOnce()
{
    TempHome home;
    DbFixture fx(&home);
    // The schema is already current, so the start-up has nothing to upgrade.
    SchemaUpgrade::createNew(fx.db());
    home.writeSettings(fx.settingsText());
    ScriptedPrompter prompter;
    Services s(home.path(), prompter);
    s.serverDatabaseName = fx.databaseName();
    QStringList catalogueReads;
    // The observer records each statement whose text names a catalogue of either engine.
    s.ADOConnection1.setStatementObserver([&](const QString &sql) {
        // Static, so the expression is compiled once however many statements pass through.
        static const QRegularExpression catalogue(u"sqlite_master|pragma_|pg_class|pg_index|pg_attribute"_s);
        if (sql.contains(catalogue))
            catalogueReads << sql;
    });
    const StartupResult r = runStartup(s);
    // Cleared before the checks so the observer, which captures local variables, is not called
    // again once they are out of use.
    s.ADOConnection1.setStatementObserver({});
    QCOMPARE(r.outcome, StartupOutcome::Ready);
    QVERIFY2(prompter.messages().isEmpty(), qPrintable(prompter.texts().join(u'\n')));
    // The tables, the columns of the tables the steps change, and every index with its uniqueness.
    QVERIFY2(catalogueReads.size() == 3, qPrintable(catalogueReads.join(u'\n')));
}

void TestStartup::newEmbeddedDatabaseIsCreatedWhole()
{
    if (TestEngine::current() != Engine::SQLite)
        QSKIP("embedded database only");
    TempHome home;
    home.writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\n"_s);
    ScriptedPrompter prompter;
    Services s(home.path(), prompter);
    QVERIFY(!QFile::exists(home.sqlitePath()));
    // With umask 022 a new file would normally be readable by everyone, so the owner-only check
    // below proves the start-up narrows the mode itself.
    const mode_t savedMask = umask(022);
    const StartupOutcome outcome = runStartup(s).outcome;
    // The saved mask is put back before any check, so a failing comparison does not leave the
    // changed mask in place for later tests.
    umask(savedMask);
    QCOMPARE(outcome, StartupOutcome::Ready);
    QVERIFY(QFile::exists(home.sqlitePath()));
    QCOMPARE(s.ADOConnection1.tableNames().size(), 53);
    // It may hold the operators' data: the owner's alone.
    QCOMPARE(QFileInfo(home.sqlitePath()).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestStartup::embeddedFileThatIsNotADatabaseIsLeftAlone()
{
    if (TestEngine::current() != Engine::SQLite)
        QSKIP("embedded database only");
    TempHome home;
    home.writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\n"_s);
    // 45 bytes, zeros included, whose start does not match SQLite's file header.
    const QByteArray garbage("Standard Jet DB\0\0\0 this is not what we write", 45);
    {
        QFile f(home.sqlitePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    ScriptedPrompter prompter;
    prompter.answer(Prompter::Yes);
    Services s(home.path(), prompter);
    QCOMPARE(runStartup(s).outcome, StartupOutcome::Quit);
    // The driver's own reason follows the question after a newline.
    QCOMPARE(prompter.texts(), QStringList{ConnectFailed + u"\n数据库操作失败：file is not a database"_s});
    QFile f(home.sqlitePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file is unchanged: the start-up neither overwrote nor recreated it.
    QCOMPARE(f.readAll(), garbage);
}

void TestStartup::embeddedPathThatIsAFolderFails()
{
    if (TestEngine::current() != Engine::SQLite)
        QSKIP("embedded database only");
    TempHome home;
    home.writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\n"_s);
    // A folder created at the database file's path.
    QVERIFY(QDir().mkpath(home.sqlitePath()));
    ScriptedPrompter prompter;
    prompter.answer(Prompter::No);
    Services s(home.path(), prompter);
    // Answering No leads to the wizard even though the path can never hold a database.
    QCOMPARE(runStartup(s).outcome, StartupOutcome::Wizard);
    QCOMPARE(prompter.texts(), QStringList{ConnectFailed + u"\n数据库文件无法读写："_s + home.sqlitePath()});
}

void TestStartup::embeddedFileThatCannotBeUsedSaysWhy_data()
{
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("fileNamed"); // the reason names the file, else its folder
    // Read-only file in a read-only folder (0400, 0500) and an unreadable file (0) name the file;
    // a writable file in a read-only folder (0600, 0500) names the folder.
    QTest::newRow("read-only file in a read-only folder") << 0400 << 0500 << true;
    QTest::newRow("unreadable file") << 0 << 0700 << true;
    QTest::newRow("read-only folder") << 0600 << 0500 << false;
}

void TestStartup::embeddedFileThatCannotBeUsedSaysWhy()
{
    QFETCH(int, fileMode);
    QFETCH(int, folderMode);
    QFETCH(bool, fileNamed);
    if (TestEngine::current() != Engine::SQLite)
        QSKIP("embedded database only");
    TempHome home;
    home.writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\n"_s);
    {
        ScriptedPrompter prompter;
        Services s(home.path(), prompter);
        QCOMPARE(runStartup(s).outcome, StartupOutcome::Ready);
    }
    const QByteArray file = QFile::encodeName(home.sqlitePath());
    const QByteArray folder = QFile::encodeName(home.databaseFolder());
    QCOMPARE(::chmod(file.constData(), mode_t(fileMode)), 0);
    QCOMPARE(::chmod(folder.constData(), mode_t(folderMode)), 0);
    ScriptedPrompter prompter;
    prompter.answer(Prompter::Yes);
    bool dropped = false;
    // Root would ignore these modes, so the start-up runs on a thread with the file overrides
    // dropped.
    const StartupResult r = startAsAnOrdinaryUser(home.path(), prompter, &dropped);
    // The modes are restored before any check, so the temporary home can still be removed even
    // when a check fails.
    QCOMPARE(::chmod(folder.constData(), 0700), 0);
    QCOMPARE(::chmod(file.constData(), 0600), 0);
    // Checked only after the restore; if the override could not be dropped, the result is
    // default-constructed and means nothing.
    QVERIFY(dropped);
    QCOMPARE(r.outcome, StartupOutcome::Quit);
    const QString reason = fileNamed ? u"数据库文件无法读写："_s + home.sqlitePath()
                                     : u"数据库文件夹无法写入："_s + home.databaseFolder();
    QCOMPARE(prompter.texts(), QStringList{ConnectFailed + u'\n' + reason});
}

void TestStartup::foreignEmbeddedDatabaseIsLeftAlone()
{
    if (TestEngine::current() != Engine::SQLite)
        QSKIP("embedded database only");
    TempHome home;
    home.writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\n"_s);
    {
        // Another program's database, made through the same wrapper, holding one table the program
        // does not know.
        Database other;
        ConnectionParams p;
        p.sqlitePath = home.sqlitePath();
        other.open(p);
        other.exec(u"create table invoices (id integer)"_s);
    }
    ScriptedPrompter prompter;
    prompter.answer(Prompter::Yes);
    Services s(home.path(), prompter);
    QCOMPARE(runStartup(s).outcome, StartupOutcome::Quit);
    // A database without the program's tables is refused, and the message says it was not touched.
    QCOMPARE(prompter.texts(), QStringList{ConnectFailed + u"\n数据库中没有本系统的数据表，程序没有改动它。"_s});
    Database check;
    ConnectionParams p;
    p.sqlitePath = home.sqlitePath();
    check.open(p);
    // The foreign file still holds only its own table, so nothing was created in it.
    QCOMPARE(check.tableNames(), QStringList{u"invoices"_s});
}

void TestStartup::foreignEmbeddedFileKeepsItsJournalMode()
{
    if (TestEngine::current() != Engine::SQLite)
        QSKIP("embedded database only");
    TempHome home;
    home.writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\n"_s);
    {
        // Another program's file, in SQLite's usual rollback-journal mode.
        QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"foreign"_s);
        // Plain Qt SQL is used rather than the program's wrapper, so the file keeps SQLite's
        // default rollback journal.
        other.setDatabaseName(home.sqlitePath());
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec(u"create table invoices (id integer)"_s));
        QVERIFY(q.exec(u"insert into invoices values (1)"_s));
        // The query is released before close, so no active statement keeps the connection busy.
        q = QSqlQuery();
        other.close();
    }
    // Removed only after the scope has ended and the last handle to it is gone.
    QSqlDatabase::removeDatabase(u"foreign"_s);
    const auto fileBytes = [&] {
        QFile f(home.sqlitePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = fileBytes();
    // Byte 18 of the SQLite header holds the write version, which becomes 2 once a file is
    // switched to WAL.
    QCOMPARE(before.at(18), char(1)); // rollback journal, not WAL
    ScriptedPrompter prompter;
    prompter.answer(Prompter::Yes);
    Services s(home.path(), prompter);
    QCOMPARE(runStartup(s).outcome, StartupOutcome::Quit);
    QCOMPARE(prompter.texts(), QStringList{ConnectFailed + u"\n数据库中没有本系统的数据表，程序没有改动它。"_s});
    // Identical bytes and no -wal file show the start-up did not switch the foreign file to WAL
    // before refusing it.
    QCOMPARE(fileBytes(), before);
    QVERIFY(!QFile::exists(home.sqlitePath() + u"-wal"_s));
}

void TestStartup::olderEmbeddedDatabaseIsUpgraded()
{
    TempHome home;
    DbFixture fx(&home);
    createOlderSchema(fx.db());
    // One operator row written under the older schema, so the upgrade has existing data to carry
    // forward.
    fx.db().exec(u"insert into 管理员设置 (编号, 姓名, 密码) values ('0001', '老王', 'x')"_s);
    home.writeSettings(fx.settingsText());
    ScriptedPrompter prompter;
    Services s(home.path(), prompter);
    s.serverDatabaseName = fx.databaseName();
    QCOMPARE(runStartup(s).outcome, StartupOutcome::Ready);
    QVERIFY(prompter.messages().isEmpty());
    // The upgrade adds this column to the operators table and sets it to true for the row that was
    // already there.
    QVERIFY(s.ADOConnection1.columnNames(u"管理员设置"_s).contains(u"顾客充值"_s));
    QCOMPARE(s.ADOConnection1.scalar(u"select 顾客充值 from 管理员设置"_s).toBool(), true);
}

void TestStartup::newerDatabaseIsRefused()
{
    TempHome home;
    DbFixture fx(&home, DbFixture::WithSchema);
    // Version 99 is beyond any version the program writes.
    fx.db().exec(u"update "_s + SchemaUpgrade::VersionTable + u" set 版本 = 99"_s);
    home.writeSettings(fx.settingsText());
    ScriptedPrompter prompter;
    prompter.answer(Prompter::Yes);
    Services s(home.path(), prompter);
    s.serverDatabaseName = fx.databaseName();
    QCOMPARE(runStartup(s).outcome, StartupOutcome::Quit);
    QCOMPARE(prompter.texts(), QStringList{ConnectFailed + u"\n数据库由更新版本的程序建立，本程序无法使用。"_s});
    // The refused database keeps its version: nothing was downgraded or rewritten.
    QCOMPARE(fx.db().scalar(u"select 版本 from "_s + SchemaUpgrade::VersionTable).toInt(), 99);
}

void TestStartup::lockedDatabaseReportsAndKeepsData()
{
    TempHome home;
    DbFixture fx(&home);
    createOlderSchema(fx.db());
    fx.db().exec(u"insert into 管理员设置 (编号, 姓名, 密码) values ('0001', '老王', 'x')"_s);
    home.writeSettings(fx.settingsText());
    // Another program holds the operators table while this one starts.
    fx.db().exec(fx.engine() == Engine::SQLite ? u"BEGIN IMMEDIATE"_s : u"BEGIN"_s);
    if (fx.engine() == Engine::PostgreSQL) {
        // Turns off the lock timeout of the fixture's own session, so its LOCK TABLE waits rather
        // than fails.
        fx.db().exec(u"SET lock_timeout = 0"_s);
        fx.db().exec(u"LOCK TABLE 管理员设置 IN ACCESS EXCLUSIVE MODE"_s);
    }
    ScriptedPrompter prompter;
    prompter.answer(Prompter::Yes);
    Services s(home.path(), prompter);
    s.serverDatabaseName = fx.databaseName();
    if (fx.engine() == Engine::PostgreSQL) {
        // The server waits for locks without end unless told otherwise; the test must not hang.
        s.ADOConnection1.setStatementObserver([&](const QString &) {
            // Static and set before the query runs, so the timeout is issued once, on the first
            // statement after the program's connection opens, and the SET itself does not trigger
            // it again.
            static bool set = false;
            if (!set && s.ADOConnection1.isOpen()) {
                set = true;
                QSqlQuery(s.ADOConnection1.connection()).exec(u"SET lock_timeout = '2s'"_s);
            }
        });
    }
    const StartupResult r = runStartup(s);
    // The lock is released before the checks so the fixture's read below is not blocked.
    fx.db().exec(u"ROLLBACK"_s);
    // Either outcome is accepted: the start-up may stop on the lock, or go on with the upgrade
    // marked as failed.
    QVERIFY(r.outcome != StartupOutcome::Ready || r.upgradeFailed);
    QCOMPARE(prompter.messages().size(), 1);
    // The operator row written before the lock is still there, so nothing was lost.
    QCOMPARE(fx.db().scalar(u"select 姓名 from 管理员设置"_s).toString(), u"老王"_s);
}

void TestStartup::serverWithProtectedPassword()
{
    if (TestEngine::current() != Engine::PostgreSQL)
        QSKIP("server database only");
    TempHome home;
    DbFixture fx(&home);
    // The password is stored in protected form with a key file in the database folder, as the
    // program expects to find it.
    const QString stored = Secrets::protect(fx.params().password, home.databaseFolder() + u"/secret.key"_s);
    // ISNT=0 selects a login with user name and password.
    home.writeSettings(u"[TAVRO]\nDATAOBJECT=MSSQL\nISNT=0\nSERVER=%1:%2\nUID=%3\nPWD=%4\n"_s.arg(
        fx.params().host, QString::number(fx.params().port), fx.params().user, stored));
    // Only the protected form is in the file, so a successful start proves the program recovers
    // the password from it.
    QVERIFY(!home.settingsBytes().contains(fx.params().password.toUtf8()));
    ScriptedPrompter prompter;
    Services s(home.path(), prompter);
    s.serverDatabaseName = fx.databaseName();
    QCOMPARE(runStartup(s).outcome, StartupOutcome::Ready);
    QVERIFY(prompter.messages().isEmpty());
}

void TestStartup::serverWithWrongPassword()
{
    if (TestEngine::current() != Engine::PostgreSQL)
        QSKIP("server database only");
    TempHome home;
    DbFixture fx(&home);
    home.writeSettings(u"[TAVRO]\nDATAOBJECT=MSSQL\nISNT=0\nSERVER=%1:%2\nUID=%3\nPWD=wrong\n"_s.arg(
        fx.params().host, QString::number(fx.params().port), fx.params().user));
    ScriptedPrompter prompter;
    prompter.answer(Prompter::Yes);
    Services s(home.path(), prompter);
    s.serverDatabaseName = fx.databaseName();
    QCOMPARE(runStartup(s).outcome, StartupOutcome::Quit);
    // The server's own reason follows the question; the password never shows.
    QCOMPARE(prompter.messages().size(), 1);
    const QString text = prompter.lastText();
    QVERIFY2(text.startsWith(ConnectFailed + u"\n无法连接数据库。\n"_s), qPrintable(text));
    QVERIFY2(text.contains(u"password authentication failed"_s), qPrintable(text));
    // The typed password does not appear anywhere in the message.
    QVERIFY(!text.contains(u"wrong"_s));
    // A password that did not work is left as it was typed.
    QCOMPARE(TIniIo(home.settingsPath()).ReadString(u"TAVRO"_s, u"PWD"_s), u"wrong"_s);
}

void TestStartup::clearServerPasswordIsProtectedOnceItWorks()
{
    if (TestEngine::current() != Engine::PostgreSQL)
        QSKIP("server database only");
    TempHome home;
    DbFixture fx(&home);
    home.writeSettings(fx.settingsText());
    const QByteArray clear = fx.params().password.toUtf8();
    // The fixture writes its password in the clear.
    QVERIFY(home.settingsBytes().contains(QByteArray("PWD=" + clear)));
    {
        ScriptedPrompter prompter;
        Services s(home.path(), prompter);
        s.serverDatabaseName = fx.databaseName();
        QCOMPARE(runStartup(s).outcome, StartupOutcome::Ready);
        QVERIFY2(prompter.messages().isEmpty(), qPrintable(prompter.texts().join(u'\n')));
    }
    // After a successful start the clear password is gone from the file.
    QVERIFY(!home.settingsBytes().contains(clear));
    const QString stored = TIniIo(home.settingsPath()).ReadString(u"TAVRO"_s, u"PWD"_s);
    QVERIFY(Secrets::isProtected(stored));
    // Unprotecting with the same key file gives back the original password.
    QCOMPARE(Secrets::unprotect(stored, home.databaseFolder() + u"/secret.key"_s),
             std::optional<QString>(fx.params().password));
    // The next start reads the protected value and leaves it as it is.
    ScriptedPrompter prompter;
    Services s(home.path(), prompter);
    s.serverDatabaseName = fx.databaseName();
    QCOMPARE(runStartup(s).outcome, StartupOutcome::Ready);
    // The second start reads the protected value and writes back nothing different.
    QCOMPARE(TIniIo(home.settingsPath()).ReadString(u"TAVRO"_s, u"PWD"_s), stored);
}

void TestStartup::serverWithOperatingSystemLogin()
{
    if (TestEngine::current() != Engine::PostgreSQL)
        QSKIP("server database only");
    // The folder of the test server's socket comes from the environment; without it the test is
    // skipped.
    const QString socket = qEnvironmentVariable("HOTEL_TEST_PG_SOCKET");
    if (socket.isEmpty())
        QSKIP("no socket of the test server");
    TempHome home;
    DbFixture fx(&home);
    // The operating-system user is not the database's owner; let it create the tables.
    fx.db().exec(u"GRANT ALL ON SCHEMA public TO PUBLIC"_s);
    // ISNT=1 logs in as the operating-system user over the socket; the UID and PWD given are not
    // used.
    home.writeSettings(u"[TAVRO]\nDATAOBJECT=MSSQL\nISNT=1\nSERVER=%1\nUID=nobody\nPWD=nothing\n"_s.arg(socket));
    ScriptedPrompter prompter;
    Services s(home.path(), prompter);
    s.serverDatabaseName = fx.databaseName();
    QCOMPARE(runStartup(s).outcome, StartupOutcome::Ready);
    QVERIFY2(prompter.messages().isEmpty(), qPrintable(prompter.texts().join(u'\n')));
    // The session belongs to the account running the test, not to the user named in the settings.
    QCOMPARE(s.ADOConnection1.scalar(u"select current_user"_s).toString(), osUserName());
}

void TestStartup::embeddedDatabasePasswordSetting()
{
    TempHome home;
    home.writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\n"_s);
    TIniIo ini(home.settingsPath());
    // Without a DBPASSWORD key the built-in default is returned.
    QCOMPARE(embeddedDatabasePassword(ini), u"wusel5813"_s);
    ini.WriteString(u"TAVRO"_s, u"DBPASSWORD"_s, u"other"_s);
    // A DBPASSWORD key in the settings replaces the default.
    QCOMPARE(embeddedDatabasePassword(ini), u"other"_s);
}

void TestStartup::unsafeHomeFolderRefusedBeforeItsSettings_data()
{
    QTest::addColumn<QString>("path"); // under the home folder
    QTest::addColumn<int>("mode"); // -1: as made; else chmod'ed so
    QTest::addColumn<bool>("foreign"); // owned by another user
    QTest::addColumn<QString>("message"); // %1: the path shown
    // Shared end of the messages for folders and files that other users can write.
    const QString writable = u"可被其他用户写入，程序不使用它：其中的设置决定备份时运行的程序。"
                             u"请用 chmod go-w 去掉组和其他用户的写权限。"_s;
    const QString owned = u"属于另一个用户，程序不使用它：其中的设置决定备份时运行的程序。"
                          u"请以它的主人运行程序，或用 chown 把它交给运行程序的用户。"_s;
    // 0770 lets the group write the home folder; 0703 below lets others write it.
    QTest::newRow("home writable by its group") << QString() << 0770 << false << u"主文件夹“%1”"_s + writable;
    QTest::newRow("home writable by others") << QString() << 0703 << false << u"主文件夹“%1”"_s + writable;
    QTest::newRow("database folder writable by its group")
        << u"/database"_s << 0775 << false << u"数据库文件夹“%1”"_s + writable;
    QTest::newRow("settings writable by others")
        << u"/database/collocate.ini"_s << 0666 << false << u"设置文件“%1”"_s + writable;
    // Mode -1 leaves the permissions as made; these two rows change only the owner.
    QTest::newRow("home of another user") << QString() << -1 << true << u"主文件夹“%1”"_s + owned;
    QTest::newRow("database folder of another user") << u"/database"_s << -1 << true << u"数据库文件夹“%1”"_s + owned;
}

void TestStartup::unsafeHomeFolderRefusedBeforeItsSettings()
{
    QFETCH(QString, path);
    QFETCH(int, mode);
    QFETCH(bool, foreign);
    TempHome home;
    DbFixture fx(&home);
    // A first run would clear the key: it stays, so the settings were not even read.
    home.writeSettings(fx.settingsText().replace(u"ISFIRSTRUN=0"_s, u"ISFIRSTRUN=1"_s));
    const QString target = home.path() + path;
    const QByteArray targetName = QFile::encodeName(target);
    if (mode >= 0)
        QCOMPARE(::chmod(targetName.constData(), mode_t(mode)), 0);
    if (foreign) {
        // Only root can give a folder away; the check itself is asked about another user.
        if (::geteuid() == 0) {
            QCOMPARE(::chown(targetName.constData(), 65534, 65534), 0);
        } else {
            // Without root the check is tested directly by naming a user id one above the
            // caller's, under which the home no longer counts as the caller's own.
            QVERIFY(unsafeHomeFolder(home.path(), ::geteuid() + 1).contains(u"主文件夹"_s));
            QSKIP("giving the folder to another user needs root");
        }
    }
    const QByteArray settingsBefore = home.settingsBytes();
    QFETCH(QString, message);
    // The message shows the absolute path with native separators.
    const QString expected = message.arg(QDir::toNativeSeparators(QDir(target).absolutePath()));

    {
        ScriptedPrompter prompter;
        Services s(home.path(), prompter);
        s.serverDatabaseName = fx.databaseName();
        const StartupResult r = runStartup(s);
        QCOMPARE(r.outcome, StartupOutcome::Quit);
        QCOMPARE(prompter.texts(), QStringList{expected});
        QCOMPARE(prompter.messages().front().caption, u"错误"_s);
        QVERIFY(!s.ADOConnection1.isOpen());
    }
    {
        // velmar's start says the same and opens nothing.
        ScriptedPrompter prompter;
        Services s(home.path(), prompter);
        s.serverDatabaseName = fx.databaseName();
        // openExistingDatabase refuses with the same reason and opens nothing.
        const ExistingDatabase opened = openExistingDatabase(s);
        QVERIFY(!opened.opened);
        QCOMPARE(opened.reason, expected);
        QVERIFY(!s.ADOConnection1.isOpen());
    }
    // Neither start changed a byte of the settings file.
    QCOMPARE(home.settingsBytes(), settingsBefore);

    // Put right, the same home starts.
    if (foreign)
        QCOMPARE(::chown(targetName.constData(), ::geteuid(), ::getegid()), 0);
    // The settings file goes back to 0600 and the folders to 0700.
    if (mode >= 0)
        QCOMPARE(::chmod(targetName.constData(), path.endsWith(u".ini"_s) ? 0600 : 0700), 0);
    // An empty string from the check means the home is no longer refused.
    QCOMPARE(unsafeHomeFolder(home.path()), QString());
    ScriptedPrompter prompter;
    Services s(home.path(), prompter);
    s.serverDatabaseName = fx.databaseName();
    // Now the settings are read, and the first-run flag still set leads to the wizard.
    QCOMPARE(runStartup(s).outcome, StartupOutcome::Wizard);
}

void TestStartup::journalFilesNoWiderThanTheDatabase_data()
{
    QTest::addColumn<int>("mode"); // of the database file; 0: as the program makes it
    // Mode 0 lets the program create the file; 0640 makes a file and widens it before the program
    // opens it.
    QTest::newRow("new database") << 0;
    QTest::newRow("database readable by its group") << 0640;
}

// SQLite gives a new -wal and -shm file the database file's own permissions, whatever the umask.
void TestStartup::journalFilesNoWiderThanTheDatabase()
{
    QFETCH(int, mode);
    if (TestEngine::current() != Engine::SQLite)
        QSKIP("only the embedded database has journal files");
    TempHome home;
    ConnectionParams params;
    params.sqlitePath = home.sqlitePath();
    const QByteArray file = QFile::encodeName(home.sqlitePath());
    if (mode != 0) {
        Database db;
        db.open(params);
        db.exec(u"create table t (v integer)"_s);
        db.close();
        QCOMPARE(::chmod(file.constData(), mode_t(mode)), 0);
    }
    // A zero umask takes the mask out of the picture, so any narrowing of the modes must come from
    // the program or SQLite.
    const mode_t before = ::umask(0);
    Database db;
    try {
        db.open(params);
        db.exec(u"create table if not exists t (v integer)"_s);
        db.exec(u"insert into t (v) values (1)"_s);
    } catch (...) {
        ::umask(before);
        throw;
    }
    ::umask(before);
    // The program opens the database in WAL mode, which is what creates the -wal and -shm files.
    QCOMPARE(db.scalar(u"PRAGMA journal_mode"_s).toString(), u"wal"_s);
    struct stat st { };
    QCOMPARE(::stat(file.constData(), &st), 0);
    const mode_t databaseMode = st.st_mode & 0777;
    // A file created by the program is 0600 even under a zero umask; an existing one keeps the
    // mode it was given.
    QCOMPARE(databaseMode, mode_t(mode != 0 ? mode : 0600));
    // The connection is still open, so both journal files still exist to be checked.
    for (const char *suffix : {"-wal", "-shm"}) {
        QCOMPARE(::stat(QByteArray(file + suffix).constData(), &st), 0);
        // Each journal file's mode equals the database file's, neither wider nor narrower.
        QCOMPARE(st.st_mode & 0777, databaseMode);
    }
}

LUNET_DB_CORE_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
