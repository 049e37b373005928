/*
 * Shows member consumption statistics: for each member, the number of bills and the amount
 * consumed in the chosen period, limited to the amount and count ranges typed into four boxes.
 * RunStatistics reads the period and ranges, checks the ranges, and fetches the figures. It lists
 * one row per member and then a totals row. The figures and their period are kept so that
 * PeriodText and report() describe what was computed, not what the editors hold now.
 */
#include "C_consumedlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "DateEntry.h"
#include "Errors.h"
#include "NumberKeyFilter.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {
// The order of these columns matters: addRow fills them by position, the totals in report() point
// at indexes 4 and 5 (count and amount), and the constructor widens index 3.
const QStringList Columns{u"编号"_s, u"姓名"_s, u"会员类型"_s, u"统计时间"_s, u"消费次数"_s, u"消费金额"_s};

// Only `fraction` differs between the amount boxes (true, so a decimal point can be typed) and the
// count boxes (false).
QLineEdit *rangeBox(const QString &name, QWidget *parent, bool fraction)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight);
    e->setMinimumWidth(120);
    NumberKeyFilter::install(e, NumberKeyOptions{fraction, false});
    return e;
}
} // namespace

Tc_consumedlg::Tc_consumedlg(AppContext &context, QWidget *parent)
    : TUsageWindow(context, u"c_consumedlg"_s, u"会员消费统计"_s, Columns, parent)
{
    m_focusTimeOnTick = false;
    // The boxes go into the base class's condition grid at rows 2 and 3, as from–to pairs around a
    // "至" label.
    Edit1 = rangeBox(u"Edit1"_s, GroupBox1, true);
    Edit2 = rangeBox(u"Edit2"_s, GroupBox1, true);
    Edit3 = rangeBox(u"Edit3"_s, GroupBox1, false);
    Edit4 = rangeBox(u"Edit4"_s, GroupBox1, false);
    QGridLayout *g = conditions();
    g->addWidget(new QLabel(u"消费金额"_s, GroupBox1), 2, 0);
    g->addWidget(Edit1, 2, 1);
    g->addWidget(new QLabel(u"至"_s, GroupBox1), 2, 2);
    g->addWidget(Edit2, 2, 3);
    g->addWidget(new QLabel(u"消费次数"_s, GroupBox1), 3, 0);
    g->addWidget(Edit3, 3, 1);
    g->addWidget(new QLabel(u"至"_s, GroupBox1), 3, 2);
    g->addWidget(Edit4, 3, 3);

    BitBtn5 = new QPushButton(u"清空条件"_s, this);
    BitBtn5->setObjectName(u"BitBtn5"_s);
    // Turning off auto-default stops this button from becoming the one that Enter presses.
    BitBtn5->setAutoDefault(false);
    BitBtn5->setMinimumWidth(90);
    // The button is inserted just before BitBtn4 in the button row.
    buttons()->insertWidget(buttons()->indexOf(BitBtn4), BitBtn5);
    connect(BitBtn5, &QPushButton::clicked, this, &Tc_consumedlg::BitBtn5Click);
    ListView1->setColumnWidth(3, 170);
}

QString Tc_consumedlg::PeriodText() const
{
    // Once figures exist, this uses the period they were computed for. Dates edited after a run
    // therefore do not change the text of the shown figures.
    return UsageStatistics::memberPeriodText(m_figures ? m_period : period());
}

void Tc_consumedlg::prepareOnShow()
{
    // Both date boxes start empty, not set to today, before the first statistic runs.
    DateEntry::setDate(dxDateEdit1, QDate());
    DateEntry::setDate(dxDateEdit2, QDate());
    runGuarded(prompter(), [this] { BitBtn1Click(); });
}

void Tc_consumedlg::BitBtn1Click()
{
    RunStatistics();
}

