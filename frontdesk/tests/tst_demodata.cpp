/*
 * Checks the demo data. initTestCase fills one database with the reference tables and a history
 * dated before DemoDay, and most tests then only query that shared fixture for consistency, counts
 * and stated figures. historyIsWhatTheCommandsWrite replays sampled bills through the ordering,
 * checkout, credit and settlement commands on a second database filled on first use, so the shared
 * one keeps the history as the fill wrote it. failureLeavesNothingBehind picks its failure points
 * from the statement count initTestCase measured. The last tests drive createHome on the file
 * system: a run killed part way, a home that others may write, and a second run into a finished
 * home.
 */
#include "Bast.h"
#include "BillStore.h"
#include "CheckoutBill.h"
#include "CheckoutSettings.h"
#include "Clock.h"
#include "Credit.h"
#include "CreditSettlement.h"
#include "DbFixture.h"
#include "DemoData.h"
#include "Expenses.h"
#include "FakeClock.h"
#include "HomeFolder.h"
#include "IniIo.h"
#include "Members.h"
#include "Money.h"
#include "Operators.h"
#include "OrderStore.h"
#include "Payment.h"
#include "PointsRule.h"
#include "SchemaUpgrade.h"
#include "ScriptedPrompter.h"
#include "Secrets.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A day whose history crosses the end of February, three days before no member's birthday but one.
const QDate DemoDay(2026, 3, 3);
// The first day the history may date a row; together with DemoDay it forms the half-open range
// [FirstDay, DemoDay) that historyLiesBeforeTheDemoDay checks.
const QDate FirstDay = DemoDay.addDays(-DemoData::HistoryDays);

// SQLite fixtures get the pAccess dialect and any other engine gets pMSSQL; every TBast built here
// is set this way.
TDBObject dialectOf(const DbFixture &fx)
{
    return fx.engine() == Engine::SQLite ? pAccess : pMSSQL;
}

// Returns each row's first column as text, so an empty list means a consistency query found no
// offender.
QStringList column(Database &db, const QString &sql)
{
    QStringList values;
    for (const QSqlRecord &r : db.rows(sql))
        values << r.value(0).toString();
    return values;
}

// The tables the demo fills, with the number of rows it writes.
const QList<std::pair<QString, int>> &filledTables()
{
    // A function-local static built once, so rowCounts and the failure tests read the same counts.
    static const QList<std::pair<QString, int>> tables = {
        {u"台位区域设置"_s, 3}, {u"台位信息"_s, 20}, {u"菜品大类"_s, 5}, {u"菜品小类"_s, 9},   {u"菜品单位"_s, 8},
        {u"菜品"_s, 31},        {u"职务设置"_s, 3},  {u"员工信息"_s, 8}, {u"管理员设置"_s, 2}, {u"退菜原因"_s, 4},
        {u"顾客类型"_s, 3},     {u"顾客信息"_s, 4},  {u"库房"_s, 1},     {u"区域与库房"_s, 3}, {u"存货单位"_s, 5},
        {u"物品类型"_s, 6},     {u"库存表"_s, 9},    {u"套餐成分"_s, 8}, {u"代金券权限"_s, 1},
    };
    return tables;
}

// The tables of the history, with the column that dates each row.
const QList<std::pair<QString, QString>> &historyTables()
{
    // An empty column marks a table with no dating column. Such a table is skipped by the date
    // test but is still checked to be empty after a failed fill.
    static const QList<std::pair<QString, QString>> tables = {
        {u"消费单"_s, u"营业日期"_s},   {u"消费菜品明细"_s, QString()}, {u"退菜记录"_s, QString()},
        {u"挂帐信息"_s, u"挂帐日期"_s}, {u"支出入帐"_s, u"支出日期"_s}, {u"充值表"_s, u"充值日期"_s},
        {u"物品入库"_s, u"入库日期"_s}, {u"前台销售"_s, u"销售日期"_s}, {u"菜品销售排名"_s, u"日期"_s},
        {u"积分记录"_s, u"日期"_s},     {u"考勤表"_s, u"当班日期"_s},
    };
    return tables;
}

int rowCount(Database &db, const QString &table)
{
    // Table names come from the list above, never from outside.
    return db.scalar(u"select count(*) from "_s + table).toInt();
}

} // namespace

