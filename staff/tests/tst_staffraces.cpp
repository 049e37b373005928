/*
 * Races two database connections through the same staff command and checks that the rows end up as
 * if one command had run fully after the other. raceAtEveryStatement and concurrentRounds each
 * take the fixture, a setup that clears and seeds the tables, two commands that each get their own
 * Database handle, and a check run after each round. Each command appends its outcome as a word to
 * m_told. The check drains it with take and compares it with a fixed list, so assertions name
 * outcomes rather than which connection ran first.
 */
#include "Bast.h"
#include "DbFixture.h"
#include "DutyStore.h"
#include "EmployeeStore.h"
#include "FakeClock.h"
#include "Race.h"
#include "SchemaUpgrade.h"
#include "ScriptedPrompter.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Gives the word recorded in m_told for a duty save result; the empty return after the switch
// covers a value outside the three named cases.
QString textOf(DutyStore::SaveResult r)
{
    switch (r) {
    case DutyStore::SaveResult::Saved:
        return u"saved"_s;
    case DutyStore::SaveResult::Duplicate:
        return u"duplicate"_s;
    case DutyStore::SaveResult::Gone:
        return u"gone"_s;
    }
    return {};
}

} // namespace

// Two workstations changing the staff lists at the same moment: each command is raced against the
// other before each of its statements, and the rows must be those of one command after the other.
class TestStaffRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void dutyAddSameName();
    void dutyRenameVersusDelete();
    void employeesAddedWithOneNumber();
    void employeesAddedWithOneNumberRounds();
    void employeeChangeVersusDelete();

private:
    Database &db() { return m_fx->db(); }
    // Reads the first value of the query's first row as an int; it is used for count(*) queries.
    int count(const QString &sql) { return db().scalar(sql).toInt(); }
    QStringList column(const QString &sql);
    void clear(const QStringList &tables); // also forgets what was told
    void insertEmployee(Database &d, const QString &name);
    static EmployeeStore::Draft draft(const QString &name);

    std::unique_ptr<DbFixture> m_fx;
    // Outcomes appended by the racing commands; each round's check reads and empties it with take.
    RaceTexts m_told;
};

void TestStaffRaces::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
}

void TestStaffRaces::cleanup()
{
    m_fx.reset();
}

QStringList TestStaffRaces::column(const QString &sql)
{
    QStringList out;
    for (const QSqlRecord &r : db().rows(sql))
        out << r.value(0).toString();
    return out;
}

void TestStaffRaces::clear(const QStringList &tables)
{
    // Every round starts here, also the lone run that counts the statements.
    m_told.take();
    // Deletes rows rather than dropping tables, so the schema built by the fixture stays.
    for (const QString &t : tables)
        db().exec(u"delete from "_s + t);
}

// Static, so either racer can build a draft without touching test state.
EmployeeStore::Draft TestStaffRaces::draft(const QString &name)
{
    EmployeeStore::Draft d;
    d.number = u"0001"_s; // both editors were offered the same number
    d.name = name;
    d.sex = u"女"_s;
    d.duty = u"服务员"_s;
    return d;
}

// Each call builds its own prompter, clock and TBast over the given connection, so the two racers
// share only m_told. A saved insert records the number it actually used; any other result records
// "refused".
void TestStaffRaces::insertEmployee(Database &d, const QString &name)
{
    ScriptedPrompter prompter;
    FakeClock clock;
    TBast bast(d, prompter, clock);
    QString used;
    const auto r = EmployeeStore(d, bast).insert(draft(name), &used);
    m_told.add(r == EmployeeStore::SaveResult::Saved ? used : u"refused"_s);
}

void TestStaffRaces::dutyAddSameName()
{
    // Both racers add the same name, so only one of them may save it.
    auto add = [&](Database &d) { m_told.add(textOf(DutyStore(d).add(u"收银员"_s))); };
    raceAtEveryStatement(
        *m_fx, [&] { clear({u"职务设置"_s}); }, add, add,
        [&](qint64) {
            // Whichever ran first, one add saves, the other is a duplicate, and exactly one row
            // holds the name.
            QCOMPARE(m_told.take(), (QStringList{u"duplicate"_s, u"saved"_s}));
            QCOMPARE(column(u"select 员工职务 from 职务设置"_s), QStringList{u"收银员"_s});
        });
}

