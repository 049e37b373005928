/*
 * Times the storekeeper's warehouse windows and stock commands on a generated year of data,
 * against bare Qt SQL reads and statements. openStation builds a data set, writes collocate.ini,
 * starts an AppContext through runStartup and signs the storekeeper in. run opens a full station
 * of 100000 rows and a small one of 10000. On both it times the stock book and the consumption
 * list: their reads against bare reads, the first paint by rows, and the memory growth. It then
 * times the alarm on the full station, checks on twin databases that each command's bare side
 * writes the same rows, and times the purchase, transfer, issue and correction. Each timed figure
 * skips a warm-up round and keeps its fastest round, and messages caught by QuietPrompter fail a
 * station at its checkQuiet calls.
 */
#include "WarehouseBench.h"

#include "AppContext.h"
#include "BareStatements.h"
#include "BenchOutput.h"
#include "Clock.h"
#include "DisplayFormat.h"
#include "FirstPaint.h"
#include "Frontselltotaldlg.h"
#include "IniIo.h"
#include "ListWindow.h"
#include "Operators.h"
#include "PurchaseStore.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "RecordPager.h"
#include "SchemaUpgrade.h"
#include "Secrets.h"
#include "ServerDatabaseDrop.h"
#include "SettingsKeys.h"
#include "Startup.h"
#include "StockAlarm.h"
#include "StockCorrection.h"
#include "StockLedger.h"
#include "StockMoves.h"
#include "Stocknumdlg.h"
#include "Transaction.h"
#include "Warningstoredlg.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <malloc.h>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;
using namespace BenchOutput;

