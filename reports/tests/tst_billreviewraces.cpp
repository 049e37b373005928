/*
 * Races the bill review's deletion, clean-up and list reads against a second connection's payment,
 * order, credit settlement or insert, each through raceAtEveryStatement. Each race gets four
 * lambdas: one rebuilds the rows before every run, one for each connection's action, and a check
 * on the result. Both actions append what they were told to the shared m_told, and the check takes
 * that list back together with the rows. So m_told and the seeded rows are the state that every
 * run resets and every check reads. init builds a fresh fixture per test function, and cleanup
 * destroys TBast before the fixture whose database it uses.
 */
#include "Bast.h"
#include "BillReview.h"
#include "BillStore.h"
#include "CreditSettlement.h"
#include "DbFixture.h"
#include "FakeClock.h"
#include "OrderStore.h"
#include "Race.h"
#include "ScriptedPrompter.h"
#include "Transaction.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The deletions of the bill review against the other workstations' work on the same bills: the other
// connection commits before each statement of a deletion in turn, then both go on; the rows must be
// what one after the other would have left.
class TestBillReviewRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void deleteVersusPayment();
    void paymentVersusDelete();
    void cleanUpVersusOrderOnAnOpenBill();
    void cleanUpVersusCreditSettlement();
    void creditSettlementVersusCleanUp();
    void twoDeletionsOfOneBill();
    void twoOverlappingCleanUps();
    void listReadsAgreeWithTheirTotals_data();
    void listReadsAgreeWithTheirTotals();

private:
    Database &db() { return m_fx->db(); }
    void reset();
    // A bill opened on A1 through the board and ordered; stays open.
    BillStore::BillRef openA1();
    // A checked-out bill of `day` with one kept line, or on credit with its debt.
    void closedBill(const QString &no, const QDate &day, bool credit = false);
    // The checkout's writes on the bill: stamped only while it is still the bill opened, the table freed.
    static QString pay(Database &d, const BillStore::BillRef &bill);
    // An absent refusal counts as success and reads "done", so refusals and successes can be
    // compared as one list of texts.
    static QString told(const std::optional<Prompter::Message> &refusal) { return refusal ? refusal->text : u"done"_s; }
    int count(const QString &sql, const QVariantList &values = {}) { return db().scalar(sql, values).toInt(); }
    qint64 creditIdOf(const QString &bill)
    {
        return db().scalar(u"select ID from 挂帐信息 where 消费单号 = ?"_s, {bill}).toLongLong();
    }

    // Held by pointer so init can rebuild the schema and seed rows for each test function.
    std::unique_ptr<DbFixture> m_fx;
    ScriptedPrompter m_prompter;
    FakeClock m_clock;
    std::unique_ptr<TBast> m_bast;
    // Collects the texts from both connections within one run; every check empties it with take().
    RaceTexts m_told;
};

void TestBillReviewRaces::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    m_bast = std::make_unique<TBast>(db(), m_prompter, m_clock);
    // Picks the DB object that matches the fixture's engine, so the same tests run on SQLite and
    // on the other engine.
    m_bast->setDBObject(db().engine() == Engine::SQLite ? pAccess : pMSSQL);
    db().exec(
        u"insert into 菜品 (菜品编号, 菜品全名, 单价, 单位, 大类, 小类) values ('1', '宫保鸡丁', 28, '份', '热菜', '川菜')"_s);
    db().exec(u"insert into 台位信息 (名称, 位置, 状态, 单号, 座位数) values ('A1', '大厅', '空闲', '', 4)"_s);
    // The manager row is the operator "经理" that every deletion and clean-up below passes in, with
    // 开单数据删除 set to true.
    db().exec(u"insert into 管理员设置 (编号, 姓名, 开单数据删除) values ('0001', '经理', ?)"_s, {true});
}

void TestBillReviewRaces::cleanup()
{
    m_bast.reset();
    m_fx.reset();
}

void TestBillReviewRaces::reset()
{
    // Emptied first so that texts left by an earlier run cannot reach the next check.
    m_told.take(); // what the lone run that counted the statements was told
    for (const QString &t :
         {u"消费单"_s, u"消费菜品"_s, u"消费菜品明细"_s, u"挂帐信息"_s, u"加菜退菜零时表"_s, u"退菜记录"_s})
        db().exec(u"delete from "_s + t);
    // Frees every table, A1 included, so openA1 can open it again on each run.
    db().exec(u"update 台位信息 set 状态 = '空闲', 单号 = ''"_s);
}

