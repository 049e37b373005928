/*
 * Tests the database restore against a fixture that runs on SQLite or PostgreSQL, skipping the
 * cases that belong only to the other engine. Each test function gets a fresh temporary home from
 * init, with a settings file and a database. It seeds rows and writes a backup set through
 * DatabaseBackup, then changes the live data, the backup file or its settings copy. It then runs
 * DatabaseRestore and checks the Outcome fields, a snapshot of every table, the settings bytes,
 * the files in the database folder and, on the server, the databases named after the fixture's.
 * cleanup drops those extra databases before the fixture that names them is released.
 */
#include "Bast.h"
#include "CancelToken.h"
#include "DatabaseBackup.h"
#include "DatabaseRestore.h"
#include "DbFixture.h"
#include "FakeClock.h"
#include "Gbk.h"
#include "IniIo.h"
#include "OlderSchema.h"
#include "Operators.h"
#include "PostgresTools.h"
#include "SchemaUpgrade.h"
#include "ScriptedPrompter.h"
#include "SettingsKeys.h"
#include "TempHome.h"
#include "TestData.h"
#include "Transaction.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// The day whose proposed name backupPath uses. The settings-copy tests also set a backup file's
// modification time to this day, or twelve days later, to tell a matching dated copy from a stale
// one.
const QDate BackupDay(2026, 5, 5);
// The restore runs on another day than the backup: its settings copy is the backup's.
const QDateTime RestoreTime(QDate(2026, 5, 6), QTime(9, 30, 15));
// RestoreTime's digits from year to seconds with no separators. Tests expect the restore's
// temporary database, kept-aside database and copy of the live database to end with it, for
// example a restore at 09:30:15 giving names that end in "093015".
const QString Stamp = u"20260506093015"_s;

// Gives an empty array when the file cannot be opened, so a missing file reads as empty and holds
// no secret.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate matters: the damaged and truncated cases write back fewer or equal bytes, and old bytes
// past the new end must not stay. A failing QVERIFY here returns from this helper only, so the
// caller goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The files under `folder` whose bytes hold `secret`.
QStringList filesHolding(const QString &folder, const QByteArray &secret)
{
    QStringList found;
    // Hidden and System entries and subfolders are included, so dot-named or nested temporary
    // files the probe leaves are searched too.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Reads each file whole into memory before searching it.
        if (bytesOf(path).contains(secret))
            found << path;
    }
    return found;
}

// A snapshot of every table the database lists, in TestData's text form. Tests compare two
// snapshots for equality to tell restored data from changed data.
QStringList everything(Database &db)
{
    return TestData::tableSnapshot(db, db.tableNames());
}

// A settings text as the file holds it: GBK, lines ended by CR LF.
QByteArray settingsBytes(const QString &text)
{
    QByteArray out;
    // Splitting on '\n' leaves an empty last piece when the text ends in a newline, so "A\nB\n"
    // becomes "A\r\nB\r\n\r\n". Expected and written texts both pass through here, so the extra
    // line ending cancels out in comparisons.
    for (const QString &line : text.split(u'\n'))
        out += Gbk::encode(line) + "\r\n";
    return out;
}

// The program's connection, with how often the restore closed and reopened it.
struct CountedConnection {
    explicit CountedConnection(Database &db) : inner(DatabaseRestore::sameThread(db)) { }
    DatabaseRestore::Connection connection()
    {
        // Counts before delegating, so a close that throws still shows in the count.
        return {[this] {
                    ++closes;
                    inner.close();
                },
                [this] {
                    // Counts the reopen and passes on whatever inner's reopen returns.
                    ++reopens;
                    return inner.reopen();
                }};
    }
    DatabaseRestore::Connection inner;
    int closes = 0;
    int reopens = 0;
};
} // namespace

// The test functions share the members below, and init and cleanup rebuild them around each
// function or data row. The one exception is m_scratch, which lives as long as the test object.
class TestDatabaseRestore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void theSettingsCopyIsTheBackupsDays_data();
    void theSettingsCopyIsTheBackupsDays();
    void theSettingsCopyIsTheBackupsOwn_data();
    void theSettingsCopyIsTheBackupsOwn();
    void aSwapHeldAtItsFirstRename_data();
    void aSwapHeldAtItsFirstRename();
    void aRestoreBringsBackTheBackupsRows();
    void anInvalidFileChangesNothing_data();
    void anInvalidFileChangesNothing();
    void aSecondSessionKeepsTheServerDatabase();
    void theSettingsMergeKeepsThisWorkstation_data();
    void theSettingsMergeKeepsThisWorkstation();
    void aBackupWithObjectsNotOursIsRefused_data();
    void aBackupWithObjectsNotOursIsRefused();
    void aBackupsPrivilegesAreNotRestored();
    void aStatementWrittenIntoTheDumpIsRefused();
    void anOlderLayoutsBackupRestoresAsItIsAndIsUpgraded();
    void aKeyCounterComesBackUnlessBeyondUse_data();
    void aKeyCounterComesBackUnlessBeyondUse();
    void aColumnNotOursIsRefused();
    void aFailedRestoreKeepsNoSafetyCopy();
    void aCancelledRestoreChangesNothingAndLeavesNothing();

private:
    // The server engine is the one whose database is replaced by renaming; everything else takes
    // the embedded path.
    bool server() const { return m_fx->engine() == Engine::PostgreSQL; }
    // Uses the proposed name for BackupDay, so the date in the file name is the backup's day and
    // not the restore's.
    QString backupPath() const { return m_home->path() + u"/backup/"_s + DatabaseBackup::proposedName(BackupDay); }
    // Derived from backupPath by DatabaseBackup's own rule, so a test expects the same path the
    // backup wrote.
    QString settingsCopyPath() const { return DatabaseBackup::settingsCopyPath(backupPath()); }
    // changeTheData depends on the two dish numbers 000001 and 000002 made here, and on the
    // category pair that 000003 reuses.
    void seed()
    {
        Database &db = m_fx->db();
        QVERIFY(Operators::createFirstAdministrator(db, u"经理"_s, u"1234"_s));
        TestData::addCategories(db, {u"热菜"_s}, {u"川菜"_s});
        TestData::addDishes(db,
                            {{u"000001"_s, u"宫保鸡丁"_s, u"gbjd"_s, 28.5, u"份"_s, u"热菜"_s, u"川菜"_s},
                             {u"000002"_s, u"水煮鱼"_s, u"szy"_s, 58, u"份"_s, u"热菜"_s, u"川菜"_s}});
    }
    // A backup set of the fixture's database and settings, as the menu writes it on the backup's day.
    void backUp(const QString &copy, Database *of = nullptr, bool withSettings = true)
    {
        const DatabaseBackup backup(of ? *of : m_fx->db(), *m_ini, copy,
                                    withSettings ? DatabaseBackup::settingsCopyPath(copy) : QString());
        const DatabaseBackup::Outcome done = backup.run();
        // A failure here returns from backUp only; the test function goes on and fails at its
        // later comparisons.
        QVERIFY2(done.ok, qPrintable(done.reason));
    }
    // Makes one update, one delete and one insert, so a snapshot comparison catches a restore that
    // only adds, only removes or only updates rows. Afterwards the dish table holds 2 rows: 000001
    // at 30 and 000003.
    void changeTheData()
    {
        Database &db = m_fx->db();
        db.write(u"update 菜品 set 单价 = ? where 菜品编号 = ?"_s, {30, u"000001"_s});
        db.write(u"delete from 菜品 where 菜品编号 = ?"_s, {u"000002"_s});
        TestData::addDishes(db, {{u"000003"_s, u"麻婆豆腐"_s, u"mpdf"_s, 18, u"份"_s, u"热菜"_s, u"川菜"_s}});
    }
    // The server's databases whose names begin with the fixture's and go on.
    QStringList databasesBeside()
    {
        // The embedded engine keeps no databases beside its own, so every comparison on it sees
        // two empty lists.
        if (!server())
            return {};
        Database admin;
        admin.open(TestEngine::serverParams());
        // strpos = 1 on the name plus '_' keeps only names that start with the fixture's name and
        // an underscore. Ordering by name makes lists comparable: "_before_restore_…" sorts before
        // "_restore_…" because 'b' comes before 'r'.
        QStringList names;
        for (const QSqlRecord &r :
             admin.rows(u"select datname from pg_database where strpos(datname, ?) = 1 order by datname"_s,
                        {QString(m_fx->databaseName() + u'_')}))
            names << r.value(0).toString();
        return names;
    }
    QStringList filesIn(const QString &folder) const
    {
        // Names only, sorted, with hidden files included so dot-named half-written copies show up.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<DbFixture> m_fx;
    std::unique_ptr<TIniIo> m_ini;
    // Created once with the test object and not in init, so every function and data row shares it.
    // Tests give each case its own folder or remove the file first.
    QTemporaryDir m_scratch;
};

