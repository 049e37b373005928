/*
 * Drives the restore command end to end on a window fixture. Each test backs up the day's data and
 * settings, changes both, then runs the restore from the menu with scripted dialog answers. It
 * then checks the data, the settings, the messages and the restart and end steps. An exclusive
 * flock on the settings lock file holds the restore at its settings copy, with the progress window
 * up, so a modal callback can inspect or cancel it. Releasing the lock when that callback returns
 * lets the restore go on. On the server engine, a script named through an environment variable
 * replaces pg_restore and parks the restore mid-load so cancelling can be tested, and cleanup
 * drops databases the restore kept aside.
 */
#include "CoreMenus.h"
#include "DatabaseBackup.h"
#include "FakeClock.h"
#include "MenuRegistry.h"
#include "PostgresTools.h"
#include "ProgressWindow.h"
#include "RestoreCommand.h"
#include "SettingsKeys.h"
#include "TestData.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// The settings writers' lock, held as another program's write would hold it: the restore waits for
// it before it takes the settings copy, with its window up.
class SettingsLock {
public:
    // Opens the settings path plus ".lock", creating the file if absent, and takes an exclusive
    // flock, blocking until any other holder lets go. If the open fails the descriptor stays
    // negative and nothing is locked.
    explicit SettingsLock(const QString &settingsPath)
        : m_fd(::open(QFile::encodeName(settingsPath + u".lock"_s).constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644))
    {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    // Releases on destruction too, so the lock never outlives the test that took it.
    ~SettingsLock() { release(); }
    bool held() const { return m_fd >= 0; }
    // Closing the descriptor drops the flock. Setting it to -1 afterwards makes a second call do
    // nothing, such as the destructor running after a Release guard.
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// Snapshot of every table's rows, compared before and after a restore.
QStringList everything(Database &db)
{
    return TestData::tableSnapshot(db, db.tableNames());
}

// The whole file, or empty bytes if it can't be opened.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A pg_restore that lists a dump as `real` does, but once asked for the rows notes its process and
// waits to be stopped (bounded, should the test fail first).
QString waitingPgRestore(const QString &folder, const QString &real)
{
    // The folder in file-system encoding, pasted into the script's paths.
    const QByteArray at = QFile::encodeName(folder);
    const QString path = folder + u"/pg_restore"_s;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // For "--list" the script execs the real program, so the restore can still read the dump's
    // contents. For any other call it writes its pid and touches "ready". It then polls for
    // "release" every 0.05 s for at most 1200 rounds, about 60 seconds, and exits 1 either way.
    f.write("#!/bin/sh\nif [ \"$1\" = --list ]; then exec '" + QFile::encodeName(real) + "' \"$@\"; fi\necho $$ > '"
            + at + "/pid'\n: > '" + at + "/ready'\ni=0\nwhile [ ! -e '" + at
            + "/release' ] && [ $i -lt 1200 ]; do\n  sleep 0.05; i=$((i+1))\ndone\nexit 1\n");
    f.close();
    // The owner execute bit lets the restore run it as a program. An empty path is returned if the
    // file can't be written, and the caller checks for that.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}
} // namespace

// Each slot gets a fresh fixture from init: one administrator, one category pair, one dish, a
// settings file naming the restaurant, and a logged-in session. Cleanup drops server databases
// left beside the test's own before the fixture goes.
class TestRestoreWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void theMenuEntryRunsTheRestore();
    void theMenuRestoresAndRestarts();
    void aCancelledDialogChangesNothing();
    void theRightIsReadWhenTheCommandRuns();
    void aRefusalIsShownAndTheProgramGoesOn();
    void lookOfTheProgressWindow();
    void cancelKillsAWaitingPgRestoreAndChangesNothing();
    void aCancelOnceTheLiveDataChangesIsIgnored();

private:
    // The databases on the server whose names begin with this test database's and `infix`.
    QStringList serverDatabases(const QString &infix)
    {
        Database admin;
        admin.open(TestEngine::serverParams());
        QStringList names;
        // strpos returns a one-based position, so "= 1" keeps only names that start with the
        // prefix. For a database "t" and infix "_restore_" it matches "t_restore_x" but not
        // "a_t_restore_".
        for (const QSqlRecord &r : admin.rows(u"select datname from pg_database where strpos(datname, ?) = 1"_s,
                                              {QString(m_win->fx().databaseName() + infix)}))
            names << r.value(0).toString();
        return names;
    }

    bool server() const { return m_win->fx().engine() == Engine::PostgreSQL; }
    QString backupFolder() const { return m_win->home().path() + u"/backup"_s; }
    QString backupPath() const { return backupFolder() + u"/2026-05-05备份文件"_s; }
    // The backup set of the day, then data and settings changed after it.
    QStringList backUpAndChange()
    {
        Database &db = m_win->db();
        const QStringList rows = everything(db);
        // Backs up both the database and a settings copy beside it, under the path the prompter
        // later hands back to the file dialog.
        const DatabaseBackup backup(db, m_win->services().IniIo1, backupPath(),
                                    DatabaseBackup::settingsCopyPath(backupPath()));
        const DatabaseBackup::Outcome done = backup.run();
        if (!done.ok)
            qWarning("%s", qPrintable(done.reason));
        // After this the dish table holds two rows, 000001 from init and 000003. The refusal and
        // right tests count those two, and a successful restore must bring the table back to its
        // snapshot.
        TestData::addDishes(db, {{u"000003"_s, u"麻婆豆腐"_s, u"mpdf"_s, 18, u"份"_s, u"热菜"_s, u"川菜"_s}});
        m_win->services().IniIo1.WriteString(Settings::Info::Section, Settings::Info::Name, u"新名字"_s);
        // The test's own connection would be another workstation's session on the server.
        db.close();
        // The snapshot taken before the backup, which a successful restore must reproduce.
        return rows;
    }
    void restore()
    {
        // The restart callback only records "restart" and reports success, and the end callback
        // records "end". m_steps thus shows whether, and in what order, the restore asked the
        // program to restart and stop.
        RestoreCommand::restoreFromMenu(
            m_win->context(), &m_window,
            [this] {
                m_steps << u"restart"_s;
                return true;
            },
            [this] { m_steps << u"end"_s; });
    }
    Database &reopened()
    {
        Database &db = m_win->db();
        // Reopens the connection that backUpAndChange closed, with the fixture's parameters.
        if (!db.isOpen())
            db.open(m_win->fx().params());
        return db;
    }
    // The databases a server restore kept aside.
    void dropKeptDatabases()
    {
        if (!m_win || !server())
            return;
        Database admin;
        admin.open(TestEngine::serverParams());
        // The prefix is the database name plus '_', which covers both the "_restore_" and
        // "_before_restore_" databases a restore can leave.
        for (const QSqlRecord &r : admin.rows(u"select datname from pg_database where strpos(datname, ?) = 1"_s,
                                              {QString(m_win->fx().databaseName() + u'_')}))
            ServerDatabaseDrop::drop(admin, r.value(0).toString());
    }

    std::unique_ptr<WindowFixture> m_win;
    // Parent widget handed to the restore; tests check that no progress window remains among its
    // children.
    QWidget m_window;
    QStringList m_steps;
    ScriptedPrompter m_prompter;
    // A fixed clock, so stamped names such as the kept database file are predictable.
    FakeClock m_clock{QDateTime(QDate(2026, 5, 6), QTime(9, 30))};
};

void TestRestoreWindow::init()
{
    m_win = std::make_unique<WindowFixture>();
    m_steps.clear();
    Database &db = m_win->db();
    // This administrator's restore right lives in the database, where
    // theRightIsReadWhenTheCommandRuns takes it away.
    QVERIFY(Operators::createFirstAdministrator(db, u"经理"_s, u"1234"_s));
    TestData::addCategories(db, {u"热菜"_s}, {u"川菜"_s});
    TestData::addDishes(db, {{u"000001"_s, u"宫保鸡丁"_s, u"gbjd"_s, 28.5, u"份"_s, u"热菜"_s, u"川菜"_s}});
    // The settings text whose NAME value a restore must bring back after backUpAndChange
    // overwrites it.
    QVERIFY(m_win->start(m_prompter, u"[INFO]\nNAME=老北京饭庄\n"_s, m_clock));
    QVERIFY(m_win->beginSession(u"经理"_s));
}

void TestRestoreWindow::cleanup()
{
    // Runs before the fixture is reset, since it needs the fixture's database name.
    dropKeptDatabases();
    m_win.reset();
}

void TestRestoreWindow::theMenuEntryRunsTheRestore()
{
    MenuRegistry r;
    registerCoreMenus(r);
    // Looks up entry N29 among those registered under N27 and checks its caption and required
    // right.
    const auto entries = r.in(u"N27"_s);
    const auto at
        = std::find_if(entries.begin(), entries.end(), [](const MenuEntry *e) { return e->name == u"N29"_s; });
    QVERIFY(at != entries.end());
    QCOMPARE((*at)->caption, u"数据还原"_s);
    QCOMPARE((*at)->right, u"数据还原"_s);
    // Not run here: it would start this test program again.
    QVERIFY((*at)->open);
}

void TestRestoreWindow::theMenuRestoresAndRestarts()
{
    const QStringList backedUp = backUpAndChange();
    m_prompter.answerOpenFile(backupPath());
    bool seen = false;
    // Held from before the restore starts, so the restore blocks at the settings copy with its
    // progress window shown. That is when onModal's callback runs.
    SettingsLock lock(m_win->home().settingsPath());
    QVERIFY(lock.held());
    WindowTesting::onModal(
        this,
        [&](QWidget *w) {
            // Releases the lock when the callback returns, including an early return from a failed
            // QVERIFY, so the restore can't stay blocked.
            const struct Release {
                SettingsLock &lock;
                ~Release() { lock.release(); }
            } release{lock};
            auto *progress = qobject_cast<TProgressWindow *>(w);
            QVERIFY(progress);
            QVERIFY(progress->isVisible());
            QCOMPARE(progress->windowTitle(), u"数据还原"_s);
            QCOMPARE(progress->text()->text(), u"正在进行数据还原操作,请稍候......"_s);
            QCOMPARE(progress->size(), QSize(300, 180));
            QCOMPARE(progress->bar()->maximum(), 10000);
            QPushButton *cancel = progress->findChild<QPushButton *>(u"CancelButton"_s);
            QVERIFY(cancel);
            QCOMPARE(cancel->text(), u"取消"_s);
            QVERIFY(cancel->isVisible());
            // No restart yet: the progress window is up before the program is asked to restart.
            QVERIFY(m_steps.isEmpty());
        },
        &seen);
    restore();
    QVERIFY(seen);
    // The progress window was closed and removed before the result message.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_window.findChildren<TProgressWindow *>().isEmpty());
    QCOMPARE(m_prompter.openFolders(), QStringList{backupFolder()});
    QCOMPARE(m_prompter.texts(), QStringList{u"数据还原完成,请您重新登录"_s});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Information);
    // Restarted, then ended: the new instance waits for this one's home-folder lock.
    QCOMPARE(m_steps, (QStringList{u"restart"_s, u"end"_s}));
    // The program's shared connection is open again and holds the backed-up rows, as does a
    // reopened test connection.
    QVERIFY(m_win->services().ADOConnection1.isOpen());
    QCOMPARE(everything(m_win->services().ADOConnection1), backedUp);
    QCOMPARE(everything(reopened()), backedUp);
    QCOMPARE(m_win->services().IniIo1.ReadString(Settings::Info::Section, Settings::Info::Name), u"老北京饭庄"_s);
    // On the file engine the replaced database file is kept, named with the fixed clock's time.
    if (!server())
        QVERIFY(QFileInfo::exists(m_win->home().databaseFolder() + u"/food-还原前-20260506093000.db"_s));
}

