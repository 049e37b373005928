/*
 * Tests the cash-shift rules of the front desk: opening a shift at login, handover, settlement,
 * switching the feature on and off, and whether the program may exit. Each test drives the Shifts
 * functions through a Context that bundles the database, TBast, the settings file, the fake clock
 * and the cashier name. It then reads back the shift rows, the settlement rows, the bills and the
 * TAVRO settings keys. Fault and race helpers rerun a command with a failure or a second writer at
 * each database statement. Saved settings bytes stand in for a crash between the database write
 * and the settings write.
 */
#include "Bast.h"
#include "DbFixture.h"
#include "Errors.h"
#include "FakeClock.h"
#include "FaultInjection.h"
#include "IniIo.h"
#include "Race.h"
#include "ScriptedPrompter.h"
#include "Shifts.h"
#include "TempHome.h"
#include "Workstation.h"

#include <QSqlRecord>

#include <QtTest>

using namespace Qt::StringLiterals;

// The shift state machine: handover, settlement, the feature switch and the close rule, and what a
// crash between the database and the settings file leaves for the next login.
class TestShifts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void figuresOfAShift_data();
    void figuresOfAShift();
    void stateMachine_data();
    void stateMachine();
    void settlementStoresItsRow();
    void settlementWithoutAnOpenShift();
    void switchOffSettlesAndKeepsOtherOpenShifts();
    void switchOnStartsACashPeriod_data();
    void switchOnStartsACashPeriod();
    void negativeStartCashIsRefusedByTheCommand();
    void closeRule_data();
    void closeRule();
    void leftOpenShiftIsTakenOver();
    void newPeriodClosesTheLeftOpenShiftWithItsFigures();
    void numbersPastTheBillsAfterACleanUp();
    void failureAtAnyStatement_data();
    void failureAtAnyStatement();
    void crashBeforeTheSettings_data();
    void crashBeforeTheSettings();
    void twoWorkstationsSettleAtOnce();
    void withdrawalWhileHandingOver();
    void workstationNameReadOneWay();

