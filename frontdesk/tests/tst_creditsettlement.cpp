/*
 * Checks the settlement of credits still owed, with a fresh schema for every test. init creates
 * the database and two customers, and addCredit writes a bill closed on credit together with its
 * credit row. Each test then calls CreditSettlement's list statement, search source, total text,
 * message factories or settle, and reads the tables back through helpers that flatten rows into
 * strings joined with '|'. settle always stamps 19:05:30 and passes the points rule as brim and
 * standard, and the expected strings rely on both. The failure and race tests hand settle to
 * fault-injection helpers, whose reset lambdas restore the same starting rows before every
 * attempt.
 */
#include "CreditSettlement.h"
#include "DbFixture.h"
#include "FaultInjection.h"
#include "Members.h"
#include "Race.h"
#include "SearchFilter.h"
#include "TestData.h"
#include "Transaction.h"

#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

// Registers the message type with the meta-type system, so messages_data can use it as a test
// column and messages can QFETCH it.
Q_DECLARE_METATYPE(Prompter::Message)

// The credits still owed: how they list and how one is settled, alone, with every statement failing
// in turn, and against another workstation settling the same credit or awarding the same customer.
class TestCreditSettlement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void listsEveryCreditInTheOrderRecorded();
    void creditOfACustomerNoLongerOnFileStillLists_data();
    void creditOfACustomerNoLongerOnFileStillLists();
    void searchMatchesTypedTextLiterally_data();
    void searchMatchesTypedTextLiterally();
    void totalText_data();
    void totalText();
    void settlementWritesTheBillAndThePoints_data();
    void settlementWritesTheBillAndThePoints();
    void customerNoLongerOnFileIsSettledWithoutPoints();
    void settledCreditIsRefusedTheSecondTime();
    void billNoLongerOnCreditIsRefused();
    void messages_data();
    void messages();
    void failureAtAnyStatementLeavesTheCreditOwed();
    void twoWorkstationsSettleOneCredit();
    void pointsAwardedElsewhereWhileSettling();

private:
    // Valid only between init and cleanup, since the fixture is rebuilt for each test.
    Database &db() { return m_fx->db(); }
    // A bill closed on credit to `customer` and its credit row; the credit's ID.
    qint64 addCredit(const QString &bill, const QString &customer, const QString &amount, const QDate &day);
    // The defaults give the rule of 10 and 2 that the expected point strings assume. `on` lets a
    // race run the settlement on the second workstation's connection instead of the fixture's own.
    // The fixed time 19:05:30 is the checkout time that bill() later reads back.
    CreditSettlement::Outcome settle(qint64 id, int brim = 10, int standard = 2, Database *on = nullptr)
    {
        return CreditSettlement::settle(on ? *on : db(), {id, QTime(19, 5, 30), PointsRule{brim, standard}});
    }
    // Runs a listing query and flattens each row to nine fields joined with '|': bill, customer
    // name, type, phone, company, cashier, amount as 0.00, credit date as yyyy-MM-dd, and customer
    // number. Missing values become empty fields.
    QStringList listed(const QString &sql, const QVariantList &values = {});
    QString bill(const QString &number);
    QString points(const QString &customer);
    // Reads the first column of the first row as an int, for count(*) queries.
    int count(const QString &sql) { return db().scalar(sql).toInt(); }
    // Empty when the settlement was not refused, so comparing against QString() asserts success.
    static QString text(const CreditSettlement::Outcome &o) { return o.refusal ? o.refusal->text : QString(); }

    // Recreated in init and dropped in cleanup, so no test sees another test's rows.
    std::unique_ptr<DbFixture> m_fx;
};

void TestCreditSettlement::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    // Both customer types are enabled; the type shows as the listing's third field.
    db().exec(u"insert into 顾客类型 (类型, 折率, 启用) values ('金卡', 8.5, ?), ('普通', 10, ?)"_s, {true, true});
    // Customer 00001 starts with 10 points, 8 of them available and 2 used, which is the base the
    // settlement tests add to. The company of 00002 holds a literal % and _, so the search tests
    // can tell literal matching apart from LIKE wildcards.
    db().exec(u"insert into 顾客信息 (顾客编号, 顾客名, 类型, 联系电话, 电子邮箱, 工作单位, 积分, 可用积分, 已用积分, "
              u"储蓄金额) values "
              u"('00001', '张三', '金卡', '13800000001', 'zs@example.cn', '华新公司', 10, 8, 2, 0), "
              u"('00002', '李四', '普通', '13900000002', '', '100%_公司', 0, 0, 0, 0)"_s);
}

