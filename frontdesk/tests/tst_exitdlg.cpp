/*
 * Drives the exit dialog Texitdlg through its four buttons, their Alt shortcuts and Esc, on a
 * WindowFixture home with a fake clock and a scripted prompter. Most tests swap the dialog's
 * Effects for lambdas that append "backup …", "restart" or "quit" to m_effects, so the order of
 * what the dialog set off can be compared. Others keep programEffects' real backup and check the
 * files it leaves in the home's backup folder. SettingsLock holds the settings file's lock so that
 * the progress window stays up while a modal handler inspects or cancels it. init gives each test
 * a fresh fixture with no backup folder, and cleanup drops it and clears the prompter.
 */
#include "FakeClock.h"
#include "IniIo.h"
#include "InstanceLock.h"
#include "ProgramRestart.h"
#include "ProgressWindow.h"
#include "Texitdlg.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// Returns only the permission bits (mode & 0777), for example 0700 for a folder only its owner may
// enter, or -1 when stat fails, so a missing path never equals a real mode.
int modeOf(const QString &path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// A missing or unreadable file yields an empty array, which is why the first backup's bytes are
// checked to be non-empty before they are compared later.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The settings writers' lock, held as another program's write would hold it: the backup's settings
// copy waits for it, so the progress window stays until the test lets it go.
class SettingsLock {
public:
    // O_CREAT makes the ".lock" file beside the settings if it is absent. LOCK_EX blocks until the
    // lock is free, so building one while another holder has it would hang the test. If open
    // fails, m_fd stays negative, held() is false and no lock is taken.
    explicit SettingsLock(const QString &settingsPath)
        : m_fd(::open(QFile::encodeName(settingsPath + u".lock"_s).constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644))
    {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~SettingsLock() { release(); }
    bool held() const { return m_fd >= 0; }
    // Closing the descriptor drops the flock. m_fd becomes -1, so the destructor after an explicit
    // release closes nothing a second time.
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    // Negative whenever no descriptor is open.
    int m_fd;
};
} // namespace

// The exit dialog's four ways out, with its effects recorded, with the real backup and with a
// restart that a second instance sees through the home folder's lock.
class TestExitdlg : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void fourChoicesInTheirGroup();
    void waysOut_data();
    void waysOut();
    void theBackupIsWrittenAndTheProgramEnds();
    void aFailedBackupKeepsTheProgramAndTheDaysFirstBackup();
    void aBackupFolderThatCannotBeMadeKeepsTheProgram();
    void aCancelledBackupKeepsTheProgram();
    void theRestartedInstanceWaitsForThisOne();
    void lookOfTheWindow();

private:
    // Records what the dialog set off, in order; the backup answers `backupOutcome`.
    Texitdlg::Effects recording()
    {
        // backUp records the file names of both copies, so a row can check which names the dialog
        // chose, and answers m_backupOutcome. restart answers m_restartStarts, so a row can make
        // the new instance fail to start.
        Texitdlg::Effects e;
        e.backUp = [this](const DatabaseBackup &backup, QWidget *, bool *) {
            m_effects << u"backup "_s + QFileInfo(backup.databaseCopy()).fileName() + u' '
                    + QFileInfo(backup.settingsCopy()).fileName();
            return m_backupOutcome;
        };
        e.restart = [this] {
            m_effects << u"restart"_s;
            return m_restartStarts;
        };
        e.quit = [this] { m_effects << u"quit"_s; };
        return e;
    }
    // The program's backup with the quit recorded.
    Texitdlg::Effects realBackup()
    {
        // Starts from the program's own effects, so backUp makes the real copies. restart is
        // replaced so that it starts nothing and answers false, and quit only records.
        Texitdlg::Effects e = Texitdlg::programEffects();
        e.restart = [this] {
            m_effects << u"restart"_s;
            return false;
        };
        e.quit = [this] { m_effects << u"quit"_s; };
        return e;
    }
    QString backupFolder() const { return m_win->home().path() + u"/backup"_s; }
    QString backupFile() const { return backupFolder() + u"/2026-05-05备份文件"_s; }
    QString settingsCopy() const { return backupFolder() + u"/2026-05-05备份文件.collocate"_s; }

    std::unique_ptr<WindowFixture> m_win;
    ScriptedPrompter m_prompter;
    FakeClock m_clock{QDateTime(QDate(2026, 5, 5), QTime(23, 40))};
    QStringList m_effects;
    // {true, {}} is a success with no text. A failing row sets {false, text}, and that text is
    // shown after the failure heading.
    DatabaseBackup::Outcome m_backupOutcome{true, {}};
    bool m_restartStarts = true;
};

