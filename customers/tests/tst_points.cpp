/*
 * Tests the points rule kept under the GRADE section of the settings, the points it earns on an
 * amount, how awards are written to member rows and to 积分记录, and how redemptions are checked,
 * refused and written. The rule tests work on settings files in a TempHome and never touch the
 * database. The award, redemption and notes tests call db(), which builds a fresh schema with one
 * seeded member the first time it is called in a test. cleanup() discards that fixture, so each
 * test starts again from the seeded state 150/100/50.
 */
#include "DbFixture.h"
#include "Errors.h"
#include "FaultInjection.h"
#include "IniIo.h"
#include "Members.h"
#include "PointsNotes.h"
#include "PointsRedemption.h"
#include "PointsRule.h"
#include "TempHome.h"
#include "TestData.h"
#include "Transaction.h"

#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

// The points rule in the settings, and redemptions on the member's points.
class TestPoints : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void ruleReadAsStored_data();
    void ruleReadAsStored();
    void ruleEarnsPoints_data();
    void ruleEarnsPoints();
    void ruleParsed_data();
    void ruleParsed();
    void ruleWrittenWhole();
    void awardBeyondThePointsColumnWritesNothing();
    void awardsOfOneCheckout_data();
    void awardsOfOneCheckout();
    void unwritableRuleIsRefused();
    void ruleMessages();

    void checks_data();
    void checks();
    void refusalReasons_data() { checks_data(); }
    void refusalReasons();
    void exceedsShown_data();
    void exceedsShown();
    void redeemsAllAvailablePoints();
    void redeemingMoreThanStoredWritesNothing();
    void redeemingNoPointsIsRefusedByTheCommand();
    void redeemingForAMemberGone();
    void redemptionIsWholeOrNothing();

    void notesKept();

private:
    // The rule tests need no database: it is made on first use.
    Database &db();
    void addMember(const QString &number, int points, int usable, int used);
    QString pointsOf(const QString &number);
    int redemptions();
    static PointsRedemption::Request request(const QString &points, const QString &usable = u"100"_s);
    static PointsRedemption::Redemption redemption(int points, const QString &number = u"00001"_s);

    // Stays null until db() is first called in a test, and is reset again by cleanup().
    std::unique_ptr<DbFixture> m_fx;
};

void TestPoints::init() { }

Database &TestPoints::db()
{
    // The fixture is built lazily, so tests that only parse or read settings never pay for a
    // database.
    if (!m_fx) {
        m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
        // Every database test relies on this member: 150 points, 100 usable, 50 used.
        addMember(u"00001"_s, 150, 100, 50);
    }
    return m_fx->db();
}

void TestPoints::cleanup()
{
    // Destroying the fixture drops the database, so rows written by one test never reach the next.
    m_fx.reset();
}

void TestPoints::addMember(const QString &number, int points, int usable, int used)
{
    // The arguments fill the columns in parameter order, with 储蓄金额 fixed at 0, so a member's
    // points read back as "points/usable/used".
    db().write(u"insert into 顾客信息 (顾客编号, 顾客名, 性别, 类型, 联系电话, 积分, 可用积分, 已用积分, 储蓄金额) "
               "values (?, ?, ?, ?, ?, ?, ?, ?, 0)"_s,
               {number, u"张三"_s, u"男"_s, u"金卡"_s, u"13900000001"_s, points, usable, used});
}

QString TestPoints::pointsOf(const QString &number)
{
    // Returns the three columns as "积分/可用积分/已用积分", for example "150/100/50" for the seeded member.
    // A whole row can then be compared in one string.
    const auto rows = db().rows(u"select 积分, 可用积分, 已用积分 from 顾客信息 where 顾客编号 = ?"_s, {number});
    // An empty string, which no real row can produce, marks a member that is not stored.
    if (rows.empty())
        return {};
    const QSqlRecord &r = rows.front();
    return u"%1/%2/%3"_s.arg(r.value(0).toInt()).arg(r.value(1).toInt()).arg(r.value(2).toInt());
}