void TestCreditSettlement::cleanup()
{
    m_fx.reset();
}

qint64 TestCreditSettlement::addCredit(const QString &billNo, const QString &customer, const QString &amount,
                                       const QDate &day)
{
    // The bill is written as paid zero and flagged on credit. Its cashier, shift S01 and checkout
    // time 12:30:15 are repeated in the expected bill strings, and the amount goes into both the
    // due and the discounted column.
    db().exec(u"insert into 消费单 (单号, 营业日期, 点菜时间, 台位编号, 结帐时间, 收银员, 当班编号, 应付金额, "
              u"折后金额, 实付金额, "
              u"是否挂帐, 客户编号) values (?, ?, '12:00:00', 'A1', '12:30:15', '小李', 'S01', ?, ?, 0, ?, ?)"_s,
              {billNo, day, amount, amount, true, customer});
    // The amount is parsed into Money first, so text such as 128.6 is stored as a money value and
    // not as text.
    db().exec(u"insert into 挂帐信息 (消费单号, 顾客编号, 挂帐日期, 挂帐金额) values (?, ?, ?, ?)"_s,
              {billNo, customer, day, Money::parse(amount)->toVariant()});
    // Looks the new ID up by bill number, which assumes one credit row per bill.
    return db().scalar(u"select ID from 挂帐信息 where 消费单号 = ?"_s, {billNo}).toLongLong();
}

QStringList TestCreditSettlement::listed(const QString &sql, const QVariantList &values)
{
    QStringList out;
    // Columns are read by name, so the statement under test must expose exactly these column
    // names.
    for (const QSqlRecord &r : db().rows(sql, values))
        out << QStringList{r.value(u"单号"_s).toString(),
                           r.value(u"顾客名"_s).toString(),
                           r.value(u"类型"_s).toString(),
                           r.value(u"联系电话"_s).toString(),
                           r.value(u"工作单位"_s).toString(),
                           r.value(u"收银员"_s).toString(),
                           Money::fromVariant(r.value(u"挂帐金额"_s)).format(u"0.00"_s),
                           r.value(u"挂帐日期"_s).toDate().toString(u"yyyy-MM-dd"_s),
                           r.value(u"顾客编号"_s).toString()}
                   .join(u'|');
    return out;
}

// 实付金额|结帐时间|是否挂帐|收银员|当班编号
QString TestCreditSettlement::bill(const QString &number)
{
    const auto r
        = db().rows(u"select 实付金额, 结帐时间, 是否挂帐, 收银员, 当班编号 from 消费单 where 单号 = ?"_s, {number});
    if (r.empty())
        return u"<none>"_s;
    return QStringList{Money::fromVariant(r[0].value(0)).format(u"0.00"_s), r[0].value(1).toString(),
                       r[0].value(2).toBool() ? u"on credit"_s : u"settled"_s, r[0].value(3).toString(),
                       r[0].value(4).toString()}
        .join(u'|');
}

// 积分|可用积分|已用积分
QString TestCreditSettlement::points(const QString &customer)
{
    const auto r = db().rows(u"select 积分, 可用积分, 已用积分 from 顾客信息 where 顾客编号 = ?"_s, {customer});
    return r.empty()
        ? u"<none>"_s
        : QStringList{r[0].value(0).toString(), r[0].value(1).toString(), r[0].value(2).toString()}.join(u'|');
}

void TestCreditSettlement::listsEveryCreditInTheOrderRecorded()
{
    // This credit is added first and carries the later credit date, yet it is listed first: the
    // order follows recording, not the credit date.
    addCredit(u"202612150007"_s, u"00002"_s, u"56.5"_s, QDate(2026, 12, 15));
    addCredit(u"202612010003"_s, u"00001"_s, u"128.6"_s, QDate(2026, 12, 1));
    // A bill that was paid lists nothing.
    db().exec(u"insert into 消费单 (单号, 营业日期, 实付金额) values ('202612160001', '2026-12-16', 20)"_s);
    QCOMPARE(listed(CreditSettlement::listStatement()),
             (QStringList{u"202612150007|李四|普通|13900000002|100%_公司|小李|56.50|2026-12-15|00002"_s,
                          u"202612010003|张三|金卡|13800000001|华新公司|小李|128.60|2026-12-01|00001"_s}));
}