class TestDemoData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Built once for the whole class; most tests only read it.
        m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
        Database &db = m_fx->db();
        TBast bast(db, m_prompter, Clock::system());
        bast.setDBObject(dialectOf(*m_fx));
        // Counting the statements around the fill gives m_fillStatements, the range from which
        // failureLeavesNothingBehind picks its failure points.
        const qint64 before = db.statementCount();
        QElapsedTimer timer;
        timer.start();
        DemoData::fill(db, bast, DemoDay);
        qInfo("the demo with its history: %lld statements in %lld ms", db.statementCount() - before,
              qint64(timer.elapsed()));
        m_fillStatements = db.statementCount() - before;
        // The fill must finish without prompting anyone.
        QVERIFY(m_prompter.messages().isEmpty());
    }

    void cleanupTestCase()
    {
        m_fx.reset();
        m_replay.reset();
    }

    void operatorHasEveryRightAndOnlyAHash()
    {
        Database &db = m_fx->db();
        // Ordered by number, the first row is the operator numbered 0001 and the last row is the
        // cashier.
        const auto rows = db.rows(u"select * from 管理员设置 order by 编号"_s);
        QCOMPARE(rows.size(), std::size_t(2));
        const QSqlRecord &op = rows.front();
        QCOMPARE(op.value(u"姓名"_s).toString(), QString::fromUtf8(DemoData::OperatorName));
        QCOMPARE(op.value(u"编号"_s).toString(), u"0001"_s);
        QCOMPARE(Operators::names(db),
                 (QStringList{QString::fromUtf8(DemoData::OperatorName), QString::fromUtf8(DemoData::CashierName)}));
        // The cashier needs a supervisor for returns and cancellations only.
        const QSqlRecord &cashier = rows.back();
        QVERIFY(
            Secrets::verifyPassword(QString::fromUtf8(DemoData::CashierPassword), cashier.value(u"密码"_s).toString()));
        // The cashier holds every right column except 退菜 and 退单.
        for (const QString &right : Operators::rightColumns())
            QCOMPARE(cashier.value(right).toBool(), right != u"退菜"_s && right != u"退单"_s);

        const QStringList rights = Operators::rightColumns();
        // There are 20 right columns, each present and set for the operator. A null would also
        // read as false, so nulls are checked separately to name the column.
        QCOMPARE(rights.size(), 20);
        for (const QString &right : rights) {
            QVERIFY2(!op.value(right).isNull(), qPrintable(right));
            QVERIFY2(op.value(right).toBool(), qPrintable(right));
        }

        const QString stored = op.value(u"密码"_s).toString();
        const QString password = QString::fromUtf8(DemoData::OperatorPassword);
        // The stored password is a hash that does not contain the plain password and does not
        // accept a different one.
        QVERIFY(Secrets::isHashed(stored));
        QVERIFY(!stored.contains(password));
        QVERIFY(Secrets::verifyPassword(password, stored));
        QVERIFY(!Secrets::verifyPassword(u"8889"_s, stored));
    }

    void rowCounts_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("expected");
        // One data row per filled table, named after that table.
        for (const auto &[table, expected] : filledTables())
            QTest::newRow(table.toUtf8().constData()) << table << expected;
    }

    void rowCounts()
    {
        QFETCH(QString, table);
        QFETCH(int, expected);
        QCOMPARE(rowCount(m_fx->db(), table), expected);
    }

    void dishesNameExistingUnitsAndCategories()
    {
        Database &db = m_fx->db();
        // Each query lists dishes or categories with a broken link, so an empty result is a pass.
        QCOMPARE(column(db,
                        u"select 菜品全名 from 菜品 d where not exists "
                        u"(select 1 from 菜品单位 u where u.单位 = d.单位)"_s),
                 QStringList());
        QCOMPARE(column(db,
                        u"select 菜品全名 from 菜品 d where not exists "
                        u"(select 1 from 菜品大类 c where c.类型 = d.大类)"_s),
                 QStringList());
        // No small category is stored as empty text, never as a name that is not in the list.
        QCOMPARE(column(db,
                        u"select 菜品全名 from 菜品 d where d.小类 is null or (d.小类 <> '' and not exists "
                        u"(select 1 from 菜品小类 s where s.小类 = d.小类))"_s),
                 QStringList());
        // Every category offered in the ordering window has something to order.
        QCOMPARE(column(db,
                        u"select 类型 from 菜品大类 c where not exists "
                        u"(select 1 from 菜品 d where d.大类 = c.类型)"_s),
                 QStringList());
    }

    void dishesAreNumberedAndCoded()
    {
        Database &db = m_fx->db();
        const auto dishes = db.rows(u"select 菜品编号, 菜品全名, 菜品简称, 单价, 成本, 大类, 不打折 from 菜品 "
                                    u"order by 菜品编号"_s);
        QVERIFY(!dishes.empty());
        // Short codes consist of upper-case Latin letters only.
        static const QRegularExpression code(u"^[A-Z]+$"_s);
        QSet<QString> names;
        int expectedNumber = 1;
        for (const QSqlRecord &d : dishes) {
            const QString name = d.value(u"菜品全名"_s).toString();
            // Numbers run 000001, 000002 and onward in order, six digits zero-padded, with no gap.
            QCOMPARE(d.value(u"菜品编号"_s).toString(), QString::number(expectedNumber++).rightJustified(6, u'0'));
            // The front desk finds a dish by its full name.
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.insert(name);
            const QString shortCode = d.value(u"菜品简称"_s).toString();
            QVERIFY2(code.match(shortCode).hasMatch(), qPrintable(name));
            // One initial per character of a Chinese name.
            QCOMPARE(shortCode.size(), name.size());
            const Money price = Money::fromVariant(d.value(u"单价"_s));
            const Money cost = Money::fromVariant(d.value(u"成本"_s));
            // Cost lies strictly between zero and the price.
            QVERIFY2(cost > Money() && cost < price, qPrintable(name));
            // 不打折 is set on exactly the dishes of the 酒水 category.
            QCOMPARE(d.value(u"不打折"_s).toBool(), d.value(u"大类"_s).toString() == u"酒水"_s);
        }
        // One known dish pins the coding: 宫保鸡丁 gives the four initials GBJD and costs 38 yuan.
        const auto gbjd = db.rows(u"select 菜品简称, 单价 from 菜品 where 菜品全名 = ?"_s, {u"宫保鸡丁"_s});
        QCOMPARE(gbjd.size(), std::size_t(1));
        QCOMPARE(gbjd.front().value(0).toString(), u"GBJD"_s);
        QCOMPARE(Money::fromVariant(gbjd.front().value(1)), Money::fromYuan(38));
    }

    void tablesAreFreeInExistingAreas()
    {
        Database &db = m_fx->db();
        QCOMPARE(column(db,
                        u"select 名称 from 台位信息 t where not exists "
                        u"(select 1 from 台位区域设置 a where a.区域名 = t.位置)"_s),
                 QStringList());
        // An area without tables would be an empty tab on the board.
        QCOMPARE(column(db,
                        u"select 区域名 from 台位区域设置 a where not exists "
                        u"(select 1 from 台位信息 t where t.位置 = a.区域名)"_s),
                 QStringList());
        // Every table starts free: state 空闲, an empty but non-null 单号, no minimum charge, id 0 and
        // at least one seat.
        for (const QSqlRecord &t : db.rows(u"select * from 台位信息"_s)) {
            const QByteArray name = t.value(u"名称"_s).toString().toUtf8();
            QCOMPARE(t.value(u"状态"_s).toString(), u"空闲"_s);
            QVERIFY2(!t.value(u"单号"_s).isNull() && t.value(u"单号"_s).toString().isEmpty(), name.constData());
            QVERIFY2(!t.value(u"最低消费"_s).toBool(), name.constData());
            QCOMPARE(t.value(u"id"_s).toInt(), 0);
            QVERIFY2(t.value(u"座位数"_s).toInt() > 0, name.constData());
        }
    }

    void employeesHaveKnownDutiesAndHashedClockInPasswords()
    {
        Database &db = m_fx->db();
        // A duty is either one of the three built-in kinds or one listed in 职务设置.
        QCOMPARE(column(db,
                        u"select 姓名 from 员工信息 e where e.类型 not in ('服务员', '领班', '大堂经理') "
                        u"and not exists (select 1 from 职务设置 j where j.员工职务 = e.类型)"_s),
                 QStringList());
        // Orders need waiters to choose from.
        QVERIFY(db.scalar(u"select count(*) from 员工信息 where 类型 = '服务员'"_s).toInt() > 0);
        int expectedNumber = 1;
        const QString password = QString::fromUtf8(DemoData::ClockInPassword);
        // Employee numbers run from 0001 with no gap, and every clock-in password is stored hashed
        // and verifies against ClockInPassword.
        for (const QSqlRecord &e : db.rows(u"select 编号, 姓名, 性别, 考勤密码 from 员工信息 order by 编号"_s)) {
            QCOMPARE(e.value(u"编号"_s).toString(), QString::number(expectedNumber++).rightJustified(4, u'0'));
            QVERIFY(QStringList({u"男"_s, u"女"_s}).contains(e.value(u"性别"_s).toString()));
            const QString stored = e.value(u"考勤密码"_s).toString();
            QVERIFY(Secrets::isHashed(stored));
            QVERIFY(Secrets::verifyPassword(password, stored));
        }
    }

    void shiftsHaveRulesAndAHistoryOfEveryVerdict()
    {
        Database &db = m_fx->db();
        // Two shifts, each with a rule in 考勤设置.
        QCOMPARE(column(db, u"select 班次 from 班次设置"_s), (QStringList{u"早班"_s, u"晚班"_s}));
        QCOMPARE(
            column(db,
                   u"select 班次 from 班次设置 s where not exists (select 1 from 考勤设置 r where r.班次 = s.班次)"_s),
            QStringList());
        // Before today only, of known employees and shifts, each row judged one way.
        QCOMPARE(db.scalar(u"select count(*) from 考勤表 where 当班日期 >= ?"_s, {DemoDay}).toInt(), 0);
        QCOMPARE(
            column(db,
                   u"select a.姓名 from 考勤表 a where not exists (select 1 from 员工信息 e where e.编号 = a.员工编号 "
                   u"and e.姓名 = a.姓名) or a.班次 not in ('早班', '晚班')"_s),
            QStringList());
        // Each of the five verdict flags appears at least once in the history.
        for (const QString &flag : {u"正常"_s, u"迟到"_s, u"早退"_s, u"旷工"_s, u"请假"_s})
            QVERIFY2(db.scalar(u"select count(*) from 考勤表 where "_s + flag + u" = ?"_s, {true}).toInt() > 0,
                     qPrintable(flag));
        // No row is both 正常 and one of 迟到, 旷工 or 早退; 请假 is not part of this check.
        QCOMPARE(db.scalar(u"select count(*) from 考勤表 where 正常 = ? and (迟到 = ? or 旷工 = ? or 早退 = ?)"_s,
                           {true, true, true, true})
                     .toInt(),
                 0);
    }

    void membersHaveKnownTypesBalancesAndPoints()
    {
        Database &db = m_fx->db();
        QCOMPARE(
            column(
                db,
                u"select 顾客名 from 顾客信息 c where not exists (select 1 from 顾客类型 t where t.类型 = c.类型)"_s),
            QStringList());
        // Points and balances are never empty, and the available points are what was not redeemed.
        QCOMPARE(column(db,
                        u"select 顾客名 from 顾客信息 where 积分 is null or 可用积分 is null or 已用积分 is null "
                        u"or 储蓄金额 is null or 可用积分 + 已用积分 <> 积分"_s),
                 QStringList());
        // At least two members carry a stored balance.
        QVERIFY(db.scalar(u"select count(*) from 顾客信息 where 储蓄金额 > 0"_s).toInt() >= 2);
        // A referrer is another member, with their name copied.
        QCOMPARE(column(db,
                        u"select c.顾客名 from 顾客信息 c where c.推荐人编号 <> '' and not exists "
                        u"(select 1 from 顾客信息 r where r.顾客编号 = c.推荐人编号 and r.顾客名 = c.推荐人姓名)"_s),
                 QStringList());
        // Exactly four members, numbered 00001 to 00004.
        QCOMPARE(column(db, u"select 顾客编号 from 顾客信息 order by 顾客编号"_s),
                 (QStringList{u"00001"_s, u"00002"_s, u"00003"_s, u"00004"_s}));
        // After the history's top-ups, payments from stored value and points, the figures the demo
        // day states.
        QStringList figures;
        // Each line holds the number, the balance as 0.00, then total/available/used points. For
        // example, 2650 = 2350 + 300, as the earlier query requires.
        for (const QSqlRecord &r :
             db.rows(u"select 顾客编号, 储蓄金额, 积分, 可用积分, 已用积分 from 顾客信息 order by 顾客编号"_s))
            figures << r.value(0).toString() + u' ' + Money::fromVariant(r.value(1)).format(u"0.00"_s) + u' '
                    + QStringList{r.value(2).toString(), r.value(3).toString(), r.value(4).toString()}.join(u'/');
        QCOMPARE(figures,
                 (QStringList{u"00001 1580.00 2650/2350/300"_s, u"00002 420.50 860/760/100"_s,
                              u"00003 200.00 120/120/0"_s, u"00004 0.00 620/620/0"_s}));
        // The reminders at the login have someone to show: a member past their grade's range, and a
        // birthday three days ahead.
        QCOMPARE(
            column(db,
                   u"select c.顾客名 from 顾客信息 c join 顾客类型 t on t.类型 = c.类型 where c.积分 > t.积分上限"_s),
            QStringList{u"杨丽华"_s});
        // Birthdays match on month and day only, so the birth year does not matter; exactly one
        // member's birthday falls three days after DemoDay.
        const QDate soon = DemoDay.addDays(3);
        QStringList born;
        for (const QSqlRecord &r : db.rows(u"select 顾客名, 生日 from 顾客信息"_s)) {
            const QDate d = r.value(u"生日"_s).toDate();
            if (d.isValid() && d.month() == soon.month() && d.day() == soon.day())
                born << r.value(u"顾客名"_s).toString();
        }
        QCOMPARE(born, QStringList{u"陈思远"_s});
    }

    // Every recipe belongs to a dish and names goods in stock in their own unit, in the warehouse that
    // every dining area takes from; drinks are stocked under their own name and unit.
    void recipesAndStockMatch()
    {
        Database &db = m_fx->db();
        // Lists recipe rows that have no dish, or that have no stock of the same name and unit in
        // 主库房.
        QCOMPARE(
            column(
                db,
                u"select r.名称 from 套餐成分 r where not exists (select 1 from 菜品 d where d.菜品编号 = r.所属编号) "
                u"or not exists (select 1 from 库存表 s where s.货名 = r.名称 and s.存货单位 = r.单位 "
                u"and s.存货库房 = '主库房')"_s),
            QStringList());
        // Every dining area takes from 主库房, the warehouse where the recipes are stocked.
        QCOMPARE(column(db,
                        u"select 区域名 from 台位区域设置 a where not exists "
                        u"(select 1 from 区域与库房 w where w.区域 = a.区域名 and w.库房 = '主库房')"_s),
                 QStringList());
        // Each 酒水 dish whose name ends in 啤酒 has a stock row under its own name and unit.
        QCOMPARE(
            column(db,
                   u"select d.菜品全名 from 菜品 d where d.大类 = '酒水' and d.菜品全名 like '%啤酒' and not exists "
                   u"(select 1 from 库存表 s where s.货名 = d.菜品全名 and s.存货单位 = d.单位)"_s),
            QStringList());
    }

    // Every dated row of the history lies in the four weeks before the demo day, and each table has some.
    void historyLiesBeforeTheDemoDay_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        // Tables without a dating column get no data row.
        for (const auto &[table, column] : historyTables())
            if (!column.isEmpty())
                QTest::newRow(table.toUtf8().constData()) << table << column;
    }

    void historyLiesBeforeTheDemoDay()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        Database &db = m_fx->db();
        // Every history table with a date column must have rows, so the range check cannot pass on
        // an empty table.
        QVERIFY(rowCount(db, table) > 0);
        // Names from the list above only.
        QCOMPARE(db.scalar(u"select count(*) from "_s + table + u" where "_s + column + u" is null or "_s + column
                               + u" < ? or "_s + column + u" >= ?"_s,
                           {FirstDay, DemoDay})
                     .toInt(),
                 0);
    }

    // Each day of the history has its own bills, numbered from that day's 0001 on without a gap, all
    // closed; the demo day's first bill is still its 0001.
    void billsAreNumberedByTheirOwnDay()
    {
        Database &db = m_fx->db();
        // Bill numbers grouped by business day; QMap keeps the days in date order.
        QMap<QDate, QStringList> numbers;
        for (const QSqlRecord &r : db.rows(u"select 单号, 营业日期, 结帐时间 from 消费单"_s)) {
            // Numbers are trimmed, since the stored text may be padded.
            numbers[r.value(1).toDate()] << r.value(0).toString().trimmed();
            // Every bill carries a valid hh:mm:ss checkout time, so none is left open.
            QVERIFY(QTime::fromString(r.value(2).toString().trimmed(), u"hh:mm:ss"_s).isValid());
        }
        // One group per history day means every day has bills.
        QCOMPARE(numbers.size(), DemoData::HistoryDays);
        for (auto it = numbers.begin(); it != numbers.end(); ++it) {
            QStringList day = it.value();
            day.sort();
            // Each day has between 10 and 30 bills.
            QVERIFY2(day.size() >= 10 && day.size() <= 30, qPrintable(it.key().toString()));
            // After sorting, the i-th number is the day as yyyyMMdd followed by i + 1 in four
            // digits; for example, the day's third bill ends in 0003.
            for (qsizetype i = 0; i < day.size(); ++i)
                QCOMPARE(day[i], it.key().toString(u"yyyyMMdd"_s) + QString::number(i + 1).rightJustified(4, u'0'));
        }
        // Nothing is left open or half done: no live lines, no scratch rows of the add/return window.
        QCOMPARE(rowCount(db, u"消费菜品"_s), 0);
        QCOMPARE(rowCount(db, u"加菜退菜零时表"_s), 0);
        // A clock set to 11:00 on DemoDay makes NextSerialNo number against the demo day, which
        // has no bills yet, so it returns that day's 0001.
        FakeClock clock(QDateTime(DemoDay, QTime(11, 0)));
        TBast bast(db, m_prompter, clock);
        bast.setDBObject(dialectOf(*m_fx));
        QCOMPARE(bast.NextSerialNo(u"消费单"_s, u"单号"_s, 4), DemoDay.toString(u"yyyyMMdd"_s) + u"0001"_s);
        // Returns happen on the bill's own day, with a preset reason.
        for (const QSqlRecord &r : db.rows(u"select r.退菜时间, b.营业日期, r.退菜原因 from 退菜记录 r join 消费单 b "
                                           u"on b.单号 = r.所属单号"_s)) {
            // A return's time falls on the bill's business day, and its reason is one of
            // OrderStore::reasons.
            QCOMPARE(r.value(0).toDateTime().date(), r.value(1).toDate());
            QVERIFY(OrderStore::reasons(db).contains(r.value(2).toString().trimmed()));
        }
        // No return points to a missing bill.
        QCOMPARE(
            db.scalar(
                  u"select count(*) from 退菜记录 r where not exists (select 1 from 消费单 b where b.单号 = r.所属单号)"_s)
                .toInt(),
            0);
    }

    // The history holds what the statistics count: each way of paying, with and without a member,
    // discounts, vouchers, rounding-off and the service charge, credit still owed and credit settled,
    // in every area by several waiters.
    void historyHasEveryKind_data()
    {
        QTest::addColumn<QString>("kind");
        // The last three names are areas; isKind falls through to matching them against 台位区域.
        for (const char *kind : {"cash with rounding-off", "cash without", "card", "cheque", "stored value", "vouchers",
                                 "service charge", "discount", "member rate", "credit owed", "credit settled",
                                 "member on a paid bill", "大厅", "雅座", "包间"})
            QTest::newRow(kind) << QString::fromUtf8(kind);
    }

    void historyHasEveryKind()
    {
        QFETCH(QString, kind);
        Database &db = m_fx->db();
        int found = 0;
        for (const QSqlRecord &b : db.rows(u"select * from 消费单"_s))
            found += isKind(db, b, kind) ? 1 : 0;
        // At least two bills of each kind must exist.
        QVERIFY2(found >= 2, qPrintable(QString::number(found)));
    }

    void historyHasStaffReturnsAndTheBackOffice()
    {
        Database &db = m_fx->db();
        // At least four waiters opened bills, exactly two cashiers closed them, and sales cover
        // all three areas.
        QVERIFY(db.scalar(u"select count(distinct 开单服务员) from 消费单"_s).toInt() >= 4);
        QVERIFY(db.scalar(u"select count(distinct 收银员) from 消费单"_s).toInt() == 2);
        QVERIFY(db.scalar(u"select count(distinct 所属区域) from 菜品销售排名"_s).toInt() == 3);
        QVERIFY(db.scalar(u"select count(distinct 所属区域) from 前台销售"_s).toInt() == 3);
        QVERIFY(db.scalar(u"select count(distinct 退菜原因) from 退菜记录"_s).toInt() >= 3);
        // At least five expense rows come from each source, finance and drawer.
        for (const QString &source : {Expenses::FromFinance, Expenses::FromDrawer})
            QVERIFY2(db.scalar(u"select count(*) from 支出入帐 where 提款出处 = ?"_s, {source}).toInt() >= 5,
                     qPrintable(source));
        QVERIFY(db.scalar(u"select count(distinct 会员编号) from 充值表"_s).toInt() >= 3);
        // Every purchase is paid by now, the fish at its next delivery.
        QCOMPARE(db.scalar(u"select count(*) from 物品入库 where 赊欠金额 <> 0"_s).toInt(), 1);
        QVERIFY(db.scalar(u"select count(distinct 物品) from 物品入库"_s).toInt() >= 8);
        // Points earned at checkout and by referral, besides the top-ups'.
        for (const QString &source : {u"消费获赠"_s, u"推荐人获赠"_s, u"充值获赠"_s})
            QVERIFY2(db.scalar(u"select count(*) from 积分记录 where 积分来源 = ?"_s, {source}).toInt() > 0,
                     qPrintable(source));
    }

    // The history's purchases bring back what its sales used: the stock is as the demo day states it.
    void stockIsAsTheDemoDayFindsIt()
    {
        Database &db = m_fx->db();
        // Each line holds name, quantity, unit price and total value; for example, 20 × 24.00 =
        // 480.00 and 96 × 1.80 = 172.80.
        const QStringList expected
            = {u"鸡胸肉 20 24.00 480.00"_s,   u"花生米 10 16.00 160.00"_s,   u"猪里脊 15 32.00 480.00"_s,
               u"大米 50 5.50 275.00"_s,      u"鸡蛋 300 0.80 240.00"_s,     u"鲈鱼 12 30.00 360.00"_s,
               u"青岛啤酒 120 4.20 504.00"_s, u"雪花啤酒 120 3.10 372.00"_s, u"可口可乐 96 1.80 172.80"_s};
        QStringList stock;
        // Ordering by ID follows the order in which the stock rows were inserted.
        for (const QSqlRecord &r : db.rows(u"select 货名, 存货数量, 进货单价, 总价值 from 库存表 order by ID"_s))
            stock << r.value(0).toString() + u' ' + QString::number(r.value(1).toDouble()) + u' '
                    + Money::fromVariant(r.value(2)).format(u"0.00"_s) + u' '
                    + Money::fromVariant(r.value(3)).format(u"0.00"_s);
        QCOMPARE(stock, expected);
        // What the sales took is what was bought, goods by goods.
        for (const QSqlRecord &r : db.rows(u"select 货品名称, sum(销售数量) from 前台销售 group by 货品名称"_s)) {
            // The purchased quantity of each good must equal the sold quantity within 1e-6, since
            // both are read as doubles.
            const double bought
                = db.scalar(u"select sum(数量) from 物品入库 where 物品 = ?"_s, {r.value(0)}).toDouble();
            QVERIFY2(qAbs(bought - r.value(1).toDouble()) < 1e-6, qPrintable(r.value(0).toString()));
        }
    }

    // A sample of the history's bills, one of each kind, checked out again on the demo day through the
    // ordering, checkout, credit and settlement commands with the input the stored rows show: the new
    // bill's rows are those of the history's.
    void historyIsWhatTheCommandsWrite_data()
    {
        QTest::addColumn<QString>("kind");
        // Only these kinds are replayed; 'cash without', 'member on a paid bill' and the area
        // kinds are not.
        for (const char *kind : {"cash with rounding-off", "card", "cheque", "stored value", "vouchers",
                                 "service charge", "discount", "member rate", "credit owed", "credit settled"})
            QTest::newRow(kind) << QString::fromUtf8(kind);
    }

    void historyIsWhatTheCommandsWrite()
    {
        QFETCH(QString, kind);
        // The replay database is filled once, on the first data row, and kept for the remaining
        // rows. Each row adds one new bill on DemoDay, while m_fx stays as the fill left it.
        if (!m_replay) {
            m_replay = std::make_unique<DbFixture>(DbFixture::WithSchema);
            TBast bast(m_replay->db(), m_prompter, Clock::system());
            bast.setDBObject(dialectOf(*m_replay));
            DemoData::fill(m_replay->db(), bast, DemoDay);
        }
        Database &db = m_replay->db();
        std::optional<QSqlRecord> sample;
        // The first history bill of the kind, by bill number, becomes the sample. Bills of DemoDay
        // itself, including earlier replays, are excluded.
        for (const QSqlRecord &b : db.rows(u"select * from 消费单 where 营业日期 < ? order by 单号"_s, {DemoDay}))
            if (isKind(db, b, kind)) {
                sample = b;
                break;
            }
        QVERIFY(sample);
        const QString old = sample->value(u"单号"_s).toString().trimmed();
        const QString table = sample->value(u"台位编号"_s).toString().trimmed();

        QTemporaryDir folder;
        // A temporary settings file in the form that CheckoutSettings and the commands read.
        const QString iniPath = folder.filePath(u"collocate.ini"_s);
        TIniIo::createEmpty(iniPath);
        TIniIo ini(iniPath);
        ini.WriteString(u"TAVRO"_s, u"VIRTUAL"_s, u"0.00"_s);
        ini.WriteInteger(u"TAVRO"_s, u"BLOTOUT"_s, 1);
        ini.WriteBool(u"TAVRO"_s, u"AUTODEC"_s, false);
        // BRIM 10 and STANDARD 1 match the PointsRule{10, 1} used by the settlement step below.
        ini.WriteInteger(u"GRADE"_s, u"BRIM"_s, 10);
        ini.WriteInteger(u"GRADE"_s, u"STANDARD"_s, 1);
        CheckoutSettings charge = CheckoutSettings::read(ini);
        // A non-fixed service charge of value 10 is on by default; samples without a charge switch
        // it off on the model.
        charge.serviceCharge = true;
        charge.fixedCharge = false;
        charge.chargeValue = 10;
        charge.write(ini);

        // The replay runs on DemoDay, so the new bill number belongs to that day.
        FakeClock clock(QDateTime(DemoDay, QTime(12, 0)));
        TBast bast(db, m_prompter, clock);
        bast.setDBObject(dialectOf(*m_replay));
        // Opens a new bill on the sample's table; the refusal must be empty.
        const BillStore::OpenOutcome opened = BillStore::openBill(db, bast, table);
        QVERIFY(!opened.refusal);
        QList<OrderStore::Line> lines;
        // The order lines copy the sample's detail rows, with each dish's full name, unit and
        // category, in dish-number order.
        for (const QSqlRecord &l :
             db.rows(u"select d.菜品全名, l.数量, l.价格, d.单位, d.大类 from 消费菜品明细 l join 菜品 d "
                     u"on d.菜品编号 = l.菜品编号 where l.消费单号 = ? order by d.菜品编号"_s,
                     {old}))
            lines << OrderStore::Line{l.value(0).toString(), l.value(1).toDouble(), Money::fromVariant(l.value(2)),
                                      l.value(3).toString(), l.value(4).toString()};
        // The header reuses the opened bill's number, area and token; people and waiter come from
        // the sample.
        const OrderStore::OrderHeader header{opened.billNo,
                                             table,
                                             opened.area,
                                             sample->value(u"人数"_s).toString(),
                                             sample->value(u"开单服务员"_s).toString(),
                                             u"stand-alone"_s,
                                             u"12:00:00"_s,
                                             DemoDay,
                                             opened.token};
        QVERIFY(!OrderStore::placeOrder(db, header, lines).refusal);

        const QTime paidAt(13, 0);
        // Loads the bill at 13:00 with the charge and rates from the settings file.
        CheckoutModel model = CheckoutBill::load(db, ini, table, paidAt).model;
        const Money charged = Money::fromVariant(sample->value(u"服务费"_s));
        if (charged.isZero())
            model.setServiceCharged(false);
        const Money voucher = Money::fromVariant(sample->value(u"代金券"_s));
        if (!voucher.isZero()) {
            model.setVouchersUsed(true);
            model.setVoucherAmount(voucher.format(u"0.00"_s));
        }
        const QString memberNo = sample->value(u"客户编号"_s).toString().trimmed();
        std::optional<Members::Member> member;
        if (!memberNo.isEmpty())
            member = Members::find(db, memberNo);
        const double rate = sample->value(u"折扣"_s).toDouble();
        // A member on a non-credit bill also sets whether a referrer is shown, and then the
        // model's referrer points feed the request. On credit kinds only the member rate applies.
        if (member && !kind.startsWith(u"credit"_s)) {
            model.setReferrerShown(!member->referrerNumber.isEmpty());
            model.applyMemberRate(member->rate);
        } else if (member) {
            model.applyMemberRate(member->rate);
        } else if (rate < 1) {
            model.selectDiscount(false);
            model.setRate(QString::number(std::round(rate * 100) / 10));
        }
        const Money roundedOff = Money::fromVariant(sample->value(u"抹零金额"_s));
        if (!roundedOff.isZero())
            model.setRoundingOff(roundedOff.format(u"0.00"_s));
        // Pays exactly the model's computed total.
        model.setPaid(model.figures().total.format(u"0.00"_s));

        const QString cashier = sample->value(u"收银员"_s).toString().trimmed();
        const QDateTime at(DemoDay, paidAt);
        // Credit kinds go through Credit::charge and every other kind through Payment::pay.
        if (kind.startsWith(u"credit"_s)) {
            const Credit::Request request{opened.bill(), table,     opened.area, cashier,
                                          paidAt,        QString(), memberNo,    model};
            QVERIFY(!Credit::charge(db, ini, request, at).refusal);
            const Money owed
                = Money::fromVariant(db.scalar(u"select 挂帐金额 from 挂帐信息 where 消费单号 = ?"_s, {opened.billNo}));
            // An owed credit must record the same amount as the sample's credit row.
            if (kind == u"credit owed"_s) {
                QCOMPARE(owed,
                         Money::fromVariant(db.scalar(u"select 挂帐金额 from 挂帐信息 where 消费单号 = ?"_s, {old})));
            } else {
                const qint64 id
                    = db.scalar(u"select ID from 挂帐信息 where 消费单号 = ?"_s, {opened.billNo}).toLongLong();
                // Settling at 15:10 stamps the checkout time that isKind uses to recognise a
                // settled credit.
                QVERIFY(!CreditSettlement::settle(db, {id, QTime(15, 10), PointsRule{10, 1}}).refusal);
            }
        } else {
            Payment::Request request;
            request.bill = opened.bill();
            request.tableName = table;
            request.area = opened.area;
            request.cashier = cashier;
            request.time = paidAt;
            // The flags are checked in the order card, cheque, stored value, with cash when none
            // is set.
            request.kind = sample->value(u"是否刷卡"_s).toBool() ? Payment::Kind::BankCard
                : sample->value(u"支票结帐"_s).toBool()          ? Payment::Kind::Cheque
                : sample->value(u"卡内扣除"_s).toBool()          ? Payment::Kind::StoredValue
                                                                 : Payment::Kind::Cash;
            // The member's number, name, type and referrer go into the request, together with the
            // referrer points the model computed.
            if (member)
                request.member = {member->number,
                                  member->name,
                                  member->type,
                                  member->referrerNumber,
                                  member->referrerName,
                                  member->referrerType,
                                  double(model.figures().referrerPoints)};
            request.model = model;
            const Payment::Outcome paid = Payment::pay(db, ini, request, at);
            QVERIFY2(!paid.refusal, paid.refusal ? qPrintable(paid.refusal->message.text) : "");
        }

        // Flattens the money columns, the rate, the four payment flags and the identifying
        // columns. Bill number, dates and times are left out, so the replay and the sample can
        // match.
        const auto billRow = [&](const QString &number) {
            const auto rows = db.rows(u"select * from 消费单 where 单号 = ?"_s, {number});
            QStringList out;
            for (const QString &c :
                 {u"应付金额"_s, u"折后金额"_s, u"抹零金额"_s, u"代金券"_s, u"实付金额"_s, u"服务费"_s})
                out << c + u'=' + Money::fromVariant(rows.front().value(c)).format(u"0.00"_s);
            out << u"折扣="_s + QString::number(rows.front().value(u"折扣"_s).toDouble());
            for (const QString &c : {u"是否挂帐"_s, u"是否刷卡"_s, u"支票结帐"_s, u"卡内扣除"_s})
                out << c + u'=' + (rows.front().value(c).toBool() ? u"1"_s : u"0"_s);
            for (const QString &c :
                 {u"客户编号"_s, u"台位编号"_s, u"台位区域"_s, u"人数"_s, u"开单服务员"_s, u"收银员"_s})
                out << c + u'=' + rows.front().value(c).toString().trimmed();
            return out;
        };
        QCOMPARE(billRow(opened.billNo), billRow(old));
        // The bill's point records, ordered by source and customer so both sides list them in the
        // same order.
        const auto points = [&](const QString &number) {
            QStringList out;
            for (const QSqlRecord &r :
                 db.rows(u"select 顾客编号, 积分来源, 对应金额, 获得积分 from 积分记录 where 消费单 = ? "
                         u"order by 积分来源, 顾客编号"_s,
                         {number}))
                out << r.value(0).toString().trimmed() + u' ' + r.value(1).toString() + u' '
                        + Money::fromVariant(r.value(2)).format(u"0.00"_s) + u' ' + r.value(3).toString();
            return out;
        };
        QCOMPARE(points(opened.billNo), points(old));
        // The kept detail lines, as dish number, quantity and price.
        const auto kept = [&](const QString &number) {
            QStringList out;
            for (const QSqlRecord &r : db.rows(
                     u"select 菜品编号, 数量, 价格 from 消费菜品明细 where 消费单号 = ? order by 菜品编号"_s, {number}))
                out << r.value(0).toString() + u' ' + QString::number(r.value(1).toDouble()) + u' '
                        + Money::fromVariant(r.value(2)).format(u"0.00"_s);
            return out;
        };
        QCOMPARE(kept(opened.billNo), kept(old));
    }

    // A failure at any point leaves the new database as empty as it was, and a later fill works.
    void failureLeavesNothingBehind()
    {
        // A fixture of its own, so the injected failures never touch the shared database.
        DbFixture fx(DbFixture::WithSchema);
        Database &db = fx.db();
        ScriptedPrompter prompter;
        TBast bast(db, prompter, Clock::system());
        bast.setDBObject(dialectOf(fx));

        // m_fillStatements comes from initTestCase's fill of an identical empty database.
        const qint64 total = m_fillStatements;
        QVERIFY(total > 50);
        // Fails at the first, the second, the middle, the second-last and the last statement of
        // the fill.
        for (const qint64 n : {qint64(1), qint64(2), total / 2, total - 1, total}) {
            // Arms a failure at statement n; setting 0 disarms it before the checks run their own
            // queries.
            db.failAtStatement(n);
            QVERIFY_THROWS_EXCEPTION(DbError, DemoData::fill(db, bast, DemoDay));
            db.failAtStatement(0);
            // No transaction is left open after the exception.
            QCOMPARE(db.transactionDepth(), 0);
            for (const auto &[table, expected] : filledTables())
                QVERIFY2(rowCount(db, table) == 0,
                         qPrintable(u"%1 after a failure at statement %2"_s.arg(table).arg(n)));
            for (const auto &[table, column] : historyTables())
                QVERIFY2(rowCount(db, table) == 0,
                         qPrintable(u"%1 after a failure at statement %2"_s.arg(table).arg(n)));
        }

        // A full fill into the same database afterwards gives the expected counts, and the same
        // history sizes as the shared fixture.
        DemoData::fill(db, bast, DemoDay);
        for (const auto &[table, expected] : filledTables())
            QCOMPARE(rowCount(db, table), expected);
        for (const auto &[table, column] : historyTables())
            QCOMPARE(rowCount(db, table), rowCount(m_fx->db(), table));
        // The failures surfaced as exceptions only, nothing was answered with a message and carried on.
        QCOMPARE(prompter.texts(), QStringList());
    }

    // hotel-demo killed at any point leaves no home that a second run would refuse.
    void brokenOffHomeLeavesNothingInTheWay()
    {
        // createHome makes an embedded SQLite home, so other engines skip this test.
        if (TestEngine::current() != Engine::SQLite)
            QSKIP("the demo home is always embedded");
        QTemporaryDir parent;
        const QString home = parent.path() + u"/demo"_s;
        qint64 total = 0;
        {
            // A throwaway run counts the progress callbacks, which gives the range of kill points.
            QTemporaryDir counting;
            ScriptedPrompter prompter;
            DemoData::createHome(counting.path(), prompter, DemoDay, [&](const QString &) { ++total; });
        }
        QVERIFY(total > 50);
        // Kills at the first, the middle and the last callback.
        for (const qint64 killAt : {qint64(1), total / 2, total}) {
            // The child dies by SIGKILL, so nothing in the run can clean up, and the parent then
            // checks what is left on disk.
            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                qint64 seen = 0;
                // Any exception is swallowed and the child leaves by _exit, so it never returns
                // into the test runner; a child that finished normally would fail the signal
                // check.
                try {
                    ScriptedPrompter prompter;
                    DemoData::createHome(home, prompter, DemoDay, [&](const QString &) {
                        if (++seen == killAt)
                            ::raise(SIGKILL);
                    });
                } catch (...) {
                }
                _exit(0);
            }
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
            // The child must have died by the signal, which shows the kill point was reached.
            QVERIFY(WIFSIGNALED(status));
            // Neither the database file nor the settings file exists after the kill, so a second
            // run finds nothing in its way.
            QVERIFY2(!QFileInfo::exists(home + u"/database/food.db"_s), qPrintable(u"killed at %1"_s.arg(killAt)));
            QVERIFY(!QFileInfo::exists(home + u"/database/collocate.ini"_s));
        }
        ScriptedPrompter prompter;
        QElapsedTimer timer;
        timer.start();
        // A full run into the same home then succeeds.
        DemoData::createHome(home, prompter, DemoDay);
        // hotel-demo stays quick with four weeks of business in it; a sanitized build says nothing of that.