int TestPoints::redemptions()
{
    return db().scalar(u"select count(*) from 积分兑换"_s).toInt();
}

PointsRedemption::Request TestPoints::request(const QString &points, const QString &usable)
{
    return {u"00001"_s, u"00001"_s, u"张三"_s, u"金卡"_s, usable, points, u"兑换毛巾一条"_s};
}

// Builds a redemption already past the check, on a fixed day. It defaults to the seeded member so
// each test only states the points.
PointsRedemption::Redemption TestPoints::redemption(int points, const QString &number)
{
    return {QDate(2026, 12, 16), number, u"张三"_s, u"金卡"_s, points, u"兑换毛巾一条"_s};
}

void TestPoints::ruleReadAsStored_data()
{
    QTest::addColumn<QString>("settings");
    // A key that is missing is read as -1. The rule is expected to be on only in the first row,
    // where both keys are stored and non-zero.
    QTest::addColumn<int>("brim");
    QTest::addColumn<int>("standard");
    QTest::addColumn<bool>("on");
    // The settings text uses CRLF line ends, as the file is written in that form.
    QTest::newRow("10 yuan, 1 point") << u"[GRADE]\r\nBRIM=10\r\nSTANDARD=1\r\n"_s << 10 << 1 << true;
    QTest::newRow("keys missing") << u"[TAVRO]\r\nA=1\r\n"_s << -1 << -1 << false;
    QTest::newRow("switched off") << u"[GRADE]\r\nBRIM=0\r\nSTANDARD=5\r\n"_s << 0 << 5 << false;
    QTest::newRow("half stored") << u"[GRADE]\r\nBRIM=20\r\n"_s << 20 << -1 << false;
}

void TestPoints::ruleReadAsStored()
{
    QFETCH(QString, settings);
    QFETCH(int, brim);
    QFETCH(int, standard);
    QFETCH(bool, on);
    TempHome home;
    home.writeSettings(settings);
    const PointsRule rule = PointsRule::read(TIniIo(home.settingsPath()));
    QCOMPARE(rule.brim, brim);
    QCOMPARE(rule.standard, standard);
    QCOMPARE(rule.isOn(), on);
}

void TestPoints::ruleEarnsPoints_data()
{
    QTest::addColumn<int>("brim");
    QTest::addColumn<int>("standard");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("points");
    // 95.6 is taken as 96 whole yuan, which holds 9 full steps of 10, and each step earns 1 point,
    // giving 9.
    QTest::newRow("95.6 at 10 for 1") << 10 << 1 << u"95.6"_s << 9;
    // 99.5 rounds up to 100 yuan, which is 10 steps and so 10 points, not 9.
    QTest::newRow("rounded up to whole yuan") << 10 << 1 << u"99.5"_s << 10;
    QTest::newRow("two points a step") << 10 << 2 << u"95.6"_s << 18;
    QTest::newRow("off by brim") << 0 << 2 << u"95.6"_s << 0;
    QTest::newRow("off by standard") << 10 << 0 << u"95.6"_s << 0;
    QTest::newRow("missing keys") << -1 << -1 << u"95.6"_s << 0;
    // Beyond 32 bits: 42 × 100000000 wrapped to -94967296 in int arithmetic.
    QTest::newRow("beyond 32 bits") << 1 << 100000000 << u"42"_s << -1;
}

void TestPoints::ruleEarnsPoints()
{
    QFETCH(int, brim);
    QFETCH(int, standard);
    QFETCH(QString, amount);
    QFETCH(int, points);
    // The row's -1 stands for the 64-bit result: 42 yuan in steps of 1, at 100000000 points a
    // step, gives 4200000000.
    const qint64 expected = points >= 0 ? points : qint64(4200000000);
    // The rule type and Members must compute the same award, so both are checked against one
    // expected value.
    QCOMPARE((PointsRule{brim, standard}.pointsFor(*Money::parse(amount))), expected);
    QCOMPARE(Members::pointsFor(*Money::parse(amount), brim, standard), expected);
}

