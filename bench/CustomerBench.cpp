/*
 * Builds 100,000 customers and a year of 100,000 bills. It then times three things, each against a
 * bare counterpart on the same connection: the customer finder's searches loaded into a
 * RecordListModel, the load of every customer into that model, and the upgrade reminder's query
 * through CustomerTypes::due. Each figure is the best of `runs` rounds in which ours and bare run
 * back to back, and ours/bare must stay at or below Goal. Both sides must find the same, nonzero
 * number of rows, or the run throws through fail; a missed goal only turns the result false.
 */
#include "CustomerBench.h"

#include "BenchOutput.h"
#include "CustomerStore.h"
#include "CustomerTypes.h"
#include "RecordListModel.h"
#include "SchemaUpgrade.h"
#include "Transaction.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;
using namespace BenchOutput;

namespace CustomerBench {

namespace {

constexpr int Customers = 100000;
constexpr int Bills = 100000;
// The largest allowed ratio of our best time to the bare best time: at 1.5, ours may take up to
// half as long again as bare.
constexpr double Goal = 1.5;

// Throws instead of returning, so a mismatch in rows or a failed statement aborts the whole run;
// the caller must catch std::runtime_error.
[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

// Rows inserted many to a statement, as the other data sets are built.
void insertRows(Database &db, const QString &table, const QStringList &columns, const std::vector<QVariantList> &rows,
                int perStatement)
{
    // One placeholder group per row; ten columns give "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)".
    const QString marks = u'(' + QStringList(columns.size(), u"?"_s).join(u", "_s) + u')';
    // Rows go out in batches, with values flattened row after row so that the i-th ? meets the
    // i-th value. With 100,000 rows at 40 a statement this makes 2,500 statements. `to` is
    // clamped, so the last batch may be shorter, and the text is rebuilt for its count.
    // perStatement must be positive, since at zero `from` never advances.
    for (size_t from = 0; from < rows.size(); from += size_t(perStatement)) {
        const size_t to = std::min(rows.size(), from + size_t(perStatement));
        QVariantList values;
        for (size_t r = from; r < to; ++r)
            values += rows[r];
        db.exec(u"insert into "_s + table + u" ("_s + columns.join(u", "_s) + u") values "_s
                    + QStringList(qsizetype(to - from), marks).join(u", "_s),
                values);
    }
}

// 100,000 customers; a year of 100,000 bills, three in ten of them without a member, the others
// spread unevenly over the first 30,000 members, so that most customers have no bill at all.
void buildData(Database &db)
{
    QElapsedTimer timer;
    timer.start();
    // The schema goes onto the empty database before any insert, since every insert below writes
    // into its tables.
    SchemaUpgrade::createNew(db);
    // A fixed seed, so every run and engine gets the same customers and bills and their figures
    // compare.
    std::mt19937 random(20240102u);
    // Both ends are included: pick(0, 9) yields one of ten values.
    auto pick = [&random](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    // Forty rows of the ten customer columns make 400 bound values a statement on SQLite, and 400
    // rows elsewhere.
    const int perStatement = db.engine() == Engine::SQLite ? 40 : 400;
    const QStringList types{u"普通会员"_s, u"银卡会员"_s, u"金卡会员"_s};
    // All inserts, the grades included, go in one transaction committed once below.
    Transaction tx(db);
    // Three grades with their points ranges, so that the upgrade reminder has members to list.
    const int ranges[][2] = {{0, 99}, {100, 999}, {1000, 99999}};
    // Discount rates 10, 9 and 8 for the three grades, with the points bounds from `ranges`.
    for (int t = 0; t < 3; ++t)
        db.exec(u"insert into 顾客类型 (类型, 折率, 启用, 积分下限, 积分上限) values (?, ?, ?, ?, ?)"_s,
                {types[t], 10 - t, true, ranges[t][0], ranges[t][1]});
    std::vector<QVariantList> rows;
    rows.reserve(Customers);
    // Grades cycle by c % 3, so customer 1 gets types[1] and customer 3 gets types[0]. Points run
    // from 0 to 3,000, so many customers sit above the upper bound of their grade's range.
    for (int c = 1; c <= Customers; ++c)
        rows.push_back({padded(c, 6), u"顾客%1"_s.arg(c), c % 2 ? u"男"_s : u"女"_s, types[c % 3],
                        u"139%1"_s.arg(padded(c, 8)), pick(0, 3000), 0, 0, double(pick(0, 2000)), u""_s});
    insertRows(db, u"顾客信息"_s,
               {u"顾客编号"_s, u"顾客名"_s, u"性别"_s, u"类型"_s, u"联系电话"_s, u"积分"_s, u"可用积分"_s,
                u"已用积分"_s, u"储蓄金额"_s, u"推荐人编号"_s},
               rows, perStatement);
    rows.clear();
    const QDate firstDay(2023, 1, 1);
    // Bills are spread evenly over the year, about 274 a day.
    for (int b = 0; b < Bills; ++b) {
        // b * 365 / Bills: bill 0 falls on 1 January, bill 50,000 on day 182, and bill 99,999 on
        // day 364, the last day of 2023.
        const QDate day = firstDay.addDays(qint64(b) * 365 / Bills);
        // Three chances in ten of no member. Otherwise the smaller of two uniform picks, which
        // leans to low numbers: half of the members' bills go to customers below about 8,800 of
        // 30,000.
        const int member = pick(0, 9) < 3 ? 0 : std::min(pick(1, 30000), pick(1, 30000));
        // The number is the date plus b % 10000. It stays unique, since the suffix cycles every
        // 10,000 bills while a day holds about 274. A missing member is written as a typed null
        // QString, so the column gets NULL rather than an empty text.
        rows.push_back({QString(day.toString(u"yyyyMMdd"_s) + padded(b % 10000, 5)), day,
                        member ? QVariant(padded(member, 6)) : QVariant(QMetaType::fromType<QString>()),
                        double(pick(20, 800))});
    }
    insertRows(db, u"消费单"_s, {u"单号"_s, u"营业日期"_s, u"客户编号"_s, u"折后金额"_s}, rows, perStatement);
    tx.commit();
    // Fresh tables get planner statistics on PostgreSQL before any timed query.
    if (db.engine() == Engine::PostgreSQL)
        db.exec(u"analyze"_s);
    // The count read back confirms that all bills reached the table.
    out(u"data customers: %1 customers, %2 bills built in %3 s"_s.arg(Customers)
            .arg(db.scalar(u"select count(*) from 消费单"_s).toInt())
            .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1));
}

// The statement run bare: prepared, bound, and the rows stepped through with the first `columns`
// values read as text (what the caller under test reads of each row).
qsizetype bareRows(QSqlDatabase connection, const QString &sql, const QVariantList &values, int columns = 1)
{
    // Forward-only stepping avoids caching the rows already passed, as a plain step-through would.
    QSqlQuery q(connection);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(u"bare prepare failed: "_s + q.lastError().text());
    // Values are bound in order, so `values` must follow the ? marks of `sql`.
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        fail(u"bare statement failed: "_s + q.lastError().text());
    QStringList read;
    while (q.next())
        for (int c = 0; c < columns; ++c)
            read << q.value(c).toString();
    // Counts rows as values read divided by `columns`, which must be at least 1.
    return read.size() / columns;
}

// The same with every value of every row read and held, as a list holds them: the plain read of a
// whole list.
qsizetype bareList(QSqlDatabase connection, const QString &sql)
{
    // Runs the text unprepared and keeps each value as a QVariant, the cost of holding a whole
    // list.
    QSqlQuery q(connection);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        fail(u"bare statement failed: "_s + q.lastError().text());
    const int columns = q.record().count();
    QList<QVariant> held;
    while (q.next())
        for (int c = 0; c < columns; ++c)
            held.append(q.value(c));
    // A statement with no columns counts as zero rows instead of dividing by zero.
    return columns ? held.size() / columns : 0;
}

// A search with the label it is reported under.
struct Case {
    QString name;
    CustomerStore::Search search;
};

} // namespace

// With the label "sqlite", the given parameters are replaced by a file customers.db in `home`; any
// other label uses `given` unchanged.
bool run(const QString &label, const ConnectionParams &given, const QString &home, int runs)
{
    ConnectionParams params = given;
    if (label == u"sqlite"_s) {
        QDir().mkpath(home);
        params.engine = Engine::SQLite;
        params.sqlitePath = home + u"/customers.db"_s;
    }
    Database db;
    db.open(params);
    buildData(db);

    std::vector<Case> cases(3);
    cases[0].name = u"1 to 3 bills worth 100 to 2000 in a quarter"_s;
    cases[0].search.from = QDate(2023, 4, 1);
    cases[0].search.to = QDate(2023, 6, 30);
    cases[0].search.countFrom = u"1"_s;
    cases[0].search.countTo = u"3"_s;
    cases[0].search.amountFrom = u"100"_s;
    cases[0].search.amountTo = u"2000"_s;
    cases[1].name = u"no bill in a quarter"_s;
    cases[1].search.from = QDate(2023, 4, 1);
    cases[1].search.to = QDate(2023, 6, 30);
    // Both bounds "0", the count range for customers with no bill in the quarter.
    cases[1].search.countFrom = cases[1].search.countTo = u"0"_s;
    cases[2].name = u"some bill in a month, name contains 9"_s;
    cases[2].search.from = QDate(2023, 9, 1);
    cases[2].search.to = QDate(2023, 9, 30);
    cases[2].search.name = u"9"_s;

    bool met = true;
    for (const Case &c : cases) {
        // The statement and values for the bare side are built once, outside the clock. Our side
        // rebuilds them in each round, so its time includes building the filter.
        const SearchFilter filter = CustomerStore::searchFilter(c.search);
        const QString sql = filter.statement(u"顾客信息"_s);
        RecordListModel model({});
        // Both start at the largest double, so the first round's times replace them through
        // std::min.
        double oursMs = std::numeric_limits<double>::max(), bareMs = oursMs;
        qsizetype bareFound = 0;
        // Interleaved, so that a slow phase of the machine touches both alike.
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            // As the finder fills the list: the conditions made from the entries, then every row shown.
            const SearchFilter f = CustomerStore::searchFilter(c.search);
            model.load(db, f.statement(u"顾客信息"_s), f.values());
            // Keeps the best round, not the mean, for either side.
            oursMs = std::min(oursMs, double(t.nsecsElapsed()) / 1e6);
            t.restart();
            bareFound = bareRows(db.connection(), sql, filter.values());
            bareMs = std::min(bareMs, double(t.nsecsElapsed()) / 1e6);
        }
        // The counts must agree and be nonzero; a search that finds nothing would give a ratio
        // that says nothing about reading rows.
        if (model.rowCount() != bareFound || bareFound == 0)
            fail(u"customer search %1: %2 rows through the finder, %3 bare"_s.arg(c.name)
                     .arg(model.rowCount())
                     .arg(bareFound));
        // For example, 12 ms ours against 10 ms bare gives 1.2, which meets the goal of 1.5.
        const double ratio = oursMs / bareMs;
        // Once false, `met` stays false; the later figures still run and print.
        met = met && ratio <= Goal;
        out(u"customer finder, %1 %2: %3 rows in %4 vs bare %5 = %6 (goal <= %7x) %8"_s.arg(c.name, label)
                .arg(bareFound)
                .arg(ms(oursMs), ms(bareMs), ratioText(ratio))
                .arg(Goal, 0, 'f', 1)
                .arg(ratio <= Goal ? u"OK"_s : u"MISSED"_s));
    }