namespace WarehouseBench {

namespace {

constexpr int FullRows = 100000;
constexpr int SmallRows = 10000;
// run checks the list's reads over the bare page-and-footers read against this goal.
constexpr double ListGoal = 2.0; // a list opening with its footers against the bare read
// The full list's growth less the small list's growth, 4096 KiB.
constexpr qint64 MemoryGrowthKb = 4 * 1024; // what a list open on ten times the rows may hold more
constexpr double AlarmGoal = 1.5; // the alarm against its bare statement
// run compares the command's time over its bare side's time against this goal.
constexpr double CommandGoal = 2.0; // a stock command against the fewest statements that write its rows
// full/small within these counts as flat, as for the other figures by rows
constexpr double FlatLow = 0.8, FlatHigh = 1.25;
// The bare sides turn the values of this many rows into text, as a grid would show them.
constexpr int FirstScreen = 40; // rows a maximised list shows before it scrolls, every value read
const QString Storekeeper = u"库管老周"_s;
// Written to the StoreNum setting, which StockAlarm::threshold later reads back. About three stock
// rows in a hundred fall below it.
const QString Threshold = u"10"_s; // TAVRO.STORENUM
const QDate FirstDay(2023, 1, 1);
// Comes after every generated day, since the data covers FirstDay plus 0 to 364 days.
const QDate Today(2024, 1, 2);

const QStringList Warehouses{u"一号库"_s, u"二号库"_s, u"冷藏库"_s, u"干货库"_s, u"酒水库"_s, u"调料库"_s};
const QStringList GoodsTypes{u"肉类"_s, u"海鲜"_s, u"蔬菜"_s, u"水果"_s, u"干货"_s, u"调料"_s,
                             u"粮油"_s, u"酒水"_s, u"饮料"_s, u"蛋奶"_s, u"冻品"_s, u"杂项"_s};
const QStringList Units{u"斤"_s, u"公斤"_s, u"箱"_s, u"瓶"_s, u"袋"_s, u"桶"_s, u"个"_s, u"盒"_s};
const QStringList Areas{u"大厅"_s, u"包间"_s, u"雅座"_s, u"外卖"_s};

// Every check in this file ends the bench by throwing this text as a std::runtime_error.
[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

// The number suffix makes each name unique. For example, g = 13 gives GoodsTypes[1] + 货品 + 14.
QString goodsName(int g)
{
    return GoodsTypes[g % GoodsTypes.size()] + u"货品"_s + QString::number(g + 1);
}

// Turns whole numbers drawn at random into two-decimal figures, for example 1234 into 12.34.
double hundredths(int n)
{
    return double(n) / 100.0;
}

// Rounds to cents, as the stored totals are kept, for example 3.14159 into 3.14.
double rounded2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// Rows inserted many to a statement, as the other data sets are built.
void insertRows(Database &db, const QString &table, const QStringList &columns, const std::vector<QVariantList> &rows)
{
    // Twelve columns, the widest table here, times 50 rows keeps one SQLite statement at 600 bound
    // values at most. The last batch may be shorter: 120 rows go in as 50, 50 and 20. An empty row
    // list sends no statement.
    const int perStatement = db.engine() == Engine::SQLite ? 50 : 500;
    // One placeholder group per row, such as (?, ?, ?) for three columns, repeated once per row in
    // the batch.
    const QString marks = u'(' + QStringList(columns.size(), u"?"_s).join(u", "_s) + u')';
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

// A year of a busy restaurant with `rows` stock rows and as many consumption rows: each goods item in
// four of the six warehouses, three in a hundred rows below the alarm's threshold (a few below zero,
// as the checkout leaves them), a purchase for every five rows, a transfer and an issue for every ten.
void buildData(Database &db, int rows)
{
    // The generator has a fixed seed, so every call builds the same rows. checkSameRows relies on
    // this when it builds its twins.
    SchemaUpgrade::createNew(db);
    std::mt19937 random(20240103u);
    // Both bounds are inclusive, so pick(0, 99) < 3 holds for 3 draws in 100.
    auto pick = [&random](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    const int purchases = rows / 5, moves = rows / 10, goods = rows / 4;
    Transaction tx(db);
    {
        // The storekeeper gets every right column set to true, including the 库存修改 right that
        // timeBook's bare side checks.
        const QStringList rights = Operators::rightColumns();
        QString columns = u"编号, 姓名, 密码"_s, marks = u"?, ?, ?"_s;
        QVariantList values{u"0001"_s, Storekeeper, Secrets::hashPassword(u"bench"_s)};
        for (const QString &r : rights) {
            columns += u", "_s + r;
            marks += u", ?"_s;
            values << true;
        }
        db.exec(u"insert into 管理员设置 ("_s + columns + u") values ("_s + marks + u')', values);
    }
    for (const QString &w : Warehouses)
        db.exec(u"insert into 库房 (库房名) values (?)"_s, {w});
    for (const QString &t : GoodsTypes)
        db.exec(u"insert into 物品类型 (物品类型) values (?)"_s, {t});
    for (const QString &u : Units)
        db.exec(u"insert into 存货单位 (单位) values (?)"_s, {u});
    for (int s = 1; s <= 20; ++s)
        db.exec(u"insert into 供货商 (单位名, 联系人, 联系电话1, 备注) values (?, ?, ?, ?)"_s,
                {u"供货商%1"_s.arg(s), u"联系人%1"_s.arg(s), u"1380000%1"_s.arg(padded(s, 4)), GoodsTypes[s % 12]});

    std::vector<QVariantList> batch;
    batch.reserve(size_t(rows));
    QString code;
    // Row i belongs to goods item i / 4, so each item has four consecutive rows. Those rows sit in
    // four consecutive warehouses that start at g % 6, and the short code is worked out once per
    // item.
    for (int i = 0; i < rows; ++i) {
        const int g = i / 4;
        if (i % 4 == 0)
            code = StockLedger::shortCode(goodsName(g));
        // Three rows in a hundred get a quantity from -2.00 to 9.99, below the threshold of 10 and
        // sometimes below zero. The rest get 10.00 to 600.00.
        const double quantity = pick(0, 99) < 3 ? hundredths(pick(-200, 999)) : hundredths(pick(1000, 60000));
        const double cost = hundredths(pick(100, 20000));
        batch.push_back({goodsName(g), GoodsTypes[g % 12], Warehouses[(g + i % 4) % 6], Units[g % 8], quantity, cost,
                         rounded2(quantity * cost), FirstDay.addDays(pick(0, 364)), pick(1, purchases), code});
    }
    insertRows(db, u"库存表"_s,
               {u"货名"_s, u"货品类型"_s, u"存货库房"_s, u"存货单位"_s, u"存货数量"_s, u"进货单价"_s, u"总价值"_s,
                u"入库时间"_s, u"进货ID"_s, u"简码"_s},
               batch);

    // One row per day, goods item and area, as the checkout posts them.
    batch.clear();
    int lastDay = -1, counter = 0;
    for (int i = 0; i < rows; ++i) {
        // Spreads the rows evenly over 365 days, computed in 64 bits. With 10000 rows, rows 0 to
        // 27 fall on day 0 and row 28 falls on day 1.
        const int day = int(qint64(i) * 365 / rows);
        counter = day == lastDay ? counter + 1 : 0;
        lastDay = day;
        // The counter restarts each day. Each run of four rows is one goods item in the four
        // areas. For example, day 1 with counter 5 gives g = (7 + 1) % goods = 8 in Areas[1].
        const int g = (counter / 4 * 7 + day) % goods;
        const double quantity = hundredths(pick(10, 4000));
        const double price = hundredths(pick(100, 20000));
        batch.push_back({FirstDay.addDays(day), goodsName(g), Areas[counter % 4], GoodsTypes[g % 12], quantity, price,
                         rounded2(quantity * price), u"收银员%1"_s.arg(pick(1, 3))});
    }
    insertRows(db, u"前台销售"_s,
               {u"销售日期"_s, u"货品名称"_s, u"所属区域"_s, u"类型"_s, u"销售数量"_s, u"销售单价"_s, u"实收金额"_s,
                u"当班收银员"_s},
               batch);

    batch.clear();
    for (int i = 0; i < purchases; ++i) {
        const int g = pick(0, goods - 1);
        const double quantity = pick(1, 200), price = hundredths(pick(100, 20000));
        // One purchase in four is left unpaid. The unpaid part goes to 赊欠金额 as amount - paid.
        const double amount = rounded2(quantity * price), paid = pick(0, 3) == 0 ? 0.0 : amount;
        batch.push_back({goodsName(g), GoodsTypes[g % 12], Warehouses[g % 6], Units[g % 8], quantity, price, amount,
                         paid, amount - paid, pick(1, 20), u"采购%1"_s.arg(pick(1, 4)),
                         FirstDay.addDays(int(qint64(i) * 365 / purchases))});
    }
    insertRows(db, u"物品入库"_s,
               {u"物品"_s, u"物品类型"_s, u"库房"_s, u"单位"_s, u"数量"_s, u"单价"_s, u"总金额"_s, u"已付金额"_s,
                u"赊欠金额"_s, u"供货商ID"_s, u"经手人"_s, u"入库日期"_s},
               batch);

    batch.clear();
    std::vector<QVariantList> issues;
    for (int i = 0; i < moves; ++i) {
        const int g = pick(0, goods - 1);
        const double quantity = pick(1, 50), cost = hundredths(pick(100, 20000));
        const QDate day = FirstDay.addDays(int(qint64(i) * 365 / moves));
        // Two transfers in three go to the next warehouse and every third goes to
        // StockLedger::FrontDesk. Each transfer has a matching issue of the same goods and
        // quantity.
        batch.push_back({goodsName(g), GoodsTypes[g % 12], Warehouses[g % 6],
                         i % 3 ? Warehouses[(g + 1) % 6] : StockLedger::FrontDesk, Units[g % 8], quantity, cost,
                         rounded2(quantity * cost), day});
        issues.push_back({goodsName(g), GoodsTypes[g % 12], Warehouses[g % 6], Units[g % 8], quantity, cost,
                          rounded2(quantity * cost), day, u"厨师%1"_s.arg(pick(1, 8))});
    }
    insertRows(db, u"调拨表"_s,
               {u"货名"_s, u"货品类型"_s, u"存货库房"_s, u"调入库房"_s, u"存货单位"_s, u"存货数量"_s, u"进货单价"_s,
                u"总价值"_s, u"入库时间"_s},
               batch);
    insertRows(db, u"出库表"_s,
               {u"货品名称"_s, u"货品类型"_s, u"出货库房"_s, u"出货单位"_s, u"出货数量"_s, u"进货单价"_s, u"总价值"_s,
                u"出货时间"_s, u"经手人"_s},
               issues);
    tx.commit();
    // Both tables must hold exactly `rows` rows, or the figures by rows would compare different
    // amounts of data.
    if (db.scalar(u"select count(*) from 库存表"_s).toInt() != rows
        || db.scalar(u"select count(*) from 前台销售"_s).toInt() != rows)
        fail(u"the warehouse data set of %1 rows was not written whole"_s.arg(rows));
    // Settled as a server in use would be.
    if (db.engine() == Engine::PostgreSQL)
        for (const QString &t :
             {u"库存表"_s, u"前台销售"_s, u"物品入库"_s, u"调拨表"_s, u"出库表"_s, u"库房"_s, u"管理员设置"_s})
            db.exec(u"VACUUM ANALYZE "_s + t);
}

// Writes the settings that start-up reads from database/collocate.ini under `home`. SQLite is
// written as ACCESS. A server is written as MSSQL with host[:port], localhost when no host is
// given, and the password protected with a key file in the same folder. It also turns off the
// first run and sets the alarm's StoreNum to Threshold.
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
    ini.WriteString(Tavro::Section, Tavro::Virtual, u"0.00"_s);
    ini.WriteString(Tavro::Section, Tavro::PointCount, u"0"_s);
    ini.WriteString(Tavro::Section, Tavro::Port, u"SINGLE"_s);
    ini.WriteString(Tavro::Section, Tavro::ComputerName, u"库房"_s);
    ini.WriteString(Tavro::Section, Tavro::StoreNum, Threshold);
}

// Any message while the windows open or the commands run is a fault, recorded and shown.
class QuietPrompter : public Prompter {
public:
    // Records each message as "caption: text" and answers Yes when Yes is offered, else Ok. A
    // prompt therefore never blocks a timed round and is only reported later at checkQuiet.
    Button ask(const Message &message) override
    {
        messages << message.caption + u": "_s + message.text;
        return (message.buttons & Yes) ? Yes : Ok;
    }
    QStringList messages;
};

// One data set and the storekeeper's workstation on it.
struct Station {
    QString label;
    int rows = 0;
    QuietPrompter prompter;
    // Declared after prompter, so it is destroyed first and never outlives the prompter it was
    // given.
    std::unique_ptr<AppContext> context;

    Database &db() { return context->ADOConnection1(); }
    void checkQuiet(const QString &when) const
    {
        if (!prompter.messages.isEmpty())
            fail(u"%1 on %2 showed messages: "_s.arg(when, label) + prompter.messages.join(u" | "_s));
    }
};

// For the label sqlite, switches to a SQLite file database/food.db under `home`. The data is built
// on a Database of its own, which closes at the block's end before the settings are written and
// the AppContext opens its own connection. The station then has to start up Ready and sign in the
// storekeeper, and must have shown no messages by then.
std::unique_ptr<Station> openStation(const QString &label, const ConnectionParams &given, const QString &home, int rows)
{
    auto s = std::make_unique<Station>();
    s->label = label;
    s->rows = rows;
    if (!QDir().mkpath(home + u"/database"_s))
        fail(u"cannot create "_s + home);
    ConnectionParams params = given;
    if (label == u"sqlite"_s) {
        params.engine = Engine::SQLite;
        params.sqlitePath = home + u"/database/food.db"_s;
    }
    QElapsedTimer timer;
    timer.start();
    {
        Database db;
        db.open(params);
        buildData(db, rows);
    }
    writeSettings(home, params);
    out(u"data warehouse %1: %2 stock rows, %2 consumption rows, %3 purchases, %4 transfers, %4 issues built in %5 s"_s
            .arg(label)
            .arg(rows)
            .arg(rows / 5)
            .arg(rows / 10)
            .arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    s->context = std::make_unique<AppContext>(home, s->prompter, Clock::system());
    if (params.engine == Engine::PostgreSQL)
        s->context->services().serverDatabaseName = params.database;
    if (runStartup(s->context->services()).outcome != StartupOutcome::Ready)
        fail(u"start-up on %1 did not end ready"_s.arg(label));
    const QSqlRecord row = Operators::row(s->db(), Storekeeper);
    if (row.isEmpty())
        fail(u"no storekeeper on "_s + label);
    s->context->beginSession(Storekeeper, row);
    s->checkQuiet(u"the start-up"_s);
    return s;
}

// Notes the first paint of a grid: what the window shows first.
class PaintWatch : public QObject {
public:
    // Watches the grid's viewport, where the rows are painted.
    explicit PaintWatch(QWidget *viewport) { viewport->installEventFilter(this); }
    bool painted = false;

protected:
    // Returns false, so the paint still reaches the viewport. Any paint event counts.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Shows a window made by `make` and waits for its grid's first paint; the time from before it was
// made. The window stays for the caller to look at.
template <typename W>
double openAndPaint(const std::function<std::unique_ptr<W>()> &make, const std::function<QWidget *(W &)> &viewport,
                    std::unique_ptr<W> &window)
{
    // The clock starts before `make`, so the window's construction and its first reads count
    // toward the time.
    QElapsedTimer t;
    t.start();
    window = make();
    PaintWatch watch(viewport(*window));
    window->show();
    while (!watch.painted) {
        // Waits at most 20 ms per pass, and gives up after 60 s without a paint.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (t.elapsed() > 60000)
            fail(u"a warehouse window never painted its grid"_s);
    }
    return double(t.nsecsElapsed()) / 1e6;
}

// What a minimal client reads of a list to show it with its footers: the statement's rows kept, every
// value of the first screen read, the count and the sums of the footers' columns. On PostgreSQL the
// whole result arrives at once and holds the rows, as the list gets it; SQLite's driver converts the
// values as it steps, and they are kept as the list keeps them.
struct BareList {
    int rows = 0;
    double quantity = 0; // the book's 存货总数, summed as doubles
    Money moneyQuantity; // the consumption list's 数量
    Money value;
    std::vector<QVariantList> kept;
    QSqlQuery query;
};

// The rows are kept only on SQLite, where the query is forward-only. On QPSQL the query keeps its
// whole result in b.query. Each value of the first FirstScreen rows is turned into text.
// Quantities are summed both as double and as Money. valueField may be empty, which leaves vi at
// -1 and value at zero, as timeAlarm uses it.
BareList bareList(const QSqlDatabase &c, const QString &sql, const QVariantList &values, const QString &quantityField,
                  const QString &valueField)
{
    const bool server = c.driverName() == u"QPSQL"_s;
    BareList b;
    QSqlQuery &q = b.query = QSqlQuery(c);
    q.setForwardOnly(!server);
    if (!q.prepare(sql))
        fail(u"bare prepare failed: "_s + q.lastError().text());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        fail(u"bare statement failed: "_s + q.lastError().text());
    const QSqlRecord rec = q.record();
    const int columns = rec.count(), qi = rec.indexOf(quantityField),
              vi = valueField.isEmpty() ? -1 : rec.indexOf(valueField);
    QString shown;
    while (q.next()) {
        if (!server) {
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row << q.value(i);
            b.kept.push_back(std::move(row));
        }
        if (b.rows < FirstScreen)
            for (int i = 0; i < columns; ++i)
                shown = q.value(i).toString();
        const QVariant quantity = q.value(qi);
        b.quantity += quantity.toDouble();
        b.moneyQuantity += Money::fromVariant(quantity);
        if (vi >= 0)
            b.value += Money::fromVariant(q.value(vi));
        ++b.rows;
    }
    return b;
}

// Returns an invalid QVariant when the statement yields no row.
QVariant bareScalar(const QSqlDatabase &c, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(c);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(u"bare prepare failed: "_s + q.lastError().text());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        fail(u"bare statement failed: "_s + q.lastError().text());
    return q.next() ? q.value(0) : QVariant();
}

struct Figure {
    // Both figures start at the largest double, so the first measured round sets each minimum.
    double ours = std::numeric_limits<double>::max();
    double bare = std::numeric_limits<double>::max();
    int rows = 0;
};

// A paged list as the menu opens it, timed from before the window is made: its first page on the
// screen, then its footers counted over the whole list; and the process's memory while it is open.
struct ListFigure {
    double paint = std::numeric_limits<double>::max();
    double settled = std::numeric_limits<double>::max();
    double reads = std::numeric_limits<double>::max(); // the list's reads alone, as the window makes them
    double bare = std::numeric_limits<double>::max();
    int shown = 0; // rows of the first page
    qint64 rows = 0; // rows the footers count
    qint64 residentKb = 0; // the process's growth while the list is open
};

// What a minimal client reads to show the same: the first page's rows kept and the first screen's
// values read, then the count and the sums of the footers' columns in one statement.
struct BareFooters {
    qint64 rows = 0;
    QVariantList sums;
};

// Reads a page and one row more with limit and offset 0, keeps every row and turns the first
// FirstScreen rows into text. It then runs `aggregate`, whose first column is the count and whose
// other columns are the sums. "select count(*), sum(a), sum(b)" gives rows and sums {a, b}.
BareFooters barePageAndFooters(const QSqlDatabase &c, const QString &sql, const QString &aggregate)
{
    QSqlQuery q(c);
    q.setForwardOnly(true);
    if (!q.prepare(sql + u" limit ? offset ?"_s))
        fail(u"bare prepare failed: "_s + q.lastError().text());
    q.addBindValue(RecordPager::PageSize + 1);
    q.addBindValue(0);
    if (!q.exec())
        fail(u"bare statement failed: "_s + q.lastError().text());
    const int columns = q.record().count();
    std::vector<QVariantList> kept;
    QString shown;
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << q.value(i);
        if (kept.size() < size_t(FirstScreen))
            for (const QVariant &v : row)
                shown = v.toString();
        kept.push_back(std::move(row));
    }
    QSqlQuery a(c);
    a.setForwardOnly(true);
    if (!a.exec(aggregate) || !a.next())
        fail(u"bare aggregate failed: "_s + a.lastError().text());
    BareFooters f;
    f.rows = a.value(0).toLongLong();
    for (int i = 1; i < a.record().count(); ++i)
        f.sums << a.value(i);
    return f;
}

// Opens the list made by `make` `runs` times after a warm-up. `footers` gives the footers' texts,
// `expected` those of the bare reads, which `bare` runs untimed in the window's absence.

// The reads of a paged list as the window makes them: the first page, then the count and the sums
// with the page read again beside them, into the list's own model.
void readPagedList(Database &db, Prompter &prompter, const QString &sql, const QStringList &sums)
{
    // Reads what the window reads, but into a bare RecordListModel with no window, so the reads
    // can be timed alone. It fails if nothing was shown or the footers were never settled.
    PagedList list(db, sums);
    RecordListModel model({});
    const auto sink
        = [&](const QSqlRecord &layout, std::vector<QVariantList> rows) { model.show(layout, std::move(rows)); };
    QString label;
    list.showFirst(sql, {}, sink, label, prompter);
    list.settle(sink, label);
    if (model.rowCount() == 0 || !list.settled())
        fail(u"the paged list read nothing: "_s + sql);
}

// Runs runs + 1 rounds and skips round 0 as a warm-up. Each round makes and shows the window,
// waits for the first paint and then for the counted footers, and records memory before the window
// is destroyed. It then times the list's own reads and the bare reads, untimed with respect to
// each other.
template <typename W>
ListFigure timeList(Station &s, int runs, const std::function<std::unique_ptr<W>()> &make,
                    const std::function<QStringList(W &)> &footers, const std::function<BareFooters()> &bare,
                    const std::function<QStringList(const BareFooters &)> &expected, const QString &name)
{
    ListFigure f;
    for (int r = 0; r <= runs; ++r) {
        // Resident memory is read before the window exists and again once its footers are counted,
        // and their difference is the list's growth.
        const qint64 before = residentInUseKb();
        QElapsedTimer t;
        t.start();
        std::unique_ptr<W> window = make();
        PaintedAt watch(window->grid()->viewport(), t);
        window->show();
        while (!watch.painted) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (t.elapsed() > 60000)
                fail(u"the %1 on %2 never painted its grid"_s.arg(name, s.label));
        }
        // Measured by the watch from the clock `t`, which started before the window was made.
        const double paint = watch.ms;
        while (!window->totalsKnown()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (t.elapsed() > 60000)
                fail(u"the %1 on %2 never counted its footers"_s.arg(name, s.label));
        }
        QCoreApplication::processEvents(); // the counted footers painted
        const double settled = double(t.nsecsElapsed()) / 1e6;
        const QStringList texts = footers(*window);
        const int shown = window->rowCount();
        const qint64 rows = window->listRows();
        const qint64 open = residentInUseKb();
        // The statement and the sums are taken from the window before it is reset, so
        // readPagedList repeats exactly its reads.
        const QString sql = window->statement();
        const QStringList sums = window->config().sums;
        window.reset();

        QElapsedTimer d;
        d.start();
        readPagedList(s.db(), s.prompter, sql, sums);
        const double reads = double(d.nsecsElapsed()) / 1e6;

        QElapsedTimer b;
        b.start();
        const BareFooters bareRead = bare();
        const double bareMs = double(b.nsecsElapsed()) / 1e6;
        const QStringList wanted = expected(bareRead);
        // With 100000 rows, the window must show a page of min(rows, PageSize) rows. The window
        // and the bare read must each count all 100000 rows, and the footer texts must match the
        // bare sums character for character.
        if (shown != std::min(s.rows, RecordPager::PageSize) || rows != s.rows || bareRead.rows != s.rows
            || texts != wanted)
            fail(u"the %1 on %2 shows %3 rows of %4 and \"%5\"; bare %6 rows, \"%7\""_s.arg(name, s.label)
                     .arg(shown)
                     .arg(rows)
                     .arg(texts.join(u"\" \""_s))
                     .arg(bareRead.rows)
                     .arg(wanted.join(u"\" \""_s)));
        if (r == 0)
            continue; // both warm up
        f.paint = std::min(f.paint, paint);
        f.settled = std::min(f.settled, settled);
        f.reads = std::min(f.reads, reads);
        f.bare = std::min(f.bare, bareMs);
        f.shown = shown;
        f.rows = rows;
        // Memory keeps the largest growth seen, while the times keep the fastest.
        f.residentKb = std::max(f.residentKb, open - before);
    }
    s.checkQuiet(u"the "_s + name);
    return f;
}

// The stock book opened as the menu opens it.
ListFigure timeBook(Station &s, int runs)
{
    const QSqlDatabase c = s.db().connection();
    const QString sql = u"select * from 库存表 order by ID"_s;
    return timeList<Tstocknumdlg>(
        s, runs, [&] { return std::make_unique<Tstocknumdlg>(*s.context); },
        [](Tstocknumdlg &w) {
            return QStringList{w.countFooter()->text(), w.quantityFooter()->text(), w.footer()->text()};
        },
        [&] {
            // The bare side also reads the storekeeper's 库存修改 right, and fails if it is not set.
            if (!bareScalar(c, u"select 库存修改 from 管理员设置 where 姓名 = ?"_s, {Storekeeper}).toBool())
                fail(u"the storekeeper may not correct the stock book"_s);
            return barePageAndFooters(c, sql, u"select count(*), sum(存货数量), sum(总价值) from 库存表"_s);
        },
        [](const BareFooters &b) {
            // The bare sums go through the same DisplayFormat patterns as the window's footers.
            // Quantity is formatted as a double and value as Money.
            return QStringList{DisplayFormat::apply(double(b.rows), u"总记录数:0条"_s),
                               DisplayFormat::apply(b.sums.value(0).toDouble(), u"存货总数:0.0"_s),
                               DisplayFormat::apply(Money::fromVariant(b.sums.value(1)), u"合计: 0.00元"_s)};
        },
        u"stock book"_s);
}

// The consumption list opened as the menu opens it: the newest day first.
ListFigure timeConsumption(Station &s, int runs)
{
    const QSqlDatabase c = s.db().connection();
    const QString sql = u"select * from 前台销售 order by 销售日期 desc, ID desc"_s;
    return timeList<Tfrontselltotaldlg>(
        s, runs,
        [&] {
            auto w = std::make_unique<Tfrontselltotaldlg>(*s.context);
            // The bare side must read the same statement and order as the window, or the
            // comparison would time different work.
            if (w->statement() != sql)
                fail(u"the consumption list opens on "_s + w->statement());
            return w;
        },
        [](Tfrontselltotaldlg &w) {
            return QStringList{w.FooterCount->text(), w.FooterQuantity->text(), w.FooterCost->text()};
        },
        [&] { return barePageAndFooters(c, sql, u"select count(*), sum(销售数量), sum(实收金额) from 前台销售"_s); },
        [](const BareFooters &b) {
            return QStringList{DisplayFormat::apply(double(b.rows), u"合计:0"_s),
                               DisplayFormat::apply(Money::fromVariant(b.sums.value(0)), u"0.00"_s),
                               DisplayFormat::apply(Money::fromVariant(b.sums.value(1)), u"￥,0.00;-￥,0.00"_s)};
        },
        u"consumption list"_s);
}

// The alarm window as the menu and the reminder open it, and the reminder's question, each against
// its statement run bare.
std::pair<Figure, Figure> timeAlarm(Station &s, int runs)
{
    const QSqlDatabase c = s.db().connection();
    // Reads the threshold back from the ini that writeSettings filled with Threshold, and binds it
    // as the list's values.
    const Money threshold = StockAlarm::threshold(s.context->IniIo1());
    const QVariantList values = StockAlarm::listValues(threshold);
    Figure window, reminder;
    for (int r = 0; r <= runs; ++r) {
        std::unique_ptr<Twarningstoredlg> alarm;
        const double ours = openAndPaint<Twarningstoredlg>(
            [&] { return std::make_unique<Twarningstoredlg>(*s.context); },
            [](Twarningstoredlg &w) -> QWidget * { return w.DBGrid1->viewport(); }, alarm);
        const int shown = alarm->ADOQuery1->rowCount();
        alarm.reset();

        QElapsedTimer t;
        t.start();
        BareList b = bareList(c, StockAlarm::listStatement(), values, u"存货数量"_s, QString());
        const double bare = double(t.nsecsElapsed()) / 1e6;
        // Drops the bare rows and result before the reminder is timed, so their memory and open
        // result do not carry into it.
        b.kept.clear();
        b.query = QSqlQuery();
        // Fails unless the window and the bare read list the same rows and at least one, which the
        // data's three-in-a-hundred low rows provide.
        if (shown != b.rows || shown == 0)
            fail(u"the alarm on %1 shows %2 rows, %3 bare"_s.arg(s.label).arg(shown).arg(b.rows));

        t.restart();
        const bool any = StockAlarm::any(s.db(), StockAlarm::threshold(s.context->IniIo1()));
        const double oursAny = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        // Counts the rows below the threshold with the same comparison, and true when the count is
        // above zero.
        const bool bareAny
            = bareScalar(c, u"select count(*) from 库存表 where "_s + exactCompare(u"存货数量"_s, u"<"_s), values)
                  .toInt()
            > 0;
        const double bareAnyMs = double(t.nsecsElapsed()) / 1e6;
        if (!any || !bareAny)
            fail(u"the alarm's reminder on %1 finds nothing"_s.arg(s.label));
        if (r == 0)
            continue;
        window.ours = std::min(window.ours, ours);
        window.bare = std::min(window.bare, bare);
        // Keeps the row count of the last round.
        window.rows = shown;
        reminder.ours = std::min(reminder.ours, oursAny);
        reminder.bare = std::min(reminder.bare, bareAnyMs);
    }
    s.checkQuiet(u"the stock alarm"_s);
    return {window, reminder};
}

// Empty entries are stored as empty text, as the commands store them.
QVariant text(const QString &s)
{
    // A null QString becomes an empty string, so the row gets text rather than NULL.
    return QVariant(s.isNull() ? u""_s : s);
}

// A stock row of the data set by its place in the book, as the lists show it.
StockRow rowAt(Database &db, int index)
{
    // Takes the row at place `index` by ID order. rowAt(db, 0) is the lowest ID.
    const QVariant id = db.scalar(u"select ID from 库存表 order by ID limit 1 offset ?"_s, {index});
    const auto row = StockLedger(db).row(id.toLongLong());
    if (!row)
        fail(u"no stock row at %1"_s.arg(index));
    return *row;
}

void begin(BareStatements &b, bool pg)
{
    // On SQLite, BEGIN IMMEDIATE takes the write lock at the start of the transaction.
    b.control(pg ? u"BEGIN"_s : u"BEGIN IMMEDIATE"_s);
}

void commit(BareStatements &b)
{
    b.finish(); // done with every result, as a client is when it commits
    b.control(u"COMMIT"_s);
}

// The row a command changes, read and locked with what else decides its writes: the server locks it
// for the transaction, SQLite's write transaction holds the whole file already.
QString locked(bool pg)
{
    return pg ? u" for update"_s : QString();
}

// The bare sides: the fewest statements that write the same rows, a minimal client's. The figures a
// purchase, a transfer and an issue store come from the row's own (its average cost in the
// workstations' single precision, which SQL does not have), so the row is read once, together with
// every check, and each table is then written by one statement; a correction stores what was typed,
// and its checks go into the writes' conditions.

void barePurchase(BareStatements &b, bool pg, const PurchaseStore::Draft &d)
{
    // Dereferences the parses directly, so the draft's figures must parse, as purchaseOf's do.
    const double quantity = *StockLedger::quantityOf(d.quantity);
    const Money price = *Money::parse(d.unitPrice), amount = *Money::parse(d.amount), paid = *Money::parse(d.payment);
    begin(b, pg);
    // Locks the first row with the same goods, unit and warehouse, but only when the warehouse
    // exists, trimmed, in 库房. No row means no warehouse or no matching row.
    QSqlQuery &row
        = b.run(u"select ID, 存货数量, 总价值 from 库存表 where ID = (select min(ID) from 库存表 where 货名 = ? "
                u"and 存货单位 = ? and 存货库房 = ?) and exists (select 1 from 库房 where trim(库房名) = ?)"_s
                    + locked(pg),
                {d.goods.trimmed(), d.unit.trimmed(), d.warehouse.trimmed(), d.warehouse.trimmed()});
    if (!row.next())
        fail(u"bare purchase: no warehouse or no row"_s);
    const qint64 id = row.value(0).toLongLong();
    // The new average cost comes from the row's stored quantity and value together with the
    // purchase's quantity and amount.
    const StockLedger::Average avg
        = StockLedger::averageCost(row.value(1).toDouble(), Money::fromVariant(row.value(2)), quantity, amount);
    // RETURNING gives the new purchase's ID, so the stock row can point to it in the same
    // transaction without another read.
    const qint64 purchase = b.value(u"insert into 物品入库 (物品, 物品类型, 库房, 单位, 数量, 单价, 总金额, 已付金额, "
                                    u"赊欠金额, 供货商ID, 经手人, "
                                    u"入库日期) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) returning ID"_s,
                                    {text(d.goods), text(d.goodsType), text(d.warehouse), text(d.unit), quantity,
                                     price.toVariant(), amount.toVariant(), paid.toVariant(),
                                     (amount - paid).toVariant(), d.supplierId, text(d.handler), d.date})
                                .toLongLong();
    b.run(
        u"update 库存表 set 进货单价 = ?, 存货数量 = ?, 总价值 = ?, 入库时间 = ?, 进货ID = ?, 简码 = ? where ID = ?"_s,
        {Money::parse(avg.cost).value_or(Money()).toVariant(), avg.quantity,
         Money::parse(avg.value).value_or(Money()).toVariant(), d.date, purchase, StockLedger::shortCode(d.goods), id});
    commit(b);
}

// PostgreSQL's round(x, 4) takes numeric, not double, so the expression is cast first. SQLite
// rounds the value as it is.
QString rounded4(bool pg, const QString &e)
{
    return pg ? u"round(cast("_s + e + u" as numeric), 4)"_s : u"round("_s + e + u", 4)"_s;
}

QString remaining(bool pg, const QString &e)
{
    return (pg ? u"greatest("_s : u"max("_s) + rounded4(pg, e) + u", 0)"_s;
}

// The row with the warehouse check and, for a transfer, the row of the same cost in the target.
struct BareSource {
    QString goods, goodsType, warehouse, unit;
    double quantity = 0;
    Money cost;
    qint64 purchaseId = 0;
    QVariant targetId;
};

// A transfer names its target; an issue, none.
BareSource readSource(BareStatements &b, bool pg, qint64 id, const QString &target = QString())
{
    QString sql = u"select s.货名, s.货品类型, s.存货库房, s.存货单位, s.存货数量, s.进货单价, s.进货ID"_s;
    QVariantList values;
    if (!target.isNull()) {
        sql += u", (select min(t.ID) from 库存表 t where t.货名 = s.货名 and t.存货单位 = s.存货单位 and t.存货库房 = "
               u"? and "
               u"t.进货单价 = s.进货单价)"_s;
        values << target;
    }
    sql += u" from 库存表 s where s.ID = ?"_s;
    values << id;
    if (!target.isNull() && target != StockLedger::FrontDesk) {
        sql += u" and exists (select 1 from 库房 where trim(库房名) = ?)"_s;
        values << target;
    }
    QSqlQuery &q = b.run(sql + (pg ? u" for update of s"_s : QString()), values);
    if (!q.next())
        fail(u"bare movement: no warehouse or no row"_s);
    return {q.value(0).toString(),   q.value(1).toString(),
            q.value(2).toString(),   q.value(3).toString(),
            q.value(4).toDouble(),   Money::fromVariant(q.value(5)),
            q.value(6).toLongLong(), target.isNull() || q.isNull(7) ? QVariant() : q.value(7)};
}

void bareTransfer(BareStatements &b, bool pg, const StockMoves::Request &r, const QDate &today)
{
    const double quantity = *StockLedger::quantityOf(r.quantity);
    const QString target = r.target.trimmed();
    begin(b, pg);
    const BareSource s = readSource(b, pg, r.rowId, target);
    // Refuses a transfer into the row's own warehouse, or one of more than the row holds according
    // to StockLedger::exceeds.
    if (s.warehouse.trimmed() == target || StockLedger::exceeds(quantity, s.quantity))
        fail(u"bare transfer refused"_s);
    const Money value = StockLedger::valueMoved(quantity, s.cost);
    if (s.targetId.isValid()) {
        // Both rows in one statement.
        b.run(u"update 库存表 set 存货数量 = case when ID = ? then "_s + rounded4(pg, u"存货数量 + ?"_s) + u" else "_s
                  + remaining(pg, u"存货数量 - ?"_s)
                  + u" end, 总价值 = case when ID = ? then 总价值 + ? else 总价值 - ? end, 入库时间 = case when ID = ? "
                    u"then ? else 入库时间 end where ID in (?, ?)"_s,
              {s.targetId, quantity, quantity, s.targetId, value.toVariant(), value.toVariant(), s.targetId, today,
               s.targetId, r.rowId});
    } else {
        // A new target row takes the source's cost and purchase ID. The source row is then reduced
        // in a second statement.
        b.run(u"insert into 库存表 (货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值, 入库时间, 进货ID) "
              u"values "
              u"(?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
              {s.goods, s.goodsType, target, s.unit, quantity, s.cost.toVariant(), value.toVariant(), today,
               s.purchaseId});
        b.run(u"update 库存表 set 存货数量 = "_s + remaining(pg, u"存货数量 - ?"_s)
                  + u", 总价值 = 总价值 - ? where ID = ?"_s,
              {quantity, value.toVariant(), r.rowId});
    }
    // Logs the movement in 调拨表 with the source's warehouse and the target.
    b.run(u"insert into 调拨表 (货名, 货品类型, 存货单位, 存货库房, 存货数量, 进货单价, 总价值, 入库时间, 调入库房) "
          u"values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
          {s.goods, s.goodsType, s.unit, s.warehouse, quantity, s.cost.toVariant(), value.toVariant(), today, target});
    commit(b);
}

// Reads the row without a target, refuses more than it holds, then reduces the row and logs the
// issue with the trimmed handler in 出库表.
void bareIssue(BareStatements &b, bool pg, const StockMoves::Request &r, const QDate &today)
{
    const double quantity = *StockLedger::quantityOf(r.quantity);
    begin(b, pg);
    const BareSource s = readSource(b, pg, r.rowId);
    if (StockLedger::exceeds(quantity, s.quantity))
        fail(u"bare issue refused"_s);
    const Money value = StockLedger::valueMoved(quantity, s.cost);
    b.run(u"update 库存表 set 存货数量 = "_s + remaining(pg, u"存货数量 - ?"_s)
              + u", 总价值 = 总价值 - ? where ID = ?"_s,
          {quantity, value.toVariant(), r.rowId});
    b.run(u"insert into 出库表 (货品名称, 货品类型, 出货库房, 出货单位, 出货数量, 进货单价, 总价值, 出货时间, 经手人) "
          u"values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
          {s.goods, s.goodsType, s.warehouse, s.unit, quantity, s.cost.toVariant(), value.toVariant(), today,
           r.handler.trimmed()});
    commit(b);
}

void bareCorrection(BareStatements &b, bool pg, const StockRow &shown, const StockCorrection::Typed &typed,
                    const QString &operatorName)
{
    const double quantity = *StockLedger::quantityOf(typed.quantity);
    const Money cost = *Money::parse(typed.unitCost.trimmed()), value = *Money::parse(typed.value.trimmed());
    // The right, the warehouse and the row as the editor showed it, in the first write's condition.
    const QString unchanged = u" from 库存表 where ID = ? and 货名 = ? and 货品类型 = ? and 存货库房 = ? and 存货单位 "
                              u"= ? and 存货数量 = ? and "
                              u"进货单价 = ? and 总价值 = ? and 进货ID = ? and exists (select 1 from 管理员设置 where "
                              u"姓名 = ? and 库存修改 = ?) "
                              u"and exists (select 1 from 库房 where trim(库房名) = ?)"_s;
    const QString columns
        = u"insert into 库存修改表 (状态, 货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值, "
          u"入库时间, 进货ID) "_s;
    begin(b, pg);
    // Writes the 修改前 row only when the stored row still equals `shown` field by field. The
    // operator must also hold the right and the typed warehouse must exist. Any mismatch inserts
    // nothing, and numRowsAffected stays 0.
    QSqlQuery &before = b.run(
        columns + u"select ?, 货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值, 入库时间, 进货ID"_s
            + unchanged,
        {u"修改前"_s, shown.id, shown.goods, shown.goodsType, shown.warehouse, shown.unit, shown.quantity,
         shown.unitCost.toVariant(), shown.value.toVariant(), shown.purchaseId, operatorName.trimmed(), true,
         typed.warehouse.trimmed()});
    if (before.numRowsAffected() != 1)
        fail(u"bare correction refused"_s);
    const QString goods = typed.goods.trimmed();
    // Stores the typed figures as given, trimmed, with a new short code for the goods name.
    b.run(u"update 库存表 set 货名 = ?, 简码 = ?, 存货数量 = ?, 进货单价 = ?, 总价值 = ?, 货品类型 = ?, 存货库房 = ?, "
          u"存货单位 = ? "
          u"where ID = ?"_s,
          {goods, StockLedger::shortCode(goods), quantity, cost.toVariant(), value.toVariant(),
           typed.goodsType.trimmed(), typed.warehouse.trimmed(), typed.unit.trimmed(), shown.id});
    // Copies the row as now stored into 库存修改表 as 修改后.
    b.run(
        columns
            + u"select ?, 货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值, 入库时间, 进货ID from 库存表 "
              u"where ID = ?"_s,
        {u"修改后"_s, shown.id});
    commit(b);
}

struct CommandFigure {
    double ours = std::numeric_limits<double>::max();
    double bare = std::numeric_limits<double>::max();
    // statements and trips count the program side of the last round, and bareStatements counts the
    // bare side of the last round.
    qint64 statements = 0, trips = 0, bareStatements = 0;
};

// A command and its bare side, each run once a round, the first round warming up; `before` readies
// the round untimed.
struct Timing {
    std::function<void(int round)> before;
    std::function<void()> ours;
    std::function<void()> bare;
};

// Runs runs * 2 + 1 rounds and skips round 0. Each round runs `before` untimed, then times the
// program's command and then its bare side, reading the statement and round-trip counters around
// each.
CommandFigure timeCommand(Station &s, int runs, const Timing &t, BareStatements &b)
{
    Database &db = s.db();
    CommandFigure f;
    for (int r = 0; r <= runs * 2; ++r) {
        if (t.before)
            t.before(r);
        const qint64 before = db.statementCount(), tripsBefore = db.roundTrips();
        QElapsedTimer timer;
        timer.start();
        t.ours();
        const double ours = double(timer.nsecsElapsed()) / 1e6;
        f.statements = db.statementCount() - before;
        f.trips = db.roundTrips() - tripsBefore;
        const qint64 bareBefore = b.statements();
        timer.restart();
        t.bare();
        const double bareMs = double(timer.nsecsElapsed()) / 1e6;
        f.bareStatements = b.statements() - bareBefore;
        if (r == 0)
            continue;
        f.ours = std::min(f.ours, ours);
        f.bare = std::min(f.bare, bareMs);
    }
    return f;
}

// The draft lands on the target's own stock row. It buys 20 at 12.50 for 250.00 and pays 100,
// leaving 150 on credit.
PurchaseStore::Draft purchaseOf(const StockRow &target)
{
    PurchaseStore::Draft d;
    d.goods = target.goods;
    d.goodsType = target.goodsType;
    d.warehouse = target.warehouse;
    d.unit = target.unit;
    d.handler = u"采购1"_s;
    d.quantity = u"20"_s;
    d.unitPrice = u"12.50"_s;
    d.amount = u"250.00"_s;
    d.payment = u"100"_s;
    d.date = Today;
    d.supplierId = 3;
    return d;
}

QString otherWarehouse(const QString &w)
{
    // Moves three places along the list, so 一号库 goes to 酒水库. A name not in the list has index -1
    // and gives 冷藏库.
    return Warehouses[(Warehouses.indexOf(w) + 3) % Warehouses.size()];
}

// Enough stock in the row for every movement of a run.
void fill(Database &db, const StockRow &row)
{
    // Sets 100000 units at the row's cost, which is far more than the 2.5 or 3.25 taken per round.
    db.exec(u"update 库存表 set 存货数量 = ?, 总价值 = ? where ID = ?"_s,
            {100000.0, row.unitCost.times(100000).toVariant(), row.id});
}

// A correction's figures, one of two sets in turn, so that each one changes the row.
StockCorrection::Typed correctionOf(const StockRow &row, int round)
{
    // Odd rounds type 123.5 at 8.80 = 1086.80 and even rounds type 88 at 9.10 = 800.80, so
    // consecutive rounds never store the same figures.
    return {row.goods,
            row.goodsType,
            row.warehouse,
            row.unit,
            round % 2 ? u"123.5"_s : u"88"_s,
            round % 2 ? u"8.80"_s : u"9.10"_s,
            round % 2 ? u"1086.80"_s : u"800.80"_s};
}

// Stops the bench if the program refuses the purchase, with its message.
void purchase(Database &db, const PurchaseStore::Draft &d)
{
    const PurchaseStore::BuyResult bought = PurchaseStore(db).buy(d);
    if (bought.refusal)
        fail(u"the purchase was refused: "_s + bought.refusal->message.text);
}

void move(Database &db, const StockMoves::Request &r, bool transfer)
{
    // Transfers when `transfer` is true and issues otherwise, both dated Today.
    const StockMoves::Result moved = transfer ? StockMoves(db).transfer(r, Today) : StockMoves(db).issue(r, Today);
    if (moved.refusal)
        fail(u"the movement was refused: "_s + moved.refusal->message.text);
}

void correct(Database &db, const StockRow &shown, const StockCorrection::Typed &typed)
{
    const StockCorrection::Result saved = StockCorrection(db).save(shown, typed, Storekeeper);
    if (saved.refusal)
        fail(u"the correction was refused: "_s + saved.refusal->text);
}

// The tables the commands write, each with the key that tableRows compares them by.
const std::vector<std::pair<QString, QString>> Written{{u"库存表"_s, u"ID"_s},
                                                       {u"物品入库"_s, u"ID"_s},
                                                       {u"调拨表"_s, u"ID"_s},
                                                       {u"出库表"_s, u"ID"_s},
                                                       {u"库存修改表"_s, u"ID"_s}};

// The same data set twice: each command run by the program on one and bare on the other (a purchase,
// a transfer that makes the target row and one that adds to it, an issue, a correction), then every
// row of the tables they write compared. A bare side that wrote other rows would time other work.
void checkSameRows(const QString &label, const ConnectionParams &given, const QString &home)
{
    // Any label but sqlite is taken as PostgreSQL for the bare statements.
    const bool pg = label != u"sqlite"_s;
    const auto twins = twinDatabases(label, given, home);
    QStringList rows[2];
    {
        Database ours, bareDb;
        ours.open(twins[0]);
        bareDb.open(twins[1]);
        // Both twins are built from the same seed, so row IDs match and rows read from `ours` also
        // describe `bareDb`.
        buildData(ours, 400);
        buildData(bareDb, 400);
        BareStatements b(bareDb.connection());
        const StockRow bought = rowAt(ours, 200), source = rowAt(ours, 133), issued = rowAt(ours, 77),
                       corrected = rowAt(ours, 301);
        for (Database *db : {&ours, &bareDb}) {
            fill(*db, source);
            fill(*db, issued);
        }
        const StockMoves::Request transfer{source.id, otherWarehouse(source.warehouse), u"2.5"_s, u"厨师长"_s};
        const StockMoves::Request issue{issued.id, QString(), u"3.25"_s, u"厨师长"_s};
        purchase(ours, purchaseOf(bought));
        barePurchase(b, pg, purchaseOf(bought));
        // The first transfer creates the target row and the second adds to it, so both bare
        // branches are checked.
        for (int k = 0; k < 2; ++k) {
            move(ours, transfer, true);
            bareTransfer(b, pg, transfer, Today);
        }
        move(ours, issue, false);
        bareIssue(b, pg, issue, Today);
        correct(ours, corrected, correctionOf(corrected, 1));
        bareCorrection(b, pg, corrected, correctionOf(corrected, 1), Storekeeper);
        rows[0] = tableRows(ours, Written);
        rows[1] = tableRows(bareDb, Written);
    }
    dropTwins(twins);
    sameRows(u"the stock commands on "_s + label, rows[0], rows[1]);
    out(u"stock commands %1: a purchase, two transfers, an issue and a correction write the same rows bare (%2 rows "
        u"compared) OK"_s.arg(label)
            .arg(rows[0].size()));
}

CommandFigure timePurchase(Station &s, int runs)
{
    Database &db = s.db();
    // Every round buys onto this same mid-book row, both the program's side and the bare side.
    const StockRow target = rowAt(db, s.rows / 2);
    const PurchaseStore::Draft d = purchaseOf(target);
    const bool pg = db.engine() == Engine::PostgreSQL;
    BareStatements b(db.connection());
    // Interleaved, so that a slow phase of the machine touches both alike.
    const CommandFigure f = timeCommand(s, runs, {{}, [&] { purchase(db, d); }, [&] { barePurchase(b, pg, d); }}, b);
    s.checkQuiet(u"the purchases"_s);
    return f;
}

// A transfer of part of a row to another warehouse; the first round makes the target row, the rounds
// measured add to it.
CommandFigure timeTransfer(Station &s, int runs)
{
    Database &db = s.db();
    // Both sides move stock from this row to the same target, so the rounds after the first add to
    // an existing target row.
    const StockRow source = rowAt(db, s.rows / 3);
    fill(db, source);
    const StockMoves::Request request{source.id, otherWarehouse(source.warehouse), u"2.5"_s, u"厨师长"_s};
    const bool pg = db.engine() == Engine::PostgreSQL;
    BareStatements b(db.connection());
    const CommandFigure f
        = timeCommand(s, runs, {{}, [&] { move(db, request, true); }, [&] { bareTransfer(b, pg, request, Today); }}, b);
    s.checkQuiet(u"the transfers"_s);
    return f;
}

// Hands a station's context and its recorded messages to BenchWorkstation, and owns the station
// for as long as it lives.
class Lent : public BenchWorkstation {
public:
    explicit Lent(std::unique_ptr<Station> s) : m_s(std::move(s)) { }
    AppContext &context() override { return *m_s->context; }
    QStringList messages() const override { return m_s->prompter.messages; }

private:
    std::unique_ptr<Station> m_s;
};

// An issue of part of a row to the kitchen, ours and bare each from a row of its own.
CommandFigure timeIssue(Station &s, int runs)
{
    Database &db = s.db();
    // Uses two neighbouring rows, both filled, so neither side's issues change the other's row.
    const StockRow a = rowAt(db, s.rows / 5), b = rowAt(db, s.rows / 5 + 1);
    fill(db, a);
    fill(db, b);
    const StockMoves::Request ours{a.id, QString(), u"3.25"_s, u"厨师长"_s},
        bare{b.id, QString(), u"3.25"_s, u"厨师长"_s};
    const bool pg = db.engine() == Engine::PostgreSQL;
    BareStatements statements(db.connection());
    const CommandFigure f = timeCommand(
        s, runs, {{}, [&] { move(db, ours, false); }, [&] { bareIssue(statements, pg, bare, Today); }}, statements);
    s.checkQuiet(u"the issues"_s);
    return f;
}

// A correction of a row as the editor showed it, ours and bare each on a row of its own.
CommandFigure timeCorrection(Station &s, int runs)
{
    Database &db = s.db();
    const qint64 ids[2] = {rowAt(db, s.rows / 7).id, rowAt(db, s.rows / 7 + 1).id};
    StockRow shown[2];
    int round = 0;
    const bool pg = db.engine() == Engine::PostgreSQL;
    BareStatements b(db.connection());
    const CommandFigure f
        = timeCommand(s, runs,
                      {[&](int r) {
                           round = r;
                           for (int i = 0; i < 2; ++i)
                               shown[i] = *StockLedger(db).row(ids[i]);
                       },
                       [&] { correct(db, shown[0], correctionOf(shown[0], round)); },
                       [&] { bareCorrection(b, pg, shown[1], correctionOf(shown[1], round), Storekeeper); }},
                      b);
    s.checkQuiet(u"the corrections"_s);
    return f;
}

} // namespace

std::unique_ptr<BenchWorkstation> openWorkstation(const QString &label, const ConnectionParams &params,
                                                  const QString &home, int rows)
{
    // Builds the data set and station, then lends it out as a BenchWorkstation.
    return std::make_unique<Lent>(openStation(label, params, home, rows));
}

bool run(const QString &label, const ConnectionParams &full, const ConnectionParams &small, const QString &home,
         int runs)
{
    bool met = true;
    // Folds each check into `met` and returns the word that is printed.
    auto verdict = [&met](bool ok) {
        met = met && ok;
        return ok ? u"OK"_s : u"MISSED"_s;
    };
    const QuietPlatform quiet;

    const auto big = openStation(label, full, home + u"/full"_s, FullRows);
    const auto few = openStation(label, small, home + u"/small"_s, SmallRows);

    struct List {
        QString name;
        std::function<ListFigure(Station &, int)> time;
        QString what;
    };
    const List lists[] = {
        {u"stock book Tstocknumdlg"_s, timeBook,
         u"bare = the operator's 库存修改, \"select * from 库存表 order by ID\" limited to a page and a row, its "
         u"rows kept, the first %1 read, then count, quantity and value summed in one statement"_s},
        {u"consumption list Tfrontselltotaldlg"_s, timeConsumption,
         u"bare = \"select * from 前台销售 order by 销售日期 desc, ID desc\" limited to a page and a row, its rows "
         u"kept, the first %1 read, then count, quantity and cost summed in one statement"_s},
    };
    for (const List &l : lists) {
        // The smaller list first: memory the larger one holds is then not memory freed before it.
        const ListFigure g = l.time(*few, runs);
        const ListFigure f = l.time(*big, runs);
        // The goal compares the list's reads alone, from readPagedList, with the bare reads on the
        // full station.
        const double ratio = f.reads / f.bare;
        out(u"%1 %2: reads its first page and its footers on %3 rows in %4 vs bare %5 = %6 (goal <= %7x) %8"_s
                .arg(l.name, label)
                .arg(f.rows)
                .arg(ms(f.reads), ms(f.bare), ratioText(ratio))
                .arg(ListGoal, 0, 'f', 0)
                .arg(verdict(ratio <= ListGoal)));
        out(u"  ours = the first page, then the count and the sums with the page read again, into the list's model; "_s
            + l.what.arg(FirstScreen)
            + u"; on %1 rows %2 vs bare %3 = %4"_s.arg(g.rows).arg(ms(g.reads), ms(g.bare),
                                                                   ratioText(g.reads / g.bare)));
        out(u"  the window made, shown and its footers counted on the screen: %1 on %2 rows, %3 on %4 rows"_s
                .arg(ms(f.settled))
                .arg(f.rows)
                .arg(ms(g.settled))
                .arg(g.rows));
        // With 100000 rows against 10000, a paint of 30 ms against 25 ms gives 1.2, within
        // FlatHigh.
        const double rows = f.paint / g.paint;
        out(u"%1 first paint by rows %2: first page on the screen %3 on %4 rows vs %5 on %6 = %7 (goal <= %8x) %9"_s
                .arg(l.name, label, ms(f.paint))
                .arg(f.rows)
                .arg(ms(g.paint))
                .arg(g.rows)
                .arg(ratioText(rows))
                .arg(FlatHigh, 0, 'f', 2)
                .arg(verdict(rows <= FlatHigh)));
        // With the small list's growth subtracted, only what ten times the rows adds is held
        // against MemoryGrowthKb.
        const qint64 growth = f.residentKb - g.residentKb;
        out(u"%1 memory while open %2: %3 on %4 rows vs %5 on %6 rows, %7 more (goal <= %8 more) %9"_s
                .arg(l.name, label, megabytes(f.residentKb))
                .arg(f.rows)
                .arg(megabytes(g.residentKb))
                .arg(g.rows)
                .arg(megabytes(growth), megabytes(MemoryGrowthKb))
                .arg(verdict(growth <= MemoryGrowthKb)));
        out(u"  resident memory (VmRSS, the allocator's free memory given back) with the list open and counted, "
            u"less before it was made"_s);
    }

    {
        const auto [window, reminder] = timeAlarm(*big, runs);
        out(u"stock alarm Twarningstoredlg %1: %2 rows below %3 of %4 shown in %5 vs bare %6 = %7 (goal <= %8x) %9"_s
                .arg(label)
                .arg(window.rows)
                .arg(Threshold)
                .arg(big->rows)
                .arg(ms(window.ours), ms(window.bare), ratioText(window.ours / window.bare))
                .arg(AlarmGoal, 0, 'f', 1)
                .arg(verdict(window.ours / window.bare <= AlarmGoal)));
        out(u"  bare = StockAlarm::listStatement() with the threshold, its rows kept, the first %1 read"_s.arg(
            FirstScreen));
        out(u"stock alarm reminder StockAlarm::any %1: %2 vs bare count %3 = %4 (goal <= %5x) %6"_s.arg(label)
                .arg(ms(reminder.ours), ms(reminder.bare), ratioText(reminder.ours / reminder.bare))
                .arg(AlarmGoal, 0, 'f', 1)
                .arg(verdict(reminder.ours / reminder.bare <= AlarmGoal)));
    }

    // Compares on the small settings, in a folder of its own, before any command is timed.
    checkSameRows(label, small, home + u"/twins"_s);
    struct Command {
        QString figure, name;
        std::function<CommandFigure(Station &, int)> time;
        QString bare;
    };
    const QString readOnce = u"the row read once with every check, then a statement a table written"_s;
    const Command commands[] = {
        {u"purchase into an existing stock row PurchaseStore::buy"_s, u"purchase"_s, timePurchase, readOnce},
        {u"transfer to another warehouse StockMoves::transfer"_s, u"transfer"_s, timeTransfer,
         readOnce + u", both stock rows in one"_s},
        {u"issue to the kitchen StockMoves::issue"_s, u"issue"_s, timeIssue, readOnce},
        {u"correction of a stock row StockCorrection::save"_s, u"correction"_s, timeCorrection,
         u"no read: the right, the warehouse and the row as shown in the first write's condition"_s},
    };
    for (const Command &c : commands) {
        const CommandFigure f = c.time(*big, runs);
        // ratioAgainstBare comes first, so every command's figure is printed even after an earlier
        // goal was missed.
        met = ratioAgainstBare(u"%1 %2 (%3 stock rows)"_s.arg(c.figure, label).arg(big->rows), f.ours, f.bare,
                               CommandGoal, c.name, f.statements)
            && met;
        out(u"  %1 round trips; bare: %2 statements, the transaction included (%3)"_s.arg(f.trips)
                .arg(f.bareStatements)
                .arg(c.bare));
    }
    return met;
}

} // namespace WarehouseBench