private:
    // Builds a fresh Context on each call from the current fixture members. The cashier name keeps
    // its surrounding spaces, so tests can see where names are trimmed and where they are stored
    // as given.
    Shifts::Context context() { return {db(), *m_bast, *m_ini, m_clock, u" 老王 "_s}; }
    Database &db() { return m_fx->db(); }
    void bill(const QString &no, const QString &shift, const QString &paid)
    {
        db().exec(u"insert into 消费单 (单号, 实付金额, 当班编号) values (?, ?, ?)"_s, {no, paid, shift});
    }
    QString tavro(const QString &key) { return m_ini->ReadString(u"TAVRO"_s, key); }
    void setTavro(const QString &key, const QString &value) { m_ini->WriteString(u"TAVRO"_s, key, value); }
    // Runs the login steps with a prompt callback. For quit it answers Quit, and runLoginSteps
    // then returns false. Otherwise it confirms the typed amount into m_startCash and answers
    // Entered. The callback only runs when the start cash has to be asked for.
    bool login(Money typed = Money::fromYuan(0), bool quit = false)
    {
        auto c = context();
        return Shifts::runLoginSteps(c, m_startCash, [&] {
            if (quit)
                return Shifts::StartCash::Quit;
            Shifts::confirmStartCash(c, m_startCash, typed);
            return Shifts::StartCash::Entered;
        });
    }
    // Renders each shift row as one space-joined line: number, workstation, start cash, open or
    // closed, takings, bill count, closing balance, settled or -, and settler. Amounts are
    // formatted to two decimals so the expected lines compare as plain text.
    QStringList shifts()
    {
        QStringList out;
        for (const QSqlRecord &r :
             db().rows(u"select 编号, 客户机编号, 当班时钱箱初始金额, 是否交班, 当班营利额, 开单数, "
                       u"交班时钱箱余额, 是否结款, 结款人 from 交班表 order by 编号"_s)) {
            out << QStringList{r.value(0).toString(),
                               r.value(1).toString(),
                               Money::fromVariant(r.value(2)).format(u"0.00"_s),
                               r.value(3).toBool() ? u"closed"_s : u"open"_s,
                               Money::fromVariant(r.value(4)).format(u"0.00"_s),
                               r.value(5).toString(),
                               Money::fromVariant(r.value(6)).format(u"0.00"_s),
                               r.value(7).toBool() ? u"settled"_s : u"-"_s,
                               r.value(8).toString()}
                       .join(u' ');
        }
        return out;
    }
    // Renders each settlement row as serial, workstation, date, time, cashier, amount, settler and
    // shift number. The cashier is stored untrimmed, so it shows with its spaces.
    QStringList settlements()
    {
        QStringList out;
        for (const QSqlRecord &r :
             db().rows(u"select 序号, 当班收款机, 结款日期, 结款时间, 结款时当班收银员, 结款金额, 结款人, "
                       u"当班与交班编号 from 前台结款 order by 序号"_s))
            out << QStringList{r.value(0).toString(),
                               r.value(1).toString(),
                               r.value(2).toDate().toString(u"yyyy-MM-dd"_s),
                               r.value(3).toString(),
                               r.value(4).toString(),
                               Money::fromVariant(r.value(5)).format(u"0.00"_s),
                               r.value(6).toString(),
                               r.value(7).toString()}
                       .join(u' ');
        return out;
    }
    // Gathers the shift rows, the settlement rows, each bill's shift number and the raw settings
    // bytes into one text. A comparison of two snapshots therefore covers both the database and
    // the settings file.
    QString snapshot()
    {
        QStringList bills;
        for (const QSqlRecord &r : db().rows(u"select 单号, 当班编号 from 消费单 order by 单号"_s))
            bills << r.value(0).toString() + u'=' + r.value(1).toString();
        return (shifts() + settlements() + bills).join(u'\n') + u'\n' + QString::fromLatin1(m_home->settingsBytes());
    }
    // What must hold after every step of the machine.
    void checkInvariants()
    {
        // Only workstation 前台一 is counted, because every test here runs as that workstation.
        const int open
            = db().scalar(u"select count(*) from 交班表 where 客户机编号 = '前台一' and 是否交班 = ?"_s, {false})
                  .toInt();
        QVERIFY2(open <= 1, "two open shifts on one workstation");
        // Switching the feature off settles without a settlement row.
        const int settledWithoutRow = !m_ini->ReadBool(u"TAVRO"_s, u"OPENSHIFT"_s)
            ? 0
            : db().scalar(u"select count(*) from 交班表 where 是否结款 = ? and "
                          u"编号 not in (select 当班与交班编号 from 前台结款)"_s,
                          {true})
                  .toInt();
        QCOMPARE(settledWithoutRow, 0);
        // While the feature is on, the one open row must be the shift whose number BIANHAO holds.
        if (open == 1 && m_ini->ReadBool(u"TAVRO"_s, u"OPENSHIFT"_s)) {
            QCOMPARE(db().scalar(u"select 编号 from 交班表 where 客户机编号 = '前台一' and 是否交班 = ?"_s, {false})
                         .toString(),
                     tavro(u"BIANHAO"_s));
        }
        // Exit is allowed exactly when no shift is open here or the feature is off. With open == 1
        // and OPENSHIFT=1, mayExit must be false.
        QCOMPARE(Shifts::mayExit(db(), *m_ini), open == 0 || !m_ini->ReadBool(u"TAVRO"_s, u"OPENSHIFT"_s));
    }

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<DbFixture> m_fx;
    std::unique_ptr<TIniIo> m_ini;
    ScriptedPrompter m_prompter;
    FakeClock m_clock;
    std::unique_ptr<TBast> m_bast;
    // Start cash carried across calls: runLoginSteps and confirmStartCash both take it by
    // reference. init resets it, so no amount leaks from one test into the next.
    Money m_startCash;
};

// Each test gets its own home directory, database and settings file. The clock is set to noon, so
// a shift opened by the first login records 12:00:00.
void TestShifts::init()
{
    m_home = std::make_unique<TempHome>();
    m_fx = std::make_unique<DbFixture>(m_home.get(), DbFixture::WithSchema);
    m_home->writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\nCOMPUTERNAME=前台一\n"_s);
    m_ini = std::make_unique<TIniIo>(m_home->settingsPath());
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(12, 0, 0)));
    m_bast = std::make_unique<TBast>(db(), m_prompter, m_clock);
    // A SQLite fixture is paired with pAccess, and any other engine with pMSSQL.
    m_bast->setDBObject(db().engine() == Engine::SQLite ? pAccess : pMSSQL);
    m_startCash = Money();
}

// Members are released in reverse order of creation: TBast first, because it holds the database,
// and the home directory last, because the fixture was built on it.
void TestShifts::cleanup()
{
    m_bast.reset();
    m_ini.reset();
    m_fx.reset();
    m_home.reset();
}

void TestShifts::figuresOfAShift_data()
{
    QTest::addColumn<QStringList>("paid");
    QTest::addColumn<QString>("withdrawn");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<int>("bills");
    QTest::addColumn<QString>("shownWithdrawn");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("nextStart");
    // Worked row: the start is 200, the takings are 100.25 + 250.25 = 350.50, and the balance is
    // 200 + 350.50 − 30 = 520.50. REMAIN stores that balance without trailing zeros, as 520.5.
    QTest::newRow("bills and a withdrawal") << QStringList{u"100.25"_s, u"250.25"_s} << u"30"_s << u"350.50"_s << 2
                                            << u"30.00"_s << u"520.50"_s << u"520.5"_s;
    QTest::newRow("no bills") << QStringList{} << u"30"_s << u"0.00"_s << 0 << u"30.00"_s << u"170.00"_s << u"170"_s;
    QTest::newRow("nothing withdrawn") << QStringList{u"0.1"_s, u"0.2"_s} << QString() << u"0.30"_s << 2 << u"0.00"_s
                                       << u"200.30"_s << u"200.3"_s;
}

