/*
 * Tests run the data-backup menu command from start to finish against a fixture home, a scripted
 * prompter and a fixed clock. Each test registers the core menus, finds the backup entry and calls
 * its open with a stub host. A modal hook, set before backUp(), inspects or cancels the progress
 * window while the backup is held up. The hold comes from an exclusive flock on the settings lock
 * file or, on PostgreSQL, from a shell script run as pg_dump that waits until it is killed.
 * Afterwards the tests check the prompter's messages, the files in the backup folder and the saved
 * backup-folder setting.
 */
#include "BackupCommand.h"
#include "CoreMenus.h"
#include "FakeClock.h"
#include "MenuRegistry.h"
#include "ProgressWindow.h"
#include "SettingsKeys.h"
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
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// Minimal MenuHost: it hands out the fixture's context and a plain widget as the parent window,
// and its other callbacks do nothing. m_context must outlive it, which cleanup() ensures by
// dropping the host first.
class Host : public MenuHost {
public:
    explicit Host(AppContext &c) : m_context(c) { }
    AppContext &context() override { return m_context; }
    QWidget &hostWindow() override { return window; }
    void rebuildBoard() override { }
    void shopNameChanged(const QString &) override { }
    void endProgram() override { }
    QWidget window;

private:
    AppContext &m_context;
};