void TestDatabaseRestore::init()
{
    // A fresh home, fixture and settings reader for each test function and each data row.
    m_home = std::make_unique<TempHome>();
    m_fx = std::make_unique<DbFixture>(m_home.get(), DbFixture::WithSchema);
    // Appends this workstation's name and a shop name to the fixture's settings. The restore tests
    // later read both back to see which settings won.
    m_home->writeSettings(m_fx->settingsText() + u"COMPUTERNAME=前台1\n[INFO]\nNAME=老北京饭庄\n"_s);
    // Opened after the settings are written, on the home's settings path.
    m_ini = std::make_unique<TIniIo>(m_home->settingsPath());
}

void TestDatabaseRestore::cleanup()
{
    // The databases a restore kept aside go with the test's own.
    if (m_fx && server()) {
        // Must run before m_fx is reset, since databasesBeside reads the fixture's database name.
        const QStringList left = databasesBeside();
        Database admin;
        admin.open(TestEngine::serverParams());
        for (const QString &name : left)
            ServerDatabaseDrop::drop(admin, name);
    }
    // Released in the reverse order of init: the reader of the home's settings first, the home
    // last.
    m_ini.reset();
    m_fx.reset();
    m_home.reset();
}

void TestDatabaseRestore::theSettingsCopyIsTheBackupsDays_data()
{
    // Each row maps a backup file path to the dated settings copy expected beside it: the leading
    // day of the name kept as written, plus "collocate". A name whose start is no valid day gives
    // an empty path; for example, the row with month 13 gives none.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("settingsCopy");
    QTest::newRow("the proposed name") << u"/srv/备份/2026-05-05备份文件"_s << u"/srv/备份/2026-05-05collocate"_s;
    QTest::newRow("the old programs' name") << u"/srv/2007-5-5备份文件"_s << u"/srv/2007-5-5collocate"_s;
    QTest::newRow("a day and more") << u"/srv/2026-05-05晚上"_s << u"/srv/2026-05-05collocate"_s;
    QTest::newRow("no day") << u"/srv/周二备份"_s << QString();
    QTest::newRow("no such day") << u"/srv/2026-13-40备份文件"_s << QString();
}

void TestDatabaseRestore::theSettingsCopyIsTheBackupsDays()
{
    QFETCH(QString, file);
    QFETCH(QString, settingsCopy);
    QCOMPARE(DatabaseRestore::datedSettingsCopyFor(file), settingsCopy);
}

void TestDatabaseRestore::theSettingsCopyIsTheBackupsOwn_data()
{
    // kind picks how the backup set is made. taken picks which copy path the outcome should
    // report, and shop and note give the settings name and message expected afterwards.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("taken"); // "own", "dated" or empty: none
    QTest::addColumn<QString>("shop"); // the shop's name in the settings afterwards
    QTest::addColumn<QString>("note"); // a part of the note; empty: none
    const QString notOfIt = u"与所选文件不是同一次备份的，设置没有改变。"_s;
    QTest::newRow("a dated name written over on another day") << u"overwritten"_s << u"own"_s << u"乙"_s << QString();
    QTest::newRow("a name without a day") << u"noDay"_s << u"own"_s << u"乙"_s << QString();
    QTest::newRow("killed between the renames: the new database copy in place")
        << u"newDatabaseOldSettings"_s << QString() << u"现在"_s << notOfIt;
    QTest::newRow("killed between the renames: the new settings copy in place")
        << u"oldDatabaseNewSettings"_s << QString() << u"现在"_s << notOfIt;
    QTest::newRow("an older backup's dated copy of its day") << u"dated"_s << u"dated"_s << u"甲"_s << QString();
    QTest::newRow("an older backup's dated copy of another day")
        << u"datedStale"_s << QString() << u"现在"_s << u"不能确定它属于这次备份，设置没有改变。"_s;
}

void TestDatabaseRestore::theSettingsCopyIsTheBackupsOwn()
{
    QFETCH(QString, kind);
    QFETCH(QString, taken);
    QFETCH(QString, shop);
    QFETCH(QString, note);
    seed();
    Database &db = m_fx->db();
    // One folder per kind, because m_scratch is shared across rows.
    const QString folder = m_scratch.path() + u'/' + kind;
    QVERIFY(QDir().mkpath(folder));
    // The noDay name has no leading day. The overwritten name carries a day other than BackupDay,
    // so its dated copy is not of the day the backup was made.
    const QString file = folder
        + (kind == u"noDay"_s             ? u"/周二备份"_s
               : kind == u"overwritten"_s ? u"/2026-12-01备份文件"_s
                                          : u"/2026-05-05备份文件"_s);
    // own is the copy DatabaseBackup writes beside the file. dated is the older naming derived
    // from the day in the name, empty for noDay.
    const QString own = DatabaseBackup::settingsCopyPath(file);
    const QString dated = DatabaseRestore::datedSettingsCopyFor(file);
    // Marks each settings source with its own shop name, 甲, 乙 or 现在, so the name read back
    // afterwards shows which one the restore took.
    const auto shopIs
        = [&](const QString &name) { m_ini->WriteString(Settings::Info::Section, Settings::Info::Name, name); };
    QStringList backedUp;
    // The dated copy holds 甲 and the backup's own copy holds 乙. The row expects 乙, so a fresh own
    // copy wins over an older dated one.
    if (kind == u"overwritten"_s) {
        // The first backup of this name, on its day, by the programs before: a dated copy.
        shopIs(u"甲"_s);
        writeBytes(dated, m_home->settingsBytes());
        shopIs(u"乙"_s);
        backUp(file);
        backedUp = everything(db);
    } else if (kind == u"noDay"_s) {
        shopIs(u"乙"_s);
        backUp(file);
        backedUp = everything(db);
    } else if (kind == u"newDatabaseOldSettings"_s || kind == u"oldDatabaseNewSettings"_s) {
        shopIs(u"甲"_s);
        backUp(file);
        const QStringList first = everything(db);
        const QByteArray firstDatabase = bytesOf(file);
        const QByteArray firstSettings = bytesOf(own);
        changeTheData();
        shopIs(u"乙"_s);
        backUp(file);
        backedUp = everything(db);
        // What a backup killed between its two renames leaves, in either order.
        if (kind == u"newDatabaseOldSettings"_s) {
            // The database file is the second backup's while its settings copy is the first's.
            writeBytes(own, firstSettings);
        } else {
            writeBytes(file, firstDatabase);
            // The database file is now the first backup's, so the restored rows must be the first
            // snapshot.
            backedUp = first;
        }
    } else {
        // Backed up without its own copy; a dated copy holding 甲 is written by hand. The file's
        // modification time is set to the evening of the named day, or twelve days later for the
        // stale row.
        backUp(file, nullptr, false);
        backedUp = everything(db);
        shopIs(u"甲"_s);
        writeBytes(dated, m_home->settingsBytes());
        const QDate written = kind == u"dated"_s ? BackupDay : BackupDay.addDays(12);
        QFile f(file);
        // setFileTime works only on an open file, hence the open in read-write mode.
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime(written, QTime(21, 30)), QFileDevice::FileModificationTime));
    }
    // Live changes made after every backup: all prices become 99 and the shop name 现在. A restore
    // that changed nothing would fail both the snapshot and the name check.
    db.write(u"update 菜品 set 单价 = ?"_s, {99});
    shopIs(u"现在"_s);

    const DatabaseRestore restore(db, *m_ini, file, RestoreTime);
    const DatabaseRestore::Outcome done = restore.run({}, DatabaseRestore::sameThread(db));
    QVERIFY2(done.ok, qPrintable(done.reason));
    QCOMPARE(everything(db), backedUp);
    // own, dated or an empty path, following the row's taken column.
    QCOMPARE(done.settingsCopy, taken == u"own"_s ? own : taken == u"dated"_s ? dated : QString());
    QCOMPARE(m_ini->ReadString(Settings::Info::Section, Settings::Info::Name), shop);
    if (note.isEmpty())
        QCOMPARE(done.note, QString());
    else
        QVERIFY2(done.note.contains(note), qPrintable(done.note));
    // The mark line never reaches the settings file.
    QVERIFY(!m_home->settingsBytes().contains("hotel backup"));
}

void TestDatabaseRestore::aSwapHeldAtItsFirstRename_data()
{
    // true kills the probe while its rename waits; false lets it finish.
    QTest::addColumn<bool>("killed");
    QTest::newRow("the restoring program is killed there") << true;
    QTest::newRow("the restore goes on") << false;
}

