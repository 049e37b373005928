/*
 * Qt Test cases for stored-value top-ups. They cover parsing the typed fields into a TopUp or a
 * Refusal, looking up a member, and writing a top-up into the member's balance, points and record
 * tables. They also cover listing and removing those records. init builds a fresh DbFixture with
 * its schema, one member type and two seeded members before every test, and cleanup drops it.
 * member() and rows() turn database state into text so that expectations compare as plain strings.
 * The fault and race helpers run the same top-up with failures or a competing writer at each
 * statement, and the checks here show that a top-up lands whole or not at all.
 */
#include "DbFixture.h"
#include "Errors.h"
#include "FaultInjection.h"
#include "Race.h"
#include "StoredValue.h"

#include <QtTest>

#include <tuple>

using namespace Qt::StringLiterals;
using StoredValue::Field;

// Topping up a member's stored value and the records of the top-ups.
class TestStoredValue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void refused_data();
    void refused();
    void readsTheAmounts();
    void lookUp_data();
    void lookUp();

    void topUpWithBonus();
    void topUpWithoutBonusPointsWritesNoPointsRecord();
    void negativeTopUpIsRefusedByTheCommand();
    void balanceBeyondTheLimitIsRefused();
    void bonusPointsUpToWhatThePointsHold();
    void memberEnteredWithoutMoneyOrPoints();
    void memberGoneWritesNothing();
    void failureAtAnyStatementWritesNothing_data();
    void failureAtAnyStatementWritesNothing();
    void concurrentBalanceChangeIsNeverLost_data();
    void concurrentBalanceChangeIsNeverLost();
    void memberDeletedMeanwhile();

    void listJoinsTheMember();
    void deleteKeepsTheBalance();

private:
    Database &db() { return m_fx->db(); }
    void seed(Database &d);
    StoredValue::TopUp topUp(int amount = 100, int bonus = 20, int points = 5) const;
    QString member(const QString &number = u"00001"_s);
    QStringList rows(const QString &sql);

    // Created in init and released in cleanup, so db() is only valid while a test runs.
    std::unique_ptr<DbFixture> m_fx;
};

void TestStoredValue::init()
{
    // The 金卡 type with rate 8.5 is the only member type inserted. Member 00002's type 银卡 is
    // therefore missing, and lookUp refuses that member.
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    db().write(u"insert into 顾客类型 (类型, 折率, 启用, 积分下限, 积分上限) values (?, ?, ?, ?, ?)"_s,
               {u"金卡"_s, 8.5, true, 0, 499});
    seed(db());
}

void TestStoredValue::cleanup()
{
    m_fx.reset();
}

