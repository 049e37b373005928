/*
 * Tests the booking of expenses and drawer withdrawals against the database, the numbering of
 * bookings, and the phrase list kept in the settings file. Each test function gets a fresh
 * temporary home, a database with the schema, a settings file naming the workstation 前台一, a clock
 * fixed at noon and a TBast built on that database. Shifts are inserted straight into 交班表 with
 * addShift, and the tables are read back as pipe-joined text rows, so that expected results are
 * plain string lists. Checks go through Expenses::check and Expenses::book and through the Phrases
 * read/write/fromMemo helpers.
 */
#include "Bast.h"
#include "DbFixture.h"
#include "Errors.h"
#include "Expenses.h"
#include "FakeClock.h"
#include "FaultInjection.h"
#include "IniIo.h"
#include "Phrases.h"
#include "Race.h"
#include "ScriptedPrompter.h"
#include "TempHome.h"
#include "Transaction.h"

#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

// Booking expenses and drawer withdrawals against the open shift, their numbers, and the phrase list
// of the descriptions.
class TestExpenses : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void refusals_data();
    void refusals();
    void rowWritten_data();
    void rowWritten();
    void withdrawalCountsForTheOpenShiftOnly_data();
    void withdrawalCountsForTheOpenShiftOnly();
    void amountsAddUpExactly();
    void numbers_data();
    void numbers();
    void failureAtAnyStatementWritesNothing_data();
    void failureAtAnyStatementWritesNothing();
    void twoWorkstationsBookAtOnce();
    void bookingWhileTheShiftIsHandedOver();
    void drawerSetting_data();
    void drawerSetting();
    void phrasesSurvive_data();
    void phrasesSurvive();
    void phrasesOfTheOlderLayout();
    void memoLines_data();
    void memoLines();

private:
    Database &db() { return m_fx->db(); }
    static Expenses::Entry entry(bool fromDrawer, const QString &amount, const QString &workstation = u"前台一"_s);
    void addShift(const QString &number, const QString &workstation, bool handedOver, const QVariant &withdrawn);
    QStringList rows(const QString &sql)
    {
        QStringList out;
        // Each record becomes one string with its cells joined by '|'; dates are printed as
        // yyyy-MM-dd so rows compare the same on every engine.
        for (const QSqlRecord &r : db().rows(sql)) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i) {
                const QVariant v = r.value(i);
                bool numeric = false;
                const double d = v.toDouble(&numeric);
                const bool isText = v.typeId() == QMetaType::QString;
                // A numeric text with a point, such as "30.50", becomes "30.5", and a double 20
                // becomes "20", but a text without a point, such as the number "0001", stays as
                // written so its leading zeros survive.
                if (v.typeId() == QMetaType::QDate)
                    cells << v.toDate().toString(u"yyyy-MM-dd"_s);
                else // numbers as plain numbers, whether the driver gives a number or a numeric text
                    cells << (numeric && (!isText || v.toString().contains(u'.')) ? QString::number(d, 'g', 10)
                                                                                  : v.toString());
            }
            out << cells.join(u'|');
        }
        return out;
    }
    // A shift with no withdrawal stored shows as 0, so a null and a zero compare alike.
    QStringList withdrawals() { return rows(u"select 编号, coalesce(提款金额, 0) from 交班表 order by 编号"_s); }
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<DbFixture> m_fx;
    std::unique_ptr<TIniIo> m_ini;
    ScriptedPrompter m_prompter;
    FakeClock m_clock;
    std::unique_ptr<TBast> m_bast;
};

// Builds the fixtures in dependency order: the home holds the settings file and the database, and
// TBast is built on the database and the fixed clock.
void TestExpenses::init()
{
    m_home = std::make_unique<TempHome>();
    m_fx = std::make_unique<DbFixture>(m_home.get(), DbFixture::WithSchema);
    m_home->writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\nCOMPUTERNAME=前台一\n"_s);
    m_ini = std::make_unique<TIniIo>(m_home->settingsPath());
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(12, 0, 0)));
    m_bast = std::make_unique<TBast>(db(), m_prompter, m_clock);
    // SQLite runs stand in for the Access data object, other engines for MSSQL.
    m_bast->setDBObject(db().engine() == Engine::SQLite ? pAccess : pMSSQL);
}

