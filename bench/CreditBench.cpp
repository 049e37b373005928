/*
 * Seeds a data set of 5000 customers and 100000 bills, with every tenth bill on credit, and times
 * the credit window against plain statements. For a full list and two searches, it times loading
 * the rows into a list model and summing the amount owed against a bare forward-only query over
 * the same join. It then checks that both found the same rows and the same total, and prints the
 * ratio against the goal. settleFigure first checks on twin databases that
 * CreditSettlement::settle and a hand-written settlement leave identical rows, then times the two
 * on different credits. Each timing keeps the fastest run after one warm-up, and run returns false
 * if any goal is missed.
 */
#include "CreditBench.h"

#include "BareStatements.h"
#include "BenchOutput.h"
#include "CreditSettlement.h"
#include "Members.h"
#include "RecordListModel.h"
#include "SchemaUpgrade.h"
#include "SearchFilter.h"
#include "Transaction.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

#include <limits>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;
using namespace BenchOutput;

namespace CreditBench {

namespace {

// The largest allowed ratio of our time over the bare time for the list and the two searches.
constexpr double Goal = 1.5;
constexpr int Bills = 100000; // a year of a busy restaurant's bills
constexpr int OnCredit = 10000;
constexpr int Customers = 5000;
constexpr int Days = 365;
// A fixed day, so every bill date, and hence each date search, finds the same rows on every run.
const QDate Today(2026, 12, 16);

QString billNo(int b)
{
    // Example: billNo(42) gives "H0000042", seven digits padded with zeros.
    return u"H%1"_s.arg(b, 7, 10, QChar(u'0'));
}

void buildData(Database &db, int bills = Bills)
{
    SchemaUpgrade::createNew(db);
    // The whole seed goes in one transaction, committed after the last bill.
    Transaction tx(db);
    db.exec(u"insert into 顾客类型 (类型, 折率, 启用) values ('金卡', 8.5, ?), ('普通', 10, ?)"_s, {true, true});
    for (int m = 0; m < Customers; ++m)
        db.exec(u"insert into 顾客信息 (顾客编号, 顾客名, 类型, 联系电话, 工作单位, 积分, 可用积分, 储蓄金额) "
                "values (?, ?, ?, ?, ?, 0, 0, 0)"_s,
                {padded(m + 1, 5), u"会员%1"_s.arg(m + 1), m % 3 ? u"普通"_s : u"金卡"_s,
                 u"139%1"_s.arg(m + 1, 8, 10, QChar(u'0')), u"公司%1"_s.arg(m % 200)});
    // Every tenth bill went on credit.
    for (int b = 0; b < bills; ++b) {
        // Bills cycle over the 365 days before Today: bill 0 is dated yesterday, bill 364 a year
        // back, and bill 365 yesterday again.
        const QDate day = Today.addDays(-1 - b % Days);
        // Uses Bills, not `bills`, so a smaller set still puts every tenth bill on credit; 2000
        // bills give 200 credits. A credit bill is paid 0 and names its customer, while the others
        // carry an empty customer number.
        const bool credit = b % (Bills / OnCredit) == 0;
        const QString customer = padded(1 + b % Customers, 5);
        db.exec(
            u"insert into 消费单 (单号, 营业日期, 点菜时间, 台位编号, 结帐时间, 收银员, 应付金额, 折后金额, 实付金额, "
            u"是否挂帐, "
            "客户编号) values (?, ?, '12:00:00', 'A1', '13:00:00', ?, 200, 200, ?, ?, ?)"_s,
            {billNo(b), day, b % 2 ? u"王芳"_s : u"小李"_s, credit ? 0 : 200, credit, credit ? customer : QString()});
        if (credit)
            db.exec(u"insert into 挂帐信息 (消费单号, 顾客编号, 挂帐日期, 挂帐金额) values (?, ?, ?, ?)"_s,
                    {billNo(b), customer, day, Money::fromYuan(50 + b % 300).toVariant()});
    }
    tx.commit();
    // A server in use has its statistics; the planner needs them to join a search's few rows by index.
    if (db.engine() == Engine::PostgreSQL)
        db.exec(u"analyze"_s);
}

// The same join and conditions written out, every value of every row read, as a minimal client would.
const QString BareJoin
    = u"select 顾客信息.顾客名, 顾客信息.联系电话, 顾客信息.电子邮箱, 消费单.单号, 消费单.收银员, 挂帐信息.挂帐日期, "
      "挂帐信息.挂帐金额, 顾客信息.类型, 顾客信息.工作单位, 挂帐信息.顾客编号, 挂帐信息.ID "
      "from 挂帐信息 join 消费单 on 消费单.单号 = 挂帐信息.消费单号 "
      "left join 顾客信息 on 顾客信息.顾客编号 = 挂帐信息.顾客编号"_s;

// The settlement window's load: the rows into its list model, then the total owed over them.
qsizetype windowLoad(Database &db, const QString &sql, const QVariantList &values, Money &total)
{
    // The model is given only the amount column, the one the total is read from.
    RecordListModel model(std::vector<GridColumn>{GridColumn(u"挂帐金额"_s)});
    model.load(db, sql, values);
    total = Money();
    for (int r = 0; r < model.rowCount(); ++r)
        total += Money::fromVariant(model.value(r, u"挂帐金额"_s));
    return model.rowCount();
}

// The same rows fetched bare and summed. A search is a one-off statement: prepared for it and run once,
// as a minimal client would (a statement prepared once and run again and again may get another plan).
qsizetype bareLoad(const QSqlDatabase &c, const QString &sql, const QVariantList &values, Money &total)
{
    QSqlQuery q(c);
    q.setForwardOnly(true);
    bool ok = false;
    // Without values the text is run directly; otherwise it is prepared and bound by position, and
    // a failed prepare leaves ok false and throws.
    if (values.isEmpty()) {
        ok = q.exec(sql);
    } else if (q.prepare(sql)) {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        ok = q.exec();
    }
    if (!ok)
        throw std::runtime_error(q.lastError().text().toStdString());
    qsizetype rows = 0;
    total = Money();
    while (q.next()) {
        // Column 6 of BareJoin's select list is 挂帐金额.
        total += Money::fromVariant(q.value(6));
        ++rows;
    }
    return rows;
}

constexpr double SettleGoal = 1.5; // settling a credit against the fewest statements that write its rows
const PointsRule Rule{10, 1}; // a point for every ten yuan
const QTime SettledAt(20, 15, 0);

// The bare settlement: the credit read once (its points are the program's rule, like its amount
// owed, figured on the client), then a statement for each table written: the bill paid while still
// on credit, the customer's points, the bill's credit rows gone.
void bareSettle(BareStatements &b, bool pg, qint64 creditId)
{
    // On SQLite, BEGIN IMMEDIATE takes the write lock before the first read; PostgreSQL uses a
    // plain BEGIN.
    b.control(pg ? u"BEGIN"_s : u"BEGIN IMMEDIATE"_s);
    QSqlQuery &credit = b.run(u"select 消费单号, 顾客编号, 挂帐金额 from 挂帐信息 where ID = ?"_s, {creditId});
    if (!credit.next())
        throw std::runtime_error("bare settlement: no credit");
    const QString bill = credit.value(0).toString().trimmed(), customer = credit.value(1).toString().trimmed();
    const Money amount = Money::fromVariant(credit.value(2));
    // The guard 是否挂帐 = true makes the update match only a bill still on credit; any count other
    // than one throws.
    if (b.run(u"update 消费单 set 实付金额 = ?, 结帐时间 = ?, 是否挂帐 = ? where 单号 = ? and 是否挂帐 = ?"_s,
              {amount.toVariant(), SettledAt.toString(u"hh:mm:ss"_s), false, bill, true})
            .numRowsAffected()
        != 1)
        throw std::runtime_error("bare settlement: the bill is not on credit");
    const qlonglong points = Members::pointsFor(amount, Rule.brim, Rule.standard);
    // The update applies only when both balances are at most MaxPoints minus the new points, so
    // neither balance can pass MaxPoints.
    const qlonglong room = Members::MaxPoints - points;
    if (points > 0 && !customer.isEmpty())
        b.run(u"update 顾客信息 set 积分 = coalesce(积分, 0) + ?, 可用积分 = coalesce(可用积分, 0) + ? where 顾客编号 "
              u"= ? "
              u"and coalesce(积分, 0) <= ? and coalesce(可用积分, 0) <= ?"_s,
              {points, points, customer, room, room});
    // Removes every credit row of the bill, not just the row with creditId.
    b.run(u"delete from 挂帐信息 where 消费单号 = ?"_s, {bill});
    b.finish();
    b.control(u"COMMIT"_s);
}

void settle(Database &db, qint64 creditId)
{
    // A refusal becomes an exception, so a failed settlement stops the bench instead of being
    // timed.
    const CreditSettlement::Outcome done = CreditSettlement::settle(db, {creditId, SettledAt, Rule});
    if (done.refusal)
        throw std::runtime_error(done.refusal->text.toStdString());
}

std::vector<qint64> creditIds(Database &db)
{
    std::vector<qint64> ids;
    // Ascending IDs, so the twins and the timed loop take credits in a known order.
    for (const QSqlRecord &r : db.rows(u"select ID from 挂帐信息 order by ID"_s))
        ids.push_back(r.value(0).toLongLong());
    return ids;
}

// Settling a credit, ours and bare each a credit of its own, against the same statements run bare;
// beforehand, on twin data sets, the same credits settled by both and every row compared.
bool settleFigure(const QString &label, const ConnectionParams &given, const QString &home, Database &db, int runs)
{
    const bool pg = db.engine() == Engine::PostgreSQL;
    {
        const auto twins = twinDatabases(label, given, home + u"/twins"_s);
        QStringList rows[2];
        {
            Database ours, bare;
            ours.open(twins[0]);
            bare.open(twins[1]);
            // Both twins are seeded by the same inserts, so IDs read from `ours` name the same
            // credits in `bare`.
            buildData(ours, 2000);
            buildData(bare, 2000);
            BareStatements b(bare.connection());
            const std::vector<qint64> ids = creditIds(ours);
            // Settles the first, eighth and last credits on each twin.
            for (const size_t i : {size_t(0), size_t(7), ids.size() - 1}) {
                settle(ours, ids.at(i));
                bareSettle(b, pg, ids.at(i));
            }
            const std::vector<std::pair<QString, QString>> tables{
                {u"消费单"_s, u"单号"_s}, {u"挂帐信息"_s, u"ID"_s}, {u"顾客信息"_s, u"顾客编号"_s}};
            rows[0] = tableRows(ours, tables);
            rows[1] = tableRows(bare, tables);
        }
        dropTwins(twins);
        sameRows(u"the credit settlement on "_s + label, rows[0], rows[1]);
    }
    const std::vector<qint64> ids = creditIds(db);
    BareStatements b(db.connection());
    double oursMs = std::numeric_limits<double>::max(), bareMs = oursMs;
    qint64 statements = 0, bareStatements = 0;
    // Runs 2*runs+1 rounds, each using two credits: even positions for ours and odd for bare, so
    // no credit is settled twice. With runs = 5, positions 0 to 21 are used.
    for (int r = 0; r <= runs * 2; ++r) {
        const qint64 before = db.statementCount(), bareBefore = b.statements();
        QElapsedTimer t;
        t.start();
        settle(db, ids.at(size_t(2 * r)));
        const double ours = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        bareSettle(b, pg, ids.at(size_t(2 * r + 1)));
        const double bare = double(t.nsecsElapsed()) / 1e6;
        // The counts kept are those of the last round.
        statements = db.statementCount() - before;
        bareStatements = b.statements() - bareBefore;
        if (r == 0)
            continue; // both warm up
        oursMs = std::min(oursMs, ours);
        bareMs = std::min(bareMs, bare);
    }
    const bool met
        = ratioAgainstBare(u"settling a credit CreditSettlement::settle %1 (%2 credits)"_s.arg(label).arg(OnCredit),
                           oursMs, bareMs, SettleGoal, u"settlement"_s, statements);
    out(u"  bare: %1 statements, the transaction included (the credit read once, then a statement a table written); "
        u"the same rows as ours on twin data sets OK"_s.arg(bareStatements));
    return met;
}

struct Figure {
    QString name;
    SearchFilter filter;
    QString bareSql;
};

} // namespace

bool run(const QString &label, const ConnectionParams &given, const QString &home, int runs)
{
    const ConnectionParams params = figureDatabase(label, given, home, u"credit.db"_s);
    Database db;
    db.open(params);
    buildData(db);
    // Reopened so the timed runs start on a fresh connection rather than the one that seeded the
    // data.
    db.close();
    db.open(params);

    std::vector<Figure> figures(3);
    figures[0].name = u"credit list, every credit"_s;
    figures[0].bareSql = BareJoin + u" order by 挂帐信息.ID"_s;
    figures[1].name = u"credit search by name and dates"_s;
    // Matches every member name containing this text, such as 会员12, 会员125 and 会员1200.
    figures[1].filter.contains(u"顾客名"_s, u"会员12"_s);
    figures[1].filter.dateRange(u"挂帐日期"_s, Today.addDays(-200), Today.addDays(-20));
    figures[1].bareSql = BareJoin
        + u" where upper(顾客信息.顾客名) like upper(?) escape '\\' and 挂帐信息.挂帐日期 >= ? "
          "and 挂帐信息.挂帐日期 <= ? order by 挂帐信息.ID"_s;
    figures[2].name = u"credit search by amount"_s;
    figures[2].filter.between(u"挂帐金额"_s, 100.0, 120.0);
    figures[2].bareSql = BareJoin + u" where 挂帐信息.挂帐金额 between ? and ? order by 挂帐信息.ID"_s;

    bool met = true;
    for (const Figure &f : figures) {
        // The bare statement is bound with the same f.filter.values(), so its placeholders follow
        // the filter's order.
        const QString ours = f.filter.statement(CreditSettlement::source(), CreditSettlement::Order);
        double oursMs = std::numeric_limits<double>::max(), bareMs = oursMs;
        qint64 statements = 0;
        qsizetype found = 0, bareFound = 0;
        Money total, bareTotal;
        // runs+1 passes; the first is a warm-up and only the fastest of the rest is kept.
        for (int r = 0; r <= runs; ++r) {
            const qint64 before = db.statementCount();
            QElapsedTimer t;
            t.start();
            found = windowLoad(db, ours, f.filter.values(), total);
            const double oursRun = double(t.nsecsElapsed()) / 1e6;
            statements = db.statementCount() - before;
            t.restart();
            bareFound = bareLoad(db.connection(), f.bareSql, f.filter.values(), bareTotal);
            const double bareRun = double(t.nsecsElapsed()) / 1e6;
            if (r == 0)
                continue; // both warm up
            oursMs = std::min(oursMs, oursRun);
            bareMs = std::min(bareMs, bareRun);
        }
        // Compares the row count and the total in whole units, so a mismatch in either stops the
        // bench.
        if (found != bareFound || total.units() != bareTotal.units())
            throw std::runtime_error("the credit search and its bare statement found different rows");
        const double ratio = oursMs / bareMs;
        out(u"%1 %2: %3 rows of %4 credits (%5 bills) in %6 vs bare %7 = %8 (goal <= %9x) %10"_s.arg(f.name, label)
                .arg(found)
                .arg(OnCredit)
                .arg(Bills)
                .arg(ms(oursMs), ms(bareMs), ratioText(ratio))
                .arg(Goal, 0, 'g')
                .arg(ratio <= Goal ? u"OK"_s : u"MISSED"_s));
        out(u"  %1 statement; the rows loaded into the window's list model and the total owed summed over them"_s.arg(
            statements));
        // Once any figure misses its goal, met stays false.
        met = ratio <= Goal && met;
    }
    // settleFigure comes first in the condition, so it runs even when a search has missed its
    // goal.
    return settleFigure(label, given, home, db, runs) && met;
}

} // namespace CreditBench
