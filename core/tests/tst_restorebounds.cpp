#include "DatabaseBackup.h"
#include "DbFixture.h"
#include "IniIo.h"
#include "Operators.h"
#include "TempHome.h"
#include "TestData.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
const QString Stamp = u"20260506093015"_s;
// The restore after a killed one, a minute later.
const QString NextStamp = u"20260506093115"_s;
constexpr qint64 MiB = 1024 * 1024;
// What a restore may hold resident beyond what the same restore of a few rows holds: the rows of a
// large backup pass through it, they are never all in it at once.
constexpr qint64 MemoryAllowanceKib = 100 * 1024;
// Rows of about 120 KB each (see visitText): 2,500 make some 300 MB, far past the allowance; 330
// make 40 MB, for a restore that takes long enough to be killed part-way.
constexpr int LargeRows = 2500;
constexpr int KilledRows = 330;
constexpr int Patience = 120000;

// Whether the file holds `needle`, read a piece at a time: a leftover may be large.
bool fileHolds(const QString &path, const QByteArray &needle)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray carry;
    while (!f.atEnd()) {
        const QByteArray piece = carry + f.read(4 * MiB);
        if (piece.contains(needle))
            return true;
        carry = piece.right(needle.size() - 1);
    }
    return false;
}

QStringList filesUnder(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

QStringList entriesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Whether a process of the process group `group` still runs (a zombie has ended).
bool groupRuns(pid_t group)
{
    QDirIterator it(u"/proc"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString dir = it.next();
        bool isProcess = false;
        QFileInfo(dir).fileName().toInt(&isProcess);
        QFile stat(dir + u"/stat"_s);
        if (!isProcess || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp ...": the name may hold anything, so the fields count from its end.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2].toInt() == group && fields[0] != "Z" && fields[0] != "X")
            return true;
    }
    return false;
}

QStringList everything(Database &db)
{
    return TestData::tableSnapshot(db, db.tableNames());
}

struct Peak {
    qint64 self = -1; // KiB
    qint64 children = -1; // KiB, the largest program it ran
};
} // namespace

// A restore's bounds whatever the backup and however it ends: the memory it takes for a backup whose
// rows are far larger than its archive, and what of the backup's rows a restore killed part-way leaves.
// Each restore runs in a program of its own (the probe), as a workstation's would.
class TestRestoreBounds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void aLargeRestoreStaysWithinItsMemory();
    void aKilledRestoreLeavesNoCopyOfTheData_data();
    void aKilledRestoreLeavesNoCopyOfTheData();

private:
    bool server() const { return m_fx->engine() == Engine::PostgreSQL; }
    void backUp(Database &db, const QString &file)
    {
        const DatabaseBackup backup(db, *m_ini, file, QString());
        const DatabaseBackup::Outcome done = backup.run();
        QVERIFY2(done.ok, qPrintable(done.reason));
    }
    // A customer's visit whose remark holds the marker all along, so that any piece of it does.
    QString visitText() const { return QString(m_marker + QString(1000, u'菜')).repeated(40); }
    // Fills the visits with `rows` rows of visitText(); their size in bytes as the engine keeps text.
    qint64 fillVisits(Database &db, int rows)
    {
        const QString remark = visitText();
        if (db.engine() == Engine::PostgreSQL)
            db.exec(u"insert into 客户回访 (客户名, 客户意见) select ?, ? from generate_series(1, ?::int)"_s,
                    {m_marker, remark, rows});
        else
            db.exec(u"with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                    u"insert into 客户回访 (客户名, 客户意见) select ?, ? from n"_s,
                    {rows, m_marker, remark});
        return qint64(rows) * remark.toUtf8().size();
    }
    // A backup of this system whose visits hold `rows` rows of visitText(), from a database of its own.
    qint64 largeBackup(const QString &file, int rows)
    {
        DbFixture source(DbFixture::WithSchema);
        if (!Operators::createFirstAdministrator(source.db(), u"经理"_s, u"1234"_s))
            return -1;
        const qint64 bytes = fillVisits(source.db(), rows);
        backUp(source.db(), file);
        return bytes;
    }
    // The backups both kinds of test restore, made once for the run.
    void makeSmallBackup()
    {
        if (!m_small.isEmpty())
            return;
        m_small = m_backups.filePath(u"小备份"_s);
        backUp(m_fx->db(), m_small);
        m_smallRows = everything(m_fx->db());
    }
    QString probeTemporary() const { return m_probeScratch->filePath(u"tmp"_s); }
    QString probeHome() const { return m_probeScratch->filePath(u"home"_s); }
    // The probe restoring `file` into the fixture's database, with a temporary folder and a home of its
    // own, in a process group of its own, its server sessions named by `m_sessionName`.
    void startProbe(QProcess &probe, const QString &file, const QString &stamp, const QStringList &options)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TMPDIR"_s, probeTemporary());
        environment.insert(u"HOME"_s, probeHome());
        environment.insert(u"PGAPPNAME"_s, m_sessionName);
        probe.setProcessEnvironment(environment);
        // What it starts is found by its group once it is killed.
        probe.setChildProcessModifier([] { ::setsid(); });
        const QString database = server() ? m_fx->databaseName() : m_home->sqlitePath();
        probe.start(QStringLiteral(RESTOREPROBE), QStringList{m_home->settingsPath(), file, database, stamp} + options);
    }
    Peak weighedRestore(const QString &file, const QString &stamp, QByteArray *outcome);
    int serverSessions()
    {
        Database admin;
        admin.open(TestEngine::serverParams());
        // Its own by their name, and any on a restore's temporary database however they are named.
        return admin
            .scalar(u"select count(*) from pg_stat_activity where application_name = ? or strpos(datname, ?) = 1"_s,
                    {m_sessionName, QString(m_fx->databaseName() + u"_restore_"_s)})
            .toInt();
    }
    // The server's databases whose names begin with the fixture's and go on.
    QStringList databasesBeside()
    {
        if (!server())
            return {};
        Database admin;
        admin.open(TestEngine::serverParams());
        QStringList names;
        for (const QSqlRecord &r :
             admin.rows(u"select datname from pg_database where strpos(datname, ?) = 1 order by datname"_s,
                        {QString(m_fx->databaseName() + u'_')}))
            names << r.value(0).toString();
        return names;
    }
    QStringList restoreTemporaries()
    {
        return databasesBeside().filter(QRegularExpression(u"^"_s + m_fx->databaseName() + u"_restore_"_s));
    }
    // The files of the test's folders that hold the large backup's rows, besides those meant to: the
    // database itself and its log, the safety copies the restore keeps, and the backups. `partials`:
    // also the hidden temporaries of the database folder, which the next restore removes.
    QStringList copiesOfTheRows(bool partials) const;
    QStringList partialsLeft() const;

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<DbFixture> m_fx;
    std::unique_ptr<TIniIo> m_ini;
    std::unique_ptr<QTemporaryDir> m_probeScratch;
    // Text no file holds but the large backups' rows.
    const QString m_marker = u"回访标记"_s + QString::number(QRandomGenerator::global()->generate64(), 16);
    const QString m_sessionName = u"restoreprobe-%1"_s.arg(QCoreApplication::applicationPid());
    QTemporaryDir m_backups;
    QString m_small;
    QStringList m_smallRows;
    QString m_killed;
};