void TestRestoreWindow::aCancelledDialogChangesNothing()
{
    const QStringList backedUp = backUpAndChange();
    Q_UNUSED(backedUp);
    const QStringList rows = everything(reopened());
    const QByteArray settings = m_win->home().settingsBytes();
    // An empty answer is the user cancelling the file dialog.
    m_prompter.answerOpenFile(QString());
    restore();
    QCOMPARE(m_prompter.openFolders(), QStringList{backupFolder()});
    QCOMPARE(m_prompter.texts(), QStringList());
    QVERIFY(m_steps.isEmpty());
    QVERIFY(m_win->services().ADOConnection1.isOpen());
    QCOMPARE(everything(m_win->services().ADOConnection1), rows);
    QCOMPARE(m_win->home().settingsBytes(), settings);
}

void TestRestoreWindow::theRightIsReadWhenTheCommandRuns()
{
    backUpAndChange();
    // Taken away at another workstation after this operator logged in.
    reopened().write(u"update 管理员设置 set 数据还原 = ? where 姓名 = ?"_s, {false, u"经理"_s});
    m_prompter.answerOpenFile(backupPath());
    restore();
    QCOMPARE(m_prompter.texts(), QStringList{u"您没有数据还原的权限！"_s});
    // The refusal comes before any file dialog opens.
    QCOMPARE(m_prompter.openFolders(), QStringList());
    QVERIFY(m_steps.isEmpty());
    // Still two dishes: the data as backUpAndChange left it.
    QCOMPARE(reopened().scalar(u"select count(*) from 菜品"_s).toInt(), 2);
}

