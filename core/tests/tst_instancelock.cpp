#include "InstanceLock.h"
#include "ProgramRestart.h"
#include "ScriptedPrompter.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;

// One program per home folder: a second start is refused, a killed one leaves no lock behind, and a
// restart waits for the instance that started it. Other instances are real processes (lockprobe).
class TestInstanceLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void secondInstanceIsRefused();
    void endedOrKilledInstanceFreesTheHome_data();
    void endedOrKilledInstanceFreesTheHome();
    void secondLockInOneProcessIsRefused();
    void otherHomesAreIndependent();
    void restartWaitsForTheOldInstance();
    void restartArguments_data();
    void restartArguments();
    void lockFileThatCannotBeMadeIsShown();

private:
    // Starts a first instance on the home and waits until it holds the lock.
    bool startHolder(QProcess &p);
    QStringList notes() const;

    std::unique_ptr<TempHome> m_home;
    QString m_out;
};

void TestInstanceLock::init()
{
    m_home = std::make_unique<TempHome>();
    m_out = m_home->path() + u"/probe.out"_s;
}

void TestInstanceLock::cleanup()
{
    m_home.reset();
}

QStringList TestInstanceLock::notes() const
{
    QFile f(m_out);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

bool TestInstanceLock::startHolder(QProcess &p)
{
    p.start(QStringLiteral(LOCKPROBE), {m_home->path(), m_out});
    if (!p.waitForStarted())
        return false;
    return QTest::qWaitFor([this] { return notes() == QStringList{u"locked"_s}; }, 20000);
}

void TestInstanceLock::secondInstanceIsRefused()
{
    QProcess first;
    QVERIFY(startHolder(first));

    // A second process says so and ends.
    QProcess second;
    second.start(QStringLiteral(LOCKPROBE), {m_home->path(), m_out});
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitCode(), 3);
    QCOMPARE(notes(), (QStringList{u"locked"_s, u"refused "_s + SingleInstance::AlreadyRunningText}));

    // So does this one, through its prompter.
    InstanceLock lock(InstanceLock::pathFor(m_home->path(), u"hotel"_s));
    ScriptedPrompter prompter;
    QVERIFY(!SingleInstance::holdHomeFolder(lock, {u"hotel"_s}, prompter));
    QCOMPARE(prompter.texts(), QStringList{SingleInstance::AlreadyRunningText});
    QCOMPARE(prompter.messages().first().icon, Prompter::Icon::Warning);
    QCOMPARE(lock.state(), InstanceLock::State::HeldByOther);

    first.closeWriteChannel();
    QVERIFY(first.waitForFinished(20000));
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(lock.tryLock(), InstanceLock::State::Held);
}

void TestInstanceLock::endedOrKilledInstanceFreesTheHome_data()
{
    QTest::addColumn<bool>("kill");
    QTest::newRow("ended") << false;
    QTest::newRow("killed (kill -9)") << true;
}

void TestInstanceLock::endedOrKilledInstanceFreesTheHome()
{
    QFETCH(bool, kill);
    QProcess first;
    QVERIFY(startHolder(first));
    InstanceLock lock(InstanceLock::pathFor(m_home->path(), u"hotel"_s));
    QCOMPARE(lock.tryLock(), InstanceLock::State::HeldByOther);
    if (kill)
        first.kill();
    else
        first.closeWriteChannel();
    QVERIFY(first.waitForFinished(20000));
    // The lock file stays behind; the lock does not.
    QVERIFY(QFile::exists(lock.path()));
    ScriptedPrompter prompter;
    QVERIFY(SingleInstance::holdHomeFolder(lock, {u"hotel"_s}, prompter));
    QVERIFY(prompter.messages().isEmpty());
}