// A bill on another shift's number must not count toward this shift's takings or bill count. A
// handover must carry the balance into the next shift's start cash.
void TestShifts::figuresOfAShift()
{
    QFETCH(QStringList, paid);
    QFETCH(QString, withdrawn);
    setTavro(u"OPENSHIFT"_s, u"1"_s);
    setTavro(u"RECKONING"_s, u"1"_s);
    setTavro(u"AUTO"_s, u"1"_s);
    setTavro(u"CASH"_s, u"200"_s);
    QVERIFY(login());
    const QString number = tavro(u"BIANHAO"_s);
    QCOMPARE(number, u"0001"_s);
    int n = 0;
    for (const QString &p : paid)
        bill(QString::number(++n), number, p);
    bill(u"other"_s, u"0000"_s, u"1000"_s); // another shift's bill
    if (!withdrawn.isEmpty())
        db().exec(u"update 交班表 set 提款金额 = ? where 编号 = ?"_s, {withdrawn, number});
    // The spaces around the workstation name are trimmed, so the lookup still finds the shift
    // opened as 前台一.
    const auto f = Shifts::openShift(db(), u" 前台一 "_s);
    QVERIFY(f);
    QCOMPARE(f->start.format(u"0.00"_s), u"200.00"_s);
    QTEST(f->taken.format(u"0.00"_s), "taken");
    QTEST(f->bills, "bills");
    QTEST(f->withdrawn.format(u"0.00"_s), "shownWithdrawn");
    QTEST(f->balance().format(u"0.00"_s), "balance");
    QCOMPARE(f->openedAt, u"12:00:00"_s);
    auto c = context();
    // Handover stores REMAIN as the balance and SHIFT=1. The next login then opens 0002 with that
    // balance as its start.
    QVERIFY(Shifts::handOver(c, u"18:30:05"_s));
    QTEST(tavro(u"REMAIN"_s), "nextStart");
    QCOMPARE(tavro(u"SHIFT"_s), u"1"_s);
    QVERIFY(login());
    QCOMPARE(tavro(u"BIANHAO"_s), u"0002"_s);
    // The stored start is trimmed of trailing zeros so it matches the REMAIN text. For example,
    // 520.50 reads as 520.5.
    QTEST(Money::fromVariant(db().scalar(u"select 当班时钱箱初始金额 from 交班表 where 编号 = '0002'"_s))
              .toSqlText()
              .remove(QRegularExpression(u"\\.?0+$"_s)),
          "nextStart");
    QCOMPARE(db().scalar(u"select 交班时间 from 交班表 where 编号 = '0001'"_s).toString(), u"18:30:05"_s);
}

void TestShifts::stateMachine_data()
{
    // Steps: on-fixed:x, on-typed, off, login[:typed], quit, handover, settle, bill:amount.
    // After each step: OPENSHIFT AUTO CASH REMAIN SHIFT RECKONING BIANHAO.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("after");
    // Trace: switching on sets REMAIN=0 and RECKONING=1. Login opens 0001 with REMAIN=200.
    // Handover makes REMAIN 200 + 50 = 250 with SHIFT=1. The next login opens 0002 from 250.
    // Settling resets REMAIN to 0 with RECKONING=1, so the following login starts 0003 from CASH,
    // 200.
    QTest::newRow("fixed amount, two shifts, settlement")
        << QStringList{u"on-fixed:200"_s, u"login"_s, u"bill:50"_s, u"handover"_s, u"login"_s, u"settle"_s, u"login"_s}
        << QStringList{u"1 1 200 0 0 1 NULL"_s,   u"1 1 200 200 0 0 0001"_s, u"1 1 200 200 0 0 0001"_s,
                       u"1 1 200 250 1 0 0001"_s, u"1 1 200 250 0 0 0002"_s, u"1 1 200 0 0 1 0002"_s,
                       u"1 1 200 200 0 0 0003"_s};
    // In typed mode, each login after a settlement asks for the amount, and CASH and REMAIN take
    // the typed value. Quitting at the prompt changes nothing.
    QTest::newRow("typed amount after each settlement")
        << QStringList{u"on-typed"_s, u"quit"_s, u"login:80"_s, u"settle"_s, u"login:60.5"_s, u"handover"_s}
        << QStringList{u"1 0 0 0 0 1 NULL"_s,  u"1 0 0 0 0 1 NULL"_s,       u"1 0 80 80 0 0 0001"_s,
                       u"1 0 80 0 0 1 0001"_s, u"1 0 60.5 60.5 0 0 0002"_s, u"1 0 60.5 60.5 1 0 0002"_s};
    // Switching off clears OPENSHIFT, AUTO, CASH and REMAIN and sets SHIFT=1. A later login then
    // opens no shift, so BIANHAO stays 0001.
    QTest::newRow("switched off with a shift open")
        << QStringList{u"on-fixed:100"_s, u"login"_s, u"bill:20"_s, u"off"_s, u"login"_s}
        << QStringList{u"1 1 100 0 0 1 NULL"_s, u"1 1 100 100 0 0 0001"_s, u"1 1 100 100 0 0 0001"_s,
                       u"0 0 0 0 1 0 0001"_s, u"0 0 0 0 1 0 0001"_s};
    // In the expected rows, a key that was never written reads as NULL.
    QTest::newRow("feature off: nothing happens")
        << QStringList{u"login"_s, u"handover"_s, u"settle"_s}
        << QStringList{u"NULL NULL NULL NULL NULL NULL NULL"_s, u"NULL NULL NULL NULL NULL NULL NULL"_s,
                       u"NULL NULL NULL NULL NULL NULL NULL"_s};
}

