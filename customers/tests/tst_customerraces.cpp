/*
 * Races two customer commands at every statement with raceAtEveryStatement: two store commands
 * against each other, or a store command against a hand-written top-up. Each race takes a reset
 * lambda that clears 顾客信息 and 充值表 and seeds its rows, then the two commands, then a check. Each
 * command adds a short text to m_told, and the check takes them and compares them with the
 * outcomes of the possible serial orders. Every expected list is written in alphabetical order of
 * its texts. withStore builds the store on whichever Database it is handed, so each side works
 * through the connection the race gives it.
 */
#include "Bast.h"
#include "CustomerStore.h"
#include "DbFixture.h"
#include "FakeClock.h"
#include "Race.h"
#include "ScriptedPrompter.h"
#include "Transaction.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using Store = CustomerStore;

namespace {

// Maps each result to the short word the checks compare. The trailing empty return is reached only
// for a value outside the three listed.
QString textOf(Store::SaveResult r)
{
    switch (r) {
    case Store::SaveResult::Saved:
        return u"saved"_s;
    case Store::SaveResult::Duplicate:
        return u"duplicate"_s;
    case Store::SaveResult::Gone:
        return u"gone"_s;
    }
    return {};
}

QString textOf(Store::DeleteResult r)
{
    switch (r) {
    case Store::DeleteResult::Deleted:
        return u"deleted"_s;
    case Store::DeleteResult::HasHistory:
        return u"history"_s;
    case Store::DeleteResult::Gone:
        return u"gone"_s;
    }
    return {};
}

// A minimal customer with the fields the store needs filled in. Only the number and name vary
// between the races.
Store::Customer customer(const QString &number, const QString &name)
{
    Store::Customer c;
    c.number = number;
    c.name = name;
    c.sex = u"女"_s;
    c.type = u"普通会员"_s;
    c.phone = u"139"_s;
    return c;
}

// A top-up as the stored-value window makes it: the balance by a guarded increment, then its record.
QString topUp(Database &d, const QString &number)
{
    // The row count guards the top-up. When no member has the number, the update touches no row
    // and the lambda returns before the record is written and without committing. Otherwise the
    // balance grows by 100, which the number-change check counts on (50 + 100 = 150).
    return runCommand(d, [&](Transaction &tx) {
        if (d.write(u"update 顾客信息 set 储蓄金额 = 储蓄金额 + ? where 顾客编号 = ?"_s, {100, number}) != 1)
            return u"no member"_s;
        d.write(
            u"insert into 充值表 (会员编号, 充值日期, 充值金额, 奖励金额, 奖励积分, 操作员) values (?, ?, 100, 0, 0, 'x')"_s,
            {number, QDate(2024, 3, 1)});
        tx.commit();
        return u"topped up"_s;
    });
}

} // namespace

// Two workstations keeping one customer at the same moment: each command is raced against the other
// before each of its statements, and the rows must be those of one command after the other.
class TestCustomerRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void twoSavesOfOneNewNumber();
    void twoQuickSavesOfOneNewNumber();
    void numberChangeVersusTopUp();
    void deleteVersusTopUp();

private:
    Database &db() { return m_fx->db(); }
    int count(const QString &sql) { return db().scalar(sql).toInt(); }
    void reset();
    // A fresh prompter, clock, TBast and store are built for each call on the connection passed
    // in, not on db(). They live only while f runs.
    template <typename F> auto withStore(Database &d, F &&f)
    {
        ScriptedPrompter prompter;
        FakeClock clock;
        TBast bast(d, prompter, clock);
        Store s(d, bast);
        return f(s);
    }

    std::unique_ptr<DbFixture> m_fx;
    RaceTexts m_told;
};

void TestCustomerRaces::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
}

void TestCustomerRaces::cleanup()
{
    m_fx.reset();
}

void TestCustomerRaces::reset()
{
    // Drops any texts left by the previous interleaving and empties both tables, so every round
    // starts from the same rows.
    m_told.take();
    for (const QString &t : {u"顾客信息"_s, u"充值表"_s})
        db().exec(u"delete from "_s + t);
}