void TestExitdlg::init()
{
    m_win = std::make_unique<WindowFixture>();
    // The home before its first backup.
    QVERIFY(QDir(backupFolder()).removeRecursively());
    QVERIFY(m_win->start(m_prompter, QString(), m_clock));
    // A data row may have changed these, so every test starts with no effects, a backup that
    // succeeds and a restart that starts.
    m_effects.clear();
    m_backupOutcome = {true, {}};
    m_restartStarts = true;
}

void TestExitdlg::cleanup()
{
    // init builds a new fixture for each test, so the old one goes here, along with the texts the
    // prompter recorded.
    m_win.reset();
    m_prompter.clear();
}

void TestExitdlg::fourChoicesInTheirGroup()
{
    QWidget owner;
    Texitdlg d(m_win->context(), recording(), &owner);
    QCOMPARE(d.windowTitle(), u"退出对话"_s);
    QVERIFY(d.isModal());
    QCOMPARE(d.parentWidget(), &owner);
    QCOMPARE(d.GroupBox1->title(), u"选择"_s);
    QStringList captions;
    // The expected list follows the order findChildren yields. The comparison therefore also
    // checks that the group holds exactly these four push buttons and no others.
    for (QPushButton *b : d.GroupBox1->findChildren<QPushButton *>())
        captions << b->text();
    QCOMPARE(captions, (QStringList{u"备份退出(&S)"_s, u"切换用户(&T)"_s, u"直接退出(&Q)"_s, u"取消返回(&C)"_s}));
    // Building the dialog must set nothing off.
    QCOMPARE(m_effects, QStringList());
}

void TestExitdlg::waysOut_data()
{
    QTest::addColumn<QString>("button"); // clicked, unless a key is given
    QTest::addColumn<QKeySequence>("key"); // pressed on the dialog
    QTest::addColumn<bool>("backupOk");
    QTest::addColumn<bool>("restartStarts");
    QTest::addColumn<QStringList>("effects");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("stillOpen");
    const QString backup = u"backup 2026-05-05备份文件 2026-05-05备份文件.collocate"_s;
    const QStringList none;
    // Each row gives a button's object name, or an empty name with a key. It also gives the
    // backup's and the restart's answers, the expected effects in order, the prompter's texts, and
    // whether the dialog is still shown.
    QTest::newRow("备份退出") << u"BitBtn1"_s << QKeySequence() << true << true << QStringList{backup, u"quit"_s}
                              << none << false;
    QTest::newRow("备份退出 by its key") << QString() << QKeySequence(u"Alt+S"_s) << true << true
                                         << QStringList{backup, u"quit"_s} << none << false;
    // With a failing backup, the backup is recorded but quit never is. The error is the heading
    // plus the outcome's text, and the dialog stays open for another choice.
    QTest::newRow("备份退出 failed") << u"BitBtn1"_s << QKeySequence() << false << true << QStringList{backup}
                                     << QStringList{u"数据备份失败！\n磁盘已满"_s} << true;
    QTest::newRow("切换用户") << u"BitBtn2"_s << QKeySequence() << true << true << QStringList{u"restart"_s, u"quit"_s}
                              << none << false;
    QTest::newRow("切换用户 by its key") << QString() << QKeySequence(u"Alt+T"_s) << true << true
                                         << QStringList{u"restart"_s, u"quit"_s} << none << false;
    // When restart answers false, nothing quits, RestartFailedText is shown and the dialog stays
    // open.
    QTest::newRow("切换用户 without a new instance")
        << u"BitBtn2"_s << QKeySequence() << true << false << QStringList{u"restart"_s}
        << QStringList{Texitdlg::RestartFailedText} << true;
    QTest::newRow("直接退出") << u"BitBtn3"_s << QKeySequence() << true << true << QStringList{u"quit"_s} << none
                              << false;
    QTest::newRow("直接退出 by its key") << QString() << QKeySequence(u"Alt+Q"_s) << true << true
                                         << QStringList{u"quit"_s} << none << false;
    // Going back records nothing, yet the dialog still closes.
    QTest::newRow("取消返回") << u"BitBtn4"_s << QKeySequence() << true << true << none << none << false;
    QTest::newRow("取消返回 by its key") << QString() << QKeySequence(u"Alt+C"_s) << true << true << none << none
                                         << false;
    QTest::newRow("Esc") << QString() << QKeySequence(Qt::Key_Escape) << true << true << none << none << false;
}