void TestRestoreWindow::aRefusalIsShownAndTheProgramGoesOn()
{
    backUpAndChange();
    // A text file in the backup folder, picked in place of a backup, must be refused before
    // anything changes.
    const QString text = backupFolder() + u"/说明.txt"_s;
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(u"备份说明\n"_s.toUtf8());
    f.close();
    const QByteArray settings = m_win->home().settingsBytes();
    m_prompter.answerOpenFile(text);
    restore();
    QCOMPARE(m_prompter.messages().size(), 1);
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Error);
    QCOMPARE(m_prompter.lastText(),
             u"数据还原失败！\n所选文件不是数据库备份文件，不能用它还原。\n原有数据没有改变。"_s);
    QVERIFY(m_steps.isEmpty());
    // Every window goes on working on the connection as it was.
    QCOMPARE(m_win->services().ADOConnection1.scalar(u"select count(*) from 菜品"_s).toInt(), 2);
    QCOMPARE(m_win->home().settingsBytes(), settings);
}

void TestRestoreWindow::lookOfTheProgressWindow()
{
    // The macro defines `folder`, where the progress window image is saved.
    LUNET_SCREENSHOT_FOLDER(folder);
    QDir().mkpath(folder);
    backUpAndChange();
    m_prompter.answerOpenFile(backupPath());
    SettingsLock lock(m_win->home().settingsPath());
    bool seen = false;
    WindowTesting::onModal(
        this,
        [&](QWidget *w) {
            const struct Release {
                SettingsLock &lock;
                ~Release() { lock.release(); }
            } release{lock};
            // The lock is still held while this grab runs, so the image shows the window as the
            // restore waits.
            QVERIFY(w->grab().save(folder + u"/restore-progress.png"_s));
        },
        &seen);
    restore();
    QVERIFY(seen);
}

