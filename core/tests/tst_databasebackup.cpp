/*
 * Tests DatabaseBackup, which writes a copy of the fixture's database to a given path and can also
 * write a settings copy beside it. The settings copy's first line carries the SHA-256 of the
 * database copy. init builds a temporary home, a fixture database with schema, and a TIniIo on the
 * home's settings. backupTo builds a DatabaseBackup on those, and rowsOfBackup reads a copy back
 * by opening it as SQLite or restoring it with pg_restore, so it can be compared with
 * everything(). The tests cover names, fingerprints, permissions, failures that leave nothing,
 * replacing a day's backup only when whole, clearing temporaries left by killed runs, finding
 * pg_dump, keeping the password off the command line, ending by signal, and cancelling.
 */
#include "CancelToken.h"
#include "DatabaseBackup.h"
#include "DbFixture.h"
#include "IniIo.h"
#include "Operators.h"
#include "PostgresTools.h"
#include "SettingsKeys.h"
#include "TempHome.h"
#include "TestData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <csignal>

#include <sys/file.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {
// One fixed day for every proposed name, so copyPath and the expected file names agree.
const QDate Day(2026, 5, 5);

QByteArray bytesOf(const QString &path)
{
    // A file that cannot be opened reads as empty, so a missing file and an empty one compare
    // equal.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int modeOf(const QString &path)
{
    struct stat st { };
    // Only the permission bits, with stat following links; -1 when stat fails.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// A program for the tests: a shell script with `body`.
QString writeScript(const QString &path, const QByteArray &body)
{
    // Parent folders are made first, and an empty path comes back when the file cannot be written,
    // which callers test with isEmpty.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\n" + body);
    f.close();
    // Owner read, write and execute only, so the script can run as a program.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

PostgresTools::Search overriding(const QString &program)
{
    PostgresTools::Search s;
    s.override = program;
    // The source label appears in failure texts, as the pgDumpNoProgram row expects.
    s.overrideSource = u"测试"_s;
    return s;
}

// The real client program of the test server's version.
QString clientProgram(const QString &tool, Database &db)
{
    // Chosen by the server's major version with the default search and no setting.
    return PostgresTools::find(tool, PostgresTools::serverMajor(db), PostgresTools::defaultSearch(tool, {})).program;
}

// Every table's rows of a database.
QStringList everything(Database &db)
{
    // Rows of every table, compared whole between a database and its backup.
    return TestData::tableSnapshot(db, db.tableNames());
}
} // namespace

class TestDatabaseBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void namesCarryTheDayAsYearMonthDay_data();
    void namesCarryTheDayAsYearMonthDay();
    void theBackupHoldsTheRowsOfItsMoment();
    void theFingerprintIsTheFilesSha256_data();
    void theFingerprintIsTheFilesSha256();
    void anUnreadableFileHasNoFingerprint();
    void aNewFolderIsTheOwnersAlone();
    void failuresSayWhyAndWriteNothing_data();
    void failuresSayWhyAndWriteNothing();
    void aFailedSecondBackupOfTheDayLeavesTheFirst_data();
    void aFailedSecondBackupOfTheDayLeavesTheFirst();
    void killedBackupsLeftoversGoAtTheNextOne();
    void pgDumpIsFound_data();
    void pgDumpIsFound();
    void theEnvironmentOrTheSettingNamesPgDump();
    void thePasswordNeverReachesTheCommandLine();
    void anEndedBackupLeavesNoPassword_data();
    void anEndedBackupLeavesNoPassword();
    void aCancelledBackupLeavesTheEarlierOneAndNothingElse();

private:
    // A backup of the fixture's database with the home's settings, into `copy` (and its settings copy).
    std::unique_ptr<DatabaseBackup> backupTo(const QString &copy, bool withSettings = true)
    {
        // An empty settings copy path makes the backup copy the database alone.
        return std::make_unique<DatabaseBackup>(m_fx->db(), *m_ini, copy,
                                                withSettings ? DatabaseBackup::settingsCopyPath(copy) : QString());
    }
    QString copyPath() const { return m_home->path() + u"/backup/"_s + DatabaseBackup::proposedName(Day); }
    void seed()
    {
        Database &db = m_fx->db();
        // An administrator, a category pair and two dishes, so the backups have rows in several
        // tables.
        QVERIFY(Operators::createFirstAdministrator(db, u"经理"_s, u"1234"_s));
        TestData::addCategories(db, {u"热菜"_s}, {u"川菜"_s});
        TestData::addDishes(db,
                            {{u"000001"_s, u"宫保鸡丁"_s, u"gbjd"_s, 28.5, u"份"_s, u"热菜"_s, u"川菜"_s},
                             {u"000002"_s, u"水煮鱼"_s, u"szy"_s, 58, u"份"_s, u"热菜"_s, u"川菜"_s}});
    }
    // Reads the backup's rows: the file opened as it is, or the dump restored into a database of its own.
    QStringList rowsOfBackup(const QString &copy)
    {
        if (m_fx->engine() == Engine::SQLite) {
            ConnectionParams p;
            p.engine = Engine::SQLite;
            p.sqlitePath = copy;
            // The copy must already exist, so a missing copy fails to open instead of becoming an
            // empty database.
            p.createIfMissing = false;
            Database db;
            db.open(p);
            return everything(db);
        }
        // Kept in a member so the restored database lasts until cleanup. It starts empty because
        // pg_restore makes the tables.
        m_restored = std::make_unique<DbFixture>(DbFixture::Empty);
        const PostgresTools::ClientSession session(m_restored->params());
        const PostgresTools::RunOutcome ran = PostgresTools::run(
            clientProgram(u"pg_restore"_s, m_fx->db()),
            QStringList{u"--no-owner"_s, u"--exit-on-error"_s} + session.connectionArguments() + QStringList{copy},
            session.environment());
        // A failure comes back as a one-entry list holding the reason, which differs from any real
        // snapshot and shows up in the QCOMPARE output.
        if (!ran.ok)
            return {u"pg_restore: "_s + ran.reason};
        return everything(m_restored->db());
    }
    QStringList filesIn(const QString &folder) const
    {
        // Hidden files are included, so dot-named temporaries count; the list is sorted by name.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<DbFixture> m_fx;
    std::unique_ptr<DbFixture> m_restored;
    std::unique_ptr<TIniIo> m_ini;
    // One scratch folder for the whole object, which is why the data-driven tests make a subfolder
    // per data tag.
    QTemporaryDir m_scratch;
};

void TestDatabaseBackup::init()
{
    m_home = std::make_unique<TempHome>();
    m_fx = std::make_unique<DbFixture>(m_home.get(), DbFixture::WithSchema);
    // The settings are the fixture's connection settings plus an INFO section, so the settings
    // copy has more than connection lines.
    m_home->writeSettings(m_fx->settingsText() + u"[INFO]\nNAME=老北京饭庄\n"_s);
    m_ini = std::make_unique<TIniIo>(m_home->settingsPath());
}

void TestDatabaseBackup::cleanup()
{
    // Everything opened from the home goes before the home itself is removed.
    m_restored.reset();
    m_ini.reset();
    m_fx.reset();
    m_home.reset();
}

void TestDatabaseBackup::namesCarryTheDayAsYearMonthDay_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("name");
    // A day of one digit still gives a name without "/" and of fixed width.
    QTest::newRow("2007-5-5") << QDate(2007, 5, 5) << u"2007-05-05备份文件"_s;
    QTest::newRow("2026-12-31") << QDate(2026, 12, 31) << u"2026-12-31备份文件"_s;
}

void TestDatabaseBackup::namesCarryTheDayAsYearMonthDay()
{
    QFETCH(QDate, day);
    QFETCH(QString, name);
    QCOMPARE(DatabaseBackup::proposedName(day), name);
    // Named after its database copy, whatever the copy is called and whatever the day.
    QCOMPARE(DatabaseBackup::settingsCopyPath(u"/srv/备份/"_s + name), u"/srv/备份/"_s + name + u".collocate"_s);
    QCOMPARE(DatabaseBackup::settingsCopyPath(u"/srv/备份/周一"_s), u"/srv/备份/周一.collocate"_s);
    // The failure text is a fixed heading line followed by the reason, shown with the error icon.
    QCOMPARE(DatabaseBackup::failureMessage(u"磁盘已满"_s).text, u"数据备份失败！\n磁盘已满"_s);
    QCOMPARE(DatabaseBackup::failureMessage(u"磁盘已满"_s).icon, Prompter::Icon::Error);
}

void TestDatabaseBackup::theBackupHoldsTheRowsOfItsMoment()
{
    seed();
    Database &db = m_fx->db();
    const QStringList before = everything(db);
    if (m_fx->engine() == Engine::SQLite) {
        // The latest writes are still in the write-ahead log, where a copy of the file would miss them.
        QVERIFY(QFileInfo(m_home->sqlitePath() + u"-wal"_s).size() > 0);
    }
    // The progress callback receives two counts; it must be called at least once.
    qint64 reports = 0;
    const DatabaseBackup::Outcome done = backupTo(copyPath())->run([&](qint64, qint64) { ++reports; });
    QVERIFY2(done.ok, qPrintable(done.reason));
    QVERIFY(reports > 0);

    // Change, delete and add after the backup: the copy must still hold the earlier rows.
    db.write(u"update 菜品 set 单价 = ? where 菜品编号 = ?"_s, {30, u"000001"_s});
    db.write(u"delete from 菜品 where 菜品编号 = ?"_s, {u"000002"_s});
    TestData::addDishes(db, {{u"000003"_s, u"麻婆豆腐"_s, u"mpdf"_s, 18, u"份"_s, u"热菜"_s, u"川菜"_s}});
    QVERIFY(everything(db) != before);

    QCOMPARE(rowsOfBackup(copyPath()), before);
    // The settings copy is the settings file as it was after a line naming its database copy's
    // content, and like the backup it is the owner's alone.
    const QString settingsCopy = DatabaseBackup::settingsCopyPath(copyPath());
    const QByteArray written = bytesOf(settingsCopy);
    // The mark line starts with ';', so it reads as a comment in INI syntax.
    QVERIFY(written.startsWith("; hotel backup sha256="));
    // The mark is the database copy's fingerprint: 64 hex characters of SHA-256.
    QCOMPARE(DatabaseBackup::markOf(written), DatabaseBackup::fingerprint(copyPath()));
    QCOMPARE(DatabaseBackup::fingerprint(copyPath()).size(), 64);
    // Removing the mark line gives back the live settings file byte for byte.
    QCOMPARE(DatabaseBackup::withoutMark(written), m_home->settingsBytes());
    QCOMPARE(modeOf(settingsCopy), 0600);
    QCOMPARE(modeOf(copyPath()), 0600);
    // Only the two finished files remain, with no temporaries left.
    QCOMPARE(filesIn(m_home->path() + u"/backup"_s),
             (QStringList{u"2026-05-05备份文件"_s, u"2026-05-05备份文件.collocate"_s}));
}

void TestDatabaseBackup::theFingerprintIsTheFilesSha256_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("expected");
    // Empty input and "abc" have well-known SHA-256 values.
    QTest::newRow("empty") << QByteArray()
                           << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    QTest::newRow("abc") << QByteArray("abc")
                         << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Longer than one read, ending part-way through one: the marks of earlier backups still match.
    QByteArray large(3 * 1024 * 1024 + 7, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char((i * 31) ^ (i >> 11));
    QTest::newRow("several reads") << large << QCryptographicHash::hash(large, QCryptographicHash::Sha256).toHex();
}

void TestDatabaseBackup::theFingerprintIsTheFilesSha256()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, expected);
    const QString path = m_scratch.filePath(u"content"_s);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), content.size());
    f.close();
    // Set to a sentinel first, so the test shows that a success leaves the error untouched.
    QString error = u"untouched"_s;
    QCOMPARE(DatabaseBackup::fingerprint(path, &error), expected);
    QCOMPARE(error, u"untouched"_s);
}

