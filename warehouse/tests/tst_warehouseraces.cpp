/*
 * Races warehouse list edits and StockLedger movements run from two database connections.
 * raceAtEveryStatement interleaves the two commands before each of their statements, and
 * concurrentRounds runs them in parallel a set number of times. Each race takes four callbacks: a
 * setup that calls clear and seeds rows, two commands that each get their own Database and append
 * an outcome word to the shared m_told, and a check that takes those words back and inspects the
 * tables. The checks require that every successful movement is counted once, that stock never goes
 * below zero, and that equal stock lands in a single row.
 */
#include "DbFixture.h"
#include "Race.h"
#include "SchemaUpgrade.h"
#include "StockLedger.h"
#include "WarehouseLists.h"

#include <QtTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(WarehouseLists::List)

namespace {

// Turns a list save result into the word the checks compare. The trailing empty return only covers
// values outside the enum.
QString textOf(WarehouseLists::SaveResult r)
{
    switch (r) {
    case WarehouseLists::SaveResult::Saved:
        return u"saved"_s;
    case WarehouseLists::SaveResult::Duplicate:
        return u"duplicate"_s;
    case WarehouseLists::SaveResult::Gone:
        return u"gone"_s;
    }
    return {};
}

// None means the movement went through, so it reads as moved.
QString textOf(StockLedger::Refused r)
{
    switch (r) {
    case StockLedger::Refused::None:
        return u"moved"_s;
    case StockLedger::Refused::RowGone:
        return u"gone"_s;
    case StockLedger::Refused::NotEnough:
        return u"not enough"_s;
    case StockLedger::Refused::SameWarehouse:
        return u"same warehouse"_s;
    }
    return {};
}

// One fixed day is used for seeded rows, receipts and transfers, so rows made by different
// commands carry the same day.
const QDate Today(2026, 12, 16);

} // namespace

// Two workstations moving stock and changing the warehouse lists at the same moment: each command is
// raced against the other before each of its statements, and every movement must count.
class TestWarehouseRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void listAddSameName_data();
    void listAddSameName();
    void listRenameVersusDelete();
    void twoIssuesBothCount();
    void twoIssuesBothCountRounds();
    void issueVersusTransferOfTheLastStock();
    void twoReceiptsMakeOneRow();
    void twoReceiptsMakeOneRowRounds();
    void transfersFromTwoWarehousesMakeOneRow();
    void twoDeductionsBothCount();

private:
    Database &db() { return m_fx->db(); }
    int count(const QString &sql) { return db().scalar(sql).toInt(); }
    void clear(); // also forgets what was told
    qint64 addRow(const QString &warehouse, double quantity, Money cost);
    double quantityOf(qint64 id) { return db().scalar(u"select 存货数量 from 库存表 where ID = ?"_s, {id}).toDouble(); }
    Money valueOf(qint64 id)
    {
        return Money::fromVariant(db().scalar(u"select 总价值 from 库存表 where ID = ?"_s, {id}));
    }

    std::unique_ptr<DbFixture> m_fx;
    RaceTexts m_told;
};

void TestWarehouseRaces::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
}

void TestWarehouseRaces::cleanup()
{
    m_fx.reset();
}

void TestWarehouseRaces::clear()
{
    // Every round starts here, also the lone run that counts the statements.
    m_told.take();
    // Empties the stock table and all three list tables. Without this, a row left from an earlier
    // round would turn an add into a duplicate or add to a receipt's quantity.
    for (const QString &t : {u"库存表"_s, u"库房"_s, u"存货单位"_s, u"物品类型"_s})
        db().exec(u"delete from "_s + t);
}

qint64 TestWarehouseRaces::addRow(const QString &warehouse, double quantity, Money cost)
{
    // Inserts one beef row and returns its ID through the returning clause. The total value is
    // cost times quantity, for example 10 at 20 yuan gives 200 yuan.
    return db()
        .scalar(
            u"insert into 库存表 (货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值, 入库时间, 进货ID) "
            u"values ('牛肉', '冻品', ?, '公斤', ?, ?, ?, ?, 0) returning ID"_s,
            {warehouse, quantity, cost.toVariant(), cost.times(quantity).toVariant(), Today})
        .toLongLong();
}

void TestWarehouseRaces::listAddSameName_data()
{
    QTest::addColumn<WarehouseLists::List>("list");
    QTest::newRow("warehouses") << WarehouseLists::List::Warehouses;
    QTest::newRow("stock units") << WarehouseLists::List::StockUnits;
    QTest::newRow("goods types") << WarehouseLists::List::GoodsTypes;
}

