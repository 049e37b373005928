/*
 * Shows employee performance: for each waiter, the bills, sales and commission in a date period at
 * a typed commission rate. The rate is checked first. Then staffPerformance runs on the
 * connection, one row is listed per waiter, and a commission total follows. The stored figures and
 * period feed PeriodText. report() pairs the list texts with the stored commission values.
 */
#include "Emp_andlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "DateEntry.h"
#include "Errors.h"
#include "NumberKeyFilter.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {
// report() sums commission under index 5, so 提成金额 must stay the sixth column.
const QStringList Columns{u"员工"_s, u"统计时间"_s, u"点单数"_s, u"销售额"_s, u"提成比"_s, u"提成金额"_s};
}

Temp_andlg::Temp_andlg(AppContext &context, QWidget *parent)
    : TUsageWindow(context, u"emp_andlg"_s, u"员工业绩统计"_s, Columns, parent)
{
    // The rate starts at "0".
    Edit1 = new QLineEdit(u"0"_s, GroupBox1);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->setMaximumWidth(80);
    Edit1->setAlignment(Qt::AlignRight);
    // A rate may have a fraction ("3.5" is 3.5 %): the point typed is kept, never dropped unseen.
    NumberKeyFilter::install(Edit1, {.fraction = true});
    // The stretch keeps the rate box and its ％ label packed to the left of grid cell (2, 1).
    auto *rate = new QHBoxLayout;
    rate->addWidget(Edit1);
    rate->addWidget(new QLabel(u"％"_s, GroupBox1));
    rate->addStretch(1);
    conditions()->addWidget(new QLabel(u"提成比率"_s, GroupBox1), 2, 0);
    conditions()->addLayout(rate, 2, 1);
    ListView1->setColumnWidth(1, 170);
}

QString Temp_andlg::PeriodText() const
{
    return UsageStatistics::periodText(m_figures ? m_period : period());
}

void Temp_andlg::prepareOnShow()
{
    // Unlike the member window, both dates start at today, so the first statistic covers a single
    // day.
    const QDate today = m_context.services().clock.today();
    DateEntry::setDate(dxDateEdit1, today);
    DateEntry::setDate(dxDateEdit2, today);
    runGuarded(prompter(), [this] { BitBtn1Click(); });
}

void Temp_andlg::BitBtn1Click()
{
    if (!periodIsComplete())
        return;
    BitBtn1->setFocus();
    RunStatistics(DateEntry::dateOf(dxDateEdit1), DateEntry::dateOf(dxDateEdit2));
}

void Temp_andlg::RunStatistics(const QDate &from, const QDate &to)
{
    // The period is taken from period() so its other settings are kept; only the dates are
    // replaced with the arguments.
    UsageStatistics::Period p = period();
    p.from = from;
    p.to = to;
    // The rate is read before anything else: a rate that is no number stops the statistic, the list stays.
    if (showRefusal(prompter(), UsageStatistics::checkRate(Edit1->text()),
                    [this](UsageStatistics::StaffField) { return Edit1; }))
        return;
    std::optional<UsageStatistics::StaffPerformance> read;
    // This keeps the rate text as it was when checked, so the query uses the same text that passed
    // the check.
    const QString rateText = Edit1->text();
    const bool shown = runStatistic(
        [&] {
            auto result = UsageStatistics::staffPerformance(m_context.ADOConnection1(), p, rateText);
            if (auto *r = std::get_if<UsageStatistics::StaffRefusal>(&result))
                throw AppError(r->message.text);
            read = std::get<UsageStatistics::StaffPerformance>(std::move(result));
            return int(read->rows.size());
        },
        [&](int g) {
            const UsageStatistics::StaffRow &s = read->rows[size_t(g)];
            addRow({s.waiter, UsageStatistics::periodText(p), QString::number(s.bills),
                    s.sales.value_or(Money()).format(u"0.0"_s), read->rateText + u'%',
                    s.commission.format(MoneyFormat)},
                   2);
        });
    if (!shown)
        return;
    // After a successful run, the box shows the rate text the query returned.
    Edit1->setText(read->rateText);
    addRow({QString(), QString(), QString(), QString(), u"提成总计："_s, read->commission.format(MoneyFormat)}, 2);
    m_figures = std::move(read);
    m_period = p;
}

ReportDocument Temp_andlg::report()
{
    using K = GridColumn::Kind;
    ReportForm r;
    r.title = u"员工业绩统计"_s;
    r.headerLines = {printDateLine()};
    for (const QString &c : Columns)
        r.columns.push_back(
            {c, c, c == u"员工"_s || c == u"统计时间"_s ? K::Text : K::Number, QString(), c == u"统计时间"_s ? 2 : 1});
    r.totals = {{ReportTotal::Kind::Sum, u"commission"_s, 5, u"合计提成:"_s + moneyMask()}};
    std::vector<QSqlRecord> rows;
    // The texts of the list rows of the same position.
    const QList<QStringList> shown = listTexts();
    if (m_figures) {
        QStringList fields = Columns;
        fields << u"commission"_s;
        // The loop stops at the shorter of the two lists, so the totals row is never exported. For
        // example, 3 waiters give 4 list rows, and the loop covers only i = 0 to 2.
        for (size_t i = 0; i < m_figures->rows.size() && qsizetype(i) < shown.size(); ++i) {
            QVariantList values;
            for (const QString &cell : shown[qsizetype(i)])
                values << cell;
            // A seventh value, the raw commission, is added after the six displayed texts for the
            // commission sum.
            values << m_figures->rows[i].commission.toVariant();
            rows.push_back(reportRecord(fields, values));
        }
    }
    return ReportDocument(r, std::move(rows), m_context.services().clock.now());
}