// Replays the steps one by one. After each step it compares the seven settings keys and checks the
// invariants, and it stops at the first failing step so the log names that step.
void TestShifts::stateMachine()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, after);
    int billNo = 0;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QString step = steps[i].section(u':', 0, 0);
        const QString arg = steps[i].section(u':', 1);
        auto c = context();
        // The feature state is read before the step runs. Login, handover and settle are only
        // attempted when the feature was already on; quit and bill always run.
        const bool on = m_ini->ReadBool(u"TAVRO"_s, u"OPENSHIFT"_s);
        // Each step is a minute later than the last, so the times recorded for different steps
        // differ.
        m_clock.set(m_clock.now().addSecs(60));
        if (step == u"on-fixed"_s)
            Shifts::switchOn(*m_ini, true, *Money::parse(arg));
        else if (step == u"on-typed"_s)
            Shifts::switchOn(*m_ini, false, Money());
        else if (step == u"off"_s)
            Shifts::switchOff(c);
        else if (step == u"login"_s && on)
            QVERIFY(login(arg.isEmpty() ? Money() : *Money::parse(arg)));
        else if (step == u"quit"_s)
            QVERIFY(!login(Money(), true));
        else if (step == u"handover"_s && on)
            QVERIFY(Shifts::handOver(c, m_clock.now().time().toString(u"hh:mm:ss"_s)));
        else if (step == u"settle"_s && on)
            QVERIFY(Shifts::settle(c, u"张会计"_s, m_clock.today(), m_clock.now().time().toString(u"hh:mm:ss"_s)));
        else if (step == u"bill"_s)
            bill(QString::number(++billNo), tavro(u"BIANHAO"_s), arg);
        QStringList keys;
        for (const QString &k :
             {u"OPENSHIFT"_s, u"AUTO"_s, u"CASH"_s, u"REMAIN"_s, u"SHIFT"_s, u"RECKONING"_s, u"BIANHAO"_s})
            keys << tavro(k);
        QCOMPARE(keys.join(u' '), after[i]);
        checkInvariants();
        // A failed QVERIFY or QCOMPARE inside checkInvariants only returns from that helper. This
        // check is what stops the loop.
        if (QTest::currentTestFailed()) {
            qWarning() << "after step" << steps[i];
            return;
        }
    }
}

void TestShifts::settlementStoresItsRow()
{
    Shifts::switchOn(*m_ini, true, Money::fromYuan(200));
    QVERIFY(login());
    bill(u"1"_s, u"0001"_s, u"350.5"_s);
    db().exec(u"update 交班表 set 提款金额 = 30"_s);
    auto c = context();
    // The settler name and time are trimmed before they are stored. The cashier from the context
    // is stored with its spaces, which shows as the double spaces in the expected line.
    const auto s = Shifts::settle(c, u" 张会计 "_s, QDate(2026, 12, 16), u" 21:05:09 "_s);
    QVERIFY(s);
    QCOMPARE(s->serial, u"000001"_s);
    QCOMPARE(shifts(), QStringList{u"0001 前台一 200.00 closed 350.50 1 520.50 settled 张会计"_s});
    // The settled amount 520.50 is 200 + 350.50 − 30. The first serial is six digits, 000001.
    QCOMPARE(settlements(), QStringList{u"000001 前台一 2026-12-16 21:05:09  老王  520.50 张会计 0001"_s});
    QCOMPARE(tavro(u"RECKONING"_s), u"1"_s);
    QCOMPARE(tavro(u"REMAIN"_s), u"0"_s);
}