// Returns an empty array when the file cannot be opened, so a missing pid file later parses as 0
// through toLongLong.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A pg_dump that notes its process and waits to be stopped (bounded, should the test fail first).
QString waitingPgDump(const QString &folder)
{
    const QByteArray at = QFile::encodeName(folder);
    const QString path = folder + u"/pg_dump"_s;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // The script writes its pid, then creates 'ready', then polls for 'release' at most 1200 times
    // at 0.05 s, about 60 s, before exiting with status 1.
    f.write("#!/bin/sh\necho $$ > '" + at + "/pid'\n: > '" + at + "/ready'\ni=0\nwhile [ ! -e '" + at
            + "/release' ] && [ $i -lt 1200 ]; do\n  sleep 0.05; i=$((i+1))\ndone\nexit 1\n");
    f.close();
    // Owner-only read, write and execute, so the backup can run the script.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Keeps only the permission bits, so a folder made with 0700 yields 0700 (448). Returns -1 when
// stat fails, e.g. on a missing path.
int modeOf(const QString &path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// The settings writers' lock, held as another program's write would hold it.
class SettingsLock {
public:
    // Opens "<settings>.lock", creating it with 0644 if absent; read-only access is enough for
    // flock. LOCK_EX blocks until the lock is taken. held() only reports that the open succeeded.
    explicit SettingsLock(const QString &settingsPath)
        : m_fd(::open(QFile::encodeName(settingsPath + u".lock"_s).constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644))
    {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~SettingsLock() { release(); }
    bool held() const { return m_fd >= 0; }
    // Closing the descriptor drops the flock. Resetting to -1 makes the destructor's later call do
    // nothing.
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};
} // namespace

class TestBackupWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void theMenuBacksUpWhileTheProgressWindowShows();
    void aCancelledDialogWritesNothing();
    void theRightIsReadWhenTheCommandRuns();
    void aFailureIsShownAndTheFirstBackupStays();
    void theNextBackupProposesTheLastFolder();
    void lookOfTheProgressWindow();
    void cancelStopsTheBackupWhileItWaits();
    void cancelKillsAWaitingPgDump();
    void lookOfTheProgressWindowBeingCancelled();

private:
    // Presses "取消" in the progress window once the backup waits for another program's settings
    // write; notes what the window said.
    void cancelWhenModal(QString *textAfter, bool *seen)
    {
        // The lambda copies the two pointers, so their targets must outlive the modal. The button
        // must turn disabled at once on the click, and the text is read right after.
        WindowTesting::onModal(
            this,
            [=](QWidget *w) {
                auto *progress = qobject_cast<TProgressWindow *>(w);
                QVERIFY(progress);
                QPushButton *cancel = progress->findChild<QPushButton *>(u"CancelButton"_s);
                QVERIFY(cancel);
                QVERIFY(cancel->isEnabled());
                QTest::mouseClick(cancel, Qt::LeftButton);
                QVERIFY(!cancel->isEnabled());
                *textAfter = progress->text()->text();
            },
            seen);
    }
    // Nothing of a backup in its folder, hidden temporaries included.
    QStringList backupFiles() const
    {
        // Hidden and System are included so that dot-named temporaries also count as leftovers.
        return QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // Runs "数据备份" as the menu does.
    void backUp()
    {
        // A fresh registry on each call. The entry is found by name "N28" within "N27", and its
        // caption and required right are checked before open runs.
        MenuRegistry r;
        registerCoreMenus(r);
        const auto entries = r.in(u"N27"_s);
        const auto at
            = std::find_if(entries.begin(), entries.end(), [](const MenuEntry *e) { return e->name == u"N28"_s; });
        QVERIFY(at != entries.end());
        QCOMPARE((*at)->caption, u"数据备份"_s);
        QCOMPARE((*at)->right, u"数据备份"_s);
        QVERIFY((*at)->open);
        (*at)->open(*m_host);
    }
    QString backupFolder() const { return m_win->home().path() + u"/backup"_s; }
    // The name comes from the fake clock's day, so it is the same on every run. The settings copy
    // is that name plus ".collocate".
    QString proposed() const { return backupFolder() + u"/2026-05-05备份文件"_s; }
    QString settingsCopy() const { return backupFolder() + u"/2026-05-05备份文件.collocate"_s; }

    std::unique_ptr<WindowFixture> m_win;
    std::unique_ptr<Host> m_host;
    ScriptedPrompter m_prompter;
    // A fixed time keeps every proposed file name predictable.
    FakeClock m_clock{QDateTime(QDate(2026, 5, 5), QTime(22, 30))};
};

void TestBackupWindow::init()
{
    m_win = std::make_unique<WindowFixture>();
    // A home as the program finds it before its first backup.
    QVERIFY(QDir(backupFolder()).removeRecursively());
    QVERIFY(Operators::createFirstAdministrator(m_win->db(), u"经理"_s, u"1234"_s));
    // Starts the program with the scripted prompter and fixed clock, then logs in the
    // administrator created just above.
    QVERIFY(m_win->start(m_prompter, QString(), m_clock));
    QVERIFY(m_win->beginSession(u"经理"_s));
    m_host = std::make_unique<Host>(m_win->context());
}

void TestBackupWindow::cleanup()
{
    // Host holds a reference into the fixture's context, so it is destroyed first.
    m_host.reset();
    m_win.reset();
}

void TestBackupWindow::theMenuBacksUpWhileTheProgressWindowShows()
{
    m_prompter.answerSaveFile(proposed());
    const QByteArray settings = m_win->home().settingsBytes();
    // Another program's settings write is under way: the backup waits for it with the window painted.
    SettingsLock lock(m_win->home().settingsPath());
    QVERIFY(lock.held());
    bool seen = false;
    WindowTesting::onModal(
        this,
        [&](QWidget *w) {
            // However the checks end, the backup goes on.
            const struct Release {
                SettingsLock &lock;
                ~Release() { lock.release(); }
            } release{lock};
            auto *progress = qobject_cast<TProgressWindow *>(w);
            QVERIFY(progress);
            QVERIFY(progress->isVisible());
            QCOMPARE(progress->windowTitle(), u"数据备份"_s);
            QCOMPARE(progress->text()->text(), u"正在进行数据备份操作,请稍候......"_s);
            QCOMPARE(progress->size(), QSize(300, 180));
            QCOMPARE(progress->bar()->maximum(), 10000);
            QPushButton *cancel = progress->findChild<QPushButton *>(u"CancelButton"_s);
            QVERIFY(cancel);
            QCOMPARE(cancel->text(), u"取消"_s);
            QVERIFY(cancel->isVisible());
            QVERIFY(cancel->isEnabled());
            // Neither copy is in place yet: they are renamed there once both are whole.
            QVERIFY(!QFileInfo::exists(proposed()));
            QVERIFY(!QFileInfo::exists(settingsCopy()));
        },
        &seen);
    backUp();
    QVERIFY(seen);
    // Once backUp() returns, no modal is active and no progress window remains under the host
    // window.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_host->window.findChildren<TProgressWindow *>().isEmpty());
    QCOMPARE(m_prompter.proposedSavePaths(), QStringList{proposed()});
    QCOMPARE(m_prompter.texts(), QStringList());
    QVERIFY(QFileInfo(proposed()).size() > 0);
    QFile copy(settingsCopy());
    QVERIFY(copy.open(QIODevice::ReadOnly));
    // The copy is compared, after withoutMark, with the settings bytes captured before the backup.
    QCOMPARE(DatabaseBackup::withoutMark(copy.readAll()), settings);
    // Written after the copy, for the next backup's proposal.
    QCOMPARE(m_win->services().IniIo1.ReadString(Settings::Tavro::Section, Settings::Tavro::BackupDir), backupFolder());
    // The backup folder is expected to be owner-only.
    QCOMPARE(modeOf(backupFolder()), 0700);
}

void TestBackupWindow::aCancelledDialogWritesNothing()
{
    // An empty answer acts as a cancelled save dialog. The proposal is still made once, but no
    // file, not even a hidden one, may appear.
    m_prompter.answerSaveFile(QString());
    const QByteArray settings = m_win->home().settingsBytes();
    backUp();
    QCOMPARE(m_prompter.proposedSavePaths(), QStringList{proposed()});
    QCOMPARE(m_prompter.texts(), QStringList());
    QCOMPARE(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(m_win->home().settingsBytes(), settings);
}

void TestBackupWindow::theRightIsReadWhenTheCommandRuns()
{
    // Taken away at another workstation after this operator logged in.
    m_win->db().write(u"update 管理员设置 set 数据备份 = ? where 姓名 = ?"_s, {false, u"经理"_s});
    m_prompter.answerSaveFile(proposed());
    backUp();
    QCOMPARE(m_prompter.texts(), QStringList{u"您没有数据备份的权限！"_s});
    QCOMPARE(m_prompter.proposedSavePaths(), QStringList());
    QVERIFY(!QFileInfo::exists(proposed()));
}

void TestBackupWindow::aFailureIsShownAndTheFirstBackupStays()
{
    m_prompter.answerSaveFile(proposed());
    backUp();
    QCOMPARE(m_prompter.texts(), QStringList());
    QFile first(proposed());
    QVERIFY(first.open(QIODevice::ReadOnly));
    const QByteArray firstBytes = first.readAll();
    first.close();

    // The second backup of the day cannot take its settings copy.
    const QString settings = m_win->home().settingsPath();
    // With the settings file renamed away, the second backup fails. The test checks that it
    // reports an error icon and leaves the first backup's bytes unchanged.
    QVERIFY(QFile::rename(settings, settings + u".away"_s));
    m_prompter.clear();
    m_prompter.answerSaveFile(proposed());
    backUp();
    QCOMPARE(m_prompter.messages().size(), 1);
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Error);
    QCOMPARE(m_prompter.lastText(), u"数据备份失败！\n"_s + TIniIo::MissingFileText);
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(first.readAll(), firstBytes);

    // A folder no one may write to.
    QVERIFY(QFile::rename(settings + u".away"_s, settings));
    m_prompter.clear();
    // The proposed path is replaced with one in /proc, where no file can be created. The message
    // must start with the failure text naming that folder.
    m_prompter.answerSaveFile(u"/proc/2026-05-05备份文件"_s);
    backUp();
    QVERIFY2(m_prompter.lastText().startsWith(u"数据备份失败！\n无法在/proc中写入文件"_s),
             qPrintable(m_prompter.lastText()));
}

void TestBackupWindow::theNextBackupProposesTheLastFolder()
{
    // Removed at scope end, after both backups have run.
    QTemporaryDir elsewhere;
    const QString chosen = elsewhere.path() + u"/周二"_s;
    m_prompter.answerSaveFile(chosen);
    backUp();
    QCOMPARE(m_prompter.texts(), QStringList());
    QVERIFY(QFileInfo::exists(chosen));
    QVERIFY(QFileInfo::exists(elsewhere.path() + u"/周二.collocate"_s));
    QCOMPARE(m_win->services().IniIo1.ReadString(Settings::Tavro::Section, Settings::Tavro::BackupDir),
             elsewhere.path());

    m_prompter.clear();
    // The second proposal uses the folder saved by the first backup with the default day name.
    m_prompter.answerSaveFile(QString());
    backUp();
    QCOMPARE(m_prompter.proposedSavePaths(), QStringList{elsewhere.path() + u"/2026-05-05备份文件"_s});
}

void TestBackupWindow::lookOfTheProgressWindow()
{
    // The macro declares folder, where the screenshot is saved.
    LUNET_SCREENSHOT_FOLDER(folder);
    QDir().mkpath(folder);
    m_prompter.answerSaveFile(proposed());
    SettingsLock lock(m_win->home().settingsPath());
    bool seen = false;
    WindowTesting::onModal(
        this,
        [&](QWidget *w) {
            const struct Release {
                SettingsLock &lock;
                ~Release() { lock.release(); }
            } release{lock};
            QVERIFY(w->grab().save(folder + u"/backup-progress.png"_s));
        },
        &seen);
    backUp();
    QVERIFY(seen);
}

void TestBackupWindow::cancelStopsTheBackupWhileItWaits()
{
    m_prompter.answerSaveFile(proposed());
    // Another program's settings write holds the backup up after its database copy.
    SettingsLock lock(m_win->home().settingsPath());
    QVERIFY(lock.held());
    QString textAfter;
    bool seen = false;
    // The hook is set before backUp(). The cancel ends the backup while the lock is still held, so
    // the lock is released only after backUp() returns.
    cancelWhenModal(&textAfter, &seen);
    backUp();
    lock.release();
    QVERIFY(seen);
    QCOMPARE(textAfter, u"正在取消操作,请稍候......"_s);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(m_prompter.texts(), QStringList{u"数据备份已取消。"_s});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Information);
    QCOMPARE(m_prompter.messages().front().caption, u"数据备份"_s);
    // Neither copy nor any temporary of them is left, and the next backup still proposes the home's folder.
    QCOMPARE(backupFiles(), QStringList());
    // A cancelled backup must not record its folder, so the BackupDir key stays absent.
    QVERIFY(!m_win->services().IniIo1.ReadSection(Settings::Tavro::Section).contains(Settings::Tavro::BackupDir));
}

void TestBackupWindow::cancelKillsAWaitingPgDump()
{
    // The script route only matters when the fixture runs on PostgreSQL.
    if (m_win->fx().engine() != Engine::PostgreSQL)
        QSKIP("pg_dump serves the server database only");
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString standIn = waitingPgDump(scratch.path());
    QVERIFY(!standIn.isEmpty());
    // The variable is set so the backup runs the script written above. Unset's destructor clears
    // it on every exit from the test.
    qputenv("HOTEL_PG_DUMP", QFile::encodeName(standIn));
    const struct Unset {
        ~Unset() { qunsetenv("HOTEL_PG_DUMP"); }
    } unset;
    m_prompter.answerSaveFile(proposed());
    qint64 standInPid = 0;
    bool seen = false;
    WindowTesting::onModal(
        this,
        [&](QWidget *w) {
            // Waits up to 30 s for 'ready'. The script writes 'pid' before 'ready', so the pid is
            // complete when read.
            QVERIFY(QTest::qWaitFor([&] { return QFile::exists(scratch.filePath(u"ready"_s)); }, 30000));
            standInPid = bytesOf(scratch.filePath(u"pid"_s)).trimmed().toLongLong();
            QPushButton *cancel = w->findChild<QPushButton *>(u"CancelButton"_s);
            QVERIFY(cancel);
            QTest::mouseClick(cancel, Qt::LeftButton);
        },
        &seen);
    backUp();
    QVERIFY(seen);
    QVERIFY(standInPid > 0);
    // Stopped, not let go: it would have waited a minute.
    QVERIFY(!QFile::exists(scratch.filePath(u"release"_s)));
    // Signal 0 only checks that the process exists; a nonzero result means it is gone.
    QVERIFY(::kill(pid_t(standInPid), 0) != 0);
    QCOMPARE(m_prompter.texts(), QStringList{u"数据备份已取消。"_s});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Information);
    QCOMPARE(backupFiles(), QStringList());
}

void TestBackupWindow::lookOfTheProgressWindowBeingCancelled()
{
    LUNET_SCREENSHOT_FOLDER(folder);
    QDir().mkpath(folder);
    m_prompter.answerSaveFile(proposed());
    // No Release here: the lock stays held until the test ends, and it is the click below that
    // ends the wait.
    SettingsLock lock(m_win->home().settingsPath());
    bool seen = false;
    WindowTesting::onModal(
        this,
        [&](QWidget *w) {
            auto *progress = qobject_cast<TProgressWindow *>(w);
            QVERIFY(progress);
            // The window stays until this returns: it shows the cancel under way.
            QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
            QVERIFY(w->grab().save(folder + u"/backup-progress-cancelling.png"_s));
        },
        &seen);
    backUp();
    QVERIFY(seen);
}

LUNET_DB_TEST_MAIN(TestBackupWindow)
#include "tst_backupwindow.moc"