void TestDatabaseBackup::anUnreadableFileHasNoFingerprint()
{
    QString error;
    // A missing file gives an empty fingerprint and a non-empty reason.
    QVERIFY(DatabaseBackup::fingerprint(m_scratch.filePath(u"missing"_s), &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

void TestDatabaseBackup::aNewFolderIsTheOwnersAlone()
{
    const QString copy = m_home->path() + u"/备份/五月/"_s + DatabaseBackup::proposedName(Day);
    const DatabaseBackup::Outcome done = backupTo(copy)->run();
    QVERIFY2(done.ok, qPrintable(done.reason));
    // Both folders made for the copy are 0700.
    QCOMPARE(modeOf(m_home->path() + u"/备份"_s), 0700);
    QCOMPARE(modeOf(m_home->path() + u"/备份/五月"_s), 0700);
    // The database alone, as the safety copy before a restore takes it.
    const QString alone = m_home->path() + u"/备份/单独"_s;
    const DatabaseBackup::Outcome single = backupTo(alone, false)->run();
    QVERIFY2(single.ok, qPrintable(single.reason));
    // Without a settings copy path, only the database file appears.
    QCOMPARE(filesIn(m_home->path() + u"/备份"_s), QStringList{u"单独"_s});
}

void TestDatabaseBackup::failuresSayWhyAndWriteNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // a part of the reason given
    QTest::newRow("the folder is a file") << u"folderIsFile"_s << u"不是文件夹"_s;
    QTest::newRow("a folder nobody may write") << u"proc"_s << u"无法在/proc中写入文件"_s;
    QTest::newRow("the name is a folder") << u"nameIsFolder"_s << u"是文件夹"_s;
    QTest::newRow("over the settings file") << u"settingsFile"_s << u"正在使用的数据库文件或设置文件"_s;
    QTest::newRow("over the live database") << u"liveDatabase"_s << u"正在使用的数据库文件或设置文件"_s;
    QTest::newRow("the settings file is gone") << u"noSettings"_s << TIniIo::MissingFileText;
    QTest::newRow("no pg_dump anywhere") << u"noPgDump"_s << u"找不到PostgreSQL的pg_dump程序"_s;
    QTest::newRow("pg_dump is no program") << u"pgDumpNoProgram"_s << u"测试指定的pg_dump不是可执行的程序"_s;
    QTest::newRow("pg_dump fails") << u"pgDumpFails"_s << u"pg_dump出错（退出码1）：pg_dump: error: 连接失败"_s;
    QTest::newRow("the server refuses pg_dump") << u"serverRefuses"_s << u"pg_dump出错（退出码1）"_s;
    QTest::newRow("pg_dump ends without a dump") << u"pgDumpWritesNothing"_s << u"pg_dump没有写出备份文件"_s;
}

void TestDatabaseBackup::failuresSayWhyAndWriteNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const bool server = m_fx->engine() == Engine::PostgreSQL;
    // Every pg_dump case and the refusing server need PostgreSQL; "noPgDump" matches through
    // contains, the other pg_dump cases through startsWith.
    if (kind.contains(u"PgDump"_s) || kind.startsWith(u"pgDump"_s) || kind == u"serverRefuses"_s) {
        if (!server)
            QSKIP("pg_dump serves the server database only");
    } else if (kind == u"liveDatabase"_s && server) {
        QSKIP("the server database has no file here");
    }
    // A folder per data row inside the shared scratch folder, with spaces in the tag replaced.
    const QString folder = m_scratch.path() + u'/' + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
    QVERIFY(QDir().mkpath(folder));
    QString copy = folder + u"/备份"_s;
    PostgresTools::Search search;
    bool searchGiven = false;
    if (kind == u"folderIsFile"_s) {
        QFile f(folder + u"/文件"_s);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The copy's folder is a regular file.
        copy = folder + u"/文件/备份"_s;
    } else if (kind == u"proc"_s) {
        // Not even the administrator may make a file there.
        copy = u"/proc/"_s + DatabaseBackup::proposedName(Day);
    } else if (kind == u"nameIsFolder"_s) {
        // The copy's own name is already taken by a folder.
        QVERIFY(QDir().mkpath(copy));
    } else if (kind == u"settingsFile"_s) {
        // Both this target and the live database file must be refused, with the same reason.
        copy = m_home->settingsPath();
    } else if (kind == u"liveDatabase"_s) {
        copy = m_home->sqlitePath();
    } else if (kind == u"noSettings"_s) {
        QVERIFY(QFile::remove(m_home->settingsPath()));
    } else if (kind == u"noPgDump"_s) {
        // Only this empty folder is searched, both as PATH and as the versioned root.
        search.pathFolders = {folder};
        search.versionedRoot = folder;
        searchGiven = true;
    } else if (kind == u"pgDumpNoProgram"_s) {
        // An override naming a path where nothing was written.
        search = overriding(folder + u"/pg_dump"_s);
        searchGiven = true;
    } else if (kind == u"pgDumpFails"_s) {
        // Writes an error to stderr and exits 1; the reason must carry the exit code and that
        // text.
        search = overriding(
            writeScript(m_scratch.path() + u"/fails/pg_dump"_s, "echo 'pg_dump: error: 连接失败' >&2\nexit 1\n"));
        searchGiven = true;
    } else if (kind == u"pgDumpWritesNothing"_s) {
        // Exits 0 without writing a file.
        search = overriding(writeScript(m_scratch.path() + u"/silent/pg_dump"_s, "exit 0\n"));
        searchGiven = true;
    } else if (kind == u"serverRefuses"_s) {
        // The database takes no new connection, so the real pg_dump cannot reach it.
        m_fx->db().exec(u"ALTER DATABASE "_s + m_fx->databaseName() + u" CONNECTION LIMIT 0"_s);
    }
    const QByteArray settingsBefore = m_home->settingsBytes();
    const QByteArray databaseBefore = server ? QByteArray() : bytesOf(m_home->sqlitePath());
    const QStringList before = filesIn(folder);

    auto backup = backupTo(copy);
    if (searchGiven)
        backup->setToolSearch(search);
    const DatabaseBackup::Outcome done = backup->run();
    // The limit is lifted right after the run, before any check that could end the test, so later
    // tests can connect.
    if (kind == u"serverRefuses"_s)
        m_fx->db().exec(u"ALTER DATABASE "_s + m_fx->databaseName() + u" CONNECTION LIMIT -1"_s);
    QVERIFY(!done.ok);
    QVERIFY2(done.reason.contains(reason), qPrintable(done.reason));
    QVERIFY(DatabaseBackup::failureMessage(done.reason).text.startsWith(u"数据备份失败！\n"_s));
    // Nothing written, no temporary left, the live files untouched.
    QCOMPARE(filesIn(folder), before);
    QCOMPARE(m_home->settingsBytes(), settingsBefore);
    if (!server)
        QCOMPARE(bytesOf(m_home->sqlitePath()), databaseBefore);
}

void TestDatabaseBackup::aFailedSecondBackupOfTheDayLeavesTheFirst_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("the settings file is gone") << u"noSettings"_s;
    QTest::newRow("pg_dump fails half-way") << u"pgDumpHalfWay"_s;
}