void TestPoints::ruleParsed_data()
{
    QTest::addColumn<QString>("brim");
    QTest::addColumn<QString>("standard");
    // In a refusal row, field names the input to focus: 1 for the first, 2 for the second, and 0
    // when the rule is taken.
    QTest::addColumn<QString>("refusal"); // empty: taken
    QTest::addColumn<int>("field");
    QTest::newRow("whole numbers") << u"10"_s << u"1"_s << QString() << 0;
    QTest::newRow("trimmed") << u" 10 "_s << u"1 "_s << QString() << 0;
    QTest::newRow("zeros") << u"0"_s << u"0"_s << QString() << 0;
    QTest::newRow("point in the first") << u"1.5"_s << u"1"_s << u"“1.5”不是有效的整数，积分策略未保存！"_s << 1;
    QTest::newRow("point in the second") << u"10"_s << u"0.5"_s << u"“0.5”不是有效的整数，积分策略未保存！"_s << 2;
    // When both inputs are bad, only the first is reported and focused.
    QTest::newRow("both bad: the first") << u"."_s << u"2."_s << u"“.”不是有效的整数，积分策略未保存！"_s << 1;
    // The input is beyond the int range, so it is refused as not a valid integer, not as too many
    // points.
    QTest::newRow("too large") << u"10"_s << u"99999999999"_s << u"“99999999999”不是有效的整数，积分策略未保存！"_s
                               << 2;
    QTest::newRow("empty") << u""_s << u"1"_s << u"“”不是有效的整数，积分策略未保存！"_s << 1;
    // The points of a bill of a million yuan must fit the points columns.
    const QString tooMany = u"按此积分策略，一次消费1000000元所得的积分将超出2147483647分，积分策略未保存！"_s;
    // The award limit: at a brim of 1 and a standard of S, a bill of 1000000 yuan earns 1000000 ×
    // S points.
    QTest::newRow("award beyond the points column") << u"1"_s << u"100000000"_s << tooMany << 2;
    // 1000000 × 2148 = 2148000000, which is just past 2147483647, so the rule is refused.
    QTest::newRow("just beyond") << u"1"_s << u"2148"_s << tooMany << 2;
    // 1000000 × 2147 = 2147000000 still fits.
    QTest::newRow("just within") << u"1"_s << u"2147"_s << QString() << 0;
    // 1000000 / 1000 = 1000 steps, times 2147483, gives 2147483000, which fits.
    QTest::newRow("large steps") << u"1000"_s << u"2147483"_s << QString() << 0;
}

void TestPoints::awardBeyondThePointsColumnWritesNothing()
{
    // Puts the member 647 short of the int maximum 2147483647.
    db().write(u"update 顾客信息 set 积分 = 2147483000, 可用积分 = 100 where 顾客编号 = '00001'"_s);
    Members::PointsAward award{QDate(2026, 12, 16),   u"00001"_s, u"金卡"_s, u"张三"_s, u"消费获赠"_s, u"B1"_s,
                               Money::fromYuan(1000), 1000};
    const QString before = pointsOf(u"00001"_s);
    // An award of 1000 would take 积分 to 2147484000, so it must throw, and the rollback leaves both
    // the member row and 积分记录 untouched.
    QVERIFY_THROWS_EXCEPTION(AppError, runCommand(db(), [&](Transaction &tx) {
                                 Members::awardPoints(db(), award);
                                 tx.commit();
                             }));
    QCOMPARE(pointsOf(u"00001"_s), before);
    QCOMPARE(db().scalar(u"select count(*) from 积分记录"_s).toInt(), 0);
    // An award beyond what the column could ever hold is refused before any statement.
    award.points = qint64(1) << 40;
    QVERIFY_THROWS_EXCEPTION(AppError, Members::awardPoints(db(), award));
    // What still fits is awarded.
    award.points = 647;
    // 2147483000 + 647 = 2147483647 exactly, the largest total the column accepts.
    QVERIFY(Members::awardPoints(db(), award));
    QCOMPARE(pointsOf(u"00001"_s).section(u'/', 0, 0), u"2147483647"_s);
}