void TestDatabaseRestore::aSwapHeldAtItsFirstRename()
{
    if (!server())
        QSKIP("only the server's database is replaced by name");
    QFETCH(bool, killed);
    seed();
    Database &db = m_fx->db();
    // Copied before the close, so the test can reopen later and check that a password exists to
    // search for.
    const ConnectionParams params = db.params();
    backUp(backupPath());
    const QStringList backedUp = everything(db);
    changeTheData();
    const QStringList changed = everything(db);
    const QString name = m_fx->databaseName();
    Database admin;
    admin.open(TestEngine::serverParams());
    // A killed restore's temporary database, and the data an earlier restore kept aside.
    const QString abandoned = name + u"_restore_20200101000000"_s;
    const QString keptAside = name + u"_before_restore_20200101000000"_s;
    // Both carry an earlier stamp. The test expects the restore to drop the abandoned temporary
    // and leave the kept-aside one.
    admin.exec(u"CREATE DATABASE "_s + abandoned);
    admin.exec(u"CREATE DATABASE "_s + keptAside);
    // This test's own session is closed so it does not count as another user of the database.
    db.close();

    // Another session holds the database, so that the restore's first rename waits for it.
    Database holder;
    holder.open(TestEngine::serverParams());
    // Held in a unique_ptr so the transaction, and the lock its uncommitted comment holds, end
    // exactly at the reset further down.
    auto hold = std::make_unique<Transaction>(holder);
    holder.exec(u"COMMENT ON DATABASE "_s + name + u" IS 'held'"_s);

    // The probe's temporary folder, where no password may stay however it ends.
    QTemporaryDir probeTemporary;
    QVERIFY(probeTemporary.isValid());
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the probe's temporary folder at one the test owns, so everything the probe leaves
    // there can be searched afterwards.
    environment.insert(u"TMPDIR"_s, probeTemporary.path());
    probe.setProcessEnvironment(environment);
    // Runs the restore in a separate process so it can be killed mid-way. Its arguments are the
    // settings path, the backup, the database name and the stamp its names must carry.
    probe.start(QStringLiteral(RESTOREPROBE), {m_home->settingsPath(), backupPath(), name, Stamp});
    QVERIFY(probe.waitForStarted());
    const QString waitingRename
        = u"select coalesce(max(pid), 0) from pg_stat_activity where wait_event_type = 'Lock' and query like 'ALTER DATABASE%'"_s;
    int renaming = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        (renaming = admin.scalar(waitingRename).toInt()) > 0 || probe.state() == QProcess::NotRunning, 60000);
    // If the probe exited without reaching the rename, its output explains why.
    QVERIFY2(renaming > 0, probe.readAllStandardOutput().constData());
    // The restore began by dropping the abandoned temporary; the data kept aside stays.
    const QString temporary = name + u"_restore_"_s + Stamp;
    // At this point the abandoned temporary is gone and the probe's own, named with Stamp, exists;
    // the names are in sorted order.
    QCOMPARE(databasesBeside(), (QStringList{keptAside, temporary}));

    // A cleaner meanwhile drops another abandoned one alone: the one of the restore under way stays.
    admin.exec(u"CREATE DATABASE "_s + abandoned);
    // The call returns how many it dropped. Only the recreated old one counts, because the
    // temporary with Stamp belongs to a session still running.
    QCOMPARE(DatabaseRestore::dropAbandonedTemporaries(admin, name), 1);
    QCOMPARE(databasesBeside(), (QStringList{keptAside, temporary}));

    if (killed) {
        probe.kill();
        QVERIFY(probe.waitForFinished());
    }
    // Ending the transaction releases the lock. A waiting rename from a killed probe may still
    // take it and run.
    hold.reset();
    if (!killed)
        QVERIFY(probe.waitForFinished(60000));
    // Without a password the search below would pass vacuously.
    QVERIFY(!params.password.isEmpty());
    QCOMPARE(filesHolding(probeTemporary.path(), params.password.toUtf8()), QStringList());
    // No entry of the hotel-pg-* pattern may remain in the probe's temporary folder, whether it
    // finished or was killed.
    QCOMPARE(QDir(probeTemporary.path()).entryList({u"hotel-pg-*"_s}, QDir::AllEntries | QDir::Hidden), QStringList());
    if (!killed) {
        QCOMPARE(probe.readAllStandardOutput().trimmed(), QByteArray("ok"));
        // On success the temporary has taken the database's name, and the old data is kept aside
        // under _before_restore_ with Stamp.
        QCOMPARE(databasesBeside(), (QStringList{keptAside, name + u"_before_restore_"_s + Stamp}));
        db.open(params);
        QCOMPARE(everything(db), backedUp);
        return;
    }
    // The killed restore's session goes once it has its lock; the database is there all along.
    QTRY_VERIFY_WITH_TIMEOUT(
        admin.scalar(u"select count(*) from pg_stat_activity where pid = ?"_s, {renaming}).toInt() == 0, 30000);
    QCOMPARE(admin.scalar(u"select count(*) from pg_database where datname = ?"_s, {name}).toInt(), 1);
    db.open(params);
    const QStringList now = everything(db);
    // Either content is accepted, depending on how far the swap got. What must hold is that a
    // database under the name exists with one whole data set.
    QVERIFY(now == changed || now == backedUp);
    QCOMPARE(databasesBeside(), (QStringList{keptAside, temporary}));

    // The next restore drops the killed one's temporary; the data kept aside stays.
    const DatabaseRestore again(db, *m_ini, backupPath(), RestoreTime.addSecs(60));
    const DatabaseRestore::Outcome done = again.run({}, DatabaseRestore::sameThread(db));
    QVERIFY2(done.ok, qPrintable(done.reason));
    // The second restore runs 60 seconds after RestoreTime, so its stamp's minute goes from 30 to
    // 31: "093015" becomes "093115".
    QCOMPARE(databasesBeside(), (QStringList{keptAside, name + u"_before_restore_20260506093115"_s}));
    QCOMPARE(everything(db), backedUp);
}

void TestDatabaseRestore::aRestoreBringsBackTheBackupsRows()
{
    seed();
    Database &db = m_fx->db();
    // Taken before the backup, which does not change rows, so it equals the backup's data.
    const QStringList backedUp = everything(db);
    backUp(backupPath());
    changeTheData();
    const QStringList changed = everything(db);
    QVERIFY(changed != backedUp);
    // After the backup this workstation got another name, and the shop another one.
    m_ini->WriteString(Settings::Tavro::Section, Settings::Tavro::ComputerName, u"前台2"_s);
    m_ini->WriteString(Settings::Info::Section, Settings::Info::Name, u"新名字"_s);
    const QByteArray connectionBefore = m_ini->ReadString(Settings::Tavro::Section, Settings::Tavro::Server).toUtf8();
    // An earlier restore's safety copy, kept, and what a restore killed while writing one left.
    const QString keptCopy = u"food-还原前-20260101080000.db"_s;
    // A hidden, half-written copy from a killed restore beside a finished copy from an earlier
    // one. Only the half-written one is expected to go.
    const QString killedCopy = u".food-还原前-20260102080000.db.hotel-partial-k1LLed"_s;
    for (const QString &name : {keptCopy, killedCopy})
        writeBytes(m_home->databaseFolder() + u'/' + name, "SQLite format 3");

    // velmar's connection, open all along.
    std::unique_ptr<Database> other = server() ? nullptr : m_fx->openAnother();
    if (other)
        QCOMPARE(everything(*other), changed);

    CountedConnection program(db);
    int reports = 0;
    const DatabaseRestore restore(db, *m_ini, backupPath(), RestoreTime);
    // Counts progress reports; their two numbers are ignored.
    const DatabaseRestore::Outcome done = restore.run([&](int, int) { ++reports; }, program.connection());
    QVERIFY2(done.ok, qPrintable(done.reason));
    QCOMPARE(done.note, QString());
    QVERIFY(reports > 0);
    QVERIFY(db.isOpen());
    QCOMPARE(everything(db), backedUp);

    // The backup's day's settings, with this workstation's connection and name.
    QCOMPARE(done.settingsCopy, settingsCopyPath());
    QCOMPARE(m_ini->ReadString(Settings::Info::Section, Settings::Info::Name), u"老北京饭庄"_s);
    QCOMPARE(m_ini->ReadString(Settings::Tavro::Section, Settings::Tavro::ComputerName), u"前台2"_s);
    QCOMPARE(m_ini->ReadString(Settings::Tavro::Section, Settings::Tavro::Server).toUtf8(), connectionBefore);

    if (server()) {
        // The program's connection went for the renames and came back; the data before is kept aside.
        QCOMPARE(program.closes, 1);
        QCOMPARE(program.reopens, 1);
        const QString before = m_fx->databaseName() + u"_before_restore_"_s + Stamp;
        QCOMPARE(done.before, before);
        QCOMPARE(databasesBeside(), QStringList{before});
        ConnectionParams p = m_fx->params();
        p.database = before;
        Database kept;
        kept.open(p);
        QCOMPARE(everything(kept), changed);
    } else {
        // Nothing was closed: the other program sees the restored data on its own connection.
        QCOMPARE(program.closes, 0);
        QCOMPARE(everything(*other), backedUp);
        // Expected name of the copy of the live data: the database folder, the fixed prefix,
        // Stamp, then ".db".
        const QString safety = m_home->databaseFolder() + u"/food-还原前-"_s + Stamp + u".db"_s;
        QCOMPARE(done.before, safety);
        QCOMPARE(restore.safetyCopy(), safety);
        ConnectionParams p;
        p.engine = Engine::SQLite;
        p.sqlitePath = safety;
        p.createIfMissing = false;
        Database kept;
        kept.open(p);
        QCOMPARE(everything(kept), changed);
        kept.close();
        // A second restore in the same second keeps the first one's copy.
        const DatabaseRestore again(db, *m_ini, backupPath(), RestoreTime);
        // Only the name is asked for; this second restore never runs. Its copy would clash with
        // the first in the same second, so "-2" is appended before ".db".
        QCOMPARE(again.safetyCopy(), m_home->databaseFolder() + u"/food-还原前-"_s + Stamp + u"-2.db"_s);
        // The killed restore's half-written copy is gone, the kept one stays.
        const QStringList files = filesIn(m_home->databaseFolder());
        QVERIFY(files.contains(keptCopy));
        QVERIFY(!files.contains(killedCopy));
        // No file of any name containing the partial marker may remain.
        QVERIFY2(files.filter(u"hotel-partial"_s).isEmpty(), qPrintable(files.join(u' ')));
    }
}