void TestStaffRaces::dutyRenameVersusDelete()
{
    // Set by each setup to the id of the row just inserted; the racers capture it by reference, so
    // they always see the current round's id.
    qint64 id = 0;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear({u"职务设置"_s});
            db().exec(u"insert into 职务设置 (员工职务) values ('收银员')"_s);
            // The table was just cleared and holds one row, so the scalar reads that row's id.
            id = db().scalar(u"select ID from 职务设置"_s).toLongLong();
        },
        [&](Database &d) { m_told.add(textOf(DutyStore(d).rename(id, u"厨师"_s))); },
        [&](Database &d) { m_told.add(DutyStore(d).remove(id) ? u"deleted"_s : u"none"_s); },
        [&](qint64) {
            const QStringList told = m_told.take();
            // The delete always removes the row. The rename either saved before it or found the
            // row already gone, and in both cases no row survives.
            QVERIFY2(told == (QStringList{u"deleted"_s, u"saved"_s}) || told == (QStringList{u"deleted"_s, u"gone"_s}),
                     qPrintable(told.join(u',')));
            QCOMPARE(count(u"select count(*) from 职务设置"_s), 0);
        });
}

void TestStaffRaces::employeesAddedWithOneNumber()
{
    // The number box is read-only: the second to save takes the next free number instead.
    raceAtEveryStatement(
        *m_fx, [&] { clear({u"员工信息"_s}); }, [&](Database &d) { insertEmployee(d, u"张伟"_s); },
        [&](Database &d) { insertEmployee(d, u"李娜"_s); },
        [&](qint64) {
            // Neither insert is refused and no number repeats: one racer gets 0001, the other
            // 0002.
            QCOMPARE(m_told.take(), (QStringList{u"0001"_s, u"0002"_s}));
            QCOMPARE(column(u"select 编号 from 员工信息 order by 编号"_s), (QStringList{u"0001"_s, u"0002"_s}));
        });
}

void TestStaffRaces::employeesAddedWithOneNumberRounds()
{
    // Runs 20 rounds with both inserts truly at once rather than interleaved statement by
    // statement, and expects the same outcome in each.
    concurrentRounds(
        *m_fx, 20, [&] { clear({u"员工信息"_s}); }, [&](Database &d) { insertEmployee(d, u"张伟"_s); },
        [&](Database &d) { insertEmployee(d, u"李娜"_s); },
        [&](int) {
            QCOMPARE(m_told.take(), (QStringList{u"0001"_s, u"0002"_s}));
            QCOMPARE(count(u"select count(*) from 员工信息"_s), 2);
        });
}

void TestStaffRaces::employeeChangeVersusDelete()
{
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear({u"员工信息"_s});
            insertEmployee(db(), u"张伟"_s);
            // insertEmployee recorded the seeded row's number, so it is drained here to leave only
            // the racers' words for the check.
            m_told.take();
        },
        [&](Database &d) {
            ScriptedPrompter prompter;
            FakeClock clock;
            TBast bast(d, prompter, clock);
            const auto r = EmployeeStore(d, bast).update(u"0001"_s, draft(u"张伟伟"_s));
            m_told.add(r == EmployeeStore::SaveResult::Saved ? u"saved"_s : u"refused"_s);
        },
        [&](Database &d) {
            ScriptedPrompter prompter;
            FakeClock clock;
            TBast bast(d, prompter, clock);
            m_told.add(EmployeeStore(d, bast).remove(u"0001"_s) ? u"deleted"_s : u"none"_s);
        },
        [&](qint64) {
            const QStringList told = m_told.take();
            // The delete always succeeds. The update either saved before it or was refused because
            // the row was gone, and the row never survives.
            QVERIFY2(told == (QStringList{u"deleted"_s, u"saved"_s})
                         || told == (QStringList{u"deleted"_s, u"refused"_s}),
                     qPrintable(told.join(u',')));
            QCOMPARE(count(u"select count(*) from 员工信息"_s), 0);
        });
}

LUNET_DB_CORE_TEST_MAIN(TestStaffRaces)
#include "tst_staffraces.moc"