    // Every customer in the list model, against the plain read of every value of the same rows.
    {
        // The same text serves both sides, every column of every customer in number order.
        const QString sql = u"select * from 顾客信息 order by 顾客编号"_s;
        RecordListModel model({});
        double oursMs = std::numeric_limits<double>::max(), bareMs = oursMs;
        qsizetype bareFound = 0;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            model.load(db, sql);
            oursMs = std::min(oursMs, double(t.nsecsElapsed()) / 1e6);
            t.restart();
            bareFound = bareList(db.connection(), sql);
            bareMs = std::min(bareMs, double(t.nsecsElapsed()) / 1e6);
        }
        // Both sides must hold exactly Customers rows, 100,000.
        if (model.rowCount() != bareFound || bareFound != Customers)
            fail(u"customer list: %1 rows in the model, %2 bare"_s.arg(model.rowCount()).arg(bareFound));
        const double ratio = oursMs / bareMs;
        met = met && ratio <= Goal;
        out(u"list model RecordListModel::load every customer %1: %2 rows in %3 vs bare %4 = %5 (goal <= %6x) %7"_s
                .arg(label)
                .arg(bareFound)
                .arg(ms(oursMs), ms(bareMs), ratioText(ratio))
                .arg(Goal, 0, 'f', 1)
                .arg(ratio <= Goal ? u"OK"_s : u"MISSED"_s));
        out(u"  bare = the select stepped through forward only, every value of every row read and held"_s);
    }