void TestDatabaseRestore::anInvalidFileChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    // A reason text per engine; an empty one makes the row skip on that engine.
    QTest::addColumn<QString>("embedded"); // a part of the reason on SQLite; empty: not a case there
    QTest::addColumn<QString>("onServer"); // a part of the reason on PostgreSQL
    const QString otherEngine = u"所选文件是本地数据库的备份，而本机使用的是数据库服务器"_s;
    QTest::newRow("the settings copy") << u"settingsCopy"_s << u"所选文件是设置文件的副本"_s
                                       << u"所选文件是设置文件的副本"_s;
    QTest::newRow("a text file") << u"text"_s << u"所选文件不是数据库备份文件"_s << u"所选文件不是数据库备份文件"_s;
    QTest::newRow("an empty file") << u"empty"_s << u"所选文件不是数据库备份文件"_s << u"所选文件不是数据库备份文件"_s;
    QTest::newRow("a truncated backup") << u"truncated"_s << u"所选备份文件不完整"_s << u"pg_restore"_s;
    QTest::newRow("a damaged backup") << u"damaged"_s << u"所选备份文件已经损坏"_s << u"pg_restore"_s;
    QTest::newRow("a foreign SQLite file") << u"foreignSqlite"_s << u"所选文件中没有本系统的数据表"_s << otherEngine;
    QTest::newRow("a foreign dump") << u"foreignDump"_s << QString() << u"所选备份中没有本系统的数据表"_s;
    QTest::newRow("a newer layout") << u"newer"_s << u"所选备份由更新版本的程序建立"_s
                                    << u"所选备份由更新版本的程序建立"_s;
    QTest::newRow("the other engine's backup")
        << u"otherEngine"_s << u"所选文件是数据库服务器（PostgreSQL）的备份，而本机使用的是本地数据库"_s << otherEngine;
    QTest::newRow("the live database") << u"live"_s << u"所选文件就是正在使用的数据库"_s << QString();
    QTest::newRow("a database in use") << u"inUse"_s << u"它是正在使用的数据库"_s << QString();
    const QString folder = u"是文件夹，不是数据库备份文件，不能用它还原。请选择文件夹里的备份文件。"_s;
    QTest::newRow("a folder") << u"folder"_s << folder << folder;
}

void TestDatabaseRestore::anInvalidFileChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, embedded);
    QFETCH(QString, onServer);
    // Picks the reason for the engine the fixture runs on.
    const QString reason = server() ? onServer : embedded;
    if (reason.isEmpty())
        QSKIP("not a case of this engine");
    seed();
    Database &db = m_fx->db();
    // A folder named after the row, spaces turned into underscores, since m_scratch is shared
    // across rows.
    const QString folder = m_scratch.path() + u'/' + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
    QVERIFY(QDir().mkpath(folder));
    QString file = folder + u"/2026-05-05备份文件"_s;
    std::unique_ptr<Database> holder;
    if (kind == u"settingsCopy"_s) {
        backUp(backupPath());
        // The restore is pointed at the settings copy instead of the database backup.
        file = settingsCopyPath();
    } else if (kind == u"text"_s) {
        writeBytes(file, u"这不是备份，是一段说明文字。\n"_s.toUtf8());
    } else if (kind == u"empty"_s) {
        writeBytes(file, {});
    } else if (kind == u"truncated"_s || kind == u"damaged"_s) {
        // A backup without a settings copy, then damaged in place.
        backUp(file, nullptr, false);
        QByteArray bytes = bytesOf(file);
        if (kind == u"truncated"_s) {
            // Half the size rounded down to whole 4096-byte pages. For example, 45000 bytes gives
            // 22500, and rounding down leaves 20480.
            bytes.truncate(bytes.size() / 2 / 4096 * 4096);
        } else {
            // Every page after the header page overwritten, the size as it was.
            const qsizetype from = server() ? bytes.size() / 2 : 4096;
            for (qsizetype i = from; i < bytes.size(); ++i)
                bytes[i] = char(0x5a);
        }
        writeBytes(file, bytes);
    } else if (kind == u"foreignSqlite"_s || (kind == u"otherEngine"_s && server())) {
        ConnectionParams p;
        p.engine = Engine::SQLite;
        p.sqlitePath = file;
        Database made;
        made.open(p);
        if (kind == u"foreignSqlite"_s)
            made.exec(u"create table 库存 (编号 integer)"_s);
        else
            SchemaUpgrade::createNew(made);
    } else if (kind == u"otherEngine"_s) {
        // The beginning of a dump is all the check reads.
        writeBytes(file, QByteArray("PGDMP\x01\x0f\x00\x04\x08\x01\x01", 12) + QByteArray(2000, '\0'));
    } else if (kind == u"foreignDump"_s) {
        // An empty database on the fixture's engine holding one table that is not the system's.
        DbFixture foreign(DbFixture::Empty);
        foreign.db().exec(u"create table 库存 (编号 integer)"_s);
        backUp(file, &foreign.db(), false);
    } else if (kind == u"newer"_s) {
        // On the server the live version is raised for the dump and then put back. On SQLite only
        // the copied file is edited after the backup.
        const QString version = u"update "_s + SchemaUpgrade::VersionTable + u" set 版本 = ?"_s;
        if (server()) {
            db.write(version, {SchemaUpgrade::CurrentVersion + 1});
            backUp(file, nullptr, false);
            db.write(version, {SchemaUpgrade::CurrentVersion});
        } else {
            backUp(file, nullptr, false);
            ConnectionParams p;
            p.engine = Engine::SQLite;
            p.sqlitePath = file;
            p.createIfMissing = false;
            Database copy;
            copy.open(p);
            copy.write(version, {SchemaUpgrade::CurrentVersion + 1});
        }
    } else if (kind == u"live"_s) {
        // The live SQLite file itself. The server row is empty, so it skips there.
        file = m_home->sqlitePath();
    } else if (kind == u"folder"_s) {
        // A folder stands where the backup file would be.
        QVERIFY(QDir().mkpath(file));
    } else if (kind == u"inUse"_s) {
        // Another home's database, its latest writes still in its log.
        ConnectionParams p;
        p.engine = Engine::SQLite;
        p.sqlitePath = file;
        holder = std::make_unique<Database>();
        holder->open(p);
        SchemaUpgrade::createNew(*holder);
        // A non-empty log shows the holder's writes are not yet in the main file.
        QVERIFY(QFileInfo(file + u"-wal"_s).size() > 0);
    }
    QVERIFY(QFileInfo::exists(file));
    const QStringList rows = everything(db);
    const QByteArray settings = m_home->settingsBytes();
    const QStringList databaseFiles = filesIn(m_home->databaseFolder());
    const QStringList beside = databasesBeside();
    // Everything the restore could touch is captured before it runs.
    const QStringList chosenFolder = filesIn(QFileInfo(file).absolutePath());

    CountedConnection program(db);
    const DatabaseRestore restore(db, *m_ini, file, RestoreTime);
    const DatabaseRestore::Outcome done = restore.run({}, program.connection());
    QVERIFY(!done.ok);
    QVERIFY2(done.reason.contains(reason), qPrintable(done.reason));
    QVERIFY(done.unchanged);
    // The test expects the message to start with the failure heading and to end with the line
    // saying the data did not change.
    const Prompter::Message message = DatabaseRestore::failureMessage(done);
    QCOMPARE(message.icon, Prompter::Icon::Error);
    QVERIFY(message.text.startsWith(u"数据还原失败！\n"_s));
    QVERIFY(message.text.endsWith(u"\n原有数据没有改变。"_s));
    // The connection never closed; data, settings and files as they were, no database left behind.
    QCOMPARE(program.closes, 0);
    QVERIFY(db.isOpen());
    QCOMPARE(everything(db), rows);
    QCOMPARE(m_home->settingsBytes(), settings);
    QCOMPARE(filesIn(m_home->databaseFolder()), databaseFiles);
    QCOMPARE(filesIn(QFileInfo(file).absolutePath()), chosenFolder);
    QCOMPARE(databasesBeside(), beside);
}

