/*
 * Races two database connections against each other over the master data: name lists, dining
 * areas, tables, dishes, recipes, set meals, minimum-consumption rules, voucher rights and
 * stock-deduction areas. Each test hands raceAtEveryStatement (or concurrentRounds) four things: a
 * setup that clears and seeds the tables, two commands that each run on their own Database, and a
 * check. The commands record what they were told into m_told, either Saved or the refusal text.
 * The check takes those texts and compares them, and the stored rows, with one of the outcomes
 * that running the commands one after the other would give. init gives every test function a fresh
 * fixture with the schema, and cleanup drops it.
 */
#include "AreaStore.h"
#include "Bast.h"
#include "ConsumptionSlots.h"
#include "DbFixture.h"
#include "DishNameList.h"
#include "DishStore.h"
#include "FakeClock.h"
#include "IniIo.h"
#include "MinimumConsumption.h"
#include "Race.h"
#include "RecipeStore.h"
#include "SchemaUpgrade.h"
#include "ScriptedPrompter.h"
#include "SetMealStore.h"
#include "StockDeduction.h"
#include "TableStore.h"
#include "VoucherRights.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Registers the enum with the meta-type system, so nameListAddSameName_data can use it as a column
// type and QFETCH can read it back.
Q_DECLARE_METATYPE(DishNameList::Kind)

namespace {

// A workstation's own number helper: each connection has its own, as each program has.
struct Station {
    // prompter and clock are declared before bast, so they are constructed first and bast gets
    // references to live members; declaring bast above them would hand it objects not yet
    // constructed. setDBObject picks pAccess when the connection runs on SQLite and pMSSQL
    // otherwise.
    explicit Station(Database &db) : bast(db, prompter, clock)
    {
        bast.setDBObject(db.engine() == Engine::SQLite ? pAccess : pMSSQL);
    }
    ScriptedPrompter prompter;
    FakeClock clock;
    TBast bast;
};

// Text recorded for a command that went through; every other entry in m_told is a refusal message
// or an error text, so a check can tell outcomes apart by comparing lists.
const QString Saved = u"saved"_s;

} // namespace

// Two workstations changing the dining room, the menu and their lists at the same moment: each
// command is raced against the other before each of its statements, and the rows must be those of
// one command after the other.
class TestMasterDataRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void nameListAddSameName_data();
    void nameListAddSameName();
    void nameListRenameVersusDelete();
    void areaAddSameName();
    void areaRenameToSameName();
    void areaRemoveWhileTableIsOccupied();
    void areaRemoveWhileTableIsAdded();
    void tableAddSameName();
    void tableBatchesOverlap();
    void tableRenameVersusDelete();
    void tableRemoveWhileTableIsOccupied();
    void dishAddSameName();
    void dishAddSameNameRounds();
    void dishRenumberVersusDelete();
    void recipeAdditionsBothCount();
    void recipeRemoveOneTwice();
    void setMealAddSameNumber();
    void setMealChangeVersusDelete();
    void ruleAddSameName();
    void ruleChangeVersusDelete();
    void voucherRightsReplacedTwice();
    void stockDeductionAssignedTwice();

private:
    Database &db() { return m_fx->db(); }
    // Reads the first value of the first row as an int; the tests use it for count(*) queries.
    int count(const QString &sql, const QVariantList &values = {}) { return db().scalar(sql, values).toInt(); }
    // Collects the first column of every row as text, in the order the query returns them; checks
    // whose queries have no order by sort the result themselves.
    QStringList column(const QString &sql, const QVariantList &values = {});
    void clear(const QStringList &tables); // also forgets what was told
    int addArea(const QString &name);
    int addTable(const QString &name, const QString &area);
    static TableStore::Draft tableDraft(int number, const QString &name);
    static DishStore::Draft dishDraft(const QString &number, const QString &name);
    static ConsumptionSlots ruleSlots();

    // Rebuilt in init for each test function and dropped in cleanup, so no rows leak from one test
    // function into the next.
    std::unique_ptr<DbFixture> m_fx;
    // Texts from both commands of a round, reached by the lambdas through this; init and clear
    // empty it, so a round's check sees only that round's texts.
    RaceTexts m_told;
};