// A member with a balance of 30 and 10 points, 8 of them available; another of an unknown type.
void TestStoredValue::seed(Database &d)
{
    // All three tables are cleared first, so seed can run again to reset state before each round
    // of the race tests.
    d.exec(u"delete from 顾客信息"_s);
    d.exec(u"delete from 充值表"_s);
    d.exec(u"delete from 积分记录"_s);
    // Member 00001 has 10 cumulative points, 8 available, 2 used and a balance of 30. member()
    // renders this as "30.00 10/8/2".
    d.write(u"insert into 顾客信息 (顾客编号, 顾客名, 性别, 类型, 积分, 可用积分, 已用积分, 储蓄金额) "
            "values (?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {u"00001"_s, u"张三"_s, u"男"_s, u"金卡"_s, 10, 8, 2, 30});
    // Member 00002 starts at zero everywhere and belongs to the type that init never inserted.
    d.write(
        u"insert into 顾客信息 (顾客编号, 顾客名, 类型, 积分, 可用积分, 已用积分, 储蓄金额) values (?, ?, ?, 0, 0, 0, 0)"_s,
        {u"00002"_s, u"李四"_s, u"银卡"_s});
}

// Builds a top-up for member 00001 from whole yuan, with a fixed day and operator; tests override
// number, amount or day where needed.
StoredValue::TopUp TestStoredValue::topUp(int amount, int bonus, int points) const
{
    StoredValue::TopUp t;
    t.number = u"00001"_s;
    t.name = u"张三"_s;
    t.type = u"金卡"_s;
    t.amount = Money::fromYuan(amount);
    t.bonus = Money::fromYuan(bonus);
    t.points = points;
    t.day = QDate(2026, 12, 16);
    t.operatorName = u"管理员"_s;
    return t;
}

// Balance, cumulative and available points of a member, as one text.
QString TestStoredValue::member(const QString &number)
{
    const auto r = db().rows(u"select 储蓄金额, 积分, 可用积分, 已用积分 from 顾客信息 where 顾客编号 = ?"_s, {number});
    // A missing row yields "gone", which memberDeletedMeanwhile expects once the delete has run.
    if (r.empty())
        return u"gone"_s;
    return Money::fromVariant(r.front().value(0)).format(u"0.00"_s) + u" "_s + r.front().value(1).toString() + u"/"_s
        + r.front().value(2).toString() + u"/"_s + r.front().value(3).toString();
}

QStringList TestStoredValue::rows(const QString &sql)
{
    QStringList out;
    for (const QSqlRecord &r : db().rows(sql)) {
        QStringList cells;
        for (int i = 0; i < r.count(); ++i) {
            const QVariant v = r.value(i);
            // Doubles and any column whose name contains 金额 are formatted as money with two
            // decimals, so an amount reads as 100.00 whatever variant type the driver returns.
            cells << (v.typeId() == QMetaType::Double || r.fieldName(i).contains(u"金额"_s)
                          ? Money::fromVariant(v).format(u"0.00"_s)
                          : v.toString());
        }
        // Each row becomes one '|'-joined string, in the column order of the select.
        out << cells.join(u'|');
    }
    return out;
}

void TestStoredValue::refused_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("bonus");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("field");
    const QString wrong = u"您输入的会员编号有误！请您确认正确编号后重新输入！"_s;
    const QString noAmount = u"请您输入充值金额！"_s;
    const QString app = u"Lunet餐饮管理专家"_s;
    // A blank number is caught before anything else; the next row shows it wins even when the
    // amount is also missing.
    QTest::newRow("no number") << u"  "_s << u"100"_s << u"0"_s << u"0"_s << u"警告"_s << u"请您输入会员编号！"_s
                               << int(Field::Number);
    QTest::newRow("no number before no amount")
        << u""_s << u"0"_s << u"0"_s << u"0"_s << u"警告"_s << u"请您输入会员编号！"_s << int(Field::Number);
    QTest::newRow("number not ascii") << u"会员1"_s << u"100"_s << u"0"_s << u"0"_s << u"错误"_s << wrong
                                      << int(Field::Number);
    QTest::newRow("amount 0") << u"00001"_s << u"0"_s << u"0"_s << u"0"_s << u"警告"_s << noAmount
                              << int(Field::Amount);
    // Blanks around a zero amount are trimmed and give the same message as an empty amount.
    QTest::newRow("amount 0 with blanks")
        << u"00001"_s << u" 0 "_s << u"0"_s << u"0"_s << u"警告"_s << noAmount << int(Field::Amount);
    QTest::newRow("amount empty") << u"00001"_s << u""_s << u"0"_s << u"0"_s << u"警告"_s << noAmount
                                  << int(Field::Amount);
    // Text that does not parse is refused with the application caption and a message quoting the
    // input as typed.
    QTest::newRow("amount not a number") << u"00001"_s << u"1-2"_s << u"0"_s << u"0"_s << app
                                         << u"'1-2' is not a valid floating point value"_s << int(Field::Amount);
    QTest::newRow("bonus not a number") << u"00001"_s << u"100"_s << u"."_s << u"0"_s << app
                                        << u"'.' is not a valid floating point value"_s << int(Field::Bonus);
    QTest::newRow("points with a point") << u"00001"_s << u"100"_s << u"0"_s << u"1.5"_s << app
                                         << u"'1.5' is not a valid integer value"_s << int(Field::Points);
    // Eleven digits exceed the int range, so the points are refused as not an integer rather than
    // by the range message.
    QTest::newRow("points too many") << u"00001"_s << u"100"_s << u"0"_s << u"99999999999"_s << app
                                     << u"'99999999999' is not a valid integer value"_s << int(Field::Points);
    // A top-up takes money in: nothing below or at 0, nothing a balance could not hold.
    const QString amountWrong = u"您输入的充值金额有误！充值金额应大于0且小于10000000000，请您重新输入！"_s;
    const QString bonusWrong = u"您输入的奖励金额有误！奖励金额应不小于0且小于10000000000，请您重新输入！"_s;
    QTest::newRow("amount negative") << u"00001"_s << u"-40"_s << u"0"_s << u"0"_s << u"提示"_s << amountWrong
                                     << int(Field::Amount);
    QTest::newRow("amount of nothing") << u"00001"_s << u"0.0"_s << u"0"_s << u"0"_s << u"提示"_s << amountWrong
                                       << int(Field::Amount);
    // Fifteen digits parse as a number but reach past the 10000000000 limit, so the range message
    // applies, unlike "1e15", which is refused at parsing.
    QTest::newRow("amount of fifteen digits")
        << u"00001"_s << u"123456789012345"_s << u"0"_s << u"0"_s << u"提示"_s << amountWrong << int(Field::Amount);
    QTest::newRow("amount as an exponent") << u"00001"_s << u"1e15"_s << u"0"_s << u"0"_s << app
                                           << u"'1e15' is not a valid floating point value"_s << int(Field::Amount);
    QTest::newRow("bonus negative") << u"00001"_s << u"100"_s << u"-0.01"_s << u"0"_s << u"提示"_s << bonusWrong
                                    << int(Field::Bonus);
    QTest::newRow("bonus beyond the limit")
        << u"00001"_s << u"100"_s << u"10000000000"_s << u"0"_s << u"提示"_s << bonusWrong << int(Field::Bonus);
    QTest::newRow("points negative") << u"00001"_s << u"100"_s << u"0"_s << u"-2"_s << u"提示"_s
                                     << u"您输入的奖励积分有误！奖励积分应不小于0且小于2147483648，请您重新输入！"_s
                                     << int(Field::Points);
}