void TestWarehouseRaces::listAddSameName()
{
    QFETCH(WarehouseLists::List, list);
    // Both sides add the same name to the same list, each through a WarehouseLists built on its
    // own connection.
    auto add = [&](Database &d) { m_told.add(textOf(WarehouseLists(d).add(list, u"一号库"_s))); };
    raceAtEveryStatement(
        *m_fx, [&] { clear(); }, add, add,
        [&](qint64) {
            // Exactly one add saves and the other sees the duplicate, so exactly one row remains.
            QCOMPARE(m_told.take(), (QStringList{u"duplicate"_s, u"saved"_s}));
            QCOMPARE(WarehouseLists(db()).items(list).size(), std::size_t(1));
        });
}

void TestWarehouseRaces::listRenameVersusDelete()
{
    using L = WarehouseLists::List;
    qint64 id = 0;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear();
            db().exec(u"insert into 库房 (库房名) values ('一号库')"_s);
            // The id is read back after the insert so that both commands aim at the row made in
            // this round.
            id = db().scalar(u"select ID from 库房"_s).toLongLong();
        },
        [&](Database &d) { m_told.add(textOf(WarehouseLists(d).rename(L::Warehouses, id, u"二号库"_s))); },
        [&](Database &d) { m_told.add(WarehouseLists(d).remove(L::Warehouses, id) ? u"deleted"_s : u"none"_s); },
        [&](qint64) {
            const QStringList told = m_told.take();
            // The delete always succeeds. The rename either ran first and saved, or found the row
            // gone. Either way no warehouse row is left.
            QVERIFY2(told == (QStringList{u"deleted"_s, u"saved"_s}) || told == (QStringList{u"deleted"_s, u"gone"_s}),
                     qPrintable(told.join(u',')));
            QCOMPARE(count(u"select count(*) from 库房"_s), 0);
        });
}

void TestWarehouseRaces::twoIssuesBothCount()
{
    qint64 row = 0;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear();
            row = addRow(u"一号库"_s, 10, Money::fromYuan(20));
        },
        [&](Database &d) { m_told.add(textOf(StockLedger(d).issue(row, 3).refused)); },
        [&](Database &d) { m_told.add(textOf(StockLedger(d).issue(row, 4).refused)); },
        [&](qint64) {
            // Issuing 3 and 4 from 10 leaves 3, and at 20 yuan each the value falls from 200 to
            // 60, so neither issue may overwrite the other's result.
            QCOMPARE(m_told.take(), (QStringList{u"moved"_s, u"moved"_s}));
            QCOMPARE(quantityOf(row), 3.0);
            QCOMPARE(valueOf(row), Money::fromYuan(60));
        });
}

// Runs the same pair of issues 20 times in parallel instead of stepping through each statement.
void TestWarehouseRaces::twoIssuesBothCountRounds()
{
    qint64 row = 0;
    concurrentRounds(
        *m_fx, 20,
        [&] {
            clear();
            row = addRow(u"一号库"_s, 10, Money::fromYuan(20));
        },
        [&](Database &d) { m_told.add(textOf(StockLedger(d).issue(row, 3).refused)); },
        [&](Database &d) { m_told.add(textOf(StockLedger(d).issue(row, 4).refused)); },
        [&](int) {
            QCOMPARE(m_told.take(), (QStringList{u"moved"_s, u"moved"_s}));
            QCOMPARE(quantityOf(row), 3.0);
            QCOMPARE(valueOf(row), Money::fromYuan(60));
        });
}

void TestWarehouseRaces::issueVersusTransferOfTheLastStock()
{
    qint64 row = 0;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear();
            row = addRow(u"一号库"_s, 10, Money::fromYuan(20));
        },
        [&](Database &d) {
            m_told.add(textOf(StockLedger(d).transfer(row, StockLedger::FrontDesk, 6, Today).refused));
        },
        [&](Database &d) { m_told.add(textOf(StockLedger(d).issue(row, 6).refused)); },
        [&](qint64) {
            // Only one of them finds six left; nothing goes below zero and the transfer's stock is kept.
            QCOMPARE(m_told.take(), (QStringList{u"moved"_s, u"not enough"_s}));
            // The six can leave only once: 10 - 6 = 4, whichever command won.
            QCOMPARE(quantityOf(row), 4.0);
            const double atFrontDesk
                = db().scalar(u"select coalesce(sum(存货数量), 0) from 库存表 where 存货库房 = '前台'"_s).toDouble();
            // The front desk holds 0 if the issue won and 6 if the transfer won.
            QVERIFY(atFrontDesk == 0.0 || atFrontDesk == 6.0);
        });
}

