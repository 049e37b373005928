/*
 * Tests the bill review functions of BillReview on a small restaurant built afresh for each test
 * by init, using figures worked out by hand. The fixture has six bills (cash, card, credit, stored
 * value, one still open on table A1, cheque), their dish lines, a returned dish, a credit record,
 * the occupied table, and two operators, only one of whom holds the deletion right. The list,
 * totals and lines tests compare against those numbers, data-driven rows drive the finder's
 * conditions and refusals, and the deletion tests compare a snapshot of five tables before and
 * after each refusal or run the deletions through failAtEveryStatement.
 */
#include "BillReview.h"
#include "DbFixture.h"
#include "FaultInjection.h"
#include "ScriptedPrompter.h"
#include "TestData.h"
#include "Transaction.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using BillReview::Field;

// Registering these types lets QTest data columns and QFETCH carry whole criteria and focus
// fields.
Q_DECLARE_METATYPE(BillReview::Criteria)
Q_DECLARE_METATYPE(BillReview::Field)

// The bill review on a small restaurant whose figures are worked out by hand: the list and its totals,
// the lines of a bill, the finder's conditions, and the two deletions with their guards.
class TestBillReview : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void listsEveryBillNewestFirstWithTotals();
    void totalsOfNothingAreZero();
    void pagesOfAThousand();
    void linesOfABillWithFooters();
    void linesOfAnotherBillOfTheNumberAreNotShown();
    void finderConditions_data();
    void finderConditions();
    void finderRefusesANonNumber_data();
    void finderRefusesANonNumber();
    void finderBindsWhatIsTyped();
    void deleteRemovesHeaderAndLines();
    void deleteRefused_data();
    void deleteRefused();
    void deleteFailsAtEveryStatement();
    void cleanUpSparesOpenAndCreditBills();
    void cleanUpWithoutTheRight();
    void cleanUpFailsAtEveryStatement();
    void deletionsTakeStaleScratchRows_data();
    void deletionsTakeStaleScratchRows();

private:
    Database &db() { return m_fx->db(); }
    void addBill(const QString &no, const QDate &day, const QString &ordered, const QString &paidAt, int guests,
                 const QString &due, const QString &discounted, const QString &paid, const QString &roundedOff,
                 const QString &voucher, const QString &service, const QString &flag, const QString &mark);
    QStringList listed(const SearchFilter &filter);
    QStringList snapshot();
    std::unique_ptr<DbFixture> m_fx;
    ScriptedPrompter m_prompter;
};

