#include "DbFixture.h"
#include "GuardedApplication.h"
#include "Secrets.h"
#include "TempHome.h"

#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;

// A start-up is timed to what the user waits for: with LUNET_STARTUP_TIMING=1 hotel and velmar, run
// as they are started, say which window they showed first once it is painted, and end.
class TestStartupTiming : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstWindowSaysItIsPaintedAndTheProgramEnds_data();
    void firstWindowSaysItIsPaintedAndTheProgramEnds();
    void aRestartIsTimedAsTheProgramStartsItselfAgain();
};

void TestStartupTiming::firstWindowSaysItIsPaintedAndTheProgramEnds_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("ready"); // a home with its database; else one whose database hotel never made
    QTest::addColumn<QString>("window");
    QTest::newRow("hotel on a ready home: the login") << QString::fromUtf8(HOTEL_PROGRAM) << true << u"Login"_s;
    QTest::newRow("velmar on a ready home: the clock-in window")
        << QString::fromUtf8(VELMAR_PROGRAM) << true << u"checkworkdlg"_s;
    // The reason comes first, in a message; the program still ends.
    QTest::newRow("velmar without its database: the message why")
        << QString::fromUtf8(VELMAR_PROGRAM) << false << u"QMessageBox"_s;
}

void TestStartupTiming::firstWindowSaysItIsPaintedAndTheProgramEnds()
{
    QFETCH(QString, program);
    QFETCH(bool, ready);
    QFETCH(QString, window);
    // The programs open the server database "food", which the tests leave alone.
    if (ready && TestEngine::current() == Engine::PostgreSQL)
        QSKIP("the programs open the server's database food, not a test's");
    TempHome home;
    std::unique_ptr<DbFixture> fx;
    if (ready) {
        fx = std::make_unique<DbFixture>(&home, DbFixture::WithSchema);
        home.writeSettings(fx->settingsText());
        fx->db().exec(u"insert into 管理员设置 (编号, 姓名, 密码) values ('0001', '王芳', ?)"_s,
                      {Secrets::hashPassword(u"1234"_s)});
        fx->db().exec(u"insert into 班次设置 (班次) values ('早班')"_s);
    } else {
        home.writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\nISFIRSTRUN=0\n"_s);
    }

    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(QString::fromLatin1(GuardedApplication::StartupTimingVariable), u"1"_s);
    p.setProcessEnvironment(environment);
    p.start(program, {u"--home"_s, home.path()});
    QVERIFY2(p.waitForFinished(60000), "the program did not end after its first window");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), u"first window painted: "_s + window + u'\n');
}

// With LUNET_STARTUP_TIMING=restart hotel starts itself again as a restart does and ends; the new process
// waits for the home, shows its own login and ends too. Its output goes where its parent's went.
void TestStartupTiming::aRestartIsTimedAsTheProgramStartsItselfAgain()
{
    if (TestEngine::current() == Engine::PostgreSQL)
        QSKIP("the programs open the server's database food, not a test's");
    TempHome home;
    DbFixture fx(&home, DbFixture::WithSchema);
    home.writeSettings(fx.settingsText());
    fx.db().exec(u"insert into 管理员设置 (编号, 姓名, 密码) values ('0001', '王芳', ?)"_s,
                 {Secrets::hashPassword(u"1234"_s)});

    const QString output = home.path() + u"/timing.out"_s;
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(QString::fromLatin1(GuardedApplication::StartupTimingVariable), u"restart"_s);
    p.setProcessEnvironment(environment);
    p.setStandardOutputFile(output);
    // Not a pipe: the restarted process outlives this QProcess and would die writing to a closed one.
    p.setStandardErrorFile(home.path() + u"/timing.err"_s);
    p.start(QString::fromUtf8(HOTEL_PROGRAM), {u"--home"_s, home.path()});
    QVERIFY2(p.waitForFinished(60000), "hotel did not end after its first window");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);

    const auto read = [&output] {
        QFile file(output);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QStringList said = read().split(u'\n');
    QVERIFY2(said.size() >= 2 && said.at(1).startsWith(u"restarted as "_s), qPrintable(read()));
    const QString pid = said.at(1).mid(13);
    QVERIFY(pid.toLongLong() > 0);
    // The restarted process is not this test's child: it has ended when its process is gone.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(u"/proc/"_s + pid), 60000);
    QCOMPARE(read(), u"first window painted: Login\nrestarted as "_s + pid + u"\nfirst window painted: Login\n"_s);
}

QTEST_MAIN(TestStartupTiming)
#include "tst_startuptiming.moc"
