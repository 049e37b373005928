/*
 * Builds a restaurant data set (300 tables in ten areas, sixty with open bills, twenty reserved),
 * writes the settings that point the program at it, and opens signed-in workstations whose main
 * windows show the table board. It times the board's rebuild against its two queries run bare on
 * the same connection, and can profile where the rebuild's time goes. It then opens eight more
 * stations and times one client's notice passing through a loopback relay until all nine boards
 * have rebuilt. Last, it times a list window and its finder over 20000 customers against bare
 * reads. buildData and writeSettings must run before the first station opens, and the first
 * station serves the rebuild, profile and list figures.
 */
#include "BoardBench.h"

#include "AppContext.h"
#include "BenchOutput.h"
#include "BoardIcons.h"
#include "Clock.h"
#include "IniIo.h"
#include "ListWindow.h"
#include "Maindlg.h"
#include "Operators.h"
#include "PeerLink.h"
#include "Prompter.h"
#include "RecordListModel.h"
#include "SchemaUpgrade.h"
#include "SearchFilter.h"
#include "Secrets.h"
#include "SettingsKeys.h"
#include "Startup.h"
#include "TableBoard.h"
#include "Transaction.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;
namespace Info = Settings::Info;
using namespace BenchOutput;

namespace BoardBench {

namespace {

constexpr int Areas = 10;
constexpr int TablesPerArea = 30;
// 10 × 30 = 300 tables; checkBoard expects exactly this many items on every board.
constexpr int Tables = Areas * TablesPerArea;
constexpr int OpenBills = 60;
constexpr int ReservedTables = 20;
constexpr int LinesPerBill = 8;
constexpr int Dishes = 200;
constexpr int Clients = 8;
// 8 + 1 = 9; the peer refresh finishes a run only when this many rebuild handlers have fired.
constexpr int Boards = Clients + 1; // the server's board as well
constexpr int RebuildGapMs = 0; // peers' rebuilds unspaced, so the figure is the relay's and the boards'
constexpr int PeerTimeoutMs = 3000; // loopback answers in well under a millisecond
// The rebuild's best time divided by the bare queries' best time must not exceed this ratio.
constexpr double RebuildGoal = 2.0;

// The board's statements as TableBoard runs them for the whole room.
const QString AreasSql = u"select 区域名 from 台位区域设置 order by ID"_s;
// The column order here is the order bareQueries reads into BareTable: name, state, area, bill
// number.
const QString TablesSql = u"select 名称, 状态, 位置, 单号 from 台位信息 order by 编号"_s;

// Every check in this file ends the bench by throwing, so the first failure unwinds all open
// stations and relays.
[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

// Lets deferred work (item layout, paints, socket traffic) run, so that it is not billed to the
// next timing.
void settle(int milliseconds)
{
    // A local event loop quit by a single-shot timer, so posted events, paints and socket reads
    // are handled for about the given time.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Polls `done` between 5 ms settles and gives up once more than `timeoutMs` has passed; a
// condition already true returns at once without running the loop.
template <typename F> bool waitUntil(F &&done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        settle(5);
    }
    return true;
}

// Start-up and board run on a ready home: any message is a fault, recorded and shown.
class QuietPrompter : public Prompter {
public:
    // Every message is recorded for checkQuiet; answering Yes where offered, otherwise Ok, lets
    // the program carry on as if confirmed instead of stopping.
    Button ask(const Message &message) override
    {
        messages << message.caption + u": "_s + message.text;
        return (message.buttons & Yes) ? Yes : Ok;
    }
    QStringList messages;
};

// Each insert text is prepared once here and its query reused over the whole loop, so building the
// data costs one prepare per table.
QSqlQuery prepared(const QSqlDatabase &c, const QString &sql)
{
    QSqlQuery q(c);
    if (!q.prepare(sql))
        fail(u"prepare failed: "_s + q.lastError().text() + u" in "_s + sql);
    return q;
}

// Values bind by position from 0 in list order; the error text calls any failure an insert, since
// only inserts run through here.
void run(QSqlQuery &q, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        fail(u"insert failed: "_s + q.lastError().text() + u" in "_s + q.lastQuery());
}

// Ten areas of thirty tables; sixty of them occupied by an open bill with its dish lines, twenty
// reserved, the rest free.
void buildData(const ConnectionParams &params)
{
    Database db;
    db.open(params);
    // The schema is created fresh on the opened database before any row is written.
    SchemaUpgrade::createNew(db);
    const QSqlDatabase c = db.connection();
    // A fixed seed makes the shuffle and every pick repeat on each run, so every run builds the
    // same data.
    std::mt19937 random(20240615u);
    // Both bounds are inclusive: pick(1, 3) yields 1, 2 or 3.
    auto pick = [&random](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    const QStringList areaNames{u"大厅"_s, u"包间"_s,   u"雅座"_s,   u"二楼大厅"_s, u"三楼包间"_s,
                                u"露台"_s, u"贵宾厅"_s, u"宴会厅"_s, u"茶座"_s,     u"吧台"_s};
    const QStringList categories{u"热菜"_s, u"凉菜"_s, u"汤类"_s, u"主食"_s, u"海鲜"_s, u"酒水"_s};
    // The one business date behind every bill's number and date.
    const QDate today(2024, 6, 15);

    // The shuffled table indices decide states: the first 60 entries become occupied, the next 20
    // reserved, and the other 220 stay free; if order[0] is 137, table 137 gets the first open
    // bill.
    std::vector<int> order(Tables);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    std::vector<QString> state(Tables, TableBoard::Free);
    for (int i = 0; i < OpenBills + ReservedTables; ++i)
        state[size_t(order[size_t(i)])] = i < OpenBills ? TableBoard::Occupied : TableBoard::Reserved;

    // Every insert below runs in this one transaction, committed after the last table row.
    Transaction tx(db);
    // One operator with a hashed password; the stations later get every right through allRights.
    QSqlQuery op = prepared(c, u"insert into 管理员设置 (编号, 姓名, 密码) values (?, ?, ?)"_s);
    run(op, {u"0001"_s, u"老王"_s, Secrets::hashPassword(u"bench"_s)});

    QSqlQuery area = prepared(c, u"insert into 台位区域设置 (区域名) values (?)"_s);
    for (const QString &a : areaNames)
        run(area, QVariantList{a});

    QSqlQuery dish = prepared(c,
                              u"insert into 菜品 (菜品编号, 菜品全名, 菜品简称, 单价, 单位, 大类, 小类) "
                              u"values (?, ?, ?, ?, ?, ?, ?)"_s);
    // Indexed by dish number 1..200; slot 0 stays unused.
    std::vector<double> price(Dishes + 1);
    for (int d = 1; d <= Dishes; ++d) {
        // 8 + (d % 40) × 2: dish 1 costs 10, dish 39 costs 86, dish 40 costs 8, so prices run from
        // 8 to 86.
        price[size_t(d)] = 8 + (d % 40) * 2;
        // Categories cycle with d % 6; the same category fills both the large and small class
        // columns.
        const QString category = categories[d % categories.size()];
        run(dish,
            {padded(d, 6), QString(category + u"菜品"_s + QString::number(d)), QString(u"CP"_s + QString::number(d)),
             price[size_t(d)], u"份"_s, category, category});
    }

    QSqlQuery table
        = prepared(c, u"insert into 台位信息 (名称, 座位数, 位置, 状态, 单号, 类型) values (?, ?, ?, ?, ?, ?)"_s);
    QSqlQuery bill
        = prepared(c,
                   u"insert into 消费单 (单号, 营业日期, 点菜时间, 台位编号, 台位区域, 人数, 开单服务员, 开单机器) "
                   u"values (?, ?, ?, ?, ?, ?, ?, ?)"_s);
    QSqlQuery line = prepared(c, u"insert into 消费菜品明细 (消费单号, 菜品编号, 数量, 价格) values (?, ?, ?, ?)"_s);
    int billCount = 0;
    for (int t = 0; t < Tables; ++t) {
        // t / 30 picks the area, so tables 0..29 are in the first area and 270..299 in the last.
        const QString areaName = areaNames[t / TablesPerArea];
        // The area's letter and the one-based place in the area: t = 31 is area 1, 31 % 30 + 1 =
        // 2, so "B02"; t = 299 gives "J30".
        const QString name = QString(QChar(u'A' + t / TablesPerArea)) + padded(t % TablesPerArea + 1, 2);
        // Stays empty for free and reserved tables, so their rows carry an empty bill number.
        QString billNo;
        if (state[size_t(t)] == TableBoard::Occupied) {
            // Date plus a four-digit counter, so the first open bill is "202406150001" and the
            // sixtieth "202406150060".
            billNo = today.toString(u"yyyyMMdd"_s) + padded(++billCount, 4);
            run(bill,
                {billNo, today, QTime(11, 0).addSecs(pick(0, 3 * 3600)).toString(u"hh:mm:ss"_s), name, areaName,
                 pick(1, 12), u"服务员%1"_s.arg(pick(1, 20)), u"FRONT1"_s});
            // Eight lines per bill, dishes drawn with repeats allowed; the price column holds
            // quantity × unit price, so 3 of dish 1 is 30.
            for (int l = 0; l < LinesPerBill; ++l) {
                const int d = pick(1, Dishes);
                const int quantity = pick(1, 3);
                run(line, {billNo, padded(d, 6), double(quantity), quantity * price[size_t(d)]});
            }
        }
        // The table row is written after its bill and lines, with 2..12 seats and the bill number
        // the board reads back.
        run(table, {name, pick(2, 12), areaName, state[size_t(t)], billNo, u"普通"_s});
    }
    tx.commit();

    // Checks the counts after the commit: 300 tables and 60 × 8 = 480 bill lines.
    if (db.scalar(u"select count(*) from 台位信息"_s).toInt() != Tables
        || db.scalar(u"select count(*) from 消费菜品明细"_s).toInt() != OpenBills * LinesPerBill)
        fail(u"the board's data set was not written whole"_s);
    // On PostgreSQL, VACUUM ANALYZE runs after the commit, since it cannot run inside a
    // transaction block, and gives the planner statistics for the fresh tables before anything is
    // timed.
    if (params.engine == Engine::PostgreSQL)
        for (const QString &t : {u"台位信息"_s, u"台位区域设置"_s, u"消费单"_s, u"消费菜品明细"_s, u"菜品"_s})
            db.exec(u"VACUUM ANALYZE "_s + t);
}

// Writes collocate.ini in the home's database folder, the folder where run puts the SQLite file.
void writeSettings(const QString &home, const ConnectionParams &params)
{
    const QString folder = home + u"/database"_s;
    const QString path = folder + u"/collocate.ini"_s;
    TIniIo::createEmpty(path);
    TIniIo ini(path);
    // An SQLite data set is written as data object "ACCESS" and a server as "MSSQL", each with
    // only the keys that case needs.
    if (params.engine == Engine::SQLite) {
        ini.WriteString(Tavro::Section, Tavro::DataObject, u"ACCESS"_s);
    } else {
        ini.WriteString(Tavro::Section, Tavro::DataObject, u"MSSQL"_s);
        // Host or "localhost", with ":port" only when a port is given: host empty and port 5433
        // gives "localhost:5433".
        QString server = params.host.isEmpty() ? u"localhost"_s : params.host;
        if (params.port > 0)
            server += u':' + QString::number(params.port);
        ini.WriteString(Tavro::Section, Tavro::Server, server);
        ini.WriteString(Tavro::Section, Tavro::Uid, params.user);
        // The password is stored only as Secrets::protect produced it, with a key file beside the
        // ini.
        ini.WriteString(Tavro::Section, Tavro::Pwd, Secrets::protect(params.password, folder + u"/secret.key"_s));
        ini.WriteBool(Tavro::Section, Tavro::IsNt, false);
    }
    // These values go with the home being ready: openStation fails unless start-up ends Ready and
    // no message was shown.
    ini.WriteBool(Tavro::Section, Tavro::IsFirstRun, false);
    ini.WriteString(Tavro::Section, Tavro::Virtual, u"0.00"_s);
    ini.WriteString(Tavro::Section, Tavro::PointCount, u"0"_s);
    // The windows' own relays stay off: the bench runs relays of its own with a short rebuild gap.
    ini.WriteString(Tavro::Section, Tavro::Port, u"SINGLE"_s);
    ini.WriteString(Tavro::Section, Tavro::ComputerName, u"前台一"_s);
    ini.WriteString(Info::Section, Info::Name, u"龙门酒家"_s);
}

// One Bool field set true for each right column, so the main window gets every right and nothing
// is hidden or refused during the timings.
QSqlRecord allRights()
{
    QSqlRecord r;
    for (const QString &right : Operators::rightColumns()) {
        QSqlField f(right, QMetaType(QMetaType::Bool));
        f.setValue(true);
        r.append(f);
    }
    return r;
}

// One workstation: its context with its own connection, and its main window shown.
struct Station {
    QuietPrompter prompter;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<TMaindlg> main;

    // Throws with every recorded message joined, naming the phase and station.
    void checkQuiet(const QString &label, const QString &when) const
    {
        if (!prompter.messages.isEmpty())
            fail(u"%1 on %2 showed messages: "_s.arg(when, label) + prompter.messages.join(u" | "_s));
    }
    // A whole board is 300 items in 11 tabs: the all-tables tab plus one per area.
    void checkBoard(const QString &label) const
    {
        if (main->ListView1->count() != Tables || main->PageControl1->count() != Areas + 1)
            fail(u"the board on %1 shows %2 tables in %3 tabs"_s.arg(label)
                     .arg(main->ListView1->count())
                     .arg(main->PageControl1->count()));
    }
};

std::unique_ptr<Station> openStation(const QString &home, const ConnectionParams &params, const QString &label)
{
    auto s = std::make_unique<Station>();
    // The context is built on the station's own prompter, so each station's messages are kept
    // apart.
    s->context = std::make_unique<AppContext>(home, s->prompter, Clock::system());
    // On PostgreSQL the services are told which server database to open.
    if (params.engine == Engine::PostgreSQL)
        s->context->services().serverDatabaseName = params.database;
    // Start-up must end Ready; any other outcome ends the bench.
    if (runStartup(s->context->services()).outcome != StartupOutcome::Ready)
        fail(u"start-up on %1 did not end ready"_s.arg(label));
    s->main = std::make_unique<TMaindlg>(*s->context);
    // Rights are applied before the window is shown.
    s->main->applyRights(allRights());
    s->main->show();
    // Waits up to five seconds for the window to be exposed, so every timing runs on a window that
    // is really shown.
    if (!waitUntil([&] { return s->main->windowHandle() && s->main->windowHandle()->isExposed(); }, 5000))
        fail(u"the main window on %1 was never exposed"_s.arg(label));
    // An occupied table selected, as after an operator's last action; the rebuild keeps it.
    for (int i = 0; i < s->main->ListView1->count(); ++i) {
        QListWidgetItem *item = s->main->ListView1->item(i);
        if (item->data(Qt::UserRole).toString() == TableBoard::Occupied) {
            s->main->ListView1->setCurrentItem(item);
            break;
        }
    }
    // Lets the first layout and paint finish before the checks, so none of it falls into the first
    // timing.
    settle(20);
    s->checkQuiet(label, u"the main window"_s);
    s->checkBoard(label);
    return s;
}

struct BareTable {
    QString name, state, area, billNo;
};

// The board's two queries with nothing of the program around them, read into plain values.
void bareQueries(const QSqlDatabase &c)
{
    QStringList areas;
    std::vector<BareTable> tables;
    {
        QSqlQuery q(c);
        // Forward-only, as a minimal client would step a result once.
        q.setForwardOnly(true);
        if (!q.exec(AreasSql))
            fail(u"bare areas query failed: "_s + q.lastError().text());
        while (q.next())
            areas << q.value(0).toString();
    }
    {
        QSqlQuery q(c);
        q.setForwardOnly(true);
        if (!q.exec(TablesSql))
            fail(u"bare tables query failed: "_s + q.lastError().text());
        while (q.next())
            tables.push_back(
                {q.value(0).toString().trimmed(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    }
    if (areas.size() != Areas || int(tables.size()) != Tables)
        fail(u"bare queries read %1 areas and %2 tables"_s.arg(areas.size()).arg(tables.size()));
}

// Each figure starts at the largest double, so the first run's time always replaces it and later
// runs keep the minimum.
struct RebuildFigures {
    double rebuild = std::numeric_limits<double>::max();
    double painted = std::numeric_limits<double>::max();
    double bare = std::numeric_limits<double>::max();
};

RebuildFigures timeRebuild(Station &s, const QString &label, int runs)
{
    RebuildFigures f;
    TMaindlg &m = *s.main;
    // The program's own connection, so ours and bare run on the same session.
    const QSqlDatabase c = s.context->ADOConnection1().connection();
    // Interleaved, so that a slow phase of the machine touches all alike.
    for (int r = 0; r < runs; ++r) {
        settle(5);
        QElapsedTimer t;
        t.start();
        m.RebuildTableBoard();
        // Nanoseconds divided by 1e6 give milliseconds with their fraction, finer than elapsed().
        f.rebuild = std::min(f.rebuild, t.nsecsElapsed() / 1e6);
        // Checked after the timer is read, so the check costs nothing in the figure.
        s.checkBoard(label);

        settle(5);
        t.start();
        m.RebuildTableBoard();
        // Forcing the layout and a synchronous repaint adds the cost the rebuild leaves to later
        // events.
        m.ListView1->doItemsLayout();
        m.ListView1->viewport()->repaint();
        f.painted = std::min(f.painted, t.nsecsElapsed() / 1e6);

        settle(5);
        t.start();
        bareQueries(c);
        f.bare = std::min(f.bare, t.nsecsElapsed() / 1e6);
    }
    s.checkQuiet(label, u"the rebuild"_s);
    return f;
}

// Where the rebuild's time goes: its own sequence timed lap by lap on the shown window, the signals
// one rebuild sends, and the list filled in other ways to show what they would save.
void printProfile(Station &s, const QString &label, int runs, double rebuild, double bare)
{
    TMaindlg &m = *s.main;
    QListWidget *list = m.ListView1;
    QTabBar *tabs = m.PageControl1;
    Database &db = s.context->ADOConnection1();
    // The board shares one icon per state; so do these fills.
    const QIcon icons[]
        = {BoardIcons::table(0, 64), BoardIcons::table(1, 64), BoardIcons::table(2, 64), BoardIcons::table(-1, 64)};
    auto iconOf = [&](const TableBoard::Table &t) {
        const int i = TableBoard::stateIcon(t.state);
        return icons[i < 0 ? 3 : i];
    };
    // Items are created with the list as their parent, so each one joins the list before its data
    // is set.
    auto fillAsTheBoard = [&](const std::vector<TableBoard::Table> &rows) {
        for (const TableBoard::Table &row : rows) {
            auto *item = new QListWidgetItem(iconOf(row), row.name, list);
            item->setData(Qt::UserRole, row.state);
            item->setData(Qt::UserRole + 1, row.billNo);
            item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        }
    };
    // The blocker keeps removeTab and setCurrentIndex from emitting currentChanged; the all-tables
    // tab always ends up first and current.
    auto refillTabs = [&](const QStringList &areas) {
        const QSignalBlocker block(tabs);
        while (tabs->count() > 0)
            tabs->removeTab(0);
        tabs->addTab(TableBoard::AllTables);
        for (const QString &name : areas)
            tabs->addTab(name);
        tabs->setCurrentIndex(0);
    };

    // The rebuild's own sequence, each lap's best over the runs.
    {
        // Seven laps, matching the seven next() calls of each run, so lap[i] pairs with laps[i].
        const QStringList laps{u"areas query (TableBoard::areas)"_s,
                               u"tab bar emptied and refilled, 11 tabs"_s,
                               u"tables query (TableBoard::tables)"_s,
                               u"list cleared"_s,
                               u"300 items created as the board does"_s,
                               u"selection kept (findItems, setSelected: forces the item layout now)"_s,
                               u"ListView1Change"_s};
        std::vector<double> lapBest(size_t(laps.size()), std::numeric_limits<double>::max());
        double totalBest = std::numeric_limits<double>::max();
        for (int r = 0; r < runs; ++r) {
            settle(5);
            std::vector<double> lap;
            QElapsedTimer t, total;
            // Stores the time since the last lap started and restarts the lap timer.
            auto next = [&] {
                lap.push_back(t.nsecsElapsed() / 1e6);
                t.start();
            };
            total.start();
            t.start();
            const QStringList areas = TableBoard::areas(db);
            next();
            refillTabs(areas);
            next();
            // The table query is given the current tab's trimmed text and an empty second
            // argument.
            const auto rows = TableBoard::tables(db, tabs->tabText(tabs->currentIndex()).trimmed(), QString());
            next();
            // The selected name is read before the list is cleared, and then matched exactly to
            // restore the selection.
            const QString selected = m.selectedTableName();
            {
                const QSignalBlocker block(list);
                list->clear();
                next();
                list->setIconSize(QSize(64, 64));
                list->setGridSize(QSize(96, 96));
                fillAsTheBoard(rows);
                next();
            }
            const auto found
                = selected.isEmpty() ? QList<QListWidgetItem *>() : list->findItems(selected, Qt::MatchExactly);
            if (!found.isEmpty())
                found.front()->setSelected(true);
            next();
            // Called directly, as the rebuild's last lap.
            m.ListView1Change();
            next();
            totalBest = std::min(totalBest, total.nsecsElapsed() / 1e6);
            for (size_t i = 0; i < lap.size(); ++i)
                lapBest[i] = std::min(lapBest[i], lap[i]);
        }
        out(u"  rebuild on %1, its own sequence lap by lap (best of %2 each; whole sequence %3):"_s.arg(label)
                .arg(runs)
                .arg(ms(totalBest)));
        for (qsizetype i = 0; i < laps.size(); ++i)
            out(u"    %1  %2"_s.arg(ms(lapBest[size_t(i)]), 9).arg(laps[i]));
    }

    // What one rebuild sends: the blocker on the list silences the widget's own signals only; the
    // model's and the selection model's still reach the view.
    {
        settle(5);
        int dataChanged = 0, inserted = 0, reset = 0, selection = 0, itemSelection = 0, tabChanges = 0;
        // The probe owns every connection below, which ends when it leaves the block, so these
        // counters, referenced by the lambdas, never see later steps.
        QObject probe;
        QObject::connect(list->model(), &QAbstractItemModel::dataChanged, &probe, [&] { ++dataChanged; });
        QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, &probe, [&] { ++inserted; });
        QObject::connect(list->model(), &QAbstractItemModel::modelReset, &probe, [&] { ++reset; });
        QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, &probe, [&] { ++selection; });
        QObject::connect(list, &QListWidget::itemSelectionChanged, &probe, [&] { ++itemSelection; });
        QObject::connect(tabs, &QTabBar::currentChanged, &probe, [&] { ++tabChanges; });
        // Exactly one rebuild runs while the counters are connected.
        m.RebuildTableBoard();
        out(u"  signals of one rebuild: model dataChanged %1, rowsInserted %2, modelReset %3; selectionChanged %4, "
            u"itemSelectionChanged %5 (each runs ListView1Change); tab currentChanged %6"_s.arg(dataChanged)
                .arg(inserted)
                .arg(reset)
                .arg(selection)
                .arg(itemSelection)
                .arg(tabChanges));
    }

    // Areas and tables are read once for every step below, so those steps time the widgets without
    // any query.
    const QStringList areas = TableBoard::areas(db);
    const std::vector<TableBoard::Table> tables = TableBoard::tables(db);
    struct Step {
        QString what;
        double ms;
    };
    std::vector<Step> steps;
    // `prepare` runs untimed before each run to set the state the step starts from; only `f` is
    // timed, and the step keeps its best time.
    auto step = [&](const QString &what, auto &&prepare, auto &&f) {
        double b = std::numeric_limits<double>::max();
        for (int r = 0; r < runs; ++r) {
            prepare();
            settle(5);
            QElapsedTimer t;
            t.start();
            f();
            b = std::min(b, t.nsecsElapsed() / 1e6);
        }
        steps.push_back({what, b});
    };
    auto nothing = [] {};
    // Leaves the list as a fresh rebuild would, with signals blocked.
    auto refilled = [&] {
        const QSignalBlocker block(list);
        list->clear();
        fillAsTheBoard(tables);
    };

    step(u"list cleared and refilled as the board does"_s, nothing, [&] {
        const QSignalBlocker block(list);
        list->clear();
        fillAsTheBoard(tables);
    });
    step(u"the same with the view's updates off"_s, nothing, [&] {
        // With updates off, the view schedules no repaint while items are added; they are turned
        // back on at the end of the step.
        list->setUpdatesEnabled(false);
        {
            const QSignalBlocker block(list);
            list->clear();
            fillAsTheBoard(tables);
        }
        list->setUpdatesEnabled(true);
    });
    // Unlike fillAsTheBoard, each item has its icon, data and alignment before addItem puts it in
    // the list.
    step(u"list refilled with items given their data before they join the list"_s, nothing, [&] {
        const QSignalBlocker block(list);
        list->clear();
        for (const TableBoard::Table &t : tables) {
            auto *item = new QListWidgetItem(iconOf(t), t.name);
            item->setData(Qt::UserRole, t.state);
            item->setData(Qt::UserRole + 1, t.billNo);
            item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
            list->addItem(item);
        }
    });
    // One table changed its state since the last rebuild.
    auto oneChanged = [&] {
        refilled();
        // Sets the first item's state to "?", which never equals a table's state, so the in-place
        // update finds exactly one item to change.
        list->item(0)->setData(Qt::UserRole, u"?"_s);
    };
    // Expects the list to hold the same tables in the same order as `rows`; it sets an icon or
    // data only where the stored value differs.
    auto updateInPlace = [&](const std::vector<TableBoard::Table> &rows) {
        const QSignalBlocker block(list);
        for (int i = 0; i < int(rows.size()); ++i) {
            QListWidgetItem *item = list->item(i);
            const TableBoard::Table &t = rows[size_t(i)];
            if (item->data(Qt::UserRole).toString() != t.state) {
                item->setIcon(iconOf(t));
                item->setData(Qt::UserRole, t.state);
            }
            if (item->data(Qt::UserRole + 1).toString() != t.billNo)
                item->setData(Qt::UserRole + 1, t.billNo);
        }
    };
    step(u"list items updated in place (same tables, one state changed)"_s, oneChanged, [&] { updateInPlace(tables); });
    step(u"item layout forced at once after a refill (doItemsLayout)"_s, refilled, [&] { list->doItemsLayout(); });
    // Every cell of the board has the grid's size, so one size hint could serve all items.
    list->setUniformItemSizes(true);
    step(u"the same layout with uniformItemSizes"_s, refilled, [&] { list->doItemsLayout(); });
    list->setUniformItemSizes(false);
    step(u"selection kept with the list's updates off (the layout stays deferred)"_s, refilled, [&] {
        list->setUpdatesEnabled(false);
        list->item(1)->setSelected(true);
        list->setUpdatesEnabled(true);
    });
    step(u"tab bar left as it is: its texts compared with the areas"_s, nothing, [&] {
        // Tab 0 is the all-tables tab, so area i is compared with tab i + 1.
        bool same = tabs->count() == areas.size() + 1;
        for (int i = 0; same && i < areas.size(); ++i)
            same = tabs->tabText(i + 1) == areas[i];
        if (!same)
            fail(u"the tabs differ from the areas"_s);
    });
    step(u"the board's eight icons drawn (once a run: they are kept)"_s, nothing, [&] {
        // Two sizes × four states = eight icons.
        for (int size : {64, 32})
            for (int i : {0, 1, 2, -1})
                BoardIcons::table(i, size);
    });
    // The rebuild as it could run: tabs kept while the areas are the same, items kept and updated
    // while the same tables are listed in the same order, so the selection and the layout stand.
    out(u"  the list and tabs done other ways, best of %1 each:"_s.arg(runs));
    for (const Step &st : steps)
        out(u"    %1  %2"_s.arg(ms(st.ms), 9).arg(st.what));

    // The rebuild as it could run: tabs kept while the areas are the same, items kept and updated
    // while the same tables are listed in the same order, so the selection and the layout stand.
    // Interleaved with the bare queries, as the goal's figure is.
    double kept = std::numeric_limits<double>::max(), keptBare = kept;
    const QSqlDatabase c = db.connection();
    for (int r = 0; r < runs; ++r) {
        // Untimed set-up per run: tabs refilled, items refilled with one state changed, item 1
        // selected.
        refillTabs(areas);
        oneChanged();
        list->item(1)->setSelected(true);
        settle(5);
        QElapsedTimer t;
        t.start();
        // The tabs are refilled only when the areas' texts no longer match; here they match, so
        // the tab bar is left alone.
        const QStringList a = TableBoard::areas(db);
        bool same = tabs->count() == a.size() + 1;
        for (int i = 0; same && i < a.size(); ++i)
            same = tabs->tabText(i + 1) == a[i];
        if (!same)
            refillTabs(a);
        const auto rows = TableBoard::tables(db, tabs->tabText(tabs->currentIndex()).trimmed(), QString());
        // Items may be kept only if they list the same tables by name in the same order; otherwise
        // the figure would be wrong, so the bench throws.
        bool sameTables = list->count() == int(rows.size());
        for (int i = 0; sameTables && i < int(rows.size()); ++i)
            sameTables = list->item(i)->text() == rows[size_t(i)].name;
        if (!sameTables)
            fail(u"the kept items differ from the tables"_s);
        updateInPlace(rows);
        m.ListView1Change();
        kept = std::min(kept, t.nsecsElapsed() / 1e6);
        settle(5);
        t.start();
        bareQueries(c);
        keptBare = std::min(keptBare, t.nsecsElapsed() / 1e6);
    }
    // Prints the kept path's ratio beside the real rebuild's ratio to the bare queries.
    out(u"  rebuild with tabs and items kept (one state changed): %1 vs bare %2 = %3 (the rebuild itself: %4)"_s.arg(
        ms(kept), ms(keptBare), ratioText(kept / keptBare), ratioText(rebuild / bare)));
    // Back to what the board itself shows.
    m.RebuildTableBoard();
    settle(10);
    s.checkQuiet(label, u"the profile"_s);
    s.checkBoard(label);
}

struct PeerFigures {
    double refresh = std::numeric_limits<double>::max();
    double alone = std::numeric_limits<double>::max();
    double first = std::numeric_limits<double>::max(); // until the first board starts its rebuild
    // Existing comments on the fields apply; `first` is taken just before the first handler starts
    // its rebuild.
    int stray = 0; // rebuilds beyond one per board and notice
};

// Link i drives station i, with link 0 the server's; `stations` must hold at least Boards entries.
PeerFigures timePeerRefresh(std::vector<std::unique_ptr<Station>> &stations, const QString &label, int runs)
{
    PeerFigures f;
    // Counters and times shared by reference with the rebuild handlers below.
    std::vector<int> rebuilds(stations.size(), 0);
    int done = 0;
    qint64 firstAt = 0, lastAt = 0;
    QElapsedTimer clock;
    QEventLoop *waiting = nullptr;

    // One prompter for all nine links; its messages are shown only if the server does not listen.
    QuietPrompter linkPrompter;
    // The server's config is given port 0 and its listening port is read back after open; each
    // client is then configured with that port.
    auto config = [](const QString &role, quint16 port) {
        PeerLink::Config c;
        c.role = role;
        c.serverDatabase = true;
        c.host = u"127.0.0.1"_s;
        c.port = port;
        c.retryIntervalMs = 100;
        c.connectTimeoutMs = 1000;
        c.rebuildGapMs = RebuildGapMs;
        c.perAddressLimit = Clients; // every client runs on this machine
        return c;
    };
    // Declared after what their handlers use, so they go first.
    std::vector<std::unique_ptr<PeerLink>> links;
    // The server link is opened first so that the clients have a port to connect to.
    links.push_back(std::make_unique<PeerLink>(config(u"SVER"_s, 0), linkPrompter));
    links.front()->open();
    const quint16 port = links.front()->serverPort();
    if (port == 0)
        fail(u"the relay's server did not listen: "_s + linkPrompter.messages.join(u" | "_s));
    for (int i = 0; i < Clients; ++i) {
        links.push_back(std::make_unique<PeerLink>(config(u"CLIENT"_s, port), linkPrompter));
        links.back()->open();
    }
    // Up to five seconds for the server to count all 8 connections and every client to report
    // itself connected.
    const bool up = waitUntil(
        [&] {
            return links.front()->connectionCount() == Clients
                && std::all_of(links.begin() + 1, links.end(), [](const auto &l) { return l->isConnected(); });
        },
        5000);
    if (!up)
        fail(u"the %1 clients did not all connect on 127.0.0.1:%2"_s.arg(Clients).arg(port));
    settle(20); // the connection notices
    for (size_t i = 0; i < links.size(); ++i) {
        TMaindlg *board = stations[i]->main.get();
        // The board is the connection's context, and the handler counts per board and quits the
        // waiting loop at the ninth rebuild of the run.
        QObject::connect(links[i].get(), &PeerLink::rebuildRequested, board, [&, board, i] {
            // firstAt is taken before the first board's rebuild, lastAt after the ninth, both from
            // the run's clock.
            if (done == 0)
                firstAt = clock.nsecsElapsed();
            board->RebuildTableBoard();
            ++rebuilds[i];
            if (++done == Boards) {
                lastAt = clock.nsecsElapsed();
                if (waiting)
                    waiting->quit();
            }
        });
    }

    for (int r = 0; r < runs; ++r) {
        settle(20);
        // Counters are reset each run before the clock starts.
        std::fill(rebuilds.begin(), rebuilds.end(), 0);
        done = 0;
        QEventLoop loop;
        QTimer deadline;
        // A single-shot deadline of PeerTimeoutMs bounds each run's wait.
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        waiting = &loop;
        deadline.start(PeerTimeoutMs);
        clock.start();
        links[1]->NotifyPeers(); // the first client changed a table
        // If all nine rebuilds already happened inside NotifyPeers, the loop is skipped, since a
        // quit before exec would not end it.
        if (done < Boards)
            loop.exec();
        waiting = nullptr;
        // Fewer than nine handler calls by the deadline ends the bench.
        if (done < Boards)
            fail(u"peer refresh on %1 reached %2 of %3 boards in %4 ms"_s.arg(label).arg(done).arg(Boards).arg(
                PeerTimeoutMs));
        // lastAt in milliseconds is the time from the notice until the ninth rebuild has finished.
        f.refresh = std::min(f.refresh, lastAt / 1e6);
        f.first = std::min(f.first, firstAt / 1e6);
        // A further 20 ms lets late rebuilds arrive; each board's calls beyond one add to `stray`.
        settle(20);
        for (int n : rebuilds)
            f.stray += std::max(0, n - 1);
        // The run counted nine calls in all, so a board with none means another board had two.
        if (std::count(rebuilds.begin(), rebuilds.end(), 0) > 0)
            fail(u"peer refresh on %1 rebuilt one board twice and another never"_s.arg(label));
    }
    // The relays are closed and destroyed before the sequential figure, so no relay traffic
    // reaches it.
    for (auto &l : links)
        l->close();
    links.clear();

    // The same nine rebuilds called one after another, without the relay.
    for (int r = 0; r < runs; ++r) {
        settle(20);
        QElapsedTimer t;
        t.start();
        for (auto &s : stations)
            s->main->RebuildTableBoard();
        f.alone = std::min(f.alone, t.nsecsElapsed() / 1e6);
    }
    for (auto &s : stations) {
        s->checkQuiet(label, u"the peer refresh"_s);
        s->checkBoard(label);
    }
    return f;
}

} // namespace

constexpr int Customers = 20000;
// Opening and searching must each stay within twice the bare read's time.
constexpr double ListGoal = 2.0;

// Twenty thousand customers, for a list window and its finder.
void buildCustomers(const QSqlDatabase &c)
{
    QSqlQuery begin(c);
    // All inserts run between a plain BEGIN and COMMIT on this connection.
    begin.exec(u"BEGIN"_s);
    QSqlQuery q = prepared(
        c,
        u"insert into 顾客信息 (顾客编号, 顾客名, 性别, 类型, 联系电话, 储蓄金额, 积分) values (?, ?, ?, ?, ?, ?, ?)"_s);
    const QStringList surnames{u"王"_s, u"李"_s, u"张"_s, u"刘"_s, u"陈"_s, u"杨"_s, u"赵"_s, u"黄"_s};
    // Customer 12 is "00012", surname 12 % 8 = 4 so "陈客12", female since 12 is even, phone
    // "13900000012", savings 100.5 + 12 = 112.5, points 12.
    for (int i = 1; i <= Customers; ++i)
        run(q,
            QVariantList{padded(i, 5), QString(surnames[i % surnames.size()] + u"客"_s + QString::number(i)),
                         i % 2 ? u"男"_s : u"女"_s, u"普通会员"_s, QString(u"1390000"_s + padded(i, 4)), 100.5 + i % 50,
                         i % 700});
    QSqlQuery commit(c);
    commit.exec(u"COMMIT"_s);
}

ListWindowConfig customerList()
{
    // The list window's config: 顾客信息 ordered by 顾客编号, with seven columns given as field, caption,
    // width and, for the money and number columns, a kind and format.
    ListWindowConfig c;
    c.objectName = u"cumgradefdlg"_s;
    c.caption = u"顾客信息管理"_s;
    c.table = u"顾客信息"_s;
    c.order = u"顾客编号"_s;
    c.columns = {{u"顾客编号"_s, u"编号"_s, 80},
                 {u"类型"_s, u"类型"_s, 90},
                 {u"顾客名"_s, u"姓名"_s, 90},
                 {u"性别"_s, u"性别"_s, 50},
                 {u"联系电话"_s, u"联系电话"_s, 110},
                 {u"储蓄金额"_s, u"储蓄金额"_s, 90, GridColumn::Kind::Money, u"0.00"_s},
                 {u"积分"_s, u"总积分"_s, 70, GridColumn::Kind::Number, u"0"_s}};
    c.maximised = false;
    return c;
}

// The rows read as the list window reads them: on PostgreSQL the whole result arrives at once and a
// value is converted only when a cell is shown; SQLite's driver converts every value as it steps.
void bareRows(const QSqlDatabase &c, const QString &sql, const QVariantList &values, int expected)
{
    const bool server = c.driverName() == u"QPSQL"_s;
    QSqlQuery q(c);
    // On PostgreSQL the query is not forward-only and rows are only stepped and counted; on SQLite
    // it is forward-only and every value is read into a row.
    q.setForwardOnly(!server);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    q.exec();
    int read = 0;
    if (server) {
        while (q.next())
            ++read;
    } else {
        std::vector<QVariantList> rows;
        const int columns = q.record().count();
        while (q.next()) {
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row << q.value(i);
            rows.push_back(std::move(row));
        }
        read = int(rows.size());
    }
    if (expected >= 0 && read != expected)
        fail(u"the bare query read %1 rows, not %2"_s.arg(read).arg(expected));
}

// Adds 20000 customers to the station's database on each call, so it expects the table empty
// beforehand.
bool timeListWindow(Station &s, const QString &label, int runs)
{
    const QSqlDatabase c = s.context->ADOConnection1().connection();
    buildCustomers(c);
    double open = std::numeric_limits<double>::max(), bareOpen = open, search = open, bareSearch = open, release = open;
    SearchFilter filter;
    filter.contains(u"顾客名"_s, u"王"_s);
    // The finder's statement and values are generated once, and the bare search runs the same text
    // with the same values.
    const QString searchSql = filter.statement(u"顾客信息"_s, u"顾客编号"_s);
    // The number of rows the window's search returned, which the bare search must then read too.
    int found = -1;
    for (int r = 0; r < runs; ++r) {
        settle(5);
        QElapsedTimer t;
        t.start();
        // Opening is timed from construction through show and one processEvents, and must show all
        // 20000 rows.
        auto window = std::make_unique<TListWindow>(*s.context, customerList(), s.main.get());
        window->show();
        QCoreApplication::processEvents();
        if (window->rowCount() != Customers)
            fail(u"the list shows %1 customers"_s.arg(window->rowCount()));
        open = std::min(open, t.nsecsElapsed() / 1e6);

        settle(5);
        t.start();
        // Releasing the rows shown before is timed apart: it is the old list's cost, not the search's.
        window->closeRows();
        release = std::min(release, t.nsecsElapsed() / 1e6);
        t.start();
        found = window->showRows(searchSql, filter.values());
        search = std::min(search, t.nsecsElapsed() / 1e6);
        // The window is destroyed before the bare reads, which then run on the same connection.
        window.reset();

        settle(5);
        t.start();
        bareRows(c, u"select * from 顾客信息 order by 顾客编号"_s, {}, Customers);
        bareOpen = std::min(bareOpen, t.nsecsElapsed() / 1e6);
        t.start();
        bareRows(c, searchSql, filter.values(), found);
        bareSearch = std::min(bareSearch, t.nsecsElapsed() / 1e6);
    }
    s.checkQuiet(label, u"the list window"_s);
    // Both ratios are judged on best times; either one missing its goal makes the function return
    // false.
    const bool openMet = open / bareOpen <= ListGoal, searchMet = search / bareSearch <= ListGoal;
    out(u"list window %1: %2 to open on %3 rows vs bare %4 = %5 (goal <= %6x) %7"_s.arg(label, ms(open))
            .arg(Customers)
            .arg(ms(bareOpen), ratioText(open / bareOpen))
            .arg(ListGoal, 0, 'f', 0)
            .arg(openMet ? u"OK"_s : u"MISSED"_s));
    out(u"finder search %1: %2 for %3 rows found vs bare %4 = %5 (goal <= %6x) %7"_s.arg(label, ms(search))
            .arg(found)
            .arg(ms(bareSearch), ratioText(search / bareSearch))
            .arg(ListGoal, 0, 'f', 0)
            .arg(searchMet ? u"OK"_s : u"MISSED"_s));
    out(u"  the search replaces the %1 rows shown before; releasing them took %2 more"_s.arg(Customers).arg(
        ms(release)));
    return openMet && searchMet;
}

bool run(const QString &label, const ConnectionParams &given, const QString &home, int runs, bool profile)
{
    // Filters the offscreen platform's size warnings for the whole run and restores the previous
    // handler on return.
    const QuietPlatform quiet;
    QElapsedTimer timer;
    timer.start();
    if (!QDir().mkpath(home + u"/database"_s))
        fail(u"cannot create "_s + home);
    ConnectionParams params = given;
    // On SQLite the data lives in food.db inside the home's database folder.
    if (params.engine == Engine::SQLite)
        params.sqlitePath = home + u"/database/food.db"_s;
    // The data is built before the settings are written and before any station opens.
    buildData(params);
    writeSettings(home, params);
    out(u"data board %1: %2 tables in %3 areas, %4 open bills with %5 dish lines each, built in %6 s"_s.arg(label)
            .arg(Tables)
            .arg(Areas)
            .arg(OpenBills)
            .arg(LinesPerBill)
            .arg(timer.elapsed() / 1000.0, 0, 'f', 1));

    std::vector<std::unique_ptr<Station>> stations;
    // The first station serves the rebuild figure, the profile and, later, the list window.
    stations.push_back(openStation(home, params, label));
    const RebuildFigures f = timeRebuild(*stations.front(), label, runs);
    const double ratio = f.rebuild / f.bare;
    const bool met = ratio <= RebuildGoal;
    out(u"board rebuild %1: %2 vs bare %3 = %4 (goal <= %5x) %6"_s
            .arg(label, ms(f.rebuild), ms(f.bare), ratioText(ratio))
            .arg(RebuildGoal, 0, 'f', 0)
            .arg(met ? u"OK"_s : u"MISSED"_s));
    out(u"  RebuildTableBoard() on a shown main window, %1 tables; bare = \"%2\" + \"%3\" read into plain values"_s
            .arg(Tables)
            .arg(AreasSql, TablesSql));
    out(u"  with the list's layout and paint that follow: %1"_s.arg(ms(f.painted)));
    // The profile is printed on request, and whenever the rebuild goal is missed.
    if (profile || !met)
        printProfile(*stations.front(), label, runs, f.rebuild, f.bare);

    // Eight more stations on the same data, so the relay figure has nine boards.
    for (int i = 0; i < Clients; ++i)
        stations.push_back(openStation(home, params, label));
    // The peer refresh has no goal; it ends the bench only through its checks, and its figures are
    // printed but not part of the result.
    const PeerFigures p = timePeerRefresh(stations, label, runs);
    out(u"peer refresh %1: %2 from one client's NotifyPeers() to %3 boards rebuilt (server + %4 clients on 127.0.0.1, "
        u"rebuild gap %5 ms)"_s.arg(label, ms(p.refresh))
            .arg(Boards)
            .arg(Clients)
            .arg(RebuildGapMs));
    out(u"  the same %1 rebuilds called one after another %2; one rebuild alone %3; first board reached after %4; "
        u"extra rebuilds %5"_s.arg(Boards)
            .arg(ms(p.alone), ms(f.rebuild), ms(p.first))
            .arg(p.stray));
    const bool listMet = timeListWindow(*stations.front(), label, runs);
    // True only when both the rebuild goal and the list window's goals are met.
    return met && listMet;
}

} // namespace BoardBench