void TestShifts::settlementWithoutAnOpenShift()
{
    Shifts::switchOn(*m_ini, true, Money::fromYuan(200));
    QVERIFY(login());
    // With the shift row gone, settle and handover both report failure. Nothing is written, and
    // RECKONING stays as the login left it.
    db().exec(u"delete from 交班表"_s); // the clean-up of an earlier version
    auto c = context();
    QVERIFY(!Shifts::settle(c, u"张会计"_s, QDate(2026, 12, 16), u"21:05:09"_s));
    QVERIFY(!Shifts::handOver(c, u"21:05:09"_s));
    QCOMPARE(settlements(), QStringList());
    QCOMPARE(tavro(u"RECKONING"_s), u"0"_s);
    // Nothing holds the workstation in.
    QVERIFY(Shifts::mayExit(db(), *m_ini));
}

void TestShifts::switchOffSettlesAndKeepsOtherOpenShifts()
{
    // Three rows: 0001 is closed but not yet settled, 0002 is the open shift BIANHAO points at,
    // and 0003 belongs to another workstation.
    db().exec(u"insert into 交班表 (编号, 客户机编号, 当班时钱箱初始金额, 是否交班, 是否结款) values "
              u"('0001', '前台一', 10, ?, ?), ('0002', '前台一', 100, ?, ?), ('0003', '前台二', 5, ?, ?)"_s,
              {true, false, false, false, false, false});
    setTavro(u"OPENSHIFT"_s, u"1"_s);
    setTavro(u"BIANHAO"_s, u"0002"_s);
    bill(u"1"_s, u"0001"_s, u"7"_s);
    bill(u"2"_s, u"0002"_s, u"20"_s);
    bill(u"3"_s, u"0003"_s, u"40"_s);
    auto c = context();
    // Switching off closes and settles both 前台一 rows under the context's trimmed name. Only the
    // open row gets figures: 20 taken, 1 bill, and a balance of 100 + 20 = 120. The other
    // workstation's row is left open.
    Shifts::switchOff(c);
    QCOMPARE(shifts(),
             (QStringList{u"0001 前台一 10.00 closed 0.00 0 0.00 settled 老王"_s,
                          u"0002 前台一 100.00 closed 20.00 1 120.00 settled 老王"_s,
                          u"0003 前台二 5.00 open 0.00 0 0.00 - "_s}));
    // The bills of the two settled shifts lose their shift number, while the other workstation's
    // bill keeps 0003.
    QCOMPARE(db().scalar(u"select count(*) from 消费单 where 当班编号 = ''"_s).toInt(), 2);
    QCOMPARE(db().scalar(u"select 当班编号 from 消费单 where 单号 = '3'"_s).toString(), u"0003"_s);
    // The five keys read 0, 1, 0, 0 and 0, so the concatenation is 01000.
    QCOMPARE(tavro(u"OPENSHIFT"_s) + tavro(u"SHIFT"_s) + tavro(u"AUTO"_s) + tavro(u"CASH"_s) + tavro(u"REMAIN"_s),
             u"01000"_s);
}

void TestShifts::switchOnStartsACashPeriod_data()
{
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QString>("initial");
    QTest::newRow("fixed 200") << true << u"200.00"_s;
    QTest::newRow("typed 75.5") << false << u"75.50"_s;
}

void TestShifts::negativeStartCashIsRefusedByTheCommand()
{
    setTavro(u"CASH"_s, u"50"_s);
    setTavro(u"REMAIN"_s, u"50"_s);
    auto c = context();
    // A negative start is rejected with an AppError before any settings key is written.
    QVERIFY_THROWS_EXCEPTION(AppError, Shifts::confirmStartCash(c, m_startCash, -Money::fromYuan(30)));
    QCOMPARE(tavro(u"CASH"_s), u"50"_s);
    QCOMPARE(tavro(u"REMAIN"_s), u"50"_s);
}

void TestShifts::switchOnStartsACashPeriod()
{
    QFETCH(bool, fixed);
    Shifts::switchOn(*m_ini, fixed, Money::fromYuan(200));
    bool asked = false;
    auto c = context();
    // In fixed mode the prompt must never run and the start is CASH, 200. In typed mode the prompt
    // runs and the typed 75.5 becomes the start.
    QVERIFY(Shifts::runLoginSteps(c, m_startCash, [&] {
        asked = true;
        Shifts::confirmStartCash(c, m_startCash, *Money::parse(u"75.5"_s));
        return Shifts::StartCash::Entered;
    }));
    QCOMPARE(asked, !fixed);
    QTEST(Money::fromVariant(db().scalar(u"select 当班时钱箱初始金额 from 交班表 where 编号 = '0001'"_s))
              .format(u"0.00"_s),
          "initial");
    QCOMPARE(db().scalar(u"select count(*) from 交班表"_s).toInt(), 1);
}