void TestDatabaseBackup::aFailedSecondBackupOfTheDayLeavesTheFirst()
{
    QFETCH(QString, kind);
    if (kind == u"pgDumpHalfWay"_s && m_fx->engine() != Engine::PostgreSQL)
        QSKIP("pg_dump serves the server database only");
    seed();
    const QString copy = copyPath();
    const QString settingsCopy = DatabaseBackup::settingsCopyPath(copy);
    const DatabaseBackup::Outcome first = backupTo(copy)->run();
    QVERIFY2(first.ok, qPrintable(first.reason));
    // Taken before the third dish is added, so these are the first backup's rows.
    const QStringList rows = everything(m_fx->db());
    const QByteArray firstCopy = bytesOf(copy);
    const QByteArray firstSettings = bytesOf(settingsCopy);

    TestData::addDishes(m_fx->db(), {{u"000003"_s, u"麻婆豆腐"_s, u"mpdf"_s, 18, u"份"_s, u"热菜"_s, u"川菜"_s}});
    auto second = backupTo(copy);
    if (kind == u"noSettings"_s) {
        // The database copy is whole by then: only the rename at the end would have replaced the first.
        QVERIFY(QFile::remove(m_home->settingsPath()));
    } else {
        // Writes part of a dump over the file it was given, then fails.
        second->setToolSearch(overriding(writeScript(
            m_scratch.path() + u"/halfway/pg_dump"_s,
            "for a in \"$@\"; do case \"$a\" in --file=*) printf 'PGDMP half' > \"${a#--file=}\";; esac; done\n"
            "echo 'pg_dump: error: query failed: server closed the connection' >&2\nexit 1\n")));
    }
    const DatabaseBackup::Outcome failed = second->run();
    QVERIFY(!failed.ok);
    // The first backup's two files are unchanged byte for byte, and still restore to the first
    // rows.
    QCOMPARE(bytesOf(copy), firstCopy);
    QCOMPARE(bytesOf(settingsCopy), firstSettings);
    QCOMPARE(filesIn(QFileInfo(copy).absolutePath()),
             (QStringList{u"2026-05-05备份文件"_s, u"2026-05-05备份文件.collocate"_s}));
    QCOMPARE(rowsOfBackup(copy), rows);
}

