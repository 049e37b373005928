/*
 * Builds a restaurant's year of data at three sizes and opens the manager's workstation on each
 * through the program's start-up. It then times the statistics, the bill review, the clean-up, the
 * report and the export, each against bare statements doing the same reads or writes. Station
 * holds one data set's context and a prompter that records any message. Bare runs the comparison
 * statements on the same connection, and interleave times both sides in alternating order after
 * comparing the statement texts they send. run goes from the read-only figures to the review's
 * pages, then the clean-up that deletes and restores a month, then the outputs, and every verdict
 * passes through Report, whose `met` is the result.
 */
#include "StatisticsBench.h"

#include "AppContext.h"
#include "BareStatements.h"
#include "BenchOutput.h"
#include "BillReview.h"
#include "Clock.h"
#include "DishRanking.h"
#include "IniIo.h"
#include "Operators.h"
#include "ProfitStatistics.h"
#include "ReadSnapshot.h"
#include "RecordListModel.h"
#include "RecordPager.h"
#include "ReportDocument.h"
#include "ReturnedDishes.h"
#include "SchemaUpgrade.h"
#include "SearchFilter.h"
#include "Secrets.h"
#include "SettingsKeys.h"
#include "Startup.h"
#include "Tlistdlg.h"
#include "Tmtotaldlg.h"
#include "Transaction.h"
#include "UsageStatistics.h"
#include "XlsxExport.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QPrinter>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTime>

#include <algorithm>
#include <ctime>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;
using namespace BenchOutput;