void TestPoints::awardsOfOneCheckout_data()
{
    QTest::addColumn<QString>("referrer"); // who the second award goes to
    QTest::addColumn<qint64>("points"); // of the second award
    // Holds the vector of flags returned by awardPoints, written as "1"/"0" and joined by spaces.
    QTest::addColumn<QString>("done"); // each award made: 1, not: 0
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QStringList>("records");
    // 00001 goes from 150/100/50 to 155/105/50 with its 5 points, and 00002 from 0/0/0 to 3/3/0.
    // 已用积分 is never changed by an award.
    QTest::newRow("member and referrer") << u"00002"_s << qint64(3) << u"1 1"_s
                                         << QStringList{u"00001|155/105/50"_s, u"00002|3/3/0"_s}
                                         << QStringList{u"00001|消费获赠|5"_s, u"00002|推荐人获赠|3"_s};
    // An award to a missing member is skipped and reported as 0, with no 积分记录 row, while the other
    // award still goes through.
    QTest::newRow("referrer not there") << u"00009"_s << qint64(3) << u"1 0"_s
                                        << QStringList{u"00001|155/105/50"_s, u"00002|0/0/0"_s}
                                        << QStringList{u"00001|消费获赠|5"_s};
    // Both awards land on 00001: 150+5+3 = 158 and 100+5+3 = 108.
    QTest::newRow("the member twice") << u"00001"_s << qint64(3) << u"1 1"_s
                                      << QStringList{u"00001|158/108/50"_s, u"00002|0/0/0"_s}
                                      << QStringList{u"00001|消费获赠|5"_s, u"00001|推荐人获赠|3"_s};
}

void TestPoints::awardsOfOneCheckout()
{
    QFETCH(QString, referrer);
    QFETCH(qint64, points);
    QFETCH(QString, done);
    QFETCH(QStringList, members);
    QFETCH(QStringList, records);
    // Added in each row, since every test gets a fresh database holding only 00001.
    addMember(u"00002"_s, 0, 0, 0);
    const QDate day(2026, 12, 16);
    const std::vector<Members::PointsAward> awards{
        {day, u"00001"_s, u"金卡"_s, u"张三"_s, u"消费获赠"_s, u"B1"_s, Money::fromYuan(50), 5},
        {day, referrer, u"金卡"_s, u"李四"_s, u"推荐人获赠"_s, u"B1"_s, Money::fromYuan(50), points}};
    std::vector<bool> made;
    // The awards run inside one command, and only the commit makes them stay.
    runCommand(db(), [&](Transaction &tx) {
        made = Members::awardPoints(db(), awards);
        tx.commit();
    });
    QStringList madeText;
    for (const bool m : made)
        madeText << (m ? u"1"_s : u"0"_s);
    QCOMPARE(madeText.join(u' '), done);
    QCOMPARE((QStringList{u"00001|"_s + pointsOf(u"00001"_s), u"00002|"_s + pointsOf(u"00002"_s)}), members);
    QStringList written;
    for (const QSqlRecord &r : db().rows(u"select 顾客编号, 积分来源, 获得积分 from 积分记录 order by id"_s))
        written << u"%1|%2|%3"_s.arg(r.value(0).toString(), r.value(1).toString()).arg(r.value(2).toInt());
    QCOMPARE(written, records);

    // Together beyond what the columns hold: the second award is refused, and the first with it.
    db().write(u"update 顾客信息 set 积分 = 2147483000 where 顾客编号 = '00001'"_s);
    // 2147483000 + 5 + 643 = 2147483648, which is one past the maximum, so the batch fails on the
    // second award and the first one is rolled back with it.
    const QString before = pointsOf(u"00001"_s);
    std::vector<Members::PointsAward> tooMany = awards;
    tooMany[1].number = u"00001"_s;
    tooMany[1].points = 643;
    QVERIFY_THROWS_EXCEPTION(AppError, runCommand(db(), [&](Transaction &tx) {
                                 Members::awardPoints(db(), tooMany);
                                 tx.commit();
                             }));
    QCOMPARE(pointsOf(u"00001"_s), before);
    // Only the records of the first part remain, so the count equals the expected records of this
    // row.
    QCOMPARE(db().scalar(u"select count(*) from 积分记录"_s).toInt(), records.size());
}