void TestCreditSettlement::creditOfACustomerNoLongerOnFileStillLists_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expected");
    // Renaming keeps the link by customer number, so the new name appears in the listing.
    QTest::newRow("renamed") << u"update 顾客信息 set 顾客名 = '张三丰' where 顾客编号 = '00001'"_s
                             << u"202612010003|张三丰|金卡|13800000001|华新公司|小李|128.60|2026-12-01|00001"_s;
    // Once no customer row holds 00001, the customer's fields list empty. The credit still shows
    // its own stored customer number, so credits whose customer cannot be found still appear.
    QTest::newRow("number changed") << u"update 顾客信息 set 顾客编号 = '10001' where 顾客编号 = '00001'"_s
                                    << u"202612010003|||||小李|128.60|2026-12-01|00001"_s;
    QTest::newRow("removed") << u"delete from 顾客信息 where 顾客编号 = '00001'"_s
                             << u"202612010003|||||小李|128.60|2026-12-01|00001"_s;
}

void TestCreditSettlement::creditOfACustomerNoLongerOnFileStillLists()
{
    QFETCH(QString, change);
    QFETCH(QString, expected);
    addCredit(u"202612010003"_s, u"00001"_s, u"128.6"_s, QDate(2026, 12, 1));
    db().exec(change);
    QCOMPARE(listed(CreditSettlement::listStatement()), QStringList{expected});
}

void TestCreditSettlement::searchMatchesTypedTextLiterally_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("bills");
    // Only the company of 00002 holds 0% literally.
    QTest::newRow("percent") << u"工作单位"_s << u"0%"_s << QStringList{u"B2"_s};
    // Only one company contains an underscore; if the underscore acted as a wildcard, it would
    // match every row.
    QTest::newRow("underscore") << u"工作单位"_s << u"_"_s << QStringList{u"B2"_s};
    // As a wildcard, 张_ would match the name on B1 and B3; matched literally, it finds nothing.
    QTest::newRow("underscore is no wildcard") << u"顾客名"_s << u"张_"_s << QStringList{};
    // The spaces around the typed text are dropped before matching, leaving 三, which matches
    // customer 00001 on B1 and B3.
    QTest::newRow("part of a name") << u"顾客名"_s << u" 三 "_s << QStringList{u"B1"_s, u"B3"_s};
    QTest::newRow("bill") << u"单号"_s << u"B"_s << QStringList{u"B1"_s, u"B2"_s, u"B3"_s};
    // A lone quote must neither match anything nor break the statement, since the typed text
    // travels in the bound values.
    QTest::newRow("quote") << u"顾客名"_s << u"'"_s << QStringList{};
}

void TestCreditSettlement::searchMatchesTypedTextLiterally()
{
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QStringList, bills);
    addCredit(u"B1"_s, u"00001"_s, u"10"_s, QDate(2026, 12, 1));
    addCredit(u"B2"_s, u"00002"_s, u"20"_s, QDate(2026, 12, 2));
    addCredit(u"B3"_s, u"00001"_s, u"30"_s, QDate(2026, 12, 3));
    SearchFilter f;
    // The filter builds a where clause over CreditSettlement's source and its order, and keeps the
    // values to bind separately.
    f.contains(column, typed);
    QStringList found;
    for (const QSqlRecord &r : db().rows(f.statement(CreditSettlement::source(), CreditSettlement::Order), f.values()))
        found << r.value(u"单号"_s).toString();
    QCOMPARE(found, bills);
}

void TestCreditSettlement::totalText_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("text");
    // Totals keep at least two integer digits and one decimal: 0 shows as 00.0 and 5 as 05.0.
    QTest::newRow("none") << u"0"_s << u"00.0"_s;
    QTest::newRow("one digit") << u"5"_s << u"05.0"_s;
    // 0.05 rounds half up to 0.1.
    QTest::newRow("rounded half up") << u"0.05"_s << u"00.1"_s;
    QTest::newRow("two digits") << u"12.34"_s << u"12.3"_s;
    QTest::newRow("thousands") << u"1250.5"_s << u"1250.5"_s;
    // 9.96 rounds to 10.0, carrying into the second integer digit.
    QTest::newRow("rounds into the next digit") << u"9.96"_s << u"10.0"_s;
}