// Releases in reverse order of creation, so nothing is destroyed before an object built on top of
// it.
void TestExpenses::cleanup()
{
    m_bast.reset();
    m_ini.reset();
    m_fx.reset();
    m_home.reset();
}

// Cashier, description and taker are padded with spaces; rowWritten expects them stored trimmed.
Expenses::Entry TestExpenses::entry(bool fromDrawer, const QString &amount, const QString &workstation)
{
    Expenses::Entry e;
    e.shownNumber = u"0001"_s;
    e.fromDrawer = fromDrawer;
    e.cashier = u" 老王 "_s;
    e.amount = amount;
    e.description = u" 买菜 "_s;
    e.date = QDate(2026, 12, 16);
    e.taker = u" 小李 "_s;
    e.workstation = workstation;
    return e;
}

// Every shift starts with 200 in the drawer, cashier 老王, and is not settled; only its number,
// workstation, handover flag and withdrawn amount vary.
void TestExpenses::addShift(const QString &number, const QString &workstation, bool handedOver,
                            const QVariant &withdrawn)
{
    db().exec(u"insert into 交班表 (编号, 收银员, 客户机编号, 当班日期, 当班时间, 当班时钱箱初始金额, 提款金额, "
              u"是否交班, 是否结款) "
              u"values (?, '老王', ?, ?, '08:00:00', 200, ?, ?, ?)"_s,
              {number, workstation, QDate(2026, 12, 16), withdrawn, handedOver, false});
}

void TestExpenses::refusals_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("taker");
    QTest::addColumn<QString>("cashier");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("field");
    using F = Expenses::Field;
    // With every field empty only the amount is reported, so the amount is checked before taker
    // and cashier.
    QTest::newRow("no amount") << u""_s << u""_s << u""_s << u"请您支出金额！"_s << int(F::Amount);
    QTest::newRow("blank amount") << u"  "_s << u"小李"_s << u"老王"_s << u"请您支出金额！"_s << int(F::Amount);
    QTest::newRow("two points") << u"1.2.3"_s << u"小李"_s << u"老王"_s << u"请您支出金额！"_s << int(F::Amount);
    // A withdrawal takes money out of the drawer: -30 would put 30 in.
    const QString wrong = u"您输入的支出金额有误！支出金额应大于0且小于10000000000，请您重新输入！"_s;
    QTest::newRow("negative") << u"-30"_s << u"小李"_s << u"老王"_s << wrong << int(F::Amount);
    QTest::newRow("zero") << u"0.00"_s << u"小李"_s << u"老王"_s << wrong << int(F::Amount);
    QTest::newRow("beyond the limit") << u"10000000000"_s << u"小李"_s << u"老王"_s << wrong << int(F::Amount);
    // A taker of one space counts as missing; the cashier is empty too, yet the taker is reported
    // first.
    QTest::newRow("no taker") << u"30"_s << u" "_s << u""_s << u"请您填写提款人！"_s << int(F::Taker);
    QTest::newRow("no cashier") << u"30"_s << u"小李"_s << u"  "_s << u"请您填写当班收银员！"_s << int(F::Cashier);
}

// A refused entry must be refused the same way by check and by book, must write no booking, and
// must leave the shift's withdrawal at 20.
void TestExpenses::refusals()
{
    QFETCH(QString, amount);
    QFETCH(QString, taker);
    QFETCH(QString, cashier);
    QFETCH(QString, text);
    QFETCH(int, field);
    addShift(u"0001"_s, u"前台一"_s, false, 20);
    Expenses::Entry e = entry(true, amount);
    e.taker = taker;
    e.cashier = cashier;
    const auto refusal = Expenses::check(e);
    QVERIFY(refusal);
    QCOMPARE(refusal->message.text, text);
    QCOMPARE(refusal->message.caption, u"提示"_s);
    QCOMPARE(refusal->message.icon, Prompter::Icon::Information);
    QCOMPARE(int(refusal->focus), field);
    const auto out = Expenses::book(db(), *m_bast, e);
    QVERIFY(out.refusal);
    QCOMPARE(out.refusal->message.text, text);
    QCOMPARE(db().scalar(u"select count(*) from 支出入帐"_s).toInt(), 0);
    QCOMPARE(withdrawals(), QStringList{u"0001|20"_s});
}