void TestRestoreBounds::init()
{
    m_home = std::make_unique<TempHome>();
    m_fx = std::make_unique<DbFixture>(m_home.get(), DbFixture::WithSchema);
    m_home->writeSettings(m_fx->settingsText());
    m_ini = std::make_unique<TIniIo>(m_home->settingsPath());
    QVERIFY(Operators::createFirstAdministrator(m_fx->db(), u"经理"_s, u"1234"_s));
    m_probeScratch = std::make_unique<QTemporaryDir>();
    QVERIFY(m_probeScratch->isValid());
    QVERIFY(QDir().mkpath(probeTemporary()));
    QVERIFY(QDir().mkpath(probeHome()));
}

void TestRestoreBounds::cleanup()
{
    // The databases the restores kept aside, and a temporary one a failure left, go with the test's own.
    if (m_fx && server()) {
        const QStringList left = databasesBeside();
        Database admin;
        admin.open(TestEngine::serverParams());
        for (const QString &name : left)
            ServerDatabaseDrop::drop(admin, name);
    }
    m_ini.reset();
    m_fx.reset();
    m_home.reset();
    m_probeScratch.reset();
}

Peak TestRestoreBounds::weighedRestore(const QString &file, const QString &stamp, QByteArray *outcome)
{
    QProcess probe;
    startProbe(probe, file, stamp, {u"--peak"_s});
    Peak peak;
    if (!probe.waitForStarted() || !probe.waitForFinished(Patience))
        return peak;
    const QList<QByteArray> lines = probe.readAllStandardOutput().trimmed().split('\n');
    *outcome = lines.value(0);
    const QList<QByteArray> words = lines.value(1).split(' ');
    if (words.value(0) == "peak") {
        peak.self = words.value(1).toLongLong();
        peak.children = words.value(2).toLongLong();
    }
    return peak;
}