void TestCreditSettlement::totalText()
{
    QFETCH(QString, total);
    QFETCH(QString, text);
    QCOMPARE(CreditSettlement::totalText(*Money::parse(total)), text);
}

void TestCreditSettlement::settlementWritesTheBillAndThePoints_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("brim");
    QTest::addColumn<int>("standard");
    QTest::addColumn<int>("awarded");
    // 128.6 rounds to 129. 129 / 10 gives 12 whole steps of the brim, and 12 times the standard of
    // 2 gives 24 points.
    QTest::newRow("rounds to 129, 12 times 2") << u"128.6"_s << 10 << 2 << 24;
    // 95.4 rounds down to 95, which is 9 steps at 1 point each.
    QTest::newRow("rounds down to 95") << u"95.4"_s << 10 << 1 << 9;
    // 9.4 rounds to 9, which is less than one brim of 10, so no points are awarded.
    QTest::newRow("below one step") << u"9.4"_s << 10 << 1 << 0;
    // A brim of 0, a standard of 0, or -1 for both turns the points rule off.
    QTest::newRow("rule off by brim 0") << u"128.6"_s << 0 << 2 << 0;
    QTest::newRow("rule off by standard 0") << u"128.6"_s << 10 << 0 << 0;
    QTest::newRow("keys missing") << u"128.6"_s << -1 << -1 << 0;
}

void TestCreditSettlement::settlementWritesTheBillAndThePoints()
{
    QFETCH(QString, amount);
    QFETCH(int, brim);
    QFETCH(int, standard);
    QFETCH(int, awarded);
    const qint64 id = addCredit(u"202612010003"_s, u"00001"_s, amount, QDate(2026, 12, 1));
    // A second credit of the same customer must stay owed and unchanged.
    addCredit(u"202612020001"_s, u"00001"_s, u"40"_s, QDate(2026, 12, 2));
    const CreditSettlement::Outcome o = settle(id, brim, standard);
    QCOMPARE(text(o), QString());
    QCOMPARE(o.billNo, u"202612010003"_s);
    QCOMPARE(o.points, awarded);
    // The settled bill's paid amount becomes the credit amount and its checkout time becomes
    // 19:05:30; cashier and shift stay as they were.
    QCOMPARE(bill(u"202612010003"_s), Money::parse(amount)->format(u"0.00"_s) + u"|19:05:30|settled|小李|S01"_s);
    QCOMPARE(bill(u"202612020001"_s), u"0.00|12:30:15|on credit|小李|S01"_s);
    // The award is added to the base 10 total and 8 available points, while used points stay 2.
    // With 24 points awarded this gives 34|32|2.
    QCOMPARE(points(u"00001"_s),
             QStringList({QString::number(10 + awarded), QString::number(8 + awarded), u"2"_s}).join(u'|'));
    QCOMPARE(points(u"00002"_s), u"0|0|0"_s);
    // The settlement adds the points to the customer row but writes no 积分记录 row.
    QCOMPARE(count(u"select count(*) from 积分记录"_s), 0);
    // The settled credit leaves the listing, and only the second credit remains.
    QCOMPARE(listed(CreditSettlement::listStatement()),
             QStringList{u"202612020001|张三|金卡|13800000001|华新公司|小李|40.00|2026-12-02|00001"_s});
}

void TestCreditSettlement::customerNoLongerOnFileIsSettledWithoutPoints()
{
    const qint64 id = addCredit(u"202612010003"_s, u"00001"_s, u"128.6"_s, QDate(2026, 12, 1));
    // With the customer row gone, the bill is still settled and its credit row removed, but
    // nothing is awarded.
    db().exec(u"delete from 顾客信息 where 顾客编号 = '00001'"_s);
    const CreditSettlement::Outcome o = settle(id);
    QCOMPARE(text(o), QString());
    QCOMPARE(o.points, 0);
    QCOMPARE(bill(u"202612010003"_s), u"128.60|19:05:30|settled|小李|S01"_s);
    QCOMPARE(count(u"select count(*) from 挂帐信息"_s), 0);
    // The other customer is untouched, so the missing customer's points did not land anywhere
    // else.
    QCOMPARE(points(u"00002"_s), u"0|0|0"_s);
}