BillStore::BillRef TestBillReviewRaces::openA1()
{
    const auto opened = BillStore::openBill(db(), *m_bast, u"A1"_s);
    // A refused opening would leave no open bill to race on, so the test stops outright rather
    // than checking nonsense.
    if (opened.refusal)
        qFatal("A1 could not be opened");
    OrderStore::OrderList list;
    list.add(*OrderStore::dishByName(db(), u"宫保鸡丁"_s), 1);
    // Carries the token from openBill, so the order is placed on the bill just opened; it adds one
    // line of quantity 1, which later checks count on.
    OrderStore::OrderHeader h{opened.billNo, u"A1"_s,       u"大厅"_s,           u"2"_s,      u"张三"_s,
                              u"01"_s,       u"12:00:00"_s, QDate(2026, 12, 16), opened.token};
    if (OrderStore::placeOrder(db(), h, list.lines()).refusal)
        qFatal("the order was refused");
    return opened.bill();
}

void TestBillReviewRaces::closedBill(const QString &no, const QDate &day, bool credit)
{
    db().exec(u"insert into 消费单 (单号, 营业日期, 点菜时间, 结帐时间, 人数, 应付金额, 实付金额, 是否挂帐, 开单标识) "
              "values (?, ?, '12:00:00', '13:00:00', 2, 28, ?, ?, ?)"_s,
              {no, QVariant(day), credit ? 0 : 28, credit, QVariant(u"m"_s + no)});
    db().exec(u"insert into 消费菜品明细 (消费单号, 菜品编号, 数量, 价格) values (?, '1', 1, 28)"_s, {no});
    if (credit)
        db().exec(u"insert into 挂帐信息 (消费单号, 顾客编号, 挂帐日期, 挂帐金额) values (?, '00001', ?, 28)"_s,
                  {no, QVariant(day)});
}

QString TestBillReviewRaces::pay(Database &d, const BillStore::BillRef &bill)
{
    // Any write that does not touch exactly one row returns "changed" without calling commit.
    return runCommand(d, [&](Transaction &tx) {
        // The bill condition and values come from BillStore, so payment stamps the bill only while
        // it is still the one opened.
        if (d.write(u"update 消费单 set 结帐时间 = '13:00:00', 收银员 = '经理', 实付金额 = 应付金额 where "_s
                        + BillStore::billCondition(),
                    BillStore::billValues(bill))
            != 1)
            return u"changed"_s;
        // Frees A1 only while it is still occupied by this bill number.
        if (d.write(
                u"update 台位信息 set 状态 = '空闲', 单号 = '' where 名称 = 'A1' and 状态 = '占用' and trim(单号) = ?"_s,
                {bill.number})
            != 1)
            return u"changed"_s;
        d.write(u"delete from 消费菜品 where 消费单号 = ?"_s, {bill.number});
        tx.commit();
        return u"paid"_s;
    });
}

void TestBillReviewRaces::deleteVersusPayment()
{
    BillStore::BillRef bill;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            reset();
            bill = openA1();
        },
        [&](Database &d) { m_told.add(told(BillReview::deleteBill(d, u"经理"_s, bill.number, bill.token))); },
        [&](Database &d) { m_told.add(pay(d, bill)); },
        [&](qint64) {
            // Only two outcomes are accepted. In one, the delete is refused because the bill is
            // still open and the payment stands. In the other, the payment lands first and the
            // delete removes the paid bill.
            const QStringList t = m_told.take();
            const int left = count(u"select count(*) from 消费单 where 单号 = ?"_s, {bill.number});
            // Refused while open, or deleted once paid: never an open bill deleted, never a payment lost.
            if (t == QStringList{u"paid"_s, u"此单尚未结帐，不能删除！"_s}) {
                QCOMPARE(left, 1);
                // The single ordered line is still in the detail table when the refusal leaves the
                // bill in place.
                QCOMPARE(count(u"select count(*) from 消费菜品明细 where 消费单号 = ?"_s, {bill.number}), 1);
            } else {
                QCOMPARE(t, (QStringList{u"done"_s, u"paid"_s}));
                QCOMPARE(left, 0);
                QCOMPARE(count(u"select count(*) from 消费菜品明细"_s), 0);
            }
            // Payment freed A1 in both outcomes, so exactly one free table must remain.
            QCOMPARE(count(u"select count(*) from 台位信息 where 状态 = '空闲'"_s), 1);
        });
}

