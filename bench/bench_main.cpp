// Start-up on a database holding a year of a busy restaurant, on SQLite and on PostgreSQL, against the
// same connection and operator query run bare on the same engine in the same run. Also shows that the
// schema upgrade check does not grow with the number of rows.

#include "AttendanceBench.h"
#include "Bast.h"
#include "BenchOutput.h"
#include "BoardBench.h"
#include "CreditBench.h"
#include "CustomerBench.h"
#include "Database.h"
#include "Errors.h"
#include "FirstWindow.h"
#include "IniIo.h"
#include "MaintenanceBench.h"
#include "Operators.h"
#include "OrderBench.h"
#include "PaymentBench.h"
#include "Prompter.h"
#include "ReportBench.h"
#include "ReservationBench.h"
#include "SchemaUpgrade.h"
#include "Secrets.h"
#include "ServerDatabaseDrop.h"
#include "Services.h"
#include "ServicesBench.h"
#include "SettingsKeys.h"
#include "ShiftBench.h"
#include "Startup.h"
#include "StatisticsBench.h"
#include "StoredValueBench.h"
#include "Transaction.h"
#include "WarehouseBench.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTime>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;
using namespace BenchOutput;

namespace {

// The one query the bare timing runs and the header line quotes; the bare window program runs the
// same text in hotel mode, so both bare figures read the same twelve operator rows as the start-up
// does.
const QString OperatorQuery = u"select 编号, 姓名 from 管理员设置 order by 编号"_s;
// Used for the in-process start-up and for the start-up to the first window; for example 30 ms
// against a bare 12 ms is 2.5 and passes, 40 ms against 12 ms is 3.3 and is missed.
constexpr double StartupGoal = 3.0; // start-up may cost at most this many bare start-ups
// Also the bound for the page count against the bare count.
constexpr double PageGoal = 2.0; // the first page of a paged query against the bare limited query
// Ours may take at most a fifth longer than the bare writer: 600 ms against a bare 520 ms is about
// 1.15 and passes.
constexpr double ExportGoal = 1.2; // an export against a bare libxlsxwriter loop
// Rows written by each export timing, ours and bare alike.
constexpr int ExportRows = 100000;
// full/small within these counts as flat: faster on the full set is no fault, but so far off is noise
constexpr double FlatLow = 0.8, FlatHigh = 1.25;
// Operators written by buildData; timeStartup and timeBare both fail unless exactly this many come
// back, which shows each read the data set that was built.
constexpr int OperatorCount = 12;
// 4 MiB, compared with the difference in resident memory between the bill review open on the full
// set and on the smaller one.
constexpr qint64 MemoryGrowthKb = 4 * 1024; // what a window open on more rows may hold more
// What --only selects; "startup" is the start-up, paging and bill number figures on the year of bills.
const QStringList Parts{u"export"_s,    u"startup"_s,    u"orders"_s,       u"storedvalue"_s, u"payment"_s,
                        u"credit"_s,    u"customers"_s,  u"reservations"_s, u"shifts"_s,      u"board"_s,
                        u"warehouse"_s, u"attendance"_s, u"statistics"_s,   u"maintenance"_s, u"reports"_s};

// The exception unwinds through the open ServerDatabase objects, whose destructors drop their
// databases, and is printed and turned into exit code 1 by the std::exception handler in main.
[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

// Filled by parseOptions; the defaults here match the parser's defaults.
struct Options {
    int runs = 15;
    // Size of the full data set; runEngine derives the small set as a tenth and the least as a
    // hundredth of it.
    int bills = 100000;
    // May be 0, which buildData then checks as zero dish lines written.
    int linesPerBill = 10;
    // Both engine flags come from --engine: "both" sets both, "sqlite" or "postgres" clears the
    // other.
    bool sqlite = true;
    bool postgres = true;
    // Prints the statement profile even when the start-up goal is met.
    bool profile = false;
    QStringList only; // the parts to run; empty: all

    // Exact match against the trimmed names parseOptions stores, so an empty list selects every
    // part.
    bool wants(const QString &part) const { return only.isEmpty() || only.contains(part); }
};

// Any message during start-up means it did not run as on a ready home: recorded and shown.
class RecordingPrompter : public Prompter {
public:
    // Each message is kept as "caption: text" and echoed to stderr at once; the callers fail
    // afterwards when the list is not empty, so the answer only decides how the start-up carries
    // on.
    Button ask(const Message &message) override
    {
        messages << message.caption + u": "_s + message.text;
        std::fprintf(stderr, "unexpected message: %s\n", messages.back().toUtf8().constData());
        // "Yes" to the failed-connection question ends the start-up instead of opening the wizard.
        return (message.buttons & Yes) ? Yes : Ok;
    }
    // Read by buildData, timeStartup and timeUpgradeCheck, each of which treats any entry as a
    // failed figure.
    QStringList messages;
};

// PostgreSQL server from HOTEL_TEST_PG ("host=... port=... user=... password=..."), maintenance database.
std::optional<ConnectionParams> serverFromEnvironment()
{
    // Unset or blank gives nullopt, and main then prints that PostgreSQL was skipped instead of
    // failing; otherwise serverFromText parses the text.
    const QString text = qEnvironmentVariable("HOTEL_TEST_PG");
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return serverFromText(text);
}

// One data set on one engine: its database and a ready home folder whose settings name it.
struct DataSet {
    // Only the engine's name, shared by all three sets of one engine in the output.
    QString label; // "sqlite", "postgres"
    QString home;
    ConnectionParams params;
    // Both counts are read back from the database after building, not copied from the request.
    int bills = 0;
    int lines = 0;
};

// Writes collocate.ini under home/database, which runEngine creates beforehand; SQLite is recorded
// as "ACCESS" and a server as "MSSQL", the value the start-up reads to pick its engine.
void writeSettings(const DataSet &set)
{
    const QString folder = set.home + u"/database"_s;
    const QString path = folder + u"/collocate.ini"_s;
    // The file is created empty first, so nothing from an earlier run can remain in it.
    TIniIo::createEmpty(path);
    TIniIo ini(path);
    if (set.params.engine == Engine::SQLite) {
        ini.WriteString(Tavro::Section, Tavro::DataObject, u"ACCESS"_s);
    } else {
        ini.WriteString(Tavro::Section, Tavro::DataObject, u"MSSQL"_s);
        // Empty host becomes localhost, and a port above zero is appended, for example
        // "localhost:5433"; port 0 leaves the server name bare.
        QString server = set.params.host.isEmpty() ? u"localhost"_s : set.params.host;
        if (set.params.port > 0)
            server += u':' + QString::number(set.params.port);
        ini.WriteString(Tavro::Section, Tavro::Server, server);
        ini.WriteString(Tavro::Section, Tavro::Uid, set.params.user);
        // Stored as the wizard stores it, so the start-up opens it as it would in use.
        ini.WriteString(Tavro::Section, Tavro::Pwd, Secrets::protect(set.params.password, folder + u"/secret.key"_s));
        ini.WriteBool(Tavro::Section, Tavro::IsNt, false);
    }
    // Without this the start-up would treat the home as new and not as a ready one.
    ini.WriteBool(Tavro::Section, Tavro::IsFirstRun, false);
}

// Multi-row inserts with bound values, each statement prepared once and reused.
class BulkInsert {
public:
    // The full-size query is bound to the connection here but prepared only when the first full
    // batch is ready; the pending list is reserved for one statement's values, columns times rows.
    BulkInsert(QSqlDatabase connection, QString table, QStringList columns, int rowsPerStatement)
        : m_connection(std::move(connection)), m_table(std::move(table)), m_columns(std::move(columns)),
          m_rowsPerStatement(rowsPerStatement), m_full(m_connection)
    {
        m_pending.reserve(m_rowsPerStatement * m_columns.size());
    }

    // The row must carry one value per column, which is not checked; once exactly one statement's
    // worth is pending, for example 18 columns × 50 rows = 900 values, the full statement is
    // prepared on first use, reused for every later batch, and run.
    void add(const QVariantList &row)
    {
        m_pending += row;
        if (m_pending.size() == m_rowsPerStatement * m_columns.size()) {
            if (!m_fullPrepared) {
                prepare(m_full, m_rowsPerStatement);
                m_fullPrepared = true;
            }
            run(m_full);
        }
    }

    // Rows left over from the last full batch go into a statement sized to them alone: 100010
    // bills at 50 a statement leave 10 rows here, 100000 leave none and nothing runs. Must be
    // called before the transaction commits, or those rows are lost.
    void finish()
    {
        if (m_pending.isEmpty())
            return;
        QSqlQuery rest(m_connection);
        prepare(rest, int(m_pending.size() / m_columns.size()));
        run(rest);
    }

private:
    // Builds "insert into T (a, b) values (?, ?), (?, ?), …" with one bracket of marks per row; a
    // prepare failure throws.
    void prepare(QSqlQuery &q, int rows)
    {
        const QString marks = u'(' + QStringList(m_columns.size(), u"?"_s).join(u", "_s) + u')';
        const QString sql = u"insert into "_s + m_table + u" ("_s + m_columns.join(u", "_s) + u") values "_s
            + QStringList(rows, marks).join(u", "_s);
        if (!q.prepare(sql))
            fail(u"prepare failed on "_s + m_table + u": "_s + q.lastError().text());
    }

    // Values are bound by position in the order the rows were added, so bracket k takes the k-th
    // row; the list is cleared only after a successful exec, since a failure throws.
    void run(QSqlQuery &q)
    {
        for (int i = 0; i < m_pending.size(); ++i)
            q.bindValue(i, m_pending.at(i));
        if (!q.exec())
            fail(u"insert failed on "_s + m_table + u": "_s + q.lastError().text());
        m_pending.clear();
    }

    QSqlDatabase m_connection;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerStatement;
    // Prepared lazily, so a table with fewer rows than one statement never prepares the full-size
    // insert.
    QSqlQuery m_full;
    bool m_fullPrepared = false;
    QVariantList m_pending;
};

// A whole year: the bills spread evenly over 365 days, numbered yyyyMMdd + the day's counter.
void buildData(DataSet &set, int bills, int linesPerBill)
{
    // Times the whole build, upgrade check included, for the closing "built in" line.
    QElapsedTimer timer;
    timer.start();
    Database db;
    db.open(set.params);
    // A fresh schema in the empty database or file; the upgrade check below must then find nothing
    // to do.
    SchemaUpgrade::createNew(db);
    // A fixed seed, so every run and both engines get the same bills, dishes and times.
    std::mt19937 random(20240101u);
    // Both ends are inclusive: pick(1, 3) gives 1, 2 or 3.
    auto pick = [&random](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    const QDate firstDay(2023, 1, 1);
    const int days = 365;
    const int dishes = 300;
    // About 900 values a statement on SQLite (far below its limit); ten times that on PostgreSQL, which
    // pays a round trip per statement.
    const int perStatement = set.params.engine == Engine::SQLite ? 50 : 500;
    {
        // All operators, bills and lines go in under one transaction, committed only after both
        // bulk inserts are finished.
        Transaction tx(db);
        // One hash of "bench" serves every operator; hashing once keeps the build from paying for
        // it twelve times.
        const QString hash = Secrets::hashPassword(u"bench"_s);
        const QStringList rights = Operators::rightColumns();
        // The three fixed columns followed by one column and one mark per right, in the order
        // Operators::rightColumns returns them.
        QString columns = u"编号, 姓名, 密码"_s, marks = u"?, ?, ?"_s;
        for (const QString &r : rights) {
            columns += u", "_s + r;
            marks += u", ?"_s;
        }
        for (int i = 1; i <= OperatorCount; ++i) {
            QVariantList values{padded(i, 4), u"操作员%1"_s.arg(i), hash};
            for (qsizetype r = 0; r < rights.size(); ++r)
                values << QVariant(i == 1 || r % 3 != i % 3); // the first one may do everything
            db.exec(u"insert into 管理员设置 ("_s + columns + u") values ("_s + marks + u')', values);
        }

        // Eighteen columns at perStatement rows; the dish lines have four columns, so four times
        // as many rows a statement keeps the number of values per statement close (900 and 800 on
        // SQLite).
        BulkInsert billRows(db.connection(), u"消费单"_s,
                            {u"单号"_s, u"营业日期"_s, u"点菜时间"_s, u"台位编号"_s, u"台位区域"_s, u"人数"_s,
                             u"开单服务员"_s, u"开单机器"_s, u"结帐时间"_s, u"收银员"_s, u"当班编号"_s, u"应付金额"_s,
                             u"折扣"_s, u"折后金额"_s, u"抹零金额"_s, u"实付金额"_s, u"是否刷卡"_s, u"占用时间"_s},
                            perStatement);
        BulkInsert lineRows(db.connection(), u"消费菜品明细"_s, {u"消费单号"_s, u"菜品编号"_s, u"数量"_s, u"价格"_s},
                            perStatement * 4);
        // lastDay starts at -1 so the first bill always opens a new day.
        int lastDay = -1, counter = 0;
        for (int b = 0; b < bills; ++b) {
            // Computed in 64 bits; with 100000 bills, bill 273 gives 273×365/100000 = 0.99, day 0,
            // and bill 274 gives 1.0001, day 1, so each day holds about 274 bills.
            const int day = int(qint64(b) * days / bills);
            // The counter restarts at 1 on every new day, giving each day's bills their own
            // sequence.
            counter = day == lastDay ? counter + 1 : 1;
            lastDay = day;
            const QDate date = firstDay.addDays(day);
            // For example the fifth bill of 2 January 2023 is "20230102" followed by padded(5, 4).
            const QString number = date.toString(u"yyyyMMdd"_s) + padded(counter, 4);
            double total = 0;
            for (int l = 0; l < linesPerBill; ++l) {
                const int dish = pick(1, dishes);
                const int quantity = pick(1, 3);
                // The price follows the dish number, 18 to 116 a unit: dish 57 gives 57 % 50 = 7,
                // 18 + 14 = 32, and quantity 2 makes 64.
                const double amount = quantity * (18 + (dish % 50) * 2);
                total += amount;
                lineRows.add({number, padded(dish, 4), double(quantity), amount});
            }
            // Ordered between 10:00 and 21:00; with at most 150 minutes at the table the checkout
            // is at latest 23:30, so it never wraps past midnight.
            const QTime ordered = QTime(10, 0).addSecs(pick(0, 11 * 3600));
            const int minutes = pick(30, 150);
            // The integer part of the total modulo 5: a total of 347 waives 2 and the bill is paid
            // at 345.
            const double rounding = double(qint64(total) % 5); // the small change waived at checkout
            // A table A plus padded(1..40, 2), a private room one time in four, shift 1 or 2
            // appended to the date, a card one time in five, and the discount 1.0 so the
            // discounted amount equals the total.
            billRows.add({number, date, ordered.toString(u"hh:mm:ss"_s), QString(u'A' + padded(pick(1, 40), 2)),
                          pick(0, 3) == 0 ? u"包间"_s : u"大厅"_s, pick(1, 12), u"服务员%1"_s.arg(pick(1, 20)),
                          u"FRONT1"_s, ordered.addSecs(minutes * 60).toString(u"hh:mm:ss"_s),
                          u"收银员%1"_s.arg(pick(1, 3)),
                          QString(date.toString(u"yyyyMMdd"_s) + QString::number(pick(1, 2))), total, 1.0, total,
                          rounding, total - rounding, pick(0, 4) == 0, double(minutes)});
        }
        // Both finishes come before the commit, so the last partial statements are inside the
        // transaction.
        billRows.finish();
        lineRows.finish();
        tx.commit();
    }
    // Read back rather than trusted: a mismatch with bills and bills × linesPerBill throws.
    set.bills = db.scalar(u"select count(*) from 消费单"_s).toInt();
    set.lines = db.scalar(u"select count(*) from 消费菜品明细"_s).toInt();
    if (set.bills != bills || set.lines != bills * linesPerBill)
        fail(u"data set of %1: %2 bills, %3 lines written"_s.arg(set.label).arg(set.bills).arg(set.lines));
    // Dates as both engines must hold them, over the whole year.
    const QString firstDate = db.scalar(u"select min(营业日期) from 消费单"_s).toString();
    // The last bill's day is (bills − 1) × 365 / bills: day 364, 31 December, for 100000 bills,
    // but day 328 for 10 bills; both are compared as ISO text, so a driver returning dates in
    // another form fails here.
    const QString lastDate = db.scalar(u"select max(营业日期) from 消费单"_s).toString();
    if (firstDate != firstDay.toString(Qt::ISODate)
        || lastDate != firstDay.addDays(qint64(bills - 1) * days / bills).toString(Qt::ISODate))
        fail(u"data set of %1 spans %2 to %3"_s.arg(set.label, firstDate, lastDate));
    // Settled as a server in use would be, so the autovacuum does not run during the timings. Table by
    // table: the catalogues shared by all databases are the superuser's.
    if (set.params.engine == Engine::PostgreSQL)
        for (const QString &table : db.tableNames())
            db.exec(u"VACUUM ANALYZE "_s + table);

    // The layout must already be current: the timed check is then the one every start-up pays.
    RecordingPrompter prompter;
    // The same upgrade the start-up runs, with the recording prompter, so a question during it
    // counts as a failure.
    TBast bast(db, prompter, Clock::system());
    // pAccess for SQLite and pMSSQL for a server, matching the data object written by
    // writeSettings.
    bast.setDBObject(set.params.engine == Engine::SQLite ? pAccess : pMSSQL);
    // On a schema just created, any column added, table created, column dropped or message means
    // the timed check would include work a ready database never does.
    const SchemaUpgrade::Report report = SchemaUpgrade::run(db, bast);
    if (report.columnsAdded || report.tablesCreated || report.columnsDropped || !prompter.messages.isEmpty())
        fail(u"the new database of %1 was not up to date: %2 columns added, %3 tables created, %4 dropped"_s
                 .arg(set.label)
                 .arg(report.columnsAdded)
                 .arg(report.tablesCreated)
                 .arg(report.columnsDropped));
    out(u"data %1: %2 bills, %3 dish lines, %4 operators built in %5 s"_s.arg(set.label)
            .arg(set.bills)
            .arg(set.lines)
            .arg(OperatorCount)
            .arg(timer.elapsed() / 1000.0, 0, 'f', 1));
}

// Time of each statement (until the next one starts, or the end), grouped by its text.
struct StatementProfile {
    // Statements of one text: how many ran and the summed time between each one's start and the
    // next statement or the stop.
    struct Entry {
        int count = 0;
        qint64 nanoseconds = 0;
    };
    // Keyed by the simplified text, so the same statement written with other whitespace is counted
    // together.
    std::map<QString, Entry> byText;
    QElapsedTimer clock;
    QString current;
    qint64 startedAt = 0;
    int statements = 0;

    // Must come before the first statement, since every time is read from this clock.
    void start() { clock.start(); }
    // Closes the running statement before opening the next, so each statement's time includes
    // whatever the program does until the next one starts.
    void statement(const QString &sql)
    {
        stop();
        current = sql.simplified();
        startedAt = clock.nsecsElapsed();
        ++statements;
    }
    // Does nothing when no statement is open; timeStartup calls it once after the operator list,
    // so the close is not charged to the last statement.
    void stop()
    {
        if (current.isEmpty())
            return;
        Entry &e = byText[current];
        ++e.count;
        e.nanoseconds += clock.nsecsElapsed() - startedAt;
        current.clear();
    }
};

// The time in milliseconds and the number of statements the connection counted.
struct StartupRun {
    double ms = 0;
    qint64 statements = 0;
};

// Everything the login window's set-up does on a ready home, plus the operator list and the close.
StartupRun timeStartup(const DataSet &set, StatementProfile *profile = nullptr)
{
    RecordingPrompter prompter;
    QElapsedTimer timer;
    timer.start();
    StartupRun run;
    {
        Services services(set.home, prompter);
        services.serverDatabaseName = set.params.database;
        if (profile) {
            profile->start();
            // Installed before runStartup, so the observer sees every statement of the start-up.
            services.ADOConnection1.setStatementObserver([profile](const QString &sql) { profile->statement(sql); });
        }
        const StartupResult result = runStartup(services);
        // Anything but Ready, or a failed upgrade, throws; the figure would otherwise time a
        // start-up that stopped early.
        if (result.outcome != StartupOutcome::Ready || result.upgradeFailed)
            fail(u"start-up on %1 did not end ready"_s.arg(set.label));
        const QStringList names = Operators::names(services.ADOConnection1);
        if (names.size() != OperatorCount)
            fail(u"start-up on %1 listed %2 operators"_s.arg(set.label).arg(names.size()));
        if (profile)
            profile->stop();
        // Read before close, so the count covers the start-up and the operator list only.
        run.statements = services.ADOConnection1.statementCount();
        services.ADOConnection1.close();
    }
    run.ms = timer.nsecsElapsed() / 1e6;
    if (!prompter.messages.isEmpty())
        fail(u"start-up on %1 showed messages: "_s.arg(set.label) + prompter.messages.join(u" | "_s));
    return run;
}

// The same connection and the operator query with nothing of the program in between.
double timeBare(const DataSet &set)
{
    // A named connection of its own, added and removed on every call, so the bare figure pays for
    // a full open each time just as the start-up does.
    const QString name = u"bench-bare"_s;
    QElapsedTimer timer;
    timer.start();
    int rows = 0;
    {
        // Same driver and the same connection settings as the data set, nothing else set.
        QSqlDatabase db
            = QSqlDatabase::addDatabase(set.params.engine == Engine::SQLite ? u"QSQLITE"_s : u"QPSQL"_s, name);
        if (set.params.engine == Engine::SQLite) {
            db.setDatabaseName(set.params.sqlitePath);
        } else {
            db.setHostName(set.params.host);
            if (set.params.port > 0)
                db.setPort(set.params.port);
            db.setDatabaseName(set.params.database);
            db.setUserName(set.params.user);
            db.setPassword(set.params.password);
        }
        if (!db.open())
            fail(u"bare connection to %1 failed: "_s.arg(set.label) + db.lastError().text());
        {
            QSqlQuery q(db);
            // Forward-only, since the rows are read once in order.
            q.setForwardOnly(true);
            if (!q.exec(OperatorQuery))
                fail(u"bare query on %1 failed: "_s.arg(set.label) + q.lastError().text());
            while (q.next())
                ++rows;
        }
        db.close();
    }
    // Only after every QSqlDatabase and QSqlQuery handle has gone out of scope, as Qt requires
    // before a connection is removed.
    QSqlDatabase::removeDatabase(name);
    const double elapsed = timer.nsecsElapsed() / 1e6;
    // Checked after the time is read, so the check costs nothing in the figure.
    if (rows != OperatorCount)
        fail(u"bare query on %1 read %2 operators"_s.arg(set.label).arg(rows));
    return elapsed;
}

// The upgrade check alone on an open connection: what grows with the data, if anything does.
StartupRun timeUpgradeCheck(const DataSet &set, int runs)
{
    RecordingPrompter prompter;
    Database db;
    db.open(set.params);
    TBast bast(db, prompter, Clock::system());
    bast.setDBObject(set.params.engine == Engine::SQLite ? pAccess : pMSSQL);
    // Starts at the largest double, so the first run always sets the best.
    StartupRun best{std::numeric_limits<double>::max(), 0};
    for (int r = 0; r < runs; ++r) {
        const qint64 before = db.statementCount();
        QElapsedTimer timer;
        timer.start();
        SchemaUpgrade::run(db, bast);
        best.ms = std::min(best.ms, timer.nsecsElapsed() / 1e6);
        best.statements = db.statementCount() - before;
    }
    if (!prompter.messages.isEmpty())
        fail(u"upgrade check on %1 showed messages: "_s.arg(set.label) + prompter.messages.join(u" | "_s));
    return best;
}

// The run whose statements took least, so that one slow moment does not make up the picture.
void printProfile(const DataSet &set, int runs)
{
    StatementProfile profile;
    qint64 bestTotal = std::numeric_limits<qint64>::max();
    for (int r = 0; r < runs; ++r) {
        StatementProfile candidate;
        timeStartup(set, &candidate);
        qint64 total = 0;
        for (const auto &[text, e] : candidate.byText)
            total += e.nanoseconds;
        if (total < bestTotal) {
            bestTotal = total;
            // The winning candidate is moved in whole, its statement count and map together.
            profile = std::move(candidate);
        }
    }
    std::vector<std::pair<QString, StatementProfile::Entry>> entries(profile.byText.begin(), profile.byText.end());
    std::sort(entries.begin(), entries.end(),
              [](const auto &a, const auto &b) { return a.second.nanoseconds > b.second.nanoseconds; });
    out(u"  statements of one start-up on %1: %2 taking %3, slowest kinds first (total, count):"_s.arg(set.label)
            .arg(profile.statements)
            .arg(ms(bestTotal / 1e6)));
    for (const auto &[text, e] : entries) {
        QString shown = text;
        // Long statements are cut to 110 characters: the first 107 and three dots.
        if (shown.size() > 110)
            shown = shown.left(107) + u"..."_s;
        // The time is right-aligned in nine characters, and the count left-aligned in three.
        out(u"  %1 x%2  %3"_s.arg(ms(e.nanoseconds / 1e6), 9).arg(e.count, -3).arg(shown));
    }
}

// Start-up against bare on the full set, then start-up and the upgrade check on full against small;
// the bill review's first paint on full against small and least.
bool measure(const DataSet &full, const DataSet &small, const DataSet &least, const Options &o)
{
    // All three start at the largest double, so the first round sets each.
    double startup = std::numeric_limits<double>::max(), bare = startup, startupSmall = startup;
    qint64 statements = 0;
    // Interleaved, so that a slow phase of the machine touches all three alike.
    for (int r = 0; r < o.runs; ++r) {
        const StartupRun s = timeStartup(full);
        startup = std::min(startup, s.ms);
        statements = s.statements;
        bare = std::min(bare, timeBare(full));
        startupSmall = std::min(startupSmall, timeStartup(small).ms);
    }
    // Run after the interleaved loop, each on its own open connection, so no start-up shares its
    // timing.
    const StartupRun check = timeUpgradeCheck(full, o.runs);
    const StartupRun checkSmall = timeUpgradeCheck(small, o.runs);

    bool missed = false;
    // Any missed figure sets missed, which stays set; the return value is its negation.
    auto verdict = [&missed](bool ok) {
        missed = missed || !ok;
        return ok ? u"OK"_s : u"MISSED"_s;
    };
    // A ratio of 0.9 counts as flat and passes, 1.3 is missed, and so is 0.7.
    auto flat = [](double r) { return r >= FlatLow && r <= FlatHigh; };

    const double ratio = startup / bare;
    out(u"startup %1: %2 vs bare %3 = %4 (goal <= %5x) %6"_s.arg(full.label, ms(startup), ms(bare), ratioText(ratio))
            .arg(StartupGoal, 0, 'f', 0)
            .arg(verdict(ratio <= StartupGoal)));
    out(u"  %1 statements in one start-up, 1 bare"_s.arg(statements));
    const double rowsRatio = startup / startupSmall;
    out(u"startup by rows %1: %2 on %3 bills / %4 lines vs %5 on %6 / %7 = %8 (goal ~1x, flat) %9"_s
            .arg(full.label, ms(startup))
            .arg(full.bills)
            .arg(full.lines)
            .arg(ms(startupSmall))
            .arg(small.bills)
            .arg(small.lines)
            .arg(ratioText(rowsRatio), verdict(flat(rowsRatio))));
    // What the user waits for: hotel from its start to its login window painted, against the bare
    // program's plain login window over the same connection and operator query.
    {
        // Filled by bareArguments with what the bare window program needs in its environment, such
        // as the password it reads from LUNET_BARE_PASSWORD.
        QProcessEnvironment bareEnvironment;
        const QStringList bareArguments = FirstWindow::bareArguments(u"hotel"_s, full.params, bareEnvironment);
        // hotel is started with --home pointing at the full set's folder and the bare program with
        // the matching connection arguments, timed in turns over o.runs.
        const FirstWindow::Figure f
            = FirstWindow::timeInTurns(QString::fromUtf8(HOTEL_PROGRAM), {u"--home"_s, full.home},
                                       QString::fromUtf8(BARE_WINDOW_PROGRAM), bareArguments, bareEnvironment, o.runs);
        const double window = f.ours, bareWindow = f.bare;
        const QString shown = f.window;
        const double windowRatio = window / bareWindow;
        out(u"hotel start-up to its first window %1: %2 vs bare %3 = %4 (goal <= %5x) %6"_s
                .arg(full.label, ms(window), ms(bareWindow), ratioText(windowRatio))
                .arg(StartupGoal, 0, 'f', 0)
                .arg(verdict(windowRatio <= StartupGoal)));
        out(u"  a process started offscreen until its first window (%1) says it is painted; bare = a plain Qt "
            u"program: open + \"%2\" + a plain login window painted"_s.arg(shown, OperatorQuery));
    }
    const double checkRatio = check.ms / checkSmall.ms;
    out(u"upgrade check by rows %1: %2 vs %3 = %4 (goal ~1x, flat) %5"_s.arg(
        full.label, ms(check.ms), ms(checkSmall.ms), ratioText(checkRatio), verdict(flat(checkRatio))));
    out(u"  %1 statements in one upgrade check"_s.arg(check.statements));
    // The profile is shown when asked for, and also whenever the in-process start-up misses its
    // goal.
    if (o.profile || ratio > StartupGoal)
        printProfile(full, o.runs);

    // The paged query's first page on full and small, and a bare limited query on full; the bare
    // one is measured only on the full set.
    const double page = ServicesBench::firstPage(full.params, o.runs);
    const double barePage = ServicesBench::bareFirstPage(full.params, o.runs);
    const double pageSmall = ServicesBench::firstPage(small.params, o.runs);
    out(u"first page %1: %2 vs bare %3 = %4 (goal <= %5x) %6"_s
            .arg(full.label, ms(page), ms(barePage), ratioText(page / barePage))
            .arg(PageGoal, 0, 'f', 0)
            .arg(verdict(page / barePage <= PageGoal)));
    out(u"first page by rows %1: %2 on %3 lines vs %4 on %5 = %6 (goal ~1x, flat) %7"_s.arg(full.label, ms(page))
            .arg(full.lines)
            .arg(ms(pageSmall))
            .arg(small.lines)
            .arg(ratioText(page / pageSmall), verdict(flat(page / pageSmall))));

    // The bill review as the menu opens it: its first page on the screen before the bills are counted.
    const ServicesBench::WindowFigure review = ServicesBench::billReviewFirstPaint(full.home, full.params, o.runs);
    // The full set's figure, measured once, is set against each of the smaller sets in turn.
    for (const DataSet *other : {&small, &least}) {
        const ServicesBench::WindowFigure less
            = ServicesBench::billReviewFirstPaint(other->home, other->params, o.runs);
        // FlatHigh serves as an upper bound alone here: the review on full may be at most 1.25
        // times as slow as on the smaller set, and faster is no fault.
        const double reviewRatio = review.paint / less.paint;
        out(u"bill review first paint Ttmtotaldlg by rows %1: first page on the screen %2 on %3 lines vs %4 on %5 = %6 "
            u"(goal <= %7x) %8"_s.arg(full.label, ms(review.paint))
                .arg(full.lines)
                .arg(ms(less.paint))
                .arg(other->lines)
                .arg(ratioText(reviewRatio))
                .arg(FlatHigh, 0, 'f', 2)
                .arg(verdict(reviewRatio <= FlatHigh)));
        out(u"  the totals and the page count on the screen after it: %1 on %2 lines, %3 on %4 lines"_s
                .arg(ms(review.settled))
                .arg(full.lines)
                .arg(ms(less.settled))
                .arg(other->lines));
        // Resident memory on full minus that on the smaller set; a negative growth passes.
        const qint64 reviewGrowth = review.residentKb - less.residentKb;
        out(u"bill review memory while open %1: %2 on %3 lines vs %4 on %5 lines, %6 more (goal <= %7 more) %8"_s
                .arg(full.label, megabytes(review.residentKb))
                .arg(full.lines)
                .arg(megabytes(less.residentKb))
                .arg(other->lines)
                .arg(megabytes(reviewGrowth), megabytes(MemoryGrowthKb))
                .arg(verdict(reviewGrowth <= MemoryGrowthKb)));
    }

    // The program's page count against a bare count on the full set only.
    const double count = ServicesBench::pageCount(full.params, o.runs);
    const double bareCount = ServicesBench::bareCount(full.params, o.runs);
    out(u"page count %1: %2 vs bare count %3 = %4 (goal <= %5x) %6"_s
            .arg(full.label, ms(count), ms(bareCount), ratioText(count / bareCount))
            .arg(PageGoal, 0, 'f', 0)
            .arg(verdict(count / bareCount <= PageGoal)));

    // The day after the year both sets hold, busy already.
    const QDate nextDay(2024, 1, 1);
    // A figure well under a millisecond: more runs, so that the best of them is not a noisy one.
    const int nextRuns = std::max(o.runs, 30);
    // The total over ServicesBench::NextNumberCalls calls, divided below to show the time of one
    // call.
    const double next = ServicesBench::nextBillNumbers(full.params, nextDay, nextRuns);
    const double nextSmall = ServicesBench::nextBillNumbers(small.params, nextDay, nextRuns);
    out(u"next bill number by rows %1: %2 on %3 bills vs %4 on %5 = %6 (goal ~1x, flat) %7"_s
            .arg(full.label, ms(next / ServicesBench::NextNumberCalls))
            .arg(full.bills)
            .arg(ms(nextSmall / ServicesBench::NextNumberCalls))
            .arg(small.bills)
            .arg(ratioText(next / nextSmall), verdict(flat(next / nextSmall))));
    out(u"  TBast::NextSerialNo() with %1 bills of the day taken before"_s.arg(ServicesBench::DayBills));
    // True when every verdict above was OK.
    return !missed;
}

// A database of its own on the server, dropped again however the run ends.
class ServerDatabase {
public:
    // `fresh`: the name must not be taken yet; it is not the bench's to drop (the programs' own "food").
    ServerDatabase(const ConnectionParams &server, const QString &name, bool fresh = false)
        : m_server(server), m_name(name)
    {
        // Counts the rows in pg_database with that name and refuses rather than drop a database of
        // that name found on the server.
        if (fresh) {
            Database db;
            db.open(m_server);
            if (db.scalar(u"select count(*) from pg_database where datname = ?"_s, {m_name}).toInt() > 0) {
                fail(u"the server already has a database %1, which hotel and velmar open; the start-up figures "
                     u"need a server without it"_s.arg(name));
            }
        }
        // Any database left under the name is dropped first, then a new one is made; TEMPLATE
        // template0 is needed for PostgreSQL to accept an encoding other than template1's.
        ServerDatabaseDrop::drop(m_server, m_name);
        admin(u"CREATE DATABASE "_s + m_name + u" ENCODING 'UTF8' TEMPLATE template0"_s);
    }
    // Runs on normal scope exit and during unwinding from fail; a DbError is reported instead of
    // escaping, as an exception leaving a destructor during unwinding would end the program.
    ~ServerDatabase()
    {
        try {
            ServerDatabaseDrop::drop(m_server, m_name);
        } catch (const DbError &e) {
            std::fprintf(stderr, "could not drop %s: %s\n", qPrintable(m_name), qPrintable(e.driverText()));
        }
    }
    // Not copyable, so only one object ever drops the database.
    ServerDatabase(const ServerDatabase &) = delete;
    ServerDatabase &operator=(const ServerDatabase &) = delete;

    // The server's parameters with only the database name replaced.
    ConnectionParams params() const
    {
        ConnectionParams p = m_server;
        p.database = m_name;
        return p;
    }

private:
    // Each statement opens its own connection to the server's maintenance database, closed when db
    // goes out of scope.
    void admin(const QString &sql)
    {
        Database db;
        db.open(m_server);
        db.exec(sql);
    }
    ConnectionParams m_server;
    QString m_name;
};

// One temporary root per engine, removed with its folders when root goes out of scope; each part
// gets its own subfolder and, on PostgreSQL, databases that live only for its block, so they are
// dropped before the next part starts.
bool runEngine(Engine engine, const Options &o, const ConnectionParams &server)
{
    QTemporaryDir root;
    if (!root.isValid())
        fail(u"no temporary folder: "_s + root.errorString());
    const QString label = engine == Engine::SQLite ? u"sqlite"_s : u"postgres"_s;
    bool met = true;
    if (o.wants(u"startup"_s)) {
        // Declared inside the startup block, so the full set's database, which has the programs'
        // name, is dropped before the attendance part asks for that name fresh.
        std::unique_ptr<ServerDatabase> owned[3];
        DataSet sets[3];
        // The least, a hundredth of the bills, only for the bill review's first paint.
        const int bills[3] = {o.bills, std::max(1, o.bills / 10), std::max(1, o.bills / 100)};
        const QString names[3] = {u"full"_s, u"small"_s, u"least"_s};
        for (int i = 0; i < 3; ++i) {
            DataSet &set = sets[i];
            set.label = label;
            set.home = root.path() + u"/"_s + names[i];
            if (!QDir().mkpath(set.home + u"/database"_s))
                fail(u"cannot create "_s + set.home);
            if (engine == Engine::SQLite) {
                set.params.engine = Engine::SQLite;
                set.params.sqlitePath = set.home + u"/database/food.db"_s;
            } else {
                // The full set under the name the programs open, for their start-ups to the first window.
                owned[i] = i == 0 ? std::make_unique<ServerDatabase>(server, FirstWindow::ProgramsDatabase, true)
                                  : std::make_unique<ServerDatabase>(server, u"lunet_bench_"_s + names[i]);
                set.params = owned[i]->params();
            }
            // Settings first, then data; all three sets are built before any figure is measured.
            writeSettings(set);
            buildData(set, bills[i], o.linesPerBill);
        }
        met = measure(sets[0], sets[1], sets[2], o);
    }
    if (o.wants(u"orders"_s)) {
        std::unique_ptr<ServerDatabase> ordersDb;
        if (engine == Engine::PostgreSQL)
            ordersDb = std::make_unique<ServerDatabase>(server, u"lunet_bench_orders"_s);
        // The part runs before the && is taken, so every selected part runs even after an earlier
        // one missed; on SQLite empty parameters are passed and the part works under its folder.
        met = OrderBench::run(label, ordersDb ? ordersDb->params() : ConnectionParams{}, root.path() + u"/orders"_s,
                              o.runs)
            && met;
    }
    if (o.wants(u"storedvalue"_s)) {
        std::unique_ptr<ServerDatabase> storedValueDb;
        if (engine == Engine::PostgreSQL)
            storedValueDb = std::make_unique<ServerDatabase>(server, u"lunet_bench_storedvalue"_s);
        met = StoredValueBench::run(label, storedValueDb ? storedValueDb->params() : ConnectionParams{},
                                    root.path() + u"/storedvalue"_s, o.runs)
            && met;
    }
    if (o.wants(u"payment"_s)) {
        std::unique_ptr<ServerDatabase> paymentDb;
        if (engine == Engine::PostgreSQL)
            paymentDb = std::make_unique<ServerDatabase>(server, u"lunet_bench_payment"_s);
        met = PaymentBench::run(label, paymentDb ? paymentDb->params() : ConnectionParams{},
                                root.path() + u"/payment"_s, o.runs)
            && met;
    }
    if (o.wants(u"credit"_s)) {
        std::unique_ptr<ServerDatabase> creditDb;
        if (engine == Engine::PostgreSQL)
            creditDb = std::make_unique<ServerDatabase>(server, u"lunet_bench_credit"_s);
        met = CreditBench::run(label, creditDb ? creditDb->params() : ConnectionParams{}, root.path() + u"/credit"_s,
                               o.runs)
            && met;
    }
    if (o.wants(u"customers"_s)) {
        std::unique_ptr<ServerDatabase> customersDb;
        if (engine == Engine::PostgreSQL)
            customersDb = std::make_unique<ServerDatabase>(server, u"lunet_bench_customers"_s);
        met = CustomerBench::run(label, customersDb ? customersDb->params() : ConnectionParams{},
                                 root.path() + u"/customers"_s, o.runs)
            && met;
    }
    if (o.wants(u"reservations"_s)) {
        std::unique_ptr<ServerDatabase> manyDb, fewDb;
        if (engine == Engine::PostgreSQL) {
            manyDb = std::make_unique<ServerDatabase>(server, u"lunet_bench_reservations"_s);
            fewDb = std::make_unique<ServerDatabase>(server, u"lunet_bench_reservations_few"_s);
        }
        met = ReservationBench::run(label, manyDb ? manyDb->params() : ConnectionParams{},
                                    fewDb ? fewDb->params() : ConnectionParams{}, root.path() + u"/reservations"_s,
                                    o.runs)
            && met;
    }
    if (o.wants(u"shifts"_s)) {
        std::unique_ptr<ServerDatabase> manyDb, fewDb;
        if (engine == Engine::PostgreSQL) {
            manyDb = std::make_unique<ServerDatabase>(server, u"lunet_bench_shifts"_s);
            fewDb = std::make_unique<ServerDatabase>(server, u"lunet_bench_shifts_few"_s);
        }
        met = ShiftBench::run(label, manyDb ? manyDb->params() : ConnectionParams{},
                              fewDb ? fewDb->params() : ConnectionParams{}, root.path() + u"/shifts"_s, o.runs)
            && met;
    }
    if (o.wants(u"warehouse"_s)) {
        std::unique_ptr<ServerDatabase> fullDb, smallDb;
        if (engine == Engine::PostgreSQL) {
            fullDb = std::make_unique<ServerDatabase>(server, u"lunet_bench_warehouse"_s);
            smallDb = std::make_unique<ServerDatabase>(server, u"lunet_bench_warehouse_small"_s);
        }
        met = WarehouseBench::run(label, fullDb ? fullDb->params() : ConnectionParams{},
                                  smallDb ? smallDb->params() : ConnectionParams{}, root.path() + u"/warehouse"_s,
                                  o.runs)
            && met;
    }
    if (o.wants(u"attendance"_s)) {
        std::unique_ptr<ServerDatabase> fullDb, smallDb;
        if (engine == Engine::PostgreSQL) {
            // The programs' database name again, fresh; the attendance start-ups to the first
            // window need the data set under the name the programs open.
            fullDb = std::make_unique<ServerDatabase>(server, FirstWindow::ProgramsDatabase, true);
            smallDb = std::make_unique<ServerDatabase>(server, u"lunet_bench_attendance_small"_s);
        }
        met = AttendanceBench::run(label, fullDb ? fullDb->params() : ConnectionParams{},
                                   smallDb ? smallDb->params() : ConnectionParams{}, root.path() + u"/attendance"_s,
                                   o.runs)
            && met;
    }
    if (o.wants(u"statistics"_s)) {
        std::unique_ptr<ServerDatabase> fullDb, smallDb, leastDb;
        if (engine == Engine::PostgreSQL) {
            fullDb = std::make_unique<ServerDatabase>(server, u"lunet_bench_statistics"_s);
            smallDb = std::make_unique<ServerDatabase>(server, u"lunet_bench_statistics_small"_s);
            leastDb = std::make_unique<ServerDatabase>(server, u"lunet_bench_statistics_least"_s);
        }
        met = StatisticsBench::run(label, fullDb ? fullDb->params() : ConnectionParams{},
                                   smallDb ? smallDb->params() : ConnectionParams{},
                                   leastDb ? leastDb->params() : ConnectionParams{}, root.path() + u"/statistics"_s,
                                   o.runs)
            && met;
    }
    if (o.wants(u"reports"_s)) {
        std::unique_ptr<ServerDatabase> yearDb, monthDb, stockDb;
        if (engine == Engine::PostgreSQL) {
            yearDb = std::make_unique<ServerDatabase>(server, u"lunet_bench_reports_year"_s);
            monthDb = std::make_unique<ServerDatabase>(server, u"lunet_bench_reports_month"_s);
            stockDb = std::make_unique<ServerDatabase>(server, u"lunet_bench_reports_stock"_s);
        }
        // The reports also get the bill count from --bills.
        met = ReportBench::run(label, yearDb ? yearDb->params() : ConnectionParams{},
                               monthDb ? monthDb->params() : ConnectionParams{},
                               stockDb ? stockDb->params() : ConnectionParams{}, root.path() + u"/reports"_s, o.bills,
                               o.runs)
            && met;
    }
    if (o.wants(u"maintenance"_s)) {
        std::unique_ptr<ServerDatabase> maintenanceDb;
        if (engine == Engine::PostgreSQL)
            maintenanceDb = std::make_unique<ServerDatabase>(server, u"lunet_bench_maintenance"_s);
        met = MaintenanceBench::run(label, maintenanceDb ? maintenanceDb->params() : ConnectionParams{},
                                    root.path() + u"/maintenance"_s, o.runs)
            && met;
    }
    // The board's dining room, in a database of its own.
    if (o.wants(u"board"_s)) {
        std::unique_ptr<ServerDatabase> boardDb;
        if (engine == Engine::PostgreSQL)
            boardDb = std::make_unique<ServerDatabase>(server, u"lunet_bench_board"_s);
        // The board also gets --profile.
        met = BoardBench::run(label, boardDb ? boardDb->params() : ConnectionParams{}, root.path() + u"/board"_s,
                              o.runs, o.profile)
            && met;
    }
    return met;
}

// QCommandLineParser::process exits the program itself for --help and for unknown options;
// everything else bad throws through fail.
Options parseOptions(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Start-up of the restaurant system on a year of data, against bare statements."_s);
    parser.addHelpOption();
    const QCommandLineOption runs(u"runs"_s, u"Runs per figure; the best counts (default 15)."_s, u"n"_s, u"15"_s);
    const QCommandLineOption bills(u"bills"_s, u"Bills of the full data set (default 100000)."_s, u"n"_s, u"100000"_s);
    const QCommandLineOption lines(u"lines-per-bill"_s, u"Kept dish lines per bill (default 10)."_s, u"n"_s, u"10"_s);
    const QCommandLineOption engine(u"engine"_s, u"sqlite, postgres or both (default both)."_s, u"name"_s, u"both"_s);
    const QCommandLineOption profile(u"profile"_s, u"Show the statements of one start-up with their times."_s);
    const QCommandLineOption only(
        u"only"_s, u"Run only these parts, comma-separated: %1 (default all)."_s.arg(Parts.join(u", "_s)), u"parts"_s);
    parser.addOptions({runs, bills, lines, engine, profile, only});
    parser.process(app);

    Options o;
    bool ok1 = false, ok2 = false, ok3 = false;
    // Each number is parsed with its own flag, so text such as "abc" fails instead of becoming 0.
    o.runs = parser.value(runs).toInt(&ok1);
    o.bills = parser.value(bills).toInt(&ok2);
    o.linesPerBill = parser.value(lines).toInt(&ok3);
    // Bill numbers hold four digits of the day's counter.
    if (!ok1 || !ok2 || !ok3 || o.runs < 1 || o.bills < 10 || o.bills > 3650000 || o.linesPerBill < 0)
        fail(u"bad --runs, --bills or --lines-per-bill"_s);
    const QString e = parser.value(engine);
    if (e != u"both"_s && e != u"sqlite"_s && e != u"postgres"_s)
        fail(u"--engine must be sqlite, postgres or both"_s);
    // "both" leaves both flags true; each single name clears the other.
    o.sqlite = e != u"postgres"_s;
    o.postgres = e != u"sqlite"_s;
    o.profile = parser.isSet(profile);
    // Empty items are skipped and each item is trimmed, so "startup, warehouse" selects both; an
    // unknown name throws with the list of valid ones.
    for (const QString &part : parser.value(only).split(u',', Qt::SkipEmptyParts)) {
        if (!Parts.contains(part.trimmed()))
            fail(u"--only takes "_s + Parts.join(u", "_s));
        o.only << part.trimmed();
    }
    return o;
}

} // namespace

int main(int argc, char *argv[])
{
    // The board is a widget; it needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made after the platform variable is set, since the platform is chosen when the application
    // object is built.
    QApplication app(argc, argv);
    try {
        // Parsed inside the try, so a bad option is printed and exits with 1 like any other
        // failure.
        const Options o = parseOptions(app);
        out(u"best of %1 runs; start-up = runStartup() + operator list + close; bare = open + \"%2\" + close"_s
                .arg(o.runs)
                .arg(OperatorQuery));
        bool allMet = true;
        if (o.wants(u"export"_s)) {
            // At most five runs, however many --runs asks for.
            const int runs = std::min(o.runs, 5);
            // Best of each, the two taken in turns (the order swapped every round), so that a slow
            // phase of a shared machine touches both alike.
            double ours = std::numeric_limits<double>::max(), bare = ours;
            for (int r = 0; r < runs; ++r) {
                const auto timeOurs = [&] { ours = std::min(ours, ServicesBench::exportRows(ExportRows, 1)); };
                const auto timeBare = [&] { bare = std::min(bare, ServicesBench::bareExportRows(ExportRows, 1)); };
                // Odd rounds time the bare writer first and even rounds ours first.
                if (r % 2) {
                    timeBare();
                    timeOurs();
                } else {
                    timeOurs();
                    timeBare();
                }
            }
            const bool met = ours / bare <= ExportGoal;
            allMet = allMet && met;
            out(u"export of %1 rows: %2 vs bare libxlsxwriter %3 = %4 (goal <= %5x) %6"_s.arg(ExportRows)
                    .arg(ms(ours), ms(bare), ratioText(ours / bare))
                    .arg(ExportGoal, 0, 'f', 1)
                    .arg(met ? u"OK"_s : u"MISSED"_s));
        }
        // SQLite needs no server, so empty parameters are passed; its figures come before
        // PostgreSQL's.
        if (o.sqlite)
            allMet = runEngine(Engine::SQLite, o, {}) && allMet;
        if (o.postgres) {
            if (const auto server = serverFromEnvironment())
                allMet = runEngine(Engine::PostgreSQL, o, *server) && allMet;
            else
                out(u"postgres: skipped (HOTEL_TEST_PG is not set)"_s);
        }
        out(allMet ? u"all goals met"_s : u"goals MISSED (see above)"_s);
        return 0; // a missed goal is a finding, not a failure
    } catch (const DbError &e) {
        // A database error shows its text, the driver's text and the statement that failed, each
        // on its own line.
        std::fprintf(stderr, "lunet-bench: %s\n  %s\n  %s\n", qPrintable(e.text()), qPrintable(e.driverText()),
                     qPrintable(e.statement()));
    } catch (const AppError &e) {
        std::fprintf(stderr, "lunet-bench: %s\n", qPrintable(e.text()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "lunet-bench: %s\n", e.what());
    }
    // Reached only through one of the handlers above; a run that finishes returns 0 even with
    // missed goals.
    return 1;
}