void TestCustomerRaces::twoSavesOfOneNewNumber()
{
    // Both editors were offered 00001; the number box can be typed in, so the second is told.
    auto save = [&](const QString &name) {
        // The name is captured by value because the returned lambda outlives the call that made
        // it.
        return [&, name](Database &d) {
            m_told.add(textOf(withStore(d, [&](Store &s) { return s.insert(customer(u"00001"_s, name)); })));
        };
    };
    raceAtEveryStatement(
        *m_fx, [&] { reset(); }, save(u"张三"_s), save(u"李四"_s),
        [&](qint64) {
            // Exactly one save may win. The loser reports Duplicate, one row remains, and that row
            // starts with zero points and zero balance.
            QCOMPARE(m_told.take(), (QStringList{u"duplicate"_s, u"saved"_s}));
            QCOMPARE(count(u"select count(*) from 顾客信息"_s), 1);
            QCOMPARE(count(u"select count(*) from 顾客信息 where 积分 = 0 and 储蓄金额 = 0"_s), 1);
        });
}

void TestCustomerRaces::twoQuickSavesOfOneNewNumber()
{
    auto save = [&](Database &d) {
        m_told.add(textOf(withStore(d, [&](Store &s) {
            return s.insertQuick({u"00001"_s, u"王五"_s, u"139"_s, QString(), u"普通会员"_s, QString()});
        })));
    };
    raceAtEveryStatement(
        *m_fx, [&] { reset(); }, save, save,
        [&](qint64) {
            QCOMPARE(m_told.take(), (QStringList{u"duplicate"_s, u"saved"_s}));
            QCOMPARE(count(u"select count(*) from 顾客信息"_s), 1);
        });
}

void TestCustomerRaces::numberChangeVersusTopUp()
{
    // Whichever comes first, no top-up is left with a number nobody has, and no money is lost.
    raceAtEveryStatement(
        *m_fx,
        [&] {
            reset();
            // Seeds member 00001 with an earlier top-up of 50 and a matching balance, so the check
            // can tell whether a second top-up of 100 landed.
            withStore(db(), [&](Store &s) { return s.insert(customer(u"00001"_s, u"张三"_s)); });
            db().exec(u"insert into 充值表 (会员编号, 充值金额) values ('00001', 50)"_s);
            db().exec(u"update 顾客信息 set 储蓄金额 = 50"_s);
        },
        [&](Database &d) {
            m_told.add(
                textOf(withStore(d, [&](Store &s) { return s.update(u"00001"_s, customer(u"V001"_s, u"张三"_s)); })));
        },
        [&](Database &d) { m_told.add(topUp(d, u"00001"_s)); },
        [&](qint64) {
            const QStringList told = m_told.take();
            // Only two serial orders are allowed. If the number change comes first, the top-up
            // finds no 00001 and writes nothing. If the top-up comes first, both records end up
            // under V001.
            QVERIFY2(told == (QStringList{u"saved"_s, u"topped up"_s})
                         || told == (QStringList{u"no member"_s, u"saved"_s}),
                     qPrintable(told.join(u',')));
            QCOMPARE(count(u"select count(*) from 顾客信息 where 顾客编号 = 'V001'"_s), 1);
            // No top-up record may keep a number that no customer has after the change.
            QCOMPARE(count(u"select count(*) from 充值表 where 会员编号 <> 'V001'"_s), 0);
            const int topUps = count(u"select count(*) from 充值表"_s);
            // Two records mean 50 + 100 = 150 in the balance; one record leaves it at 50.
            QCOMPARE(topUps, told.contains(u"topped up"_s) ? 2 : 1);
            QCOMPARE(db().scalar(u"select 储蓄金额 from 顾客信息"_s).toDouble(), topUps == 2 ? 150.0 : 50.0);
        });
}

void TestCustomerRaces::deleteVersusTopUp()
{
    raceAtEveryStatement(
        *m_fx,
        [&] {
            reset();
            withStore(db(), [&](Store &s) { return s.insert(customer(u"00001"_s, u"张三"_s)); });
        },
        [&](Database &d) { m_told.add(textOf(withStore(d, [&](Store &s) { return s.remove(u"00001"_s); }))); },
        [&](Database &d) { m_told.add(topUp(d, u"00001"_s)); },
        [&](qint64) {
            const QStringList told = m_told.take();
            // Either the top-up lands first and the delete is refused because of the new history,
            // or the delete comes first and the top-up finds no member.
            QVERIFY2(told == (QStringList{u"history"_s, u"topped up"_s})
                         || told == (QStringList{u"deleted"_s, u"no member"_s}),
                     qPrintable(told.join(u',')));
            // Never a top-up of a customer who is gone.
            QCOMPARE(count(u"select count(*) from 充值表 r where not exists "
                           "(select 1 from 顾客信息 c where c.顾客编号 = r.会员编号)"_s),
                     0);
        });
}

LUNET_DB_CORE_TEST_MAIN(TestCustomerRaces)
#include "tst_customerraces.moc"