void TestBillReview::init()
{
    // A new fixture for each test means that the deletions in one test never change the data seen
    // by the next.
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    // cash, card (member 00012), credit, stored value, open on A1, cheque
    addBill(u"202612150001"_s, {2026, 12, 15}, u"12:00:00"_s, u"12:30:00"_s, 2, u"100"_s, u"90"_s, u"89.5"_s, u"0.5"_s,
            u"0"_s, u"0"_s, QString(), u"m1"_s);
    // The card bill is paid 180 of its 200 due, with a 20 voucher and a 10 service charge; these
    // are the only voucher and service amounts in the data.
    addBill(u"202612150002"_s, {2026, 12, 15}, u"18:00:00"_s, u"19:00:00"_s, 3, u"200"_s, u"200"_s, u"180"_s, u"0"_s,
            u"20"_s, u"10"_s, u"是否刷卡"_s, u"m2"_s);
    // The credit bill is paid 0 on 270 discounted, and its 挂帐信息 row below carries the same 270.
    addBill(u"202612160001"_s, {2026, 12, 16}, u"11:00:00"_s, u"13:00:00"_s, 4, u"300"_s, u"270"_s, u"0"_s, u"0"_s,
            u"0"_s, u"0"_s, u"是否挂帐"_s, u"m3"_s);
    addBill(u"202612160002"_s, {2026, 12, 16}, u"13:30:00"_s, u"14:00:00"_s, 1, u"50"_s, u"50"_s, u"0"_s, u"0"_s,
            u"0"_s, u"0"_s, u"卡内扣除"_s, u"m4"_s);
    // The open bill has no 结帐时间 (NULL) and zero amounts. Table A1 holds its number, which is what
    // makes deleting it a refusal and lets cleanUp spare it.
    addBill(u"202612160003"_s, {2026, 12, 16}, u"17:00:00"_s, QString(), 2, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s,
            u"0"_s, QString(), u"m5"_s);
    addBill(u"202612140001"_s, {2026, 12, 14}, u"19:30:00"_s, u"20:00:00"_s, 5, u"400"_s, u"360"_s, u"360"_s, u"0"_s,
            u"0"_s, u"0"_s, u"支票结帐"_s, u"m6"_s);
    // Every bill first gets 王五, 张三, A1 and 大厅, and the next statement overrides only 202612150002.
    // That is why the finder rows for cashier 李, table b, area 包间, waiter 赵 and customer 0012 each
    // find that one bill.
    db().exec(u"update 消费单 set 收银员 = '王五', 开单服务员 = '张三', 台位编号 = 'A1', 台位区域 = '大厅'"_s);
    db().exec(u"update 消费单 set 收银员 = '李四', 开单服务员 = '赵六', 台位编号 = 'B2', 台位区域 = '包间', 客户编号 = "
              u"'00012' "
              "where 单号 = '202612150002'"_s);
    db().exec(
        u"insert into 挂帐信息 (消费单号, 顾客编号, 挂帐日期, 挂帐金额) values ('202612160001', '00012', ?, 270)"_s,
        {QDate(2026, 12, 16)});
    // The table row ties A1 to 202612160003, the bill that the "open on its table" refusal names.
    db().exec(
        u"insert into 台位信息 (名称, 位置, 状态, 单号, 座位数) values ('A1', '大厅', '占用', '202612160003', 4)"_s);
    // Only dishes 1 and 2 are on the menu, so the line with dish 9 finds no name or category.
    db().exec(u"insert into 菜品 (菜品编号, 菜品全名, 单价, 单位, 大类, 小类) values ('1', '宫保鸡丁', 28, '份', "
              u"'热菜', '川菜'), "
              "('2', '米饭', 2, '碗', '主食', '米饭')"_s);
    const auto line = [&](const QString &bill, const QString &dish, double quantity, const QString &price) {
        db().exec(u"insert into 消费菜品明细 (消费单号, 菜品编号, 数量, 价格) values (?, ?, ?, ?)"_s,
                  {bill, dish, quantity, price});
    };
    line(u"202612150001"_s, u"1"_s, 2, u"56"_s);
    line(u"202612150001"_s, u"2"_s, 2, u"4"_s);
    line(u"202612150001"_s, u"9"_s, 1, u"30"_s); // its dish has left the menu
    line(u"202612150002"_s, u"1"_s, 1, u"28"_s);
    line(u"202612160001"_s, u"1"_s, 3, u"84"_s);
    line(u"202612160003"_s, u"2"_s, 1, u"2"_s);
    // A 消费菜品 row of the open bill, which cleanUpSparesOpenAndCreditBills expects to still be there
    // afterwards.
    db().exec(u"insert into 消费菜品 (消费单号, 菜品编号, 数量, 价格) values ('202612160003', '2', 1, 2)"_s);
    // The returned dish belongs to the first bill, and deleteRemovesHeaderAndLines checks that it
    // survives the deletion.
    db().exec(u"insert into 退菜记录 (所属单号, 菜品名称, 退菜数量) values ('202612150001', '米饭', 1)"_s);
    // 经理 holds 开单数据删除 and 收银 does not; 张三 is not in this table at all, and is still refused with
    // the same text.
    db().exec(u"insert into 管理员设置 (编号, 姓名, 开单数据删除) values ('0001', '经理', ?), ('0002', '收银', ?)"_s,
              {true, false});
    m_prompter.clear();
}