void TestStoredValue::refused()
{
    QFETCH(QString, number);
    QFETCH(QString, amount);
    QFETCH(QString, bonus);
    QFETCH(QString, points);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(int, field);
    // The braces give the number, amount, bonus and points texts in that order.
    const auto r = StoredValue::read({number, amount, bonus, points});
    QVERIFY(std::holds_alternative<StoredValue::Refusal>(r));
    const auto &refusal = std::get<StoredValue::Refusal>(r);
    QCOMPARE(refusal.message.caption, caption);
    QCOMPARE(refusal.message.text, text);
    QCOMPARE(int(refusal.focus), field);
}

void TestStoredValue::readsTheAmounts()
{
    const auto r = StoredValue::read({u" 00001 "_s, u" 12.5"_s, u"2.25 "_s, u"3"_s});
    QVERIFY(std::holds_alternative<StoredValue::TopUp>(r));
    const auto &t = std::get<StoredValue::TopUp>(r);
    QCOMPARE(t.number, u"00001"_s);
    // 12.5 becomes 125000 units and 2.25 becomes 22500, so one yuan is 10000 units, four decimal
    // places.
    QCOMPARE(t.amount, Money::fromUnits(125000));
    QCOMPARE(t.bonus, Money::fromUnits(22500));
    QCOMPARE(t.points, 3);
    // The largest amount a balance holds, and no bonus at all.
    const auto largest = StoredValue::read({u"00001"_s, u"9999999999.9999"_s, u"0"_s, u"0"_s});
    QVERIFY(std::holds_alternative<StoredValue::TopUp>(largest));
    // 9999999999.9999 is 99999999999999 units, the largest amount below the 10000000000 limit.
    QCOMPARE(std::get<StoredValue::TopUp>(largest).amount.units(), 99999999999999LL);
}