void TestBillReviewRaces::paymentVersusDelete()
{
    BillStore::BillRef bill;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            reset();
            bill = openA1();
        },
        [&](Database &d) { m_told.add(pay(d, bill)); },
        [&](Database &d) { m_told.add(told(BillReview::deleteBill(d, u"经理"_s, bill.number, bill.token))); },
        [&](qint64) {
            const QStringList t = m_told.take();
            const int left = count(u"select count(*) from 消费单 where 单号 = ?"_s, {bill.number});
            // The same two outcomes as above, with the roles of the connections swapped.
            if (t == QStringList{u"paid"_s, u"此单尚未结帐，不能删除！"_s}) {
                QCOMPARE(left, 1);
                // The kept bill must carry payment's stamp, which shows the payment was not lost
                // behind the refused delete.
                QCOMPARE(db().scalar(u"select 结帐时间 from 消费单 where 单号 = ?"_s, {bill.number}).toString(),
                         u"13:00:00"_s);
            } else {
                QCOMPARE(t, (QStringList{u"done"_s, u"paid"_s}));
                QCOMPARE(left, 0);
            }
        });
}

void TestBillReviewRaces::cleanUpVersusOrderOnAnOpenBill()
{
    BillStore::BillRef bill;
    const OrderStore::Dish dish = *OrderStore::dishByName(db(), u"宫保鸡丁"_s);
    raceAtEveryStatement(
        *m_fx,
        [&] {
            reset();
            // Two closed bills fall inside the clean-up range of the 15th and 16th. The open bill
            // on A1 is dated the 16th by its order header, yet must survive.
            closedBill(u"202612150001"_s, {2026, 12, 15});
            closedBill(u"202612160050"_s, {2026, 12, 16});
            bill = openA1();
        },
        [&](Database &d) {
            m_told.add(told(BillReview::cleanUp(d, u"经理"_s, {2026, 12, 15}, {2026, 12, 16})));
        },
        [&](Database &d) {
            // Adds quantity 2 to the open bill's existing line of 1.
            m_told.add(OrderStore::addDish(d, bill, dish, 2, u"0.00"_s).refusal ? u"refused"_s : u"added"_s);
        },
        [&](qint64) {
            // The order must always be added and the clean-up must always succeed.
            QCOMPARE(m_told.take(), (QStringList{u"added"_s, u"done"_s}));
            // Only the open bill is left: the two closed bills are removed.
            QCOMPARE(count(u"select count(*) from 消费单"_s), 1);
            QCOMPARE(count(u"select count(*) from 消费单 where 单号 = ?"_s, {bill.number}), 1);
            // 1 from openA1 plus 2 added gives 3 in both the ordered lines and the detail. The
            // detail count then shows that no line of the open bill was lost to the clean-up.
            QCOMPARE(db().scalar(u"select sum(数量) from 消费菜品 where 消费单号 = ?"_s, {bill.number}).toDouble(),
                     3.0);
            QCOMPARE(db().scalar(u"select sum(数量) from 消费菜品明细 where 消费单号 = ?"_s, {bill.number}).toDouble(),
                     3.0);
            QCOMPARE(count(u"select count(*) from 消费菜品明细"_s),
                     count(u"select count(*) from 消费菜品明细 where 消费单号 = ?"_s, {bill.number}));
        });
}