void TestPoints::redeemingNoPointsIsRefusedByTheCommand()
{
    // A negative count would pass the guard "可用积分 >= ?" and add points.
    const QString before = pointsOf(u"00001"_s);
    // Both counts must throw from the command itself, without leaning on the window's check.
    for (const int points : {-5, 0})
        QVERIFY_THROWS_EXCEPTION(AppError, PointsRedemption::redeem(db(), redemption(points)));
    QCOMPARE(pointsOf(u"00001"_s), before);
    QCOMPARE(redemptions(), 0);
}

void TestPoints::ruleParsed()
{
    QFETCH(QString, brim);
    QFETCH(QString, standard);
    QFETCH(QString, refusal);
    QFETCH(int, field);
    const auto parsed = PointsRule::parse(brim, standard);
    // A taken rule must hold the inputs as integers after trimming, so " 10 " becomes 10.
    if (refusal.isEmpty()) {
        QVERIFY(std::holds_alternative<PointsRule>(parsed));
        QCOMPARE(std::get<PointsRule>(parsed).brim, brim.trimmed().toInt());
        QCOMPARE(std::get<PointsRule>(parsed).standard, standard.trimmed().toInt());
        return;
    }
    QVERIFY(std::holds_alternative<PointsRule::Refusal>(parsed));
    const auto &r = std::get<PointsRule::Refusal>(parsed);
    QCOMPARE(r.message.text, refusal);
    QCOMPARE(r.message.caption, u"错误"_s);
    // The refusal names the field to focus and asks for its text to be selected.
    QCOMPARE(int(r.focus), field);
    QVERIFY(r.select);
}

void TestPoints::ruleWrittenWhole()
{
    TempHome home;
    // The settings file starts with an unrelated section, so the write has to add GRADE beside it.
    home.writeSettings(u"[TAVRO]\r\nA=1\r\n"_s);
    TIniIo ini(home.settingsPath());
    PointsRule{10, 1}.write(ini);
    QCOMPARE(ini.ReadString(u"GRADE"_s, u"BRIM"_s), u"10"_s);
    QCOMPARE(ini.ReadString(u"GRADE"_s, u"STANDARD"_s), u"1"_s);
    // Reading back what was written must give the rule in force: 95.6 yuan earns 9 points.
    QCOMPARE(PointsRule::read(ini).pointsFor(*Money::parse(u"95.6"_s)), 9);
}

void TestPoints::unwritableRuleIsRefused()
{
    // The settings file has gone: the write is refused and says so.
    TempHome home;
    // The directory does not exist, so the file cannot be created there.
    TIniIo broken(home.path() + u"/nowhere/collocate.ini"_s);
    QVERIFY_THROWS_EXCEPTION(IniError, PointsRule({10, 1}).write(broken));
    // A refused write must leave no file behind.
    QVERIFY(!QFile::exists(broken.IniFilePath()));
}