void TestShifts::closeRule_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("openRow");
    QTest::addColumn<bool>("mayExit");
    // The database decides over the SHIFT flag. With SHIFT=0 but no open row exit is allowed, and
    // an open row only blocks exit when it is this workstation's and the feature is on.
    QTest::newRow("fresh install") << QString() << false << true;
    QTest::newRow("feature off, shift flag unset") << u"OPENSHIFT=0\n"_s << true << true;
    QTest::newRow("shift open") << u"OPENSHIFT=1\nSHIFT=0\n"_s << true << false;
    QTest::newRow("handed over") << u"OPENSHIFT=1\nSHIFT=1\n"_s << false << true;
    QTest::newRow("open shift gone") << u"OPENSHIFT=1\nSHIFT=0\n"_s << false << true;
    QTest::newRow("another workstation's shift open")
        << u"OPENSHIFT=1\nSHIFT=0\nCOMPUTERNAME=前台二\n"_s << true << true;
}

void TestShifts::closeRule()
{
    QFETCH(QString, settings);
    QFETCH(bool, openRow);
    // The default workstation name is added only when the row's settings do not name one, so each
    // settings file carries a single COMPUTERNAME.
    const QString computer = settings.contains(u"COMPUTERNAME"_s) ? QString() : u"COMPUTERNAME=前台一\n"_s;
    m_home->writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\n"_s + computer + settings);
    if (openRow)
        db().exec(u"insert into 交班表 (编号, 客户机编号, 是否交班) values ('0001', '前台一', ?)"_s, {false});
    QTEST(Shifts::mayExit(db(), *m_ini), "mayExit");
}

void TestShifts::leftOpenShiftIsTakenOver()
{
    Shifts::switchOn(*m_ini, true, Money::fromYuan(200));
    QVERIFY(login());
    bill(u"1"_s, u"0001"_s, u"30"_s);
    db().exec(u"update 交班表 set 提款金额 = 10"_s);
    // The program ended without a handover; the next login goes on with the shift.
    setTavro(u"REMAIN"_s, u"999"_s);
    QVERIFY(login());
    // The open row keeps its start of 200 and its stored figures stay zero, because figures are
    // only stored when a shift is closed.
    QCOMPARE(shifts(), QStringList{u"0001 前台一 200.00 open 0.00 0 0.00 - "_s});
    QCOMPARE(tavro(u"BIANHAO"_s), u"0001"_s);
    // The stale REMAIN of 999 is replaced by the taken-over shift's start. The balance is computed
    // live: 200 + 30 − 10 = 220.
    QCOMPARE(tavro(u"REMAIN"_s), u"200"_s);
    QCOMPARE(Shifts::openShift(db(), u"前台一"_s)->balance().format(u"0.00"_s), u"220.00"_s);
}

void TestShifts::newPeriodClosesTheLeftOpenShiftWithItsFigures()
{
    Shifts::switchOn(*m_ini, true, Money::fromYuan(200));
    QVERIFY(login());
    bill(u"1"_s, u"0001"_s, u"30"_s);
    db().exec(u"update 交班表 set 提款金额 = 10"_s);
    // Switching on a second time leaves 0001 open. The next login is what closes it.
    Shifts::switchOn(*m_ini, true, Money::fromYuan(50)); // again, while the shift is open
    QVERIFY(login());
    // 0001 is closed with its own figures (30 taken, 1 bill, 220 balance) but not settled. 0002
    // starts from the new fixed amount of 50.
    QCOMPARE(
        shifts(),
        (QStringList{u"0001 前台一 200.00 closed 30.00 1 220.00 - "_s, u"0002 前台一 50.00 open 0.00 0 0.00 - "_s}));
    QCOMPARE(Money::fromVariant(db().scalar(u"select 提款金额 from 交班表 where 编号 = '0001'"_s)).format(u"0.00"_s),
             u"10.00"_s);
}

void TestShifts::numbersPastTheBillsAfterACleanUp()
{
    // A bill already carries number 0007, while the highest shift row is 0003.
    bill(u"1"_s, u"0007"_s, u"30"_s);
    db().exec(u"insert into 交班表 (编号, 客户机编号, 是否交班) values ('0003', '前台二', ?)"_s, {true});
    Shifts::switchOn(*m_ini, true, Money::fromYuan(200));
    QVERIFY(login());
    // The new number goes past both the shift rows and the bills' shift numbers, so the old bill
    // is not counted in the new shift.
    QCOMPARE(tavro(u"BIANHAO"_s), u"0008"_s);
    QCOMPARE(Shifts::openShift(db(), u"前台一"_s)->bills, 0);
}

void TestShifts::failureAtAnyStatement_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("handover") << u"handover"_s;
    QTest::newRow("settlement") << u"settle"_s;
    QTest::newRow("switch off") << u"off"_s;
    QTest::newRow("login") << u"login"_s;
}