void TestMasterDataRaces::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    m_told.take();
}

void TestMasterDataRaces::cleanup()
{
    m_fx.reset();
}

QStringList TestMasterDataRaces::column(const QString &sql, const QVariantList &values)
{
    QStringList out;
    for (const QSqlRecord &r : db().rows(sql, values))
        out << r.value(0).toString();
    return out;
}

void TestMasterDataRaces::clear(const QStringList &tables)
{
    // Every round starts here, also the lone run that counts the statements.
    m_told.take();
    for (const QString &t : tables)
        db().exec(u"delete from "_s + t);
}

int TestMasterDataRaces::addArea(const QString &name)
{
    // The ID is read back by name, so the returned ID is the new row only while names are unique
    // in the table; every caller clears the table first.
    db().exec(u"insert into 台位区域设置 (区域名) values (?)"_s, {name});
    return db().scalar(u"select ID from 台位区域设置 where 区域名 = ?"_s, {name}).toInt();
}

int TestMasterDataRaces::addTable(const QString &name, const QString &area)
{
    // New tables are free, with no bill, no minimum charge and rule id 0; ruleChangeVersusDelete
    // inserts its own row because it needs a rule link.
    db().exec(
        u"insert into 台位信息 (名称, 座位数, 位置, 状态, 单号, 最低消费, 类型, id) values (?, 4, ?, '空闲', '', ?, '', 0)"_s,
        {name, area, QVariant(false)});
    return db().scalar(u"select 编号 from 台位信息 where 名称 = ?"_s, {name}).toInt();
}

// Number 0 asks TableStore::save for a new table, and a table's own number asks to change that
// table, as tableAddSameName and tableRenameVersusDelete use it.
TableStore::Draft TestMasterDataRaces::tableDraft(int number, const QString &name)
{
    TableStore::Draft d;
    d.number = number;
    d.name = name;
    d.seats = u"4"_s;
    d.area = u"大厅"_s;
    return d;
}

DishStore::Draft TestMasterDataRaces::dishDraft(const QString &number, const QString &name)
{
    DishStore::Draft d;
    d.number = number;
    d.fullName = name;
    d.unit = u"份"_s;
    d.bigCategory = u"热菜"_s;
    d.price = u"28"_s;
    return d;
}

ConsumptionSlots TestMasterDataRaces::ruleSlots()
{
    // One slot with amount 100 at index 0; both commands save the same slots, so only the name can
    // clash.
    ConsumptionSlots s;
    s.startNew();
    s.setAmount(0, u"100"_s);
    return s;
}

void TestMasterDataRaces::nameListAddSameName_data()
{
    QTest::addColumn<DishNameList::Kind>("kind");
    QTest::addColumn<QString>("name");
    // One row per name-list kind, each with a name the emptied list does not hold yet.
    QTest::newRow("big category") << DishNameList::Kind::BigCategory << u"热菜"_s;
    QTest::newRow("small category") << DishNameList::Kind::SmallCategory << u"川菜"_s;
    QTest::newRow("unit") << DishNameList::Kind::Unit << u"份"_s;
}

void TestMasterDataRaces::nameListAddSameName()
{
    QFETCH(DishNameList::Kind, kind);
    QFETCH(QString, name);
    // Table and column come from DishNameList, so the check reads the same table the command
    // writes to.
    const QString table = DishNameList::table(kind);
    const QString col = DishNameList::column(kind);
    auto add = [&](Database &d) {
        // The name lists rely on a unique key: the losing add fails with a database error, not a
        // refusal. A unique violation is recorded as "duplicate", and any other error by its text,
        // so it shows up in the comparison.
        try {
            DishNameList(d, kind).add(name);
            m_told.add(Saved);
        } catch (const DbError &e) {
            m_told.add(isUniqueViolation(e) ? u"duplicate"_s : e.text());
        }
    };
    raceAtEveryStatement(
        *m_fx, [&] { clear({table}); }, add, add,
        [&](qint64) {
            // Both adds are the same command, so one unique violation and one save are expected
            // whichever finished first, and exactly one row holding the name.
            QCOMPARE(m_told.take(), (QStringList{u"duplicate"_s, Saved}));
            QCOMPARE(column(u"select "_s + col + u" from "_s + table), QStringList{name});
        });
}

