/*
 * Tests DataPurge against a PurgeHistory that puts records on five days around a purge period:
 * before (b), first day (f), inside (i), last day (t) and after (a). Each test runs the purge for
 * some items and compares sorted "day state" pictures of the tables with the expected leftovers,
 * checking that bill lines stay consistent with their bills. Other tests cover the request checks,
 * the question and done messages, the operator's purge right read at run time, failure injected at
 * every statement, and a checkout raced on another connection. init() builds a fresh schema, a
 * temporary directory, the history and two operators, and writes the history for every test except
 * the race, which builds its own rows.
 */
#include "DataPurge.h"
#include "DbFixture.h"
#include "FaultInjection.h"
#include "PurgeHistory.h"
#include "Race.h"
#include "TestData.h"
#include "Transaction.h"

#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

using namespace Qt::StringLiterals;
using DataPurge::Item;

// Needed so that Item and Field can be QTest data columns and QFETCH targets.
Q_DECLARE_METATYPE(DataPurge::Item)
Q_DECLARE_METATYPE(DataPurge::Field)

namespace {

// Every table a purge item deletes from.
const QStringList PurgedTables{u"消费单"_s,   u"消费菜品明细"_s, u"消费菜品"_s, u"交班表"_s,
                               u"预定台位"_s, u"物品入库"_s,     u"前台结款"_s, u"前台销售"_s,
                               u"调拨表"_s,   u"支出入帐"_s,     u"挂帐信息"_s, u"考勤表"_s};

// The tables each item deletes from. Credit includes the bill tables because debts go together
// with their bills. eachItemAlone subtracts these from PurgedTables to get the tables that must
// stay untouched.
QStringList tablesOf(Item item)
{
    switch (item) {
    case Item::Bills:
        return {u"消费单"_s, u"消费菜品明细"_s, u"消费菜品"_s};
    case Item::Credit:
        return {u"消费单"_s, u"消费菜品明细"_s, u"消费菜品"_s, u"挂帐信息"_s};
    case Item::Shifts:
        return {u"交班表"_s};
    case Item::Reservations:
        return {u"预定台位"_s};
    case Item::Purchases:
        return {u"物品入库"_s};
    case Item::Settlements:
        return {u"前台结款"_s};
    case Item::CounterSales:
        return {u"前台销售"_s};
    case Item::Transfers:
        return {u"调拨表"_s};
    case Item::Expenses:
        return {u"支出入帐"_s};
    case Item::Attendance:
        return {u"考勤表"_s};
    }
    return {};
}

// A null date, as produced by the left join for a debt without a bill, is shown as "-".
QString day(const QVariant &v)
{
    return v.isNull() ? u"-"_s : v.toDate().toString(u"yyyy-MM-dd"_s);
}

// Computed during static initialisation from PurgeHistory's static dates, before any fixture
// exists; every expected picture is built from these five day strings.
const QString b = PurgeHistory::text(PurgeHistory::before());
const QString f = PurgeHistory::text(PurgeHistory::from());
const QString i = PurgeHistory::text(PurgeHistory::inside());
const QString t = PurgeHistory::text(PurgeHistory::to());
const QString a = PurgeHistory::text(PurgeHistory::after());

// Takes a copy and sorts it, so comparisons do not depend on row order; the queries have no order
// by.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

// The purge over the records of five days around a period, written by the programs' own commands:
// each item alone and all together, what stays because it is still in use, the checks, the right
// read when the command runs, a failure at each statement, and a payment or a credit at the same
// moment on another workstation.
class TestDataPurge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void historyHasRowsOnEveryEdge();
    void eachItemAlone_data();
    void eachItemAlone();
    void everyItemInOneCommand();
    void heldBillStaysPayable();
    void checks_data();
    void checks();
    void questionNamesTheItemsAndDates();
    void doneMessageSaysWhatWasKept();
    void withoutTheRightNothingGoes_data();
    void withoutTheRightNothingGoes();
    void failsAtEveryStatement();
    void purgeVersusCheckout_data();
    void purgeVersusCheckout();

private:
    Database &db() { return m_fx->db(); }
    // The rows of the item's table as "day state", sorted.
    QStringList picture(Item item);
    // Each bill as "day state": the credit flag takes precedence, then a blank checkout time marks
    // the bill as unpaid, and any other bill counts as paid.
    QStringList bills();
    // Each debt as "debt day, bill day"; the bill day is "-" when the debt has no bill.
    QStringList debts();
    // Every kept line belongs to a bill that is still there, and a kept bill has all its lines.
    void checkLines(const std::map<QString, int> &linesBefore);
    // Keys are "table bill number", with the number trimmed so that padded values match; values
    // are line counts per bill in each of the two line tables.
    std::map<QString, int> linesPerBill();
    // The default operator is the one init() gives the purge right; the period is always the
    // history's first to last day.
    DataPurge::Outcome purge(const std::vector<Item> &items, const QString &who = u"经理"_s)
    {
        return DataPurge::purge(db(), who, {items, PurgeHistory::from(), PurgeHistory::to()});
    }