void TestShifts::failureAtAnyStatement()
{
    QFETCH(QString, command);
    Shifts::switchOn(*m_ini, true, Money::fromYuan(200));
    QVERIFY(login());
    bill(u"1"_s, u"0001"_s, u"350.5"_s);
    db().exec(u"update 交班表 set 提款金额 = 30"_s);
    // For the login case, a handover first makes the login open 0002 with the 520.50 balance as
    // its start.
    if (command == u"login"_s) {
        auto c = context();
        Shifts::handOver(c, u"13:00:00"_s);
    }
    auto c = context();
    // snapshot() is passed so that both the database and the settings file are compared around
    // each injected failure.
    failAtEveryStatement(
        db(),
        [&] {
            if (command == u"handover"_s)
                QVERIFY(Shifts::handOver(c, u"13:00:00"_s));
            else if (command == u"settle"_s)
                QVERIFY(Shifts::settle(c, u"张会计"_s, QDate(2026, 12, 16), u"13:00:00"_s));
            else if (command == u"off"_s)
                Shifts::switchOff(c);
            else
                QVERIFY(login());
        },
        [&] { return snapshot(); });
    if (QTest::currentTestFailed())
        return;
    // Checks the outcome of the run that completes, where 520.50 is 200 + 350.50 − 30.
    const QString last = shifts().last();
    if (command == u"handover"_s)
        QCOMPARE(last, u"0001 前台一 200.00 closed 350.50 1 520.50 - "_s);
    else if (command == u"settle"_s)
        QCOMPARE(settlements(), QStringList{u"000001 前台一 2026-12-16 13:00:00  老王  520.50 张会计 0001"_s});
    else if (command == u"off"_s)
        QCOMPARE(last, u"0001 前台一 200.00 closed 350.50 1 520.50 settled 老王"_s);
    else
        QCOMPARE(last, u"0002 前台一 520.50 open 0.00 0 0.00 - "_s);
}

void TestShifts::crashBeforeTheSettings_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("rowsAfterLogin");
    QTest::addColumn<QString>("remainAfterLogin");
    // The closed 0001 row tells the next login to open 0002 from its balance, even though the
    // restored settings still show 0001 open.
    QTest::newRow("handover") << u"handover"_s
                              << QStringList{u"0001 前台一 200.00 closed 350.50 1 520.50 - "_s,
                                             u"0002 前台一 520.50 open 0.00 0 0.00 - "_s}
                              << u"520.5"_s;
    // Once 0001 is settled, the next start comes from CASH, 200, not from the balance.
    QTest::newRow("settlement") << u"settle"_s
                                << QStringList{u"0001 前台一 200.00 closed 350.50 1 520.50 settled 张会计"_s,
                                               u"0002 前台一 200.00 open 0.00 0 0.00 - "_s}
                                << u"200"_s;
    // The restored settings still name 0001 after the handover, yet the next login takes over the
    // already-open 0002 instead of opening a third shift.
    QTest::newRow("shift opened") << u"login"_s
                                  << QStringList{u"0001 前台一 200.00 closed 350.50 1 520.50 - "_s,
                                                 u"0002 前台一 520.50 open 0.00 0 0.00 - "_s}
                                  << u"520.5"_s;
}