void TestExitdlg::waysOut()
{
    QFETCH(QString, button);
    QFETCH(QKeySequence, key);
    QFETCH(bool, backupOk);
    QFETCH(bool, restartStarts);
    QFETCH(QStringList, effects);
    QFETCH(QStringList, texts);
    QFETCH(bool, stillOpen);
    m_backupOutcome = backupOk ? DatabaseBackup::Outcome{true, {}} : DatabaseBackup::Outcome{false, u"磁盘已满"_s};
    m_restartStarts = restartStarts;
    // Kept so the end of the test can show that no way out rewrites the settings file.
    const QByteArray settings = m_win->home().settingsBytes();
    Texitdlg d(m_win->context(), recording());
    WindowTesting::showAndWait(&d);
    if (!button.isEmpty())
        QTest::mouseClick(d.findChild<QPushButton *>(button), Qt::LeftButton);
    else
        QTest::keyClick(&d, key[0].key(), key[0].keyboardModifiers());
    // A button's letter clicks it a moment later, as it shows itself pressed.
    QTRY_COMPARE(d.isVisible(), stillOpen);
    QCOMPARE(m_effects, effects);
    QCOMPARE(m_prompter.texts(), texts);
    // Every message shown must be an error. Rows with no texts skip the loop.
    for (const Prompter::Message &m : m_prompter.messages())
        QCOMPARE(m.icon, Prompter::Icon::Error);
    QCOMPARE(d.isVisible(), stillOpen);
    // Only a finished way out accepts the dialog; going back changes nothing.
    if (!stillOpen)
        QCOMPARE(d.result(), effects.contains(u"quit"_s) ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(m_win->home().settingsBytes(), settings);
}

void TestExitdlg::theBackupIsWrittenAndTheProgramEnds()
{
    // A known row in the live database, so the copy can be shown to hold it.
    m_win->db().exec(u"insert into 菜品 (菜品编号, 菜品全名, 大类, 单价) values ('000001', '宫保鸡丁', '热菜', 28)"_s);
    const QByteArray settings = m_win->home().settingsBytes();
    Texitdlg d(m_win->context(), realBackup());
    WindowTesting::showAndWait(&d);
    // Taken after the dialog is shown and before the click, so that the backup's settings copy
    // waits and the progress window stays modal long enough for the handler.
    SettingsLock lock(m_win->home().settingsPath());
    QVERIFY(lock.held());
    bool seen = false;
    // seen is checked after the click to show that the handler ran on the modal window the click
    // opened.
    WindowTesting::onModal(
        this,
        [&](QWidget *w) {
            // Frees the lock when the handler returns, even when a failed QVERIFY or QCOMPARE
            // returns early, so the backup goes on instead of waiting for good.
            const struct Release {
                SettingsLock &lock;
                ~Release() { lock.release(); }
            } release{lock};
            auto *progress = qobject_cast<TProgressWindow *>(w);
            QVERIFY(progress);
            QCOMPARE(progress->text()->text(), u"正在进行数据备份操作,请稍候......"_s);
            // The program has not ended while the backup runs, and no copy is in place yet.
            QCOMPARE(m_effects, QStringList());
            QVERIFY(!QFileInfo::exists(backupFile()));
        },
        &seen);
    // The click's handling runs the backup to its end before returning, so the results can be
    // checked straight after it.
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList());
    QCOMPARE(m_effects, QStringList{u"quit"_s});
    QVERIFY(!d.isVisible());
    QVERIFY(seen);
    // The backup folder is made so that only its owner may enter it.
    QCOMPARE(modeOf(backupFolder()), 0700);
    // Once withoutMark is applied, the settings copy equals the settings file as it was before the
    // click.
    QCOMPARE(DatabaseBackup::withoutMark(bytesOf(settingsCopy())), settings);
    // Nothing is left of the temporary files.
    QCOMPARE(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{u"2026-05-05备份文件"_s, u"2026-05-05备份文件.collocate"_s}));
    // A PostgreSQL backup is a dump file, so only its header is checked and it is not opened as
    // SQLite.
    if (m_win->fx().engine() == Engine::PostgreSQL) {
        QVERIFY(bytesOf(backupFile()).startsWith("PGDMP"));
        return;
    }
    // A database of its own holding what the live one held.
    {
        // The scope ends the query and the connection before removeDatabase, which Qt warns about
        // when a connection is still in use.
        QSqlDatabase copy = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"exitcopy"_s);
        copy.setDatabaseName(backupFile());
        // Read-only, so checking the copy cannot change it.
        copy.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        QVERIFY(copy.open());
        QSqlQuery q(u"select 菜品全名 from 菜品"_s, copy);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), u"宫保鸡丁"_s);
        QVERIFY(!q.next());
    }
    QSqlDatabase::removeDatabase(u"exitcopy"_s);
}