void Tc_consumedlg::RunStatistics()
{
    UsageStatistics::MemberFilter f;
    f.period = period();
    f.amountFrom = Edit1->text();
    f.amountTo = Edit2->text();
    f.countFrom = Edit3->text();
    f.countTo = Edit4->text();
    // This is filled inside the first callback, and the row callback reads it. So the row callback
    // depends on the first callback having run and succeeded.
    std::optional<UsageStatistics::MemberConsumption> read;
    // This is computed once and repeated in every member row.
    const QString periodShown = UsageStatistics::memberPeriodText(f.period);
    // A range box that holds no number stops the statistic before anything is read; the list stays.
    if (showRefusal(prompter(), UsageStatistics::checkRanges(f),
                    [this](UsageStatistics::MemberField field) -> QWidget * {
                        using F = UsageStatistics::MemberField;
                        switch (field) {
                        case F::AmountFrom:
                            return Edit1;
                        case F::AmountTo:
                            return Edit2;
                        case F::CountFrom:
                            return Edit3;
                        case F::CountTo:
                            return Edit4;
                        // No box matches this case, so the lambda returns a null widget.
                        case F::None:
                            break;
                        }
                        return nullptr;
                    }))
        return;
    const bool shown = runStatistic(
        [&] {
            auto result = UsageStatistics::memberConsumption(m_context.ADOConnection1(), f);
            // A refusal from the query becomes an AppError, so it is reported like any other
            // failure of the run.
            if (auto *r = std::get_if<UsageStatistics::MemberRefusal>(&result))
                throw AppError(r->message.text);
            read = std::get<UsageStatistics::MemberConsumption>(std::move(result));
            return int(read->rows.size());
        },
        [&](int g) {
            const UsageStatistics::MemberRow &m = read->rows[size_t(g)];
            addRow({m.number, m.name, m.type, periodShown, QString::number(m.bills), m.consumption.format(MoneyFormat)},
                   4);
        });
    // If runStatistic reports false, the totals row is not added, and the earlier figures and
    // period stay as they were.
    if (!shown)
        return;
    addRow({QString(), QString(), QString(), u"总计："_s, QString::number(read->bills),
            read->consumption.format(MoneyFormat)},
           4);
    // The figures and the period are stored together, so report() and PeriodText stay consistent
    // with each other.
    m_figures = std::move(read);
    m_period = f.period;
}

void Tc_consumedlg::BitBtn5Click()
{
    // Clearing resets the dates, the time option and the ranges only. It does not rerun the
    // statistic or empty the list.
    DateEntry::setDate(dxDateEdit1, QDate());
    DateEntry::setDate(dxDateEdit2, QDate());
    CheckBox1->setChecked(false);
    setTime(dxTimeEdit1, QTime());
    setTime(dxTimeEdit2, QTime());
    // The time editors are disabled to match the unchecked CheckBox1.
    dxTimeEdit1->setEnabled(false);
    dxTimeEdit2->setEnabled(false);
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->clear();
}

// The report is built from the stored figures, not from the list texts. With no figures, it has a
// header and no rows.
ReportDocument Tc_consumedlg::report()
{
    using K = GridColumn::Kind;
    ReportForm r;
    r.title = u"会员消费统计"_s;
    r.headerLines = {printDateLine()};
    for (const QString &c : Columns)
        r.columns.push_back({c, c, c == u"消费次数"_s || c == u"消费金额"_s ? K::Number : K::Text, QString(),
                             c == u"统计时间"_s ? 2 : 1});
    // The sums use the raw fields "bills" and "consumption", not the formatted texts shown in
    // columns 4 and 5.
    r.totals = {{ReportTotal::Kind::Sum, u"bills"_s, 4, u"合计:0"_s},
                {ReportTotal::Kind::Sum, u"consumption"_s, 5, moneyMask()}};
    std::vector<QSqlRecord> rows;
    if (m_figures) {
        const QString periodShown = UsageStatistics::memberPeriodText(m_period);
        for (const UsageStatistics::MemberRow &m : m_figures->rows)
            rows.push_back(reportRecord(Columns + QStringList{u"bills"_s, u"consumption"_s},
                                        {m.number, m.name, m.type, periodShown, QString::number(m.bills),
                                         m.consumption.format(MoneyFormat), m.bills, m.consumption.toVariant()}));
    }
    return ReportDocument(r, std::move(rows), m_context.services().clock.now());
}