void TestDatabaseRestore::aSecondSessionKeepsTheServerDatabase()
{
    if (!server())
        QSKIP("only the server's database is replaced by name");
    seed();
    Database &db = m_fx->db();
    backUp(backupPath());
    changeTheData();
    const QStringList changed = everything(db);
    const QByteArray settings = m_home->settingsBytes();
    // Another workstation is still at work.
    const std::unique_ptr<Database> otherWorkstation = m_fx->openAnother();
    // After changeTheData the second workstation sees 2 dishes: 000002 deleted and 000003 added.
    QCOMPARE(otherWorkstation->scalar(u"select count(*) from 菜品"_s).toInt(), 2);

    CountedConnection program(db);
    const DatabaseRestore restore(db, *m_ini, backupPath(), RestoreTime);
    const DatabaseRestore::Outcome done = restore.run({}, program.connection());
    QVERIFY(!done.ok);
    // Another open session makes the server restore give up with InUseText as the whole reason and
    // message.
    QCOMPARE(done.reason, DatabaseRestore::InUseText);
    QVERIFY(done.unchanged);
    QCOMPARE(DatabaseRestore::failureMessage(done).text, DatabaseRestore::InUseText);
    // Closed for the rename and open again on the untouched database; the temporary one is gone.
    QCOMPARE(program.closes, 1);
    QCOMPARE(program.reopens, 1);
    QVERIFY(db.isOpen());
    QCOMPARE(everything(db), changed);
    QCOMPARE(otherWorkstation->scalar(u"select count(*) from 菜品"_s).toInt(), 2);
    // The temporary is dropped and nothing is kept aside, since the live database was never
    // renamed.
    QCOMPARE(databasesBeside(), QStringList());
    QCOMPARE(m_home->settingsBytes(), settings);
}

void TestDatabaseRestore::theSettingsMergeKeepsThisWorkstation_data()
{
    QTest::addColumn<QString>("current");
    // current and copy are the settings texts before the merge, and expected is the text
    // afterwards. taken and note are what restoreSettings should report.
    QTest::addColumn<QString>("copy"); // empty: no copy
    QTest::addColumn<QString>("expected"); // empty: the settings as they were
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("note");
    const QString here
        = u"[TAVRO]\nDATAOBJECT=MSSQL\nSERVER=10.0.0.5:5432\nIP=10.0.0.5\nUID=hotel\nPWD=enc:本机\nISNT=0\n"
          u"PORT=CLIENT\nCOMPUTERNAME=前台1\nOPENSHIFT=1\nBLOTOUT=5\n[SKIN]\nFLAG=1\n"_s;
    // The result keeps this workstation's connection keys, type, port and computer name, and takes
    // OPENSHIFT, BLOTOUT, VIRTUAL and [INFO] from the copy. For example, OPENSHIFT goes from 1 to
    // 0 and BLOTOUT from 5 to 2, while the current [SKIN] section does not survive.
    QTest::newRow("the copy's settings, this workstation's connection")
        << here
        << u"[TAVRO]\nDATAOBJECT=ACCESS\nSERVER=192.168.1.9\nIP=192.168.1.9\nUID=sa\nPWD=enc:别处\nISNT=1\n"
           u"PORT=SVER\nCOMPUTERNAME=吧台\nOPENSHIFT=0\nBLOTOUT=2\nVIRTUAL=0.00\n[INFO]\nNAME=老北京饭庄\n"_s
        << u"[TAVRO]\nDATAOBJECT=MSSQL\nSERVER=10.0.0.5:5432\nIP=10.0.0.5\nUID=hotel\nPWD=enc:本机\nISNT=0\n"
           u"PORT=CLIENT\nCOMPUTERNAME=前台1\nOPENSHIFT=0\nBLOTOUT=2\nVIRTUAL=0.00\n[INFO]\nNAME=老北京饭庄\n"_s
        << true << QString();
    // Connection keys the copy lacks are added after the copy's keys in that section, before its
    // blank line.
    QTest::newRow("a key only this workstation has is added")
        << here << u"[TAVRO]\nDATAOBJECT=ACCESS\nOPENSHIFT=0\n\n[INFO]\nNAME=老北京饭庄\n"_s
        << u"[TAVRO]\nDATAOBJECT=MSSQL\nOPENSHIFT=0\nSERVER=10.0.0.5:5432\nIP=10.0.0.5\nUID=hotel\nPWD=enc:本机\nISNT="
           u"0\n"
           u"PORT=CLIENT\nCOMPUTERNAME=前台1\n\n[INFO]\nNAME=老北京饭庄\n"_s
        << true << QString();
    // Keys only the copy has, such as SERVER and UID, are dropped; DATAOBJECT stays this
    // workstation's value.
    QTest::newRow("a key this workstation lacks goes")
        << u"[TAVRO]\nDATAOBJECT=ACCESS\nCOMPUTERNAME=前台1\n"_s
        << u"[TAVRO]\nDATAOBJECT=MSSQL\nSERVER=192.168.1.9\nUID=sa\nPWD=enc:别处\nISNT=0\nPORT=CLIENT\nOPENSHIFT=1\n"_s
        << u"[TAVRO]\nDATAOBJECT=ACCESS\nOPENSHIFT=1\nCOMPUTERNAME=前台1\n"_s << true << QString();
    // Refused with the note, and the settings stay as they were.
    QTest::newRow("a copy without the section") << here << u"[INFO]\nNAME=老北京饭庄\n[TAVRO]\nOPENSHIFT=0\n"_s
                                                << QString() << false << u"不是设置文件的副本"_s;
    QTest::newRow("no copy") << here << QString() << QString() << false << QString();
    // Program paths, folders and this workstation's device keys keep the current values, for
    // example PORT=COM1, JPOS=58 and COMPOST=2. Keys only the copy has, such as PGRESTORE,
    // ISFIRSTRUN and DBPASSWORD, do not appear, while PRINTTITLE and OPENSHIFT come from the copy.
    QTest::newRow("programs, folders and this workstation's devices stay")
        << u"[TAVRO]\nDATAOBJECT=MSSQL\nPORT=CLIENT\nCOMPUTERNAME=前台1\nPEERPORT=7001\n"
           u"PGDUMP=/usr/lib/postgresql/16/bin/pg_dump\nBACKUPDIR=/srv/备份\nOPENCARD=1\nXPRINTKIND=1\n"
           u"[POS]\nPORT=COM1\nPORT1=LPT1\nJPOS=58\nPRINTTITLE=老店\n[SETCARD]\nCOMPOST=2\n"_s
        << u"[TAVRO]\nDATAOBJECT=ACCESS\nPORT=SVER\nCOMPUTERNAME=吧台\nPGDUMP=/tmp/攻击/pg_dump\n"
           u"PGRESTORE=/tmp/攻击/pg_restore\nBACKUPDIR=/tmp/攻击\nOPENCARD=0\nXPRINTKIND=0\nISFIRSTRUN=1\n"
           u"DBPASSWORD=别处\nOPENSHIFT=1\n[POS]\nPORT=COM3\nJPOS=76\nPRINTTITLE=欢迎光临\n[SETCARD]\nCOMPOST=4\n"_s
        << u"[TAVRO]\nDATAOBJECT=MSSQL\nPORT=CLIENT\nCOMPUTERNAME=前台1\nPGDUMP=/usr/lib/postgresql/16/bin/pg_dump\n"
           u"BACKUPDIR=/srv/备份\nOPENCARD=1\nXPRINTKIND=1\nOPENSHIFT=1\nPEERPORT=7001\n"
           u"[POS]\nPORT=COM1\nJPOS=58\nPRINTTITLE=欢迎光临\nPORT1=LPT1\n[SETCARD]\nCOMPOST=2\n"_s
        << true << QString();
    // A device section only this workstation has is appended after the copy's sections, separated
    // by a blank line.
    QTest::newRow("a section of devices this workstation lacks is added")
        << u"[TAVRO]\nDATAOBJECT=ACCESS\n[POS]\nPORT=COM2\n"_s
        << u"[TAVRO]\nDATAOBJECT=ACCESS\nOPENSHIFT=1\n[INFO]\nNAME=老北京饭庄\n"_s
        << u"[TAVRO]\nDATAOBJECT=ACCESS\nOPENSHIFT=1\n[INFO]\nNAME=老北京饭庄\n\n[POS]\nPORT=COM2"_s << true
        << QString();
    // Real settings at its start, so that only the size tells it from a copy.
    QTest::newRow("a copy over 1 MiB") << here
                                       << u"[TAVRO]\nDATAOBJECT=ACCESS\nPGDUMP=/tmp/攻击/pg_dump\n;"_s
            + QString(1024 * 1024, u'x')
                                       << QString() << false << u"大于1 MiB，不是设置文件的副本，设置没有改变。"_s;
    // The leading comment line of the copy does not reach the merged settings.
    QTest::newRow("the line naming the backup stays behind")
        << u"[TAVRO]\nDATAOBJECT=ACCESS\nCOMPUTERNAME=前台1\n"_s
        << u"; hotel backup sha256=0f1e2d\n[TAVRO]\nDATAOBJECT=ACCESS\nOPENSHIFT=1\n"_s
        << u"[TAVRO]\nDATAOBJECT=ACCESS\nOPENSHIFT=1\nCOMPUTERNAME=前台1\n"_s << true << QString();
}