void TestExitdlg::aFailedBackupKeepsTheProgramAndTheDaysFirstBackup()
{
    // The first backup of the day succeeds and leaves the files that the failed try must not
    // touch.
    Texitdlg first(m_win->context(), realBackup());
    WindowTesting::showAndWait(&first);
    QTest::mouseClick(first.BitBtn1, Qt::LeftButton);
    QCOMPARE(m_effects, QStringList{u"quit"_s});
    const QByteArray firstBackup = bytesOf(backupFile());
    const QByteArray firstSettings = bytesOf(settingsCopy());
    QVERIFY(!firstBackup.isEmpty());

    // The program started again the same day; this time the settings file cannot be read.
    m_effects.clear();
    const QString settings = m_win->home().settingsPath();
    // With the settings file gone, reading it fails with TIniIo::MissingFileText, and that text
    // follows the failure heading.
    QVERIFY(QFile::rename(settings, settings + u".away"_s));
    Texitdlg second(m_win->context(), realBackup());
    WindowTesting::showAndWait(&second);
    QTest::mouseClick(second.BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"数据备份失败！\n"_s + TIniIo::MissingFileText});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Error);
    QCOMPARE(m_effects, QStringList());
    QVERIFY(second.isVisible());
    // The failed try leaves the earlier copies byte for byte.
    QCOMPARE(bytesOf(backupFile()), firstBackup);
    QCOMPARE(bytesOf(settingsCopy()), firstSettings);

    // Once it can be read again, the next try replaces the day's backup.
    QVERIFY(QFile::rename(settings + u".away"_s, settings));
    // A changed value, so that the new settings copy can be told apart from the first.
    m_win->context().IniIo1().WriteString(u"TAVRO"_s, u"COMPUTERNAME"_s, u"前台二"_s);
    m_prompter.clear();
    QTest::mouseClick(second.BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList());
    QCOMPARE(m_effects, QStringList{u"quit"_s});
    QCOMPARE(DatabaseBackup::withoutMark(bytesOf(settingsCopy())), m_win->home().settingsBytes());
    QVERIFY(bytesOf(settingsCopy()) != firstSettings);
}

void TestExitdlg::aBackupFolderThatCannotBeMadeKeepsTheProgram()
{
    // backup is a file here.
    QFile blocker(backupFolder());
    // A plain file where the backup folder should be, so making the folder fails. The message is
    // expected to name that path with native separators.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Texitdlg d(m_win->context(), realBackup());
    WindowTesting::showAndWait(&d);
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    // Exactly one message is shown; there is no retry or second prompt.
    QCOMPARE(m_prompter.messages().size(), 1);
    QVERIFY2(m_prompter.lastText().startsWith(u"数据备份失败！\n"_s), qPrintable(m_prompter.lastText()));
    QVERIFY2(m_prompter.lastText().contains(QDir::toNativeSeparators(backupFolder())),
             qPrintable(m_prompter.lastText()));
    QCOMPARE(m_effects, QStringList());
    QVERIFY(d.isVisible());
    // The cashier may still leave without the backup.
    QTest::mouseClick(d.BitBtn3, Qt::LeftButton);
    QCOMPARE(m_effects, QStringList{u"quit"_s});
}