    std::unique_ptr<DbFixture> m_fx;
    std::unique_ptr<QTemporaryDir> m_dir;
    // cleanup() destroys the history first, then the database fixture, and removes the directory
    // last.
    std::unique_ptr<PurgeHistory> m_history;
};

void TestDataPurge::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    m_dir = std::make_unique<QTemporaryDir>();
    m_history = std::make_unique<PurgeHistory>(db(), m_dir->path());
    m_history->seed();
    // Operator "经理" has the purge right and "收银" does not; the tests pick one by name.
    db().exec(u"insert into 管理员设置 (编号, 姓名, 数据清理) values ('0001', '经理', ?), ('0002', '收银', ?)"_s,
              {true, false});
    // The race test's reset step builds its own rows, so writing the history here would only add
    // rows it deletes again.
    if (QByteArray(QTest::currentTestFunction()) != "purgeVersusCheckout")
        m_history->write();
}

void TestDataPurge::cleanup()
{
    m_history.reset();
    m_fx.reset();
    m_dir.reset();
}

QStringList TestDataPurge::bills()
{
    QStringList out;
    // trimmed() makes a blank or padded checkout time count as unpaid, the same as a null one.
    for (const QSqlRecord &r : db().rows(u"select 营业日期, 是否挂帐, 结帐时间 from 消费单"_s))
        out << day(r.value(0)) + u' '
                + (r.value(1).toBool()                             ? u"挂帐"_s
                       : r.value(2).toString().trimmed().isEmpty() ? u"未结"_s
                                                                   : u"现金"_s);
    return sorted(out);
}

QStringList TestDataPurge::debts()
{
    QStringList out;
    for (const QSqlRecord &r : db().rows(u"select 挂帐信息.挂帐日期, 消费单.营业日期 from 挂帐信息 "
                                         "left join 消费单 on 消费单.单号 = 挂帐信息.消费单号"_s))
        out << day(r.value(0)) + u' ' + day(r.value(1));
    return sorted(out);
}

QStringList TestDataPurge::picture(Item item)
{
    // Lists the first column's date, with an optional state label after a space.
    const auto dates = [&](const QString &sql, const std::function<QString(const QSqlRecord &)> &state = {}) {
        QStringList out;
        for (const QSqlRecord &r : db().rows(sql))
            out << day(r.value(0)) + (state ? u' ' + state(r) : QString());
        return sorted(out);
    };
    switch (item) {
    case Item::Bills:
        return bills();
    case Item::Credit:
        // Bills, a "--" separator, then debts; each half is sorted on its own, so the separator
        // stays between them.
        return bills() << u"--"_s << debts();
    case Item::Shifts:
        return dates(u"select 当班日期, 是否交班 from 交班表"_s,
                     [](const QSqlRecord &r) { return r.value(1).toBool() ? u"交班"_s : u"当班"_s; });
    case Item::Reservations:
        return dates(u"select 预定日期, 是否撤消 from 预定台位"_s,
                     [](const QSqlRecord &r) { return r.value(1).toBool() ? u"撤消"_s : u"有效"_s; });
    case Item::Purchases:
        return dates(u"select 入库日期 from 物品入库"_s);
    case Item::Settlements:
        return dates(u"select 结款日期 from 前台结款"_s);
    case Item::CounterSales:
        return dates(u"select 销售日期 from 前台销售"_s);
    case Item::Transfers:
        return dates(u"select 入库时间 from 调拨表"_s);
    case Item::Expenses:
        return dates(u"select 支出日期 from 支出入帐"_s);
    case Item::Attendance:
        return dates(u"select 当班日期 from 考勤表"_s);
    }
    return {};
}

