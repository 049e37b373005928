/*
 * Times shared services against the same work done bare. It covers RecordPager's first page and
 * page count against a plain limit query and count, the bill review window's first paint and
 * settled state, TBast::NextSerialNo on a day of bills, and XlsxExport against direct
 * libxlsxwriter calls. Each figure is the best of its runs, through best. A wrong result throws
 * std::runtime_error instead of giving a time.
 */
#include "ServicesBench.h"

#include "AppContext.h"
#include "Bast.h"
#include "BenchOutput.h"
#include "Clock.h"
#include "FirstPaint.h"
#include "Operators.h"
#include "Prompter.h"
#include "RecordPager.h"
#include "Startup.h"
#include "Tmtotaldlg.h"
#include "Transaction.h"
#include "XlsxExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <xlsxwriter.h>

#include <algorithm>
#include <limits>
#include <malloc.h>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace ServicesBench {

namespace {
// Ordered by bill number, so a page's rows are the same on every run.
const QString PageQuery = u"select 消费单号, 菜品编号, 数量, 价格 from 消费菜品明细 order by 消费单号"_s;

class SilentPrompter : public Prompter {
public:
    // Answers every question with Ok, so nothing waits on a user.
    Button ask(const Message &) override { return Ok; }
};

// Best wall-clock ms of runs calls of f. With runs of 0 it returns the double maximum.
template <typename F> double best(int runs, F &&f)
{
    double bestMs = std::numeric_limits<double>::max();
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        f();
        bestMs = std::min(bestMs, double(t.nsecsElapsed()) / 1e6);
    }
    return bestMs;
}

// Synthetic rows matching Captions. For example, i=8 gives number 20230101000008, quantity 2,
// amount 20.5, table 大厅A8, and false because 8%3 is 2.
std::vector<QVariantList> table(int rows)
{
    std::vector<QVariantList> out;
    out.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i)
        out.push_back({QString::number(20230101000000LL + i), u"宫保鸡丁"_s, i % 7 + 1, 12.5 + i % 100,
                       u"大厅A%1"_s.arg(i % 40), i % 3 == 0});
    return out;
}

const QStringList Captions{u"单号"_s, u"菜品名称"_s, u"数量"_s, u"金额"_s, u"台位"_s, u"不打折"_s};
} // namespace

double firstPage(const ConnectionParams &params, int runs)
{
    Database db;
    db.open(params);
    SilentPrompter prompter;
    return best(runs, [&] {
        // Shown before it is counted, as the lists show it: the count follows the first paint.
        RecordPager pager(db, PageQuery);
        PageModel model;
        QString label;
        pager.show(RecordPager::First, model, label, prompter);
        // Needs at least one full page of rows in the table.
        if (model.rowCount() != RecordPager::PageSize)
            throw std::runtime_error("the first page is not full");
    });
}

double bareFirstPage(const ConnectionParams &params, int runs)
{
    Database db;
    db.open(params);
    QSqlDatabase c = db.connection();
    return best(runs, [&] {
        QSqlQuery q(c);
        q.setForwardOnly(true);
        // The bare query fetches 1000 rows from offset 0 and copies each row's four values.
        q.prepare(PageQuery + u" limit ? offset ?"_s);
        q.addBindValue(1000);
        q.addBindValue(0);
        q.exec();
        std::vector<QVariantList> rows;
        while (q.next())
            rows.push_back({q.value(0), q.value(1), q.value(2), q.value(3)});
        if (rows.size() != 1000)
            throw std::runtime_error("the bare page is not full");
    });
}

double pageCount(const ConnectionParams &params, int runs)
{
    Database db;
    db.open(params);
    // The row count is taken once, outside the timing. Pages are then rows/PageSize rounded up:
    // 2500 rows at a page size of 1000 would give 3.
    const qint64 rows = db.scalar(u"select count(*) from 消费菜品明细"_s).toLongLong();
    return best(runs, [&] {
        RecordPager pager(db, PageQuery);
        if (pager.countPages() != int((rows + RecordPager::PageSize - 1) / RecordPager::PageSize))
            throw std::runtime_error("the page count is wrong");
    });
}

double bareCount(const ConnectionParams &params, int runs)
{
    Database db;
    db.open(params);
    QSqlDatabase c = db.connection();
    return best(runs, [&] {
        QSqlQuery q(c);
        q.setForwardOnly(true);
        if (!q.exec(u"select count(*) from 消费菜品明细"_s) || !q.next() || q.value(0).toLongLong() <= 0)
            throw std::runtime_error("the bare count failed");
    });
}

using BenchOutput::PaintedAt;
using BenchOutput::residentInUseKb;

