/*
 * Per-table turnover window built on TUsageWindow, which supplies the date boxes, the list, the
 * guarded run and the adding of rows. This class reads the turnover for the chosen dates, adds one
 * row per table and a total row, and keeps the figures and their period for the caption and the
 * report. m_figures and m_period are replaced only after a run succeeds.
 */
#include "Tableuseddlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "DateEntry.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {
const QStringList Columns{u"台位名称"_s, u"所属区域"_s, u"合计占用时间"_s, u"翻台次数"_s, u"销售额"_s};
}

Ttableuseddlg::Ttableuseddlg(AppContext &context, QWidget *parent)
    : TUsageWindow(context, u"tableuseddlg"_s, u"台位使用统计"_s, Columns, parent)
{
    // Column 2 holds the occupied-time text.
    ListView1->setColumnWidth(2, 160);
}

QString Ttableuseddlg::FormatDuration(double days)
{
    return UsageStatistics::formatDuration(days);
}

QString Ttableuseddlg::PeriodCaption() const
{
    // The caption follows the boxes' current period until figures exist, and the period of the
    // figures after that.
    return UsageStatistics::periodCaption(m_figures ? m_period : period());
}

void Ttableuseddlg::prepareOnShow()
{
    const QDate today = m_context.services().clock.today();
    DateEntry::setDate(dxDateEdit1, today);
    DateEntry::setDate(dxDateEdit2, today);
    // The first statistic, run when the window shows, covers today alone.
    runGuarded(prompter(), [this] { BitBtn1Click(); });
}

void Ttableuseddlg::BitBtn1Click()
{
    // When periodIsComplete says no, nothing happens and no message is shown from here.
    if (!periodIsComplete())
        return;
    BitBtn1->setFocus();
    RunStatistics(DateEntry::dateOf(dxDateEdit1), DateEntry::dateOf(dxDateEdit2));
}

void Ttableuseddlg::RunStatistics(const QDate &from, const QDate &to)
{
    // period() brings the boxes' time window; only the two dates are replaced.
    UsageStatistics::Period p = period();
    p.from = from;
    p.to = to;
    std::optional<UsageStatistics::Turnover> read;
    // The first lambda reads the turnover and returns its row count; the second adds row g of that
    // same read.
    const bool shown = runStatistic(
        [&] {
            read = UsageStatistics::turnover(m_context.ADOConnection1(), p);
            return int(read->rows.size());
        },
        [&](int g) {
            const UsageStatistics::TableRow &t = read->rows[size_t(g)];
            addRow(
                {t.table, t.area, UsageStatistics::occupiedText(t), QString::number(t.bills), t.sales.format(u"0.0"_s)},
                2);
        });
    // After a failure m_figures and m_period are left as they were here, and the group title falls
    // back to the plain list caption.
    if (!shown) {
        GroupBox2->setTitle(u"数据列表"_s);
        return;
    }
    // The total row shows sales in the money mask, while the per-table rows use one decimal.
    addRow({QString(), QString(), QString(), u"总计："_s, read->sales.format(MoneyFormat)}, 2);
    m_figures = std::move(read);
    m_period = p;
    GroupBox2->setTitle(PeriodCaption());
}

ReportDocument Ttableuseddlg::report()
{
    using K = GridColumn::Kind;
    ReportForm r;
    r.title = u"翻台数据统计"_s;
    r.headerLines = {PeriodCaption()};
    r.columns = {{u"台位名称"_s, u"台位名称"_s},
                 {u"所属区域"_s, u"所属区域"_s},
                 {u"合计占用时间"_s, u"合计占用时间"_s, K::Text, QString(), 2},
                 {u"翻台次数"_s, u"翻台次数"_s, K::Number},
                 {u"销售额"_s, u"销售额"_s, K::Number}};
    // The total sums the hidden "sales" field, not the formatted text in column 4.
    r.totals = {{ReportTotal::Kind::Sum, u"sales"_s, 4, u"合计销售额:"_s + moneyMask()}};
    std::vector<QSqlRecord> rows;
    // Without figures the report still has its header, but no rows.
    if (m_figures) {
        for (const UsageStatistics::TableRow &t : m_figures->rows)
            rows.push_back(
                reportRecord({u"台位名称"_s, u"所属区域"_s, u"合计占用时间"_s, u"翻台次数"_s, u"销售额"_s, u"sales"_s},
                             {t.table, t.area, UsageStatistics::occupiedText(t), QString::number(t.bills),
                              t.sales.format(u"0.0"_s), t.sales.toVariant()}));
    }
    return ReportDocument(r, std::move(rows), m_context.services().clock.now());
}