void TestPoints::ruleMessages()
{
    QVERIFY(PointsRule::switchesOff(u"0"_s, u"1"_s));
    QVERIFY(PointsRule::switchesOff(u"10"_s, u"0"_s));
    // "00" is expected not to switch the rule off, so the check compares the text with "0" rather
    // than its value.
    QVERIFY(!PointsRule::switchesOff(u"00"_s, u"1"_s));
    QVERIFY(!PointsRule::switchesOff(u"10"_s, u"1"_s));
    const auto question = PointsRule::switchOffQuestion();
    QCOMPARE(question.text, u"数据设置为“0”将不实行顾客积分策略！您确信不实行此策略吗？"_s);
    QCOMPARE(question.buttons, Prompter::Yes | Prompter::No);
    // The saved message quotes both inputs as typed.
    QCOMPARE(PointsRule::savedMessage(u"10"_s, u"1"_s).text, u"顾客积分设置完成：在录顾客每消费10元积1分！"_s);
    QCOMPARE(PointsRule::savedMessage(u"10"_s, u"1"_s).buttons, Prompter::Ok);
    // When either input switches the rule off, the message says the rule is cancelled instead of
    // quoting the inputs.
    QCOMPARE(PointsRule::savedMessage(u"0"_s, u"1"_s).text, u"在录顾客消费积分策略已经取消！"_s);
    QCOMPARE(PointsRule::savedMessage(u"0"_s, u"1"_s).icon, Prompter::Icon::Information);
}

void TestPoints::checks_data()
{
    using F = PointsRedemption::Field;
    QTest::addColumn<QString>("number");
    // lookedUp is the number whose member was last fetched. An empty value means no member was
    // fetched, and usable then still holds its placeholder text.
    QTest::addColumn<QString>("lookedUp");
    QTest::addColumn<QString>("usable");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("note");
    // An empty caption means the request must pass the check.
    QTest::addColumn<QString>("caption"); // empty: taken
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("field");
    const QString n = u"00001"_s, note = u"兑换毛巾一条"_s;
    QTest::newRow("taken") << n << n << u"100"_s << u"100"_s << note << QString() << QString() << 0;
    QTest::newRow("trimmed number") << u" 00001 "_s << n << u"100"_s << u"30"_s << note << QString() << QString() << 0;
    QTest::newRow("no number") << u"  "_s << n << u"100"_s << u"30"_s << note << u"警告"_s
                               << u"请输入会员卡号,按回车键调用客户信息!"_s << int(F::Number);
    QTest::newRow("never looked up") << n << QString() << u"可用积分"_s << u"30"_s << note << u"警告"_s
                                     << u"卡号与调出的会员不符,请按回车键重新调用客户信息!"_s << int(F::Number);
    QTest::newRow("number changed since") << u"00002"_s << n << u"100"_s << u"30"_s << note << u"警告"_s
                                          << u"卡号与调出的会员不符,请按回车键重新调用客户信息!"_s << int(F::Number);
    // No usable points: the refusal focuses the number field, since the fix is to fetch another
    // member.
    QTest::newRow("no points") << n << n << u"0"_s << u"30"_s << note << u"警告"_s << u"顾客积分为空,无法兑换!"_s
                               << int(F::Number);
    QTest::newRow("points empty") << n << n << u"100"_s << u""_s << note << u"警告"_s << u"请输入所要使用的积分数量!"_s
                                  << int(F::Points);
    // "0" and "00" are treated the same as an empty count.
    QTest::newRow("points 0") << n << n << u"100"_s << u"0"_s << note << u"警告"_s << u"请输入所要使用的积分数量!"_s
                              << int(F::Points);
    QTest::newRow("points 00") << n << n << u"100"_s << u"00"_s << note << u"警告"_s << u"请输入所要使用的积分数量!"_s
                               << int(F::Points);
    QTest::newRow("one too many") << n << n << u"100"_s << u"101"_s << note << u"警告"_s
                                  << u"所使用的积分超过该顾客的可用积分!请重新输入积分!"_s << int(F::Points);
    // A count with a fraction is refused with the 错误 caption, not 警告.
    QTest::newRow("fraction") << n << n << u"100"_s << u"1.5"_s << note << u"错误"_s << u"会员积分有误!"_s
                              << int(F::Points);
    QTest::newRow("no note") << n << n << u"100"_s << u"30"_s << u"  \n"_s << u"警告"_s
                             << u"请输入兑换说明,可以按[预制说明]按钮,选择预选设置好的兑换说明!"_s << int(F::Note);
    // Everything is wrong here, and the number is reported first, so the number is checked before
    // the points.
    QTest::newRow("number before points") << u""_s << QString() << u"0"_s << u"0"_s << QString() << u"警告"_s
                                          << u"请输入会员卡号,按回车键调用客户信息!"_s << int(F::Number);
}