void TestBillReviewRaces::cleanUpVersusCreditSettlement()
{
    qint64 credit = 0;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            reset();
            closedBill(u"202612150001"_s, {2026, 12, 15}, true);
            // Read after the insert because the ID is assigned by the database; the settlement
            // lambda captures it by reference.
            credit = creditIdOf(u"202612150001"_s);
        },
        [&](Database &d) {
            m_told.add(told(BillReview::cleanUp(d, u"经理"_s, {2026, 12, 15}, {2026, 12, 16})));
        },
        [&](Database &d) {
            m_told.add(CreditSettlement::settle(d, {credit, QTime(15, 0), {}}).refusal ? u"refused"_s : u"settled"_s);
        },
        [&](qint64) {
            // Settlement is never refused, whether it ran before or after the clean-up.
            QCOMPARE(m_told.take(), (QStringList{u"done"_s, u"settled"_s}));
            // Settled and then perhaps cleaned up: never a debt left without its bill.
            QCOMPARE(count(u"select count(*) from 挂帐信息"_s), 0);
            // No bill may still be marked as on credit once its debt row is gone.
            QCOMPARE(count(u"select count(*) from 消费单 where 是否挂帐 = ?"_s, {true}), 0);
            // Each closed bill has one detail line, so the counts are equal whether the bill was
            // kept (1 and 1) or removed (0 and 0).
            QCOMPARE(count(u"select count(*) from 消费菜品明细"_s), count(u"select count(*) from 消费单"_s));
        });
}

void TestBillReviewRaces::creditSettlementVersusCleanUp()
{
    qint64 credit = 0;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            reset();
            closedBill(u"202612150001"_s, {2026, 12, 15}, true);
            credit = creditIdOf(u"202612150001"_s);
        },
        [&](Database &d) {
            m_told.add(CreditSettlement::settle(d, {credit, QTime(15, 0), {}}).refusal ? u"refused"_s : u"settled"_s);
        },
        [&](Database &d) {
            m_told.add(told(BillReview::cleanUp(d, u"经理"_s, {2026, 12, 15}, {2026, 12, 16})));
        },
        [&](qint64) {
            // Same outcome as the opposite order: the debt is gone either way, and the bill and
            // its detail line go or stay together.
            QCOMPARE(m_told.take(), (QStringList{u"done"_s, u"settled"_s}));
            QCOMPARE(count(u"select count(*) from 挂帐信息"_s), 0);
            QCOMPARE(count(u"select count(*) from 消费菜品明细"_s), count(u"select count(*) from 消费单"_s));
        });
}

void TestBillReviewRaces::twoDeletionsOfOneBill()
{
    raceAtEveryStatement(
        *m_fx,
        [&] {
            reset();
            closedBill(u"202612150001"_s, {2026, 12, 15});
        },
        [&](Database &d) {
            // Both connections delete the same bill with the same token, so one must succeed and
            // the other be told the bill is gone.
            m_told.add(told(BillReview::deleteBill(d, u"经理"_s, u"202612150001"_s, u"m202612150001"_s)));
        },
        [&](Database &d) {
            m_told.add(told(BillReview::deleteBill(d, u"经理"_s, u"202612150001"_s, u"m202612150001"_s)));
        },
        [&](qint64) {
            QCOMPARE(m_told.take(), (QStringList{u"done"_s, BillReview::billGoneMessage().text}));
            QCOMPARE(count(u"select count(*) from 消费单"_s), 0);
            QCOMPARE(count(u"select count(*) from 消费菜品明细"_s), 0);
        });
}

void TestBillReviewRaces::twoOverlappingCleanUps()
{
    raceAtEveryStatement(
        *m_fx,
        [&] {
            reset();
            closedBill(u"202612140001"_s, {2026, 12, 14});
            closedBill(u"202612150001"_s, {2026, 12, 15});
            closedBill(u"202612160001"_s, {2026, 12, 16});
            closedBill(u"202612170001"_s, {2026, 12, 17});
        },
        [&](Database &d) {
            // The ranges 14–15 and 15–16 overlap on the 15th. Together they remove the bills of
            // the 14th, 15th and 16th, and only the bill of the 17th is left.
            m_told.add(told(BillReview::cleanUp(d, u"经理"_s, {2026, 12, 14}, {2026, 12, 15})));
        },
        [&](Database &d) {
            m_told.add(told(BillReview::cleanUp(d, u"经理"_s, {2026, 12, 15}, {2026, 12, 16})));
        },
        [&](qint64) {
            // Neither clean-up may fail even though both reach the bill of the 15th.
            QCOMPARE(m_told.take(), (QStringList{u"done"_s, u"done"_s}));
            QCOMPARE(count(u"select count(*) from 消费单"_s), 1);
            QCOMPARE(count(u"select count(*) from 消费菜品明细 where 消费单号 = '202612170001'"_s), 1);
            QCOMPARE(count(u"select count(*) from 消费菜品明细"_s), 1);
        });
}