std::map<QString, int> TestDataPurge::linesPerBill()
{
    std::map<QString, int> out;
    for (const QString &table : {u"消费菜品明细"_s, u"消费菜品"_s})
        for (const QSqlRecord &r : db().rows(u"select 消费单号, count(*) from "_s + table + u" group by 消费单号"_s))
            out[table + u' ' + r.value(0).toString().trimmed()] = r.value(1).toInt();
    return out;
}

// First, no line in either table may point to a missing bill. Then the line counts are compared
// for bills that remain, using only the counts taken before the purge. For example, a surviving
// bill that had 2 detail lines must still have 2, and a surviving bill with no lines before must
// still have none.
void TestDataPurge::checkLines(const std::map<QString, int> &linesBefore)
{
    QCOMPARE(
        db().scalar(u"select count(*) from 消费菜品明细 where 消费单号 not in (select 单号 from 消费单)"_s).toInt(), 0);
    QCOMPARE(db().scalar(u"select count(*) from 消费菜品 where 消费单号 not in (select 单号 from 消费单)"_s).toInt(),
             0);
    std::map<QString, int> expected;
    for (const QSqlRecord &r : db().rows(u"select 单号 from 消费单"_s)) {
        const QString no = r.value(0).toString().trimmed();
        for (const QString &table : {u"消费菜品明细"_s, u"消费菜品"_s})
            if (const auto it = linesBefore.find(table + u' ' + no); it != linesBefore.end())
                expected.insert(*it);
    }
    QCOMPARE(linesPerBill(), expected);
}

void TestDataPurge::historyHasRowsOnEveryEdge()
{
    // The history is what the expectations below start from.
    QCOMPARE(picture(Item::Bills),
             sorted({b + u" 现金"_s, b + u" 挂帐"_s, b + u" 挂帐"_s, f + u" 现金"_s, f + u" 挂帐"_s, i + u" 现金"_s,
                     i + u" 挂帐"_s, i + u" 现金"_s, i + u" 未结"_s, t + u" 现金"_s, t + u" 挂帐"_s, t + u" 挂帐"_s,
                     a + u" 现金"_s, a + u" 挂帐"_s}));
    QCOMPARE(debts(),
             sorted({b + u' ' + b, f + u' ' + b, f + u' ' + f, i + u' ' + i, t + u' ' + t, a + u' ' + t, a + u' ' + a,
                     b + u" -"_s, i + u" -"_s, a + u" -"_s}));
    QCOMPARE(picture(Item::Shifts),
             sorted({b + u" 交班"_s, f + u" 交班"_s, i + u" 交班"_s, t + u" 交班"_s, t + u" 当班"_s, a + u" 交班"_s}));
    QCOMPARE(picture(Item::Reservations),
             sorted({b + u" 撤消"_s, f + u" 撤消"_s, i + u" 撤消"_s, i + u" 有效"_s, t + u" 撤消"_s, a + u" 撤消"_s}));
    for (Item item :
         {Item::Purchases, Item::Settlements, Item::CounterSales, Item::Transfers, Item::Expenses, Item::Attendance})
        QCOMPARE(picture(item), (QStringList{b, f, i, t, a}));
    // The held bill has two lines, and exactly one table is occupied; the held-bill expectations
    // below start from this.
    QCOMPARE(db().scalar(u"select count(*) from 消费菜品 where 消费单号 = ?"_s, {m_history->heldBill}).toInt(), 2);
    QCOMPARE(db().scalar(u"select count(*) from 台位信息 where 状态 = '占用'"_s).toInt(), 1);
}

