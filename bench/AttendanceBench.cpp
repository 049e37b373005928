/*
 * Benchmarks the program's attendance work against bare Qt SQL doing the same work, on two data
 * sets: a full year of attendance rows and a small set of 100 rows, each in its own home with a
 * settings file. run builds both sets first. It then measures, in turn, the start-up, the start-up
 * to a painted first window, the attendance list, the attendance count and a pair of punches, and
 * prints each figure with its goal and an OK or MISSED verdict. Each measurement drops one warm-up
 * round and keeps the fastest of the rest, interleaving or alternating the sides so that a slow
 * phase of the machine touches both. Every measurement also checks that both sides read or wrote
 * the same thing and that no message was shown, and a failed check throws.
 */
#include "AttendanceBench.h"

#include "AttendanceRecords.h"
#include "AttendanceRules.h"
#include "BareStatements.h"
#include "BenchOutput.h"
#include "ClockIn.h"
#include "FirstWindow.h"
#include "IniIo.h"
#include "Prompter.h"
#include "RecordListModel.h"
#include "SchemaUpgrade.h"
#include "Secrets.h"
#include "Services.h"
#include "SettingsKeys.h"
#include "Startup.h"
#include "Transaction.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;
using namespace BenchOutput;

namespace AttendanceBench {

namespace {

// timeVelmar fails unless the employee list holds exactly this many, and nameOf and the picked
// waiter names draw from this range.
constexpr int Employees = 200;
constexpr int Days = 365;
constexpr int FullRows = Employees * Days; // a year of every employee's days
// Half of one day: only employees 0 to 99 on FirstDay, so the small set keeps all 200 employees
// but almost no attendance.
constexpr int SmallRows = 100;
constexpr int Bills = 100000; // a year of a busy restaurant
constexpr double StartupGoal = 2.0; // velmar's start-up against a bare connection and its two lists
constexpr double PunchGoal = 1.5; // an arrival and a departure against their statements run bare
constexpr double ListGoal = 1.5; // the attendance list and its count against the bare select and count
// full/small within these counts as flat, as for the other figures by rows
constexpr double FlatLow = 0.8, FlatHigh = 1.25;
constexpr int FirstScreen = 40; // rows a maximised list shows before it scrolls, every value read
// Row i lands on FirstDay + i / 200, so the last of the 73000 full rows falls on day 364,
// 2023-12-31; PunchDay is the next day, which leaves the rows from PunchDay on to the punches
// alone.
const QDate FirstDay(2023, 1, 1);
const QDate PunchDay(2024, 1, 1); // the punches go to the days after the year, one a round
// Every hashed employee's clock-in password, and the one that the punches and the password check
// type.
const QString Password = u"1234"_s;
// What velmar's window lists when it opens, as ClockIn and AttendanceRules read it.
const QString EmployeeList = u"select 编号, 姓名, 性别, 考勤密码 from 员工信息 order by 编号"_s;
// timeVelmarBare and timeVelmar both expect this list to return exactly the three Shifts rows.
const QString ShiftList = u"select 班次 from 班次设置"_s;
// Two employees with a clock-in password, as every real punch checks one: one punches through
// ClockIn, the other through the same check and the bare statements.
const QString OursNumber = u"0009"_s, BareNumber = u"0012"_s;

// One shift's rule as buildData writes it into 考勤设置; lateLimit is in minutes, since every use
// multiplies it by 60 for addSecs.
struct Shift {
    QString name;
    QTime start, end;
    int lateLimit;
};
// Employee e works Shifts[e % 3] in the built data, while the punches always use the first shift.
const Shift Shifts[] = {{u"早班"_s, QTime(8, 0), QTime(17, 0), 60},
                        {u"中班"_s, QTime(11, 0), QTime(20, 0), 60},
                        {u"晚班"_s, QTime(16, 0), QTime(23, 30), 30}};

// Twenty surnames and twenty given names, indexed by nameOf.
const QStringList Surnames{u"王"_s, u"李"_s, u"张"_s, u"刘"_s, u"陈"_s, u"杨"_s, u"赵"_s, u"黄"_s, u"周"_s, u"吴"_s,
                           u"徐"_s, u"孙"_s, u"胡"_s, u"朱"_s, u"高"_s, u"林"_s, u"何"_s, u"郭"_s, u"马"_s, u"罗"_s};
const QStringList GivenNames{u"芳"_s, u"伟"_s, u"娜"_s, u"敏"_s,   u"静"_s, u"丽"_s, u"强"_s,
                             u"磊"_s, u"军"_s, u"洋"_s, u"勇"_s,   u"艳"_s, u"杰"_s, u"娟"_s,
                             u"涛"_s, u"明"_s, u"超"_s, u"秀英"_s, u"霞"_s, u"平"_s};
// Employee e's kind is Kinds[e % 5].
const QStringList Kinds{u"服务员"_s, u"厨师"_s, u"收银员"_s, u"传菜员"_s, u"保洁"_s};

// Every check in the bench ends here: the text goes up as a std::runtime_error, leaving whatever
// measurement was running.
[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

QString number(int e)
{
    // Numbers start from 1: e = 0 gives padded(1, 4), and the checks compare these strings with
    // OursNumber and BareNumber.
    return padded(e + 1, 4);
}

// A few names come twice, as in any staff of 200.
QString nameOf(int e)
{
    // For e = 25 the surname index is 25 % 20 = 5 and the given-name index is (175 + 1) % 20 = 16;
    // the e / 20 term adds one for each further 20 employees.
    return Surnames[e % Surnames.size()] + GivenNames[(e * 7 + e / 20) % GivenNames.size()];
}

QString timeText(const QTime &t)
{
    // Times are stored as text with seconds, the same form that the punches write and check()
    // compares against.
    return t.toString(u"hh:mm:ss"_s);
}

// Rows inserted many to a statement, as the other data sets are built.
void insertRows(Database &db, const QString &table, const QStringList &columns, const std::vector<QVariantList> &rows)
{
    // With 73000 attendance rows this makes 1460 statements on SQLite and 146 on any other engine.
    const int perStatement = db.engine() == Engine::SQLite ? 50 : 500;
    // One placeholder group per row, e.g. (?, ?, ?) for three columns, repeated below to the
    // batch's row count.
    const QString marks = u'(' + QStringList(columns.size(), u"?"_s).join(u", "_s) + u')';
    // The last batch may be short: 120 rows at 50 a statement go as 50, 50 and 20.
    for (size_t from = 0; from < rows.size(); from += size_t(perStatement)) {
        const size_t to = std::min(rows.size(), from + size_t(perStatement));
        QVariantList values;
        // Values are flattened row after row in column order, matching the placeholder groups.
        for (size_t r = from; r < to; ++r)
            values += rows[r];
        db.exec(u"insert into "_s + table + u" ("_s + columns.join(u", "_s) + u") values "_s
                    + QStringList(qsizetype(to - from), marks).join(u", "_s),
                values);
    }
}

// 200 employees (every third with a hashed clock-in password), three shifts with their rules, the
// first `rows` days of employees as the punches leave them (day by day, in number order), and a
// year of bills, only the bills themselves: the attendance reads no bill, they only make the
// database as large as one in use.
void buildData(Database &db, int rows)
{
    // The schema is created on the fresh database first, since every insert below needs its
    // tables.
    SchemaUpgrade::createNew(db);
    // A fixed seed makes every build of the same row count draw the same values.
    std::mt19937 random(20240105u);
    // Both ends are inclusive, as in std::uniform_int_distribution.
    auto pick = [&random](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    // All three tables are filled in one transaction, committed only after the last insert.
    Transaction tx(db);
    // Hashed once, so every employee with a password shares this hash.
    const QString hash = Secrets::hashPassword(Password);
    std::vector<QVariantList> batch;
    // Values follow the column list of the insertRows call below; the password column holds the
    // hash only when e % 3 == 2 and is empty otherwise.
    for (int e = 0; e < Employees; ++e)
        batch.push_back({number(e), nameOf(e), e % 3 ? u"女"_s : u"男"_s, Kinds[e % Kinds.size()],
                         u"1390000%1"_s.arg(padded(e, 4)), e % 3 == 2 ? QVariant(hash) : QVariant(u""_s)});
    insertRows(db, u"员工信息"_s, {u"编号"_s, u"姓名"_s, u"性别"_s, u"类型"_s, u"联系方式"_s, u"考勤密码"_s}, batch);
    // Each shift gets its name in 班次设置 and its rule in 考勤设置, the table from which the punches read
    // the rule.
    for (const Shift &s : Shifts) {
        db.exec(u"insert into 班次设置 (班次) values (?)"_s, {s.name});
        db.exec(u"insert into 考勤设置 (班次, 上班时间, 下班时间, 迟到时限) values (?, ?, ?, ?)"_s,
                {s.name, timeText(s.start), timeText(s.end), s.lateLimit});
    }

    // The batch is reused table by table; clearing it keeps the employee rows out of the
    // attendance insert.
    batch.clear();
    batch.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i) {
        // Rows run day by day: i = 0..199 are FirstDay for employees 0..199, and i = 200 starts
        // the next day with employee 0.
        const int e = i % Employees;
        const Shift &s = Shifts[e % 3];
        // A percentage draw: 0–1 leave, 2 absent, 3–8 late, 9–11 left early and 12–99 on time, so
        // about 88 rows in 100 are on time.
        const int kind = pick(0, 99);
        QString in, out;
        bool onTime = false, late = false, early = false, absent = false, leave = false;
        if (kind < 2) {
            // A day on leave has neither an arrival nor a departure text.
            leave = true;
        } else if (kind < 3) {
            // Absent arrives 1 to 90 minutes beyond the late limit and has no departure; for the
            // morning shift that is 09:01 to 10:30.
            absent = true;
            in = timeText(s.start.addSecs((s.lateLimit + pick(1, 90)) * 60));
        } else if (kind < 9) {
            // Late stays inside the limit, 1 to lateLimit - 1 minutes after the start, e.g. 08:01
            // to 08:59 for the morning shift.
            late = true;
            in = timeText(s.start.addSecs(pick(1, s.lateLimit - 1) * 60));
            out = timeText(s.end.addSecs(pick(0, 25) * 60));
        } else if (kind < 12) {
            // Left early: arrival up to 20 minutes before the start, departure 5 to 120 minutes
            // before the end.
            early = true;
            in = timeText(s.start.addSecs(-pick(0, 20) * 60));
            out = timeText(s.end.addSecs(-pick(5, 120) * 60));
        } else {
            // On time: arrival up to 20 minutes before the start, departure up to 25 minutes after
            // the end.
            onTime = true;
            in = timeText(s.start.addSecs(-pick(0, 20) * 60));
            out = timeText(s.end.addSecs(pick(0, 25) * 60));
        }
        // The day is i / Employees days after FirstDay; the five flags follow the twelve-column
        // order given below.
        batch.push_back({number(e), nameOf(e), e % 3 ? u"女"_s : u"男"_s, FirstDay.addDays(i / Employees), s.name, in,
                         out, onTime, late, early, absent, leave});
    }
    insertRows(db, u"考勤表"_s,
               {u"员工编号"_s, u"姓名"_s, u"性别"_s, u"当班日期"_s, u"班次"_s, u"上班时间"_s, u"下班时间"_s, u"正常"_s,
                u"迟到"_s, u"早退"_s, u"旷工"_s, u"请假"_s},
               batch);

    batch.clear();
    batch.reserve(size_t(Bills));
    int lastDay = -1, counter = 0;
    for (int b = 0; b < Bills; ++b) {
        // Bills spread evenly over the year in 64-bit arithmetic: bills 0 to 273 fall on day 0,
        // since 274 * 365 = 100010 reaches a whole day.
        const int day = int(qint64(b) * Days / Bills);
        // counter numbers the bills within a day from 1 and restarts when the day changes, so the
        // date followed by the counter is unique.
        counter = day == lastDay ? counter + 1 : 1;
        lastDay = day;
        const QDate date = FirstDay.addDays(day);
        // Ordered between 10:00 and 21:00 and settled 30 to 150 minutes later, so the latest
        // settle time is 23:30 and addSecs never wraps past midnight; the minutes also fill the
        // last column.
        const QTime ordered = QTime(10, 0).addSecs(pick(0, 11 * 3600));
        const int minutes = pick(30, 150);
        const double total = pick(40, 1500);
        // The remainder of the total by 5 is taken off: a total of 1234 leaves 4 and a payment of
        // 1230.
        const double rounding = double(qint64(total) % 5);
        batch.push_back({QString(date.toString(u"yyyyMMdd"_s) + padded(counter, 4)), date, timeText(ordered),
                         QString(u'A' + padded(pick(1, 40), 2)), pick(0, 3) == 0 ? u"包间"_s : u"大厅"_s, pick(1, 12),
                         nameOf(pick(0, Employees - 1)), u"FRONT1"_s, timeText(ordered.addSecs(minutes * 60)),
                         u"收银员%1"_s.arg(pick(1, 3)),
                         QString(date.toString(u"yyyyMMdd"_s) + QString::number(pick(1, 2))), total, 1.0, total,
                         rounding, total - rounding, pick(0, 4) == 0, double(minutes)});
    }
    insertRows(db, u"消费单"_s,
               {u"单号"_s, u"营业日期"_s, u"点菜时间"_s, u"台位编号"_s, u"台位区域"_s, u"人数"_s, u"开单服务员"_s,
                u"开单机器"_s, u"结帐时间"_s, u"收银员"_s, u"当班编号"_s, u"应付金额"_s, u"折扣"_s, u"折后金额"_s,
                u"抹零金额"_s, u"实付金额"_s, u"是否刷卡"_s, u"占用时间"_s},
               batch);
    // Committed before the counts are read back, so the check sees the finished write.
    tx.commit();
    // A short write fails the bench rather than timing a smaller set.
    if (db.scalar(u"select count(*) from 考勤表"_s).toInt() != rows
        || db.scalar(u"select count(*) from 消费单"_s).toInt() != Bills)
        fail(u"the attendance data set of %1 rows was not written whole"_s.arg(rows));
    // Settled as a server in use would be.
    if (db.engine() == Engine::PostgreSQL)
        for (const QString &t :
             {u"员工信息"_s, u"班次设置"_s, u"考勤设置"_s, u"考勤表"_s, u"考勤统计"_s, u"消费单"_s, u"管理员设置"_s})
            db.exec(u"VACUUM ANALYZE "_s + t);
}

// As hotel's wizard leaves them: the server password protected with the home's key.
void writeSettings(const QString &home, const ConnectionParams &params)
{
    // The settings go into the same database folder that makeSet passed to figureDatabase.
    const QString folder = home + u"/database"_s;
    const QString path = folder + u"/collocate.ini"_s;
    TIniIo::createEmpty(path);
    TIniIo ini(path);
    // A SQLite set is marked with the ACCESS data object and needs nothing more; any other engine
    // is written as MSSQL with server, user and password.
    if (params.engine == Engine::SQLite) {
        ini.WriteString(Tavro::Section, Tavro::DataObject, u"ACCESS"_s);
    } else {
        ini.WriteString(Tavro::Section, Tavro::DataObject, u"MSSQL"_s);
        // With an empty host and port 5433 this gives localhost:5433; a port of 0 or less leaves
        // the port out.
        QString server = params.host.isEmpty() ? u"localhost"_s : params.host;
        if (params.port > 0)
            server += u':' + QString::number(params.port);
        ini.WriteString(Tavro::Section, Tavro::Server, server);
        ini.WriteString(Tavro::Section, Tavro::Uid, params.user);
        // The password is stored only in protected form, with the key file beside the settings.
        ini.WriteString(Tavro::Section, Tavro::Pwd, Secrets::protect(params.password, folder + u"/secret.key"_s));
        ini.WriteBool(Tavro::Section, Tavro::IsNt, false);
    }
    // Written for both kinds, so the set opens as a configured home.
    ini.WriteBool(Tavro::Section, Tavro::IsFirstRun, false);
}

// Any message is a fault, recorded and shown.
class QuietPrompter : public Prompter {
public:
    // Records the message and answers Yes when Yes is offered, otherwise Ok, so the caller carries
    // on; the bench then fails on any recorded message.
    Button ask(const Message &message) override
    {
        messages << message.caption + u": "_s + message.text;
        return (message.buttons & Yes) ? Yes : Ok;
    }
    // Checked empty after each measured operation, by timeVelmar and PunchStation::check.
    QStringList messages;
};

// One data set: a home whose settings name it.
struct DataSet {
    QString label;
    // Root that holds database/ with the data, the settings file and the key.
    QString home;
    ConnectionParams params;
    // Attendance rows built, printed beside each figure.
    int rows = 0;
};

DataSet makeSet(const QString &label, const ConnectionParams &given, const QString &home, int rows)
{
    DataSet s;
    s.label = label;
    s.home = home;
    s.rows = rows;
    // The folder must exist before figureDatabase and writeSettings put files in it.
    if (!QDir().mkpath(home + u"/database"_s))
        fail(u"cannot create "_s + home);
    // figureDatabase turns the given parameters into this set's, with food.db as the file name in
    // the folder; the result is both built and written to the settings.
    s.params = figureDatabase(label, given, home + u"/database"_s, u"food.db"_s);
    QElapsedTimer timer;
    timer.start();
    {
        // The building connection lives only in this block, so it is gone before the settings are
        // written and before any timed open.
        Database db;
        db.open(s.params);
        buildData(db, rows);
    }
    writeSettings(home, s.params);
    // The seconds cover the open, the build and the settings write.
    out(u"data attendance %1: %2 employees, 3 shifts, %3 attendance rows, %4 bills built in %5 s"_s.arg(label)
            .arg(Employees)
            .arg(rows)
            .arg(Bills)
            .arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    return s;
}

// velmar as it opens, without its window: the settings, the connection, the check that the
// database is one of hotel's with the tables it needs, the two lists of the window, the close.
struct StartupRun {
    // Milliseconds from the construction of Services until after its destruction.
    double ms = 0;
    // Statements run on the connection once both lists are read, taken just before the close.
    qint64 statements = 0;
};

StartupRun timeVelmar(const DataSet &set)
{
    // A fresh prompter per run, so one run's messages cannot fail another.
    QuietPrompter prompter;
    QElapsedTimer timer;
    timer.start();
    StartupRun run;
    {
        // Services reads the settings from the home; serverDatabaseName then names the set's
        // database.
        Services services(set.home, prompter);
        services.serverDatabaseName = set.params.database;
        // Opened by the same route as the program, checked against the tables ClockIn needs; a
        // failure carries its reason and cause.
        const ExistingDatabase opened = openExistingDatabase(services, ClockIn::tables());
        if (!opened.opened)
            fail(u"velmar on %1 did not open its database: %2 %3"_s.arg(set.label, opened.reason, opened.cause));
        const auto employees = ClockIn(services.ADOConnection1).employees();
        const QStringList shifts = AttendanceRules(services.ADOConnection1).shifts();
        // Both lists must be whole: 200 employees and 3 shifts.
        if (employees.size() != size_t(Employees) || shifts.size() != qsizetype(std::size(Shifts)))
            fail(u"velmar on %1 lists %2 employees and %3 shifts"_s.arg(set.label)
                     .arg(employees.size())
                     .arg(shifts.size()));
        // Read before the close, so the close adds nothing to the count.
        run.statements = services.ADOConnection1.statementCount();
        services.ADOConnection1.close();
    }
    // The timer is read after the block, so the destruction of Services is inside the figure.
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    // Messages are checked after the timer stops, so the check is not timed.
    if (!prompter.messages.isEmpty())
        fail(u"velmar on %1 showed messages: "_s.arg(set.label) + prompter.messages.join(u" | "_s));
    return run;
}

// The same connection and the two lists with nothing of the program in between.
double timeVelmarBare(const DataSet &set)
{
    // A named connection keeps the bare side off Qt's default connection and lets it be removed by
    // name.
    const QString name = u"attendance-bare"_s;
    QElapsedTimer timer;
    timer.start();
    int employees = 0, shifts = 0;
    {
        // QSQLITE for SQLite sets, QPSQL for all others.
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
            // Forward-only, since each list is stepped through once.
            q.setForwardOnly(true);
            if (!q.exec(EmployeeList))
                fail(u"bare employee list on %1 failed: "_s.arg(set.label) + q.lastError().text());
            QString last;
            while (q.next()) {
                // All four columns of each employee row are converted to text, as a shown list
                // would be; last holds only the most recent value.
                for (int c = 0; c < 4; ++c)
                    last = q.value(c).toString();
                ++employees;
            }
            if (!q.exec(ShiftList))
                fail(u"bare shift list on %1 failed: "_s.arg(set.label) + q.lastError().text());
            while (q.next()) {
                last = q.value(0).toString();
                ++shifts;
            }
        }
        db.close();
    }
    // Removed only after db and the query have left their scopes, since Qt expects no handle to
    // still use a connection that is removed.
    QSqlDatabase::removeDatabase(name);
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    // The counts are checked after the timer is read, so the check is not timed.
    if (employees != Employees || shifts != int(std::size(Shifts)))
        fail(u"bare lists on %1 read %2 employees and %3 shifts"_s.arg(set.label).arg(employees).arg(shifts));
    return elapsed;
}

struct Pair {
    // Best times start at the double maximum, so the first measured std::min replaces them.
    StartupRun ours{std::numeric_limits<double>::max(), 0};
    double bare = std::numeric_limits<double>::max();
};

// Both sets interleaved, so that a slow phase of the machine touches all four alike.
std::pair<Pair, Pair> measureStartup(const DataSet &full, const DataSet &small, int runs)
{
    Pair f, s;
    // runs + 1 rounds with round 0 dropped; with runs = 0 nothing is kept and every figure stays
    // at the maximum.
    for (int r = 0; r <= runs; ++r) {
        // Order within a round: full program, full bare, small program, small bare.
        const StartupRun a = timeVelmar(full);
        const double b = timeVelmarBare(full);
        const StartupRun c = timeVelmar(small);
        const double d = timeVelmarBare(small);
        if (r == 0)
            continue; // the first round warms up
        f.ours.ms = std::min(f.ours.ms, a.ms);
        // The statement count comes from the last round and is not minimised.
        f.ours.statements = a.statements;
        f.bare = std::min(f.bare, b);
        s.ours.ms = std::min(s.ours.ms, c.ms);
        s.ours.statements = c.statements;
        s.bare = std::min(s.bare, d);
    }
    return {f, s};
}

// What the user waits for: velmar from its start to its window painted, against the bare program's
// plain clock-in window over the same connection and lists; taking turns at going first, the first
// round warming up.
std::tuple<double, double, QString> measureFirstWindow(const DataSet &set, int runs)
{
    QProcessEnvironment bareEnvironment;
    // The bare program's arguments are built from the set's connection parameters, and timeInTurns
    // then receives the same bareEnvironment for it.
    const QStringList bareArguments = FirstWindow::bareArguments(u"velmar"_s, set.params, bareEnvironment);
    // Runs the program with --home set to the set's home and the bare window program in turns,
    // returning both times and the window's name that is printed with them.
    const FirstWindow::Figure f
        = FirstWindow::timeInTurns(QString::fromUtf8(VELMAR_PROGRAM), {u"--home"_s, set.home},
                                   QString::fromUtf8(BARE_WINDOW_PROGRAM), bareArguments, bareEnvironment, runs);
    return {f.ours, f.bare, f.window};
}

// velmar, opened as it opens, for the punches.
struct Velmar {
    // Declared before services, which is built with it; members are destroyed in reverse order, so
    // the prompter outlives Services.
    QuietPrompter prompter;
    std::unique_ptr<Services> services;
    // The program's own connection, as held by Services.
    Database &db() { return services->ADOConnection1; }
};

std::unique_ptr<Velmar> openVelmar(const DataSet &set)
{
    // The Velmar is heap-held, so the prompter stays where it was when Services was built with it.
    auto v = std::make_unique<Velmar>();
    v->services = std::make_unique<Services>(set.home, v->prompter);
    v->services->serverDatabaseName = set.params.database;
    // Opened as timeVelmar opens it, but kept open through all punch rounds.
    if (!openExistingDatabase(*v->services, ClockIn::tables()).opened)
        fail(u"velmar on %1 did not open its database"_s.arg(set.label));
    return v;
}

struct CommandFigure {
    double ours = std::numeric_limits<double>::max();
    double bare = std::numeric_limits<double>::max();
    // Deltas from the last round, taken across both sides of that round.
    qint64 statements = 0, trips = 0;
};

// Punches on one data set: an arrival at 07:55 and a departure at 17:05 on the morning shift, the
// day after the year in the first round and the next day in each further one.
class PunchStation {
public:
    // m_clock and m_bare both work on v's single connection, so the two sides share its session.
    PunchStation(Velmar &v, QString label)
        : m_v(v), m_label(std::move(label)), m_clock(v.db()), m_bare(v.db().connection())
    {
        // Finds how the employee list shows OursNumber, since punch takes that shown text rather
        // than the number.
        for (const ClockIn::Employee &e : m_clock.employees())
            if (e.number == OursNumber)
                m_oursShown = e.shown;
        if (m_oursShown.isEmpty())
            fail(u"no employee %1 on %2"_s.arg(OursNumber, m_label));
    }

    void round(int r)
    {
        Database &db = m_v.db();
        // A new day each round: r = 0 is PunchDay and r = 3 is three days later, so each arrival
        // inserts a row and its departure updates that row.
        const QDate day = PunchDay.addDays(r);
        // Both counters are taken across both timings of the round.
        const qint64 before = db.statementCount(), tripsBefore = db.roundTrips();
        QElapsedTimer t;
        double ours = 0, bareMs = 0;
        auto timeOurs = [&] {
            t.start();
            // 07:55 on the 08:00 morning shift and 17:05 after its 17:00 end; check() expects each
            // day's row to stay marked normal.
            const ClockIn::Result in = m_clock.punch(m_oursShown, Password, shift(), QDateTime(day, Arrival));
            const ClockIn::Result out = m_clock.punch(m_oursShown, Password, shift(), QDateTime(day, Departure));
            ours = double(t.nsecsElapsed()) / 1e6;
            // Any outcome other than Arrived followed by Departed ends the bench with the first
            // refusal's text.
            if (in.outcome != ClockIn::Outcome::Arrived || out.outcome != ClockIn::Outcome::Departed)
                fail(u"the punches on %1 were refused: %2"_s.arg(m_label,
                                                                 in.refusal        ? in.refusal->text
                                                                     : out.refusal ? out.refusal->text
                                                                                   : QString()));
        };
        auto timeBare = [&] {
            t.start();
            bare(day, Arrival);
            bare(day, Departure);
            bareMs = double(t.nsecsElapsed()) / 1e6;
        };
        // Taking turns at going first: whichever follows the other finds the server's caches warm.
        if (r % 2) {
            timeBare();
            timeOurs();
        } else {
            timeOurs();
            timeBare();
        }
        figure.statements = db.statementCount() - before;
        figure.trips = db.roundTrips() - tripsBefore;
        // Counts the warm-up as well, since its punches also write a row.
        ++m_rounds;
        if (r == 0)
            return; // warms up
        figure.ours = std::min(figure.ours, ours);
        figure.bare = std::min(figure.bare, bareMs);
    }

    // Both wrote the same rows, and nothing was said.
    void check()
    {
        Database &db = m_v.db();
        const QString written
            = u"select count(*) from 考勤表 where 员工编号 = ? and 当班日期 >= ? and 下班时间 = ? and 正常 = ?"_s;
        // One row per round for each employee: each day's row ends with the 17:05 departure and is
        // still marked normal.
        const int ourRows = db.scalar(written, {OursNumber, PunchDay, timeText(Departure), true}).toInt();
        const int bareRows = db.scalar(written, {BareNumber, PunchDay, timeText(Departure), true}).toInt();
        // Both must equal the rounds run, e.g. 7 when timePunches is given runs = 3.
        if (ourRows != m_rounds || bareRows != ourRows)
            fail(u"the punches on %1 wrote %2 rows, the bare ones %3"_s.arg(m_label).arg(ourRows).arg(bareRows));
        if (!m_v.prompter.messages.isEmpty())
            fail(u"the punches on %1 showed messages: "_s.arg(m_label) + m_v.prompter.messages.join(u" | "_s));
    }

    CommandFigure figure;

private:
    static inline const QTime Arrival{7, 55}, Departure{17, 5};
    // Always the first shift, whatever shift the employee has in the built data.
    static QString shift() { return Shifts[0].name; }

    // The punch's statements, with the same values: the employee list it resolves the name by, the
    // password checked against the hash listed, as the program checks it (Argon2id), then one
    // transaction that finds the hash unchanged.
    void bare(const QDate &day, const QTime &at)
    {
        const bool pg = m_v.db().engine() == Engine::PostgreSQL;
        QString hash;
        {
            // The whole employee list is stepped through, as a name is resolved against it; the
            // hash comes from the last non-empty row with BareNumber.
            QSqlQuery &all = m_bare.run(EmployeeList, {});
            bool found = false;
            while (all.next()) {
                const QString n = all.value(0).toString().trimmed();
                const QString shown
                    = all.value(1).toString().trimmed() + all.value(2).toString() + all.value(3).toString();
                if (n == BareNumber && !shown.isEmpty()) {
                    found = true;
                    hash = all.value(3).toString();
                }
            }
            if (!found)
                fail(u"bare punch: no employee"_s);
        }
        // The password is checked before the transaction, against the hash taken from the list.
        if (!Secrets::isHashed(hash) || !Secrets::verifyPassword(Password, hash))
            fail(u"bare punch: the password does not match"_s);
        // SERIALIZABLE on PostgreSQL; on SQLite, BEGIN IMMEDIATE takes the write lock at the
        // start.
        m_bare.control(pg ? u"BEGIN ISOLATION LEVEL SERIALIZABLE"_s : u"BEGIN IMMEDIATE"_s);
        QSqlQuery &e = m_bare.run(u"select 姓名, 性别, 考勤密码 from 员工信息 where 编号 = ?"_s, {BareNumber});
        // Read again inside the transaction: the employee must still exist with the same hash.
        if (!e.next() || e.value(2).toString() != hash)
            fail(u"bare punch: the employee is gone or the password changed"_s);
        const QString name = e.value(0).toString(), sex = e.value(1).toString();
        // The day's rows in ID order, where the first row decides: none means an arrival, and one
        // means a departure onto that row's ID and shift.
        QSqlQuery &rows = m_bare.run(
            u"select ID, 班次, 旷工 from 考勤表 where 员工编号 = ? and 当班日期 = ? order by ID"_s, {BareNumber, day});
        const bool first = !rows.next();
        const QVariant id = first ? QVariant() : rows.value(0);
        const QString dayShift = first ? shift() : rows.value(1).toString();
        // A day already marked absent is refused.
        if (!first && rows.value(2).toBool())
            fail(u"bare punch: absent"_s);
        QSqlQuery &ruleRow
            = m_bare.run(u"select 班次, 上班时间, 下班时间, 迟到时限 from 考勤设置 where 班次 = ?"_s, {dayShift});
        if (!ruleRow.next())
            fail(u"bare punch: no rule"_s);
        AttendanceRules::Rule rule;
        // The rule is built from the stored text, the same way AttendanceRules reads it.
        rule.shift = ruleRow.value(0).toString();
        rule.start = AttendanceRules::timeOf(ruleRow.value(1).toString());
        rule.end = AttendanceRules::timeOf(ruleRow.value(2).toString());
        rule.lateLimit = ruleRow.value(3).toInt();
        if (first) {
            // The arrival flags follow the verdict; the departure text is empty and the early and
            // leave flags are false.
            const ClockIn::Verdict verdict = ClockIn::arrival(at, rule);
            m_bare.run(u"insert into 考勤表 (员工编号, 姓名, 性别, 当班日期, 班次, 上班时间, 下班时间, 正常, 迟到, "
                       u"早退, 旷工, "
                       u"请假) values (?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?)"_s,
                       {BareNumber, name, sex, day, shift(), timeText(at), verdict == ClockIn::Verdict::OnTime,
                        verdict == ClockIn::Verdict::Late, false, verdict == ClockIn::Verdict::Absent, false});
        } else if (ClockIn::leftEarly(at, rule)) {
            // Leaving early also sets the early flag and clears normal.
            m_bare.run(u"update 考勤表 set 下班时间 = ?, 早退 = ?, 正常 = ? where ID = ?"_s,
                       {timeText(at), true, false, id});
        } else {
            // Otherwise only the departure time changes.
            m_bare.run(u"update 考勤表 set 下班时间 = ? where ID = ?"_s, {timeText(at), id});
        }
        m_bare.finish();
        m_bare.control(u"COMMIT"_s);
    }

    Velmar &m_v;
    QString m_label;
    ClockIn m_clock;
    BareStatements m_bare;
    QString m_oursShown;
    // Rounds run, warm-up included, which check() expects as the row count.
    int m_rounds = 0;
};

// Both sets interleaved, so that a slow phase of the machine touches both alike.
std::pair<CommandFigure, CommandFigure> timePunches(Velmar &full, Velmar &small, const QString &label, int runs)
{
    // One station per data set, each on its own opened program.
    PunchStation big(full, label), few(small, label);
    // 2 * runs + 1 rounds on each set, alternating between the sets; runs = 3 makes 7 rounds, the
    // first a warm-up.
    for (int r = 0; r <= runs * 2; ++r) {
        big.round(r);
        few.round(r);
    }
    // Checked after all rounds, so no check is timed.
    big.check();
    few.check();
    return {big.figure, few.figure};
}

// The clock-in password check on an Argon2id hash made at the programs' cost.
double timePasswordCheck(int runs)
{
    // A fresh hash on each call; only the check is timed.
    const QString hash = Secrets::hashPassword(Password);
    double best = std::numeric_limits<double>::max();
    // Between 3 and 5 tries whatever runs is: runs = 1 gives 3 and runs = 10 gives 5, with no
    // warm-up dropped.
    for (int r = 0; r < std::clamp(runs, 3, 5); ++r) {
        QElapsedTimer t;
        t.start();
        const bool ok = ClockIn::passwordMatches(hash, Password);
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
        if (!ok)
            fail(u"the clock-in password check refused the right password"_s);
    }
    return best;
}

// What a minimal client reads of the list to show it: the statement's rows kept and every value of
// the first screen read. On PostgreSQL the whole result arrives at once and holds the rows, as the
// list gets it; SQLite's driver converts the values as it steps, and they are kept as the list keeps
// them.
struct BareList {
    int rows = 0;
    // Filled on SQLite only: each row's values, copied as a list model holds them.
    std::vector<QVariantList> kept;
    // Held in the struct so that a PostgreSQL result stays alive with its rows until the caller
    // drops it.
    QSqlQuery query;
};

BareList bareList(const QSqlDatabase &c, const QString &sql)
{
    const bool server = c.driverName() == u"QPSQL"_s;
    BareList b;
    QSqlQuery &q = b.query = QSqlQuery(c);
    // Scrollable on PostgreSQL, where the result holds the rows; forward-only on SQLite, where the
    // rows are copied instead.
    q.setForwardOnly(!server);
    if (!q.exec(sql))
        fail(u"bare statement failed: "_s + q.lastError().text());
    const int columns = q.record().count();
    QString shown;
    while (q.next()) {
        if (!server) {
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row << q.value(i);
            b.kept.push_back(std::move(row));
        }
        // Only the first FirstScreen rows have every value converted to text; later rows are only
        // counted.
        if (b.rows < FirstScreen)
            for (int i = 0; i < columns; ++i)
                shown = q.value(i).toString();
        ++b.rows;
    }
    return b;
}

struct Figure {
    double ours = std::numeric_limits<double>::max();
    double bare = std::numeric_limits<double>::max();
    int rows = 0;
    qint64 statements = 0;
    double gathering = std::numeric_limits<double>::max(); // the count's input, read off the list
};

// hotel's attendance list: the statement AttendanceRecords gives, loaded as the list window loads it
// (every row, then the first screen read), against the bare select.
Figure timeList(Database &db, const QString &label, int runs)
{
    const QString sql = AttendanceRecords::listStatement();
    Figure f;
    for (int r = 0; r <= runs; ++r) {
        QElapsedTimer t;
        t.start();
        int shown = 0;
        {
            // A fresh model each round, so no round finds the rows of the last.
            RecordListModel model({});
            model.load(db, sql);
            QString text;
            const int columns = model.columnCount();
            // At most the first 40 rows are read, fewer when the list is shorter.
            for (int row = 0; row < std::min(FirstScreen, model.rowCount()); ++row)
                for (int c = 0; c < columns; ++c)
                    text = model.value(row, c).toString();
            shown = model.rowCount();
            // The time is read inside the block, before the model is destroyed.
            if (r > 0)
                f.ours = std::min(f.ours, double(t.nsecsElapsed()) / 1e6);
        } // released untimed, as the window is

        t.restart();
        // The bare list runs right after, on the same connection.
        BareList b = bareList(db.connection(), sql);
        const double bare = double(t.nsecsElapsed()) / 1e6;
        // Released after the timer was read.
        b.kept.clear();
        b.query = QSqlQuery();
        // An empty list fails too, since it would time nothing.
        if (shown != b.rows || shown == 0)
            fail(u"the attendance list on %1 shows %2 rows, %3 bare"_s.arg(label).arg(shown).arg(b.rows));
        if (r == 0)
            continue;
        f.bare = std::min(f.bare, bare);
        f.rows = shown;
    }
    return f;
}

// The count over what the list shows, against one grouped count over its days.
Figure timeCount(Database &db, const QString &label, int runs)
{
    // The listed rows as the window hands them over, taken from the loaded list; the window's own
    // gathering is timed apart.
    std::vector<AttendanceRecords::Listed> listed;
    Figure f;
    {
        RecordListModel model({});
        model.load(db, AttendanceRecords::listStatement());
        // Column positions looked up by name once, before any gathering.
        const int number = model.fieldIndex(u"员工编号"_s), name = model.fieldIndex(u"姓名"_s),
                  day = model.fieldIndex(u"当班日期"_s);
        auto gather = [&] {
            std::vector<AttendanceRecords::Listed> rows;
            rows.reserve(size_t(model.rowCount()));
            for (int row = 0; row < model.rowCount(); ++row)
                rows.push_back({model.value(row, number).toString(), model.value(row, name).toString(),
                                model.value(row, day).toDate()});
            return rows;
        };
        // Gathered once for the count, right after the list loaded, as the window holds them.
        listed = gather();
        // Gathered runs + 1 more times only to time it; the copies are thrown away.
        for (int r = 0; r <= runs; ++r) {
            QElapsedTimer t;
            t.start();
            const auto again = gather();
            if (r > 0)
                f.gathering = std::min(f.gathering, double(t.nsecsElapsed()) / 1e6);
        }
    }
    // An empty list has no first or last day for the bare date range.
    if (listed.empty())
        fail(u"nothing listed to count on "_s + label);
    // The fewest statements that leave the same counts in 考勤统计: one transaction reading the grouped
    // count (each employee's name with it) and refilling the scratch table with one insert.
    const QString bareSql = u"select 员工编号, min(姓名), sum(case when 正常 = ? then 1 else 0 end), "
                            u"sum(case when 迟到 = ? then 1 else 0 end), sum(case when 早退 = ? then 1 else 0 end), "
                            u"sum(case when 旷工 = ? then 1 else 0 end), sum(case when 请假 = ? then 1 else 0 end) "
                            u"from 考勤表 where 当班日期 >= ? and 当班日期 <= ? group by 员工编号"_s;
    const bool pg = db.engine() == Engine::PostgreSQL;
    // The five flags are bound as true, and the days of the first and last listed rows bound the
    // dates.
    const QVariantList values{true, true, true, true, true, listed.front().day, listed.back().day};
    // The bare side runs on the same connection as the program's count.
    BareStatements statements(db.connection());
    for (int r = 0; r <= runs; ++r) {
        QElapsedTimer t;
        double ours = 0, bare = 0;
        AttendanceRecords::Counts counts;
        auto timeOurs = [&] {
            // The statement count of the program's count, kept from the last round.
            const qint64 before = db.statementCount();
            t.start();
            counts = AttendanceRecords(db).count(listed);
            ours = double(t.nsecsElapsed()) / 1e6;
            f.statements = db.statementCount() - before;
        };
        std::map<QString, std::array<int, 5>> byNumber;
        auto timeBare = [&] {
            byNumber.clear();
            t.start();
            statements.control(pg ? u"BEGIN"_s : u"BEGIN IMMEDIATE"_s);
            if (pg)
                statements.control(u"SET LOCAL synchronous_commit TO OFF"_s);
            QStringList tuples;
            QVariantList refill;
            {
                QSqlQuery &q = statements.run(bareSql, values);
                while (q.next()) {
                    const std::array<int, 5> n{q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt(),
                                               q.value(5).toInt(), q.value(6).toInt()};
                    byNumber[q.value(0).toString()] = n;
                    tuples << u"(?, ?, ?, ?, ?, ?, ?)"_s;
                    // Seven values per tuple, the number, the name and the five counts; 200
                    // employees make 200 tuples and 1400 values.
                    refill << q.value(0) << q.value(1) << n[0] << n[1] << n[2] << n[3] << n[4];
                }
                statements.finish();
            }
            // The scratch table is emptied before the refill, inside the same transaction.
            statements.run(u"delete from 考勤统计"_s, {});
            // With no groups no insert is run, since an empty values list is not a valid
            // statement.
            if (!tuples.isEmpty())
                statements.run(
                    u"insert into 考勤统计 (员工编号, 姓名, 正常当班, 迟到次数, 早退次数, 旷工次数, 请假次数) "
                    u"values "_s
                        + tuples.join(u", "_s),
                    refill);
            statements.control(u"COMMIT"_s);
            bare = double(t.nsecsElapsed()) / 1e6;
        };
        // Taking turns at going first, as the punches do.
        if (r % 2) {
            timeBare();
            timeOurs();
        } else {
            timeOurs();
            timeBare();
        }
        // Every listed employee is counted, and counted alike.
        bool same = counts.rows.size() == byNumber.size();
        // Each of the program's counts must find its number with the same five counts, in on-time,
        // late, early, absent, leave order; equal sizes plus every match make the two the same.
        for (const AttendanceRecords::Count &c : counts.rows) {
            const auto it = byNumber.find(c.number);
            same = same && it != byNumber.end()
                && it->second == std::array<int, 5>{c.onTime, c.late, c.leftEarly, c.absent, c.leave};
        }
        if (!same)
            fail(u"the count on %1 gives %2 employees, the bare one %3, or other figures"_s.arg(label)
                     .arg(counts.rows.size())
                     .arg(byNumber.size()));
        if (r == 0)
            continue;
        f.ours = std::min(f.ours, ours);
        f.bare = std::min(f.bare, bare);
        // The listed rows, the count's input.
        f.rows = int(listed.size());
    }
    return f;
}

} // namespace

bool run(const QString &label, const ConnectionParams &full, const ConnectionParams &small, const QString &home,
         int runs)
{
    bool met = true;
    // Turns a check into OK or MISSED, and a single MISSED makes run return false.
    auto verdict = [&met](bool ok) {
        met = met && ok;
        return ok ? u"OK"_s : u"MISSED"_s;
    };
    // 1.1 is flat and 1.3 is not.
    auto flat = [](double r) { return r >= FlatLow && r <= FlatHigh; };
    auto goal = [](double g) { return QString::number(g, 'f', 1); };

    // The full set under home/full and the small one under home/small, both built before anything
    // is timed.
    const DataSet big = makeSet(label, full, home + u"/full"_s, FullRows);
    const DataSet few = makeSet(label, small, home + u"/small"_s, SmallRows);

    {
        const auto [f, s] = measureStartup(big, few, runs);
        // Ratios are ours over bare: 3.0 ms against 2.0 ms is 1.5, within StartupGoal.
        out(u"velmar start-up %1 (%2 attendance rows): %3 vs bare %4 = %5 (goal <= %6x) %7"_s.arg(label)
                .arg(big.rows)
                .arg(ms(f.ours.ms), ms(f.bare), ratioText(f.ours.ms / f.bare), goal(StartupGoal),
                     verdict(f.ours.ms / f.bare <= StartupGoal)));
        out(u"  start-up = settings + openExistingDatabase(ClockIn::tables()) + ClockIn::employees() + "
            u"AttendanceRules::shifts() + close, %1 statements; bare = open + the two lists + close"_s.arg(
                f.ours.statements));
        // The small set is printed but gets no verdict.
        out(u"  on %1 rows: %2 vs bare %3 = %4"_s.arg(few.rows).arg(ms(s.ours.ms), ms(s.bare),
                                                                    ratioText(s.ours.ms / s.bare)));
    }

    {
        // Measured on the full set only, against the same goal as the start-up.
        const auto [ours, bare, window] = measureFirstWindow(big, runs);
        out(u"velmar start-up to its first window %1 (%2 attendance rows): %3 vs bare %4 = %5 (goal <= %6x) %7"_s
                .arg(label)
                .arg(big.rows)
                .arg(ms(ours), ms(bare), ratioText(ours / bare), goal(StartupGoal),
                     verdict(ours / bare <= StartupGoal)));
        out(u"  a process started offscreen until its first window (%1) says it is painted; bare = a plain Qt program: "
            u"open + the two lists + a plain clock-in window painted"_s.arg(window));
    }

    {
        // One connection serves both the list and the count, closed as the block ends.
        Database hotel;
        hotel.open(big.params);
        const Figure list = timeList(hotel, label, runs);
        out(u"attendance list %1: %2 rows in %3 vs bare %4 = %5 (goal <= %6x) %7"_s.arg(label).arg(list.rows).arg(
            ms(list.ours), ms(list.bare), ratioText(list.ours / list.bare), goal(ListGoal),
            verdict(list.ours / list.bare <= ListGoal)));
        out(u"  ours = RecordListModel::load(AttendanceRecords::listStatement()) + the first %1 rows read; bare = "
            u"\"%2\", its rows kept, the first %1 read"_s.arg(FirstScreen)
                .arg(AttendanceRecords::listStatement()));
        // The count runs after the list, on the same connection.
        const Figure count = timeCount(hotel, label, runs);
        out(u"attendance count AttendanceRecords::count %1: %2 listed rows in %3 vs bare in one transaction %4 = %5 "
            u"(goal <= "
            u"%6x) %7"_s.arg(label)
                .arg(count.rows)
                .arg(ms(count.ours), ms(count.bare), ratioText(count.ours / count.bare), goal(ListGoal),
                     verdict(count.ours / count.bare <= ListGoal)));
        out(u"  %1 statements in the count, its snapshot and the refill of 考勤统计 included; bare = the grouped "
            u"count over the listed days with each name, the delete and one insert of the counts; the listed rows read off the list beforehand in %2, as the window does"_s
                .arg(count.statements)
                .arg(ms(count.gathering)));
    }

    {
        // Both programs stay open through every punch round and close as the block ends.
        const auto bigVelmar = openVelmar(big);
        const auto fewVelmar = openVelmar(few);
        const auto [f, s] = timePunches(*bigVelmar, *fewVelmar, label, runs);
        out(u"punch ClockIn::punch with its password %1 (%2 attendance rows): arrival and departure %3 vs bare in one "
            u"transaction each "
            u"%4 = %5 (goal <= %6x) %7"_s.arg(label)
                .arg(big.rows)
                .arg(ms(f.ours), ms(f.bare), ratioText(f.ours / f.bare), goal(PunchGoal),
                     verdict(f.ours / f.bare <= PunchGoal)));
        // The password check is timed here and again at the end, each time with its own hash.
        out(u"  %1 statements, %2 round trips in the two punches, the transactions included; each punch checks "
            u"the password (Argon2id, %7), bare as well; on %3 rows %4 vs bare %5 = %6"_s.arg(f.statements)
                .arg(f.trips)
                .arg(few.rows)
                .arg(ms(s.ours), ms(s.bare), ratioText(s.ours / s.bare))
                .arg(ms(timePasswordCheck(runs))));
        // Full against small: 2.2 ms against 2.0 ms is 1.1, which is flat.
        out(u"punch by rows %1: %2 on %3 rows vs %4 on %5 = %6 (goal ~1x, flat) %7"_s.arg(label, ms(f.ours))
                .arg(big.rows)
                .arg(ms(s.ours))
                .arg(few.rows)
                .arg(ratioText(f.ours / s.ours), verdict(flat(f.ours / s.ours))));
    }

    out(u"clock-in password check ClockIn::passwordMatches %1: %2 on an Argon2id hash at the programs' cost"_s.arg(
        label, ms(timePasswordCheck(runs))));
    // True only if every verdict printed above was OK.
    return met;
}

} // namespace AttendanceBench