void TestMasterDataRaces::nameListRenameVersusDelete()
{
    using Kind = DishNameList::Kind;
    // Captured by reference, so each command uses the ID that this round's setup read.
    QVariant id;
    // In either order the table ends empty: a rename after the delete finds no row and must not
    // create one, and a delete after the rename still finds the row by its id.
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear({u"菜品大类"_s});
            db().exec(u"insert into 菜品大类 (类型) values ('热菜')"_s);
            id = db().scalar(u"select ID from 菜品大类"_s);
        },
        [&](Database &d) { DishNameList(d, Kind::BigCategory).rename(id, u"凉菜"_s); },
        [&](Database &d) { DishNameList(d, Kind::BigCategory).remove(id); },
        [&](qint64) { QCOMPARE(count(u"select count(*) from 菜品大类"_s), 0); });
}

void TestMasterDataRaces::areaAddSameName()
{
    auto add = [&](Database &d) {
        // AreaStore methods return a refusal that is empty on success; its message text is
        // recorded, otherwise Saved.
        const auto r = AreaStore(d).add(u"大厅"_s);
        m_told.add(r ? r->message.text : Saved);
    };
    raceAtEveryStatement(
        *m_fx, [&] { clear({u"台位区域设置"_s}); }, add, add,
        [&](qint64) {
            QCOMPARE(m_told.take(), (QStringList{Saved, u"您录入的信息已经存在，请您重新输入！"_s}));
            // A single row proves the second add saw the first one's row instead of inserting a
            // second.
            QCOMPARE(column(u"select 区域名 from 台位区域设置"_s), QStringList{u"大厅"_s});
        });
}

void TestMasterDataRaces::areaRenameToSameName()
{
    // Area IDs read back in setup and captured by reference, so the commands rename this round's
    // rows.
    int hall = 0, rooms = 0;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear({u"台位区域设置"_s});
            hall = addArea(u"大厅"_s);
            rooms = addArea(u"包间"_s);
        },
        [&](Database &d) {
            const auto r = AreaStore(d).rename(hall, u"雅座"_s);
            m_told.add(r ? r->message.text : Saved);
        },
        [&](Database &d) {
            const auto r = AreaStore(d).rename(rooms, u"雅座"_s);
            m_told.add(r ? r->message.text : Saved);
        },
        [&](qint64) {
            QCOMPARE(m_told.take(), (QStringList{Saved, u"您录入的信息已经存在，请您重新输入！"_s}));
            // Exactly one area carries the new name and both rows remain, so a refused rename left
            // its area as it was.
            QCOMPARE(count(u"select count(*) from 台位区域设置 where 区域名 = '雅座'"_s), 1);
            QCOMPARE(count(u"select count(*) from 台位区域设置"_s), 2);
        });
}

void TestMasterDataRaces::areaRemoveWhileTableIsOccupied()
{
    int area = 0, table = 0;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear({u"台位信息"_s, u"台位区域设置"_s});
            area = addArea(u"大厅"_s);
            table = addTable(u"A1"_s, u"大厅"_s);
            addTable(u"A2"_s, u"大厅"_s);
        },
        [&](Database &d) {
            const auto r = AreaStore(d).remove(area);
            m_told.add(r ? r->message.text : Saved);
        },
        // The front desk opens a bill on a free table.
        [&](Database &d) {
            // Only a free table is occupied; if the area delete already removed the table, this
            // update matches no row.
            d.exec(u"update 台位信息 set 状态 = '占用', 单号 = '0001' where 编号 = ? and 状态 = '空闲'"_s, {table});
        },
        [&](qint64) {
            const QStringList told = m_told.take();
            // Saved means the delete met no occupied table, so it took both tables along with the
            // area.
            if (told == QStringList{Saved}) {
                QCOMPARE(count(u"select count(*) from 台位区域设置"_s), 0);
                QCOMPARE(count(u"select count(*) from 台位信息"_s), 0);
            } else {
                // Refused with nothing deleted: the area keeps both its tables.
                QCOMPARE(told, QStringList{u"该区域中有正在使用（占用或预定）的台位，无法删除该区域！"_s});
                QCOMPARE(count(u"select count(*) from 台位区域设置"_s), 1);
                QCOMPARE(column(u"select 状态 from 台位信息 order by 编号"_s), (QStringList{u"占用"_s, u"空闲"_s}));
            }
        });
}