void TestDataPurge::eachItemAlone_data()
{
    QTest::addColumn<Item>("item");
    QTest::addColumn<QStringList>("left");
    // Of the 14 bills, only the paid ones in the period go (f, i, i and t); credit bills, the
    // unpaid one and those outside the period stay, leaving 10.
    QTest::newRow("开单数据: credit, open and the rest stay")
        << Item::Bills
        << sorted({b + u" 现金"_s, b + u" 挂帐"_s, b + u" 挂帐"_s, f + u" 挂帐"_s, i + u" 挂帐"_s, i + u" 未结"_s,
                   t + u" 挂帐"_s, t + u" 挂帐"_s, a + u" 现金"_s, a + u" 挂帐"_s});
    // Handed-over shifts on f, i and t go; the open shift on t stays and is counted in
    // sparedShifts.
    QTest::newRow("交班记录: the open shift stays")
        << Item::Shifts << sorted({b + u" 交班"_s, t + u" 当班"_s, a + u" 交班"_s});
    // Cancelled reservations in the period go; the one still in force on i stays.
    QTest::newRow("预定记录: the one in force stays")
        << Item::Reservations << sorted({b + u" 撤消"_s, i + u" 有效"_s, a + u" 撤消"_s});
    QTest::newRow("入库记录") << Item::Purchases << QStringList{b, a};
    QTest::newRow("结款记录") << Item::Settlements << QStringList{b, a};
    QTest::newRow("前台销售") << Item::CounterSales << QStringList{b, a};
    QTest::newRow("调拨记录") << Item::Transfers << QStringList{b, a};
    QTest::newRow("支出记录") << Item::Expenses << QStringList{b, a};
    // The bill of the last day put on credit after midnight goes with its debt; the bill of the day
    // before put on credit on the first day stays with its debt; of the debts without a bill only the
    // one inside goes.
    QTest::newRow("挂帐记录: by the bill's day, debts with their bills")
        << Item::Credit
        << (sorted({b + u" 现金"_s, b + u" 挂帐"_s, b + u" 挂帐"_s, f + u" 现金"_s, i + u" 现金"_s, i + u" 现金"_s,
                    i + u" 未结"_s, t + u" 现金"_s, a + u" 现金"_s, a + u" 挂帐"_s})
            << u"--"_s << sorted({b + u' ' + b, f + u' ' + b, a + u' ' + a, b + u" -"_s, a + u" -"_s}));
    QTest::newRow("考勤记录") << Item::Attendance << QStringList{b, a};
}

void TestDataPurge::eachItemAlone()
{
    QFETCH(Item, item);
    QFETCH(QStringList, left);
    // Every purged table that this item does not own must be byte-for-byte unchanged by the purge.
    QStringList untouched = PurgedTables;
    for (const QString &table : tablesOf(item))
        untouched.removeAll(table);
    const QStringList others = TestData::tableSnapshot(db(), untouched);
    const auto lines = linesPerBill();

    const DataPurge::Outcome out = purge({item});
    QVERIFY(!out.refusal);
    QCOMPARE(picture(item), left);
    QCOMPARE(TestData::tableSnapshot(db(), untouched), others);
    checkLines(lines);
    // The single spared bill is the unpaid one that a table still holds.
    QCOMPARE(out.sparedBills, item == Item::Bills ? 1 : 0);
    QCOMPARE(out.sparedShifts, item == Item::Shifts ? 1 : 0);
    // The purge must not leave a transaction open on the connection.
    QCOMPARE(db().transactionDepth(), 0);
}

void TestDataPurge::everyItemInOneCommand()
{
    const auto lines = linesPerBill();
    qint64 writes = 0;
    // Counts delete statements and fails on any truncate, so the purge removes only rows in the
    // period and never whole tables.
    db().setStatementObserver([&](const QString &sql) {
        if (sql.startsWith(u"delete"_s, Qt::CaseInsensitive))
            ++writes;
        QVERIFY2(!sql.contains(u"truncate"_s, Qt::CaseInsensitive), qPrintable(sql));
    });
    // Ticked out of order and twice: each item once, in the purge's order.
    const DataPurge::Outcome out
        = purge({Item::Attendance, Item::Bills, Item::Credit, Item::Shifts, Item::Reservations, Item::Purchases,
                 Item::Settlements, Item::CounterSales, Item::Transfers, Item::Expenses, Item::Bills});
    // The observer is cleared before the checks, so the queries below are neither counted nor
    // inspected.
    db().setStatementObserver({});
    QVERIFY(!out.refusal);
    QCOMPARE(writes, qint64(3 + 5 + 1 + 1 + 6));
    // With Credit also run, credit bills in the period go too; only the unpaid bill on i remains
    // inside the period.
    QCOMPARE(bills(),
             sorted({b + u" 现金"_s, b + u" 挂帐"_s, b + u" 挂帐"_s, i + u" 未结"_s, a + u" 现金"_s, a + u" 挂帐"_s}));
    QCOMPARE(debts(), sorted({b + u' ' + b, f + u' ' + b, a + u' ' + a, b + u" -"_s, a + u" -"_s}));
    QCOMPARE(picture(Item::Shifts), sorted({b + u" 交班"_s, t + u" 当班"_s, a + u" 交班"_s}));
    QCOMPARE(picture(Item::Reservations), sorted({b + u" 撤消"_s, i + u" 有效"_s, a + u" 撤消"_s}));
    for (Item item :
         {Item::Purchases, Item::Settlements, Item::CounterSales, Item::Transfers, Item::Expenses, Item::Attendance})
        QCOMPARE(picture(item), (QStringList{b, a}));
    checkLines(lines);
    QCOMPARE(out.sparedBills, 1);
    QCOMPARE(out.sparedShifts, 1);
    QCOMPARE(out.doneMessage().text,
             u"数据清理成功！\n以下数据仍在使用，未清理：台位仍占用的开单1张，尚未交班的交班记录1条。"_s);
}