void TestStoredValue::lookUp_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name"); // empty: refused with `text`
    QTest::addColumn<QString>("text");
    const QString wrong = u"您输入的会员编号有误！请您确认正确编号后重新输入！"_s;
    QTest::newRow("member") << u" 00001 "_s << u"张三"_s << QString();
    QTest::newRow("empty") << u"   "_s << QString() << u"请您输入会员编号！"_s;
    QTest::newRow("nobody") << u"99999"_s << QString() << wrong;
    // The number exists, but its type has no row in 顾客类型, so it is refused with the same text as
    // an unknown number.
    QTest::newRow("type missing") << u"00002"_s << QString() << wrong;
    QTest::newRow("control character") << u"00001\u0007"_s << QString() << wrong;
    // Quote-laden input is refused as an ordinary wrong number and matches no member.
    QTest::newRow("quote") << u"' or '1'='1"_s << QString() << wrong;
}

void TestStoredValue::lookUp()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QString, text);
    const auto r = StoredValue::lookUp(db(), typed);
    // An empty expected name marks a refusal row; every such refusal puts focus on the number
    // field.
    if (name.isEmpty()) {
        QVERIFY(std::holds_alternative<StoredValue::Refusal>(r));
        QCOMPARE(std::get<StoredValue::Refusal>(r).message.text, text);
        QCOMPARE(std::get<StoredValue::Refusal>(r).focus, Field::Number);
        return;
    }
    QVERIFY(std::holds_alternative<Members::Member>(r));
    const auto &m = std::get<Members::Member>(r);
    QCOMPARE(m.name, name);
    QCOMPARE(m.type, u"金卡"_s);
    // The rate comes from the type inserted in init, not from the member row.
    QCOMPARE(m.rate, 8.5);
    QCOMPARE(m.points, 10);
    QCOMPARE(m.balance, Money::fromYuan(30));
}

void TestStoredValue::topUpWithBonus()
{
    QCOMPARE(StoredValue::topUp(db(), topUp()), StoredValue::Outcome::Done);
    // The balance is 30 + 100 + 20 = 150. Cumulative points are 10 + 5 = 15, available 8 + 5 = 13,
    // and used stays at 2.
    QCOMPARE(member(), u"150.00 15/13/2"_s);
    QCOMPARE(rows(u"select 会员编号, 充值日期, 充值金额, 奖励金额, 奖励积分, 操作员 from 充值表"_s),
             QStringList{u"00001|2026-12-16|100.00|20.00|5|管理员"_s});
    // The points record holds 无 as its order, the top-up amount 100 without the bonus, and the
    // source 充值获赠.
    QCOMPARE(rows(u"select 日期, 顾客编号, 顾客类型, 顾客姓名, 消费单, 对应金额, 获得积分, 积分来源 from 积分记录"_s),
             QStringList{u"2026-12-16|00001|金卡|张三|无|100.00|5|充值获赠"_s});
    // The other member is untouched.
    QCOMPARE(member(u"00002"_s), u"0.00 0/0/0"_s);
}

void TestStoredValue::topUpWithoutBonusPointsWritesNoPointsRecord()
{
    QCOMPARE(StoredValue::topUp(db(), topUp(100, 20, 0)), StoredValue::Outcome::Done);
    // With zero bonus points, the points figures stay at 10/8/2 while the money still rises to
    // 150.
    QCOMPARE(member(), u"150.00 10/8/2"_s);
    QCOMPARE(db().scalar(u"select count(*) from 充值表"_s).toInt(), 1);
    QCOMPARE(db().scalar(u"select count(*) from 积分记录"_s).toInt(), 0);
}