void TestShifts::crashBeforeTheSettings()
{
    QFETCH(QString, command);
    Shifts::switchOn(*m_ini, true, Money::fromYuan(200));
    QVERIFY(login());
    bill(u"1"_s, u"0001"_s, u"350.5"_s);
    db().exec(u"update 交班表 set 提款金额 = 30"_s);
    auto c = context();
    if (command == u"login"_s)
        QVERIFY(Shifts::handOver(c, u"13:00:00"_s));
    // The rows are stored, then the program dies before its settings are written.
    const QByteArray settings = m_home->settingsBytes();
    if (command == u"handover"_s)
        QVERIFY(Shifts::handOver(c, u"13:00:00"_s));
    else if (command == u"settle"_s)
        QVERIFY(Shifts::settle(c, u"张会计"_s, QDate(2026, 12, 16), u"13:00:00"_s));
    else
        QVERIFY(login());
    QFile file(m_home->settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(settings);
    file.close();
    QVERIFY(login());
    QTEST(shifts(), "rowsAfterLogin");
    QTEST(tavro(u"REMAIN"_s), "remainAfterLogin");
    QCOMPARE(tavro(u"BIANHAO"_s), u"0002"_s);
    checkInvariants();
}

void TestShifts::twoWorkstationsSettleAtOnce()
{
    TempHome otherHome;
    otherHome.writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\nCOMPUTERNAME=前台二\nOPENSHIFT=1\n"_s);
    TIniIo otherIni(otherHome.settingsPath());
    // The first lambda resets both tables to one open shift per workstation before each run. The
    // check lambda then expects one settlement of each workstation's own start, with two distinct
    // serials.
    raceAtEveryStatement(
        *m_fx,
        [&] {
            db().exec(u"delete from 前台结款"_s);
            db().exec(u"delete from 交班表"_s);
            db().exec(u"insert into 交班表 (编号, 客户机编号, 当班时钱箱初始金额, 是否交班, 是否结款) values "
                      u"('0001', '前台一', 10, ?, ?), ('0002', '前台二', 20, ?, ?)"_s,
                      {false, false, false, false});
        },
        [&](Database &on) {
            Shifts::Context c{on, *m_bast, *m_ini, m_clock, u"老王"_s};
            QVERIFY(Shifts::settle(c, u"甲"_s, QDate(2026, 12, 16), u"13:00:00"_s));
        },
        [&](Database &on) {
            // The second workstation has its own prompter, clock, TBast and settings file naming
            // 前台二, so only the database is shared.
            ScriptedPrompter prompter;
            FakeClock clock;
            TBast bast(on, prompter, clock);
            bast.setDBObject(on.engine() == Engine::SQLite ? pAccess : pMSSQL);
            Shifts::Context c{on, bast, otherIni, clock, u"小李"_s};
            // A failed settle is reported by throwing AppError.
            if (!Shifts::settle(c, u"乙"_s, QDate(2026, 12, 16), u"13:00:01"_s))
                throw AppError(u"no open shift"_s);
        },
        [&](qint64) {
            QStringList rows;
            for (const QSqlRecord &r :
                 db().rows(u"select 序号, 当班收款机, 结款金额, 当班与交班编号 from 前台结款 order by 当班收款机"_s))
                rows << r.value(1).toString() + u' ' + Money::fromVariant(r.value(2)).format(u"0.00"_s) + u' '
                        + r.value(3).toString();
            QCOMPARE(rows, (QStringList{u"前台一 10.00 0001"_s, u"前台二 20.00 0002"_s}));
            QCOMPARE(db().scalar(u"select count(distinct 序号) from 前台结款"_s).toInt(), 2);
        });
}

void TestShifts::withdrawalWhileHandingOver()
{
    // Another command raises the withdrawals while the handover runs: the stored balance counts it or
    // the raise fails, never half.
    raceAtEveryStatement(
        *m_fx,
        [&] {
            db().exec(u"delete from 交班表"_s);
            db().exec(u"insert into 交班表 (编号, 客户机编号, 当班时钱箱初始金额, 提款金额, 是否交班, 是否结款) values "
                      u"('0001', '前台一', 100, 0, ?, ?)"_s,
                      {false, false});
        },
        [&](Database &on) {
            Shifts::Context c{on, *m_bast, *m_ini, m_clock, u"老王"_s};
            QVERIFY(Shifts::handOver(c, u"13:00:00"_s));
        },
        [&](Database &on) {
            on.write(u"update 交班表 set 提款金额 = 提款金额 + 30 where 客户机编号 = '前台一' and 是否交班 = ?"_s,
                     {false});
        },
        [&](qint64) {
            // There are no bills, so the stored balance must equal 100 minus whichever withdrawal
            // the row ends with: 100.00 if the raise was lost, 70.00 if it landed.
            const auto r = db().rows(u"select 提款金额, 交班时钱箱余额 from 交班表"_s).front();
            const Money withdrawn = Money::fromVariant(r.value(0));
            QCOMPARE(Money::fromVariant(r.value(1)).format(u"0.00"_s),
                     (Money::fromYuan(100) - withdrawn).format(u"0.00"_s));
        });
}

void TestShifts::workstationNameReadOneWay()
{
    // The shift a login opens, the one a handover closes and the main window's name are one name.
    m_home->writeSettings(u"[TAVRO]\nDATAOBJECT=MSSQL\nCOMPUTERNAME=  前台一\t \nOPENSHIFT=1\n"_s);
    // The settings file is rewritten, so TIniIo is recreated on the new file.
    m_ini = std::make_unique<TIniIo>(m_home->settingsPath());
    // The leading spaces and the trailing tab and space are dropped for both the stored name and
    // the shown name.
    QCOMPARE(Workstation::name(*m_ini), u"前台一"_s);
    QCOMPARE(Workstation::shownName(*m_ini), u"前台一"_s);
    QVERIFY(login());
    QCOMPARE(db().scalar(u"select 客户机编号 from 交班表"_s).toString(), u"前台一"_s);
    auto c = context();
    QVERIFY(Shifts::handOver(c, u"13:00:00"_s));
    // The handover finds and closes the row the login opened under the trimmed name. No second
    // open row is left behind.
    QCOMPARE(shifts(), QStringList{u"0001 前台一 0.00 closed 0.00 0 0.00 - "_s});
}

LUNET_DB_CORE_TEST_MAIN(TestShifts)
#include "tst_shifts.moc"