// After bills and credit are purged, the held bill can still be paid the day after. Its checkout
// time is set, its two detail lines exist, and no table stays occupied.
void TestDataPurge::heldBillStaysPayable()
{
    QVERIFY(!purge({Item::Bills, Item::Credit}).refusal);
    const QDateTime later(PurgeHistory::after(), QTime(9, 0));
    m_history->pay(u"A3"_s, later);
    QCOMPARE(
        db().scalar(u"select count(*) from 消费单 where 单号 = ? and 结帐时间 = '09:00:00'"_s, {m_history->heldBill})
            .toInt(),
        1);
    QCOMPARE(db().scalar(u"select count(*) from 消费菜品明细 where 消费单号 = ?"_s, {m_history->heldBill}).toInt(), 2);
    QCOMPARE(db().scalar(u"select count(*) from 台位信息 where 状态 = '占用'"_s).toInt(), 0);
}

void TestDataPurge::checks_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("message");
    QTest::addColumn<DataPurge::Field>("focus");
    const QDate d1 = PurgeHistory::from(), d2 = PurgeHistory::to();
    // Nothing ticked is reported before missing dates, as the second row shows; every date fault
    // puts focus on From.
    QTest::newRow("nothing ticked") << false << d1 << d2 << u"请您选择所要清理的数据对象！"_s << DataPurge::Field::None;
    QTest::newRow("nothing ticked, no dates")
        << false << QDate() << QDate() << u"请您选择所要清理的数据对象！"_s << DataPurge::Field::None;
    QTest::newRow("no first date") << true << QDate() << d2 << u"请您所要清理数据的时间区间！"_s
                                   << DataPurge::Field::From;
    QTest::newRow("no second date") << true << d1 << QDate() << u"请您所要清理数据的时间区间！"_s
                                    << DataPurge::Field::From;
    QTest::newRow("first after second") << true << d2 << d1 << u"您输入的起始日期和结束日期有误！请您重新输入"_s
                                        << DataPurge::Field::From;
    QTest::newRow("first a day after second")
        << true << d1.addDays(1) << d1 << u"您输入的起始日期和结束日期有误！请您重新输入"_s << DataPurge::Field::From;
}

void TestDataPurge::checks()
{
    QFETCH(bool, ticked);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, message);
    QFETCH(DataPurge::Field, focus);
    // A ticked request uses every item; an unticked one has an empty item list.
    const DataPurge::Request r{ticked ? DataPurge::allItems() : std::vector<Item>{}, from, to};
    const auto refusal = DataPurge::check(r);
    QVERIFY(refusal);
    QCOMPARE(refusal->message.text, message);
    QCOMPARE(refusal->focus, focus);
    // The command refuses alike, before any statement.
    const QStringList before = TestData::tableSnapshot(db(), PurgedTables);
    // The statement count must not move: the refusal comes before any SQL is sent.
    const qint64 statements = db().statementCount();
    const DataPurge::Outcome out = DataPurge::purge(db(), u"经理"_s, r);
    QVERIFY(out.refusal);
    QCOMPARE(out.refusal->text, message);
    QCOMPARE(db().statementCount(), statements);
    QCOMPARE(TestData::tableSnapshot(db(), PurgedTables), before);
    // A period of one day is a period.
    QVERIFY(!DataPurge::check({{Item::Expenses}, PurgeHistory::to(), PurgeHistory::to()}));
}

