/*
 * Measures how long the reports printed by the bill review, the dish ranking and the stock book
 * take to save as PDF, and how long the preview takes to show its first page. run builds the data
 * sets through StatisticsBench and WarehouseBench workstations, opens each window and passes
 * timePdf a function that makes the window's ReportDocument. timePdf saves that document, counts
 * the pages in the PDF, then draws the same number of pages bare with drawBare to compare.
 * timePreview opens the preview and polls until its page view has drawn a page. A missed goal
 * makes run return false; a prompt, a failed save or any message a window shows throws instead.
 */
#include "ReportBench.h"

#include "AppContext.h"
#include "BenchOutput.h"
#include "BillReview.h"
#include "Paimingdlg.h"
#include "ReportDocument.h"
#include "ReportPreview.h"
#include "SearchFilter.h"
#include "StatisticsBench.h"
#include "Stocknumdlg.h"
#include "Tmtotaldlg.h"
#include "WarehouseBench.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace BenchOutput;

namespace ReportBench {

namespace {

constexpr double PageGoal = 5.0; // ms a page of a report saved as PDF
// Reports with fewer pages than this get no per-page verdict: the line lambda in run prints a note
// in its place.
constexpr int FewPages = 10;
constexpr double BareGoal = 2.0; // a report's PDF against the same texts drawn bare on the same writer
// ms until the preview shows the first page of a month's and of a year's report: every row is measured
// for the page count first
constexpr double MonthPreviewGoal = 100, YearPreviewGoal = 1000;
// The statistics' data set spans this year.
const QDate FirstDay(2023, 1, 1), LastDay(2023, 12, 31);

// Any question while a preview is open is a fault.
class NoPrompter : public Prompter {
public:
    // Throws instead of answering, so a prompt leaves ReportPreview::show by an exception. No
    // return is needed because fail is noreturn.
    Button ask(const Message &message) override { fail(u"the preview asked: "_s + message.text); }
    [[noreturn]] static void fail(const QString &text) { throw std::runtime_error(text.toStdString()); }
};

// Every failure here is a std::runtime_error carrying the text. run does not catch it, so it
// reaches run's caller.
[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

// CPU time of the calling thread only, so waiting on the disk or other threads is not counted. For
// example, 2 s and 500000 ns gives 2000.5 ms.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void checkQuiet(BenchWorkstation &w, const QString &when)
{
    if (!w.messages().isEmpty())
        fail(when + u" showed messages: "_s + w.messages().join(u" | "_s));
}

// Counts page objects in the raw PDF text. The [^s] skips the "/Type /Pages" tree node, and a
// Latin-1 decode keeps one character per byte so binary streams do not break the scan.
int pagesIn(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(u"no PDF at "_s + path);
    // Static so the pattern is compiled once across every call.
    static const QRegularExpression page(u"/Type\\s*/Page[^s]"_s);
    return int(QString::fromLatin1(f.readAll()).count(page));
}

// The writer a report saves its PDF to.
void setUp(QPdfWriter &writer, const ReportDocument &report)
{
    // 300 dpi, A4 and 15 mm margins, with the orientation taken from the report's definition.
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(report.definition().landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

// The engine's own cost of the same pages: the cells' texts each drawn on one line at fixed places, the
// same number of rows on a page, a rule under each row, the page footer; no measuring, no wrapping.
void drawBare(const ReportDocument &report, int pages, const QString &path)
{
    QPdfWriter writer(path);
    setUp(writer, report);
    QPainter painter(&writer);
    QFont font = ReportDocument::bodyFont();
    painter.setFont(font);
    // The metrics are measured against the writer, so heights are in its 300-dpi device units.
    const QFontMetricsF m(font, &writer);
    // One text line plus 20 device units, which leaves room for the rule drawn 10 units below each
    // row.
    const qreal line = std::ceil(m.height()) + 20;
    const std::size_t rows = report.rows().size();
    // Rows a page is rows/pages rounded up, at least 1. Pages is clamped to 1 so it is never
    // divided by zero. For example, 2500 rows over 38 pages gives 2537/38 = 66.
    const std::size_t perPage
        = std::max<std::size_t>(1, (rows + std::size_t(pages) - 1) / std::size_t(std::max(1, pages)));
    const std::size_t columns = report.definition().columns.size();
    // Columns share the page width equally; with zero columns the width is the whole page.
    const qreal width = writer.width() / qreal(std::max<std::size_t>(1, columns));
    std::size_t row = 0;
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            writer.newPage();
        qreal y = line;
        // Stops when the rows run out, so the last page may be short.
        for (std::size_t i = 0; i < perPage && row < rows; ++i, ++row) {
            const QStringList cells = report.cells(report.rows()[row]);
            for (qsizetype c = 0; c < cells.size(); ++c)
                painter.drawText(QPointF(qreal(c) * width + 10, y), cells[c]);
            painter.drawLine(QPointF(0, y + 10), QPointF(writer.width(), y + 10));
            y += line;
        }
        // Footer centred one line above the bottom edge, with a 1-based page number.
        painter.drawText(QPointF(writer.width() / 2, writer.height() - line), report.footerText(p + 1));
    }
}

// With LUNET_SCREENSHOTS set, the first page of each report as the PDF lays it out, at 100 dots to the
// inch, for looking at.
void keepFirstPage(const ReportDocument &report, const QString &name)
{
    const QString folder = qEnvironmentVariable("LUNET_SCREENSHOTS");
    // An unset or empty variable takes no screenshot.
    if (folder.isEmpty())
        return;
    const int dpi = 100;
    // A4 minus the 15 mm margins on each side: 210-30 = 180 and 297-30 = 267.
    const QSizeF mm = report.definition().landscape ? QSizeF(267, 180) : QSizeF(180, 267);
    // At 100 dpi, 180 mm is 180/25.4*100 = 708.7, which toSize rounds to 709 pixels.
    QImage page((mm / 25.4 * dpi).toSize(), QImage::Format_RGB32);
    // The image reports 100 dpi (100/0.0254 = 3937 dots a metre), so fonts in points are sized as
    // they would be on that page.
    page.setDotsPerMeterX(int(dpi / 0.0254));
    page.setDotsPerMeterY(int(dpi / 0.0254));
    page.fill(Qt::white);
    const ReportPages pages(report, page, QSizeF(page.size()));
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    pages.draw(painter, 0);
    painter.end();
    page.save(folder + u"/"_s + name + u".png"_s);
}

// Best-of-runs times in ms for our save, the bare drawing and the CPU time of our save. pages and
// rows come from the last round.
struct Figure {
    double ours = 0, bare = 0, cpu = 0;
    int pages = 0;
    std::size_t rows = 0;
};

// The best of `runs` rounds of saving the report as PDF, each beside the bare drawing of its pages.
Figure timePdf(const std::function<ReportDocument()> &make, int runs, const QString &folder, const QString &name)
{
    Figure f;
    // Starts at the maximum so the first round's value always wins the min.
    f.ours = f.bare = f.cpu = std::numeric_limits<double>::max();
    for (int r = 0; r < runs; ++r) {
        // A fresh document from make each round; only the first round keeps a screenshot.
        ReportDocument report = make();
        f.rows = report.rows().size();
        if (r == 0)
            keepFirstPage(report, name);
        const QString path = folder + u"/report.pdf"_s;
        QElapsedTimer t;
        // CPU and wall clock start together around savePdf alone, so the page count and bare
        // drawing are not in ours.
        const double cpu = cpuMs();
        t.start();
        if (!report.savePdf(path))
            fail(u"the report was not saved"_s);
        f.ours = std::min(f.ours, double(t.nsecsElapsed()) / 1e6);
        f.cpu = std::min(f.cpu, cpuMs() - cpu);
        // The bare drawing uses the page count of our PDF, so both files have the same pages.
        f.pages = pagesIn(path);
        t.restart();
        drawBare(report, f.pages, folder + u"/bare.pdf"_s);
        f.bare = std::min(f.bare, double(t.nsecsElapsed()) / 1e6);
    }
    return f;
}

// From the preview's call until its first page is drawn, best of `runs`.
double timePreview(ReportDocument &report, int runs)
{
    double best = std::numeric_limits<double>::max();
    // Parent of the preview and context of the timer connection, kept across rounds.
    QWidget owner;
    for (int r = 0; r < runs; ++r) {
        NoPrompter quiet;
        QElapsedTimer t;
        double shown = -1;
        QTimer poll;
        // An interval of 0 fires on every pass of the event loop that runs while the preview is
        // open.
        poll.setInterval(0);
        // Once the page view reports a drawn page, records the elapsed time and closes the window
        // so ReportPreview::show returns.
        QObject::connect(&poll, &QTimer::timeout, &owner, [&] {
            QWidget *w = QApplication::activeModalWidget();
            auto *view = w ? w->findChild<ReportPageView *>() : nullptr;
            if (view && view->pagesDrawn() > 0) {
                shown = double(t.nsecsElapsed()) / 1e6;
                poll.stop();
                w->close();
            } else if (t.elapsed() > 60000) {
                poll.stop();
                if (w)
                    w->close();
            }
        });
        t.start();
        poll.start();
        ReportPreview::show(&owner, report, quiet);
        if (shown < 0)
            fail(u"the preview drew no page"_s);
        best = std::min(best, shown);
    }
    return best;
}

} // namespace

bool run(const QString &label, const ConnectionParams &year, const ConnectionParams &month,
         const ConnectionParams &stock, const QString &home, int bills, int runs)
{
    const QuietPlatform quiet;
    bool met = true;
    // Folds each verdict into met, so one miss makes run return false.
    const auto verdict = [&met](bool ok) {
        met = met && ok;
        return ok ? u"OK"_s : u"MISSED"_s;
    };
    QTemporaryDir folder;
    // PDF rounds are clamped to 1..3: runs of 10 give 3, runs of 0 give 1.
    const int pdfRuns = std::max(1, std::min(runs, 3));

    const auto line = [&](const QString &what, const Figure &f) {
        // Guards a zero page count from dividing.
        const double perPage = f.ours / std::max(1, f.pages);
        // A file of a few pages is mostly the writer's own start and end (the bare drawing pays them too).
        const QString goal = f.pages >= FewPages
            ? u"(goal <= %1 ms) %2"_s.arg(PageGoal, 0, 'g').arg(verdict(perPage <= PageGoal))
            : u"(under %1 pages: the file's fixed cost weighs, see bare)"_s.arg(FewPages);
        out(u"report %1 %2: %3 rows, %4 pages saved as PDF in %5 (CPU %6): %7 a page %8"_s.arg(what, label)
                .arg(f.rows)
                .arg(f.pages)
                .arg(ms(f.ours), ms(f.cpu), ms(perPage), goal));
        // Ratio of our save to the bare drawing; for example, 120 ms against 80 ms is 1.5x, within
        // BareGoal.
        const double r = f.ours / f.bare;
        out(u"  %1 a row; against the same texts drawn bare on the same writer %2: %3 (goal <= %4x) %5"_s
                .arg(QString::number(f.ours * 1000 / double(std::max<std::size_t>(1, f.rows)), 'f', 1) + u" µs"_s,
                     ms(f.bare), ratioText(r))
                .arg(BareGoal, 0, 'g')
                .arg(verdict(r <= BareGoal)));
    };

    {
        const auto ofYear = StatisticsBench::openWorkstation(label, year, home + u"/year"_s, bills);
        const auto ofMonth
            = StatisticsBench::openWorkstation(label, month, home + u"/month"_s, std::max(1, bills / 10));
        for (BenchWorkstation *w : {ofMonth.get(), ofYear.get()}) {
            Ttmtotaldlg window(w->context());
            if (window.showBills(SearchFilter()) <= 0)
                fail(u"the bill review on %1 lists no bills"_s.arg(label));
            const ReportForm form = window.reportForm();
            // Each call builds a new document from every row of the window's current page; the
            // shown text is not used.
            const auto make = [&] {
                QString shown;
                return ReportDocument(form, window.bills().allRows(window.page(), shown));
            };
            const bool isYear = w == ofYear.get();
            // The year's report is saved and previewed once; the month's is repeated pdfRuns
            // times.
            const Figure f
                = timePdf(make, isYear ? 1 : pdfRuns, folder.path(), isYear ? u"bills-year"_s : u"bills-month"_s);
            line(isYear ? u"bill review of a year"_s : u"bill review of a month"_s, f);
            // The preview needs its own document, since each one timePdf made is gone.
            ReportDocument report = make();
            const double first = timePreview(report, isYear ? 1 : pdfRuns);
            const double goal = isYear ? YearPreviewGoal : MonthPreviewGoal;
            out(u"  the preview shows the first of its %1 pages in %2 (goal <= %3 ms) %4"_s.arg(f.pages)
                    .arg(ms(first))
                    .arg(goal, 0, 'g')
                    .arg(verdict(first <= goal)));
            checkQuiet(*w, u"the bill review"_s);
        }

        Tpaimingdlg ranking(ofYear->context());
        ranking.show();
        // The dates cover the data set's year, and SpeedButton4Click runs the ranking over them
        // before its rows are checked.
        ranking.dxDateEdit1->setDate(FirstDay);
        ranking.dxDateEdit2->setDate(LastDay);
        ranking.SpeedButton4Click();
        if (!ranking.shown() || ranking.shown()->sold.empty())
            fail(u"the ranking of the year on %1 has no rows"_s.arg(label));
        line(u"ranking sold dishes of a year"_s,
             timePdf([&] { return ranking.soldReport(); }, pdfRuns, folder.path(), u"ranking-sold"_s));
        line(u"ranking unsold dishes of a year"_s,
             timePdf([&] { return ranking.unsoldReport(); }, pdfRuns, folder.path(), u"ranking-unsold"_s));
        ranking.hide();
        checkQuiet(*ofYear, u"the ranking"_s);
    }
    {
        // The stock data set is built with a tenth of the bills, at least 1.
        const auto w = WarehouseBench::openWorkstation(label, stock, home + u"/stock"_s, std::max(1, bills / 10));
        Tstocknumdlg book(w->context());
        book.show();
        line(u"stock book"_s, timePdf([&] { return book.report(); }, pdfRuns, folder.path(), u"stock-book"_s));
        book.hide();
        checkQuiet(*w, u"the stock book"_s);
    }
    out(u"  each report as its window prints it, saved as PDF as the preview's 保存PDF saves it; bare = its rows' "
        u"texts drawn at fixed places, as many rows to the page, on the same writer"_s);
    return met;
}

} // namespace ReportBench