namespace StatisticsBench {

namespace {

// run times most figures on FullBills, compares some by rows against SmallBills, and opens the
// LeastBills set only for the first-page figure.
constexpr int FullBills = 100000;
constexpr int SmallBills = 10000;
constexpr int LeastBills = 1000;
constexpr double FirstPageFlat = 1.25; // what the cashier sees first, whatever the data
// Each bill gets exactly this many rows in 消费菜品明细; the count check after the build and the printed
// line counts rely on it.
constexpr int LinesPerBill = 10;
// Dishes are numbered 1 to Dishes, and bills pick only up to Dishes − UnsoldDishes, so dishes 291
// to 300 are never sold and the ranking's unsold list cannot be empty.
constexpr int Dishes = 300;
constexpr int UnsoldDishes = 10; // the newest dishes of the menu, never sold
constexpr int Members = 2000;
constexpr int Tables = 40;
constexpr int OpenBills = 8; // still on their tables at the end of the year
constexpr double StatisticGoal = 1.5; // a statistic against its statements run bare in one snapshot
constexpr double ReviewGoal = 2.0; // the review's totals, count and first page against their statements
constexpr double CleanUpGoal = 1.5; // the clean-up of a month against its bare deletes
constexpr double YearRankingGoalMs = 1000; // the dish ranking of a year on SQLite
// full/small within these counts as flat (per row: linear), as for the other figures by rows
constexpr double FlatLow = 0.8, FlatHigh = 1.25;
// The name under which buildData writes the operator row with every right, openStation begins the
// session, and the clean-up's right check looks the operator up.
const QString Manager = u"经理"_s;
const QDate FirstDay(2023, 1, 1);
const QDate Today(2023, 12, 30); // a Saturday: the week has its seven days
// The month the clean-up deletes and puts back. The open bills all fall on the year's last day, so
// none of them is in it.
const QDate CleanFrom(2023, 11, 1), CleanTo(2023, 11, 30);

// The order matters: Areas[1] is the only area charged a service fee and the area the filtered
// figures use, and areaOf maps table numbers onto these indexes.
const QStringList Areas{u"大厅"_s, u"包间"_s, u"雅座"_s, u"外卖"_s};
const QStringList BigCategories{u"热菜"_s, u"凉菜"_s, u"海鲜"_s, u"汤羹"_s, u"主食"_s, u"酒水"_s, u"甜品"_s, u"小吃"_s};
const QStringList DishBases{u"红烧鱼"_s,     u"宫保鸡丁"_s, u"麻婆豆腐"_s, u"回锅肉"_s,   u"酸菜鱼"_s,
                            u"鱼香肉丝"_s,   u"清蒸鲈鱼"_s, u"水煮牛肉"_s, u"糖醋排骨"_s, u"干煸豆角"_s,
                            u"蒜蓉西兰花"_s, u"东坡肉"_s,   u"剁椒鱼头"_s, u"白切鸡"_s,   u"扬州炒饭"_s};
const QStringList Reasons{u"菜品质量问题"_s, u"上菜太慢"_s, u"顾客不要了"_s, u"点错菜"_s, u"口味不合"_s, u"重复点菜"_s};
const QStringList MemberTypes{u"普通会员"_s, u"银卡会员"_s, u"金卡会员"_s};

// Every check in these figures fails through this exception, which leaves run without finishing
// the remaining figures.
[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

QString dishNumber(int d)
{
    return padded(d, 4);
}

// The base names cycle every 15 dishes: d = 16 gives DishBases[0] followed by "16", so names stay
// distinct through the number.
QString dishName(int d)
{
    return DishBases[(d - 1) % DishBases.size()] + QString::number(d);
}

QString memberNumber(int m)
{
    return padded(m, 5);
}

QString tableName(int t)
{
    return u"A"_s + padded(t, 2);
}

// The area of a table: half of the tables in the hall.
QString areaOf(int t)
{
    // Tables 1–20 are the hall, 21–30 the private rooms, 31–36 雅座 and 37–40 外卖. For example, table
    // 25 gives 包间.
    return t <= 20 ? Areas[0] : t <= 30 ? Areas[1] : t <= 36 ? Areas[2] : Areas[3];
}

// Unit price of a dish in cents; every seventh ends in half a yuan.
qint64 unitCents(int d)
{
    // Example: d = 7 gives (18 + 14) * 100 + 50 = 3250 cents; d = 50 gives 1800 cents.
    return (18 + (d % 50) * 2) * 100 + (d % 7 == 0 ? 50 : 0);
}

QVariant cents(qint64 c)
{
    // Money::Scale units make one yuan, so a cent is Scale / 100 units.
    return Money::fromUnits(c * (Money::Scale / 100)).toVariant();
}

// Multi-row inserts with bound values, each statement prepared once and reused.
class Bulk {
public:
    // Collects rows for one table and sends them as multi-row inserts of m_rows rows each. The
    // count is about 900 values over the column count, at least one: four columns on SQLite give
    // 225 rows a statement, 26 columns give 34.
    Bulk(Database &db, QString table, QStringList columns)
        : m_c(db.connection()), m_table(std::move(table)), m_columns(std::move(columns)), m_full(m_c)
    {
        // About 900 values a statement on SQLite; ten times that on PostgreSQL, which pays a round trip each.
        m_rows = std::max(1, int((db.engine() == Engine::SQLite ? 900 : 9000) / m_columns.size()));
    }
    // Each row must bring exactly one value per column, because a full statement is sent only when
    // the pending values reach m_rows rows' worth exactly.
    void add(const QVariantList &row)
    {
        m_pending += row;
        if (m_pending.size() == m_rows * m_columns.size()) {
            // Prepared on the first full batch, so a table with fewer rows than one statement
            // never prepares the large one.
            if (!m_prepared) {
                prepare(m_full, m_rows);
                m_prepared = true;
            }
            run(m_full);
        }
    }
    // Must be called after the last add: the rows short of a full statement are written only here,
    // through a one-off statement sized to them.
    void finish()
    {
        if (m_pending.isEmpty())
            return;
        QSqlQuery rest(m_c);
        prepare(rest, int(m_pending.size() / m_columns.size()));
        run(rest);
    }

private:
    void prepare(QSqlQuery &q, int rows)
    {
        // Example: three columns give "(?, ?, ?)", repeated once per row after "values".
        const QString marks = u'(' + QStringList(m_columns.size(), u"?"_s).join(u", "_s) + u')';
        if (!q.prepare(u"insert into "_s + m_table + u" ("_s + m_columns.join(u", "_s) + u") values "_s
                       + QStringList(rows, marks).join(u", "_s)))
            fail(u"prepare failed on "_s + m_table + u": "_s + q.lastError().text());
    }
    void run(QSqlQuery &q)
    {
        // Binds by position in the order the rows were added, matching the marks row by row.
        for (int i = 0; i < m_pending.size(); ++i)
            q.bindValue(i, m_pending.at(i));
        if (!q.exec())
            fail(u"insert failed on "_s + m_table + u": "_s + q.lastError().text());
        // Cleared only after a successful exec; a failed insert throws first.
        m_pending.clear();
    }

    QSqlDatabase m_c;
    QString m_table;
    QStringList m_columns;
    int m_rows = 1;
    // Prepared once and then bound and run again for every full batch.
    QSqlQuery m_full;
    bool m_prepared = false;
    QVariantList m_pending;
};

// A year of a busy restaurant, as the checkout, credit, settlement, expenses, purchases, stock postings,
// top-ups and returns leave it. One bill in ten went on credit, half of those settled since (the debt
// row gone, the amount paid); the others are paid in cash, by card, by cheque or from stored value,
// with rounding-off on cash, vouchers on some and a service charge in the private rooms. The last few
// bills of the year are still open on their tables.
void buildData(Database &db, int bills)
{
    // The generator has a fixed seed, so every build of a size writes the same data. Each later
    // value depends on every earlier pick call, so adding, removing or reordering a pick changes
    // all data drawn after it.
    SchemaUpgrade::createNew(db);
    std::mt19937 random(20240124u);
    // Both ends inclusive: pick(1, 3) returns 1, 2 or 3.
    auto pick = [&random](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    const int days = 365;
    // Sizes the side tables to the bills: 1.0 for the full set, 0.1 for the tenth.
    const double scale = double(bills) / FullBills;
    Transaction tx(db);
    {
        // The manager's row gets every right column set true, so any right the statistics or the
        // clean-up check is granted.
        const QStringList rights = Operators::rightColumns();
        QString columns = u"编号, 姓名, 密码"_s, marks = u"?, ?, ?"_s;
        QVariantList values{u"0001"_s, Manager, Secrets::hashPassword(u"bench"_s)};
        for (const QString &r : rights) {
            columns += u", "_s + r;
            marks += u", ?"_s;
            values << true;
        }
        db.exec(u"insert into 管理员设置 ("_s + columns + u") values ("_s + marks + u')', values);
    }
    for (const QString &a : Areas)
        db.exec(u"insert into 台位区域设置 (区域名) values (?)"_s, {a});
    for (const QString &c : BigCategories)
        db.exec(u"insert into 菜品大类 (类型) values (?)"_s, {c});
    for (int s = 1; s <= 20; ++s)
        db.exec(u"insert into 菜品小类 (小类) values (?)"_s, {u"小类%1"_s.arg(s)});
    for (const QString &r : Reasons)
        db.exec(u"insert into 退菜原因 (退菜原因) values (?)"_s, {r});
    for (const QString &t : MemberTypes)
        db.exec(u"insert into 顾客类型 (类型, 折率, 启用) values (?, ?, ?)"_s, {t, 9.0, true});
    {
        Bulk dishes(db, u"菜品"_s,
                    {u"菜品编号"_s, u"菜品全名"_s, u"菜品简称"_s, u"单价"_s, u"单位"_s, u"大类"_s, u"小类"_s, u"成本"_s,
                     u"不打折"_s, u"套餐"_s});
        // Every ninth dish has a typed null 小类, and a dish's cost is two fifths of its price.
        for (int d = 1; d <= Dishes; ++d)
            dishes.add({dishNumber(d), dishName(d), QString(u"C"_s + QString::number(d)), cents(unitCents(d)),
                        d % 5 ? u"份"_s : u"例"_s, BigCategories[d % BigCategories.size()],
                        d % 9 ? QVariant(u"小类%1"_s.arg(d % 20 + 1)) : QVariant(QMetaType(QMetaType::QString)),
                        cents(unitCents(d) * 2 / 5), false, false});
        dishes.finish();
    }
    {
        Bulk members(db, u"顾客信息"_s,
                     {u"顾客编号"_s, u"顾客名"_s, u"性别"_s, u"类型"_s, u"联系电话"_s, u"积分"_s, u"可用积分"_s,
                      u"已用积分"_s, u"储蓄金额"_s});
        // Each member holds a random stored value between 0 and 5000 yuan, drawn in cents.
        for (int m = 1; m <= Members; ++m)
            members.add({memberNumber(m), u"会员%1"_s.arg(m), m % 2 ? u"男"_s : u"女"_s,
                         MemberTypes[m % MemberTypes.size()], u"139%1"_s.arg(padded(m, 8)), 0, 0, 0,
                         cents(qint64(pick(0, 500000)))});
        members.finish();
    }

    const int openFrom = bills - OpenBills;
    {
        Bulk billRows(db, u"消费单"_s,
                      {u"单号"_s,       u"营业日期"_s, u"点菜时间"_s, u"台位编号"_s, u"台位区域"_s, u"人数"_s,
                       u"开单服务员"_s, u"开单机器"_s, u"备注"_s,     u"结帐时间"_s, u"收银员"_s,   u"当班编号"_s,
                       u"应付金额"_s,   u"折扣"_s,     u"折后金额"_s, u"抹零金额"_s, u"代金券"_s,   u"服务费"_s,
                       u"实付金额"_s,   u"是否挂帐"_s, u"是否刷卡"_s, u"支票结帐"_s, u"卡内扣除"_s, u"客户编号"_s,
                       u"占用时间"_s,   u"开单标识"_s});
        Bulk lineRows(db, u"消费菜品明细"_s, {u"消费单号"_s, u"菜品编号"_s, u"数量"_s, u"价格"_s});
        Bulk liveRows(db, u"消费菜品"_s, {u"消费单号"_s, u"菜品编号"_s, u"数量"_s, u"价格"_s});
        Bulk credit(db, u"挂帐信息"_s, {u"消费单号"_s, u"顾客编号"_s, u"挂帐日期"_s, u"挂帐金额"_s});
        int lastDay = -1, counter = 0;
        for (int b = 0; b < bills; ++b) {
            // Bills spread evenly over the year, and the counter restarts at 1 on each new day.
            // Example: on the full set, bill 50000 falls on day 50000 * 365 / 100000 = 182. The
            // number is the date followed by the padded counter, so numbers sort in bill order.
            const int day = int(qint64(b) * days / bills);
            counter = day == lastDay ? counter + 1 : 1;
            lastDay = day;
            const QDate date = FirstDay.addDays(day);
            const QString number = date.toString(u"yyyyMMdd"_s) + padded(counter, 4);
            const bool open = b >= openFrom;
            qint64 total = 0;
            for (int l = 0; l < LinesPerBill; ++l) {
                // Only from the dishes meant to be sold, never the last UnsoldDishes.
                const int dish = pick(1, Dishes - UnsoldDishes);
                const int quantity = pick(1, 3);
                const qint64 amount = quantity * unitCents(dish);
                total += amount;
                lineRows.add({number, dishNumber(dish), double(quantity), cents(amount)});
                // Open bills also get their lines in 消费菜品, the lines of bills still on their
                // tables.
                if (open)
                    liveRows.add({number, dishNumber(dish), double(quantity), cents(amount)});
            }
            // Open bills take tables 1 to OpenBills in order: bill openFrom sits on table 1 and
            // the last bill on table 8.
            const int table = open ? b - openFrom + 1 : pick(1, Tables);
            const QString area = areaOf(table);
            const QTime ordered = QTime(10, 0).addSecs(pick(0, 11 * 3600));
            const int minutes = pick(30, 150);
            const bool onCredit = b % 10 == 0; // never one of the open bills at the end
            // Half of the credit bills count as settled: b = 0 and b = 20 are settled, b = 10 and
            // b = 30 are not. That leaves bills / 20 unsettled, the count checked after the build.
            const bool settled = onCredit && (b / 10) % 2 == 0;
            const int kind = pick(0, 99); // 0-64 cash, 65-84 card, 85-92 cheque, 93-99 stored value
            const bool stored = !onCredit && kind >= 93;
            // Credit and stored-value bills always name a member; the others do one time in four.
            const bool member = onCredit || stored || pick(0, 3) == 0;
            const QString customer = member ? memberNumber(pick(1, Members)) : QString();
            const bool discounted = member && pick(0, 9) < 3;
            // The private rooms alone charge a tenth of the total as service.
            const qint64 service = area == Areas[1] ? total / 10 : 0;
            const qint64 voucher = total > 30000 && pick(0, 19) == 0 ? 5000 : 0;
            // Example: total 12345 cents in a private room, no discount and no voucher gives 12345
            // + 1234 = 13579. Paid in cash, 79 cents are rounded off and 13500 is due.
            const qint64 afterDiscount = (discounted ? total * 9 / 10 : total) - voucher + service;
            const bool cash = !open && !onCredit && kind < 65;
            const qint64 roundedOff = cash ? afterDiscount % 100 : 0;
            const qint64 due = afterDiscount - roundedOff;
            // Nothing is paid yet on open bills, stored-value bills and unsettled credit bills.
            const qint64 paid = open || stored || (onCredit && !settled) ? 0 : due;
            const QString checkedOut = open ? QString() : ordered.addSecs(minutes * 60).toString(u"hh:mm:ss"_s);
            // A braced list is evaluated left to right, so the pick calls inside it draw in the
            // order written; reordering these values changes the data.
            billRows.add({number,
                          date,
                          ordered.toString(u"hh:mm:ss"_s),
                          tableName(table),
                          area,
                          pick(1, 12),
                          u"服务员%1"_s.arg(padded(pick(1, 20), 2)),
                          pick(0, 1) ? u"FRONT1"_s : u"FRONT2"_s,
                          u""_s,
                          checkedOut,
                          open ? QString() : u"收银员%1"_s.arg(pick(1, 3)),
                          QString(date.toString(u"yyyyMMdd"_s) + QString::number(pick(1, 2))),
                          cents(total),
                          open ? QVariant(QMetaType(QMetaType::Double)) : QVariant(discounted ? 0.9 : 1.0),
                          cents(open ? 0 : afterDiscount),
                          cents(roundedOff),
                          cents(voucher),
                          cents(service),
                          cents(paid),
                          onCredit && !settled,
                          !open && !onCredit && kind >= 65 && kind < 85,
                          !open && !onCredit && kind >= 85 && kind < 93,
                          !open && stored,
                          customer,
                          open ? QVariant(QMetaType(QMetaType::Double)) : QVariant(minutes / 1440.0),
                          QString(u"m"_s + number + u'-' + QString::number(b))});
            // Only unsettled credit bills keep a debt row, so 挂帐信息 ends with bills / 20 rows.
            if (onCredit && !settled)
                credit.add({number, customer, date, cents(due)});
        }
        billRows.finish();
        lineRows.finish();
        liveRows.finish();
        credit.finish();
    }
    // An open table's bill is taken by offset from the newest bill: table 1 takes offset 7, the
    // first open bill, and table 8 takes offset 0, the newest, matching the table given to each
    // open bill.
    for (int t = 1; t <= Tables; ++t) {
        const bool open = t <= OpenBills;
        db.exec(
            u"insert into 台位信息 (名称, 座位数, 位置, 状态, 单号, 最低消费, 类型, id) values (?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {tableName(t), 8, areaOf(t), open ? u"占用"_s : u"空闲"_s,
             open ? db.scalar(u"select 单号 from 消费单 order by 单号 desc limit 1 offset ?"_s, {OpenBills - t})
                  : QVariant(u""_s),
             false, u"普通"_s, 0});
    }

    {
        // Expenses of both sources, a few a day.
        Bulk expenses(db, u"支出入帐"_s,
                      {u"入帐编号"_s, u"支出日期"_s, u"支出金额"_s, u"支出说明"_s, u"提款出处"_s, u"提款人"_s,
                       u"提款机号"_s, u"当班收银员"_s});
        // The side tables scale with the bills, never below one row: 1500 expenses on the full
        // set, 150 on the tenth.
        const int count = std::max(1, int(1500 * scale));
        for (int i = 0; i < count; ++i)
            expenses.add({padded(i + 1, 4), FirstDay.addDays(int(qint64(i) * days / count)),
                          cents(qint64(pick(1000, 300000))), u"采购零用"_s, i % 3 ? u"财务提款"_s : u"钱箱提款"_s,
                          u"经手人%1"_s.arg(pick(1, 5)), u"FRONT1"_s, u"收银员%1"_s.arg(pick(1, 3))});
        expenses.finish();
    }
    {
        Bulk topUps(db, u"充值表"_s,
                    {u"会员编号"_s, u"充值日期"_s, u"充值金额"_s, u"奖励金额"_s, u"奖励积分"_s, u"操作员"_s});
        const int count = std::max(1, int(6000 * scale));
        for (int i = 0; i < count; ++i)
            topUps.add({memberNumber(pick(1, Members)), FirstDay.addDays(int(qint64(i) * days / count)),
                        cents(qint64(pick(1, 50)) * 10000), cents(0), 0, Manager});
        topUps.finish();
    }
    {
        Bulk purchases(db, u"物品入库"_s,
                       {u"物品"_s, u"物品类型"_s, u"库房"_s, u"单位"_s, u"数量"_s, u"单价"_s, u"总金额"_s,
                        u"已付金额"_s, u"赊欠金额"_s, u"供货商ID"_s, u"经手人"_s, u"入库日期"_s});
        const int count = std::max(1, int(20000 * scale));
        for (int i = 0; i < count; ++i) {
            const int quantity = pick(1, 100);
            const qint64 price = pick(100, 20000), amount = quantity * price;
            // About one purchase in four is still wholly owed; the others are fully paid.
            const qint64 paid = pick(0, 3) == 0 ? 0 : amount;
            purchases.add({u"货品%1"_s.arg(pick(1, 200)), u"原料"_s, u"一号库"_s, u"公斤"_s, double(quantity),
                           cents(price), cents(amount), cents(paid), cents(amount - paid), pick(1, 20),
                           u"采购%1"_s.arg(pick(1, 4)), FirstDay.addDays(int(qint64(i) * days / count))});
        }
        purchases.finish();
    }
    {
        // Stock consumed: a row per day, goods item and area, as the checkout posts them.
        Bulk consumed(db, u"前台销售"_s,
                      {u"销售日期"_s, u"货品名称"_s, u"所属区域"_s, u"类型"_s, u"销售数量"_s, u"销售单价"_s,
                       u"实收金额"_s, u"当班收银员"_s});
        // One row per day, goods item and area: 60 items × 365 days × 4 areas = 87600 rows on the
        // full set.
        const int goods = std::max(1, int(60 * scale));
        for (int day = 0; day < days; ++day)
            for (int g = 1; g <= goods; ++g)
                for (const QString &area : Areas) {
                    const int quantity = pick(1, 40);
                    const qint64 price = pick(100, 5000);
                    consumed.add({FirstDay.addDays(day), u"货品%1"_s.arg(g), area, u"原料"_s, double(quantity),
                                  cents(price), cents(quantity * price), u"收银员%1"_s.arg(pick(1, 3))});
                }
        consumed.finish();
    }
    {
        // Returns: from bills of every day, each at a moment of its bill's day.
        Bulk returns(db, u"退菜记录"_s, {u"所属单号"_s, u"菜品名称"_s, u"退菜数量"_s, u"退菜时间"_s, u"退菜原因"_s});
        // One return for every five bills, spread evenly over the days.
        const int count = bills / 5;
        std::vector<QVariantList> rows;
        rows.reserve(size_t(count));
        const QString lastNumber = db.scalar(u"select max(单号) from 消费单"_s).toString();
        for (int i = 0; i < count; ++i) {
            const int day = int(qint64(i) * days / count);
            const QDate date = FirstDay.addDays(day);
            const int perDay = std::max(1, bills / days);
            // A counter within the average bills per day names a bill of that day. It is capped at
            // the highest bill number, so it never points past the last bill written.
            QString bill = date.toString(u"yyyyMMdd"_s) + padded(pick(1, perDay), 4);
            if (bill > lastNumber)
                bill = lastNumber;
            const QTime at = QTime(10, 0).addSecs(pick(0, 12 * 3600));
            rows.push_back({bill, dishName(pick(1, Dishes - UnsoldDishes)), 1.0,
                            QString(date.toString(u"yyyy-MM-dd"_s) + u' ' + at.toString(u"hh:mm:ss"_s)),
                            Reasons[pick(0, int(Reasons.size()) - 1)]});
        }
        // Written as they happen: bill by bill.
        std::stable_sort(rows.begin(), rows.end(), [](const QVariantList &a, const QVariantList &b) {
            return a[0].toString() < b[0].toString();
        });
        // The sort is stable, so returns of the same bill keep the order they were drawn in.
        for (const QVariantList &r : rows)
            returns.add(r);
        returns.finish();
    }
    tx.commit();
    // Checked after the commit. Example: the full set must hold 100000 bills, 1000000 lines and
    // 5000 credit rows.
    if (db.scalar(u"select count(*) from 消费单"_s).toInt() != bills
        || db.scalar(u"select count(*) from 消费菜品明细"_s).toInt() != bills * LinesPerBill
        || db.scalar(u"select count(*) from 挂帐信息"_s).toInt() != bills / 20)
        fail(u"the statistics data set of %1 bills was not written whole"_s.arg(bills));
    // Settled as a server in use would be.
    if (db.engine() == Engine::PostgreSQL)
        for (const QString &t : {u"消费单"_s, u"消费菜品明细"_s, u"消费菜品"_s, u"挂帐信息"_s, u"支出入帐"_s,
                                 u"充值表"_s, u"物品入库"_s, u"前台销售"_s, u"退菜记录"_s, u"顾客信息"_s, u"菜品"_s,
                                 u"台位信息"_s, u"管理员设置"_s, u"台位区域设置"_s})
            db.exec(u"VACUUM ANALYZE "_s + t);
}

void writeSettings(const QString &home, const ConnectionParams &params)
{
    // Writes collocate.ini in home/database before openStation makes the AppContext. SQLite gets
    // the ACCESS data object. A server gets MSSQL with its address, user and password, the
    // password passed through Secrets::protect with a key file beside the settings.
    const QString folder = home + u"/database"_s;
    const QString path = folder + u"/collocate.ini"_s;
    TIniIo::createEmpty(path);
    TIniIo ini(path);
    if (params.engine == Engine::SQLite) {
        ini.WriteString(Tavro::Section, Tavro::DataObject, u"ACCESS"_s);
    } else {
        ini.WriteString(Tavro::Section, Tavro::DataObject, u"MSSQL"_s);
        // Without a host, localhost is used, and the port is appended only when positive: host db
        // with port 5433 gives db:5433.
        QString server = params.host.isEmpty() ? u"localhost"_s : params.host;
        if (params.port > 0)
            server += u':' + QString::number(params.port);
        ini.WriteString(Tavro::Section, Tavro::Server, server);
        ini.WriteString(Tavro::Section, Tavro::Uid, params.user);
        ini.WriteString(Tavro::Section, Tavro::Pwd, Secrets::protect(params.password, folder + u"/secret.key"_s));
        ini.WriteBool(Tavro::Section, Tavro::IsNt, false);
    }
    ini.WriteBool(Tavro::Section, Tavro::IsFirstRun, false);
    ini.WriteString(Tavro::Section, Tavro::Virtual, u"0.00"_s);
    ini.WriteString(Tavro::Section, Tavro::Port, u"SINGLE"_s);
    ini.WriteString(Tavro::Section, Tavro::ComputerName, u"经理室"_s);
}

// Any message while the statistics run is a fault, recorded and shown.
class QuietPrompter : public Prompter {
public:
    // Records every message and answers Yes when it is offered, otherwise Ok, so no prompt blocks
    // the run; checkQuiet turns anything recorded into a failure.
    Button ask(const Message &message) override
    {
        messages << message.caption + u": "_s + message.text;
        return (message.buttons & Yes) ? Yes : Ok;
    }
    QStringList messages;
};

// One data set and the manager's workstation on it.
struct Station {
    QString label;
    int bills = 0;
    QuietPrompter prompter;
    // Owns the workstation; db() and pg() dereference it, so they may be called only after
    // openStation has set it.
    std::unique_ptr<AppContext> context;

    Database &db() { return context->ADOConnection1(); }
    bool pg() { return db().engine() == Engine::PostgreSQL; }
    // Messages are never cleared, so once one is recorded every later check on the station fails
    // as well.
    void checkQuiet(const QString &when) const
    {
        if (!prompter.messages.isEmpty())
            fail(u"%1 on %2 showed messages: "_s.arg(when, label) + prompter.messages.join(u" | "_s));
    }
};

std::unique_ptr<Station> openStation(const QString &label, const ConnectionParams &given, const QString &home,
                                     int bills)
{
    // Order: the data are built and the settings written before the AppContext exists, then
    // start-up must end Ready before the manager's session begins.
    auto s = std::make_unique<Station>();
    s->label = label;
    s->bills = bills;
    if (!QDir().mkpath(home + u"/database"_s))
        fail(u"cannot create "_s + home);
    ConnectionParams params = given;
    // The SQLite set lives in food.db in the same database folder the settings are written to.
    if (label == u"sqlite"_s) {
        params.engine = Engine::SQLite;
        params.sqlitePath = home + u"/database/food.db"_s;
    }
    QElapsedTimer timer;
    timer.start();
    {
        Database db;
        db.open(params);
        buildData(db, bills);
    }
    writeSettings(home, params);
    out(u"data statistics %1: %2 bills, %3 kept lines, %4 dishes, %5 credit bills (half settled), %6 returns, %7 "
        u"members, expenses, top-ups, purchases and stock consumed built in %8 s"_s.arg(label)
            .arg(bills)
            .arg(bills * LinesPerBill)
            .arg(Dishes)
            .arg(bills / 10)
            .arg(bills / 5)
            .arg(Members)
            .arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    s->context = std::make_unique<AppContext>(home, s->prompter, Clock::system());
    if (params.engine == Engine::PostgreSQL)
        s->context->services().serverDatabaseName = params.database;
    // Any outcome but Ready stops the run, as the figures need a working session.
    if (runStartup(s->context->services()).outcome != StartupOutcome::Ready)
        fail(u"start-up on %1 did not end ready"_s.arg(label));
    // An empty row means the manager written by buildData was not found.
    const QSqlRecord row = Operators::row(s->db(), Manager);
    if (row.isEmpty())
        fail(u"no manager on "_s + label);
    s->context->beginSession(Manager, row);
    s->checkQuiet(u"the start-up"_s);
    return s;
}

// The bare statements, also noting the texts they ran when asked.
class Bare {
public:
    // Shares the station's connection, so the bare statements read exactly what the workstation
    // reads, one side at a time.
    explicit Bare(Station &s) : m_c(s.db().connection()), m_b(m_c), m_pg(s.pg()) { }

    // Reads run in a read-only repeatable-read snapshot on PostgreSQL and in a deferred
    // transaction on SQLite.
    void beginRead() { m_b.control(m_pg ? u"BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"_s : u"BEGIN DEFERRED"_s); }
    // Writes take a serializable transaction on PostgreSQL and an immediate one on SQLite, which
    // takes the write lock at the start.
    void beginWrite() { m_b.control(m_pg ? u"BEGIN ISOLATION LEVEL SERIALIZABLE"_s : u"BEGIN IMMEDIATE"_s); }
    void commit()
    {
        // The running statement is finished before COMMIT.
        m_b.finish();
        m_b.control(u"COMMIT"_s);
    }
    QSqlQuery &run(const QString &sql, const QVariantList &values = {})
    {
        // Logged simplified, as statementsOf simplifies the workstation's texts, so interleave can
        // compare them.
        if (log)
            *log << sql.simplified();
        return m_b.run(sql, values);
    }
    // Every value of every row read, as a client keeps a result it shows.
    int readAll(const QString &sql, const QVariantList &values = {})
    {
        // Each call replaces m_kept, so kept() holds only the last readAll's rows; the return is
        // that row count.
        QSqlQuery &q = run(sql, values);
        const int columns = q.record().count();
        m_kept.clear();
        while (q.next()) {
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row << q.value(i);
            m_kept.push_back(std::move(row));
        }
        return int(m_kept.size());
    }
    // The rows of a list model: through a scrollable query, as the model runs it, every row fetched
    // (the server's whole result at once; SQLite's driver keeps each row's values as it steps).
    int fetchAll(const QString &sql, const QVariantList &values = {})
    {
        if (log)
            *log << sql.simplified();
        // One prepared scrollable query per SQL text, kept across calls, so repeated runs skip the
        // prepare as a reused model statement would.
        auto it = m_scrollable.find(sql);
        if (it == m_scrollable.end()) {
            QSqlQuery fresh(m_c);
            if (!fresh.prepare(sql))
                fail(fresh.lastError().text() + u" in "_s + sql);
            it = m_scrollable.try_emplace(sql, std::move(fresh)).first;
        }
        QSqlQuery &q = it->second;
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (!q.exec())
            fail(q.lastError().text() + u" in "_s + sql);
        int rows = 0;
        while (q.next())
            ++rows;
        // Finished so the next call of the same text starts on a released result.
        q.finish();
        return rows;
    }
    const std::vector<QVariantList> &kept() const { return m_kept; }
    bool pg() const { return m_pg; }

    // Null except during interleave's untimed comparison run, so timed runs log nothing.
    QStringList *log = nullptr;

private:
    QSqlDatabase m_c;
    BareStatements m_b;
    bool m_pg;
    std::vector<QVariantList> m_kept;
    std::map<QString, QSqlQuery> m_scrollable;
};

// The statements a run of `f` sent, snapshot control left out.
QStringList statementsOf(Database &db, const std::function<void()> &f)
{
    // The observer is set only around f and cleared after. BEGIN and COMMIT are dropped because
    // Bare sends its own through control, which the bare log never records, so both lists hold
    // data statements only.
    QStringList texts;
    db.setStatementObserver([&texts](const QString &sql) {
        const QString t = sql.simplified();
        if (!t.startsWith(u"BEGIN"_s, Qt::CaseInsensitive) && !t.startsWith(u"COMMIT"_s, Qt::CaseInsensitive))
            texts << t;
    });
    f();
    db.setStatementObserver({});
    return texts;
}

struct Timing {
    double ours = std::numeric_limits<double>::max();
    double bare = std::numeric_limits<double>::max();
    qint64 statements = 0;
    QString differs; // a statement ours ran that the bare run did not, or the counts apart
};

// Best of `runs` of each, interleaved (the order swapped every round) so a slow phase of the machine
// touches both alike; a round before warms up. Then one untimed round of each compares the statements.
Timing interleave(Station &s, Bare &bare, int runs, const std::function<void()> &ours,
                  const std::function<void()> &bareRun)
{
    // First one untimed run of each side, the bare one logging its texts and ours observed, to
    // compare the statements. Then runs + 1 timed rounds, round 0 warm-up only.
    Timing t;
    Database &db = s.db();
    QStringList bareTexts;
    bare.log = &bareTexts;
    bareRun();
    bare.log = nullptr;
    const QStringList ourTexts = statementsOf(db, ours);
    // Records the first statement ours sent that the bare run did not; if there is none, a
    // difference in count is recorded instead. Either is only printed as a note by Report.
    for (const QString &text : ourTexts)
        if (!bareTexts.contains(text)) {
            t.differs = text;
            break;
        }
    if (t.differs.isEmpty() && ourTexts.size() != bareTexts.size())
        t.differs = u"%1 statements against %2 bare"_s.arg(ourTexts.size()).arg(bareTexts.size());
    // Even rounds time ours first and odd rounds bare first. With runs = 5 there are six rounds
    // and the best of the last five counts.
    for (int r = 0; r <= runs; ++r) {
        double o = 0, b = 0;
        auto timeOurs = [&] {
            const qint64 before = db.statementCount();
            QElapsedTimer c;
            c.start();
            ours();
            o = double(c.nsecsElapsed()) / 1e6;
            // Overwritten every round, so it holds the statement count of the last run of ours.
            t.statements = db.statementCount() - before;
        };
        auto timeBare = [&] {
            QElapsedTimer c;
            c.start();
            bareRun();
            b = double(c.nsecsElapsed()) / 1e6;
        };
        if (r % 2) {
            timeBare();
            timeOurs();
        } else {
            timeOurs();
            timeBare();
        }
        if (r == 0)
            continue;
        t.ours = std::min(t.ours, o);
        t.bare = std::min(t.bare, b);
    }
    return t;
}

QString periodName(const QDate &from, const QDate &to)
{
    // One day prints as 2023-12-30 and a range as 2023-12-01..2023-12-30.
    return from == to ? from.toString(u"yyyy-MM-dd"_s)
                      : from.toString(u"yyyy-MM-dd"_s) + u".."_s + to.toString(u"yyyy-MM-dd"_s);
}

// ---- Profit -----------------------------------------------------------------------------------

EarningFigures bareProfit(Bare &b, const QString &area, const QDate &from, const QDate &to)
{
    // All seven sums are read in one read snapshot. An area other than all restricts the bills,
    // the credit rows through their bills, and the stock consumed; expenses, purchases and top-ups
    // are never restricted.
    const bool restricted = !ProfitStatistics::isAllAreas(area);
    EarningFigures f;
    b.beginRead();
    {
        // Bound in the order of the marks: three falses for cash (no cheque, credit or card), true
        // for cheque, true for card, then the dates.
        QVariantList v{false, false, false, true, true, from, to};
        QString sql
            = u"select count(*), coalesce(sum(实付金额), 0), "
              u"coalesce(sum(case when 支票结帐 = ? and 是否挂帐 = ? and 是否刷卡 = ? then 实付金额 else 0 end), 0), "
              u"coalesce(sum(case when 支票结帐 = ? then 实付金额 else 0 end), 0), "
              u"coalesce(sum(case when 是否刷卡 = ? then 实付金额 else 0 end), 0) "
              u"from 消费单 where 营业日期 >= ? and 营业日期 <= ?"_s;
        if (restricted) {
            sql += u" and 台位区域 = ?"_s;
            v << area;
        }
        QSqlQuery &q = b.run(sql, v);
        // An aggregate without grouping always returns one row, so the row is read without a
        // check.
        q.next();
        f.BillCount = q.value(0).toLongLong();
        f.Takings = Money::fromVariant(q.value(1));
        f.CashTotal = Money::fromVariant(q.value(2));
        f.ChequeTotal = Money::fromVariant(q.value(3));
        f.CardTotal = Money::fromVariant(q.value(4));
    }
    {
        QVariantList v{from, to};
        if (restricted)
            v << area;
        // Credit rows carry no area, so the restricted form joins each to its bill to filter on
        // the bill's area.
        QSqlQuery &q = b.run(restricted ? u"select count(*), coalesce(sum(c.挂帐金额), 0) from 挂帐信息 c "
                                          u"join 消费单 b on b.单号 = c.消费单号 "
                                          u"where c.挂帐日期 >= ? and c.挂帐日期 <= ? and b.台位区域 = ?"_s
                                        : u"select count(*), coalesce(sum(挂帐金额), 0) from 挂帐信息 "
                                          u"where 挂帐日期 >= ? and 挂帐日期 <= ?"_s,
                             v);
        q.next();
        f.CreditCount = q.value(0).toLongLong();
        f.CreditAmount = Money::fromVariant(q.value(1));
    }
    auto sum = [&](const QString &sql, const QVariantList &v) {
        QSqlQuery &q = b.run(sql, v);
        q.next();
        return Money::fromVariant(q.value(0));
    };
    f.Expenses
        = sum(u"select coalesce(sum(支出金额), 0) from 支出入帐 where 支出日期 >= ? and 支出日期 <= ?"_s, {from, to});
    f.PurchasesPaid
        = sum(u"select coalesce(sum(已付金额), 0) from 物品入库 where 入库日期 >= ? and 入库日期 <= ?"_s, {from, to});
    f.StockConsumed = restricted ? sum(u"select coalesce(sum(实收金额), 0) from 前台销售 where 销售日期 >= ? and "
                                       u"销售日期 <= ? and 所属区域 = ?"_s,
                                       {from, to, area})
                                 : sum(u"select coalesce(sum(实收金额), 0) from 前台销售 where 销售日期 >= ? and "
                                       u"销售日期 <= ?"_s,
                                       {from, to});
    f.TopUps
        = sum(u"select coalesce(sum(充值金额), 0) from 充值表 where 充值日期 >= ? and 充值日期 <= ?"_s, {from, to});
    b.commit();
    f.NetIncome = f.Takings - f.Expenses - f.StockConsumed + f.TopUps;
    return f;
}

// ---- Dish ranking -----------------------------------------------------------------------------

std::pair<int, int> bareRanking(Bare &b, const DishRanking::Query &q)
{
    const bool pg = b.pg();
    // On PostgreSQL the text order is forced to bytewise "C" collation, as SQLite's default binary
    // collation orders, so both engines rank ties alike.
    auto code = [pg](const QString &e) { return pg ? u"("_s + e + u") COLLATE \"C\""_s : e; };
    // DishRanking::All means no filter, kept here as an empty string.
    const QString big = q.filters.bigCategory == DishRanking::All ? QString() : q.filters.bigCategory;
    const QString area = q.filters.area == DishRanking::All ? QString() : q.filters.area;
    const QString bills = u"b.营业日期 >= ? and b.营业日期 <= ?"_s;
    b.beginRead();
    // The lines summed per dish of the bills (of the category's dishes only), then the menu joined.
    QString lines = u"select d.菜品编号 as 编号, sum(d.价格) as 总额, sum(d.数量) as 总数 "
                    u"from 消费菜品明细 d inner join 消费单 b on b.单号 = d.消费单号"_s;
    if (!big.isEmpty())
        lines += u" inner join 菜品 c on c.菜品编号 = d.菜品编号"_s;
    lines += u" where "_s + bills;
    QVariantList v{q.period.from, q.period.to};
    if (!area.isEmpty()) {
        lines += u" and b.台位区域 = ?"_s;
        v << area;
    }
    if (!big.isEmpty()) {
        lines += u" and c.大类 = ?"_s;
        v << big;
    }
    lines += u" group by d.菜品编号"_s;
    // The inner sums per dish number are grouped again on coalesce(编号, ''), which folds a null
    // number into one row. max(编号) keeps the number for the join, and the left join keeps sold
    // lines whose dish is off the menu, with null menu columns.
    const QString dishes = u"select coalesce(y.编号, '') as 编号, max(y.编号) as 菜单编号, sum(y.总额) as 总额, "
                           u"sum(y.总数) as 总数 from ("_s
        + lines + u") y group by coalesce(y.编号, '')"_s;
    const QString sold
        = u"select x.编号, m.菜品编号, m.菜品全名, m.大类, m.小类, m.单价, m.单位, x.总额, x.总数 from ("_s + dishes
        + u") x left join 菜品 m on m.菜品编号 = x.菜单编号 order by x.总数 desc, "_s + code(u"x.编号"_s);
    const int soldRows = b.readAll(sold, v);
    // The menu's dishes under the same categories, less those sold, as the ranking takes them.
    std::set<QString> soldOnMenu;
    // Column 1 is the menu's dish number, null for lines off the menu, and only dishes on the menu
    // are taken off the unsold list.
    for (const QVariantList &row : b.kept())
        if (!row[1].isNull())
            soldOnMenu.insert(row[0].toString());
    // The menu under the big category only; the area never narrows it, so a filtered ranking lists
    // as unsold every dish of the category not sold in that area.
    QString menu = u"select m.菜品编号, m.菜品全名, m.大类, m.小类, m.单价, m.单位 from 菜品 m where 1 = 1"_s;
    QVariantList u;
    if (!big.isEmpty()) {
        menu += u" and m.大类 = ?"_s;
        u << big;
    }
    menu += u" order by "_s + code(u"m.菜品编号"_s);
    b.readAll(menu, u);
    // Example: unfiltered over the year, 300 menu dishes less the 290 sold leave 10 unsold.
    int unsoldRows = 0;
    for (const QVariantList &row : b.kept())
        unsoldRows += soldOnMenu.count(row[0].toString()) ? 0 : 1;
    b.commit();
    return {soldRows, unsoldRows};
}

// ---- Turnover, staff, members -------------------------------------------------------------------

int bareGrouped(Bare &b, const QString &sql, const QVariantList &values)
{
    // One grouped select in its own read snapshot, every value read, returning the row count.
    b.beginRead();
    const int rows = b.readAll(sql, values);
    b.commit();
    return rows;
}

// ---- Figures ----------------------------------------------------------------------------------

class Report {
public:
    explicit Report(QString label) : m_label(std::move(label)) { }
    // Starts true and turns false at the first MISSED verdict, staying false; run returns it.
    bool met = true;

    QString verdict(bool ok)
    {
        met = met && ok;
        return ok ? u"OK"_s : u"MISSED"_s;
    }
    // Prints ours against bare with the goal and verdict, then the statement count of ours. A
    // differing statement is printed as a note and does not count against the verdict.
    void ratio(const QString &figure, const Timing &t, double goal, const QString &what)
    {
        const double r = t.ours / t.bare;
        out(u"%1 %2: %3 vs bare in one snapshot %4 = %5 (goal <= %6x) %7"_s
                .arg(figure, m_label, ms(t.ours), ms(t.bare), ratioText(r))
                .arg(goal, 0, 'f', 1)
                .arg(verdict(r <= goal)));
        out(u"  %1 statements; %2"_s.arg(t.statements).arg(what));
        if (!t.differs.isEmpty())
            out(u"  note: the bare run lacks a statement the statistic ran: "_s + t.differs);
    }

private:
    QString m_label;
};

void timeProfit(Station &s, Bare &bare, int runs, Report &report)
{
    ProfitStatistics profit(s.db());
    struct Case {
        QString name;
        QDate from, to;
    };
    // Three periods ending Today: the day, the month from its first day, and the year from
    // FirstDay; with two areas each, six figures.
    const Case cases[] = {{u"day"_s, Today, Today},
                          {u"month"_s, ProfitStatistics::monthPeriod(Today).from, Today},
                          {u"year"_s, FirstDay, Today}};
    for (const Case &c : cases)
        for (const QString &area : {ProfitStatistics::AllAreas, Areas[1]}) {
            EarningFigures ours, bareFigures;
            const Timing t = interleave(
                s, bare, runs, [&] { ours = profit.earningTotal(area, c.from, c.to); },
                [&] { bareFigures = bareProfit(bare, area, c.from, c.to); });
            // Fails when the sums differ, when no bill is counted, or when no stock consumed is
            // found, since a zero figure would time an empty read.
            if (!(ours == bareFigures) || ours.BillCount == 0 || ours.StockConsumed == Money())
                fail(u"the profit of %1 on %2 differs from its bare statements (%3 bills, %4 bare)"_s
                         .arg(c.name, s.label)
                         .arg(ours.BillCount)
                         .arg(bareFigures.BillCount));
            report.ratio(u"profit EarningTotal %1 %2 area %3"_s.arg(c.name, periodName(c.from, c.to), area), t,
                         StatisticGoal,
                         u"%1 bills, 营业总额 %2, 入帐净额 %3; bare = the seven sums"_s.arg(ours.BillCount)
                             .arg(ours.Takings.format(u"0.00"_s), ours.NetIncome.format(u"0.00"_s)));
        }
    s.checkQuiet(u"the profit"_s);
}

void timeRanking(Station &s, Bare &bare, int runs, Report &report)
{
    DishRanking ranking(s.db());
    const DishRanking::Mode modes[]
        = {DishRanking::Mode::Today, DishRanking::Mode::Week, DishRanking::Mode::Month, DishRanking::Mode::History};
    // Four modes, each unfiltered and filtered by the first big category and the private rooms:
    // eight figures.
    for (const DishRanking::Mode mode : modes)
        for (const bool filtered : {false, true}) {
            DishRanking::Query q;
            q.mode = mode;
            q.period = DishRanking::periodOf(mode, Today, FirstDay, Today);
            q.filters.bigCategory = filtered ? BigCategories[0] : DishRanking::All;
            q.filters.smallCategory = DishRanking::All;
            q.filters.area = filtered ? Areas[1] : DishRanking::All;
            DishRanking::Result ours;
            std::pair<int, int> bareRows;
            const Timing t = interleave(
                s, bare, runs, [&] { ours = ranking.compute(q); }, [&] { bareRows = bareRanking(bare, q); });
            // Both lists must be non-empty and match the bare counts.
            if (int(ours.sold.size()) != bareRows.first || int(ours.unsold.size()) != bareRows.second
                || ours.sold.empty() || ours.unsold.empty())
                fail(u"the ranking %1 on %2: %3 sold and %4 unsold, bare %5 and %6"_s.arg(DishRanking::modeText(mode))
                         .arg(s.label)
                         .arg(ours.sold.size())
                         .arg(ours.unsold.size())
                         .arg(bareRows.first)
                         .arg(bareRows.second));
            report.ratio(
                u"ranking DishRanking::compute %1 %2 %3"_s.arg(
                    DishRanking::modeText(mode), periodName(q.period.from, q.period.to),
                    filtered ? u"大类 %1, area %2"_s.arg(BigCategories[0], Areas[1]) : u"unfiltered"_s),
                t, StatisticGoal,
                u"%1 sold, %2 unsold; bare = the sold statement and the menu, every value read, the sold taken off"_s
                    .arg(ours.sold.size())
                    .arg(ours.unsold.size()));
            // A manager waits for the year's list: on the embedded engine it must come within a second.
            if (mode == DishRanking::Mode::History && !filtered && !s.pg())
                out(u"ranking of the year %1 on %2 bills / %3 lines: %4 (goal <= %5) %6"_s.arg(s.label)
                        .arg(s.bills)
                        .arg(s.bills * LinesPerBill)
                        .arg(ms(t.ours), ms(YearRankingGoalMs))
                        .arg(report.verdict(t.ours <= YearRankingGoalMs)));
        }
    s.checkQuiet(u"the ranking"_s);
}

void timeUsage(Station &s, Bare &bare, int runs, Report &report)
{
    Database &db = s.db();
    // The year and the month to Today; the remaining members of the period are left at their
    // defaults.
    const UsageStatistics::Period year{FirstDay, Today, false, {}, {}};
    const UsageStatistics::Period month{ProfitStatistics::monthPeriod(Today).from, Today, false, {}, {}};
    const QString period = u" and b.营业日期 >= ? and b.营业日期 <= ?"_s;
    for (const auto &[name, p] : {std::pair{u"year"_s, year}, std::pair{u"month"_s, month}}) {
        const QVariantList v{p.from, p.to};
        {
            UsageStatistics::Turnover ours;
            int bareRows = 0;
            const Timing t = interleave(
                s, bare, runs, [&] { ours = UsageStatistics::turnover(db, p); },
                [&] {
                    bareRows = bareGrouped(bare,
                                           u"select b.台位编号, b.台位区域, count(b.单号), sum(b.占用时间), "
                                           u"coalesce(sum(b.实付金额), 0) from 消费单 b where 1 = 1"_s
                                               + period + u" group by b.台位编号, b.台位区域"_s,
                                           v);
                });
            if (int(ours.rows.size()) != bareRows || bareRows == 0)
                fail(u"turnover on %1: %2 rows, %3 bare"_s.arg(s.label).arg(ours.rows.size()).arg(bareRows));
            report.ratio(u"turnover UsageStatistics::turnover %1 %2"_s.arg(name, periodName(p.from, p.to)), t,
                         StatisticGoal, u"%1 tables; bare = the grouped select, every value read"_s.arg(bareRows));
        }
        {
            int oursRows = 0, bareRows = 0;
            const Timing t = interleave(
                s, bare, runs,
                [&] {
                    const auto r = UsageStatistics::staffPerformance(db, p, u"5"_s);
                    // Any other alternative of the result becomes −1, which can never match the
                    // bare count, required to be at least one.
                    oursRows = std::holds_alternative<UsageStatistics::StaffPerformance>(r)
                        ? int(std::get<UsageStatistics::StaffPerformance>(r).rows.size())
                        : -1;
                },
                [&] {
                    bareRows
                        = bareGrouped(bare,
                                      u"select b.开单服务员, count(b.单号), sum(b.实付金额) from 消费单 b where 1 = 1"_s
                                          + period + u" group by b.开单服务员"_s,
                                      v);
                });
            if (oursRows != bareRows || bareRows == 0)
                fail(u"staff on %1: %2 rows, %3 bare"_s.arg(s.label).arg(oursRows).arg(bareRows));
            report.ratio(u"staff UsageStatistics::staffPerformance %1 %2 rate 5"_s.arg(name, periodName(p.from, p.to)),
                         t, StatisticGoal, u"%1 waiters; bare = the grouped select, every value read"_s.arg(bareRows));
        }
        for (const bool ranged : {false, true}) {
            UsageStatistics::MemberFilter f;
            f.period = p;
            if (ranged) {
                f.amountFrom = u"500"_s;
                f.amountTo = u"100000"_s;
                f.countFrom = u"2"_s;
                f.countTo = u"1000"_s;
            }
            int oursRows = 0, bareRows = 0;
            const QString members = u"select c.顾客编号, c.顾客名, c.类型, count(b.单号), coalesce(sum(b.折后金额), 0) "
                                    u"from 消费单 b join 顾客信息 c on c.顾客编号 = b.客户编号 where 1 = 1"_s
                + period + u" group by c.顾客编号, c.顾客名, c.类型"_s;
            const QString sum = u"coalesce(sum(b.折后金额), 0)"_s;
            const QString having = u" having "_s + exactCompare(sum, u">="_s) + u" and "_s + exactCompare(sum, u"<="_s)
                + u" and count(b.单号) >= ? and count(b.单号) <= ?"_s;
            // Bound in the order of the marks: the period, the two amounts for the having sum,
            // then the two counts.
            const QVariantList rangedValues{
                p.from, p.to, exactValue(Money::fromYuan(500)), exactValue(Money::fromYuan(100000)), 2.0, 1000.0};
            const Timing t = interleave(
                s, bare, runs,
                [&] {
                    const auto r = UsageStatistics::memberConsumption(db, f);
                    oursRows = std::holds_alternative<UsageStatistics::MemberConsumption>(r)
                        ? int(std::get<UsageStatistics::MemberConsumption>(r).rows.size())
                        : -1;
                },
                [&] {
                    bareRows
                        = ranged ? bareGrouped(bare, members + having, rangedValues) : bareGrouped(bare, members, v);
                });
            if (oursRows != bareRows || bareRows == 0)
                fail(u"members on %1: %2 rows, %3 bare"_s.arg(s.label).arg(oursRows).arg(bareRows));
            report.ratio(
                u"members UsageStatistics::memberConsumption %1 %2 %3"_s.arg(
                    name, periodName(p.from, p.to), ranged ? u"amount 500-100000, count 2-1000"_s : u"no range"_s),
                t, StatisticGoal, u"%1 members; bare = the grouped select, every value read"_s.arg(bareRows));
        }
    }
    s.checkQuiet(u"the usage statistics"_s);
}

void timeReturns(Station &s, Bare &bare, int runs, Report &report)
{
    Database &db = s.db();
    ReturnedDishes::Search search;
    search.dish = u"鱼"_s;
    search.from = ProfitStatistics::monthPeriod(Today).from;
    search.to = Today;
    const SearchFilter filter = ReturnedDishes::filter(search);
    // The search statement is built as the domain builds it, its values coming from the same
    // filter.
    const QString found = u"select * from "_s + ReturnedDishes::Table + u" where "_s + filter.where() + u" order by "_s
        + ReturnedDishes::searchOrder();
    struct Case {
        QString name;
        QString sql;
        QVariantList values;
    };
    const std::vector<GridColumn> columns = Ttlistdlg::listConfig().columns;
    const Case cases[] = {{u"list"_s, ReturnedDishes::listStatement(), {}},
                          {u"search 菜品名称 contains 鱼, this month"_s, found, filter.values()}};
    for (const Case &c : cases) {
        int oursRows = 0, bareRows = 0;
        const Timing t = interleave(
            s, bare, runs,
            [&] {
                // The model loads inside a read snapshot that ends with the inner scope, before
                // the rows are counted.
                RecordListModel model(columns);
                {
                    ReadSnapshot snapshot(db);
                    model.load(db, c.sql, c.values);
                }
                oursRows = model.rowCount();
            },
            [&] {
                // The bare side counts the rows of the same statement through its scrollable
                // query, in its own read snapshot.
                bare.beginRead();
                bareRows = bare.fetchAll(c.sql, c.values);
                bare.commit();
            });
        if (oursRows != bareRows || bareRows == 0)
            fail(u"returns %1 on %2: %3 rows, %4 bare"_s.arg(c.name, s.label).arg(oursRows).arg(bareRows));
        report.ratio(u"returned dishes %1"_s.arg(c.name), t, StatisticGoal,
                     u"%1 rows; ours = the list window's model loaded with the domain's statement in a read snapshot; "
                     u"bare = the "
                     u"same select through a scrollable query as the model runs it, every row fetched"_s.arg(bareRows));
    }
}

// ---- The bill review ------------------------------------------------------------------------------

struct ReviewFigures {
    Timing list;
    double pageBare = std::numeric_limits<double>::max();
    double turnBare = std::numeric_limits<double>::max(); // the second page with the totals, in one snapshot
    int pages = 0;
};

ReviewFigures timeReview(Station &s, Bare &bare, int runs, const SearchFilter &filter)
{
    Database &db = s.db();
    BillReview::BillList bills(db);
    PageModel page;
    QString label;
    // The review's own list statement, so the bare page reads exactly the rows the pager shows.
    const QString sql = BillReview::listStatement(filter);
    const QString totals
        = u"select count(*), coalesce(sum(人数), 0), coalesce(sum(应付金额), 0), coalesce(sum(折后金额), 0), "
          u"coalesce(sum(实付金额), 0), coalesce(sum(抹零金额), 0), coalesce(sum(代金券), 0), "
          u"coalesce(sum(服务费), 0) from 消费单"_s
        + (filter.isEmpty() ? QString() : u" where "_s + filter.where());
    // Bound as limit then offset after the filter's values: {PageSize, 0} is the first page and
    // {PageSize, PageSize} the second.
    const QString paged = sql + u" limit ? offset ?"_s;
    ReviewFigures f;
    Money barePaid;
    qint64 bareCount = 0;
    int bareRows = 0;
    f.list = interleave(
        s, bare, runs,
        [&] {
            // Anything but Shown means no bills were listed and stops the run.
            if (bills.list(filter, page, label, s.prompter) != RecordPager::Outcome::Shown)
                fail(u"the bill review on %1 showed no bills"_s.arg(s.label));
        },
        [&] {
            bare.beginRead();
            QSqlQuery &t = bare.run(totals, filter.values());
            t.next();
            bareCount = t.value(0).toLongLong();
            barePaid = Money::fromVariant(t.value(4));
            bareRows = bare.readAll(paged, filter.values() + QVariantList{RecordPager::PageSize, 0});
            bare.commit();
        });
    // The paid totals and the first page's rows must match, and the page count must be the bills
    // rounded up to pages: were PageSize 100, 1050 bills would give (1050 + 99) / 100 = 11.
    if (bills.totals().paid != barePaid || int(page.rows().size()) != bareRows
        || bills.pageCount() != int((bareCount + RecordPager::PageSize - 1) / RecordPager::PageSize))
        fail(u"the bill review on %1: 实付 %2 on %3 pages, bare %4 of %5 bills"_s.arg(s.label)
                 .arg(bills.totals().paid.format(u"0.00"_s))
                 .arg(bills.pageCount())
                 .arg(barePaid.format(u"0.00"_s))
                 .arg(bareCount));
    f.pages = bills.pageCount();
    // The second page as a bare client fetches it; the pager's fetch is timed by timeNextPages.
    for (int r = 0; r <= runs; ++r) {
        QElapsedTimer c;
        c.start();
        // The bare second page alone, without the totals, for the by-rows line of run.
        bare.readAll(paged, filter.values() + QVariantList{RecordPager::PageSize, RecordPager::PageSize});
        if (r > 0)
            f.pageBare = std::min(f.pageBare, double(c.nsecsElapsed()) / 1e6);
    }
    // What a page turn reads: the page and, beside it in one snapshot, the totals it is shown with.
    for (int r = 0; r <= runs; ++r) {
        QElapsedTimer c;
        c.start();
        // The bare page turn: the totals and the second page in one snapshot, the base the pager's
        // Next is measured against.
        bare.beginRead();
        QSqlQuery &t = bare.run(totals, filter.values());
        t.next();
        bare.readAll(paged, filter.values() + QVariantList{RecordPager::PageSize, RecordPager::PageSize});
        bare.commit();
        if (r > 0)
            f.turnBare = std::min(f.turnBare, double(c.nsecsElapsed()) / 1e6);
    }
    s.checkQuiet(u"the bill review"_s);
    return f;
}

// The pager's fetch of the second page, the return to the first untimed.
std::pair<double, double> timeNextPages(Station &big, Station &few, int runs, const SearchFilter &filter)
{
    // Each set is listed once untimed, so the pager starts on page one.
    BillReview::BillList bills[2] = {BillReview::BillList(big.db()), BillReview::BillList(few.db())};
    Station *stations[2] = {&big, &few};
    PageModel pages[2];
    QString labels[2];
    double best[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    for (int k = 0; k < 2; ++k)
        bills[k].list(filter, pages[k], labels[k], stations[k]->prompter);
    // The two sets in turns, the order swapped every round, so that a slow spell touches both.
    for (int r = 0; r <= runs; ++r)
        for (int i = 0; i < 2; ++i) {
            // The sets take turns and the first of them alternates every round.
            const int k = (r + i) % 2;
            QElapsedTimer c;
            c.start();
            bills[k].show(RecordPager::Next, pages[k], labels[k], stations[k]->prompter);
            const double t = double(c.nsecsElapsed()) / 1e6;
            // Going back to the first page is untimed, so every timed Next starts from page one.
            bills[k].show(RecordPager::First, pages[k], labels[k], stations[k]->prompter);
            if (r > 0)
                best[k] = std::min(best[k], t);
        }
    return {best[0], best[1]};
}

// The review's first page as the window shows it on listing, before the bills are counted; the sets
// in turns. Also the bare limited select of the first set's first page.
struct FirstPages {
    std::vector<double> best;
    double bare = std::numeric_limits<double>::max();
};

// Each round times showFirst on every set, starting with a different set each time, then the bare
// first page on the full set.
FirstPages timeFirstPages(const std::vector<Station *> &stations, Bare &bare, int runs)
{
    const std::size_t n = stations.size();
    std::vector<BillReview::BillList> bills;
    for (Station *s : stations)
        bills.emplace_back(s->db());
    std::vector<PageModel> pages(n);
    std::vector<QString> labels(n);
    FirstPages f;
    f.best.assign(n, std::numeric_limits<double>::max());
    const QString paged = BillReview::listStatement(SearchFilter()) + u" limit ? offset ?"_s;
    for (int r = 0; r <= runs; ++r) {
        for (std::size_t i = 0; i < n; ++i) {
            // Example with three sets: round 0 goes 0, 1, 2; round 1 goes 1, 2, 0; round 2 goes 2,
            // 0, 1.
            const std::size_t k = (std::size_t(r) + i) % n;
            QElapsedTimer c;
            c.start();
            if (bills[k].showFirst(SearchFilter(), pages[k], labels[k], stations[k]->prompter)
                != RecordPager::Outcome::Shown)
                fail(u"the bill review on %1 showed no first page"_s.arg(stations[k]->label));
            const double t = double(c.nsecsElapsed()) / 1e6;
            if (r > 0)
                f.best[k] = std::min(f.best[k], t);
        }
        QElapsedTimer c;
        c.start();
        // The bare uses the full set's connection, so its time compares with the full set's first
        // page only.
        bare.readAll(paged, {RecordPager::PageSize, 0});
        if (r > 0)
            f.bare = std::min(f.bare, double(c.nsecsElapsed()) / 1e6);
    }
    for (std::size_t k = 0; k < n; ++k) {
        // A set of more than a page shows it before counting; one of a page has nothing left to count.
        const bool onePage = stations[k]->bills <= RecordPager::PageSize;
        // A page must hold min(bills, PageSize) rows, and a set is to be settled after showFirst
        // only when it fits on one page; a larger set must still be uncounted.
        if (pages[k].rowCount() != std::min(stations[k]->bills, RecordPager::PageSize)
            || bills[k].settled() == !onePage)
            fail(u"the first page on %1 of %2 bills is not what the window shows first"_s.arg(stations[k]->label)
                     .arg(stations[k]->bills));
        stations[k]->checkQuiet(u"the first page"_s);
    }
    return f;
}

// A month's bills kept aside, to be put back after each clean-up.
void keepMonth(Database &db)
{
    // Tables left over by an earlier run are dropped first, then copies of the month's bills and
    // of their lines are made.
    for (const QString &t : {u"bench_bills"_s, u"bench_lines"_s})
        if (db.hasTable(t))
            db.exec(u"drop table "_s + t);
    // Literal dates: the server prepares no "create table as" with bound values.
    db.exec(u"create table bench_bills as select * from 消费单 where 营业日期 >= '%1' and 营业日期 <= '%2'"_s.arg(
        CleanFrom.toString(Qt::ISODate), CleanTo.toString(Qt::ISODate)));
    db.exec(
        u"create table bench_lines as select * from 消费菜品明细 where 消费单号 in (select 单号 from bench_bills)"_s);
}

void restoreMonth(Database &db)
{
    // In one transaction, whatever the last round left of the month is deleted and the copies are
    // put back. The month's bills are all closed, so 消费菜品 holds no lines of them and needs no
    // copy.
    Transaction tx(db);
    db.exec(u"delete from 消费菜品明细 where 消费单号 in (select 单号 from bench_bills)"_s);
    db.exec(u"delete from 消费单 where 单号 in (select 单号 from bench_bills)"_s);
    db.exec(u"insert into 消费单 select * from bench_bills"_s);
    db.exec(u"insert into 消费菜品明细 select * from bench_lines"_s);
    tx.commit();
    // Settled again before the next round, as after the build: otherwise the dead rows of each
    // round wake the server's autovacuum in the middle of the one after, and on SQLite the round
    // after pays for copying the restored month out of the log.
    if (db.engine() == Engine::PostgreSQL) {
        for (const QString &t : {u"消费单"_s, u"消费菜品明细"_s, u"消费菜品"_s})
            db.exec(u"VACUUM ANALYZE "_s + t);
    } else {
        // On SQLite the log is checkpointed and truncated, so the restored month is already in the
        // database file.
        db.exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
    }
}

struct CleanUpFigure {
    double ours = std::numeric_limits<double>::max();
    double bare = std::numeric_limits<double>::max();
    int bills = 0, lines = 0;
    qint64 statements = 0;
};

CleanUpFigure timeCleanUp(Station &s, Bare &bare, int runs)
{
    Database &db = s.db();
    keepMonth(db);
    // A bill is deletable when checked out, not marked on credit, without a credit row, and not
    // the bill of an occupied table.
    const QString deletable = u"coalesce(trim(消费单.结帐时间), '') <> '' and 消费单.是否挂帐 = ? "
                              u"and not exists (select 1 from 挂帐信息 where 挂帐信息.消费单号 = 消费单.单号) "
                              u"and not exists (select 1 from 台位信息 where trim(台位信息.单号) = 消费单.单号 "
                              u"and 台位信息.状态 = ?)"_s;
    const QString billsOf = u"消费单.营业日期 >= ? and 消费单.营业日期 <= ? and "_s + deletable;
    const QVariantList values{CleanFrom, CleanTo, false, u"占用"_s};
    auto remaining = [&] {
        return db.scalar(u"select count(*) from 消费单 where 营业日期 >= ? and 营业日期 <= ?"_s, {CleanFrom, CleanTo})
            .toInt();
    };
    // The month's bills before any delete; the count after each run gives how many went.
    const int before = remaining();
    // Lines in the kept copy, printed as the month's lines; not a count of lines deleted.
    const int linesBefore = db.scalar(u"select count(*) from bench_lines"_s).toInt();
    auto bareRun = [&] {
        bare.beginWrite();
        // The bare side checks the manager's delete right first.
        QSqlQuery &right
            = bare.run(u"select "_s + BillReview::DeleteRight + u" from 管理员设置 where 姓名 = ?"_s, {Manager});
        if (!right.next() || !right.value(0).toBool())
            fail(u"bare clean-up: no right"_s);
        // Lines go before the bills because their subquery finds the bills by the same condition;
        // once the bills were deleted, it would match none.
        for (const QString &table : {u"消费菜品明细"_s, u"消费菜品"_s})
            bare.run(u"delete from "_s + table + u" where 消费单号 in (select 消费单.单号 from 消费单 where "_s
                         + billsOf + u")"_s,
                     values);
        bare.run(u"delete from 消费单 where "_s + billsOf, values);
        bare.commit();
    };
    CleanUpFigure f;
    int left = 0;
    // Each round deletes the month and puts it back untimed; ours and bare take turns.
    for (int r = 0; r <= runs; ++r) {
        for (int which = 0; which < 2; ++which) {
            // Round 0 goes ours then bare, round 1 bare then ours, and so on.
            const bool oursNow = (which == 0) == (r % 2 == 0);
            QElapsedTimer c;
            c.start();
            double t = 0;
            if (oursNow) {
                const qint64 statements = db.statementCount();
                // Restarted after the counter is read, so only the clean-up itself is timed.
                c.restart();
                if (const auto refusal = BillReview::cleanUp(db, Manager, CleanFrom, CleanTo))
                    fail(u"the clean-up on %1 was refused: "_s.arg(s.label) + refusal->text);
                t = double(c.nsecsElapsed()) / 1e6;
                f.statements = db.statementCount() - statements;
            } else {
                bareRun();
                t = double(c.nsecsElapsed()) / 1e6;
            }
            // Counted after every run, so `left` holds the last run's count; both sides delete the
            // same bills.
            left = remaining();
            restoreMonth(db);
            // Even in the warm-up round the month is restored before the next run; only its times
            // are dropped.
            if (r == 0)
                continue;
            (oursNow ? f.ours : f.bare) = std::min(oursNow ? f.ours : f.bare, t);
        }
    }
    f.bills = before - left;
    f.lines = linesBefore;
    // The month's unsettled credit bills are never deletable, so some must remain. On the full set
    // about one bill in twenty, roughly 400 of November's ones, stays.
    if (f.bills <= 0 || left <= 0)
        fail(u"the clean-up on %1 deleted %2 of %3 bills"_s.arg(s.label).arg(f.bills).arg(before));
    for (const QString &t : {u"bench_bills"_s, u"bench_lines"_s})
        db.exec(u"drop table "_s + t);
    if (db.engine() == Engine::PostgreSQL)
        for (const QString &t : {u"消费单"_s, u"消费菜品明细"_s})
            db.exec(u"VACUUM ANALYZE "_s + t);
    s.checkQuiet(u"the clean-up"_s);
    return f;
}

// The program's own CPU time. The report of a year of bills takes minutes; on a machine shared with
// other work no best of a few such runs is free of it, while the CPU the program spends is.
double cpuMs()
{
    // Seconds and nanoseconds of the calling thread's CPU clock, in milliseconds.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The best of the runs, and their mean.
struct Time {
    double wall = std::numeric_limits<double>::max();
    double cpu = std::numeric_limits<double>::max();
    double wallSum = 0, cpuSum = 0;
    int runs = 0;
    // Keeps the best wall and CPU times and their sums; the best and the means come from the same
    // runs.
    void keep(double w, double c)
    {
        wall = std::min(wall, w);
        cpu = std::min(cpu, c);
        wallSum += w;
        cpuSum += c;
        ++runs;
    }
    // Divides by the runs kept, so it is called only after at least one keep; the Time it returns
    // has only wall and cpu set.
    Time mean() const
    {
        Time t;
        t.wall = wallSum / runs;
        t.cpu = cpuSum / runs;
        return t;
    }
};

// The review's window over every bill of a set: its report as the window prints it and its export as
// the window writes it.
class Output {
public:
    // Lists every bill in the review window, failing when none is listed, and takes the report
    // form the window prints with.
    explicit Output(Station &s) : m_s(s), m_window(*s.context)
    {
        if (m_window.showBills(SearchFilter()) <= 0)
            fail(u"the bill review window on %1 lists no bills"_s.arg(s.label));
        m_form = m_window.reportForm();
    }

    Time report, exported;
    int rows = 0, pages = 0;

    void timeReport()
    {
        QElapsedTimer c;
        c.start();
        const double cpu = cpuMs();
        {
            // As the preview prints it: every page laid out for the printer and painted.
            QString label;
            // Every listed bill is read for the report, which is printed to a PDF in the temporary
            // folder.
            ReportDocument doc(m_form, m_window.bills().allRows(m_window.page(), label));
            QPrinter printer(QPrinter::HighResolution);
            printer.setPageSize(QPageSize(QPageSize::A4));
            printer.setPageOrientation(m_form.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_dir.filePath(u"bills.pdf"_s));
            pages = doc.print(printer);
            rows = int(doc.rows().size());
        }
        report.keep(double(c.nsecsElapsed()) / 1e6, cpuMs() - cpu);
        // The report must hold every bill of the set.
        if (rows != m_s.bills)
            fail(u"the report on %1 holds %2 of %3 bills"_s.arg(m_s.label).arg(rows).arg(m_s.bills));
        m_s.checkQuiet(u"the report"_s);
    }

    void timeExport()
    {
        QElapsedTimer c;
        c.start();
        const double cpu = cpuMs();
        {
            // As the window's export: the bills' values, a model over them, the workbook.
            QStringList fields = BillReview::listFields();
            // The export's columns are the list's fields without the last one.
            fields.removeLast();
            PageModel all;
            all.reset(fields, m_window.bills().exportRows());
            auto source = XlsxExport::fromModel(all);
            const XlsxExport::Result written
                = XlsxExport::write(m_dir.filePath(u"bills.xlsx"_s), *source, [](int, int) { return true; });
            if (!written.ok || written.rows != m_s.bills)
                fail(u"the export of the bills on %1 failed"_s.arg(m_s.label));
        }
        exported.keep(double(c.nsecsElapsed()) / 1e6, cpuMs() - cpu);
        m_s.checkQuiet(u"the export"_s);
    }

private:
    Station &m_s;
    Ttmtotaldlg m_window;
    ReportForm m_form;
    // Holds the written PDF and workbook, each run writing over the last.
    QTemporaryDir m_dir;
};

// Hands a built Station to callers outside as a BenchWorkstation, owning it so its context lives
// as long as the Lent.
class Lent : public BenchWorkstation {
public:
    explicit Lent(std::unique_ptr<Station> s) : m_s(std::move(s)) { }
    AppContext &context() override { return *m_s->context; }
    QStringList messages() const override { return m_s->prompter.messages; }

private:
    std::unique_ptr<Station> m_s;
};

} // namespace

std::unique_ptr<BenchWorkstation> openWorkstation(const QString &label, const ConnectionParams &params,
                                                  const QString &home, int bills)
{
    return std::make_unique<Lent>(openStation(label, params, home, bills));
}

// The full and tenth sets are opened first and the least only for the first pages. The reads run
// on untouched data before the clean-up changes anything, and the clean-up puts its month back
// before the outputs read every bill.
bool run(const QString &label, const ConnectionParams &full, const ConnectionParams &small,
         const ConnectionParams &smallest, const QString &home, int runs)
{
    const QuietPlatform quiet;
    Report report(label);
    auto flat = [](double r) { return r >= FlatLow && r <= FlatHigh; };

    const auto big = openStation(label, full, home + u"/full"_s, FullBills);
    const auto few = openStation(label, small, home + u"/small"_s, SmallBills);
    // Bound to the full set's connection; the tenth gets its own Bare, fewBare, for its review.
    Bare bare(*big);

    timeProfit(*big, bare, runs, report);
    timeRanking(*big, bare, runs, report);
    timeUsage(*big, bare, runs, report);
    timeReturns(*big, bare, runs, report);

    {
        Bare fewBare(*few);
        const SearchFilter everything;
        BillReview::Criteria credit;
        credit.payment = u"挂帐"_s;
        const SearchFilter byCredit = BillReview::search(credit).filter;
        const ReviewFigures all = timeReview(*big, bare, runs, everything);
        report.ratio(u"bill review BillList::list every bill (%1 pages)"_s.arg(all.pages), all.list, ReviewGoal,
                     u"first page, then the totals with the page count in one statement, in one snapshot; bare = "
                     u"the totals with the count and the limited select, every value of the page read"_s);
        const ReviewFigures found = timeReview(*big, bare, runs, byCredit);
        report.ratio(u"bill review BillList::list search 挂帐 (%1 pages)"_s.arg(found.pages), found.list, ReviewGoal,
                     u"the same statements with the search's condition"_s);
        const ReviewFigures tenth = timeReview(*few, fewBare, runs, everything);
        out(u"bill review BillList::list every bill %1 on %2 bills: %3 vs bare %4 = %5"_s.arg(label)
                .arg(few->bills)
                .arg(ms(tenth.list.ours), ms(tenth.list.bare), ratioText(tenth.list.ours / tenth.list.bare)));
        const auto [nextBig, nextFew] = timeNextPages(*big, *few, runs, everything);
        // The pager's Next on the full set against the bare page with its totals in one snapshot,
        // held to the review's goal.
        const double turn = nextBig / all.turnBare;
        out(u"bill review page fetch BillList::show(Next) %1: %2 on %3 bills vs bare in one snapshot %4 = %5 (goal <= %6x) %7"_s
                .arg(label, ms(nextBig))
                .arg(big->bills)
                .arg(ms(all.turnBare), ratioText(turn))
                .arg(ReviewGoal, 0, 'f', 1)
                .arg(report.verdict(turn <= ReviewGoal)));
        out(u"  a page turn reads its page and, in the same snapshot, the totals and count it is shown with, so that "
            u"the "
            u"footer agrees with the page; bare = the same two statements. By rows: %1 on %2 bills vs %3 on %4 bills = "
            u"%5, "
            u"the totals growing with the bills summed (the bare page alone: %6 vs %7)"_s.arg(ms(nextBig))
                .arg(big->bills)
                .arg(ms(nextFew))
                .arg(few->bills)
                .arg(ratioText(nextBig / nextFew), ms(all.pageBare), ms(tenth.pageBare)));
        // From a thousand bills (ten thousand lines, one page, shown with its totals) to a year of them.
        const auto least = openStation(label, smallest, home + u"/least"_s, LeastBills);
        // The full set comes first, so best[0] is the full set compared in turn with the tenth and
        // the least.
        const FirstPages first = timeFirstPages({big.get(), few.get(), least.get()}, bare, runs);
        for (std::size_t k = 1; k < 3; ++k) {
            const Station &other = k == 1 ? *few : *least;
            // Example: 4.0 ms on the full set against 3.6 ms on a smaller one gives 1.11, within
            // FirstPageFlat.
            const double r = first.best[0] / first.best[k];
            out(u"bill review first page by rows BillList::showFirst %1: %2 on %3 bills (%4 lines) vs %5 on %6 bills "
                u"(%7 "
                u"lines) = %8 (goal <= %9x: no slower on more data) %10"_s.arg(label, ms(first.best[0]))
                    .arg(big->bills)
                    .arg(big->bills * LinesPerBill)
                    .arg(ms(first.best[k]))
                    .arg(other.bills)
                    .arg(other.bills * LinesPerBill)
                    .arg(ratioText(r))
                    .arg(FirstPageFlat, 0, 'f', 2)
                    .arg(report.verdict(r <= FirstPageFlat)));
        }
        const double firstBig = first.best[0];
        out(u"  the page the window shows at once, the totals and page count read after it; against its bare "
            u"limited select on %1 bills: %2 (bare %3)"_s.arg(big->bills)
                .arg(ratioText(firstBig / first.bare), ms(first.bare)));
    }

    {
        // Each round writes and puts back a month: fewer rounds than the reads take.
        const int rounds = std::min(runs, 10);
        // Each round deletes and restores a month, so at most ten rounds run.
        const CleanUpFigure c = timeCleanUp(*big, bare, rounds);
        const double r = c.ours / c.bare;
        out(u"clean-up BillReview::cleanUp %1..%2 %3: %4 bills with their lines deleted in %5 vs bare deletes %6 = %7 "
            u"(goal <= %8x) %9"_s.arg(CleanFrom.toString(u"yyyy-MM-dd"_s), CleanTo.toString(u"yyyy-MM-dd"_s), label)
                .arg(c.bills)
                .arg(ms(c.ours), ms(c.bare), ratioText(r))
                .arg(CleanUpGoal, 0, 'f', 1)
                .arg(report.verdict(r <= CleanUpGoal)));
        out(u"  %1 statements in the command, its transaction included; bare = the right, the three deletes, one "
            u"write transaction; %2 kept lines in the month; best of %3 rounds, the month put back and settled "
            u"after each"_s.arg(c.statements)
                .arg(c.lines)
                .arg(rounds));
    }

    {
        // Both sets' exports taken in turns, the best of each counting. A report of the year takes
        // minutes, so it runs once on the full set, between two runs on the tenth before it and two
        // after: against their mean, a slower or quicker spell of the machine weighs on both.
        const int outputRuns = std::min(runs, 3);
        // Both windows are made before any timing; exports alternate between them and the best of
        // each counts.
        Output b(*big), f(*few);
        for (int r = 0; r < outputRuns; ++r) {
            b.timeExport();
            f.timeExport();
        }
        // Four reports on the tenth around one on the full set: the tenth's figure is the mean of
        // four, the full set's its single run.
        f.timeReport();
        f.timeReport();
        b.timeReport();
        f.timeReport();
        f.timeReport();
        const auto line = [&](const QString &what, const Time &ofBig, const Time &ofFew, const QString &pagesBig,
                              const QString &pagesFew) {
            // CPU per bill compared: 120000 ms over 100000 bills is 1.2 ms, 11000 ms over 10000
            // bills 1.1 ms, giving 1.09, flat.
            const double perRow = (ofBig.cpu / big->bills) / (ofFew.cpu / few->bills);
            out(u"bill review %1 %2: %3 bills%4 in %5 (CPU %6) vs %7 bills%8 in %9 (CPU %10); per row in CPU %11 "
                u"(goal ~1x, linear) %12"_s.arg(what, label)
                    .arg(big->bills)
                    .arg(pagesBig, ms(ofBig.wall), ms(ofBig.cpu))
                    .arg(few->bills)
                    .arg(pagesFew, ms(ofFew.wall), ms(ofFew.cpu), ratioText(perRow), report.verdict(flat(perRow))));
            out(u"  per row in wall time %1"_s.arg(ratioText((ofBig.wall / big->bills) / (ofFew.wall / few->bills))));
        };
        line(u"report"_s, b.report.mean(), f.report.mean(), u" (%1 pages)"_s.arg(b.pages),
             u" (%1 pages, the mean of %2 runs)"_s.arg(f.pages).arg(f.report.runs));
        out(u"  the window's report: every listed bill read in a snapshot, laid out into A4 pages and printed to PDF "
            u"as "
            u"the preview prints it"_s);
        const QString best = u" (best of %1 runs)"_s.arg(outputRuns);
        // Exports are compared by their best runs, unlike the reports' means.
        line(u"export"_s, b.exported, f.exported, best, best);
        out(u"  the window's export: every listed bill's values read in a snapshot, 25 columns written to a workbook"_s);
    }
    return report.met;
}

} // namespace StatisticsBench