void TestMasterDataRaces::areaRemoveWhileTableIsAdded()
{
    int area = 0;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear({u"台位信息"_s, u"台位区域设置"_s});
            area = addArea(u"大厅"_s);
            addTable(u"A1"_s, u"大厅"_s);
        },
        [&](Database &d) {
            const auto r = AreaStore(d).remove(area);
            m_told.add(r ? r->message.text : Saved);
        },
        [&](Database &d) {
            // tableDraft places the new table in the same area that the other command removes.
            const auto r = TableStore(d).save(tableDraft(0, u"A2"_s));
            m_told.add(r ? r->message.text : Saved);
        },
        [&](qint64) {
            // A table added before the delete goes with its area; one added after it is refused.
            const QStringList told = m_told.take();
            QVERIFY2(told == (QStringList{Saved, Saved})
                         || told == (QStringList{Saved, u"您选择的台位区域不存在，请您重新选择！"_s}),
                     qPrintable(told.join(u',')));
            QCOMPARE(count(u"select count(*) from 台位区域设置"_s), 0);
            QCOMPARE(count(u"select count(*) from 台位信息"_s), 0);
        });
}

void TestMasterDataRaces::tableAddSameName()
{
    auto add = [&](Database &d) {
        const auto r = TableStore(d).save(tableDraft(0, u"A1"_s));
        m_told.add(r ? r->message.text : Saved);
    };
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear({u"台位信息"_s, u"台位区域设置"_s});
            // The area row must exist for the save to accept the draft's area, as the refusal in
            // areaRemoveWhileTableIsAdded shows.
            addArea(u"大厅"_s);
        },
        add, add,
        [&](qint64) {
            QCOMPARE(m_told.take(), (QStringList{Saved, u"您录入的台位已经存在，请您重新输入！"_s}));
            QCOMPARE(column(u"select 名称 from 台位信息"_s), QStringList{u"A1"_s});
        });
}

void TestMasterDataRaces::tableBatchesOverlap()
{
    // first and last are copied into the returned command because it runs after batch has returned
    // and its parameters are gone.
    auto batch = [&](const QString &first, const QString &last) {
        return [&, first, last](Database &d) {
            // Prefix A with numbers first..last: 1..3 gives A1, A2, A3 and 3..5 gives A3, A4, A5,
            // so the two batches overlap only at A3.
            const auto r = TableStore(d).addBatch({u"A"_s, u"4"_s, u"大厅"_s, first, last, false, QString(), 0});
            m_told.add(r ? r->message.text : Saved);
        };
    };
    raceAtEveryStatement(
        *m_fx, [&] { clear({u"台位信息"_s}); }, batch(u"1"_s, u"3"_s), batch(u"3"_s, u"5"_s),
        [&](qint64) {
            QCOMPARE(m_told.take(), (QStringList{Saved, u"台位“A3”已经存在，本次没有录入任何台位，请您重新输入！"_s}));
            const QStringList names = column(u"select 名称 from 台位信息 order by 名称"_s);
            // The refused batch adds nothing at all: the rows are one batch's three names, never
            // A1 through A5 or part of a batch.
            QVERIFY2(names == (QStringList{u"A1"_s, u"A2"_s, u"A3"_s})
                         || names == (QStringList{u"A3"_s, u"A4"_s, u"A5"_s}),
                     qPrintable(names.join(u',')));
        });
}