void TestDataPurge::questionNamesTheItemsAndDates()
{
    const Prompter::Message q = DataPurge::question(
        {{Item::Credit, Item::Bills, Item::Attendance}, PurgeHistory::from(), PurgeHistory::to()});
    QCOMPARE(q.text,
             u"您确信要清理2026-11-10至2026-11-20期间的开单数据、挂帐记录、考勤记录吗？清理后的数据将无法恢复！"_s);
    QCOMPARE(q.buttons, Prompter::Yes | Prompter::No);
    QCOMPARE(q.defaultButton, Prompter::No);
    QCOMPARE(q.icon, Prompter::Icon::Question);
    QStringList captions;
    // allItems() order, which the question also follows: the request above names Credit first, but
    // the text lists the bills item first.
    for (Item item : DataPurge::allItems())
        captions << DataPurge::caption(item);
    QCOMPARE(captions,
             (QStringList{u"开单数据"_s, u"交班记录"_s, u"预定记录"_s, u"入库记录"_s, u"结款记录"_s, u"前台销售"_s,
                          u"调拨记录"_s, u"支出记录"_s, u"挂帐记录"_s, u"考勤记录"_s}));
}

void TestDataPurge::doneMessageSaysWhatWasKept()
{
    // A default Outcome has no spared records, so the success text stands alone; each non-zero
    // count adds its own clause.
    DataPurge::Outcome out;
    QCOMPARE(out.doneMessage().text, u"数据清理成功！"_s);
    QCOMPARE(out.doneMessage().icon, Prompter::Icon::Information);
    out.sparedBills = 2;
    QCOMPARE(out.doneMessage().text, u"数据清理成功！\n以下数据仍在使用，未清理：台位仍占用的开单2张。"_s);
    out.sparedBills = 0;
    out.sparedShifts = 3;
    QCOMPARE(out.doneMessage().text, u"数据清理成功！\n以下数据仍在使用，未清理：尚未交班的交班记录3条。"_s);
}

void TestDataPurge::withoutTheRightNothingGoes_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<bool>("withdrawn");
    QTest::newRow("without the right") << u"收银"_s << false;
    QTest::newRow("withdrawn after the login") << u"经理"_s << true;
    QTest::newRow("operator removed") << u"别人"_s << false;
}

// The right is read when the command runs: an operator without it, one whose right was withdrawn
// in the database after login, and a name not in the table are all refused with no rows removed.
void TestDataPurge::withoutTheRightNothingGoes()
{
    QFETCH(QString, who);
    QFETCH(bool, withdrawn);
    if (withdrawn)
        db().exec(u"update 管理员设置 set 数据清理 = ? where 姓名 = ?"_s, {false, who});
    const QStringList before = TestData::tableSnapshot(db(), PurgedTables);
    const DataPurge::Outcome out = purge(DataPurge::allItems(), who);
    QVERIFY(out.refusal);
    QCOMPARE(out.refusal->text, u"您没有数据清理的权限！"_s);
    QCOMPARE(TestData::tableSnapshot(db(), PurgedTables), before);
}

void TestDataPurge::failsAtEveryStatement()
{
    // failAtEveryStatement is handed the full purge and a snapshot of the purged tables as the
    // state to compare.
    failAtEveryStatement(
        db(), [&] { QVERIFY(!purge(DataPurge::allItems()).refusal); },
        [&] { return TestData::tableSnapshot(db(), PurgedTables); });
    // A QVERIFY inside the lambdas only returns from the lambda, so this check stops the test
    // before the final comparison if any run failed.
    QVERIFY(!QTest::currentTestFailed());
    // The final state equals the all-items outcome, so the last run of the purge completed.
    QCOMPARE(bills(),
             sorted({b + u" 现金"_s, b + u" 挂帐"_s, b + u" 挂帐"_s, i + u" 未结"_s, a + u" 现金"_s, a + u" 挂帐"_s}));
}