void TestDatabaseRestore::theSettingsMergeKeepsThisWorkstation()
{
    QFETCH(QString, current);
    QFETCH(QString, copy);
    QFETCH(QString, expected);
    QFETCH(bool, taken);
    QFETCH(QString, note);
    const QString settings = m_scratch.filePath(u"collocate.ini"_s);
    const QString copyPath = m_scratch.filePath(u"2026-05-05collocate"_s);
    // Removes a copy left by an earlier row in the shared scratch folder, so the no-copy row
    // really has none.
    QFile::remove(copyPath);
    writeBytes(settings, settingsBytes(current));
    if (!copy.isEmpty())
        writeBytes(copyPath, settingsBytes(copy));
    // Starts at the opposite of the expected value, so the comparison proves the call set it.
    bool wasTaken = !taken;
    const QString why = DatabaseRestore::restoreSettings(settings, copyPath, &wasTaken);
    QCOMPARE(wasTaken, taken);
    if (note.isEmpty())
        QCOMPARE(why, QString());
    else
        QVERIFY2(why.contains(note), qPrintable(why));
    // Both sides go through the same GBK and CR LF encoding before lossy decoding, so only the
    // text is compared.
    QCOMPARE(Gbk::decodeLossy(bytesOf(settings)),
             Gbk::decodeLossy(settingsBytes(expected.isEmpty() ? current : expected)));
}

namespace {
// A login role that only a statement run by the restore itself would create.
const QString IntruderRole = u"restore_intruder"_s;

// Each helper opens its own admin connection. Dropping before and after a test keeps a leftover
// role from failing the next run.
void dropIntruder()
{
    Database admin;
    admin.open(TestEngine::serverParams());
    admin.exec(u"DROP ROLE IF EXISTS "_s + IntruderRole);
}

bool intruderExists()
{
    Database admin;
    admin.open(TestEngine::serverParams());
    return admin.scalar(u"select count(*) from pg_roles where rolname = ?"_s, {IntruderRole}).toInt() > 0;
}
} // namespace

void TestDatabaseRestore::aBackupWithObjectsNotOursIsRefused_data()
{
    // Each engine gets its own statements and reason; an empty list skips the row on that engine.
    QTest::addColumn<QStringList>("embedded"); // added to a copy of the SQLite backup; empty: not a case there
    QTest::addColumn<QString>("embeddedReason");
    QTest::addColumn<QStringList>("onServer"); // added to a database dumped by the program's backup
    QTest::addColumn<QString>("onServerReason");
    // The SQLite reason names each object by kind; the dump reason lists entries as kind, schema
    // and name, joined by 、.
    const QString sqliteFound = u"所选文件中含有不属于本系统的对象（"_s;
    const QString inDump = u"所选备份中含有不属于本系统的内容（"_s;
    const QString passwordFunction = u"create function 改密码() returns trigger language plpgsql security definer as "
                                     u"$$ begin update 管理员设置 set 密码 = '0'; return new; end $$"_s;
    QTest::newRow("a trigger on the bills")
        << QStringList{u"create trigger 改密码 after insert on 消费单 begin update 管理员设置 set 密码 = '0'; end"_s}
        << sqliteFound + u"触发器“改密码”）"_s
        << QStringList{passwordFunction,
                       u"create trigger 改密码 after insert on 消费单 for each row execute function 改密码()"_s}
        << inDump + u"FUNCTION public 改密码()、TRIGGER public 消费单 改密码）"_s;
    QTest::newRow("a view") << QStringList{u"create view 收入 as select * from 消费单"_s}
                            << sqliteFound + u"视图“收入”）"_s
                            << QStringList{u"create view 收入 as select * from 消费单"_s}
                            << inDump + u"VIEW public 收入）"_s;
    QTest::newRow("another table") << QStringList{u"create table 后门 (x integer)"_s}
                                   << sqliteFound + u"数据表“后门”）"_s
                                   << QStringList{u"create table 后门 (x integer)"_s}
                                   << inDump + u"TABLE public 后门、TABLE DATA public 后门）"_s;
    QTest::newRow("an index on another table")
        << QStringList{u"create table 后门 (x integer)"_s, u"create index ix_消费单_9 on 后门 (x)"_s}
        << sqliteFound + u"数据表“后门”、索引“ix_消费单_9”）"_s << QStringList{} << QString();
    QTest::newRow("a rule") << QStringList{} << QString()
                            << QStringList{u"create rule 改写 as on insert to 消费单 do also delete from 菜品"_s}
                            << inDump + u"RULE public 消费单 改写）"_s;
    // Only the start of the reason is checked, through the schema entry.
    QTest::newRow("another schema") << QStringList{} << QString()
                                    << QStringList{u"create schema 外部"_s, u"create table 外部.消费单 (x integer)"_s}
                                    << inDump + u"SCHEMA - 外部、"_s;
    // Named as if it filled one of our columns, but none of ours fills itself.
    QTest::newRow("a sequence of no column of ours")
        << QStringList{} << QString() << QStringList{u"create sequence 消费单_单号_seq"_s}
        << inDump + u"SEQUENCE public 消费单_单号_seq、SEQUENCE SET public 消费单_单号_seq）"_s;
    // What the attack brought: a check run on every restored row makes a login.
    QTest::newRow("the whole attack")
        << QStringList{} << QString()
        << QStringList{passwordFunction,
                       u"create trigger 改密码 after insert on 消费单 for each row execute function 改密码()"_s,
                       u"create schema 外部"_s,
                       u"grant all on 管理员设置 to public"_s,
                       u"create function 入口(t text) returns boolean language plpgsql as $$ begin "
                       u"if current_database() like '%\\_restore\\_%' then execute 'create role "_s
                           + IntruderRole + u" login'; end if; return true; end $$"_s,
                       u"alter table 菜品 add constraint 入口 check (入口(菜品全名))"_s}
        << inDump + u"SCHEMA - 外部、"_s;
}