void TestDatabaseBackup::killedBackupsLeftoversGoAtTheNextOne()
{
    seed();
    const QString folder = m_home->path() + u"/backup"_s;
    // The folder exists before the backup, so the files can be placed in it.
    QVERIFY(DatabaseBackup::makeFolder(folder));
    const auto put = [&](const QString &name) {
        QFile f(folder + u'/' + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("SQLite format 3");
    };
    // What killed backups left: a database copy, a settings copy, a journal whose file is gone.
    const QStringList leftovers{u".2026-05-05备份文件.hotel-partial-Ab12Cd"_s,
                                u".2026-05-05备份文件.collocate.hotel-partial-Xy34Zw"_s,
                                u".2026-05-04备份文件.hotel-partial-Qw12Er-journal"_s};
    // Another workstation's backup into the same folder, at work: it holds its temporary.
    const QString atWork = u".周一.hotel-partial-Zz99Zz"_s;
    // The user's own files, one of them looking much like a temporary.
    const QStringList users{u"2026-05-05备份文件.abc123"_s, u".hotel-partial-notes"_s,
                            u"food-还原前-20260101000000.db"_s};
    for (const QString &name : leftovers + users + QStringList{atWork})
        put(name);
    // A lock held on its temporary marks a backup as still running, and the cleaner leaves it.
    QFile held(folder + u'/' + atWork);
    QVERIFY(held.open(QIODevice::ReadOnly));
    QCOMPARE(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
    // Without QDir::Hidden this lists only the visible files, which the running backup must not
    // change.
    const QStringList visible = QDir(folder).entryList(QDir::Files, QDir::Name);

    // While this backup writes, its own temporary is hidden from a file dialog and kept from a cleaner.
    QStringList ownTemporaries;
    int cleanedMeanwhile = -1;
    const DatabaseBackup::Outcome done = backupTo(copyPath())->run([&](qint64, qint64) {
        // Runs the cleaner once, from the first progress report.
        if (cleanedMeanwhile >= 0)
            return;
        // 0 here means the three leftovers were gone before the first report and the backup's own
        // temporary was not taken for one.
        cleanedMeanwhile = DatabaseBackup::removeLeftovers(folder);
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), visible);
        // Its own temporary is a dot-name with six letters or digits after hotel-partial-.
        ownTemporaries
            = filesIn(folder).filter(QRegularExpression(u"^\\.2026-05-05备份文件\\.hotel-partial-[A-Za-z0-9]{6}$"_s));
    });
    QVERIFY2(done.ok, qPrintable(done.reason));
    QCOMPARE(cleanedMeanwhile, 0);
    QCOMPARE(ownTemporaries.size(), 1);
    // A fresh name, not one of the leftovers'.
    QVERIFY(!leftovers.contains(ownTemporaries.front()));

    QStringList expected = users + QStringList{atWork, u"2026-05-05备份文件"_s, u"2026-05-05备份文件.collocate"_s};
    expected.sort();
    const auto sortedFiles = [&] {
        QStringList names = filesIn(folder);
        names.sort();
        return names;
    };
    // The users' files, including the one named like a temporary but without a backup name, stay
    // beside the working one and the two new files.
    QCOMPARE(sortedFiles(), expected);
    // Once its writer is gone it is a leftover too.
    held.close();
    QCOMPARE(DatabaseBackup::removeLeftovers(folder), 1);
    expected.removeOne(atWork);
    QCOMPARE(sortedFiles(), expected);
}

