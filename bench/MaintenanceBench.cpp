/*
 * Builds a year of a busy restaurant's data. It then times four maintenance commands, each against
 * a bare counterpart: DatabaseBackup::run, DatabaseRestore::run, DataPurge::purge and
 * SystemInitialisation::initialise. The bare side uses pg_dump, pg_restore and plain statements on
 * PostgreSQL, and SQLite's backup API and plain statements on SQLite. alternate times both sides
 * in turns and keeps the best time after a warm-up round; verdictLine prints the ratio and whether
 * it met its goal. The backup must run before the restore, which reads the copy the backup wrote.
 * Purge and initialisation delete rows, so each of their runs starts from a fresh copy of the data
 * set as built. Any mismatch in row counts throws.
 */
#include "MaintenanceBench.h"

#include "BareStatements.h"
#include "BenchOutput.h"
#include "DataPurge.h"
#include "DatabaseBackup.h"
#include "DatabaseRestore.h"
#include "IniIo.h"
#include "Operators.h"
#include "PostgresTools.h"
#include "SchemaUpgrade.h"
#include "Secrets.h"
#include "ServerDatabaseDrop.h"
#include "SettingsKeys.h"
#include "SystemInitialisation.h"
#include "Transaction.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>

#include <fcntl.h>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;
using namespace BenchOutput;