void TestExitdlg::aCancelledBackupKeepsTheProgram()
{
    Texitdlg d(m_win->context(), realBackup());
    WindowTesting::showAndWait(&d);
    // The backup waits for another program's settings write: the cashier gives up on it.
    SettingsLock lock(m_win->home().settingsPath());
    QVERIFY(lock.held());
    bool seen = false;
    WindowTesting::onModal(
        this,
        [&](QWidget *w) {
            auto *progress = qobject_cast<TProgressWindow *>(w);
            QVERIFY(progress);
            QVERIFY(progress->cancelButton());
            // Cancels while the backup is still waiting for the settings lock.
            QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
        },
        &seen);
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    // The click has returned while the lock is still held, so the cancel ended the backup without
    // it taking the lock.
    lock.release();
    QVERIFY(seen);
    QCOMPARE(m_prompter.texts(), QStringList{u"数据备份已取消。"_s});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Information);
    // No backup, so the program stays, and nothing of one is left.
    QCOMPARE(m_effects, QStringList());
    QVERIFY(d.isVisible());
    // Hidden files are listed too, so any temporary copy left behind would show up. A folder that
    // was never made also lists nothing.
    QCOMPARE(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestExitdlg::theRestartedInstanceWaitsForThisOne()
{
    // This process is the running program: it holds the home folder, and the new instance is a
    // program of its own (lockprobe) noting what it found.
    const QString home = m_win->home().path();
    const QString notes = home + u"/probe.out"_s;
    const auto noted = [&notes] { return QString::fromUtf8(bytesOf(notes)).split(u'\n', Qt::SkipEmptyParts); };
    // The lock for "hotel" in this home; Held means this process now owns it, as the running
    // program would.
    InstanceLock lock(InstanceLock::pathFor(home, u"hotel"_s));
    QCOMPARE(lock.tryLock(), InstanceLock::State::Held);
    Texitdlg::Effects effects = Texitdlg::programEffects();
    // The new instance is given the name, the home and the path where it writes its notes.
    effects.restart = [&] { return ProgramRestart::start(QStringLiteral(LOCKPROBE), {u"hotel"_s, home, notes}); };
    bool quit = false;
    effects.quit = [&quit] { quit = true; };
    Texitdlg d(m_win->context(), effects);
    WindowTesting::showAndWait(&d);
    QTest::mouseClick(d.BitBtn2, Qt::LeftButton);
    // quit is set before the click returns, with no error shown.
    QVERIFY(quit);
    QVERIFY(!d.isVisible());
    QCOMPARE(m_prompter.texts(), QStringList());
    // Until this instance has ended, the new one neither runs nor gives up.
    QTRY_COMPARE_WITH_TIMEOUT(noted(), QStringList{u"busy"_s}, 20000);
    QCOMPARE(noted(), QStringList{u"busy"_s});
    lock.unlock();
    QTRY_COMPARE_WITH_TIMEOUT(noted(), (QStringList{u"busy"_s, u"locked"_s}), 20000);
}

void TestExitdlg::lookOfTheWindow()
{
    LUNET_SCREENSHOT_FOLDER(folder);
    QDir().mkpath(folder);
    QWidget owner;
    // A shown parent of fixed size, so the dialog is placed over a known window.
    owner.resize(1024, 700);
    owner.show();
    Texitdlg d(m_win->context(), recording(), &owner);
    WindowTesting::showAndWait(&d);
    // grab renders the dialog alone into the saved picture.
    QVERIFY(d.grab().save(folder + u"/exitdlg.png"_s));
}

LUNET_DB_TEST_MAIN(TestExitdlg)
#include "tst_exitdlg.moc"