    // The upgrade reminder's question: who is due for a higher grade.
    {
        double oursMs = std::numeric_limits<double>::max(), bareMs = oursMs;
        // due() returns a size_t count, compared below through qsizetype.
        size_t found = 0;
        qsizetype bareFound = 0;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            found = CustomerTypes::due(db).size();
            oursMs = std::min(oursMs, double(t.nsecsElapsed()) / 1e6);
            t.restart();
            // The bare reminder query reads six values of each row as text, and its count is the
            // values read divided by six.
            bareFound = bareRows(db.connection(), CustomerTypes::dueStatement(), CustomerTypes::dueValues(), 6);
            bareMs = std::min(bareMs, double(t.nsecsElapsed()) / 1e6);
        }
        if (qsizetype(found) != bareFound || bareFound == 0)
            fail(u"upgrade query: %1 rows through the reminder, %2 bare"_s.arg(found).arg(bareFound));
        const double ratio = oursMs / bareMs;
        met = met && ratio <= Goal;
        out(u"customers due for an upgrade %1: %2 rows in %3 vs bare %4 = %5 (goal <= %6x) %7"_s.arg(label)
                .arg(bareFound)
                .arg(ms(oursMs), ms(bareMs), ratioText(ratio))
                .arg(Goal, 0, 'f', 1)
                .arg(ratio <= Goal ? u"OK"_s : u"MISSED"_s));
    }
    // True only if every figure above met Goal.
    return met;
}

} // namespace CustomerBench