void TestMasterDataRaces::tableRenameVersusDelete()
{
    int table = 0;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear({u"台位信息"_s, u"台位区域设置"_s});
            addArea(u"大厅"_s);
            table = addTable(u"A1"_s, u"大厅"_s);
        },
        [&](Database &d) {
            // The draft carries the table's own number, so it renames A1 to B1 instead of adding a
            // row.
            const auto r = TableStore(d).save(tableDraft(table, u"B1"_s));
            m_told.add(r ? r->message.text : Saved);
        },
        [&](Database &d) {
            const auto r = TableStore(d).remove(table);
            m_told.add(r ? r->message.text : Saved);
        },
        [&](qint64) {
            const QStringList told = m_told.take();
            // Rename then delete saves both; delete then rename refuses the rename. Either way no
            // row survives.
            QVERIFY2(told == (QStringList{Saved, Saved})
                         || told == (QStringList{Saved, u"该台位已经不存在，无法保存！"_s}),
                     qPrintable(told.join(u',')));
            QCOMPARE(count(u"select count(*) from 台位信息"_s), 0);
        });
}

void TestMasterDataRaces::tableRemoveWhileTableIsOccupied()
{
    int table = 0;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear({u"台位信息"_s});
            // Only the table is needed here; its area name has no row in 台位区域设置.
            table = addTable(u"A1"_s, u"大厅"_s);
        },
        [&](Database &d) {
            const auto r = TableStore(d).remove(table);
            m_told.add(r ? r->message.text : Saved);
        },
        [&](Database &d) {
            d.exec(u"update 台位信息 set 状态 = '占用', 单号 = '0001' where 编号 = ? and 状态 = '空闲'"_s, {table});
        },
        [&](qint64) {
            const QStringList told = m_told.take();
            // Saved means the delete came first and the occupy update matched no row; otherwise
            // the delete saw the table occupied and refused.
            if (told == QStringList{Saved}) {
                QCOMPARE(count(u"select count(*) from 台位信息"_s), 0);
            } else {
                QCOMPARE(told, QStringList{u"此台位处于占用状态，无法删除！"_s});
                QCOMPARE(column(u"select 状态 from 台位信息"_s), QStringList{u"占用"_s});
            }
        });
}

void TestMasterDataRaces::dishAddSameName()
{
    // Full names have no key of their own: only the look-up in the saving command keeps them unique.
    auto add = [&](const QString &number) {
        return [&, number](Database &d) {
            // Each command builds its own Station, so the two connections share no number helper,
            // prompter or clock.
            Station s(d);
            // The numbers differ and the full name is the same, so only the name can clash.
            const auto r = DishStore(d, s.bast).save(dishDraft(number, u"红烧肉"_s));
            m_told.add(r ? r->message.text : Saved);
        };
    };
    raceAtEveryStatement(
        *m_fx, [&] { clear({u"菜品"_s}); }, add(u"000001"_s), add(u"000002"_s),
        [&](qint64) {
            QCOMPARE(m_told.take(), (QStringList{Saved, u"菜品\"红烧肉\"已经存在!"_s}));
            QCOMPARE(count(u"select count(*) from 菜品 where 菜品全名 = '红烧肉'"_s), 1);
        });
}

void TestMasterDataRaces::dishAddSameNameRounds()
{
    auto add = [&](const QString &number) {
        return [&, number](Database &d) {
            Station s(d);
            const auto r = DishStore(d, s.bast).save(dishDraft(number, u"红烧肉"_s));
            m_told.add(r ? r->message.text : Saved);
        };
    };
    // Runs the same pair through concurrentRounds instead of at each statement, and its check
    // counts every dish row, not only those with the name.
    concurrentRounds(
        *m_fx, 20, [&] { clear({u"菜品"_s}); }, add(u"000001"_s), add(u"000002"_s),
        [&](int) {
            QCOMPARE(m_told.take(), (QStringList{Saved, u"菜品\"红烧肉\"已经存在!"_s}));
            QCOMPARE(count(u"select count(*) from 菜品"_s), 1);
        });
}