void TestPoints::checks()
{
    QFETCH(QString, number);
    QFETCH(QString, lookedUp);
    QFETCH(QString, usable);
    QFETCH(QString, points);
    QFETCH(QString, note);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(int, field);
    // The padded name checks that the check trims what it passes on.
    const PointsRedemption::Request r{number, lookedUp, u" 张三 "_s, u"金卡"_s, usable, points, note};
    const auto checked = PointsRedemption::check(r, QDate(2026, 12, 16));
    if (caption.isEmpty()) {
        QVERIFY(std::holds_alternative<PointsRedemption::Redemption>(checked));
        const auto &x = std::get<PointsRedemption::Redemption>(checked);
        QCOMPARE(x.number, u"00001"_s);
        QCOMPARE(x.name, u"张三"_s);
        QCOMPARE(x.points, points.toInt());
        QCOMPARE(x.day, QDate(2026, 12, 16));
        return;
    }
    QVERIFY(std::holds_alternative<PointsRedemption::Refusal>(checked));
    const auto &refusal = std::get<PointsRedemption::Refusal>(checked);
    QCOMPARE(refusal.message.caption, caption);
    QCOMPARE(refusal.message.text, text);
    QCOMPARE(int(refusal.focus), field);
}

// More points than the member has, whether found by the check or by the command, is told by its reason:
// the window empties the points typed for it alone.
void TestPoints::refusalReasons()
{
    QFETCH(QString, number);
    QFETCH(QString, lookedUp);
    QFETCH(QString, usable);
    QFETCH(QString, points);
    QFETCH(QString, note);
    QFETCH(QString, caption);
    const PointsRedemption::Request r{number, lookedUp, u" 张三 "_s, u"金卡"_s, usable, points, note};
    const auto checked = PointsRedemption::check(r, QDate(2026, 12, 16));
    if (caption.isEmpty())
        return;
    const auto &refusal = std::get<PointsRedemption::Refusal>(checked);
    // In the shared rows, only "one too many" is refused for lacking points. Every other refusal
    // must carry a different reason.
    const bool notEnough = QByteArray(QTest::currentDataTag()) == "one too many";
    QCOMPARE(refusal.reason == PointsRedemption::Reason::NotEnough, notEnough);
    using O = PointsRedemption::Outcome;
    // A refusal from the command maps to the same reason, so the window treats both sources alike.
    QCOMPARE(PointsRedemption::refusalFor(O::NotEnough).reason, PointsRedemption::Reason::NotEnough);
    QCOMPARE(PointsRedemption::refusalFor(O::MemberGone).reason, PointsRedemption::Reason::Other);
}

void TestPoints::exceedsShown_data()
{
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("usable");
    QTest::addColumn<bool>("exceeds");
    QTest::newRow("101 of 100") << u"101"_s << u"100"_s << true;
    // Redeeming every usable point is allowed, so only a count above the shown figure counts as
    // exceeding.
    QTest::newRow("100 of 100") << u"100"_s << u"100"_s << false;
    QTest::newRow("fraction not tested") << u"100.5"_s << u"100"_s << false;
    // Before a look-up, usable holds placeholder text, and nothing is reported as exceeded.
    QTest::newRow("before a look-up") << u"5"_s << u"可用积分"_s << false;
    QTest::newRow("empty") << u""_s << u"100"_s << false;
}

void TestPoints::exceedsShown()
{
    QFETCH(QString, points);
    QFETCH(QString, usable);
    QFETCH(bool, exceeds);
    QCOMPARE(PointsRedemption::exceedsShown(points, usable), exceeds);
}