void TestExpenses::rowWritten_data()
{
    QTest::addColumn<bool>("fromDrawer");
    QTest::addColumn<QString>("row");
    QTest::newRow("finance") << false << u"0001|2026-12-16|30.5|买菜|财务提款|小李|前台一|老王"_s;
    QTest::newRow("drawer") << true << u"0001|2026-12-16|30.5|买菜|钱箱提款|小李|前台一|老王"_s;
}

// A good entry of "30.50" is stored as 30.5 with its trimmed texts, under the shown number 0001,
// and the source column tells finance from drawer.
void TestExpenses::rowWritten()
{
    QFETCH(bool, fromDrawer);
    QFETCH(QString, row);
    const auto out = Expenses::book(db(), *m_bast, entry(fromDrawer, u"30.50"_s));
    QVERIFY(!out.refusal);
    QCOMPARE(out.number, u"0001"_s);
    QCOMPARE(
        rows(u"select 入帐编号, 支出日期, 支出金额, 支出说明, 提款出处, 提款人, 提款机号, 当班收银员 from 支出入帐"_s),
        QStringList{row});
}

// Shift 0001 on 前台一 is handed over, 0002 on 前台一 is open at 20, and 0003 on 前台二 is open at 0; a
// drawer withdrawal of 30 must land only on the open shift of the booking workstation.
void TestExpenses::withdrawalCountsForTheOpenShiftOnly_data()
{
    QTest::addColumn<bool>("fromDrawer");
    QTest::addColumn<QString>("workstation");
    QTest::addColumn<QString>("shift");
    QTest::addColumn<QStringList>("after");
    const QStringList before{u"0001|5"_s, u"0002|20"_s, u"0003|0"_s};
    QTest::newRow("drawer: the open shift 20 -> 50")
        << true << u"前台一"_s << u"0002"_s << QStringList{u"0001|5"_s, u"0002|50"_s, u"0003|0"_s};
    // The workstation name padded with spaces still matches 前台一, so 0002 goes from 20 to 50.
    QTest::newRow("drawer: name padded in the settings")
        << true << u" 前台一 "_s << u"0002"_s << QStringList{u"0001|5"_s, u"0002|50"_s, u"0003|0"_s};
    QTest::newRow("drawer: another workstation's shift")
        << true << u"前台二"_s << u"0003"_s << QStringList{u"0001|5"_s, u"0002|20"_s, u"0003|30"_s};
    // With no open shift for the workstation, the booking still succeeds, names no shift and
    // changes no withdrawal.
    QTest::newRow("drawer: no open shift") << true << u"前台三"_s << QString() << before;
    QTest::newRow("finance leaves the shift") << false << u"前台一"_s << QString() << before;
}

// In every case exactly one booking row is written, whatever happened to the shifts.
void TestExpenses::withdrawalCountsForTheOpenShiftOnly()
{
    QFETCH(bool, fromDrawer);
    QFETCH(QString, workstation);
    QFETCH(QString, shift);
    QFETCH(QStringList, after);
    addShift(u"0001"_s, u"前台一"_s, true, 5); // handed over
    addShift(u"0002"_s, u"前台一"_s, false, 20); // open
    addShift(u"0003"_s, u"前台二"_s, false, 0);
    const auto out = Expenses::book(db(), *m_bast, entry(fromDrawer, u"30"_s, workstation));
    QVERIFY(!out.refusal);
    QCOMPARE(out.shiftNumber, shift);
    QCOMPARE(withdrawals(), after);
    QCOMPARE(db().scalar(u"select count(*) from 支出入帐"_s).toInt(), 1);
}