void TestStoredValue::negativeTopUpIsRefusedByTheCommand()
{
    // Whatever the window let through, the command takes money in only.
    const QString before = member();
    // The cases are a negative amount, a zero amount, a negative bonus and negative points. Each
    // must throw AppError and leave the member and both tables as they were.
    for (const auto &[amount, bonus, points] : {std::tuple{-50, 0, 0}, {0, 0, 0}, {100, -1, 0}, {100, 0, -2}}) {
        QVERIFY_THROWS_EXCEPTION(AppError, StoredValue::topUp(db(), topUp(amount, bonus, points)));
        QCOMPARE(member(), before);
        QCOMPARE(rows(u"select 充值金额 from 充值表"_s), QStringList());
        QCOMPARE(rows(u"select 获得积分 from 积分记录"_s), QStringList());
    }
}

void TestStoredValue::balanceBeyondTheLimitIsRefused()
{
    // Each top-up lies within the limit, but the balance they would make does not.
    const QString before = member();
    // Starting from an empty top-up, an amount of 9999999999 plus the seeded 30 gives a balance of
    // 10000000029, past the limit.
    StoredValue::TopUp t = topUp(0, 0, 0);
    t.amount = *Money::parse(u"9999999999"_s);
    QVERIFY_THROWS_EXCEPTION(AppError, StoredValue::topUp(db(), t));
    QCOMPARE(member(), before);
    QCOMPARE(rows(u"select 充值金额 from 充值表"_s), QStringList());
    // Up to just below the limit is kept, exactly.
    db().write(u"update 顾客信息 set 储蓄金额 = 0 where 顾客编号 = '00001'"_s);
    t.amount = *Money::parse(u"9999999999.9999"_s);
    QCOMPARE(StoredValue::topUp(db(), t), StoredValue::Outcome::Done);
    QCOMPARE(Money::fromVariant(db().scalar(u"select 储蓄金额 from 顾客信息 where 顾客编号 = '00001'"_s)).toSqlText(),
             u"9999999999.9999"_s);
}

void TestStoredValue::bonusPointsUpToWhatThePointsHold()
{
    // The largest bonus the check lets through, and the message names the first it refuses.
    const auto read = StoredValue::read({u"00002"_s, u"100"_s, u"0"_s, u"2147483647"_s});
    QVERIFY(std::holds_alternative<StoredValue::TopUp>(read));
    QCOMPARE(std::get<StoredValue::TopUp>(read).points, 2147483647);
    const auto below = StoredValue::read({u"00002"_s, u"100"_s, u"0"_s, u"-1"_s});
    QCOMPARE(std::get<StoredValue::Refusal>(below).message.text,
             u"您输入的奖励积分有误！奖励积分应不小于0且小于2147483648，请您重新输入！"_s);
    // Kept whole where the points columns have room for it...
    StoredValue::TopUp t = topUp(100, 0, 2147483647);
    t.number = u"00002"_s;
    QCOMPARE(StoredValue::topUp(db(), t), StoredValue::Outcome::Done);
    QCOMPARE(member(u"00002"_s), u"100.00 2147483647/2147483647/0"_s);
    // ...and refused with the system's own message, on either engine, where they have not.
    const QString before = member();
    try {
        // Member 00001 already holds 10 points, so adding 2147483647 overflows the points columns.
        // The command must throw this fixed text and leave the member and the record table
        // unchanged.
        StoredValue::topUp(db(), topUp(100, 0, 2147483647));
        QFAIL("a bonus beyond the member's room for points was kept");
    } catch (const AppError &e) {
        QCOMPARE(e.text(), u"获得的积分超出了积分能够记录的范围（2147483647分），请您检查积分策略！"_s);
    }
    QCOMPARE(member(), before);
    QCOMPARE(rows(u"select 会员编号 from 充值表"_s), QStringList{u"00002"_s});
}

// A quick entry writes only number, name and type: balance and points start at 0, never empty.
void TestStoredValue::memberEnteredWithoutMoneyOrPoints()
{
    db().write(u"insert into 顾客信息 (顾客编号, 顾客名, 类型) values ('00009', '赵六', '金卡')"_s);
    StoredValue::TopUp t = topUp();
    t.number = u"00009"_s;
    QCOMPARE(StoredValue::topUp(db(), t), StoredValue::Outcome::Done);
    // Null balance and points count as zero, giving 0 + 100 + 20 = 120 and 5 points, all
    // available.
    QCOMPARE(member(u"00009"_s), u"120.00 5/5/0"_s);
}