WindowFigure billReviewFirstPaint(const QString &home, const ConnectionParams &params, int runs)
{
    const BenchOutput::QuietPlatform quiet;
    SilentPrompter prompter;
    AppContext context(home, prompter, Clock::system());
    // A PostgreSQL start-up needs the server database's name.
    if (params.engine == Engine::PostgreSQL)
        context.services().serverDatabaseName = params.database;
    if (runStartup(context.services()).outcome != StartupOutcome::Ready)
        throw std::runtime_error("the start-up for the bill review did not end ready");
    Database &db = context.ADOConnection1();
    const QStringList names = Operators::names(db);
    if (names.isEmpty())
        throw std::runtime_error("no operator for the bill review");
    // A session opens for the first operator name.
    context.beginSession(names.front(), Operators::row(db, names.front()));
    const int bills = db.scalar(u"select count(*) from 消费单"_s).toInt();
    WindowFigure f;
    // Round 0 is a warm-up left out of the figure.
    for (int r = 0; r <= runs; ++r) {
        // Memory in use before the window, so residentKb is the largest growth while it was open.
        const qint64 before = residentInUseKb();
        QElapsedTimer t;
        t.start();
        auto w = std::make_unique<Ttmtotaldlg>(context);
        PaintedAt watch(w->dxDBGrid1->viewport(), t);
        w->show();
        while (!watch.painted) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (t.elapsed() > 60000)
                throw std::runtime_error("the bill review never painted its bills");
        }
        const double paint = watch.ms;
        // After the first paint, waits until the bill list reports itself settled.
        while (!w->bills().settled()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (t.elapsed() > 60000)
                throw std::runtime_error("the bill review never counted its bills");
        }
        QCoreApplication::processEvents();
        const double settled = double(t.nsecsElapsed()) / 1e6;
        // The window must show a full first page, or all bills if fewer, and as many pages as the
        // count gives.
        if (w->billCount() != std::min(bills, RecordPager::PageSize)
            || w->bills().pageCount() != RecordPager::pagesOf(bills))
            throw std::runtime_error("the bill review shows other bills than the data set holds");
        const qint64 open = residentInUseKb();
        // The window is destroyed before the next round measures memory again.
        w.reset();
        if (r == 0)
            continue;
        f.paint = std::min(f.paint, paint);
        f.settled = std::min(f.settled, settled);
        f.residentKb = std::max(f.residentKb, open - before);
    }
    return f;
}

namespace {
// Always reports noon of the given day.
class DayClock : public Clock {
public:
    explicit DayClock(QDate day) : m_at(day, QTime(12, 0)) { }
    QDateTime now() const override { return m_at; }

private:
    QDateTime m_at;
};
} // namespace

double nextBillNumbers(const ConnectionParams &params, const QDate &day, int runs)
{
    Database db;
    db.open(params);
    SilentPrompter prompter;
    const DayClock clock(day);
    TBast bast(db, prompter, clock);
    bast.setDBObject(params.engine == Engine::SQLite ? pAccess : pMSSQL);
    const QString prefix = day.toString(u"yyyyMMdd"_s);
    // The day's bills, the same number on either data set, are taken in the transaction that opening
    // a table holds; it is rolled back, so the data set stays as it was built.
    Transaction tx(db);
    for (int i = 1; i <= DayBills; ++i)
        db.exec(u"insert into 消费单 (单号, 营业日期) values (?, ?)"_s,
                {QVariant(prefix + QString::number(i).rightJustified(4, u'0')), QVariant(day)});
    // The next number after the day's bills: were the day 2023-06-15 and DayBills 200, it would be
    // 202306150201.
    const QString expected = prefix + QString::number(DayBills + 1).rightJustified(4, u'0');
    return best(runs, [&] {
        for (int i = 0; i < NextNumberCalls; ++i) {
            if (bast.NextSerialNo(u"消费单"_s, u"单号"_s, 4) != expected)
                throw std::runtime_error("the next bill number is not the day's next");
        }
    });
}

double exportRows(int rows, int runs)
{
    QTemporaryDir dir;
    PageModel model;
    model.reset(Captions, table(rows));
    return best(runs, [&] {
        // The source is rebuilt from the model every run, so building it is counted too.
        auto source = XlsxExport::fromModel(model);
        const XlsxExport::Result r
            = XlsxExport::write(dir.filePath(u"export.xlsx"_s), *source, [](int, int) { return true; });
        if (!r.ok || r.rows != rows)
            throw std::runtime_error("the export failed");
    });
}

double bareExportRows(int rows, int runs)
{
    QTemporaryDir dir;
    const std::vector<QVariantList> data = table(rows);
    const QByteArray path = QFile::encodeName(dir.filePath(u"bare.xlsx"_s));
    const QByteArray tmp = QFile::encodeName(dir.path());
    return best(runs, [&] {
        lxw_workbook_options options{};
        // Constant-memory mode writes rows in order through temporary files in tmpdir.
        options.constant_memory = LXW_TRUE;
        options.tmpdir = const_cast<char *>(tmp.constData());
        lxw_workbook *book = workbook_new_opt(path.constData(), &options);
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        for (int c = 0; c < Captions.size(); ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), Captions[c].toUtf8().constData(), nullptr);
        lxw_row_t r = 1;
        for (const QVariantList &row : data) {
            worksheet_write_string(sheet, r, 0, row[0].toString().toUtf8().constData(), nullptr);
            worksheet_write_string(sheet, r, 1, row[1].toString().toUtf8().constData(), nullptr);
            worksheet_write_number(sheet, r, 2, row[2].toDouble(), nullptr);
            worksheet_write_number(sheet, r, 3, row[3].toDouble(), nullptr);
            worksheet_write_string(sheet, r, 4, row[4].toString().toUtf8().constData(), nullptr);
            // Booleans are written as 是 or 否 text.
            worksheet_write_string(sheet, r, 5, row[5].toBool() ? "是" : "否", nullptr);
            ++r;
        }
        // Closing the workbook writes the file, so this is inside the timing.
        workbook_close(book);
    });
}

} // namespace ServicesBench