void TestBillReview::cleanup()
{
    m_fx.reset();
}

void TestBillReview::addBill(const QString &no, const QDate &day, const QString &ordered, const QString &paidAt,
                             int guests, const QString &due, const QString &discounted, const QString &paid,
                             const QString &roundedOff, const QString &voucher, const QString &service,
                             const QString &flag, const QString &mark)
{
    // A null paidAt is bound as SQL NULL, which is what makes a bill open; the mark column 开单标识
    // lets a deletion tell apart two bills with the same number.
    db().exec(u"insert into 消费单 (单号, 营业日期, 点菜时间, 结帐时间, 人数, 应付金额, 折后金额, 实付金额, 抹零金额, "
              u"代金券, 服务费, "
              "开单标识) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
              {no, QVariant(day), ordered, paidAt.isNull() ? QVariant() : QVariant(paidAt), guests, due, discounted,
               paid, roundedOff, voucher, service, mark});
    // `flag` is a column name joined into the statement text; only the constant names of this file
    // reach it, and the column is then set to true.
    if (!flag.isEmpty())
        db().exec(u"update 消费单 set "_s + flag + u" = ? where 单号 = ?"_s, {true, no});
}

// The bill numbers in listStatement's order, with the filter's values bound in place of its
// placeholders.
QStringList TestBillReview::listed(const SearchFilter &filter)
{
    QStringList out;
    for (const QSqlRecord &r : db().rows(BillReview::listStatement(filter), filter.values()))
        out << r.value(0).toString();
    return out;
}

QStringList TestBillReview::snapshot()
{
    // The five tables a deletion may touch; an equal snapshot shows that a refusal changed none of
    // them.
    return TestData::tableSnapshot(db(), {u"消费单"_s, u"消费菜品明细"_s, u"消费菜品"_s, u"退菜记录"_s, u"挂帐信息"_s});
}