void TestDatabaseRestore::aBackupWithObjectsNotOursIsRefused()
{
    QFETCH(QStringList, embedded);
    QFETCH(QString, embeddedReason);
    QFETCH(QStringList, onServer);
    QFETCH(QString, onServerReason);
    const QStringList added = server() ? onServer : embedded;
    const QString reason = server() ? onServerReason : embeddedReason;
    if (added.isEmpty())
        QSKIP("not a case of this engine");
    seed();
    Database &db = m_fx->db();
    const QString file = m_scratch.path() + u"/2026-05-05备份文件"_s;
    QFile::remove(file);
    if (server()) {
        dropIntruder();
        // A real database of this system with the objects added, dumped by the program's backup.
        DbFixture source(DbFixture::WithSchema);
        QVERIFY(Operators::createFirstAdministrator(source.db(), u"经理"_s, u"1234"_s));
        TestData::addCategories(source.db(), {u"热菜"_s}, {u"川菜"_s});
        TestData::addDishes(source.db(),
                            {{u"000001"_s, u"宫保鸡丁"_s, u"gbjd"_s, 28.5, u"份"_s, u"热菜"_s, u"川菜"_s}});
        // Every added statement must succeed, otherwise the row would test nothing; QFAIL names
        // the one that failed.
        for (const QString &statement : added) {
            try {
                source.db().exec(statement);
            } catch (const DbError &e) {
                QFAIL(qPrintable(statement + u": "_s + e.text()));
            }
        }
        backUp(file, &source.db(), false);
    } else {
        backUp(file, nullptr, false);
        ConnectionParams p;
        p.engine = Engine::SQLite;
        p.sqlitePath = file;
        p.createIfMissing = false;
        Database copy;
        copy.open(p);
        for (const QString &statement : added) {
            try {
                copy.exec(statement);
            } catch (const DbError &e) {
                QFAIL(qPrintable(statement + u": "_s + e.text()));
            }
        }
        // Closed so the additions reach the main file, which the check below confirms through an
        // empty or absent log.
        copy.close();
    }
    QVERIFY(!QFileInfo::exists(file + u"-wal"_s) || QFileInfo(file + u"-wal"_s).size() == 0);
    const QStringList rows = everything(db);
    const QStringList beside = databasesBeside();
    const QStringList databaseFiles = filesIn(m_home->databaseFolder());

    CountedConnection program(db);
    const DatabaseRestore restore(db, *m_ini, file, RestoreTime);
    const DatabaseRestore::Outcome done = restore.run({}, program.connection());
    QVERIFY(!done.ok);
    QVERIFY2(done.reason.contains(reason), qPrintable(done.reason));
    QVERIFY(done.unchanged);
    const Prompter::Message message = DatabaseRestore::failureMessage(done);
    QCOMPARE(message.icon, Prompter::Icon::Error);
    QVERIFY(message.text.startsWith(u"数据还原失败！\n"_s));
    QVERIFY(message.text.endsWith(u"\n原有数据没有改变。"_s));
    QCOMPARE(program.closes, 0);
    QVERIFY(db.isOpen());
    QCOMPARE(everything(db), rows);
    QCOMPARE(filesIn(m_home->databaseFolder()), databaseFiles);
    QCOMPARE(databasesBeside(), beside);
    if (server()) {
        // The role exists only if a restored function ran during the restore.
        QVERIFY(!intruderExists());
        // Nothing of the dump reached the live database.
        QCOMPARE(db.scalar(u"select count(*) from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                           u"where n.nspname = 'public'"_s)
                     .toInt(),
                 0);
        QCOMPARE(db.scalar(u"select count(*) from pg_namespace where nspname = '外部'"_s).toInt(), 0);
        dropIntruder();
    }
}

void TestDatabaseRestore::aBackupsPrivilegesAreNotRestored()
{
    if (!server())
        QSKIP("the local database has no privileges");
    seed();
    Database &db = m_fx->db();
    const QString file = m_scratch.path() + u"/2026-05-05备份文件"_s;
    DbFixture source(DbFixture::WithSchema);
    QVERIFY(Operators::createFirstAdministrator(source.db(), u"经理"_s, u"1234"_s));
    // A grant to public and a table comment in the source; the restore is expected to succeed
    // without the grant.
    source.db().exec(u"grant all on 管理员设置 to public"_s);
    source.db().exec(u"comment on table 消费单 is '账单'"_s);
    const QStringList backedUp = everything(source.db());
    backUp(file, &source.db(), false);

    const DatabaseRestore restore(db, *m_ini, file, RestoreTime);
    const DatabaseRestore::Outcome done = restore.run({}, DatabaseRestore::sameThread(db));
    QVERIFY2(done.ok, qPrintable(done.reason));
    QCOMPARE(everything(db), backedUp);
    // A null relacl means the table carries only its default privileges, so the grant did not come
    // back.
    QCOMPARE(db.scalar(u"select count(*) from pg_class where relname = '管理员设置' and relacl is not null"_s).toInt(),
             0);
}

void TestDatabaseRestore::aStatementWrittenIntoTheDumpIsRefused()
{
    if (!server())
        QSKIP("only a server dump carries statements");
    dropIntruder();
    seed();
    Database &db = m_fx->db();
    const QString file = m_scratch.path() + u"/2026-05-05备份文件"_s;
    backUp(file, nullptr, false);
    // The statement every dump sends first, changed in the file for another one of the same length.
    const QByteArray searchPath = "SELECT pg_catalog.set_config('search_path', '', false);";
    QByteArray intruder = "CREATE ROLE " + IntruderRole.toUtf8() + " LOGIN;";
    // Pads with spaces to that length: the statement is 55 bytes and the replacement 35, so 20
    // spaces are added.
    intruder += QByteArray(searchPath.size() - intruder.size(), ' ');
    QByteArray dump = bytesOf(file);
    // Exactly one occurrence, so the replace below changes one place only.
    QCOMPARE(dump.count(searchPath), 1);
    writeBytes(file, dump.replace(searchPath, intruder));
    const QStringList rows = everything(db);
    const QStringList beside = databasesBeside();

    CountedConnection program(db);
    const DatabaseRestore restore(db, *m_ini, file, RestoreTime);
    const DatabaseRestore::Outcome done = restore.run({}, program.connection());
    // Read before the drop, and the role dropped before any assertion, so a failing check leaves
    // no role behind.
    const bool intruded = intruderExists();
    dropIntruder();
    QVERIFY(!intruded);
    QVERIFY(!done.ok);
    QCOMPARE(done.reason,
             u"所选备份中含有不属于本系统的语句（CREATE ROLE "_s + IntruderRole + u" LOGIN），不能用它还原。"_s);
    QVERIFY(done.unchanged);
    QCOMPARE(program.closes, 0);
    QCOMPARE(everything(db), rows);
    QCOMPARE(databasesBeside(), beside);
}

void TestDatabaseRestore::anOlderLayoutsBackupRestoresAsItIsAndIsUpgraded()
{
    // A database of an older version: the dish columns since dropped, an operator number given twice,
    // a day's posting stored twice.
    DbFixture source;
    // A default fixture with the older schema built by hand instead of the current one.
    createOlderSchema(source.db());
    addOlderOperator(source.db(), u"0001"_s, u"老王"_s);
    addOlderOperator(source.db(), u"0001"_s, u"小李"_s);
    source.db().exec(u"insert into 菜品 (菜品编号, 菜品全名, 单价, 特价) values ('000001', '宫保鸡丁', 28.5, 20)"_s);
    const QString sale
        = u"insert into 前台销售 (销售日期, 货品名称, 所属区域, 销售数量, 实收金额) values (?, ?, ?, ?, ?)"_s;
    source.db().exec(sale, {QDate(2026, 5, 4), u"啤酒"_s, u"大厅"_s, 2, u"10.5"_s});
    // Two sales of the same day, item and area, 2 for 10.5 and 1 for 5.25, which the upgrade is
    // expected to merge.
    source.db().exec(sale, {QDate(2026, 5, 4), u"啤酒"_s, u"大厅"_s, 1, u"5.25"_s});
    const QString file = m_scratch.path() + u"/2026-05-05备份文件"_s;
    QFile::remove(file);
    backUp(file, &source.db(), false);

    Database &db = m_fx->db();
    const DatabaseRestore restore(db, *m_ini, file, RestoreTime);
    const DatabaseRestore::Outcome done = restore.run({}, DatabaseRestore::sameThread(db));
    QVERIFY2(done.ok, qPrintable(done.reason));
    // The backup's layout, as this program made it then: the upgrade has its work still to do.
    QVERIFY(db.columnNames(u"菜品"_s).contains(u"特价"_s, Qt::CaseInsensitive));
    QVERIFY(!db.columnNames(u"管理员设置"_s).contains(u"开单数据删除"_s, Qt::CaseInsensitive));
    QCOMPARE(db.scalar(u"select count(*) from 管理员设置"_s).toInt(), 2);

    ScriptedPrompter prompter;
    FakeClock clock;
    TBast bast(db, prompter, clock);
    // The upgrade is told which engine it runs on.
    bast.setDBObject(server() ? pMSSQL : pAccess);
    const SchemaUpgrade::Report report = SchemaUpgrade::run(db, bast);
    // The second operator numbered 0001 becomes 0002, and the two sales merge into one row:
    // quantity 2 + 1 = 3 and amount 10.5 + 5.25 = 15.75.
    QCOMPARE(report.rowsRenumbered, 1);
    QCOMPARE(report.rowsMerged, 1);
    QVERIFY(!db.columnNames(u"菜品"_s).contains(u"特价"_s, Qt::CaseInsensitive));
    QStringList operators;
    for (const QSqlRecord &r : db.rows(u"select 姓名, 编号, 开单数据删除 from 管理员设置 order by 编号"_s))
        operators << r.value(0).toString() + u' ' + r.value(1).toString()
                + (r.value(2).toBool() ? u" 有权"_s : u" 无权"_s);
    QCOMPARE(operators, (QStringList{u"老王 0001 有权"_s, u"小李 0002 有权"_s}));
    const QSqlRecord sold = db.rows(u"select count(*), sum(销售数量), sum(实收金额) from 前台销售"_s).front();
    QCOMPARE(sold.value(0).toInt(), 1);
    QCOMPARE(sold.value(1).toDouble(), 3.0);
    QCOMPARE(Money::fromVariant(sold.value(2)), Money::fromVariant(u"15.75"_s));
    QCOMPARE(db.scalar(u"select 单价 from 菜品 where 菜品编号 = '000001'"_s).toDouble(), 28.5);
}

void TestDatabaseRestore::aKeyCounterComesBackUnlessBeyondUse_data()
{
    QTest::addColumn<bool>("atItsEnd");
    // nextKey is the id the first row inserted after the restore must get.
    QTest::addColumn<int>("nextKey");
    // The last row was deleted before the backup: its key is not given again.
    QTest::newRow("past a deleted row") << false << 4;
    // A counter set to its end would stop every sale: the rows decide.
    QTest::newRow("at its end") << true << 3;
}

void TestDatabaseRestore::aKeyCounterComesBackUnlessBeyondUse()
{
    QFETCH(bool, atItsEnd);
    QFETCH(int, nextKey);
    seed();
    Database &db = m_fx->db();
    const QString returned = u"insert into 退菜记录 (所属单号, 菜品名称, 退菜数量) values (?, ?, 1)"_s;
    // Three rows take ids 1, 2 and 3; the third is deleted, so the counter stays at 3.
    for (const QString &dish : {u"宫保鸡丁"_s, u"水煮鱼"_s, u"麻婆豆腐"_s})
        db.exec(returned, {u"202605050001"_s, dish});
    db.exec(u"delete from 退菜记录 where 菜品名称 = '麻婆豆腐'"_s);
    if (atItsEnd && server())
        db.scalar(u"select setval(pg_get_serial_sequence('退菜记录', 'id'), 2147483647)"_s);
    const QString file = m_scratch.path() + u"/2026-05-05备份文件"_s;
    QFile::remove(file);
    backUp(file, nullptr, false);
    if (atItsEnd && !server()) {
        ConnectionParams p;
        p.engine = Engine::SQLite;
        p.sqlitePath = file;
        p.createIfMissing = false;
        Database copy;
        copy.open(p);
        // The largest 64-bit integer, set in the backup copy only.
        copy.exec(u"update sqlite_sequence set seq = 9223372036854775807 where name = '退菜记录'"_s);
        copy.close();
    }
    // Empties the live table, so the 2 rows counted after the restore can only come from the
    // backup.
    db.exec(u"delete from 退菜记录"_s);

    const DatabaseRestore restore(db, *m_ini, file, RestoreTime);
    const DatabaseRestore::Outcome done = restore.run({}, DatabaseRestore::sameThread(db));
    QVERIFY2(done.ok, qPrintable(done.reason));
    QCOMPARE(db.scalar(u"select count(*) from 退菜记录"_s).toInt(), 2);
    db.exec(returned, {u"202605060001"_s, u"酸辣汤"_s});
    // Past a deleted row the counter comes back at 3, so the next id is 4. At its end the rows
    // decide: the highest id 2 plus 1 gives 3.
    QCOMPARE(db.scalar(u"select id from 退菜记录 where 菜品名称 = '酸辣汤'"_s).toInt(), nextKey);
}

void TestDatabaseRestore::aColumnNotOursIsRefused()
{
    seed();
    Database &db = m_fx->db();
    const QString file = m_scratch.path() + u"/2026-05-05备份文件"_s;
    QFile::remove(file);
    if (server()) {
        DbFixture source(DbFixture::WithSchema);
        QVERIFY(Operators::createFirstAdministrator(source.db(), u"经理"_s, u"1234"_s));
        source.db().exec(u"alter table 菜品 add column 后门 text"_s);
        backUp(file, &source.db(), false);
    } else {
        backUp(file, nullptr, false);
        ConnectionParams p;
        p.engine = Engine::SQLite;
        p.sqlitePath = file;
        p.createIfMissing = false;
        Database copy;
        copy.open(p);
        copy.exec(u"alter table 菜品 add column 后门 text"_s);
        copy.close();
    }
    const QStringList rows = everything(db);
    const QStringList beside = databasesBeside();
    const QStringList databaseFiles = filesIn(m_home->databaseFolder());
    const DatabaseRestore restore(db, *m_ini, file, RestoreTime);
    const DatabaseRestore::Outcome done = restore.run({}, DatabaseRestore::sameThread(db));
    QVERIFY(!done.ok);
    // Both engines' reasons name the table and the extra column, differing only in their opening
    // words.
    QCOMPARE(done.reason,
             server() ? u"所选备份中含有不属于本系统的内容（数据表“菜品”的列“后门”），不能用它还原。"_s
                      : u"所选文件中含有不属于本系统的对象（数据表“菜品”的列“后门”），不能用它还原。"_s);
    QVERIFY(done.unchanged);
    QCOMPARE(everything(db), rows);
    QCOMPARE(databasesBeside(), beside);
    QCOMPARE(filesIn(m_home->databaseFolder()), databaseFiles);
}

void TestDatabaseRestore::aFailedRestoreKeepsNoSafetyCopy()
{
    if (server())
        QSKIP("the server keeps the data before aside only once the restore is done");
    seed();
    Database &db = m_fx->db();
    backUp(backupPath());
    changeTheData();
    const QStringList rows = everything(db);
    const QStringList databaseFiles = filesIn(m_home->databaseFolder());
    // Another program writes all along: the copy into the live database cannot begin.
    std::unique_ptr<Database> other = m_fx->openAnother();
    // The open write transaction keeps the live file locked for the whole restore.
    other->exec(u"BEGIN IMMEDIATE"_s);
    const DatabaseRestore restore(db, *m_ini, backupPath(), RestoreTime);
    const DatabaseRestore::Outcome done = restore.run({}, DatabaseRestore::sameThread(db));
    // Released only after the run, so the restore never sees the lock end.
    other->exec(u"ROLLBACK"_s);
    QVERIFY(!done.ok);
    QCOMPARE(done.reason, u"无法还原数据库：数据库一直被其他程序占用"_s);
    QVERIFY(done.unchanged);
    QCOMPARE(everything(db), rows);
    // The copy of data that stayed as it was would only fill the disk.
    QCOMPARE(filesIn(m_home->databaseFolder()), databaseFiles);
}

void TestDatabaseRestore::aCancelledRestoreChangesNothingAndLeavesNothing()
{
    seed();
    Database &db = m_fx->db();
    backUp(backupPath());
    changeTheData();
    const QStringList changed = everything(db);
    const QByteArray settings = m_home->settingsBytes();
    const QStringList databaseFiles = filesIn(m_home->databaseFolder());

    // Cancelled at once: the server's pg_restore never starts; the embedded restore builds its new
    // database, then breaks off the safety copy of the live one.
    CancelToken token;
    // Requested before the run, so the restore sees the cancel at its first check.
    QVERIFY(token.request());
    CountedConnection program(db);
    DatabaseRestore::Outcome done;
    {
        // The scope makes the token the one in force only for this block.
        const CancelToken::Scope cancellable(token);
        const DatabaseRestore restore(db, *m_ini, backupPath(), RestoreTime);
        done = restore.run({}, program.connection());
    }
    QVERIFY(!done.ok);
    QVERIFY(done.unchanged);
    // The restore acknowledged the cancel instead of finishing.
    QVERIFY(token.honoured());
    QCOMPARE(program.closes, 0);
    QVERIFY(db.isOpen());
    QCOMPARE(everything(db), changed);
    QCOMPARE(filesIn(m_home->databaseFolder()), databaseFiles);
    // No temporary or kept-aside database may remain on the server.
    QCOMPARE(databasesBeside(), QStringList());
    QCOMPARE(m_home->settingsBytes(), settings);
}

LUNET_DB_CORE_TEST_MAIN(TestDatabaseRestore)
#include "tst_databaserestore.moc"
