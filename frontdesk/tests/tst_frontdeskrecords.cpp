/*
 * Checks the records the front desk reads and writes: the board's occupied-time text and table
 * lists, the workstation name that updateIdentity stores, the birthday and low-stock reminders,
 * and the shift rows that ShiftRefresh and runLoginSteps write. Each test gets a fresh temporary
 * home with a schema-built database, a settings file naming workstation 前台一, a fake clock at
 * 12:00:00 and a TBast bound to that database. Shift tests pass all of these through the Context
 * that context() builds, then read back both the 交班表 rows and the TAVRO settings that the shift
 * code updates.
 */
#include "Bast.h"
#include "DbFixture.h"
#include "FakeClock.h"
#include "IniIo.h"
#include "Race.h"
#include "Reminders.h"
#include "SchemaUpgrade.h"
#include "ScriptedPrompter.h"
#include "Shifts.h"
#include "TableBoard.h"
#include "TempHome.h"
#include "Workstation.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The records behind the board, the workstation identity, the reminders and the login's shift steps.
class TestFrontdeskRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void occupiedTimeText_data();
    void occupiedTimeText();
    void occupiedTimeOfABill();
    void tablesByAreaAndState();
    void identity_data();
    void identity();
    void birthdays_data();
    void birthdays();
    void lowStock();
    void shiftRefresh_data();
    void shiftRefresh();
    void loginStepsTakeOverTheOpenShift();
    void loginStepsWithStartCash();
    void loginStepsEndedAtStartCash();
    void shiftNumbersCountUp();
    void twoWorkstationsOpenShiftsAtOnce();

private:
    // Rebuilt on each call from the current fixture. The cashier name has blanks on both sides,
    // and shiftRefresh expects the stored 收银员 without them, so the shift code must trim it.
    Shifts::Context context() { return {db(), *m_bast, *m_ini, m_clock, u" 老王 "_s}; }
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<DbFixture> m_fx;
    std::unique_ptr<TIniIo> m_ini;
    ScriptedPrompter m_prompter;
    FakeClock m_clock;
    std::unique_ptr<TBast> m_bast;
    Database &db() { return m_fx->db(); }
};

void TestFrontdeskRecords::init()
{
    m_home = std::make_unique<TempHome>();
    m_fx = std::make_unique<DbFixture>(m_home.get(), DbFixture::WithSchema);
    // Written before TIniIo opens the file, so the reader starts with the embedded kind and this
    // workstation's name, which shiftRefresh expects in 客户机编号.
    m_home->writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\nCOMPUTERNAME=前台一\n"_s);
    m_ini = std::make_unique<TIniIo>(m_home->settingsPath());
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(12, 0, 0)));
    m_bast = std::make_unique<TBast>(db(), m_prompter, m_clock);
    // A SQLite fixture is driven as pAccess and any other engine as pMSSQL.
    m_bast->setDBObject(db().engine() == Engine::SQLite ? pAccess : pMSSQL);
}

void TestFrontdeskRecords::cleanup()
{
    // Torn down in reverse order of creation. TBast holds a reference to the fixture's database,
    // and the fixture was built on the temporary home, so each goes before what it depends on.
    m_bast.reset();
    m_ini.reset();
    m_fx.reset();
    m_home.reset();
}

void TestFrontdeskRecords::occupiedTimeText_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("text");
    const QDateTime s(QDate(2026, 12, 16), QTime(10, 0, 0));
    // Fractions of a second are dropped, so 9.6 seconds shows as 9. Every text starts with a
    // blank.
    QTest::newRow("2h 5m 9.6s") << s << s.addMSecs((2 * 3600 + 5 * 60 + 9) * 1000 + 600) << u" 2小时5分9秒"_s;
    QTest::newRow("just opened") << s << s << u" 0小时0分0秒"_s;
    // Hours do not wrap at a day: one day and 61 seconds gives 24 hours, 1 minute and 1 second.
    QTest::newRow("over midnight") << s << s.addDays(1).addSecs(61) << u" 24小时1分1秒"_s;
    // With now 90 seconds before the start, the text shows the size of the gap, 1 minute 30
    // seconds, and not a negative time.
    QTest::newRow("clock behind the order") << s << s.addSecs(-90) << u" 0小时1分30秒"_s;
}