void TestCreditSettlement::settledCreditIsRefusedTheSecondTime()
{
    const qint64 id = addCredit(u"202612010003"_s, u"00001"_s, u"128.6"_s, QDate(2026, 12, 1));
    QCOMPARE(text(settle(id)), QString());
    // The first settlement removed the credit row, so the same ID now finds nothing. It is refused
    // with the other-workstation text, which carries no bill number.
    const CreditSettlement::Outcome again = settle(id);
    QCOMPARE(text(again), u"挂帐已被其他工作站结算，请您重新查看挂帐记录！"_s);
    QCOMPARE(again.points, 0);
    // Still only the single award of 24 from the first settlement.
    QCOMPARE(points(u"00001"_s), u"34|32|2"_s);
    QCOMPARE(bill(u"202612010003"_s), u"128.60|19:05:30|settled|小李|S01"_s);
}

void TestCreditSettlement::billNoLongerOnCreditIsRefused()
{
    const qint64 id = addCredit(u"202612010003"_s, u"00001"_s, u"128.6"_s, QDate(2026, 12, 1));
    // The bill is marked paid and given its amount, while its credit row stays in place.
    db().exec(u"update 消费单 set 是否挂帐 = ?, 实付金额 = 128.6 where 单号 = '202612010003'"_s, {false});
    // Snapshot of the three tables, compared after the refusal to show that nothing was written.
    const QStringList before = TestData::tableSnapshot(db(), {u"消费单"_s, u"挂帐信息"_s, u"顾客信息"_s});
    const CreditSettlement::Outcome o = settle(id);
    // This refusal names the bill number, unlike the refusal for a credit row that no longer
    // exists.
    QCOMPARE(text(o), u"单号“202612010003”的挂帐已被其他工作站结算，请您重新查看挂帐记录！"_s);
    QCOMPARE(o.points, 0);
    QCOMPARE(TestData::tableSnapshot(db(), {u"消费单"_s, u"挂帐信息"_s, u"顾客信息"_s}), before);
}

void TestCreditSettlement::messages_data()
{
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<Prompter::Message>("message");
    using P = Prompter;
    // Each row pairs the expected icon, caption, text and buttons with the message a
    // CreditSettlement factory builds. Icon and buttons are stored as int so they fit plain
    // columns.
    QTest::newRow("empty list") << int(P::Icon::Information) << u"提示"_s << u"挂帐记录为空，无须结算！"_s << int(P::Ok)
                                << CreditSettlement::emptyListMessage();
    QTest::newRow("no credits") << int(P::Icon::Information) << u"提示"_s << u"挂帐记录为零！"_s << int(P::Ok)
                                << CreditSettlement::noCreditsMessage();
    // The question embeds the customer's name and offers Yes and No.
    QTest::newRow("question") << int(P::Icon::Question) << u"确认"_s << u"您确信要与张三结算吗？"_s
                              << int(P::Yes | P::No) << CreditSettlement::question(u"张三"_s);
    QTest::newRow("done") << int(P::Icon::Information) << u"提示"_s << u"操作完成！"_s << int(P::Ok)
                          << CreditSettlement::doneMessage();
}

void TestCreditSettlement::messages()
{
    QFETCH(int, icon);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(int, buttons);
    QFETCH(Prompter::Message, message);
    QCOMPARE(int(message.icon), icon);
    QCOMPARE(message.caption, caption);
    QCOMPARE(message.text, text);
    QCOMPARE(message.buttons, buttons);
}