void TestBillReview::listsEveryBillNewestFirstWithTotals()
{
    BillReview::BillList list(db());
    PageModel page;
    QString label;
    QCOMPARE(list.list(SearchFilter(), page, label, m_prompter), RecordPager::Outcome::Shown);
    QCOMPARE(label, u"总计:1页    当前第1页"_s);
    QStringList numbers;
    for (const QVariantList &row : page.rows())
        numbers << row.value(0).toString();
    QCOMPARE(numbers,
             (QStringList{u"202612160003"_s, u"202612160002"_s, u"202612160001"_s, u"202612150002"_s, u"202612150001"_s,
                          u"202612140001"_s}));
    // The page has 26 fields, and its first 22 are the grid's columns in order.
    QCOMPARE(page.fields().size(), qsizetype(26));
    QCOMPARE(page.fields().first(22), [] {
        QStringList f;
        for (const auto &c : BillReview::gridColumns())
            f << c.field;
        return f;
    }());
    QCOMPARE(BillReview::gridColumns().size(), size_t(22));
    const BillReview::Totals &t = list.totals();
    // Guests are 2+3+4+1+2+5 = 17, due is 100+200+300+50+0+400 = 1050, discounted is
    // 90+200+270+50+0+360 = 970, and paid is 89.5+180+0+0+0+360 = 629.5.
    QCOMPARE(t.guests, qint64(17));
    QCOMPARE(t.due, Money::fromYuan(1050));
    QCOMPARE(t.discounted, Money::fromYuan(970));
    QCOMPARE(t.paid, *Money::parse(u"629.5"_s));
    QCOMPARE(t.roundedOff, *Money::parse(u"0.5"_s));
    QCOMPARE(t.voucher, Money::fromYuan(20));
    QCOMPARE(t.serviceCharge, Money::fromYuan(10));
    // The report and export read every listed bill; the export has each column but the mark.
    const std::vector<QSqlRecord> all = list.allRows(page, label);
    QCOMPARE(all.size(), size_t(6));
    QCOMPARE(page.rows().size(), all.size());
    QCOMPARE(label, u"总计:1页    当前第1页"_s);
    const std::vector<QVariantList> exported = list.exportRows();
    QCOMPARE(exported.size(), all.size());
    for (size_t r = 0; r < all.size(); ++r) {
        QVariantList expected;
        // c + 1 < size stops before the last list field, the mark, which the export leaves out.
        for (qsizetype c = 0; c + 1 < BillReview::listFields().size(); ++c)
            expected << all[r].value(BillReview::listFields()[c]);
        QCOMPARE(exported[r], expected);
    }
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestBillReview::totalsOfNothingAreZero()
{
    // With every bill deleted, the list reports Empty, shows the empty label and keeps zero
    // totals.
    db().exec(u"delete from 消费单"_s);
    BillReview::BillList list(db());
    PageModel page;
    QString label;
    QCOMPARE(list.list(SearchFilter(), page, label, m_prompter), RecordPager::Outcome::Empty);
    QCOMPARE(label, RecordPager::EmptyLabel);
    QCOMPARE(list.totals(), BillReview::Totals());
}

void TestBillReview::pagesOfAThousand()
{
    {
        // The 2500 inserts run as one transaction, numbered 202612010001 to 202612012500, all on
        // 2026-12-01.
        Transaction tx(db());
        for (int i = 1; i <= 2500; ++i)
            db().write(
                u"insert into 消费单 (单号, 营业日期, 人数, 应付金额) values (?, ?, 1, 1)"_s,
                {QVariant(u"20261201"_s + QString::number(i).rightJustified(4, u'0')), QVariant(QDate(2026, 12, 1))});
        tx.commit();
    }
    SearchFilter f;
    f.dateRange(u"营业日期"_s, QDate(2026, 12, 1), QDate(2026, 12, 1));
    BillReview::BillList list(db());
    PageModel page;
    QString label;
    QCOMPARE(list.list(f, page, label, m_prompter), RecordPager::Outcome::Shown);
    // At 1000 bills a page, 2500 bills make 3 pages, the last holding 500. Newest first puts
    // 202612012500 at the top of page 1 and 202612010001 at the end of page 3.
    QCOMPARE(list.pageCount(), 3);
    QCOMPARE(list.totals().guests, qint64(2500));
    QCOMPARE(page.rowCount(), 1000);
    QCOMPARE(page.rows().front().value(0).toString(), u"202612012500"_s);
    QCOMPARE(list.show(RecordPager::Last, page, label, m_prompter), RecordPager::Outcome::Shown);
    QCOMPARE(page.rowCount(), 500);
    QCOMPARE(label, u"总计:3页    当前第3页"_s);
    // Next from the last page keeps that page and prompts "已经是尾页！" once.
    QCOMPARE(list.show(RecordPager::Next, page, label, m_prompter), RecordPager::Outcome::AlreadyLast);
    QCOMPARE(m_prompter.texts(), QStringList{u"已经是尾页！"_s});
    QCOMPARE(page.rows().back().value(0).toString(), u"202612010001"_s);
}

void TestBillReview::linesOfABillWithFooters()
{
    // The mark must match the bill's 开单标识; the next test shows that another mark gives no lines.
    const auto lines = BillReview::lines(db(), u"202612150001"_s, u"m1"_s);
    QStringList texts;
    for (const auto &l : lines)
        texts << l.category + u'|' + l.dishNo + u'|' + l.name + u'|' + QString::number(l.quantity) + u'|'
                + l.price.format(u"0.00"_s);
    // The dish that left the menu first (no category), then 主食 before 热菜 by code point.
    QCOMPARE(texts, (QStringList{u"|9||1|30.00"_s, u"主食|2|米饭|2|4.00"_s, u"热菜|1|宫保鸡丁|2|56.00"_s}));
    const auto t = BillReview::lineTotals(lines);
    // The quantity is 2+2+1 = 5 and the price is 56+4+30 = 90, including the line whose dish left
    // the menu.
    QCOMPARE(t.quantity, 5.0);
    QCOMPARE(t.price, Money::fromYuan(90));
}

void TestBillReview::linesOfAnotherBillOfTheNumberAreNotShown()
{
    QVERIFY(BillReview::lines(db(), u"202612150001"_s, u"another"_s).empty());
    QVERIFY(BillReview::lines(db(), u"209912310001"_s, QString()).empty());
}

void TestBillReview::finderConditions_data()
{
    QTest::addColumn<BillReview::Criteria>("criteria");
    QTest::addColumn<QStringList>("found"); // empty list with "none": no condition at all
    QTest::addColumn<bool>("noCondition");
    using C = BillReview::Criteria;
    // `none` marks the rows whose criteria must build no condition at all; those rows list
    // nothing.
    const auto row = [](const char *name, C c, QStringList found, bool none = false) {
        QTest::newRow(name) << c << found << none;
    };
    C c;
    row("nothing filled", c, {}, true);
    c = {};
    // The blanks are trimmed, and "1600" occurs only in the three numbers of 2026-12-16.
    c.billNo = u" 1600 "_s;
    row("bill number contains", c, {u"202612160003"_s, u"202612160002"_s, u"202612160001"_s});
    c = {};
    c.customerNo = u"0012"_s;
    row("customer", c, {u"202612150002"_s});
    c = {};
    c.cashier = u"李"_s;
    row("cashier", c, {u"202612150002"_s});
    c = {};
    c.table = u"b"_s;
    row("table, either case", c, {u"202612150002"_s});
    c = {};
    // Due 100 and due 200 are both found, which shows that both ends are included.
    c.dueFrom = u"100"_s;
    c.dueTo = u"200"_s;
    row("due, both ends included", c, {u"202612150002"_s, u"202612150001"_s});
    c = {};
    c.dueFrom = u"100"_s;
    row("one end alone adds nothing", c, {}, true);
    c = {};
    c.discountedFrom = u"90"_s;
    c.discountedTo = u"90"_s;
    row("discounted", c, {u"202612150001"_s});
    c = {};
    c.paidFrom = u"89.5"_s;
    c.paidTo = u"89.5"_s;
    row("paid, exact cents", c, {u"202612150001"_s});
    c = {};
    c.dateFrom = {2026, 12, 15};
    c.dateTo = {2026, 12, 15};
    row("business days", c, {u"202612150002"_s, u"202612150001"_s});
    c = {};
    c.dateFrom = {2026, 12, 15};
    row("one date alone adds nothing", c, {}, true);
    c = {};
    c.timeWindow = true;
    // 12:00 catches 202612150001 and 13:30 catches 202612160002, while the 11:00, 17:00, 18:00 and
    // 19:30 bills fall outside the window.
    c.timeFrom = {12, 0};
    c.timeTo = {13, 59, 59};
    row("ordering time", c, {u"202612160002"_s, u"202612150001"_s});
    c = {};
    c.timeFrom = {12, 0};
    c.timeTo = {13, 59, 59};
    row("ordering time unticked", c, {}, true);
    // One row per payment kind, named "payment " plus the kind; the expected bills are listed
    // newest first.
    for (const auto &[kind, found] : std::initializer_list<std::pair<QString, QStringList>>{
             {u"现金"_s, {u"202612160003"_s, u"202612160002"_s, u"202612150001"_s}},
             {u"刷卡"_s, {u"202612150002"_s}},
             {u"支票"_s, {u"202612140001"_s}},
             {u"卡内扣除"_s, {u"202612160002"_s}},
             {u"挂帐"_s, {u"202612160001"_s}}}) {
        c = {};
        c.payment = kind;
        QTest::newRow(qPrintable(u"payment "_s + kind)) << c << found << false;
    }
    c = {};
    // A payment text that is not one of the five kinds adds no condition.
    c.payment = u"其他"_s;
    row("another payment text", c, {}, true);
    c = {};
    c.area = u"包间"_s;
    row("area", c, {u"202612150002"_s});
    c = {};
    c.waiter = u"赵"_s;
    row("waiter", c, {u"202612150002"_s});
    c = {};
    c.dateFrom = {2026, 12, 16};
    c.dateTo = {2026, 12, 16};
    c.payment = u"现金"_s;
    row("joined with and", c, {u"202612160003"_s, u"202612160002"_s});
    c = {};
    // The filter is not empty, but "%" is matched as itself and no bill number contains it, so
    // nothing is found.
    c.billNo = u"%"_s;
    row("wildcards match themselves", c, {});
}

void TestBillReview::finderConditions()
{
    QFETCH(BillReview::Criteria, criteria);
    QFETCH(QStringList, found);
    QFETCH(bool, noCondition);
    const BillReview::Search s = BillReview::search(criteria);
    QVERIFY(!s.refusal);
    QCOMPARE(s.filter.isEmpty(), noCondition);
    if (!noCondition) {
        QCOMPARE(listed(s.filter), found);
        // The totals describe the same bills.
        const auto t = BillReview::totals(db(), s.filter);
        qint64 guests = 0;
        for (const QSqlRecord &r : db().rows(BillReview::listStatement(s.filter), s.filter.values()))
            guests += r.value(u"人数"_s).toLongLong();
        QCOMPARE(t.guests, guests);
    }
}

void TestBillReview::finderRefusesANonNumber_data()
{
    QTest::addColumn<BillReview::Criteria>("criteria");
    QTest::addColumn<QString>("text");
    QTest::addColumn<BillReview::Field>("focus");
    BillReview::Criteria c;
    c.dueFrom = u"abc"_s;
    c.dueTo = u"200"_s;
    QTest::newRow("due from") << c << u"“abc”不是有效的数值"_s << Field::DueFrom;
    c = {};
    c.discountedTo = u" 1x "_s;
    QTest::newRow("discounted to, alone") << c << u"“1x”不是有效的数值"_s << Field::DiscountedTo;
    c = {};
    c.paidFrom = u"1"_s;
    // Twenty digits are beyond any amount, so the finder refuses this box.
    c.paidTo = u"99999999999999999999"_s;
    QTest::newRow("paid to, beyond any amount") << c << u"“99999999999999999999”不是有效的数值"_s << Field::PaidTo;
    c = {};
    // 201 characters are refused with SearchFilter's own message, and the focus goes to the
    // bill-number box.
    c.billNo = QString(201, u'1');
    QTest::newRow("text too long") << c << SearchFilter::textProblem(c.billNo) << Field::BillNo;
}

void TestBillReview::finderRefusesANonNumber()
{
    QFETCH(BillReview::Criteria, criteria);
    QFETCH(QString, text);
    QFETCH(BillReview::Field, focus);
    const BillReview::Search s = BillReview::search(criteria);
    QVERIFY(s.refusal);
    QCOMPARE(s.refusal->message.text, text);
    QCOMPARE(s.refusal->message.caption, u"错误"_s);
    QCOMPARE(s.refusal->focus, focus);
    // A refusal comes with no conditions at all, not with the part built before the bad box.
    QVERIFY(s.filter.isEmpty());
}

void TestBillReview::finderBindsWhatIsTyped()
{
    BillReview::Criteria c;
    // The quotes and the statement separators are bound as values: the where text holds none of
    // them, nothing matches, and all six bills remain.
    c.billNo = u"1' or '1' = '1"_s;
    c.waiter = u"x'); delete from 消费单; --"_s;
    const BillReview::Search s = BillReview::search(c);
    QVERIFY(!s.refusal);
    QVERIFY(!s.filter.where().contains(u"or '1'"_s));
    QVERIFY(listed(s.filter).isEmpty());
    QCOMPARE(db().scalar(u"select count(*) from 消费单"_s).toInt(), 6);
}

void TestBillReview::deleteRemovesHeaderAndLines()
{
    // An extra 消费菜品 row, so the test also checks that the deletion clears that table; an empty
    // result means the deletion went through.
    db().exec(u"insert into 消费菜品 (消费单号, 菜品编号, 数量, 价格) values ('202612150001', '1', 1, 28)"_s);
    QVERIFY(!BillReview::deleteBill(db(), u"经理"_s, u"202612150001"_s, u"m1"_s));
    const auto count = [&](const QString &sql) { return db().scalar(sql, {u"202612150001"_s}).toInt(); };
    QCOMPARE(count(u"select count(*) from 消费单 where 单号 = ?"_s), 0);
    QCOMPARE(count(u"select count(*) from 消费菜品明细 where 消费单号 = ?"_s), 0);
    QCOMPARE(count(u"select count(*) from 消费菜品 where 消费单号 = ?"_s), 0);
    // Its returned dishes stay: the bill numbering goes past them.
    QCOMPARE(count(u"select count(*) from 退菜记录 where 所属单号 = ?"_s), 1);
    // Nothing else changed.
    QCOMPARE(db().scalar(u"select count(*) from 消费单"_s).toInt(), 5);
    // Six detail lines minus the three of 202612150001 leave three.
    QCOMPARE(db().scalar(u"select count(*) from 消费菜品明细"_s).toInt(), 3);
}

void TestBillReview::deleteRefused_data()
{
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QString>("bill");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("refusal");
    const QString open = u"此单尚未结帐，不能删除！"_s, credit = u"此单为挂帐单，请先结算后再删除！"_s,
                  right = u"您没有删除开单数据的权限！"_s, gone = BillReview::billGoneMessage().text;
    QTest::newRow("open on its table") << u"经理"_s << u"202612160003"_s << u"m5"_s << open;
    QTest::newRow("on credit") << u"经理"_s << u"202612160001"_s << u"m3"_s << credit;
    QTest::newRow("right not held") << u"收银"_s << u"202612150001"_s << u"m1"_s << right;
    QTest::newRow("operator gone") << u"张三"_s << u"202612150001"_s << u"m1"_s << right;
    // The right number with a stale mark counts as the bill being gone.
    QTest::newRow("the number names another bill") << u"经理"_s << u"202612150001"_s << u"old"_s << gone;
    QTest::newRow("no such bill") << u"经理"_s << u"209912310001"_s << QString() << gone;
}

void TestBillReview::deleteRefused()
{
    QFETCH(QString, operatorName);
    QFETCH(QString, bill);
    QFETCH(QString, mark);
    QFETCH(QString, refusal);
    const QStringList before = snapshot();
    // A refusal comes back as a message, and the snapshot shows that nothing was written.
    const auto r = BillReview::deleteBill(db(), operatorName, bill, mark);
    QVERIFY(r);
    QCOMPARE(r->text, refusal);
    QCOMPARE(snapshot(), before);
}

void TestBillReview::deleteFailsAtEveryStatement()
{
    failAtEveryStatement(
        db(), [&] { QVERIFY(!BillReview::deleteBill(db(), u"经理"_s, u"202612150001"_s, u"m1"_s)); },
        [&] { return snapshot(); });
    // Once failAtEveryStatement has returned, the bill is gone, so the deletion did complete in
    // the end.
    QCOMPARE(db().scalar(u"select count(*) from 消费单 where 单号 = '202612150001'"_s).toInt(), 0);
}

void TestBillReview::cleanUpSparesOpenAndCreditBills()
{
    // A checked-out bill without a business day and one outside the range stay as well.
    addBill(u"202612170001"_s, {2026, 12, 17}, u"12:00:00"_s, u"12:30:00"_s, 1, u"10"_s, u"10"_s, u"10"_s, u"0"_s,
            u"0"_s, u"0"_s, QString(), u"m7"_s);
    // The range 2026-12-14 to 2026-12-16 deletes the cash, card, stored-value and cheque bills,
    // and spares the credit bill, the open bill and the bill of the 17th.
    QVERIFY(!BillReview::cleanUp(db(), u"经理"_s, {2026, 12, 14}, {2026, 12, 16}));
    QStringList left;
    for (const QSqlRecord &r : db().rows(u"select 单号 from 消费单 order by 单号"_s))
        left << r.value(0).toString();
    QCOMPARE(left, (QStringList{u"202612160001"_s, u"202612160003"_s, u"202612170001"_s}));
    QStringList lines;
    for (const QSqlRecord &r : db().rows(u"select 消费单号 from 消费菜品明细 order by 消费单号"_s))
        lines << r.value(0).toString();
    // Only the spared bills keep their detail lines; the bill of the 17th never had any.
    QCOMPARE(lines, (QStringList{u"202612160001"_s, u"202612160003"_s}));
    QCOMPARE(db().scalar(u"select count(*) from 消费菜品 where 消费单号 = '202612160003'"_s).toInt(), 1);
    QCOMPARE(db().scalar(u"select count(*) from 挂帐信息"_s).toInt(), 1);
}

void TestBillReview::cleanUpWithoutTheRight()
{
    const QStringList before = snapshot();
    // Without the right, the refusal comes before anything is written, even for a range that
    // covers every bill.
    const auto r = BillReview::cleanUp(db(), u"收银"_s, {2026, 12, 1}, {2026, 12, 31});
    QVERIFY(r);
    QCOMPARE(r->text, u"您没有删除开单数据的权限！"_s);
    QCOMPARE(snapshot(), before);
}

void TestBillReview::cleanUpFailsAtEveryStatement()
{
    failAtEveryStatement(
        db(),
        [&] {
            QVERIFY(!BillReview::cleanUp(db(), u"经理"_s, {2026, 12, 14}, {2026, 12, 16}));
        },
        [&] { return snapshot(); });
    // After the failures the cleanup still completes, leaving the two spared bills, 202612160001
    // and 202612160003.
    QCOMPARE(db().scalar(u"select count(*) from 消费单"_s).toInt(), 2);
}

void TestBillReview::deletionsTakeStaleScratchRows_data()
{
    QTest::addColumn<bool>("range");
    QTest::newRow("one bill") << false;
    QTest::newRow("a date range") << true;
}

void TestBillReview::deletionsTakeStaleScratchRows()
{
    // Left by an add/return window that never closed; the day's next bill may get the number again.
    QFETCH(bool, range);
    // One scratch row for a bill that is deleted and one for the open bill that must survive.
    db().exec(u"insert into 加菜退菜零时表 (单号, 菜名, 数量, 单位, 状态, 类型) values "
              "('202612150001', '米饭', 1, '碗', '加菜', '主食'), ('202612160003', '米饭', 1, '碗', '退菜', '主食')"_s);
    const auto r = range ? BillReview::cleanUp(db(), u"经理"_s, {2026, 12, 14}, {2026, 12, 16})
                         : BillReview::deleteBill(db(), u"经理"_s, u"202612150001"_s, u"m1"_s);
    // An empty result means success for both the single deletion and the range cleanup.
    QVERIFY(!r);
    QCOMPARE(db().scalar(u"select count(*) from 消费单 where 单号 = '202612150001'"_s).toInt(), 0);
    QStringList left;
    for (const QSqlRecord &row : db().rows(u"select 单号 from 加菜退菜零时表"_s))
        left << row.value(0).toString();
    // The open bill's window is still at work.
    QCOMPARE(left, QStringList{u"202612160003"_s});
}

LUNET_DB_CORE_TEST_MAIN(TestBillReview)
#include "tst_billreview.moc"