void TestDatabaseBackup::pgDumpIsFound_data()
{
    QTest::addColumn<int>("serverMajor");
    QTest::addColumn<bool>("onPath");
    QTest::addColumn<QString>("found"); // relative to the scratch folder; empty: none
    // Servers at or below 16 get version 16's program, the newest present. Folder 18 has no
    // program and "old" names no version.
    QTest::newRow("the newest of several") << 14 << false << u"versions/16/bin/pg_dump"_s;
    QTest::newRow("the server's own") << 16 << false << u"versions/16/bin/pg_dump"_s;
    QTest::newRow("an old server") << 9 << false << u"versions/16/bin/pg_dump"_s;
    // No versioned program is as new as 17, and the reason names that version.
    QTest::newRow("none as new as the server") << 17 << false << QString();
    // A program found on PATH is taken before the versioned folders.
    QTest::newRow("PATH first") << 14 << true << u"path/pg_dump"_s;
}

void TestDatabaseBackup::pgDumpIsFound()
{
    QFETCH(int, serverMajor);
    QFETCH(bool, onPath);
    QFETCH(QString, found);
    const QString root = m_scratch.path() + u'/' + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
    for (const QString &v : {u"13"_s, u"15"_s, u"16"_s})
        QVERIFY(!writeScript(root + u"/versions/"_s + v + u"/bin/pg_dump"_s, "exit 0\n").isEmpty());
    // A newer folder without the program, and a folder that names no version, count for nothing.
    QVERIFY(QDir().mkpath(root + u"/versions/18/bin"_s));
    QVERIFY(!writeScript(root + u"/versions/old/bin/pg_dump"_s, "exit 0\n").isEmpty());
    QVERIFY(QDir().mkpath(root + u"/path"_s));
    if (onPath)
        QVERIFY(!writeScript(root + u"/path/pg_dump"_s, "exit 0\n").isEmpty());
    PostgresTools::Search search;
    // The empty folder comes first in PATH and does not exist.
    search.pathFolders = {root + u"/empty"_s, root + u"/path"_s};
    search.versionedRoot = root + u"/versions"_s;
    const PostgresTools::Found f = PostgresTools::find(u"pg_dump"_s, serverMajor, search);
    if (found.isEmpty()) {
        QVERIFY(f.program.isEmpty());
        QCOMPARE(f.reason,
                 u"找不到PostgreSQL的pg_dump程序。请安装PostgreSQL客户端（17或更新的版本），"
                 u"或用环境变量HOTEL_PG_DUMP或设置TAVRO.PGDUMP指定它。"_s);
    } else {
        QCOMPARE(f.program, root + u'/' + found);
    }
}

