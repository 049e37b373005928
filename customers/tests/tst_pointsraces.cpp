/*
 * Races two database operations on the points of member 00001 against each other and checks that
 * the rows end as one serial order would leave them. Each test hands the shared fixture, a reset,
 * two operations and a check to raceAtEveryStatement, or to concurrentRounds with a number of
 * rounds. Both operations append their outcome as text to m_told, and each check takes those
 * texts, so every reset has to empty m_told first. The expected lists are written in alphabetical
 * order and name each outcome once.
 */
#include "DbFixture.h"
#include "Members.h"
#include "PointsNotes.h"
#include "PointsRedemption.h"
#include "Race.h"
#include "Transaction.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Turns an outcome into the short text that the checks compare. The return after the switch is
// reached only by a value that matches none of the three enumerators.
QString textOf(PointsRedemption::Outcome o)
{
    switch (o) {
    case PointsRedemption::Outcome::Redeemed:
        return u"redeemed"_s;
    case PointsRedemption::Outcome::NotEnough:
        return u"not enough"_s;
    case PointsRedemption::Outcome::MemberGone:
        return u"gone"_s;
    }
    return {};
}

// Builds a redemption for member 00001 with a fixed day, name, type and note, so that only the
// points change from test to test.
PointsRedemption::Redemption redemption(int points)
{
    return {QDate(2026, 12, 16), u"00001"_s, u"张三"_s, u"金卡"_s, points, u"兑换毛巾一条"_s};
}

} // namespace

// Two workstations redeeming the points of one member at the same moment, and a redemption beside a
// checkout's award: raced before each statement, the rows must be those of one after the other.
class TestPointsRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void twoRedemptionsOfTheSamePoints();
    void twoRedemptionsOfTheSamePointsRounds();
    void twoRedemptionsThatBothFit();
    void redemptionBesideAnAward();
    void redemptionVersusMemberDeleted();
    void redemptionDeletedTwice();
    void notesAddedTogether();
    void noteChangedVersusDeleted();

private:
    // Each test gets a fresh fixture from init, and cleanup drops it.
    Database &db() { return m_fx->db(); }
    void reset(int usable);
    QString pointsOf();
    // Reads the first column of the first row as an int, which suits count and sum queries.
    int count(const QString &sql) { return db().scalar(sql).toInt(); }

    std::unique_ptr<DbFixture> m_fx;
    // Gathers the outcome texts of both racing operations between a reset and a check.
    RaceTexts m_told;
};

void TestPointsRaces::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
}

void TestPointsRaces::cleanup()
{
    m_fx.reset();
}

// Empties m_told and the redemption, record and member tables, then inserts member 00001 with 积分
// and 可用积分 both set to usable and 已用积分 set to 0. For example, reset(100) leaves pointsOf() at
// "100/100/0". Clearing the other tables keeps rows from an earlier run out of the counts.
void TestPointsRaces::reset(int usable)
{
    m_told.take();
    db().exec(u"delete from 积分兑换"_s);
    db().exec(u"delete from 积分记录"_s);
    db().exec(u"delete from 顾客信息"_s);
    db().write(
        u"insert into 顾客信息 (顾客编号, 顾客名, 类型, 积分, 可用积分, 已用积分, 储蓄金额) values (?, ?, ?, ?, ?, 0, 0)"_s,
        {u"00001"_s, u"张三"_s, u"金卡"_s, usable, usable});
}

// Returns 积分/可用积分/已用积分 of member 00001 as "a/b/c", or an empty string once the member row has been
// deleted.
QString TestPointsRaces::pointsOf()
{
    const auto rows = db().rows(u"select 积分, 可用积分, 已用积分 from 顾客信息 where 顾客编号 = '00001'"_s);
    if (rows.empty())
        return {};
    return u"%1/%2/%3"_s.arg(rows.front().value(0).toInt())
        .arg(rows.front().value(1).toInt())
        .arg(rows.front().value(2).toInt());
}