QStringList TestRestoreBounds::copiesOfTheRows(bool partials) const
{
    const QString folder = m_home->databaseFolder() + u'/';
    static const QRegularExpression safetyCopy(u"^food-还原前-\\d{14}(-\\d+)?\\.db$"_s);
    QStringList found;
    for (const QString &path :
         filesUnder(m_home->path()) + filesUnder(m_probeScratch->path()) + filesUnder(m_backups.path())) {
        const QString name = QFileInfo(path).fileName();
        const bool inDatabaseFolder = QFileInfo(path).absolutePath() + u'/' == folder;
        if (path == m_small || path == m_killed || path == m_home->sqlitePath()
            || path == m_home->sqlitePath() + u"-wal"_s || (inDatabaseFolder && safetyCopy.match(name).hasMatch())
            || (partials && inDatabaseFolder && name.startsWith(u'.') && name.contains(u".hotel-partial-"_s)))
            continue;
        if (fileHolds(path, m_marker.toUtf8()))
            found << path;
    }
    return found;
}

QStringList TestRestoreBounds::partialsLeft() const
{
    return QStringList(filesUnder(m_home->path()) + filesUnder(m_probeScratch->path()) + filesUnder(m_backups.path()))
        .filter(u".hotel-partial-"_s);
}

void TestRestoreBounds::aLargeRestoreStaysWithinItsMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer keeps freed memory aside, so the resident size says nothing of the restore's");
#endif
    makeSmallBackup();
    const QString large = m_backups.filePath(u"大备份"_s);
    const qint64 content = largeBackup(large, LargeRows);
    QVERIFY(content > 0);
    QVERIFY(!QTest::currentTestFailed());
    qInfo("a backup of %lld MiB of rows in %.1f MiB", content / MiB, double(QFileInfo(large).size()) / MiB);
    // The program's connection: a server database is not renamed while another session holds it.
    m_fx->db().close();

    // What the probe and its programs hold for a restore of a few rows: the libraries, the connection.
    QByteArray outcome;
    const Peak few = weighedRestore(m_small, Stamp, &outcome);
    QCOMPARE(outcome, QByteArray("ok"));
    QVERIFY(few.self > 0 && few.children >= 0);
    const Peak many = weighedRestore(large, NextStamp, &outcome);
    QVERIFY2(many.self > 0 && many.children >= 0, outcome.constData());
    qInfo("peak resident KiB: %lld + %lld for a few rows, %lld + %lld for %lld MiB of rows (%s)", few.self,
          few.children, many.self, many.children, content / MiB, outcome.left(200).constData());
    // Each against its own: a program's figure begins with what the probe held when it started it (the
    // fork's copy counts), so a sum of the two would count the probe twice.
    QVERIFY2(many.self <= few.self + MemoryAllowanceKib,
             qPrintable(u"the restore held %1 KiB for the large backup, %2 KiB for a small one"_s.arg(many.self).arg(
                 few.self)));
    QVERIFY2(many.children <= few.children + MemoryAllowanceKib,
             qPrintable(u"a program of the restore held %1 KiB for the large backup, %2 KiB for a small one"_s
                            .arg(many.children)
                            .arg(few.children)));

    // Whether restored or refused, it did it whole.
    Database &db = m_fx->db();
    db.open(m_fx->params());
    if (outcome == "ok") {
        QCOMPARE(db.scalar(u"select count(*) from 客户回访"_s).toInt(), LargeRows);
        QCOMPARE(db.scalar(u"select sum(length(客户意见)) from 客户回访"_s).toLongLong(),
                 qint64(LargeRows) * visitText().size());
    } else {
        QVERIFY2(outcome.startsWith("failed "), outcome.constData());
        QCOMPARE(everything(db), m_smallRows);
    }
}