#if !defined(__SANITIZE_ADDRESS__)
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
#endif
        const QString settings = home + u"/database/collocate.ini"_s;
        const QString file = home + u"/database/food.db"_s;
        // The settings name ACCESS as the data object.
        QCOMPARE(TIniIo(settings).ReadString(u"TAVRO"_s, u"DATAOBJECT"_s), u"ACCESS"_s);
        // The current-user bits are masked out because they depend on who runs the test. What
        // remains must be exactly owner read and write, with no group or other bits.
        for (const QString &path : {settings, file})
            QCOMPARE(QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(QFileInfo(home + u"/backup"_s).isDir());
        // The backups' settings copies hold the protected server password; the cards are the members'.
        for (const QString &folder : QStringList{home, home + u"/backup"_s, home + u"/cards"_s})
            QCOMPARE(QFileInfo(folder).permissions()
                         & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The finished home passes the same check the programs apply to a home folder.
        QCOMPARE(unsafeHomeFolder(home), QString());
        // Opens the created file directly and finds the reference tables filled.
        Database db;
        ConnectionParams params;
        params.sqlitePath = file;
        db.open(params);
        for (const auto &[table, expected] : filledTables())
            QCOMPARE(rowCount(db, table), expected);
    }

    // A home that others may write is refused before anything goes into it, as the programs refuse it.
    void homeWritableByOthersIsRefused()
    {
        if (TestEngine::current() != Engine::SQLite)
            QSKIP("the demo home is always embedded");
        QTemporaryDir home;
        // Gives the group write permission on the home.
        QVERIFY(QFile::setPermissions(home.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup));
        ScriptedPrompter prompter;
        try {
            DemoData::createHome(home.path(), prompter, DemoDay);
            // Reaching this line means createHome went ahead.
            QFAIL("the demo went into a home that its group may write");
        } catch (const AppError &e) {
            QCOMPARE(e.text(),
                     u"主文件夹“%1”可被其他用户写入，程序不使用它：其中的设置决定备份时运行的程序。"
                     u"请用 chmod go-w 去掉组和其他用户的写权限。"_s.arg(QDir::toNativeSeparators(home.path())));
        }
        // Nothing, hidden entries included, was created in the refused home.
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    void finishedHomeIsNeverTouchedAgain()
    {
        if (TestEngine::current() != Engine::SQLite)
            QSKIP("the demo home is always embedded");
        QTemporaryDir home;
        ScriptedPrompter prompter;
        // The first run builds the home; the second must refuse without writing anything.
        DemoData::createHome(home.path(), prompter, DemoDay);
        const QString file = home.path() + u"/database/food.db"_s;
        // Modification time, compared again after the refused run.
        const QDateTime written = QFileInfo(file).lastModified();
        try {
            DemoData::createHome(home.path(), prompter, DemoDay);
            QFAIL("a second run went ahead");
        } catch (const AppError &e) {
            QCOMPARE(e.text(), QDir::toNativeSeparators(file) + u" already exists; nothing was changed."_s);
        }
        QCOMPARE(QFileInfo(file).lastModified(), written);
        // Only the three folders the first run made.
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList({u"backup"_s, u"cards"_s, u"database"_s}));
        QVERIFY(QFileInfo::exists(home.path() + u"/cards/COM1.card"_s));
    }

private:
    // Whether the bill is of the kind a test names.
    static bool isKind(Database &db, const QSqlRecord &b, const QString &kind)
    {
        const auto money = [&](const QString &c) { return Money::fromVariant(b.value(c)); };
        const auto flag = [&](const QString &c) { return b.value(c).toBool(); };
        const QString member = b.value(u"客户编号"_s).toString().trimmed();
        // A bill still flagged on credit; a settled credit is no longer flagged.
        const bool credit = flag(u"是否挂帐"_s);
        // A settlement stamps its own time; the history settles at 15:10.
        const bool settled
            = !credit && !member.isEmpty() && b.value(u"结帐时间"_s).toString().trimmed() == u"15:10:00"_s;
        // Cash is whatever is not on credit, not a settled credit, and carries none of the card,
        // cheque or stored-value flags.
        const bool cash = !credit && !settled && !flag(u"是否刷卡"_s) && !flag(u"支票结帐"_s) && !flag(u"卡内扣除"_s);
        if (kind == u"cash with rounding-off"_s)
            return cash && money(u"抹零金额"_s) > Money() && money(u"实付金额"_s) > Money();
        if (kind == u"cash without"_s)
            return cash && money(u"抹零金额"_s).isZero();
        if (kind == u"card"_s)
            return flag(u"是否刷卡"_s) && money(u"实付金额"_s) > Money();
        if (kind == u"cheque"_s)
            return flag(u"支票结帐"_s) && money(u"实付金额"_s) > Money();
        // Stored value leaves the paid amount at zero and needs a member.
        if (kind == u"stored value"_s)
            return flag(u"卡内扣除"_s) && money(u"实付金额"_s).isZero() && !member.isEmpty();
        // Vouchers, service charge and member rate exclude credit bills, whether owed or settled.
        if (kind == u"vouchers"_s)
            return money(u"代金券"_s) > Money() && !credit && !settled;
        if (kind == u"service charge"_s)
            return money(u"服务费"_s) > Money() && !credit && !settled;
        if (kind == u"discount"_s)
            return b.value(u"折扣"_s).toDouble() < 1 && member.isEmpty();
        if (kind == u"member rate"_s)
            return b.value(u"折扣"_s).toDouble() < 1 && !member.isEmpty() && !credit && !settled;
        if (kind == u"member on a paid bill"_s)
            return !member.isEmpty() && !credit && !settled;
        // A bill counts as owed only when exactly one credit row names it.
        if (kind == u"credit owed"_s)
            return credit
                && db.scalar(u"select count(*) from 挂帐信息 where 消费单号 = ?"_s, {b.value(u"单号"_s)}).toInt() == 1;
        if (kind == u"credit settled"_s)
            return settled && money(u"实付金额"_s) > Money();
        // Any other kind is taken as an area name and matched against 台位区域.
        return b.value(u"台位区域"_s).toString().trimmed() == kind;
    }

    std::unique_ptr<DbFixture> m_fx;
    // Filled on the first replay row and kept separate, since the replays add bills.
    std::unique_ptr<DbFixture> m_replay;
    // Shared by the fill and the replays; initTestCase checks that it received no message.
    ScriptedPrompter m_prompter;
    // The number of statements the demo fill ran in initTestCase.
    qint64 m_fillStatements = 0;
};

LUNET_DB_CORE_TEST_MAIN(TestDemoData)
#include "tst_demodata.moc"