void TestWarehouseRaces::twoReceiptsMakeOneRow()
{
    auto receive = [&](Database &d) {
        // Both receipts are identical, 5 at 20 yuan for 100 yuan each, so the second must add to
        // the first row instead of inserting another.
        StockLedger(d).receive(
            {u"牛肉"_s, u"冻品"_s, u"一号库"_s, u"公斤"_s, 5, Money::fromYuan(20), Money::fromYuan(100), Today, 1});
    };
    raceAtEveryStatement(
        *m_fx, [&] { clear(); }, receive, receive,
        [&](qint64) {
            QCOMPARE(count(u"select count(*) from 库存表"_s), 1);
            const qint64 row = db().scalar(u"select ID from 库存表"_s).toLongLong();
            // 5 + 5 = 10 and 100 + 100 = 200 yuan, all in the single row.
            QCOMPARE(quantityOf(row), 10.0);
            QCOMPARE(valueOf(row), Money::fromYuan(200));
        });
}

void TestWarehouseRaces::twoReceiptsMakeOneRowRounds()
{
    auto receive = [&](Database &d) {
        StockLedger(d).receive(
            {u"牛肉"_s, u"冻品"_s, u"一号库"_s, u"公斤"_s, 5, Money::fromYuan(20), Money::fromYuan(100), Today, 1});
    };
    concurrentRounds(
        *m_fx, 20, [&] { clear(); }, receive, receive,
        [&](int) {
            QCOMPARE(count(u"select count(*) from 库存表"_s), 1);
            QCOMPARE(db().scalar(u"select 存货数量 from 库存表"_s).toDouble(), 10.0);
        });
}

void TestWarehouseRaces::transfersFromTwoWarehousesMakeOneRow()
{
    qint64 one = 0, two = 0;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear();
            one = addRow(u"一号库"_s, 10, Money::fromYuan(20));
            two = addRow(u"二号库"_s, 10, Money::fromYuan(20));
        },
        [&](Database &d) {
            // Moves stock from both warehouses to the front desk at the same unit cost and on the
            // same day.
            m_told.add(textOf(StockLedger(d).transfer(one, StockLedger::FrontDesk, 2, Today).refused));
        },
        [&](Database &d) {
            m_told.add(textOf(StockLedger(d).transfer(two, StockLedger::FrontDesk, 3, Today).refused));
        },
        [&](qint64) {
            QCOMPARE(m_told.take(), (QStringList{u"moved"_s, u"moved"_s}));
            // Stock moved at one cost into one place lies in one row.
            QCOMPARE(count(u"select count(*) from 库存表 where 存货库房 = '前台'"_s), 1);
            // 2 + 3 = 5 arrive in the one front-desk row. Each source loses only its own part: 10
            // - 2 and 10 - 3.
            QCOMPARE(db().scalar(u"select 存货数量 from 库存表 where 存货库房 = '前台'"_s).toDouble(), 5.0);
            QCOMPARE(quantityOf(one), 8.0);
            QCOMPARE(quantityOf(two), 7.0);
        });
}

void TestWarehouseRaces::twoDeductionsBothCount()
{
    qint64 row = 0;
    auto deduct = [&](Database &d) {
        // Each side deducts 1.5 of beef measured in 公斤. The seeded row is the only stock that
        // exists, and the call returns true when something was deducted.
        m_told.add(StockLedger(d).deductSold(u"牛肉"_s, u"公斤"_s, QString(), 1.5) ? u"deducted"_s : u"none"_s);
    };
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear();
            row = addRow(u"一号库"_s, 10, Money::fromYuan(20));
        },
        deduct, deduct,
        [&](qint64) {
            QCOMPARE(m_told.take(), (QStringList{u"deducted"_s, u"deducted"_s}));
            // 10 - 1.5 - 1.5 = 7, and 7 at 20 yuan is 140 yuan, so both deductions counted.
            QCOMPARE(quantityOf(row), 7.0);
            QCOMPARE(valueOf(row), Money::fromYuan(140));
        });
}

LUNET_DB_CORE_TEST_MAIN(TestWarehouseRaces)
#include "tst_warehouseraces.moc"