void TestInstanceLock::secondLockInOneProcessIsRefused()
{
    const QString path = InstanceLock::pathFor(m_home->path(), u"hotel"_s);
    InstanceLock a(path), b(path);
    QCOMPARE(a.tryLock(), InstanceLock::State::Held);
    QCOMPARE(a.tryLock(), InstanceLock::State::Held);
    QCOMPARE(b.tryLock(), InstanceLock::State::HeldByOther);
    a.unlock();
    QCOMPARE(a.state(), InstanceLock::State::Free);
    QCOMPARE(b.tryLock(), InstanceLock::State::Held);
}

void TestInstanceLock::otherHomesAreIndependent()
{
    TempHome other;
    InstanceLock a(InstanceLock::pathFor(m_home->path(), u"hotel"_s));
    InstanceLock b(InstanceLock::pathFor(other.path(), u"hotel"_s));
    InstanceLock c(InstanceLock::pathFor(m_home->path(), u"velmar"_s));
    QCOMPARE(a.tryLock(), InstanceLock::State::Held);
    QCOMPARE(b.tryLock(), InstanceLock::State::Held);
    QCOMPARE(c.tryLock(), InstanceLock::State::Held);
    QCOMPARE(QFileInfo(a.path()).absolutePath(), m_home->databaseFolder());
}

void TestInstanceLock::restartWaitsForTheOldInstance()
{
    // This process is the old instance: it holds the lock and restarts.
    InstanceLock lock(InstanceLock::pathFor(m_home->path(), u"hotel"_s));
    QCOMPARE(lock.tryLock(), InstanceLock::State::Held);
    QVERIFY(ProgramRestart::start(QStringLiteral(LOCKPROBE), {u"hotel"_s, m_home->path(), m_out}));
    // The new one found the lock taken and waits: neither locked nor refused while it is held.
    QTRY_COMPARE_WITH_TIMEOUT(notes(), QStringList{u"busy"_s}, 20000);
    QCOMPARE(notes(), QStringList{u"busy"_s});
    // The old instance ends; the new one goes on. It would wait for ever had it inherited the lock.
    lock.unlock();
    QTRY_COMPARE_WITH_TIMEOUT(notes(), (QStringList{u"busy"_s, u"locked"_s}), 20000);
}

void TestInstanceLock::restartArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QStringList>("next");
    QTest::newRow("bare") << QStringList{u"hotel"_s} << false << QStringList{u"--restarted"_s};
    QTest::newRow("home kept") << QStringList{u"hotel"_s, u"--home"_s, u"/srv/shop"_s} << false
                               << QStringList{u"--home"_s, u"/srv/shop"_s, u"--restarted"_s};
    QTest::newRow("restarted again, marked once") << QStringList{u"hotel"_s, u"--restarted"_s, u"--home=/srv/shop"_s}
                                                  << true << QStringList{u"--home=/srv/shop"_s, u"--restarted"_s};
    QTest::newRow("the program's own name is no mark")
        << QStringList{u"--restarted"_s} << false << QStringList{u"--restarted"_s};
}

void TestInstanceLock::restartArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, restart);
    QFETCH(QStringList, next);
    QCOMPARE(ProgramRestart::isRestart(arguments), restart);
    QCOMPARE(ProgramRestart::argumentsFor(arguments), next);
}

void TestInstanceLock::lockFileThatCannotBeMadeIsShown()
{
    // database/ is a file here: no lock file can be made under it.
    QVERIFY(QDir(m_home->databaseFolder()).removeRecursively());
    QFile blocker(m_home->databaseFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    InstanceLock lock(InstanceLock::pathFor(m_home->path(), u"hotel"_s));
    ScriptedPrompter prompter;
    QVERIFY(!SingleInstance::holdHomeFolder(lock, {u"hotel"_s}, prompter));
    QCOMPARE(lock.state(), InstanceLock::State::Failed);
    QCOMPARE(prompter.messages().size(), 1);
    QCOMPARE(prompter.messages().first().icon, Prompter::Icon::Error);
    QVERIFY(prompter.lastText().startsWith(u"无法锁定主文件夹"_s));
}

QTEST_GUILESS_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"