namespace MaintenanceBench {

namespace {

// With LinesPerBill, a million kept line rows for 100,000 bills.
constexpr int Bills = 100000;
constexpr int LinesPerBill = 10;
constexpr int Dishes = 300;
constexpr int Members = 2000;
constexpr int Employees = 40;
constexpr int Tables = 40;
constexpr int Goods = 60;
constexpr double Goal = 1.5; // each command against its bare counterpart
// The restore against the bare copy alone: its checks and the work beside the copy may add this much.
constexpr double RestoreGoal = 1.3;
// The operator built with every right; the purge and the initialisation run as this name, and the
// shifts are settled by it.
const QString Manager = u"经理"_s;
const QDate FirstDay(2023, 1, 1);
const QDate BackupDay(2024, 1, 2);
// The purge period, November 2023, inside the built year.
const QDate PurgeFrom(2023, 11, 1), PurgeTo(2023, 11, 30);
const QStringList Areas{u"大厅"_s, u"包间"_s, u"雅座"_s, u"外卖"_s};
const QStringList Stores{u"一号库"_s, u"二号库"_s, u"吧台"_s};

// Throws instead of returning, so any failed step ends the whole benchmark; the caller must catch
// std::runtime_error.
[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

// Turns hundredths into Money's units by multiplying by Scale / 100: cents(1800) gives 18 times
// Scale units.
QVariant cents(qint64 c)
{
    return Money::fromUnits(c * (Money::Scale / 100)).toVariant();
}

// Multi-row inserts with bound values, each statement prepared once and reused.
class Bulk {
public:
    // Rows per statement are the value budget divided by the column count. For the nine dish
    // columns that is 100 rows on SQLite; for the 21 bill columns it is 42 on SQLite and 428 on
    // PostgreSQL. std::max keeps at least one row for a very wide table.
    Bulk(Database &db, QString table, QStringList columns)
        : m_c(db.connection()), m_table(std::move(table)), m_columns(std::move(columns)), m_full(m_c)
    {
        // About 900 values a statement on SQLite; ten times that on PostgreSQL, which pays a round trip each.
        m_rows = std::max(1, int((db.engine() == Engine::SQLite ? 900 : 9000) / m_columns.size()));
    }
    // Every row must hold exactly one value per column, since the flush waits for the pending
    // count to equal a full batch exactly.
    void add(const QVariantList &row)
    {
        m_pending += row;
        // The full-size statement is prepared on the first full batch and then reused for every
        // later one.
        if (m_pending.size() == m_rows * m_columns.size()) {
            if (!m_prepared) {
                prepare(m_full, m_rows);
                m_prepared = true;
            }
            run(m_full);
        }
    }
    // Must be called once the rows are added, or the tail that never filled a batch is lost. With
    // 2,000 members of five columns on SQLite, 180 rows a statement, eleven full statements write
    // 1,980 rows and this writes the last 20.
    void finish()
    {
        if (m_pending.isEmpty())
            return;
        // The tail gets a one-off statement sized to its own row count.
        QSqlQuery rest(m_c);
        prepare(rest, int(m_pending.size() / m_columns.size()));
        run(rest);
    }

private:
    // Builds the same placeholder groups as a whole statement of `rows` rows.
    void prepare(QSqlQuery &q, int rows)
    {
        const QString marks = u'(' + QStringList(m_columns.size(), u"?"_s).join(u", "_s) + u')';
        if (!q.prepare(u"insert into "_s + m_table + u" ("_s + m_columns.join(u", "_s) + u") values "_s
                       + QStringList(rows, marks).join(u", "_s)))
            fail(u"prepare failed on "_s + m_table + u": "_s + q.lastError().text());
    }
    void run(QSqlQuery &q)
    {
        // Binds by position, so the i-th pending value meets the i-th ? mark.
        for (int i = 0; i < m_pending.size(); ++i)
            q.bindValue(i, m_pending.at(i));
        if (!q.exec())
            fail(u"insert failed on "_s + m_table + u": "_s + q.lastError().text());
        // Cleared only after a successful exec; a failure throws first.
        m_pending.clear();
    }

    QSqlDatabase m_c;
    QString m_table;
    QStringList m_columns;
    int m_rows = 1;
    // The reused full-batch statement, prepared lazily on its first use.
    QSqlQuery m_full;
    bool m_prepared = false;
    QVariantList m_pending;
};

// The tables the figures check after each run, with the rows they hold.
const QStringList CheckedTables{u"消费单"_s,   u"消费菜品明细"_s, u"消费菜品"_s, u"挂帐信息"_s, u"交班表"_s,
                                u"前台结款"_s, u"预定台位"_s,     u"物品入库"_s, u"调拨表"_s,   u"前台销售"_s,
                                u"支出入帐"_s, u"考勤表"_s,       u"菜品"_s,     u"顾客信息"_s, u"员工信息"_s,
                                u"台位信息"_s, u"管理员设置"_s};

// Counts come in CheckedTables order, and lists compare by position, so the order must stay fixed:
// index 0 is always 消费单.
QList<int> rowCounts(Database &db)
{
    QList<int> counts;
    for (const QString &t : CheckedTables)
        counts << db.scalar(u"select count(*) from "_s + t).toInt();
    return counts;
}

// Pairs each count with the table at the same index, for the failure texts and the data line.
QString countsText(const QList<int> &counts)
{
    QStringList parts;
    for (qsizetype i = 0; i < counts.size(); ++i)
        parts << CheckedTables[i] + u' ' + QString::number(counts[i]);
    return parts.join(u", "_s);
}

// A year of a busy restaurant as checkout, credit, the shifts, the back office and the clock leave it:
// bills with their kept lines, one in ten on credit (half settled since), two workstations' shifts
// with their settlements, expenses, purchases, transfers, the stock consumed per day, goods and
// area, reservations and the staff's attendance. Every table is free; the last two shifts are open.
void buildData(Database &db)
{
    // Creates the schema first; every insert below writes into its tables.
    SchemaUpgrade::createNew(db);
    // A fixed seed, so every run and engine gets the same year.
    std::mt19937 random(20240301u);
    auto pick = [&random](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    const int days = 365;
    // The whole year goes in one transaction, committed once after the last Bulk has finished.
    Transaction tx(db);
    {
        // The operator row gets every right column set true, with a hashed password, so that the
        // commands' right checks pass.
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
    // Every table starts free with no bill on it, so the initialisation's check for tables in use
    // finds none.
    for (int t = 1; t <= Tables; ++t)
        db.exec(
            u"insert into 台位信息 (名称, 座位数, 位置, 状态, 单号, 最低消费, 类型, id) values (?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {QString(u"A"_s + padded(t, 2)), 8, Areas[t % Areas.size()], u"空闲"_s, u""_s, false, u"普通"_s, 0});
    {
        Bulk dishes(db, u"菜品"_s,
                    {u"菜品编号"_s, u"菜品全名"_s, u"菜品简称"_s, u"单价"_s, u"单位"_s, u"大类"_s, u"成本"_s,
                     u"不打折"_s, u"套餐"_s});
        // Prices run (18 + (d % 50) * 2) whole units: dish 1 costs 20, dish 49 costs 116 and dish
        // 50 costs 18 again. Each cost is 40 hundredths per unit, 40% of the price.
        for (int d = 1; d <= Dishes; ++d)
            dishes.add({padded(d, 4), u"菜品%1"_s.arg(d), QString(u"C"_s + QString::number(d)),
                        cents((18 + (d % 50) * 2) * 100), u"份"_s, u"热菜"_s, cents((18 + (d % 50) * 2) * 40), false,
                        false});
        dishes.finish();
        Bulk members(db, u"顾客信息"_s, {u"顾客编号"_s, u"顾客名"_s, u"类型"_s, u"积分"_s, u"储蓄金额"_s});
        for (int m = 1; m <= Members; ++m)
            members.add({padded(m, 5), u"会员%1"_s.arg(m), u"普通会员"_s, 0, cents(qint64(pick(0, 500000)))});
        members.finish();
        Bulk staff(db, u"员工信息"_s, {u"编号"_s, u"姓名"_s, u"性别"_s, u"类型"_s});
        for (int e = 1; e <= Employees; ++e)
            staff.add({padded(e, 3), u"员工%1"_s.arg(e), e % 2 ? u"男"_s : u"女"_s, u"服务员"_s});
        staff.finish();
    }
    {
        Bulk billRows(db, u"消费单"_s,
                      {u"单号"_s,       u"营业日期"_s, u"点菜时间"_s, u"台位编号"_s, u"台位区域"_s, u"人数"_s,
                       u"开单服务员"_s, u"开单机器"_s, u"结帐时间"_s, u"收银员"_s,   u"当班编号"_s, u"应付金额"_s,
                       u"折扣"_s,       u"折后金额"_s, u"抹零金额"_s, u"实付金额"_s, u"是否挂帐"_s, u"是否刷卡"_s,
                       u"客户编号"_s,   u"占用时间"_s, u"开单标识"_s});
        Bulk lineRows(db, u"消费菜品明细"_s, {u"消费单号"_s, u"菜品编号"_s, u"数量"_s, u"价格"_s});
        Bulk credit(db, u"挂帐信息"_s, {u"消费单号"_s, u"顾客编号"_s, u"挂帐日期"_s, u"挂帐金额"_s});
        int lastDay = -1, counter = 0;
        for (int b = 0; b < Bills; ++b) {
            // Bills are spread over the 365 days; the counter restarts at 1 on each new day.
            const int day = int(qint64(b) * days / Bills);
            counter = day == lastDay ? counter + 1 : 1;
            lastDay = day;
            const QDate date = FirstDay.addDays(day);
            // The date plus a four-digit counter, which holds the roughly 274 bills of a day.
            const QString number = date.toString(u"yyyyMMdd"_s) + padded(counter, 4);
            qint64 total = 0;
            for (int l = 0; l < LinesPerBill; ++l) {
                const int dish = pick(1, Dishes);
                const int quantity = pick(1, 3);
                // The same price formula as the dishes', so each line's amount matches its dish's
                // price times the quantity.
                const qint64 amount = quantity * (18 + (dish % 50) * 2) * 100;
                total += amount;
                lineRows.add({number, padded(dish, 4), double(quantity), cents(amount)});
            }
            // Every tenth bill is on credit, and half of those are settled: bill 0 is on credit
            // and settled, bill 10 on credit and open. That gives 10,000 credit bills, 5,000 of
            // them still open.
            const bool onCredit = b % 10 == 0;
            const bool settled = onCredit && (b / 10) % 2 == 0;
            const QString customer = onCredit ? padded(pick(1, Members), 5) : QString();
            // Only paid bills drop the amount below a multiple of 5 whole units: a total of 12,340
            // hundredths leaves 340 rounded off and 12,000 paid.
            const qint64 rounding = onCredit ? 0 : total % 500;
            const QTime ordered = QTime(10, 0).addSecs(pick(0, 11 * 3600));
            const int minutes = pick(30, 150);
            // An open credit bill shows nothing paid. One in five paid bills goes by card. The
            // occupied time is the minutes as a fraction of a day, so 90 minutes give 0.0625.
            billRows.add({number,
                          date,
                          ordered.toString(u"hh:mm:ss"_s),
                          QString(u"A"_s + padded(pick(1, Tables), 2)),
                          Areas[pick(0, 3)],
                          pick(1, 12),
                          u"服务员%1"_s.arg(pick(1, 20)),
                          u"FRONT1"_s,
                          ordered.addSecs(minutes * 60).toString(u"hh:mm:ss"_s),
                          u"收银员%1"_s.arg(pick(1, 3)),
                          QString(date.toString(u"yyyyMMdd"_s) + QString::number(pick(1, 2))),
                          cents(total),
                          1.0,
                          cents(total),
                          cents(rounding),
                          cents(onCredit && !settled ? 0 : total - rounding),
                          onCredit && !settled,
                          !onCredit && pick(0, 4) == 0,
                          customer,
                          minutes / 1440.0,
                          QString(u"m"_s + number)});
            // Only open credit bills get a credit row.
            if (onCredit && !settled)
                credit.add({number, customer, date, cents(total)});
        }
        billRows.finish();
        lineRows.finish();
        credit.finish();
    }
    {
        // Two workstations, two shifts a day each, every one settled but the last two, still open.
        Bulk shifts(db, u"交班表"_s,
                    {u"编号"_s, u"收银员"_s, u"客户机编号"_s, u"当班日期"_s, u"当班时间"_s, u"当班时钱箱初始金额"_s,
                     u"提款金额"_s, u"是否交班"_s, u"交班时间"_s, u"当班营利额"_s, u"开单数"_s, u"交班时钱箱余额"_s,
                     u"是否结款"_s, u"结款人"_s, u"结款日期"_s, u"结款时间"_s});
        Bulk settlements(db, u"前台结款"_s,
                         {u"序号"_s, u"当班收款机"_s, u"结款日期"_s, u"结款时间"_s, u"结款时当班收银员"_s,
                          u"结款金额"_s, u"结款人"_s, u"当班与交班编号"_s});
        // n numbers the shifts 1 to 1,460. The last two, station 2's halves on the last day, stay
        // open.
        int n = 0;
        const int all = days * 2 * 2;
        for (int day = 0; day < days; ++day)
            for (int station = 1; station <= 2; ++station)
                for (int half = 0; half < 2; ++half) {
                    ++n;
                    const QDate date = FirstDay.addDays(day);
                    const bool open = n > all - 2;
                    const QString number
                        = date.toString(u"yyyyMMdd"_s) + QString::number(station) + QString::number(half);
                    // Takings between 1,000 and 20,000 whole units; the till's closing balance is
                    // the opening 500 plus them.
                    const qint64 takings = pick(100000, 2000000);
                    const QString cashier = u"收银员%1"_s.arg(pick(1, 3));
                    shifts.add({number, cashier, u"FRONT%1"_s.arg(station), date, half ? u"16:00:00"_s : u"09:00:00"_s,
                                cents(50000), cents(0), !open,
                                open ? QString() : QString(half ? u"23:00:00"_s : u"16:00:00"_s), cents(takings),
                                pick(20, 200), cents(50000 + takings), !open, open ? QString() : Manager,
                                open ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(date),
                                open ? QString() : QString(half ? u"23:10:00"_s : u"16:10:00"_s)});
                    // Only handed-over shifts get a settlement row, numbered by n.
                    if (!open)
                        settlements.add({padded(n, 6), u"FRONT%1"_s.arg(station), date,
                                         half ? u"23:10:00"_s : u"16:10:00"_s, cashier, cents(takings), Manager,
                                         number});
                }
        shifts.finish();
        settlements.finish();
    }
    {
        Bulk expenses(db, u"支出入帐"_s,
                      {u"入帐编号"_s, u"支出日期"_s, u"支出金额"_s, u"支出说明"_s, u"提款出处"_s, u"提款人"_s,
                       u"提款机号"_s, u"当班收银员"_s});
        // 1,500 expenses over the year; i % 3 == 0 takes the money from the till, the others from
        // finance.
        for (int i = 0; i < 1500; ++i)
            expenses.add({padded(i + 1, 5), FirstDay.addDays(i * days / 1500), cents(qint64(pick(1000, 300000))),
                          u"采购零用"_s, i % 3 ? u"财务提款"_s : u"钱箱提款"_s, u"经手人%1"_s.arg(pick(1, 5)),
                          u"FRONT1"_s, u"收银员%1"_s.arg(pick(1, 3))});
        expenses.finish();
    }
    {
        Bulk purchases(db, u"物品入库"_s,
                       {u"物品"_s, u"物品类型"_s, u"库房"_s, u"单位"_s, u"数量"_s, u"单价"_s, u"总金额"_s,
                        u"已付金额"_s, u"赊欠金额"_s, u"供货商ID"_s, u"经手人"_s, u"入库日期"_s});
        // 20,000 purchases, each fully paid, so nothing stays owing.
        for (int i = 0; i < 20000; ++i) {
            const int quantity = pick(1, 100);
            const qint64 price = pick(100, 20000), amount = quantity * price;
            purchases.add({u"货品%1"_s.arg(pick(1, Goods)), u"原料"_s, Stores[pick(0, 2)], u"公斤"_s, double(quantity),
                           cents(price), cents(amount), cents(amount), cents(0), pick(1, 20),
                           u"采购%1"_s.arg(pick(1, 4)), FirstDay.addDays(i * days / 20000)});
        }
        purchases.finish();
        Bulk transfers(db, u"调拨表"_s,
                       {u"货名"_s, u"货品类型"_s, u"存货库房"_s, u"调入库房"_s, u"存货单位"_s, u"存货数量"_s,
                        u"进货单价"_s, u"总价值"_s, u"入库时间"_s});
        for (int i = 0; i < 5000; ++i) {
            const int quantity = pick(1, 20);
            const qint64 price = pick(100, 20000);
            // Each transfer leaves the first store for one of the other two.
            transfers.add({u"货品%1"_s.arg(pick(1, Goods)), u"原料"_s, Stores[0], Stores[pick(1, 2)], u"公斤"_s,
                           double(quantity), cents(price), cents(quantity * price), FirstDay.addDays(i * days / 5000)});
        }
        transfers.finish();
        // Stock consumed: a row per day, goods item and area, as the checkout posts them.
        Bulk consumed(db, u"前台销售"_s,
                      {u"销售日期"_s, u"货品名称"_s, u"所属区域"_s, u"类型"_s, u"销售数量"_s, u"销售单价"_s,
                       u"实收金额"_s, u"当班收银员"_s});
        // 365 days times 60 goods times 4 areas make 87,600 rows.
        for (int day = 0; day < days; ++day)
            for (int g = 1; g <= Goods; ++g)
                for (const QString &area : Areas) {
                    const int quantity = pick(1, 40);
                    const qint64 price = pick(100, 5000);
                    consumed.add({FirstDay.addDays(day), u"货品%1"_s.arg(g), area, u"原料"_s, double(quantity),
                                  cents(price), cents(quantity * price), u"收银员%1"_s.arg(pick(1, 3))});
                }
        consumed.finish();
    }
    {
        // A third of the reservations cancelled.
        Bulk reservations(
            db, u"预定台位"_s,
            {u"台位编号"_s, u"顾客编号"_s, u"预定日期"_s, u"定用日期"_s, u"定用时间"_s, u"是否过期"_s, u"是否撤消"_s});
        // 3,000 reservations, all past their date; i % 3 == 0 cancels 1,000 of them.
        for (int i = 0; i < 3000; ++i) {
            const QDate made = FirstDay.addDays(i * days / 3000);
            reservations.add({QString(u"A"_s + padded(pick(1, Tables), 2)), padded(pick(1, Members), 5), made,
                              made.addDays(pick(0, 7)), u"18:00:00"_s, true, i % 3 == 0});
        }
        reservations.finish();
        Bulk attendance(db, u"考勤表"_s,
                        {u"员工编号"_s, u"姓名"_s, u"性别"_s, u"当班日期"_s, u"班次"_s, u"上班时间"_s, u"下班时间"_s,
                         u"正常"_s, u"迟到"_s, u"早退"_s, u"旷工"_s, u"请假"_s});
        // 365 days times 40 staff make 14,600 rows. Odd employees work the early shift from 09:00
        // to 15:00, even ones the late shift from 15:00 to 22:00.
        for (int day = 0; day < days; ++day)
            for (int e = 1; e <= Employees; ++e) {
                const int kind = pick(0, 19); // 0-15 normal, 16 late, 17 early, 18 absent, 19 on leave
                attendance.add({padded(e, 3), u"员工%1"_s.arg(e), e % 2 ? u"男"_s : u"女"_s, FirstDay.addDays(day),
                                e % 2 ? u"早班"_s : u"晚班"_s, e % 2 ? u"09:00:00"_s : u"15:00:00"_s,
                                e % 2 ? u"15:00:00"_s : u"22:00:00"_s, kind < 16, kind == 16, kind == 17, kind == 18,
                                kind == 19});
            }
        attendance.finish();
    }
    // Committed before the checks and before VACUUM, which PostgreSQL refuses inside a transaction
    // block.
    tx.commit();
    // Checks that the two largest tables hold exactly what was added, so a lost Bulk tail shows up
    // here.
    if (db.scalar(u"select count(*) from 消费单"_s).toInt() != Bills
        || db.scalar(u"select count(*) from 消费菜品明细"_s).toInt() != Bills * LinesPerBill)
        fail(u"the maintenance data set was not written whole"_s);
    // Settled as a server in use would be.
    if (db.engine() == Engine::PostgreSQL)
        for (const QString &t : CheckedTables)
            db.exec(u"VACUUM ANALYZE "_s + t);
}

// Writes collocate.ini under home/database. On SQLite it names only the data object. On a server
// it writes host:port (localhost when no host is given, and the port only when positive), the
// user, and the password protected with a key file in the same folder.
void writeSettings(const QString &home, const ConnectionParams &params)
{
    const QString folder = home + u"/database"_s;
    const QString path = folder + u"/collocate.ini"_s;
    TIniIo::createEmpty(path);
    TIniIo ini(path);
    if (params.engine == Engine::SQLite) {
        ini.WriteString(Tavro::Section, Tavro::DataObject, u"ACCESS"_s);
    } else {
        ini.WriteString(Tavro::Section, Tavro::DataObject, u"MSSQL"_s);
        QString server = params.host.isEmpty() ? u"localhost"_s : params.host;
        if (params.port > 0)
            server += u':' + QString::number(params.port);
        ini.WriteString(Tavro::Section, Tavro::Server, server);
        ini.WriteString(Tavro::Section, Tavro::Uid, params.user);
        ini.WriteString(Tavro::Section, Tavro::Pwd, Secrets::protect(params.password, folder + u"/secret.key"_s));
        ini.WriteBool(Tavro::Section, Tavro::IsNt, false);
    }
    ini.WriteBool(Tavro::Section, Tavro::IsFirstRun, false);
    ini.WriteString(Tavro::Section, Tavro::ComputerName, u"经理室"_s);
}

// Statements on the server's maintenance database: the copies of the data set and their drops.
class Server {
public:
    // Connects to the maintenance database "postgres", so the figure's databases can be copied,
    // created and dropped without this connection being on any of them.
    explicit Server(const ConnectionParams &database)
    {
        ConnectionParams p = database;
        p.database = u"postgres"_s;
        m_db.open(p);
    }
    void drop(const QString &name) { ServerDatabaseDrop::drop(m_db, name); }
    // A file-level copy, as fast as the server makes one.
    void copy(const QString &from, const QString &to)
    {
        // Dropping the target first lets the same copy repeat for each run.
        drop(to);
        // PostgreSQL copies a template only when no other session is connected to `from`, so
        // callers must close their connections to it first.
        m_db.exec(u"CREATE DATABASE "_s + to + u" TEMPLATE "_s + from + u" STRATEGY FILE_COPY"_s);
    }
    void create(const QString &name)
    {
        // An empty UTF8 database from template0, the empty target that pg_restore fills.
        m_db.exec(u"CREATE DATABASE "_s + name + u" ENCODING 'UTF8' TEMPLATE template0"_s);
    }

private:
    Database m_db;
};

// Removes the database file with its -wal, -shm and -journal side files, so a fresh copy never
// meets stale side files.
void removeSqlite(const QString &path)
{
    for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s, u"-journal"_s})
        QFile::remove(path + suffix);
}

// A client program run to its end; any exit but 0 ends the benchmark.
void runProgram(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    // Forwarded errors reach this process's stderr, so a failing client's message is seen.
    QProcess p;
    p.setProcessEnvironment(environment);
    p.setProgram(program);
    p.setArguments(arguments);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The session's password is an anonymous file closed on exec: the client must keep it open.
    int passFd = -1;
    // "/dev/fd/" is eight characters, so "/dev/fd/7" gives descriptor 7; any other PGPASSFILE
    // leaves passFd at -1.
    if (const QString passFile = environment.value(u"PGPASSFILE"_s); passFile.startsWith(u"/dev/fd/"_s))
        passFd = passFile.mid(8).toInt();
    // Runs in the child between fork and exec, clearing FD_CLOEXEC so that the descriptor survives
    // the exec.
    p.setChildProcessModifier([passFd] {
        if (passFd >= 0)
            ::fcntl(passFd, F_SETFD, ::fcntl(passFd, F_GETFD) & ~FD_CLOEXEC);
    });
    p.start();
    // No time limit; a crash or any exit code but 0 throws.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        fail(u"%1 failed (%2)"_s.arg(program).arg(p.exitCode()));
}

// OK, DONE and ROW count as success. The message comes from the connection when there is one, else
// from the code alone.
void sqliteCheck(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(u"bare %1: %2"_s.arg(QString::fromUtf8(what),
                                  QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))));
}

// SQLite's online backup run bare, as the sqlite3 shell's .backup runs it: the whole database in one step.
void bareSqliteCopy(sqlite3 *source, const QString &target)
{
    sqlite3 *to = nullptr;
    sqliteCheck(sqlite3_open_v2(QFile::encodeName(target).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                nullptr),
                to, "open target");
    // Waits up to five seconds for a lock instead of failing at once.
    sqlite3_busy_timeout(to, 5000);
    // On failure the error is recorded on the destination connection, so the check reads `to`.
    sqlite3_backup *b = sqlite3_backup_init(to, "main", source, "main");
    if (!b)
        sqliteCheck(sqlite3_errcode(to), to, "backup init");
    // -1 copies every page in one step. finish is called before checking, so the backup object is
    // released even on failure.
    const int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        fail(u"bare backup step: "_s + QString::fromUtf8(sqlite3_errstr(rc)));
    sqliteCheck(sqlite3_close(to), nullptr, "close target");
}

void bareSqliteBackup(const QString &live, const QString &target)
{
    // Removes the old target, so the backup always writes a new file.
    QFile::remove(target);
    sqlite3 *from = nullptr;
    sqliteCheck(sqlite3_open_v2(QFile::encodeName(live).constData(), &from, SQLITE_OPEN_READONLY, nullptr), from,
                "open source");
    bareSqliteCopy(from, target);
    sqlite3_close(from);
}

// The bare copy of a restore: the backup API from the file into the live database in one step, unchecked.
void bareSqliteRestore(const QString &file, const QString &live)
{
    sqlite3 *from = nullptr;
    // mode=ro with immutable=1 opens the backup read-only without locking. The fully encoded URL
    // keeps any special characters of the path intact.
    const QString uri = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + u"?mode=ro&immutable=1"_s;
    sqliteCheck(sqlite3_open_v2(uri.toUtf8().constData(), &from, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr), from,
                "open backup");
    sqlite3 *to = nullptr;
    sqliteCheck(sqlite3_open_v2(QFile::encodeName(live).constData(), &to, SQLITE_OPEN_READWRITE, nullptr), to,
                "open live");
    sqlite3_busy_timeout(to, 5000);
    sqlite3_backup *b = sqlite3_backup_init(to, "main", from, "main");
    if (!b)
        sqliteCheck(sqlite3_errcode(to), to, "restore init");
    const int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        fail(u"bare restore step: "_s + QString::fromUtf8(sqlite3_errstr(rc)));
    // The live database now holds the backup's pages.
    sqlite3_close(to);
    sqlite3_close(from);
}

// Both times start at the largest double, so the first timed round replaces them through std::min.
struct Figure {
    double ours = std::numeric_limits<double>::max();
    double bare = std::numeric_limits<double>::max();
    qint64 statements = 0;
    double ratio() const { return ours / bare; }
};

// Best of `runs` rounds, ours and bare taking turns at going first; a round before warms up.
// `prepare` runs untimed before each of them, `after` untimed after.
Figure alternate(int runs, const std::function<void()> &prepare, const std::function<void()> &ours,
                 const std::function<void()> &bare, const std::function<void(bool ours)> &after)
{
    // Round 0 warms up and is not kept. In even rounds ours goes first, in odd rounds bare: with
    // runs = 3, round 1 starts with bare, round 2 with ours and round 3 with bare. `prepare` and
    // `after` run outside the clock for each side.
    Figure f;
    for (int r = 0; r <= runs; ++r)
        for (int which = 0; which < 2; ++which) {
            const bool oursNow = (which == 0) == (r % 2 == 0);
            prepare();
            QElapsedTimer c;
            c.start();
            (oursNow ? ours : bare)();
            const double t = double(c.nsecsElapsed()) / 1e6;
            after(oursNow);
            if (r > 0)
                (oursNow ? f.ours : f.bare) = std::min(oursNow ? f.ours : f.bare, t);
        }
    return f;
}

// Prints the figure's line and returns whether ours/bare stayed at or below `goal`.
bool verdictLine(const QString &figure, const QString &label, const QString &what, const Figure &f, const QString &bare,
                 double goal = Goal)
{
    const bool met = f.ratio() <= goal;
    out(u"%1 %2: %3 in %4 vs bare %5 %6 = %7 (goal <= %8x) %9"_s
            .arg(figure, label, what, ms(f.ours), bare, ms(f.bare), ratioText(f.ratio()))
            .arg(goal, 0, 'f', 1)
            .arg(met ? u"OK"_s : u"MISSED"_s));
    return met;
}

// Bytes over 1,048,576 with one decimal: 5,767,168 bytes show as "5.5 MB".
QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1) + u" MB"_s;
}

} // namespace