void TestPointsRaces::twoRedemptionsOfTheSamePoints()
{
    // Both windows show 100 available and both redeem 80: one wins, the other is refused.
    auto redeem = [&](Database &d) { m_told.add(textOf(PointsRedemption::redeem(d, redemption(80)))); };
    // Worked numbers: the first redemption takes 80 of 100, which leaves 20 usable and 80 used.
    // The second asks for 80, more than 20, and is refused, so there is only one redemption row.
    raceAtEveryStatement(
        *m_fx, [&] { reset(100); }, redeem, redeem,
        [&](qint64) {
            QCOMPARE(m_told.take(), (QStringList{u"not enough"_s, u"redeemed"_s}));
            QCOMPARE(pointsOf(), u"100/20/80"_s);
            QCOMPARE(count(u"select count(*) from 积分兑换"_s), 1);
        });
}

void TestPointsRaces::twoRedemptionsOfTheSamePointsRounds()
{
    auto redeem = [&](Database &d) { m_told.add(textOf(PointsRedemption::redeem(d, redemption(100)))); };
    // Twenty plain concurrent rounds in which both operations ask for all 100 points. Whichever
    // runs second finds 0 usable, so the result is always 100/0/100.
    concurrentRounds(
        *m_fx, 20, [&] { reset(100); }, redeem, redeem,
        [&](int) {
            QCOMPARE(m_told.take(), (QStringList{u"not enough"_s, u"redeemed"_s}));
            QCOMPARE(pointsOf(), u"100/0/100"_s);
            QCOMPARE(count(u"select count(*) from 积分兑换"_s), 1);
        });
}

void TestPointsRaces::twoRedemptionsThatBothFit()
{
    // 30 + 50 = 80 fits in 100 in either order, so both succeed. That leaves 100 − 80 = 20 usable
    // and 80 used, and the 使用积分 column sums to 80.
    raceAtEveryStatement(
        *m_fx, [&] { reset(100); },
        [&](Database &d) { m_told.add(textOf(PointsRedemption::redeem(d, redemption(30)))); },
        [&](Database &d) { m_told.add(textOf(PointsRedemption::redeem(d, redemption(50)))); },
        [&](qint64) {
            QCOMPARE(m_told.take(), (QStringList{u"redeemed"_s, u"redeemed"_s}));
            QCOMPARE(pointsOf(), u"100/20/80"_s);
            QCOMPARE(count(u"select coalesce(sum(使用积分), 0) from 积分兑换"_s), 80);
        });
}

void TestPointsRaces::redemptionBesideAnAward()
{
    // A checkout awards 9 points while the member redeems 100 of them: both count.
    raceAtEveryStatement(
        *m_fx, [&] { reset(100); },
        [&](Database &d) { m_told.add(textOf(PointsRedemption::redeem(d, redemption(100)))); },
        [&](Database &d) {
            // An award of 9 points for a bill of 95.6. Either order ends the same way: awarding
            // first gives 109 usable and then 9 after the redemption, while redeeming first gives
            // 0 usable and then 9 after the award. 积分 ends at 109 and 已用积分 at 100.
            Members::PointsAward a{
                QDate(2026, 12, 16),      u"00001"_s, u"金卡"_s, u"张三"_s, u"消费获赠"_s, u"000123"_s,
                *Money::parse(u"95.6"_s), 9};
            // As checkout awards them: one command, run again when it loses.
            const bool awarded = runCommand(d, [&](Transaction &tx) {
                // The commit sits inside the command, so the value returned reports a committed
                // award; awarded is false only when awardPoints reports nothing done.
                const bool done = Members::awardPoints(d, a);
                tx.commit();
                return done;
            });
            m_told.add(awarded ? u"awarded"_s : u"none"_s);
        },
        [&](qint64) {
            QCOMPARE(m_told.take(), (QStringList{u"awarded"_s, u"redeemed"_s}));
            QCOMPARE(pointsOf(), u"109/9/100"_s);
        });
}