void TestRestoreWindow::cancelKillsAWaitingPgRestoreAndChangesNothing()
{
    if (!server())
        QSKIP("pg_restore serves the server database only");
    backUpAndChange();
    const QStringList rows = everything(reopened());
    const QByteArray settings = m_win->home().settingsBytes();
    // The real pg_restore matching the server's major version, which the script calls for listing.
    const QString real = PostgresTools::find(u"pg_restore"_s, PostgresTools::serverMajor(m_win->db()),
                                             PostgresTools::defaultSearch(u"pg_restore"_s, {}))
                             .program;
    QVERIFY(!real.isEmpty());
    // Closes the test's own session, which would otherwise count as another workstation's on the
    // server.
    m_win->db().close();
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString standIn = waitingPgRestore(scratch.path(), real);
    QVERIFY(!standIn.isEmpty());
    // Points the restore at the script. The Unset guard clears the variable when the test returns,
    // whatever the outcome.
    qputenv("HOTEL_PG_RESTORE", QFile::encodeName(standIn));
    const struct Unset {
        ~Unset() { qunsetenv("HOTEL_PG_RESTORE"); }
    } unset;
    m_prompter.answerOpenFile(backupPath());
    qint64 standInPid = 0;
    QStringList building;
    bool seen = false;
    WindowTesting::onModal(
        this,
        [&](QWidget *w) {
            // Waits up to 30 s for the script's "ready" file, which means the restore is loading
            // rows and is blocked in the script.
            QVERIFY(QTest::qWaitFor([&] { return QFile::exists(scratch.filePath(u"ready"_s)); }, 30000));
            standInPid = bytesOf(scratch.filePath(u"pid"_s)).trimmed().toLongLong();
            // The rows were to go into a database of the restore's own.
            building = serverDatabases(u"_restore_"_s);
            QPushButton *cancel = w->findChild<QPushButton *>(u"CancelButton"_s);
            QVERIFY(cancel);
            QTest::mouseClick(cancel, Qt::LeftButton);
        },
        &seen);
    restore();
    QVERIFY(seen);
    QVERIFY(standInPid > 0);
    // No "release" file was written, so the script can only have ended by being killed. kill with
    // signal 0 failing shows the process is gone.
    QVERIFY(!QFile::exists(scratch.filePath(u"release"_s)));
    QVERIFY(::kill(pid_t(standInPid), 0) != 0);
    // Exactly one restore database existed while the script waited.
    QCOMPARE(building.size(), 1);
    QCOMPARE(m_prompter.texts(), QStringList{u"数据还原已取消，原有数据没有改变。"_s});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Information);
    QCOMPARE(m_prompter.messages().front().caption, u"数据还原"_s);
    QVERIFY(m_steps.isEmpty());
    // Nothing built is left, and the program goes on with its data as it was.
    QCOMPARE(serverDatabases(u"_restore_"_s), QStringList());
    // Neither the database being built nor a kept-aside copy of the live one is left.
    QCOMPARE(serverDatabases(u"_before_restore_"_s), QStringList());
    QVERIFY(m_win->services().ADOConnection1.isOpen());
    QCOMPARE(everything(m_win->services().ADOConnection1), rows);
    QCOMPARE(m_win->home().settingsBytes(), settings);
}