void TestDatabaseBackup::theEnvironmentOrTheSettingNamesPgDump()
{
    QCOMPARE(PostgresTools::settingKey(u"pg_dump"_s), Settings::Tavro::PgDump);
    QCOMPARE(PostgresTools::environmentVariable(u"pg_dump"_s), u"HOTEL_PG_DUMP"_s);
    const QString fromSetting = writeScript(m_scratch.path() + u"/setting/pg_dump"_s, "exit 0\n");
    const QString fromEnvironment = writeScript(m_scratch.path() + u"/environment/pg_dump"_s, "exit 0\n");
    qunsetenv("HOTEL_PG_DUMP");
    // With the environment variable unset, the setting's program is used. Major 99 shows a named
    // program is taken whatever version is asked.
    QCOMPARE(PostgresTools::find(u"pg_dump"_s, 99, PostgresTools::defaultSearch(u"pg_dump"_s, fromSetting)).program,
             fromSetting);
    qputenv("HOTEL_PG_DUMP", QFile::encodeName(fromEnvironment));
    // The environment variable wins over the setting.
    QCOMPARE(PostgresTools::find(u"pg_dump"_s, 99, PostgresTools::defaultSearch(u"pg_dump"_s, fromSetting)).program,
             fromEnvironment);
    qputenv("HOTEL_PG_DUMP", "/nowhere/pg_dump");
    // A bad environment value gives an error instead of falling back to the setting.
    QCOMPARE(PostgresTools::find(u"pg_dump"_s, 99, PostgresTools::defaultSearch(u"pg_dump"_s, fromSetting)).reason,
             u"环境变量HOTEL_PG_DUMP指定的pg_dump不是可执行的程序：/nowhere/pg_dump"_s);
    // Unset again, so later tests search as before.
    qunsetenv("HOTEL_PG_DUMP");
}