void TestStoredValue::memberGoneWritesNothing()
{
    StoredValue::TopUp t = topUp();
    t.number = u"99999"_s;
    // An unknown number is reported as NoMember rather than thrown.
    QCOMPARE(StoredValue::topUp(db(), t), StoredValue::Outcome::NoMember);
    QCOMPARE(db().scalar(u"select count(*) from 充值表"_s).toInt(), 0);
    QCOMPARE(db().scalar(u"select count(*) from 积分记录"_s).toInt(), 0);
    QCOMPARE(member(), u"30.00 10/8/2"_s);
    // Depth 0 shows that the transaction opened for the top-up was closed on this path.
    QCOMPARE(db().transactionDepth(), 0);
}

void TestStoredValue::failureAtAnyStatementWritesNothing_data()
{
    QTest::addColumn<int>("points");
    QTest::newRow("with bonus points") << 5;
    QTest::newRow("without bonus points") << 0;
}

void TestStoredValue::failureAtAnyStatementWritesNothing()
{
    QFETCH(int, points);
    const StoredValue::TopUp t = topUp(100, 20, points);
    // The snapshot lists both members and every row of both record tables as text, the state
    // handed to failAtEveryStatement to judge.
    auto snapshot = [&] {
        return QStringList{member(), member(u"00002"_s)} + rows(u"select * from 充值表"_s)
            + rows(u"select * from 积分记录"_s);
    };
    failAtEveryStatement(
        db(), [&] { StoredValue::topUp(db(), t); }, snapshot);
    // Once the helper has recorded a failure, the final checks are skipped.
    if (QTest::currentTestFailed())
        return;
    // After the run, exactly one top-up has been applied: a balance of 150, points rising only
    // when bonus points were given, and one record.
    QCOMPARE(member(), points ? u"150.00 15/13/2"_s : u"150.00 10/8/2"_s);
    QCOMPARE(db().scalar(u"select count(*) from 充值表"_s).toInt(), 1);
}

void TestStoredValue::concurrentBalanceChangeIsNeverLost_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("after");
    // 30 + 100 + 20 by the top-up; the other workstation's change on top.
    QTest::newRow("another top-up") << u"top-up"_s << u"200.00 20/18/2"_s;
    // 125000 units is 12.5, so 150 - 12.5 = 137.50, with the points unchanged.
    QTest::newRow("a payment by card") << u"deduction"_s << u"137.50 15/13/2"_s;
    // Redeeming 3 moves them from available to used: 13 - 3 = 10 and 2 + 3 = 5.
    QTest::newRow("points redeemed") << u"redemption"_s << u"150.00 15/10/5"_s;
}

void TestStoredValue::concurrentBalanceChangeIsNeverLost()
{
    QFETCH(QString, other);
    QFETCH(QString, after);
    // The callbacks are the reset, the top-up under test, the competing writer, and the final
    // check.
    raceAtEveryStatement(
        *m_fx, [&] { seed(db()); },
        [&](Database &d) { QCOMPARE(StoredValue::topUp(d, topUp()), StoredValue::Outcome::Done); },
        [&](Database &d) {
            if (other == u"top-up"_s) {
                StoredValue::topUp(d, topUp(40, 10, 5));
            } else if (other == u"deduction"_s) {
                // The deduction is guarded by the balance covering it and must change exactly one
                // row, whichever side ran first.
                QCOMPARE(
                    d.write(u"update 顾客信息 set 储蓄金额 = 储蓄金额 - ? where 顾客编号 = ? and 储蓄金额 >= ?"_s,
                            {Money::fromUnits(125000).toVariant(), u"00001"_s, Money::fromUnits(125000).toVariant()}),
                    1);
            } else {
                QCOMPARE(d.write(u"update 顾客信息 set 可用积分 = 可用积分 - ?, 已用积分 = 已用积分 + ? "
                                 "where 顾客编号 = ? and 可用积分 >= ?"_s,
                                 {3, 3, u"00001"_s, 3}),
                         1);
            }
        },
        [&](qint64) {
            QCOMPARE(member(), after);
            // A competing top-up writes its own points record, so there are two; the other changes
            // write none.
            QCOMPARE(db().scalar(u"select count(*) from 积分记录"_s).toInt(), other == u"top-up"_s ? 2 : 1);
        });
}