void TestDataPurge::purgeVersusCheckout_data()
{
    QTest::addColumn<bool>("credit");
    QTest::newRow("payment") << false;
    QTest::newRow("credit") << true;
}

void TestDataPurge::purgeVersusCheckout()
{
    QFETCH(bool, credit);
    // A closed bill of the period, and one still open on A1 that the other workstation closes while
    // the purge runs: the open bill stays whole or goes whole, and it goes only once it was closed.
    const QDateTime ordered(PurgeHistory::inside(), QTime(12, 0)), closed(PurgeHistory::inside(), QTime(13, 0));
    BillStore::BillRef open;
    Payment::Request payment;
    Credit::Request charge;
    RaceTexts told;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            // Clears texts left by the previous interleaving.
            told.take();
            for (const QString &table : PurgedTables)
                db().exec(u"delete from "_s + table);
            // Frees every table so that only A1, opened below, ends up occupied.
            db().exec(u"update 台位信息 set 状态 = '空闲', 单号 = ''"_s);
            m_history->openAndOrder(u"A2"_s, ordered);
            // A2's bill is paid ten minutes after ordering, giving a closed bill in the period
            // that the purge always removes.
            m_history->pay(u"A2"_s, ordered.addSecs(600));
            open = m_history->openAndOrder(u"A1"_s, ordered.addSecs(900));
            // Both requests are built before the race, so each interleaving closes the same bill
            // at 13:00.
            payment = m_history->paymentRequest(db(), u"A1"_s, closed);
            charge = m_history->creditRequest(db(), u"A1"_s, closed);
        },
        [&](Database &d) {
            const auto out = DataPurge::purge(d, u"经理"_s,
                                              {{Item::Bills, Item::Credit}, PurgeHistory::from(), PurgeHistory::to()});
            // Records either the refusal text or how many bills were spared because a table still
            // held them.
            told.add(out.refusal ? out.refusal->text : u"spared "_s + QString::number(out.sparedBills));
        },
        [&](Database &d) {
            // The credit row charges the bill to credit; the payment row pays it.
            const bool refused = credit ? bool(Credit::charge(d, m_history->ini(), charge, closed).refusal)
                                        : bool(Payment::pay(d, m_history->ini(), payment, closed).refusal);
            told.add(refused ? u"refused"_s : u"closed"_s);
        },
        [&](qint64) {
            const QStringList texts = told.take();
            const int left = db().scalar(u"select count(*) from 消费单 where 单号 = ?"_s, {open.number}).toInt();
            const int lines
                = db().scalar(u"select count(*) from 消费菜品明细 where 消费单号 = ?"_s, {open.number}).toInt();
            const int debt = db().scalar(u"select count(*) from 挂帐信息 where 消费单号 = ?"_s, {open.number}).toInt();
            if (texts == QStringList{u"closed"_s, u"spared 1"_s}) {
                // The purge came first and kept the bill the table held; the checkout closed it after.
                QCOMPARE(left, 1);
                QCOMPARE(lines, 2);
                QCOMPARE(debt, credit ? 1 : 0);
                QCOMPARE(db().scalar(u"select 结帐时间 from 消费单 where 单号 = ?"_s, {open.number}).toString(),
                         u"13:00:00"_s);
            } else {
                // The checkout came first: the closed bill went whole.
                QCOMPARE(texts, (QStringList{u"closed"_s, u"spared 0"_s}));
                QCOMPARE(left, 0);
                QCOMPARE(lines, 0);
                QCOMPARE(debt, 0);
            }
            // A2's bill is gone in every interleaving, so the whole table holds only A1's bill or
            // nothing.
            QCOMPARE(db().scalar(u"select count(*) from 消费单"_s).toInt(), left);
            QCOMPARE(db().scalar(u"select count(*) from 消费菜品明细"_s).toInt(), lines);
            QCOMPARE(db().scalar(u"select count(*) from 消费菜品"_s).toInt(), 0);
            QCOMPARE(db().scalar(u"select count(*) from 挂帐信息"_s).toInt(), debt);
            // No table stays occupied, whichever side ran first.
            QCOMPARE(db().scalar(u"select count(*) from 台位信息 where 状态 = '占用'"_s).toInt(), 0);
        });
}

LUNET_DB_CORE_TEST_MAIN(TestDataPurge)
#include "tst_datapurge.moc"