void TestDatabaseBackup::thePasswordNeverReachesTheCommandLine()
{
    if (m_fx->engine() != Engine::PostgreSQL)
        QSKIP("pg_dump serves the server database only");
    const QString real = clientProgram(u"pg_dump"_s, m_fx->db());
    QVERIFY(!real.isEmpty());
    const QString log = m_scratch.path() + u"/seen"_s;
    QVERIFY(QDir().mkpath(log));
    // Notes what the program was given, then is the real one. The setting names it, as a user would.
    const QString spy = writeScript(m_scratch.path() + u"/spy/pg_dump"_s,
                                    "printf '%s\\n' \"$@\" > '" + QFile::encodeName(log)
                                        + "/args'\n"
                                          "stat -L -c %a \"$PGPASSFILE\" > '"
                                        + QFile::encodeName(log)
                                        + "/mode'\n"
                                          "cat \"$PGPASSFILE\" > '"
                                        + QFile::encodeName(log)
                                        + "/pass'\n"
                                          "exec '"
                                        + QFile::encodeName(real) + "' \"$@\"\n");
    // The setting is written before the backup is built, so the backup reads the script's path
    // from the settings.
    m_ini->WriteString(Settings::Tavro::Section, Settings::Tavro::PgDump, spy);
    seed();
    const DatabaseBackup::Outcome done = backupTo(copyPath())->run();
    QVERIFY2(done.ok, qPrintable(done.reason));
    const QString password = m_fx->params().password;
    QVERIFY(!password.isEmpty());
    const QByteArray args = bytesOf(log + u"/args"_s);
    QVERIFY(args.contains("--format=custom"));
    // The arguments ask for the custom format and never contain the password.
    QVERIFY(!args.contains(password.toUtf8()));
    // The password reaches pg_dump through a PGPASSFILE that only its owner may read or write,
    // mode 600.
    QCOMPARE(bytesOf(log + u"/mode"_s).trimmed(), QByteArray("600"));
    QVERIFY(bytesOf(log + u"/pass"_s).contains(password.toUtf8()));
    // The output of the real pg_dump restores to the live rows.
    QCOMPARE(rowsOfBackup(copyPath()), everything(m_fx->db()));
}

void TestDatabaseBackup::anEndedBackupLeavesNoPassword_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("killed (kill -9)") << int(SIGKILL);
    QTest::newRow("ended by SIGTERM") << int(SIGTERM);
    QTest::newRow("interrupted by SIGINT") << int(SIGINT);
    QTest::newRow("hung up by SIGHUP") << int(SIGHUP);
}