void TestFrontdeskRecords::occupiedTimeText()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, now);
    QTEST(TableBoard::occupiedTimeText(start, now), "text");
}

void TestFrontdeskRecords::occupiedTimeOfABill()
{
    // Bill 1 was ordered at 23:50 on the day before the clock's day. With the clock at 12:00 the
    // gap is 10 minutes plus 12 hours. Bill 2 has no date and no time.
    db().exec(u"insert into 消费单 (单号, 营业日期, 点菜时间) values ('1', ?, '23:50:00'), ('2', null, null)"_s,
              {QDate(2026, 12, 15)});
    QCOMPARE(TableBoard::occupiedTime(db(), u"1"_s, m_clock.now()), u" 12小时10分0秒"_s);
    // A bill without a date and time gives an empty text, as does a bill number that is not in
    // 消费单, rather than a zero time.
    QCOMPARE(TableBoard::occupiedTime(db(), u"2"_s, m_clock.now()), QString());
    QCOMPARE(TableBoard::occupiedTime(db(), u"none"_s, m_clock.now()), QString());
}

void TestFrontdeskRecords::tablesByAreaAndState()
{
    // ' A02 ' is stored with blanks and inserted first. The expected lists show that names come
    // back trimmed and in insert order, not sorted.
    db().exec(u"insert into 台位信息 (名称, 位置, 状态) values (' A02 ', '大厅', '占用'), ('B01', '包间', '空闲'), "
              u"('A01', '大厅', '空闲')"_s);
    auto names = [](const std::vector<TableBoard::Table> &ts) {
        QStringList n;
        for (const auto &t : ts)
            n << t.name;
        return n;
    };
    QCOMPARE(names(TableBoard::tables(db())), QStringList({u"A02"_s, u"B01"_s, u"A01"_s}));
    // The area 所有台位 stands for every area, so only the state filter applies here.
    QCOMPARE(names(TableBoard::tables(db(), u"所有台位"_s, u"空闲"_s)), QStringList({u"B01"_s, u"A01"_s}));
    // The area argument is trimmed too. With no state given, tables in every state are listed.
    QCOMPARE(names(TableBoard::tables(db(), u" 大厅 "_s)), QStringList({u"A02"_s, u"A01"_s}));
    QCOMPARE(names(TableBoard::tables(db(), u"大厅"_s, u"预定"_s)), QStringList());
    // stateIcon maps a state to an icon index, here 2 for 预定. A state it does not know, such as
    // 维修, gives -1.
    QCOMPARE(TableBoard::stateIcon(u"预定"_s), 2);
    QCOMPARE(TableBoard::stateIcon(u"维修"_s), -1);
}

void TestFrontdeskRecords::identity_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    // The embedded kind ends as stand-alone, whatever role and stored name it has.
    QTest::newRow("embedded always stand-alone") << u"ACCESS"_s << u"SVER"_s << u"收银台"_s << u"stand-alone"_s;
    // On the other kind a stored "0" is replaced: by 服务器 for the SVER role, or by the name passed
    // to updateIdentity for a CLIENT.
    QTest::newRow("server role") << u"MSSQL"_s << u"SVER"_s << u"0"_s << u"服务器"_s;
    QTest::newRow("client's first login") << u"MSSQL"_s << u"CLIENT"_s << u"0"_s << u"pos-7"_s;
    // A client keeps any stored name other than "0".
    QTest::newRow("client keeps its name") << u"MSSQL"_s << u"CLIENT"_s << u"old-name"_s << u"old-name"_s;
    // The SINGLE role leaves "0" as it is.
    QTest::newRow("single on the server") << u"MSSQL"_s << u"SINGLE"_s << u"0"_s << u"0"_s;
    // A kind with a leading blank is not the embedded kind, so the SVER role keeps its stored x.
    QTest::newRow("exact comparison") << u" ACCESS"_s << u"SVER"_s << u"x"_s << u"x"_s;
}