// Each row chooses which list read races against the insert.
void TestBillReviewRaces::listReadsAgreeWithTheirTotals_data()
{
    QTest::addColumn<QString>("read");
    QTest::newRow("the count after the first page") << u"settle"_s;
    QTest::newRow("the next page") << u"next"_s;
    QTest::newRow("the report") << u"report"_s;
}

void TestBillReviewRaces::listReadsAgreeWithTheirTotals()
{
    QFETCH(QString, read);
    // 1001 bills of one guest each, newest first: a new bill at the top moves one bill to page 2.
    const QString oldest = u"202612010001"_s, newest = u"202612011001"_s, added = u"202612020001"_s;
    std::unique_ptr<BillReview::BillList> list;
    PageModel page;
    QString label;
    std::vector<QSqlRecord> printed;
    // Reads the bill number in column 0 of a page row, trimmed before comparing.
    const auto numberAt = [&](int row) { return page.rows().at(size_t(row)).value(0).toString().trimmed(); };
    raceAtEveryStatement(
        *m_fx,
        [&] {
            reset();
            // Each of the 1001 bills has one guest and 2 due, so the totals of guests and due
            // follow directly from the bill count.
            db().exec(u"insert into 消费单 (单号, 人数, 应付金额, 实付金额) with recursive n(i) as (select 1 union all "
                      u"select i + 1 from n where i < 1001) select cast(202612010000 + i as text), 1, 2, 2 from n"_s);
            list = std::make_unique<BillReview::BillList>(db());
            printed.clear();
            if (list->showFirst(SearchFilter(), page, label, m_prompter) != RecordPager::Outcome::Shown)
                qFatal("the first page did not show");
            // For "next" and "report" the list is settled here, before the race, so only the page
            // or report read races the insert.
            if (read != u"settle"_s)
                list->settle(page, label);
        },
        [&](Database &) {
            if (read == u"settle"_s)
                list->settle(page, label);
            else if (read == u"next"_s)
                list->show(RecordPager::Next, page, label, m_prompter);
            else
                printed = list->allRows(page, label);
        },
        [&](Database &d) {
            d.exec(u"insert into 消费单 (单号, 人数, 应付金额, 实付金额) values (?, 1, 2, 2)"_s, {added});
        },
        [&](qint64) {
            // Whether or not the new bill was seen, the page, the totals and the count saw the same bills.
            const qint64 bills = list->totals().guests;
            // 1001 if the insert was not seen, 1002 if it was; the due total must follow the same
            // count, e.g. 1002 bills give 2004.
            QVERIFY(bills == 1001 || bills == 1002);
            QCOMPARE(list->totals().due, Money::fromYuan(2 * bills));
            // Pages hold 1000 rows, so both 1001 and 1002 bills make two pages.
            QCOMPARE(list->pageCount(), 2);
            if (read == u"next"_s) {
                QCOMPARE(label, u"总计:2页    当前第2页"_s);
                // The second page holds whatever is beyond 1000: one row, or two if the added bill
                // pushed newest down. The oldest bill is always the last row.
                QCOMPARE(page.rowCount(), int(bills - 1000));
                QCOMPARE(numberAt(page.rowCount() - 1), oldest);
            } else {
                QCOMPARE(label, u"总计:2页    当前第1页"_s);
                QCOMPARE(page.rowCount(), 1000);
                // The top row is the added bill only when the totals counted it.
                QCOMPARE(numberAt(0), bills == 1002 ? added : newest);
            }
            if (read == u"report"_s) {
                // The report must contain as many rows as the totals counted, starting with the
                // page's top row.
                QCOMPARE(qint64(printed.size()), bills);
                QCOMPARE(printed.front().value(0).toString().trimmed(), numberAt(0));
            }
            // No list read may have shown a message to the user.
            QVERIFY(m_prompter.texts().isEmpty());
        });
}

LUNET_DB_CORE_TEST_MAIN(TestBillReviewRaces)
#include "tst_billreviewraces.moc"