void TestDatabaseBackup::anEndedBackupLeavesNoPassword()
{
    QFETCH(int, signal);
    if (m_fx->engine() != Engine::PostgreSQL)
        QSKIP("pg_dump serves the server database only");
    const QString password = m_fx->params().password;
    QVERIFY(!password.isEmpty());
    // A folder of each case's own: what an earlier case's stand-in left would read as this one's.
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString log = scratch.filePath(u"seen"_s);
    // TMPDIR for the probe, so anything left in it can be seen.
    const QString temporary = scratch.filePath(u"tmp"_s);
    QVERIFY(QDir().mkpath(log));
    QVERIFY(QDir().mkpath(temporary));
    // Qt's own folder, which would otherwise be made in the temporary folder.
    const QString runtime = scratch.filePath(u"runtime"_s);
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray at = QFile::encodeName(log);
    // Notes where its password file is and what it holds, then waits to be ended (bounded, should the
    // test fail before it lets it go).
    const QString standIn = writeScript(scratch.filePath(u"standin/pg_dump"_s),
                                        "readlink -f \"$PGPASSFILE\" > '" + at
                                            + "/path'\n"
                                              "cat \"$PGPASSFILE\" > '"
                                            + at
                                            + "/pass'\n"
                                              "echo $$ > '"
                                            + at
                                            + "/pid'\n"
                                              ": > '"
                                            + at
                                            + "/ready'\n"
                                              "i=0\n"
                                              "while [ ! -e '"
                                            + at
                                            + "/release' ] && [ $i -lt 1200 ]; do\n"
                                              "  sleep 0.05; i=$((i+1))\n"
                                              "done\n"
                                              "exit 1\n");
    // The live database folder is compared after the run.
    const QStringList databaseFolderBefore = filesIn(m_home->databaseFolder());

    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOTEL_PG_DUMP"_s, standIn);
    environment.insert(u"TMPDIR"_s, temporary);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    probe.setProcessEnvironment(environment);
    // BACKUPPROBE runs a backup in its own process with the settings path, the database name and
    // the copy path, so it can be killed by signal.
    probe.start(QStringLiteral(BACKUPPROBE), {m_home->settingsPath(), m_fx->params().database, copyPath()});
    QVERIFY(probe.waitForStarted());
    // ready means the script has read the password file and the backup is in the middle of its
    // pg_dump run.
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(log + u"/ready"_s); }, 30000));
    const qint64 standInPid = bytesOf(log + u"/pid"_s).trimmed().toLongLong();
    QVERIFY(standInPid > 0);
    // The signal goes to the probe, not to the script.
    QVERIFY(::kill(pid_t(probe.processId()), signal) == 0);
    QVERIFY(probe.waitForFinished(30000));
    const QByteArray errors = probe.readAllStandardError();
    if (signal == SIGKILL) {
        QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
        // Nobody is left to stop the stand-in.
        QFile release(log + u"/release"_s);
        QVERIFY(release.open(QIODevice::WriteOnly));
    } else {
        // Ended through its own code: the backup says why and the stand-in was stopped with it.
        QVERIFY2(probe.exitStatus() == QProcess::NormalExit, errors.constData());
        // The probe exits with 128 + signal, for example 143 for SIGTERM (15).
        QCOMPARE(probe.exitCode(), 128 + signal);
        QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), u"failed "_s + PostgresTools::StoppedText);
        // kill with signal 0 fails, so the script's process is gone.
        QVERIFY(::kill(pid_t(standInPid), 0) != 0);
        QCOMPARE(filesIn(m_home->path() + u"/backup"_s), QStringList());
    }

    // The stand-in could read the password, and nothing holding it is left anywhere.
    QVERIFY(bytesOf(log + u"/pass"_s).contains(password.toUtf8()));
    const QString passwordFile = QString::fromLocal8Bit(bytesOf(log + u"/path"_s).trimmed());
    QVERIFY(!passwordFile.isEmpty());
    // The file the script read the password from no longer exists, even after SIGKILL.
    QVERIFY2(!QFileInfo::exists(passwordFile), qPrintable(passwordFile));
    const QStringList left = QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    QCOMPARE(filesIn(m_home->databaseFolder()), databaseFolderBefore);
}

void TestDatabaseBackup::aCancelledBackupLeavesTheEarlierOneAndNothingElse()
{
    seed();
    const DatabaseBackup::Outcome first = backupTo(copyPath())->run();
    QVERIFY2(first.ok, qPrintable(first.reason));
    const QString folder = QFileInfo(copyPath()).absolutePath();
    const QStringList files = filesIn(folder);
    const QByteArray copy = bytesOf(copyPath());
    // The price changes after the first backup, so a second backup would have different content.
    m_fx->db().exec(u"update 菜品 set 单价 = 30 where 菜品编号 = '000001'"_s);

    // Cancelled before its copy began: SQLite's copy breaks off at its first step, pg_dump never starts.
    CancelToken token;
    // The token is requested before the run starts.
    QVERIFY(token.request());
    DatabaseBackup::Outcome second;
    {
        // The scope makes the token apply to the backup run inside it.
        const CancelToken::Scope cancellable(token);
        second = backupTo(copyPath())->run();
    }
    QVERIFY(!second.ok);
    // The run saw the request, and the folder and the first copy are unchanged.
    QVERIFY(token.honoured());
    QCOMPARE(filesIn(folder), files);
    QCOMPARE(bytesOf(copyPath()), copy);
}

LUNET_DB_CORE_TEST_MAIN(TestDatabaseBackup)
#include "tst_databasebackup.moc"