void TestPointsRaces::redemptionVersusMemberDeleted()
{
    raceAtEveryStatement(
        *m_fx, [&] { reset(100); },
        [&](Database &d) { m_told.add(textOf(PointsRedemption::redeem(d, redemption(50)))); },
        [&](Database &d) { d.write(u"delete from 顾客信息 where 顾客编号 = '00001'"_s); },
        [&](qint64) {
            const QStringList told = m_told.take();
            // The delete goes through whatever the order, so no member row may remain.
            QCOMPARE(count(u"select count(*) from 顾客信息"_s), 0);
            // Redeemed before the member went, or refused after: never a redemption of nobody's points.
            QCOMPARE(count(u"select count(*) from 积分兑换"_s), told == QStringList{u"redeemed"_s} ? 1 : 0);
            QVERIFY2(told == QStringList{u"redeemed"_s} || told == QStringList{u"gone"_s}, qPrintable(told.join(u',')));
        });
}

void TestPointsRaces::redemptionDeletedTwice()
{
    // Captured by reference: the reset sets it to the seeded redemption's ID, and both removers
    // read it.
    qint64 id = 0;
    // remove returns false for a row that is already gone, so one remover reports "deleted" and
    // the other "gone".
    auto remove = [&](Database &d) { m_told.add(PointsRedemption::remove(d, id) ? u"deleted"_s : u"gone"_s); };
    raceAtEveryStatement(
        *m_fx,
        [&] {
            reset(100);
            // Seeds a 30-point redemption through the normal path, which leaves the member at
            // 100/70/30 before the race.
            QCOMPARE(PointsRedemption::redeem(db(), redemption(30)), PointsRedemption::Outcome::Redeemed);
            id = db().scalar(u"select ID from 积分兑换"_s).toLongLong();
        },
        remove, remove,
        [&](qint64) {
            QCOMPARE(m_told.take(), (QStringList{u"deleted"_s, u"gone"_s}));
            QCOMPARE(count(u"select count(*) from 积分兑换"_s), 0);
            QCOMPARE(pointsOf(), u"100/70/30"_s); // deleting gives nothing back
        });
}

void TestPointsRaces::notesAddedTogether()
{
    // Two notes added at the same time: both must get a positive ID and both rows must remain.
    raceAtEveryStatement(
        *m_fx,
        [&] {
            m_told.take();
            db().exec(u"delete from 兑换说明"_s);
        },
        [&](Database &d) { m_told.add(QString::number(PointsNotes(d).add(u"兑换毛巾"_s) > 0)); },
        [&](Database &d) { m_told.add(QString::number(PointsNotes(d).add(u"兑换饮料"_s) > 0)); },
        [&](qint64) {
            QCOMPARE(m_told.take(), (QStringList{u"1"_s, u"1"_s}));
            QStringList texts;
            for (const auto &n : PointsNotes(db()).list())
                texts << n.text;
            // Sorted, because the order in which the rows are stored depends on which add won.
            texts.sort();
            QCOMPARE(texts, (QStringList{u"兑换毛巾"_s, u"兑换饮料"_s}));
        });
}

void TestPointsRaces::noteChangedVersusDeleted()
{
    qint64 id = 0;
    // A note changed while it is being deleted: the row is gone at the end either way. The change
    // reports "changed" only if it ran first. The result of remove is not recorded.
    raceAtEveryStatement(
        *m_fx,
        [&] {
            m_told.take();
            db().exec(u"delete from 兑换说明"_s);
            id = PointsNotes(db()).add(u"兑换毛巾"_s);
        },
        [&](Database &d) { m_told.add(PointsNotes(d).change(id, u"兑换毛巾两条"_s) ? u"changed"_s : u"gone"_s); },
        [&](Database &d) { PointsNotes(d).remove(id); },
        [&](qint64) {
            const QStringList told = m_told.take();
            QVERIFY2(told == QStringList{u"changed"_s} || told == QStringList{u"gone"_s}, qPrintable(told.join(u',')));
            QCOMPARE(count(u"select count(*) from 兑换说明"_s), 0);
        });
}

LUNET_DB_CORE_TEST_MAIN(TestPointsRaces)
#include "tst_pointsraces.moc"