void TestMasterDataRaces::dishRenumberVersusDelete()
{
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear({u"菜品"_s, u"套餐成分"_s, u"套菜与菜品"_s});
            Station s(db());
            // Setup seeds through the test's own connection; QVERIFY fails the round if the seed
            // dish is refused.
            QVERIFY(!DishStore(db(), s.bast).save(dishDraft(u"000001"_s, u"红烧肉"_s)));
            // One recipe row and one set-meal link under 000001, which the renumber must carry
            // along or the delete must remove.
            db().exec(u"insert into 套餐成分 (所属编号, 名称, 数量, 保存) values ('000001', '五花肉', '1', ?)"_s,
                      {true});
            db().exec(u"insert into 套菜与菜品 (套菜编号, 菜品编号) values ('0001', '000001')"_s);
        },
        [&](Database &d) {
            Station s(d);
            // Saving under 000002 with 000001 as the old number renumbers the dish instead of
            // adding one.
            const auto r = DishStore(d, s.bast).save(dishDraft(u"000002"_s, u"红烧肉"_s), u"000001"_s);
            m_told.add(r ? r->message.text : Saved);
        },
        [&](Database &d) {
            Station s(d);
            const auto r = DishStore(d, s.bast).remove(u"000001"_s);
            m_told.add(r ? r->message.text : Saved);
        },
        [&](qint64) {
            const QStringList told = m_told.take();
            // Whichever order, nothing is left under 000001: either the renumber moved the
            // dependent rows or the delete took them.
            QCOMPARE(count(u"select count(*) from 套餐成分 where 所属编号 = '000001'"_s), 0);
            QCOMPARE(count(u"select count(*) from 套菜与菜品 where 菜品编号 = '000001'"_s), 0);
            if (told == QStringList{Saved, Saved}) {
                // Renumbered first: the dish kept its recipe and its set meal under the new number.
                QCOMPARE(column(u"select 菜品编号 from 菜品"_s), QStringList{u"000002"_s});
                QCOMPARE(count(u"select count(*) from 套餐成分 where 所属编号 = '000002'"_s), 1);
                QCOMPARE(count(u"select count(*) from 套菜与菜品 where 菜品编号 = '000002'"_s), 1);
            } else {
                QCOMPARE(told, (QStringList{Saved, u"该菜品已被删除，无法保存！"_s}));
                QCOMPARE(count(u"select count(*) from 菜品"_s), 0);
                QCOMPARE(count(u"select count(*) from 套餐成分"_s), 0);
                QCOMPARE(count(u"select count(*) from 套菜与菜品"_s), 0);
            }
        });
}

void TestMasterDataRaces::recipeAdditionsBothCount()
{
    // ID of the seeded stock row, set by setup each round and read by both commands through the
    // reference capture.
    qint64 stock = 0;
    auto add = [&](Database &d) {
        // RecipeStore::add signals success with a true value, the reverse of the stores that
        // return a refusal; false is recorded as "gone".
        m_told.add(RecipeStore(d).add(u"000001"_s, stock, Money::fromYuan(1)) ? Saved : u"gone"_s);
    };
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear({u"套餐成分"_s, u"库存表"_s});
            // The stock row has a purchase unit price of 12, which the cost check below
            // multiplies.
            db().exec(u"insert into 库存表 (货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值) "
                      u"values ('五花肉', '肉类', '主库', '斤', 10, 12, 120)"_s);
            stock = db().scalar(u"select ID from 库存表"_s).toLongLong();
        },
        add, add,
        [&](qint64) {
            QCOMPARE(m_told.take(), (QStringList{Saved, Saved}));
            // Both additions land on one row with quantity 2 and cost 24, twice the unit price of
            // 12, so neither addition overwrote the other.
            QCOMPARE(column(u"select 数量 from 套餐成分"_s), QStringList{u"2"_s});
            QCOMPARE(Money::fromVariant(db().scalar(u"select 成本 from 套餐成分"_s)), Money::fromYuan(24));
        });
}