void TestCreditSettlement::failureAtAnyStatementLeavesTheCreditOwed()
{
    const qint64 id = addCredit(u"202612010003"_s, u"00001"_s, u"128.6"_s, QDate(2026, 12, 1));
    // The action expects no refusal. The second lambda names the four tables whose snapshots the
    // helper compares around each injected failure.
    failAtEveryStatement(
        db(), [&] { QCOMPARE(text(settle(id)), QString()); },
        [&] {
            return TestData::tableSnapshot(db(), {u"消费单"_s, u"挂帐信息"_s, u"顾客信息"_s, u"积分记录"_s});
        });
    // Returns here so the final checks do not pile more failures on top of one the helper already
    // reported.
    if (QTest::currentTestFailed())
        return;
    // At the end the customer holds exactly one award of 24, and no credit row remains.
    QCOMPARE(points(u"00001"_s), u"34|32|2"_s);
    QCOMPARE(count(u"select count(*) from 挂帐信息"_s), 0);
}

void TestCreditSettlement::twoWorkstationsSettleOneCredit()
{
    qint64 id = 0;
    std::optional<CreditSettlement::Outcome> a, b;
    // Receives a reset lambda, two settlements of the same ID on separate connections, and a check
    // that runs after each race.
    raceAtEveryStatement(
        *m_fx,
        [&] {
            // Resets before each race: bills and credits cleared, points back to 10 and 8, and a
            // fresh credit whose new ID both racers use. Both outcomes are emptied so that a stale
            // one cannot pass the check.
            db().exec(u"delete from 挂帐信息"_s);
            db().exec(u"delete from 消费单"_s);
            db().exec(u"update 顾客信息 set 积分 = 10, 可用积分 = 8"_s);
            id = addCredit(u"202612010003"_s, u"00001"_s, u"128.6"_s, QDate(2026, 12, 1));
            a.reset();
            b.reset();
        },
        [&](Database &on) { a = settle(id, 10, 2, &on); }, [&](Database &on) { b = settle(id, 10, 2, &on); },
        [&](qint64) {
            // Both racers must have returned an outcome.
            QVERIFY(a && b);
            const QStringList told{text(*a), text(*b)};
            // One side settles and the other gets the other-workstation refusal; which side wins
            // may differ from race to race.
            QVERIFY2(told.contains(QString()) && (told.contains(u"挂帐已被其他工作站结算，请您重新查看挂帐记录！"_s)),
                     qPrintable(told.join(u" / "_s)));
            // The 24 points are awarded once in total, whichever side won.
            QCOMPARE(a->points + b->points, 24);
            QCOMPARE(points(u"00001"_s), u"34|32|2"_s);
            QCOMPARE(bill(u"202612010003"_s), u"128.60|19:05:30|settled|小李|S01"_s);
            QCOMPARE(count(u"select count(*) from 挂帐信息"_s), 0);
        });
}

void TestCreditSettlement::pointsAwardedElsewhereWhileSettling()
{
    qint64 id = 0;
    std::optional<CreditSettlement::Outcome> settled;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            // Point records are cleared as well, since the competing award writes one in every
            // race.
            db().exec(u"delete from 挂帐信息"_s);
            db().exec(u"delete from 消费单"_s);
            db().exec(u"delete from 积分记录"_s);
            db().exec(u"update 顾客信息 set 积分 = 10, 可用积分 = 8"_s);
            id = addCredit(u"202612010003"_s, u"00001"_s, u"128.6"_s, QDate(2026, 12, 1));
            settled.reset();
        },
        [&](Database &on) { settled = settle(id, 10, 2, &on); },
        [&](Database &on) {
            // Another workstation's checkout gives the same customer 5 points.
            const Members::PointsAward award{QDate(2026, 12, 16), u"00001"_s,        u"金卡"_s,           u"张三"_s,
                                             u"消费获赠"_s,       u"202612160009"_s, Money::fromYuan(50), 5};
            // The award runs in its own transaction on the second connection and commits it.
            runCommand(on, [&](Transaction &tx) {
                QVERIFY(Members::awardPoints(on, award));
                tx.commit();
            });
        },
        [&](qint64) {
            QVERIFY(settled);
            QCOMPARE(text(*settled), QString());
            // The base of 10 and 8, plus 24 from the settlement and 5 from the award, gives 39 and
            // 37, so neither update overwrote the other; used points stay 2.
            QCOMPARE(points(u"00001"_s), u"39|37|2"_s);
            // Only the award's record exists, since the settlement writes none.
            QCOMPARE(count(u"select count(*) from 积分记录"_s), 1);
        });
}

QTEST_GUILESS_MAIN(TestCreditSettlement)
#include "tst_creditsettlement.moc"