void TestRestoreBounds::aKilledRestoreLeavesNoCopyOfTheData_data()
{
    QTest::addColumn<int>("killAt"); // the restore is killed once it reports this far (of 10000)
    QTest::newRow("as it begins") << 0;
    QTest::newRow("a quarter of the way") << 2500;
    QTest::newRow("half way") << 5000;
    QTest::newRow("three quarters of the way") << 7500;
    QTest::newRow("near its end") << 9500;
    const int anywhere = int(QRandomGenerator::global()->bounded(10000));
    QTest::newRow(qPrintable(u"at random, %1"_s.arg(anywhere))) << anywhere;
}

void TestRestoreBounds::aKilledRestoreLeavesNoCopyOfTheData()
{
    QFETCH(int, killAt);
    makeSmallBackup();
    if (m_killed.isEmpty()) {
        m_killed = m_backups.filePath(u"备份"_s);
        QVERIFY(largeBackup(m_killed, KilledRows) > 0);
        QVERIFY(!QTest::currentTestFailed());
    }
    Database &db = m_fx->db();
    db.close();

    QProcess probe;
    startProbe(probe, m_killed, Stamp, {u"--progress"_s});
    QVERIFY(probe.waitForStarted());
    const pid_t group = pid_t(probe.processId());
    // Killed as soon as the report at or past killAt is read, wherever the restore has got to by then.
    QByteArray pending;
    int reached = -1;
    bool killed = false;
    QElapsedTimer waited;
    waited.start();
    while (!killed && probe.state() == QProcess::Running && waited.elapsed() < Patience) {
        probe.waitForReadyRead(1000);
        pending += probe.readAllStandardOutput();
        for (qsizetype end = pending.indexOf('\n'); end >= 0 && !killed; end = pending.indexOf('\n')) {
            const QList<QByteArray> words = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            if (words.value(0) == "progress" && (reached = words.value(1).toInt()) >= killAt) {
                probe.kill();
                killed = true;
            }
        }
    }
    QVERIFY(probe.waitForFinished(Patience));
    qInfo("%s at %d", killed ? "killed" : "not killed, it ended first", reached);
    // What it started runs on without it, as after a kill -9 of the program: until that ends too.
    QVERIFY2(QTest::qWaitFor([&] { return !groupRuns(group); }, Patience), "the killed restore's programs run on");
    if (server())
        QTRY_COMPARE_WITH_TIMEOUT(serverSessions(), 0, Patience);

    const QStringList inTemporary = entriesIn(probeTemporary());
    QVERIFY2(inTemporary.isEmpty(), qPrintable(u"in the temporary folder: "_s + inTemporary.join(u", "_s)));
    const QStringList copies = copiesOfTheRows(true);
    QVERIFY2(copies.isEmpty(), qPrintable(u"copies of the rows: "_s + copies.join(u", "_s)));
    const QStringList temporaries = restoreTemporaries();
    if (!temporaries.isEmpty())
        qInfo("left on the server: %s", qPrintable(temporaries.join(u' ')));

    // The next restore clears what the killed one left, and restores.
    QProcess next;
    startProbe(next, m_small, NextStamp, {});
    QVERIFY(next.waitForStarted());
    QVERIFY(next.waitForFinished(Patience));
    QCOMPARE(next.readAllStandardOutput().trimmed(), QByteArray("ok"));
    QCOMPARE(entriesIn(probeTemporary()), QStringList());
    const QStringList partials = partialsLeft();
    QVERIFY2(partials.isEmpty(), qPrintable(u"temporaries left: "_s + partials.join(u", "_s)));
    const QStringList copiesAfter = copiesOfTheRows(false);
    QVERIFY2(copiesAfter.isEmpty(), qPrintable(u"copies of the rows: "_s + copiesAfter.join(u", "_s)));
    QCOMPARE(restoreTemporaries(), QStringList());
    db.open(m_fx->params());
    QCOMPARE(everything(db), m_smallRows);
}

LUNET_DB_CORE_TEST_MAIN(TestRestoreBounds)
#include "tst_restorebounds.moc"