void TestFrontdeskRecords::identity()
{
    QFETCH(QString, kind);
    QFETCH(QString, role);
    QFETCH(QString, stored);
    m_ini->WriteString(u"TAVRO"_s, u"DATAOBJECT"_s, kind);
    m_ini->WriteString(u"TAVRO"_s, u"PORT"_s, role);
    m_ini->WriteString(u"TAVRO"_s, u"COMPUTERNAME"_s, stored);
    // Blanks the settings reader drops are kept by the writer: an exact " ACCESS" stays a server kind.
    if (kind.startsWith(u' '))
        m_home->writeSettings(u"[TAVRO]\nDATAOBJECT=\" ACCESS\"\nPORT=SVER\nCOMPUTERNAME=x\n"_s);
    // pos-7 is the local name that a client stores on its first login.
    Workstation::updateIdentity(*m_ini, u"pos-7"_s);
    QTEST(m_ini->ReadString(u"TAVRO"_s, u"COMPUTERNAME"_s), "expected");
    // Whatever local name the platform gives, localComputerName returns at most 15 characters.
    QVERIFY(Workstation::localComputerName().size() <= 15);
}

void TestFrontdeskRecords::birthdays_data()
{
    QTest::addColumn<QDate>("birthday");
    QTest::addColumn<int>("daysAhead");
    QTest::addColumn<bool>("due");
    QTest::newRow("today") << QDate(1980, 12, 16) << 0 << true;
    QTest::newRow("tomorrow is not today") << QDate(1980, 12, 17) << 0 << false;
    QTest::newRow("three days ahead") << QDate(1980, 12, 19) << 3 << true;
    QTest::newRow("across the year end") << QDate(1975, 1, 2) << 17 << true;
    QTest::newRow("two days is not three") << QDate(1980, 12, 18) << 3 << false;
}

void TestFrontdeskRecords::birthdays()
{
    QFETCH(QDate, birthday);
    QFETCH(int, daysAhead);
    // The second customer has no birthday, so a null 生日 must neither count nor make the check
    // fail.
    db().exec(u"insert into 顾客信息 (顾客编号, 顾客名, 生日) values ('00001', 'a', ?), ('00002', 'b', null)"_s,
              {birthday});
    // Only a birthday exactly daysAhead days after the given day counts: with 3 the 19th matches
    // and the 18th does not. Day and month are compared without the birth year, so 17 days ahead
    // reaches a day in the next year.
    QTEST(Reminders::hasBirthdayDue(db(), QDate(2026, 12, 16), daysAhead), "due");
}

void TestFrontdeskRecords::lowStock()
{
    m_ini->WriteString(u"TAVRO"_s, u"STORENUM"_s, u"5"_s);
    // With 库存表 empty, nothing is low, whatever the threshold.
    QVERIFY(!Reminders::hasLowStock(db(), *m_ini));
    db().exec(u"insert into 库存表 (货名, 存货数量) values ('鸡肉', 5), ('鸭肉', 4.5)"_s);
    // Low means strictly below STORENUM: 4.5 is below 5, while the item at 5 is not.
    QVERIFY(Reminders::hasLowStock(db(), *m_ini));
    m_ini->WriteString(u"TAVRO"_s, u"STORENUM"_s, u"4.5"_s);
    // With the threshold read as 4.5, neither item is below it.
    QVERIFY(!Reminders::hasLowStock(db(), *m_ini));
}

void TestFrontdeskRecords::shiftRefresh_data()
{
    QTest::addColumn<bool>("reckoning");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("remainAfter");
    // CASH 300, REMAIN 123.5, start cash typed 80
    QTest::newRow("after a settlement, fixed amount") << true << true << u"300.0000"_s << u"300"_s;
    QTest::newRow("after a settlement, typed amount") << true << false << u"80.0000"_s << u"300"_s;
    // After a handover, the shift starts from REMAIN, 123.5, and REMAIN keeps that value.
    QTest::newRow("after a handover") << false << false << u"123.5000"_s << u"123.5"_s;
}

