/*
 * Times one stored-value top-up through StoredValue::topUp against the same four statements sent
 * bare through BareStatements in one transaction, on a database that buildData fills with 5000
 * members and 30000 earlier top-ups. run builds the data, reopens the connection and then
 * alternates the two sides runs * 10 times. It keeps the fastest time of each side and the
 * statement count of the last program run, and hands them to ratioAgainstBare. The program side
 * tops up member topUp(r) and the bare side tops up topUp(r + 1), so the two sides write to
 * different members.
 */
#include "StoredValueBench.h"

#include "BareStatements.h"
#include "BenchOutput.h"
#include "SchemaUpgrade.h"
#include "StoredValue.h"
#include "Transaction.h"

#include <QDir>
#include <QElapsedTimer>

#include <limits>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace BenchOutput;

namespace StoredValueBench {

namespace {

// Passed to ratioAgainstBare as the goal for the program's time over the bare time.
constexpr double Goal = 2.0;
constexpr int Members = 5000;
constexpr int TopUps = 30000; // a year of a busy restaurant's top-ups

// Wraps any index onto the members 1..Members before padding it to five places, so i = 5003 gives
// member 4.
QString memberNo(int i)
{
    return padded(i % Members + 1, 5);
}

// Builds one 金卡 type, the members with zero balance and points, and the top-ups, all in one
// transaction and one commit. Top-up i goes to member i * 7 on day i % 365 of the year. Top-up
// 1000, for example, goes to member 7000 % 5000 + 1 = 2001, 270 days after the first day.
void buildData(Database &db)
{
    SchemaUpgrade::createNew(db);
    Transaction tx(db);
    db.exec(u"insert into 顾客类型 (类型, 折率, 启用, 积分下限, 积分上限) values ('金卡', 8.5, ?, 0, 99999)"_s, {true});
    for (int i = 0; i < Members; ++i)
        db.exec(u"insert into 顾客信息 (顾客编号, 顾客名, 性别, 类型, 积分, 可用积分, 已用积分, 储蓄金额) "
                "values (?, ?, '男', '金卡', 0, 0, 0, 0)"_s,
                {memberNo(i), u"会员%1"_s.arg(i + 1)});
    const QDate first(2026, 1, 1);
    for (int i = 0; i < TopUps; ++i)
        db.exec(
            u"insert into 充值表 (会员编号, 充值日期, 充值金额, 奖励金额, 奖励积分, 操作员) values (?, ?, 100, 10, 5, '王芳')"_s,
            {memberNo(i * 7), first.addDays(i % 365)});
    tx.commit();
}

// Every call carries the same amounts, 100 plus a bonus of 20 and 5 points. Only the member
// changes, through i * 13, so r = 400 picks member 5200 % 5000 + 1 = 201.
StoredValue::TopUp topUp(int i)
{
    StoredValue::TopUp t;
    t.number = memberNo(i * 13);
    t.name = u"会员"_s;
    t.type = u"金卡"_s;
    t.amount = Money::fromYuan(100);
    t.bonus = Money::fromYuan(20);
    t.points = 5;
    t.day = QDate(2026, 12, 16);
    t.operatorName = u"王芳"_s;
    return t;
}

// The top-up's statements, with the same values, in one transaction and nothing else.
void bare(Engine engine, BareStatements &b, const StoredValue::TopUp &t)
{
    // On SQLite, BEGIN IMMEDIATE takes the write lock at the start, as a write transaction does.
    b.control(engine == Engine::PostgreSQL ? u"BEGIN"_s : u"BEGIN IMMEDIATE"_s);
    // The balance grows by the amount and the bonus together, so 120 per call.
    b.run(u"update 顾客信息 set 储蓄金额 = 储蓄金额 + ? where 顾客编号 = ?"_s,
          {(t.amount + t.bonus).toVariant(), t.number});
    b.run(u"insert into 充值表 (会员编号, 充值日期, 充值金额, 奖励金额, 奖励积分, 操作员) values (?, ?, ?, ?, ?, ?)"_s,
          {t.number, t.day, t.amount.toVariant(), t.bonus.toVariant(), t.points, t.operatorName});
    b.run(u"update 顾客信息 set 积分 = 积分 + ?, 可用积分 = 可用积分 + ? where 顾客编号 = ?"_s,
          {t.points, t.points, t.number});
    b.run(u"insert into 积分记录 (日期, 顾客编号, 顾客类型, 顾客姓名, 积分来源, 消费单, 对应金额, 获得积分) "
          "values (?, ?, ?, ?, ?, ?, ?, ?)"_s,
          {t.day, t.number, t.type, t.name, u"充值获赠"_s, u"无"_s, t.amount.toVariant(), t.points});
    b.control(u"COMMIT"_s);
}

} // namespace

// Stops by throwing if the program's top-up does not end with Done.
bool run(const QString &label, const ConnectionParams &given, const QString &home, int runs)
{
    const ConnectionParams params = figureDatabase(label, given, home, u"storedvalue.db"_s);
    Database db;
    db.open(params);
    buildData(db);
    // The timed rounds run on a fresh connection, not on the one that built the data.
    db.close();
    db.open(params);

    BareStatements b(db.connection());
    double oursMs = std::numeric_limits<double>::max(), bareMs = oursMs;
    qint64 statements = 0;
    // Interleaved, so that a slow phase of the machine touches both alike.
    for (int r = 0; r < runs * 10; ++r) {
        const qint64 before = db.statementCount();
        QElapsedTimer t;
        t.start();
        if (StoredValue::topUp(db, topUp(r)) != StoredValue::Outcome::Done)
            throw std::runtime_error("the top-up found no member");
        oursMs = std::min(oursMs, double(t.nsecsElapsed()) / 1e6);
        // Overwritten each round, so this holds the statement count of the last program run.
        statements = db.statementCount() - before;
        t.restart();
        bare(db.engine(), b, topUp(r + 1));
        bareMs = std::min(bareMs, double(t.nsecsElapsed()) / 1e6);
    }
    return ratioAgainstBare(
        u"top-up with bonus money and points %1 (%2 members, %3 top-ups)"_s.arg(label).arg(Members).arg(TopUps), oursMs,
        bareMs, Goal, u"top-up"_s, statements);
}

} // namespace StoredValueBench