void TestPoints::redeemsAllAvailablePoints()
{
    QCOMPARE(PointsRedemption::redeem(db(), redemption(100)), PointsRedemption::Outcome::Redeemed);
    // All 100 usable points move to 已用积分: 100→0 and 50→150.
    QCOMPARE(pointsOf(u"00001"_s), u"150/0/150"_s); // 积分 is never lowered
    const auto rows = db().rows(u"select 兑换日期, 会员编号, 会员姓名, 会员类型, 使用积分, 兑换说明 from 积分兑换"_s);
    QCOMPARE(rows.size(), size_t(1));
    const QSqlRecord &r = rows.front();
    QCOMPARE(r.value(0).toDate(), QDate(2026, 12, 16));
    QCOMPARE(r.value(1).toString(), u"00001"_s);
    QCOMPARE(r.value(2).toString(), u"张三"_s);
    QCOMPARE(r.value(3).toString(), u"金卡"_s);
    QCOMPARE(r.value(4).toInt(), 100);
    QCOMPARE(r.value(5).toString(), u"兑换毛巾一条"_s);
}

void TestPoints::redeemingMoreThanStoredWritesNothing()
{
    // The window showed 100, but another workstation has spent 30 of them since.
    db().write(u"update 顾客信息 set 可用积分 = 70 where 顾客编号 = '00001'"_s);
    // The command finds 70 against 100 asked and refuses without writing, even though the window's
    // check had passed.
    QCOMPARE(PointsRedemption::redeem(db(), redemption(100)), PointsRedemption::Outcome::NotEnough);
    QCOMPARE(pointsOf(u"00001"_s), u"150/70/50"_s);
    QCOMPARE(redemptions(), 0);
    const auto refusal = PointsRedemption::refusalFor(PointsRedemption::Outcome::NotEnough);
    QCOMPARE(refusal.message.text, u"所使用的积分超过该顾客的可用积分!请重新输入积分!"_s);
    QCOMPARE(refusal.focus, PointsRedemption::Field::Points);
}

void TestPoints::redeemingForAMemberGone()
{
    // 00009 is not stored, so the command reports the member as gone and writes no redemption.
    QCOMPARE(PointsRedemption::redeem(db(), redemption(10, u"00009"_s)), PointsRedemption::Outcome::MemberGone);
    QCOMPARE(redemptions(), 0);
    QCOMPARE(PointsRedemption::refusalFor(PointsRedemption::Outcome::MemberGone).message.text,
             u"卡号有误,不存在拥有此卡号的会员!"_s);
}

void TestPoints::redemptionIsWholeOrNothing()
{
    // FaultInjection is given the redemption and a snapshot of the two tables it touches.
    failAtEveryStatement(
        db(), [&] { PointsRedemption::redeem(db(), redemption(40)); },
        [&] {
            return TestData::tableSnapshot(db(), {u"顾客信息"_s, u"积分兑换"_s});
        });
    // Once a failure has been recorded, the checks below would only add noise.
    if (QTest::currentTestFailed())
        return;
    // After the run, exactly one redemption of 40 holds: 100-40 = 60 usable and 50+40 = 90 used.
    QCOMPARE(pointsOf(u"00001"_s), u"150/60/90"_s);
    QCOMPARE(redemptions(), 1);
}

void TestPoints::notesKept()
{
    PointsNotes notes(db());
    const qint64 a = notes.add(u"兑换毛巾一条"_s);
    const qint64 b = notes.add(u"兑换饮料一瓶"_s);
    // Each note added gets a larger id than the one before.
    QVERIFY(b > a);
    QVERIFY(notes.change(a, u"兑换毛巾两条"_s));
    notes.remove(b);
    // Changing a removed note reports false and writes nothing, and the list then holds only the
    // renamed first note.
    QVERIFY(!notes.change(b, u"无"_s));
    const auto list = notes.list();
    QCOMPARE(list.size(), size_t(1));
    QCOMPARE(list.front().id, a);
    QCOMPARE(list.front().text, u"兑换毛巾两条"_s);
}

LUNET_DB_CORE_TEST_MAIN(TestPoints)
#include "tst_points.moc"