void TestExpenses::amountsAddUpExactly()
{
    addShift(u"0001"_s, u"前台一"_s, false, 0);
    for (const QString &a : {u"0.1"_s, u"0.2"_s, u"350.65"_s})
        QVERIFY(!Expenses::book(db(), *m_bast, entry(true, a)).refusal);
    QCOMPARE(Money::fromVariant(db().scalar(u"select 提款金额 from 交班表"_s)).format(u"0.00"_s), u"350.95"_s);
    QCOMPARE(rows(u"select 入帐编号, 支出金额 from 支出入帐 order by 入帐编号"_s),
             (QStringList{u"0001|0.1"_s, u"0002|0.2"_s, u"0003|350.65"_s}));
}

void TestExpenses::numbers_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty table") << QStringList() << u"0001"_s << u"0001"_s;
    // The window showed 0001, but 0001 and 0002 were booked meanwhile, so the booking is stored as
    // 0003.
    QTest::newRow("taken since the window opened") << QStringList{u"0001"_s, u"0002"_s} << u"0001"_s << u"0003"_s;
    // After 9999 the number grows to five digits, 10000, rather than wrapping.
    QTest::newRow("past the width") << QStringList{u"9999"_s} << u"10000"_s << u"10000"_s;
    // Existing numbers 9 and 10 are compared as numbers, not as text, so the next one is 0011.
    QTest::newRow("numeric order") << QStringList{u"9"_s, u"10"_s} << u"0010"_s << u"0011"_s;
}

void TestExpenses::numbers()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    for (const QString &n : existing)
        db().exec(u"insert into 支出入帐 (入帐编号, 支出金额) values (?, 1)"_s, {n});
    // The proposed number is checked only when it is still free; with two existing rows the shown
    // number is a stale one given by the table.
    if (existing.size() < 2)
        QCOMPARE(Expenses::proposedNumber(*m_bast), shown);
    Expenses::Entry e = entry(false, u"1"_s);
    e.shownNumber = shown;
    const auto out = Expenses::book(db(), *m_bast, e);
    QVERIFY(!out.refusal);
    QCOMPARE(out.number, stored);
    QCOMPARE(db().scalar(u"select count(*) from 支出入帐 where 入帐编号 = ?"_s, {stored}).toInt(), 1);
}

void TestExpenses::failureAtAnyStatementWritesNothing_data()
{
    QTest::addColumn<bool>("fromDrawer");
    QTest::newRow("drawer") << true;
    QTest::newRow("finance") << false;
}

// A booking 0001 already exists, so the new one must be stored as 0002.
void TestExpenses::failureAtAnyStatementWritesNothing()
{
    QFETCH(bool, fromDrawer);
    addShift(u"0001"_s, u"前台一"_s, false, 20);
    db().exec(u"insert into 支出入帐 (入帐编号, 支出金额) values ('0001', 1)"_s);
    failAtEveryStatement(
        db(), [&] { QVERIFY(!Expenses::book(db(), *m_bast, entry(fromDrawer, u"30"_s)).refusal); },
        [&] { return withdrawals() + rows(u"select 入帐编号, 支出金额 from 支出入帐 order by 入帐编号"_s); });
    // A QVERIFY inside the helper's lambdas returns only from that lambda, so the test stops here
    // if any of them failed.
    QVERIFY(!QTest::currentTestFailed());
    // After the helper, both tables hold the effects of exactly one booking: a drawer withdrawal
    // raises the shift from 20 to 50, a finance one leaves it at 20.
    QCOMPARE(withdrawals(), QStringList{fromDrawer ? u"0001|50"_s : u"0001|20"_s});
    QCOMPARE(rows(u"select 入帐编号, 支出金额 from 支出入帐 order by 入帐编号"_s),
             (QStringList{u"0001|1"_s, u"0002|30"_s}));
}