void TestFrontdeskRecords::shiftRefresh()
{
    QFETCH(bool, reckoning);
    QFETCH(bool, fixed);
    m_ini->WriteBool(u"TAVRO"_s, u"RECKONING"_s, reckoning);
    m_ini->WriteBool(u"TAVRO"_s, u"AUTO"_s, fixed);
    m_ini->WriteFloat(u"TAVRO"_s, u"CASH"_s, 300);
    m_ini->WriteFloat(u"TAVRO"_s, u"REMAIN"_s, 123.5);
    Money startCash = Money::fromYuan(80);
    auto c = context();
    Shifts::ShiftRefresh(c, startCash);
    // The typed amount is used up after a settlement and left untouched after a handover.
    QCOMPARE(startCash.units(), reckoning ? 0 : Money::fromYuan(80).units());
    const auto rows = db().rows(
        u"select 编号, 收银员, 客户机编号, 当班日期, 当班时间, 当班时钱箱初始金额, 是否交班, 是否结款 from 交班表"_s);
    QCOMPARE(rows.size(), size_t(1));
    const QSqlRecord &r = rows.front();
    // The first shift in an empty 交班表 is numbered 0001. The workstation comes from COMPUTERNAME in
    // the settings, and the date and time come from the fake clock.
    QCOMPARE(r.value(0).toString(), u"0001"_s);
    QCOMPARE(r.value(1).toString(), u"老王"_s);
    QCOMPARE(r.value(2).toString(), u"前台一"_s);
    QCOMPARE(r.value(3).toDate(), QDate(2026, 12, 16));
    QCOMPARE(r.value(4).toString(), u"12:00:00"_s);
    // Amounts read back with four decimals, so 300 shows as 300.0000.
    QTEST(Money::fromVariant(r.value(5)).toSqlText(), "initial");
    // A new shift is neither handed over nor settled.
    QCOMPARE(r.value(6).toBool(), false);
    QCOMPARE(r.value(7).toBool(), false);
    // BIANHAO records the shift number that this workstation now works under.
    QCOMPARE(m_ini->ReadString(u"TAVRO"_s, u"BIANHAO"_s), u"0001"_s);
    QTEST(m_ini->ReadString(u"TAVRO"_s, u"REMAIN"_s), "remainAfter");
}

void TestFrontdeskRecords::loginStepsTakeOverTheOpenShift()
{
    // 0001 is this workstation's open shift, 0002 is another workstation's open shift, and 0003 is
    // this workstation's shift already handed over.
    db().exec(u"insert into 交班表 (编号, 客户机编号, 是否交班) values ('0001', '前台一', ?), ('0002', '前台二', ?), "
              u"('0003', '前台一', ?)"_s,
              {false, false, true});
    m_ini->WriteFloat(u"TAVRO"_s, u"REMAIN"_s, 50);
    m_ini->WriteBool(u"TAVRO"_s, u"SHIFT"_s, true);
    Money startCash;
    auto c = context();
    bool asked = false;
    // An open shift of this workstation is taken over without asking for start cash, so the
    // callback must not run.
    QVERIFY(Shifts::runLoginSteps(c, startCash, [&] {
        asked = true;
        return Shifts::StartCash::Entered;
    }));
    QVERIFY(!asked);
    const auto rows = db().rows(u"select 编号, 客户机编号, 是否交班 from 交班表 order by 编号"_s);
    QStringList seen;
    for (const auto &r : rows)
        seen << r.value(0).toString() + u'/' + r.value(1).toString();
    // This workstation's open shift is carried on with its takings; nothing is deleted.
    QCOMPARE(seen, QStringList({u"0001/前台一"_s, u"0002/前台二"_s, u"0003/前台一"_s}));
    // Taking over clears SHIFT and RECKONING and points BIANHAO at the open shift 0001, not at the
    // handed-over 0003.
    QCOMPARE(m_ini->ReadBool(u"TAVRO"_s, u"SHIFT"_s), false);
    QCOMPARE(m_ini->ReadBool(u"TAVRO"_s, u"RECKONING"_s), false);
    QCOMPARE(m_ini->ReadString(u"TAVRO"_s, u"BIANHAO"_s), u"0001"_s);
}

void TestFrontdeskRecords::loginStepsWithStartCash()
{
    // RECKONING set with AUTO clear is the case in which login asks for a start amount.
    m_ini->WriteBool(u"TAVRO"_s, u"RECKONING"_s, true);
    m_ini->WriteBool(u"TAVRO"_s, u"AUTO"_s, false);
    Money startCash;
    auto c = context();
    QVERIFY(Shifts::runLoginSteps(c, startCash, [&] {
        // confirmStartCash is called as the dialog would call it, with the parsed 200.5.
        Shifts::confirmStartCash(c, startCash, *Money::parse(u"200.5"_s));
        return Shifts::StartCash::Entered;
    }));
    // The dialog's own shift was replaced by the login's, which starts from the typed amount.
    const auto rows = db().rows(u"select 编号, 当班时钱箱初始金额 from 交班表"_s);
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(Money::fromVariant(rows.front().value(1)).toSqlText(), u"200.5000"_s);
    // The typed amount becomes both CASH and REMAIN, and startCash is used up, as in ShiftRefresh
    // after a settlement.
    QCOMPARE(m_ini->ReadString(u"TAVRO"_s, u"CASH"_s), u"200.5"_s);
    QCOMPARE(m_ini->ReadString(u"TAVRO"_s, u"REMAIN"_s), u"200.5"_s);
    QCOMPARE(startCash.units(), 0);
}