void TestStoredValue::memberDeletedMeanwhile()
{
    // Reset each round along with the seed, so every check sees the outcome of its own run.
    std::optional<StoredValue::Outcome> outcome;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            seed(db());
            outcome.reset();
        },
        [&](Database &d) { outcome = StoredValue::topUp(d, topUp()); },
        [&](Database &d) { d.write(u"delete from 顾客信息 where 顾客编号 = ?"_s, {u"00001"_s}); },
        [&](qint64) {
            // The delete always leaves member 00001 absent, whichever side ran first.
            QCOMPARE(member(), u"gone"_s);
            // Either the whole top-up came first, or none of it was written.
            const int records = db().scalar(u"select count(*) from 充值表"_s).toInt();
            // A Done outcome must have left one top-up record; otherwise none was written.
            QCOMPARE(records, *outcome == StoredValue::Outcome::Done ? 1 : 0);
            // The points record matches the top-up record count, so the two are written together
            // or not at all.
            QCOMPARE(db().scalar(u"select count(*) from 积分记录"_s).toInt(), records);
        });
}

void TestStoredValue::listJoinsTheMember()
{
    QCOMPARE(StoredValue::topUp(db(), topUp(100, 0, 0)), StoredValue::Outcome::Done);
    // The later top-up of 50 with a 10 bonus makes the balance 30 + 100 + 50 + 10 = 190.
    StoredValue::TopUp later = topUp(50, 10, 0);
    later.day = QDate(2026, 12, 17);
    QCOMPARE(StoredValue::topUp(db(), later), StoredValue::Outcome::Done);
    // A record for a number with no member. Its absence from both lists shows that the list keeps
    // only records joined to a member.
    db().write(
        u"insert into 充值表 (会员编号, 充值日期, 充值金额, 奖励金额, 奖励积分, 操作员) values ('77777', '2026-12-15', 5, 0, 0, 'x')"_s);
    const QString columns = u"select 充值金额, 顾客名, 储蓄金额 from "_s;
    // The statement starts with "select * from", replaced here to pick three columns. false gives
    // the 100 record before the 50 record, and true gives the reverse.
    QCOMPARE(rows(StoredValue::listStatement(false).replace(u"select * from "_s, columns)),
             (QStringList{u"100.00|张三|190.00"_s, u"50.00|张三|190.00"_s}));
    QCOMPARE(rows(StoredValue::listStatement(true).replace(u"select * from "_s, columns)),
             (QStringList{u"50.00|张三|190.00"_s, u"100.00|张三|190.00"_s}));
    // listSource is the text after "from", and a where clause can follow it.
    QCOMPARE(rows(columns + StoredValue::listSource() + u" where 充值金额 < 80"_s),
             QStringList{u"50.00|张三|190.00"_s});
}

void TestStoredValue::deleteKeepsTheBalance()
{
    QCOMPARE(StoredValue::topUp(db(), topUp()), StoredValue::Outcome::Done);
    // The only record's ID is read back and passed to remove.
    StoredValue::remove(db(), db().scalar(u"select ID from 充值表"_s).toLongLong());
    QCOMPARE(db().scalar(u"select count(*) from 充值表"_s).toInt(), 0);
    // Removing the record leaves the balance, the points and the points record as the top-up made
    // them.
    QCOMPARE(member(), u"150.00 15/13/2"_s);
    QCOMPARE(db().scalar(u"select count(*) from 积分记录"_s).toInt(), 1);
}

LUNET_DB_CORE_TEST_MAIN(TestStoredValue)
#include "tst_storedvalue.moc"