void TestMasterDataRaces::recipeRemoveOneTwice()
{
    qint64 id = 0;
    auto removeOne = [&](Database &d) { RecipeStore(d).removeOne(id); };
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear({u"套餐成分"_s});
            // One row: quantity 3, unit cost 12, cost 36.
            db().exec(
                u"insert into 套餐成分 (所属编号, 名称, 单位成本, 数量, 成本, 保存) values ('000001', '五花肉', 12, '3', 36, ?)"_s,
                {true});
            id = db().scalar(u"select id from 套餐成分"_s).toLongLong();
        },
        removeOne, removeOne,
        [&](qint64) {
            // Each removeOne takes one unit: 3 - 2 leaves 1, costing 1 × 12 = 12. A lost decrement
            // would leave 2 and 24 instead.
            QCOMPARE(column(u"select 数量 from 套餐成分"_s), QStringList{u"1"_s});
            QCOMPARE(Money::fromVariant(db().scalar(u"select 成本 from 套餐成分"_s)), Money::fromYuan(12));
        });
}

void TestMasterDataRaces::setMealAddSameNumber()
{
    // Members are copied into each command; the two drafts share number 0001 but list different
    // members.
    auto add = [&](const QStringList &members) {
        return [&, members](Database &d) {
            Station s(d);
            const auto r
                = SetMealStore(d, s.bast).insert({u"0001"_s, u"商务套餐"_s, u"88"_s, u"40"_s, QString(), members});
            m_told.add(r ? r->message.text : Saved);
        };
    };
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear({u"套菜"_s, u"套菜与菜品"_s});
        },
        add({u"000001"_s, u"000002"_s}), add({u"000003"_s}),
        [&](qint64) {
            QCOMPARE(m_told.take(), (QStringList{Saved, u"您录入的套菜信息已经存在，请您重新录入！"_s}));
            // One set meal row, and the refused insert must have written no member rows either.
            QCOMPARE(count(u"select count(*) from 套菜"_s), 1);
            // The members are those of the set meal that was stored, never a mixture.
            const QStringList members = column(u"select 菜品编号 from 套菜与菜品 order by 菜品编号"_s);
            QVERIFY2(members == (QStringList{u"000001"_s, u"000002"_s}) || members == QStringList{u"000003"_s},
                     qPrintable(members.join(u',')));
        });
}

void TestMasterDataRaces::setMealChangeVersusDelete()
{
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear({u"套菜"_s, u"套菜与菜品"_s});
            Station s(db());
            // Seeds set meal 0001 with the single member 000001.
            QVERIFY(!SetMealStore(db(), s.bast)
                         .insert({u"0001"_s, u"商务套餐"_s, u"88"_s, u"40"_s, QString(), {u"000001"_s}}));
        },
        [&](Database &d) {
            Station s(d);
            // Keeps number 0001, raises the price and adds a member.
            const auto r = SetMealStore(d, s.bast).update(
                u"0001"_s, {u"0001"_s, u"商务套餐"_s, u"98"_s, u"40"_s, QString(), {u"000001"_s, u"000002"_s}});
            m_told.add(r ? r->message.text : Saved);
        },
        [&](Database &d) {
            Station s(d);
            SetMealStore(d, s.bast).remove(u"0001"_s);
        },
        [&](qint64) {
            const QStringList told = m_told.take();
            // Saved when the update came first; when the delete came first, the update of the
            // missing set meal is refused with this message text.
            QVERIFY2(told == QStringList{Saved} || told == QStringList{u"您录入的套菜信息已经存在，请您重新录入！"_s},
                     qPrintable(told.join(u',')));
            // Whichever came first, the set meal is gone with all its members.
            QCOMPARE(count(u"select count(*) from 套菜"_s), 0);
            QCOMPARE(count(u"select count(*) from 套菜与菜品"_s), 0);
        });
}

void TestMasterDataRaces::ruleAddSameName()
{
    auto add = [&](Database &d) {
        const auto r = MinimumConsumption(d).save(0, u"午市"_s, ruleSlots());
        m_told.add(r ? r->message.text : Saved);
    };
    raceAtEveryStatement(
        *m_fx, [&] { clear({u"最低消费设置"_s}); }, add, add,
        [&](qint64) {
            QCOMPARE(m_told.take(), (QStringList{Saved, u"名称重复！数据无法保存！"_s}));
            QCOMPARE(column(u"select name from 最低消费设置"_s), QStringList{u"午市"_s});
        });
}