void TestFrontdeskRecords::loginStepsEndedAtStartCash()
{
    m_ini->WriteBool(u"TAVRO"_s, u"RECKONING"_s, true);
    Money startCash;
    auto c = context();
    // Quitting at the start-cash step ends the login with false and writes no shift.
    QVERIFY(!Shifts::runLoginSteps(c, startCash, [] { return Shifts::StartCash::Quit; }));
    QCOMPARE(db().scalar(u"select count(*) from 交班表"_s).toInt(), 0);
    QCOMPARE(m_ini->ReadBool(u"TAVRO"_s, u"RECKONING"_s), true); // the next login asks again
}

void TestFrontdeskRecords::shiftNumbersCountUp()
{
    // An existing 9999 shows that numbers count up past four digits instead of wrapping: the next
    // one is 10000. Small numbers are padded, as 0001 shows.
    db().exec(u"insert into 交班表 (编号, 客户机编号, 是否交班) values ('9999', 'x', ?)"_s, {true});
    Money startCash;
    auto c = context();
    Shifts::ShiftRefresh(c, startCash);
    QCOMPARE(m_ini->ReadString(u"TAVRO"_s, u"BIANHAO"_s), u"10000"_s);
}

void TestFrontdeskRecords::twoWorkstationsOpenShiftsAtOnce()
{
    // The other workstation has a settings file of its own, as each program has.
    TempHome otherHome;
    // The other workstation is 前台二, with the same embedded kind.
    otherHome.writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\nCOMPUTERNAME=前台二\n"_s);
    TIniIo otherIni(otherHome.settingsPath());
    // raceAtEveryStatement gets the fixture, a step that empties 交班表, two commands that each run
    // ShiftRefresh on the Database they are handed, and a check of the outcome.
    raceAtEveryStatement(
        *m_fx, [&] { db().exec(u"delete from 交班表"_s); },
        [&](Database &db) {
            Money cash;
            Shifts::Context c{db, *m_bast, *m_ini, m_clock, u"老王"_s};
            Shifts::ShiftRefresh(c, cash);
        },
        [&](Database &db) {
            ScriptedPrompter prompter;
            FakeClock clock;
            // This workstation has its own prompter, clock and TBast on the given connection, so
            // the two commands share only the database.
            TBast bast(db, prompter, clock);
            bast.setDBObject(db.engine() == Engine::SQLite ? pAccess : pMSSQL);
            Money cash;
            Shifts::Context c{db, bast, otherIni, clock, u"小李"_s};
            Shifts::ShiftRefresh(c, cash);
        },
        [&](qint64) {
            QStringList rows;
            for (const QSqlRecord &r : db().rows(u"select 编号, 客户机编号 from 交班表 order by 编号"_s))
                rows << r.value(1).toString() + u' ' + r.value(0).toString();
            // After sorting, the 前台一 row comes first, because 一 sorts before 二, whichever number
            // each row got.
            rows.sort();
            // Two shifts with two numbers, and each workstation keeps its own.
            QCOMPARE(rows.size(), 2);
            const QString mine = m_ini->ReadString(u"TAVRO"_s, u"BIANHAO"_s);
            const QString theirs = otherIni.ReadString(u"TAVRO"_s, u"BIANHAO"_s);
            // Either workstation may get 0001. The check requires only that the two numbers differ
            // and that each settings file names its own row.
            QCOMPARE(QSet<QString>({mine, theirs}), QSet<QString>({u"0001"_s, u"0002"_s}));
            QCOMPARE(rows, (QStringList{u"前台一 "_s + mine, u"前台二 "_s + theirs}));
        });
}

LUNET_DB_CORE_TEST_MAIN(TestFrontdeskRecords)
#include "tst_frontdeskrecords.moc"