void TestRestoreWindow::aCancelOnceTheLiveDataChangesIsIgnored()
{
    const QStringList backedUp = backUpAndChange();
    m_prompter.answerOpenFile(backupPath());
    // The settings copy is taken last, after the data is back: the restore waits there.
    SettingsLock lock(m_win->home().settingsPath());
    QVERIFY(lock.held());
    QString textAfter;
    bool seen = false;
    WindowTesting::onModal(
        this,
        [&](QWidget *w) {
            const struct Release {
                SettingsLock &lock;
                ~Release() { lock.release(); }
            } release{lock};
            auto *progress = qobject_cast<TProgressWindow *>(w);
            QVERIFY(progress);
            QPushButton *cancel = progress->cancelButton();
            QVERIFY(cancel);
            // Waits up to 30 s for the restore to disable cancel once it starts changing live
            // data. The click that follows must change nothing.
            QTRY_VERIFY_WITH_TIMEOUT(!cancel->isEnabled(), 30000);
            QTest::mouseClick(cancel, Qt::LeftButton);
            textAfter = progress->text()->text();
        },
        &seen);
    restore();
    QVERIFY(seen);
    // The click left the progress text as it was, and the restore ran through to restart and end.
    QCOMPARE(textAfter, u"正在进行数据还原操作,请稍候......"_s);
    QCOMPARE(m_prompter.texts(), QStringList{u"数据还原完成,请您重新登录"_s});
    QCOMPARE(m_steps, (QStringList{u"restart"_s, u"end"_s}));
    QCOMPARE(everything(m_win->services().ADOConnection1), backedUp);
    QCOMPARE(m_win->services().IniIo1.ReadString(Settings::Info::Section, Settings::Info::Name), u"老北京饭庄"_s);
}

LUNET_DB_TEST_MAIN(TestRestoreWindow)
#include "tst_restorewindow.moc"