void TestMasterDataRaces::ruleChangeVersusDelete()
{
    int rule = 0;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear({u"最低消费设置"_s, u"台位信息"_s});
            // A save with id 0 adds a new rule; QVERIFY fails the round if it is refused.
            QVERIFY(!MinimumConsumption(db()).save(0, u"午市"_s, ruleSlots()));
            rule = db().scalar(u"select id from 最低消费设置"_s).toInt();
            // A1 is bound to the rule both by its id and by the rule's name in 类型, with 最低消费 true.
            db().exec(u"insert into 台位信息 (名称, 座位数, 位置, 状态, 单号, 最低消费, 类型, id) "
                      u"values ('A1', 4, '大厅', '空闲', '', ?, '午市', ?)"_s,
                      {QVariant(true), rule});
        },
        [&](Database &d) {
            // Saving with the rule's id changes the existing rule instead of adding one.
            const auto r = MinimumConsumption(d).save(rule, u"晚市"_s, ruleSlots());
            m_told.add(r ? r->message.text : Saved);
        },
        [&](Database &d) { MinimumConsumption(d).remove(rule); },
        [&](qint64) {
            const QStringList told = m_told.take();
            QVERIFY2(told == QStringList{Saved} || told == QStringList{u"该最低消费设置已经不存在，无法保存！"_s},
                     qPrintable(told.join(u',')));
            QCOMPARE(count(u"select count(*) from 最低消费设置"_s), 0);
            // No table keeps a link to the rule by id or by name, so a rename landing after the
            // delete must not bring the link back.
            QCOMPARE(count(u"select count(*) from 台位信息 where id <> 0 or 类型 <> ''"_s), 0);
        });
}

void TestMasterDataRaces::voucherRightsReplacedTwice()
{
    // The two rights sets differ in size and content, so a mixture of them cannot equal either.
    const QStringList first{u"热菜"_s, u"凉菜"_s}, second{u"酒水"_s};
    raceAtEveryStatement(
        *m_fx, [&] { clear({u"代金券权限"_s}); }, [&](Database &d) { VoucherRights(d).replace(first); },
        [&](Database &d) { VoucherRights(d).replace(second); },
        [&](qint64) {
            QStringList stored = column(u"select 获准类型 from 代金券权限"_s);
            // The rows come back without order by, so both sides are sorted before comparing.
            stored.sort();
            QStringList a = first, b = second;
            a.sort();
            b.sort();
            QVERIFY2(stored == a || stored == b, qPrintable(stored.join(u',')));
        });
}

void TestMasterDataRaces::stockDeductionAssignedTwice()
{
    // The directory and both files are removed when the test function ends.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Each command gets its own ini file, created empty here, as each workstation keeps its own
    // settings.
    for (const QString &file : {u"one.ini"_s, u"two.ini"_s}) {
        QFile f(dir.filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QStringList first{u"大厅"_s, u"包间"_s}, second{u"雅座"_s};
    auto assign = [&](const QString &file, const QStringList &areas) {
        return [&, file, areas](Database &d) {
            // A TIniIo is opened per call on this command's own file.
            TIniIo ini(dir.filePath(file));
            StockDeduction(d, ini).saveAssigned(u"主库"_s, areas);
        };
    };
    raceAtEveryStatement(
        *m_fx, [&] { clear({u"区域与库房"_s}); }, assign(u"one.ini"_s, first), assign(u"two.ini"_s, second),
        [&](qint64) {
            // Only the rows for 主库 are read, which both commands assign; the set must equal one
            // command's areas exactly.
            QStringList stored = column(u"select 区域 from 区域与库房 where 库房 = '主库'"_s);
            stored.sort();
            QStringList a = first, b = second;
            a.sort();
            b.sort();
            QVERIFY2(stored == a || stored == b, qPrintable(stored.join(u',')));
        });
}

LUNET_DB_CORE_TEST_MAIN(TestMasterDataRaces)
#include "tst_masterdataraces.moc"