// Two workstations book at once against freshly reset tables; whichever order the statements
// interleave in, the two bookings must take distinct numbers and each must count on its own
// workstation's shift.
void TestExpenses::twoWorkstationsBookAtOnce()
{
    raceAtEveryStatement(
        *m_fx,
        [&] {
            db().exec(u"delete from 支出入帐"_s);
            db().exec(u"delete from 交班表"_s);
            addShift(u"0001"_s, u"前台一"_s, false, 20);
            addShift(u"0002"_s, u"前台二"_s, false, 0);
        },
        [&](Database &on) {
            // Both opened their window on an empty table: both were shown 0001.
            const auto out = Expenses::book(on, *m_bast, entry(true, u"30"_s));
            QVERIFY(!out.refusal);
        },
        [&](Database &on) {
            // The second workstation books on the connection it was handed, with its own TBast,
            // prompter and clock.
            ScriptedPrompter prompter;
            FakeClock clock;
            TBast bast(on, prompter, clock);
            bast.setDBObject(on.engine() == Engine::SQLite ? pAccess : pMSSQL);
            Expenses::Entry e = entry(true, u"12.5"_s, u"前台二"_s);
            e.taker = u"小张"_s;
            // A refusal is raised as an AppError, so the racing helper sees this side fail.
            if (Expenses::book(on, bast, e).refusal)
                throw AppError(u"refused"_s);
        },
        [&](qint64) {
            QStringList stored = rows(u"select 入帐编号, 提款人, 支出金额, 提款机号 from 支出入帐"_s);
            stored.sort();
            QCOMPARE(stored.size(), 2);
            // Either booking may win 0001; the other must get 0002.
            QVERIFY2(stored == (QStringList{u"0001|小李|30|前台一"_s, u"0002|小张|12.5|前台二"_s})
                         || stored == (QStringList{u"0001|小张|12.5|前台二"_s, u"0002|小李|30|前台一"_s}),
                     qPrintable(stored.join(u", "_s)));
            // Shift 0001 goes from 20 to 50 with the 30, and shift 0002 from 0 to 12.5.
            QCOMPARE(withdrawals(), (QStringList{u"0001|50"_s, u"0002|12.5"_s}));
        });
}

// A drawer withdrawal of 30 races a handover of shift 0001, which started with 200 in the drawer
// and 20 withdrawn.
void TestExpenses::bookingWhileTheShiftIsHandedOver()
{
    // The handover as another workstation runs it: it closes the shift with the withdrawals it read.
    raceAtEveryStatement(
        *m_fx,
        [&] {
            db().exec(u"delete from 支出入帐"_s);
            db().exec(u"delete from 交班表"_s);
            addShift(u"0001"_s, u"前台一"_s, false, 20);
        },
        [&](Database &on) { QVERIFY(!Expenses::book(on, *m_bast, entry(true, u"30"_s)).refusal); },
        [&](Database &on) {
            runCommand(on, [&](Transaction &tx) {
                // The handover reads the withdrawn total and stores 200 minus it as the drawer
                // balance, inside one transaction.
                const Money drawn = Money::fromVariant(on.scalar(u"select 提款金额 from 交班表 where 编号 = '0001'"_s));
                on.write(u"update 交班表 set 是否交班 = ?, 交班时钱箱余额 = ? where 编号 = '0001'"_s,
                         {true, (Money::fromYuan(200) - drawn).toVariant()});
                tx.commit();
            });
        },
        [&](qint64) {
            QCOMPARE(db().scalar(u"select count(*) from 支出入帐"_s).toInt(), 1);
            const auto r = db().rows(u"select 提款金额, 交班时钱箱余额 from 交班表"_s);
            const Money drawn = Money::fromVariant(r[0].value(0));
            const Money left = Money::fromVariant(r[0].value(1));
            // The withdrawal is either in the handed-over figures or was never counted for the shift.
            QVERIFY2((drawn == Money::fromYuan(50) && left == Money::fromYuan(150))
                         || (drawn == Money::fromYuan(20) && left == Money::fromYuan(180)),
                     qPrintable(drawn.toSqlText() + u' ' + left.toSqlText()));
        });
}

// Only CASHBOX=1 in the POS section opens the drawer; 0, a missing key and a missing settings file
// all mean no drawer.
void TestExpenses::drawerSetting_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("opens");
    QTest::newRow("on") << u"[POS]\nCASHBOX=1\n"_s << true;
    QTest::newRow("off") << u"[POS]\nCASHBOX=0\n"_s << false;
    QTest::newRow("missing") << u"[TAVRO]\nDATAOBJECT=ACCESS\n"_s << false;
    QTest::newRow("no settings file") << QString() << false;
}