bool run(const QString &label, const ConnectionParams &database, const QString &home, int runs)
{
    // Only the label "postgres" takes the server paths: Server, pg_dump, pg_restore and the
    // template copies.
    const bool pg = label == u"postgres"_s;
    const ConnectionParams params = figureDatabase(label, database, home + u"/database"_s, u"food.db"_s);
    // The settings must exist before the commands read them through `settings`.
    writeSettings(home, params);
    TIniIo settings(home + u"/database/collocate.ini"_s);
    QDir().mkpath(home + u"/backup"_s);
    std::unique_ptr<Server> server = pg ? std::make_unique<Server>(params) : nullptr;
    // Three server databases named from the figure's one: the data set as built, the copy each
    // purge and initialisation run works on, and the bare restore's target.
    const QString pristineName = params.database + u"_pristine"_s, runName = params.database + u"_run"_s,
                  bareName = params.database + u"_bare"_s;
    // Their SQLite counterparts, files beside the settings folder.
    const QString pristineFile = home + u"/pristine.db"_s, runFile = home + u"/run.db"_s;
    // Drops the three databases when run leaves, also when it throws. A failing drop is swallowed
    // so that the others still go. Declared after `server`, so it is destroyed first, while the
    // Server still exists.
    struct Dropped {
        Server *server;
        QStringList names;
        ~Dropped()
        {
            if (server)
                for (const QString &n : names)
                    try {
                        server->drop(n);
                    } catch (const DbError &) {
                    }
        }
    } dropped{server.get(), {pristineName, runName, bareName}};

    QList<int> full;
    {
        QElapsedTimer timer;
        timer.start();
        Database db;
        db.open(params);
        buildData(db);
        full = rowCounts(db);
        out(u"data maintenance %1: %2 built in %3 s"_s.arg(label, countsText(full))
                .arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    }
    // The data set as built, copied afresh for each purge and initialisation.
    if (pg) {
        server->copy(params.database, pristineName);
    } else {
        // Old side files go first, so the copy is not paired with a stale journal.
        removeSqlite(pristineFile);
        if (!QFile::copy(params.sqlitePath, pristineFile))
            fail(u"cannot copy "_s + params.sqlitePath);
    }
    bool met = true;
    Database db;
    db.open(params);

    // ---- Backup ----
    const QString copy = home + u"/backup/"_s + DatabaseBackup::proposedName(BackupDay);
    const QString settingsCopy = DatabaseBackup::settingsCopyPath(copy);
    const QString bareCopy = home + u"/backup/bare.copy"_s;
    // At most three timed rounds for the file commands.
    const int fileRuns = std::min(runs, 3);
    QString pgDump, pgRestore;
    std::unique_ptr<PostgresTools::ClientSession> session;
    if (pg) {
        // Finds the pg_dump and pg_restore that match the server's major version; without either
        // the figure cannot run.
        const int major = PostgresTools::serverMajor(db);
        pgDump = PostgresTools::find(u"pg_dump"_s, major, PostgresTools::defaultSearch(u"pg_dump"_s, {})).program;
        pgRestore
            = PostgresTools::find(u"pg_restore"_s, major, PostgresTools::defaultSearch(u"pg_restore"_s, {})).program;
        if (pgDump.isEmpty() || pgRestore.isEmpty())
            fail(u"no pg_dump or pg_restore"_s);
        // One client session for every bare client run: its connection arguments and environment,
        // which carry the password.
        session = std::make_unique<PostgresTools::ClientSession>(params);
        if (!session->failure().isEmpty())
            fail(session->failure());
    }
    {
        qint64 statements = 0;
        const Figure f = alternate(
            fileRuns, [] {},
            [&] {
                // Counts only the statements the backup sends on the program's connection.
                const qint64 before = db.statementCount();
                const DatabaseBackup backup(db, settings, copy, settingsCopy);
                const DatabaseBackup::Outcome done = backup.run();
                if (!done.ok)
                    fail(u"the backup on %1 failed: "_s.arg(label) + done.reason);
                statements = db.statementCount() - before;
            },
            [&] {
                if (pg)
                    runProgram(pgDump,
                               QStringList{u"--format=custom"_s, u"--file="_s + bareCopy}
                                   + session->connectionArguments(),
                               session->environment());
                else
                    bareSqliteBackup(params.sqlitePath, bareCopy);
            },
            [](bool) {});
        // verdictLine comes before `&& met`, so it is called and printed even after an earlier
        // miss; the same order holds at every figure below.
        met = verdictLine(u"backup DatabaseBackup::run"_s, label,
                          u"%1 copy with its settings copy"_s.arg(megabytes(QFileInfo(copy).size())), f,
                          pg ? u"pg_dump -Fc (%1)"_s.arg(megabytes(QFileInfo(bareCopy).size()))
                             : u"sqlite3_backup_step(-1) into a new file"_s)
            && met;
        out(u"  ours: copied to a temporary beside the target, synced, the settings copy read under the lock, both "
            u"renamed; %1 statements on the program's connection"_s.arg(statements));
    }

    // ---- Restore ----
    {
        // Each restore gets a time one second later than the last, so no two runs share a stamp.
        int stamp = 0;
        QString before;
        // The bare restore's database is there before its clock starts: an empty one, as pg_restore wants.
        const Figure f = alternate(
            fileRuns,
            [&] {
                // The bare target is created outside the clock before each side runs; `after`
                // drops it after each side, so the next create finds it gone.
                if (pg)
                    server->create(bareName);
            },
            [&] {
                const DatabaseRestore restore(db, settings, copy, QDateTime(BackupDay, QTime(12, 0)).addSecs(++stamp));
                const DatabaseRestore::Outcome done = restore.run({}, DatabaseRestore::sameThread(db));
                if (!done.ok)
                    fail(u"the restore on %1 failed: "_s.arg(label) + done.reason);
                // A note counts as a failure too, so every kept time is a clean restore.
                if (!done.note.isEmpty())
                    fail(u"the restore on %1 noted: "_s.arg(label) + done.note);
                // What the restore set aside: a database on PostgreSQL, a file on SQLite. `after`
                // removes it, so the rounds do not pile up old copies.
                before = done.before;
            },
            [&] {
                if (pg)
                    runProgram(pgRestore,
                               QStringList{u"--no-owner"_s} + session->connectionArguments(bareName)
                                   + QStringList{copy},
                               session->environment());
                else
                    bareSqliteRestore(copy, params.sqlitePath);
            },
            [&](bool ours) {
                if (pg) {
                    server->drop(bareName);
                    if (ours)
                        server->drop(before);
                } else if (ours) {
                    QFile::remove(before);
                }
            });
        // After the last round the live database must hold exactly the built counts, whichever
        // side ran last.
        if (rowCounts(db) != full)
            fail(u"the restore on %1 did not bring back the data set: "_s.arg(label) + countsText(rowCounts(db)));
        // Held to RestoreGoal, 1.3, not Goal.
        met = verdictLine(u"restore DatabaseRestore::run"_s, label, u"the backup put back"_s, f,
                          pg ? u"pg_restore --no-owner -d into an empty database"_s
                             : u"sqlite3_backup_step(-1) from the file into the live database"_s,
                          RestoreGoal)
            && met;
        out(pg ? u"  ours: the dump's list checked, a new database built by the schema code, the rows of pg_restore "
                 u"--data-only read as a stream and sent through our own COPY, keys and indexes after the rows, the "
                 u"old database renamed aside and the new one given its name, the settings copy taken"_s
               : u"  ours: the file's header and integrity checked, a new file built by the schema code and filled "
                 u"from "
                 u"the backup attached read-only, a safety copy of the live database written and synced, the new "
                 u"file copied in one write transaction, the settings copy taken"_s);
    }
    db.close();

    // ---- Purge and initialisation, each run on a fresh copy of the data set ----
    ConnectionParams runParams = params;
    // Purge and initialisation work on the run copy, never on the database the backup and restore
    // used.
    if (pg)
        runParams.database = runName;
    else
        runParams.sqlitePath = runFile;
    // Copies the data set as built into the run database or file before each side, so both start
    // from the same rows.
    auto freshCopy = [&] {
        if (pg) {
            server->copy(pristineName, runName);
        } else {
            removeSqlite(runFile);
            if (!QFile::copy(pristineFile, runFile))
                fail(u"cannot copy "_s + pristineFile);
        }
    };
    // One connection per run, opened before the clock starts and asked once, as the program's is.
    std::unique_ptr<Database> runDb;
    // Builds a fresh copy and opens its connection outside the clock. runDb is reset in `after`,
    // which closes the session, so the next server copy can drop runName.
    auto open = [&] {
        freshCopy();
        runDb = std::make_unique<Database>();
        runDb->open(runParams);
        runDb->scalar(u"select count(*) from 管理员设置"_s);
    };
    // SERIALIZABLE on PostgreSQL; on SQLite, IMMEDIATE takes the write lock at the start of the
    // transaction.
    const QString begin = pg ? u"BEGIN ISOLATION LEVEL SERIALIZABLE"_s : u"BEGIN IMMEDIATE"_s;
    // At most three timed rounds, each on a fresh copy.
    const int commandRuns = std::min(runs, 3);
    {
        const QVariantList period{PurgeFrom, PurgeTo};
        // Skips a bill while a table in the bound state holds it. The table's number is trimmed,
        // so a padded number still matches.
        const QString notHeld
            = u"not exists (select 1 from 台位信息 where trim(台位信息.单号) = 消费单.单号 and 台位信息.状态 = ?)"_s;
        // Takes three values: the period's first and last day, then the table state.
        const QString billsOfPeriod = u"select 单号 from 消费单 where 营业日期 >= ? and 营业日期 <= ? and "_s + notHeld;
        QList<int> afterOurs, afterBare;
        qint64 statements = 0;
        DataPurge::Request request{DataPurge::allItems(), PurgeFrom, PurgeTo};
        const Figure f = alternate(
            commandRuns, open,
            [&] {
                const qint64 before = runDb->statementCount();
                const DataPurge::Outcome done = DataPurge::purge(*runDb, Manager, request);
                if (done.refusal)
                    fail(u"the purge on %1 was refused: "_s.arg(label) + done.refusal->text);
                statements = runDb->statementCount() - before;
            },
            [&] {
                BareStatements b(runDb->connection());
                b.control(begin);
                if (!b.value(u"select 数据清理 from 管理员设置 where 姓名 = ?"_s, {Manager}).toBool())
                    fail(u"bare purge: no right"_s);
                // The period plus "占用", the three values of billsOfPeriod.
                const QVariantList bills = period + QVariantList{u"占用"_s};
                // The credit rows, lines and kept dishes are deleted before the bills. They find
                // their bills through 消费单, so deleting the bills first would leave these deletes
                // nothing to find.
                b.run(u"delete from 挂帐信息 where 消费单号 in ("_s + billsOfPeriod + u" and 是否挂帐 = ?)"_s,
                      bills + QVariantList{true});
                b.run(u"delete from 消费菜品明细 where 消费单号 in ("_s + billsOfPeriod + u')', bills);
                b.run(u"delete from 消费菜品 where 消费单号 in ("_s + billsOfPeriod + u')', bills);
                b.run(u"delete from 消费单 where 营业日期 >= ? and 营业日期 <= ? and "_s + notHeld, bills);
                // Credit rows of the period whose bill no longer exists.
                b.run(u"delete from 挂帐信息 where 挂帐日期 >= ? and 挂帐日期 <= ? and not exists "
                      u"(select 1 from 消费单 where 消费单.单号 = 挂帐信息.消费单号)"_s,
                      period);
                // Only handed-over shifts and cancelled reservations of the period go; open shifts
                // and live reservations stay.
                b.run(u"delete from 交班表 where 当班日期 >= ? and 当班日期 <= ? and 是否交班 = ?"_s,
                      period + QVariantList{true});
                b.run(u"delete from 预定台位 where 预定日期 >= ? and 预定日期 <= ? and 是否撤消 = ?"_s,
                      period + QVariantList{true});
                // Six tables purged by their own date column; with the seven deletes above, 13 in
                // all.
                for (const auto &[table, column] :
                     {std::pair{u"物品入库"_s, u"入库日期"_s}, std::pair{u"前台结款"_s, u"结款日期"_s},
                      std::pair{u"前台销售"_s, u"销售日期"_s}, std::pair{u"调拨表"_s, u"入库时间"_s},
                      std::pair{u"支出入帐"_s, u"支出日期"_s}, std::pair{u"考勤表"_s, u"当班日期"_s}})
                    b.run(u"delete from "_s + table + u" where "_s + column + u" >= ? and "_s + column + u" <= ?"_s,
                          period);
                b.finish();
                b.control(u"COMMIT"_s);
            },
            [&](bool ours) {
                (ours ? afterOurs : afterBare) = rowCounts(*runDb);
                runDb.reset();
            });
        // Both sides must leave the same counts, and the purge must have removed something.
        if (afterOurs != afterBare || afterOurs == full)
            fail(u"the purge on %1 left %2; the bare deletes %3"_s.arg(label, countsText(afterOurs),
                                                                       countsText(afterBare)));
        // Rows deleted across all checked tables. full[0] - afterOurs[0] is the bills, since 消费单
        // comes first.
        int deleted = 0;
        for (qsizetype i = 0; i < full.size(); ++i)
            deleted += full[i] - afterOurs[i];
        met = verdictLine(u"purge DataPurge::purge %1..%2 all ten items"_s.arg(PurgeFrom.toString(Qt::ISODate),
                                                                               PurgeTo.toString(Qt::ISODate)),
                          label, u"%1 rows deleted (%2 bills)"_s.arg(deleted).arg(full[0] - afterOurs[0]), f,
                          u"deletes in one transaction"_s)
            && met;
        out(u"  ours: %1 statements, its transaction included; bare = the right and the 13 deletes, one write "
            u"transaction; each run on a fresh copy of the data set"_s.arg(statements));
    }
    {
        QList<int> afterOurs, afterBare;
        qint64 statements = 0;
        QString initCopy;
        const QString bareInitCopy = home + u"/bare-initialisation.copy"_s;
        const Figure f = alternate(
            commandRuns, open,
            [&] {
                const qint64 before = runDb->statementCount();
                // A fixed time, so each run asks for the same copy path.
                const QString where
                    = SystemInitialisation::copyPath(*runDb, settings, QDateTime(BackupDay, QTime(12, 0)));
                const SystemInitialisation::Outcome done
                    = SystemInitialisation::initialise(*runDb, settings, Manager, where);
                if (done.refusal)
                    fail(u"the initialisation on %1 was refused: "_s.arg(label) + done.refusal->text);
                // The copy the initialisation wrote, removed in `after` so the runs do not pile up
                // copies.
                initCopy = done.copy;
                statements = runDb->statementCount() - before;
            },
            [&] {
                BareStatements b(runDb->connection());
                b.control(begin);
                if (!b.value(u"select 系统管理 from 管理员设置 where 姓名 = ?"_s, {Manager}).toBool())
                    fail(u"bare initialisation: no right"_s);
                // Any table still in use refuses the bare initialisation, as ours refuses.
                if (b.run(u"select 名称 from 台位信息 where 状态 = ? order by 编号"_s, {u"占用"_s}).next())
                    fail(u"bare initialisation: a table in use"_s);
                // The same copy of the data before it, of the state the transaction sees.
                if (pg)
                    runProgram(pgDump,
                               QStringList{u"--format=custom"_s, u"--file="_s + bareInitCopy,
                                           u"--snapshot="_s + b.value(u"select pg_export_snapshot()"_s, {}).toString()}
                                   + session->connectionArguments(runName),
                               session->environment());
                else
                    bareSqliteBackup(runFile, bareInitCopy);
                // In 交班表 only rows whose 是否交班 is not false go, so the two open shifts stay.
                for (const QString &table : SystemInitialisation::emptiedTables()) {
                    if (table == u"交班表"_s)
                        b.run(u"delete from 交班表 where 是否交班 <> ?"_s, {false});
                    else
                        b.run(u"delete from "_s + table, {});
                }
                b.finish();
                b.control(u"COMMIT"_s);
            },
            [&](bool ours) {
                (ours ? afterOurs : afterBare) = rowCounts(*runDb);
                runDb.reset();
                QFile::remove(ours ? initCopy : bareInitCopy);
            });
        // The sides must agree, and the bills table must end empty.
        if (afterOurs != afterBare || afterOurs[0] != 0)
            fail(u"the initialisation on %1 left %2; the bare deletes %3"_s.arg(label, countsText(afterOurs),
                                                                                countsText(afterBare)));
        int deleted = 0;
        for (qsizetype i = 0; i < full.size(); ++i)
            deleted += full[i] - afterOurs[i];
        met = verdictLine(
                  u"initialisation SystemInitialisation::initialise"_s, label,
                  u"%1 rows deleted from %2 tables"_s.arg(deleted).arg(SystemInitialisation::emptiedTables().size()), f,
                  pg ? u"pg_dump -Fc of the snapshot and deletes in one transaction"_s
                     : u"sqlite3_backup_step(-1) into a new file and deletes in one transaction"_s)
            && met;
        out(u"  ours: %1 statements, its transaction included; bare = the right, the tables in use, the same copy of "
            u"the data before it and the deletes, one write transaction; each run on a fresh copy of the data set"_s
                .arg(statements));
    }
    // The SQLite copies are removed here; the server databases go when Dropped is destroyed.
    if (!pg) {
        removeSqlite(pristineFile);
        removeSqlite(runFile);
    }
    // True only if all four figures met their goals.
    return met;
}

} // namespace MaintenanceBench