void TestExpenses::drawerSetting()
{
    QFETCH(QString, settings);
    QFETCH(bool, opens);
    // The removal is verified, so the last row really runs without a settings file.
    if (settings.isNull())
        QVERIFY(QFile::remove(m_home->settingsPath()));
    else
        m_home->writeSettings(settings);
    QCOMPARE(Expenses::opensDrawer(TIniIo(m_home->settingsPath())), opens);
}

void TestExpenses::phrasesSurvive_data()
{
    QTest::addColumn<QStringList>("phrases");
    QTest::newRow("two") << QStringList{u"水电费"_s, u"买菜"_s};
    // Phrases that look like ini syntax, such as keys, section headers, comments and quotes, must
    // come back as written.
    QTest::newRow("ini syntax") << QStringList{u"a=b"_s, u"[房租]"_s, u";备注"_s, u"=="_s, u"\"引号\""_s};
    // Leading, trailing and inner blanks, empty phrases and tabs are kept.
    QTest::newRow("blanks") << QStringList{u"  煤气 费  "_s, u""_s, u" "_s, u"\t税"_s};
    // Duplicates and phrases differing only in case stay separate entries.
    QTest::newRow("duplicates and case") << QStringList{u"买菜"_s, u"买菜"_s, u"Tax"_s, u"TAX"_s};
    QTest::newRow("numbers as phrases") << QStringList{u"2"_s, u"1"_s};
    QTest::newRow("none") << QStringList();
}

// The settings file holds another section on each side of SPENDMEMO and an old entry in it;
// writing replaces the whole section, and the key count shows the old entry is gone.
void TestExpenses::phrasesSurvive()
{
    QFETCH(QStringList, phrases);
    m_home->writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\n\n[SPENDMEMO]\n旧=\n\n[POS]\nCASHBOX=1\n"_s);
    TIniIo ini(m_home->settingsPath());
    Phrases::write(ini, u"SPENDMEMO"_s, phrases);
    QCOMPARE(Phrases::read(ini, u"SPENDMEMO"_s), phrases);
    // The sections around it stay.
    QCOMPARE(ini.ReadString(u"TAVRO"_s, u"DATAOBJECT"_s), u"ACCESS"_s);
    QVERIFY(ini.ReadBool(u"POS"_s, u"CASHBOX"_s));
    QCOMPARE(ini.ReadSection(u"SPENDMEMO"_s).size(), phrases.size());
}

// In this layout each phrase is a key with an empty value; read returns the keys in file order,
// and a missing section gives an empty list.
void TestExpenses::phrasesOfTheOlderLayout()
{
    m_home->writeSettings(u"[SPENDMEMO]\n水电费=\n买菜=\n"_s);
    const TIniIo ini(m_home->settingsPath());
    QCOMPARE(Phrases::read(ini, u"SPENDMEMO"_s), (QStringList{u"水电费"_s, u"买菜"_s}));
    QCOMPARE(Phrases::read(ini, u"NONE"_s), QStringList());
}

// Lines split at each line break; only one final break is dropped, so "a\n\n b \n\n" gives a, an
// empty line, " b " and one empty line, with spaces kept.
void TestExpenses::memoLines_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QStringList>("phrases");
    QTest::newRow("empty") << u""_s << QStringList();
    QTest::newRow("two lines") << u"水电费\n买菜"_s << QStringList{u"水电费"_s, u"买菜"_s};
    QTest::newRow("final line break") << u"水电费\n买菜\n"_s << QStringList{u"水电费"_s, u"买菜"_s};
    QTest::newRow("blank lines inside") << u"a\n\n b \n\n"_s << QStringList{u"a"_s, u""_s, u" b "_s, u""_s};
    // A CRLF line end gives the same lines as a bare line feed.
    QTest::newRow("windows line ends") << u"a\r\nb"_s << QStringList{u"a"_s, u"b"_s};
}

void TestExpenses::memoLines()
{
    QFETCH(QString, memo);
    QFETCH(QStringList, phrases);
    QCOMPARE(Phrases::fromMemo(memo), phrases);
}

LUNET_DB_CORE_TEST_MAIN(TestExpenses)
#include "tst_expenses.moc"
