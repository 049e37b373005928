/*
 * Shows the profit figures of one period and area as twelve read-only boxes, a bar chart and a
 * printable report. The constructor builds the widgets, fills the area box and connects every
 * change of area or date to recompute(). FormShow runs on the first show, sets the pickers from
 * the mode and then recomputes once. recompute() reads the pickers and the area box and passes
 * them to EarningTotal, which clears the old figures, asks ProfitStatistics for new ones and
 * records them in m_shown only when everything was filled. The report and the print button work
 * only from m_shown, so what is printed is the period and area last computed.
 */
#include "Payoffdlg.h"

#include "AppContext.h"
#include "BarChart.h"
#include "CommandGuard.h"
#include "DateEntry.h"
#include "Placement.h"
#include "ReportPreview.h"

#include <QAbstractAxis>
#include <QChart>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlField>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// FormShow and recompute compare Mode with these strings. A mode matching none of them takes
// today's period but shows both pickers, because only TodayMode hides the second one.
const QString Tpayoffdlg::TodayMode = u"今日营利"_s;
const QString Tpayoffdlg::MonthMode = u"本月营利"_s;
const QString Tpayoffdlg::PeriodMode = u"区间营利"_s;

namespace {

// The boxes' captions, Edit1..Edit12.
const char16_t *const Captions[12]
    = {u"开单数目",     u"营业总额",     u"挂帐数目",     u"挂帐金额",     u"额外支出",     u"入帐净额",
       u"现金结帐总额", u"刷卡结帐总额", u"支票结帐总额", u"购买入库支出", u"库存消耗金额", u"充值总额"};

const QString MoneyMask = u"0.00"_s;

// The texts of the boxes, Edit1..Edit12.
std::array<QString, 12> boxTexts(const EarningFigures &f)
{
    // Every money figure uses this fixed two-decimal mask, not the context's money mask.
    const auto m = [](const Money &v) { return v.format(MoneyMask); };
    // The order must match Captions and Edits, since element i goes into box Edit(i+1). The two
    // counts, boxes 1 and 3, are plain integers without a mask.
    return {QString::number(f.BillCount),
            m(f.Takings),
            QString::number(f.CreditCount),
            m(f.CreditAmount),
            m(f.Expenses),
            m(f.NetIncome),
            m(f.CashTotal),
            m(f.CardTotal),
            m(f.ChequeTotal),
            m(f.PurchasesPaid),
            m(f.StockConsumed),
            m(f.TopUps)};
}

// A caption for the period line, six points larger than the default face and bold.
QLabel *bigCaption(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

Tpayoffdlg::Tpayoffdlg(AppContext &context, const QString &mode, QWidget *parent,
                       std::optional<ProfitStatistics::Period> chosen)
    : QDialog(parent), Mode(mode), m_context(context), m_chosen(chosen)
{
    setObjectName(u"payoffdlg"_s);
    setWindowTitle(u"营利统计"_s);
    setModal(true);

    // Label1 shows alone in today's mode. In the other modes Label2 and Label3 frame the two
    // pickers; FormShow switches between them.
    Label1 = bigCaption(this, u"Label1"_s, u"今日营利"_s);
    Label2 = bigCaption(this, u"Label2"_s, u"到"_s);
    Label3 = bigCaption(this, u"Label3"_s, u"营利"_s);
    DateTimePicker1 = DateEntry::create(u"DateTimePicker1"_s, this, false);
    DateTimePicker2 = DateEntry::create(u"DateTimePicker2"_s, this, false);
    for (QDateEdit *d : {DateTimePicker1, DateTimePicker2})
        d->setMinimumWidth(140);
    Label16 = new QLabel(u"台位区域选择"_s, this);
    Label16->setObjectName(u"Label16"_s);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    // The box is editable but never inserts what is typed. A typed name reaches recompute through
    // currentText and is trimmed there.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMinimumWidth(140);

    auto *period = new QHBoxLayout;
    period->addWidget(Label1);
    period->addWidget(DateTimePicker1);
    period->addWidget(Label2);
    period->addWidget(DateTimePicker2);
    period->addWidget(Label3);
    period->addStretch(1);
    period->addWidget(Label16);
    period->addWidget(ComboBox1);

    GroupBox1 = new QGroupBox(u"帐目清单"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    auto *grid = new QGridLayout(GroupBox1);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    // Caption i and box i share grid row i. The buddy lets the caption's shortcut focus the box,
    // and ClickFocus keeps the read-only boxes out of the tab order.
    for (int i = 0; i < 12; ++i) {
        auto *caption = new QLabel(QString::fromUtf16(Captions[i]), GroupBox1);
        caption->setObjectName(u"Caption%1"_s.arg(i + 1));
        auto *box = new QLineEdit(GroupBox1);
        box->setObjectName(u"Edit%1"_s.arg(i + 1));
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::ClickFocus);
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box->setStyleSheet(u"QLineEdit { color: red; }"_s);
        box->setMinimumWidth(120);
        caption->setBuddy(box);
        grid->addWidget(caption, i, 0);
        grid->addWidget(box, i, 1);
        Edits[size_t(i)] = box;
    }
    // Row 12, below the twelve pairs, takes all the spare height, so the pairs stay packed at the
    // top.
    grid->setRowStretch(12, 1);

    Chart1 = new TBarChart(u"Chart1"_s, this);
    Chart1->setTitle(u"帐目曲线图"_s);
    Chart1->setValueMarks(false);
    Chart1->setMinimumSize(720, 400);
    // Twelve labels of up to four characters side by side: a smaller face keeps them whole.
    for (QAbstractAxis *axis : Chart1->chart()->axes(Qt::Horizontal)) {
        QFont f = axis->labelsFont();
        // For example, a 9-point face becomes 8, and no face goes below 7. A font sized in pixels
        // reports -1 here and ends at 7.
        f.setPointSizeF(std::max(7.0, f.pointSizeF() - 1));
        axis->setLabelsFont(f);
    }

    auto *body = new QHBoxLayout;
    body->addWidget(GroupBox1);
    // The chart takes all the spare width, while the boxes keep their natural width.
    body->addWidget(Chart1, 1);

    SpeedButton1 = new QPushButton(u"打印报表"_s, this);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton2 = new QPushButton(u"关闭"_s, this);
    SpeedButton2->setObjectName(u"SpeedButton2"_s);
    for (QPushButton *b : {SpeedButton1, SpeedButton2}) {
        // These buttons are not auto-default, so pressing Enter in the editable area box does not
        // print or close the window.
        b->setAutoDefault(false);
        b->setMinimumWidth(100);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(period);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(1120, 580);

    // The area box is filled on creation; a failure leaves it with "全部" alone.
    ComboBox1->addItem(ProfitStatistics::AllAreas);
    // The list read replaces the placeholder whole, so the index 0 selected below is whatever
    // entry areaItems returns first.
    runGuarded(m_context.prompter(), [this] {
        const QStringList items = ProfitStatistics(m_context.ADOConnection1()).areaItems();
        ComboBox1->clear();
        ComboBox1->addItems(items);
    });
    // This selection happens before the connects below, so it starts no computation.
    ComboBox1->setCurrentIndex(0);

    // Every change of the area text, whether typed or chosen, recomputes. Nothing is computed
    // before FormShow sets m_ready.
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] { recompute(); });
    // The figures always belong to the dates shown: a changed date recomputes as the area does.
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this] { recompute(); });
    connect(DateTimePicker2, &QDateEdit::dateChanged, this, [this] { recompute(); });
    // Printing runs guarded, so a failure while building or previewing the report goes to the
    // prompter instead of escaping the slot.
    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { runGuarded(m_context.prompter(), [this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::close);
    // FormShow runs on the first show only, and this call does not centre the window.
    onShow(*this, [this] { FormShow(); }, {.centre = false, .once = true});
}

void Tpayoffdlg::FormShow()
{
    const QDate today = m_context.services().clock.today();
    // Today's period is the default. Month mode replaces it, and period mode replaces it only when
    // a chosen period was given; without one, period mode shows today.
    ProfitStatistics::Period p = ProfitStatistics::todayPeriod(today);
    const bool todayMode = Mode == TodayMode;
    if (Mode == MonthMode)
        p = ProfitStatistics::monthPeriod(today);
    else if (Mode == PeriodMode && m_chosen)
        p = *m_chosen;
    Label1->setVisible(todayMode);
    Label2->setVisible(!todayMode);
    Label3->setVisible(!todayMode);
    DateTimePicker2->setVisible(!todayMode);
    // m_ready stays off while both pickers are set, so their dateChanged signals do not compute a
    // half-set period. For example, the month's first day in picker 1 with an old date still in
    // picker 2 would be skipped. The single recompute below then uses both new dates.
    m_ready = false;
    DateEntry::setDate(DateTimePicker1, p.from);
    DateEntry::setDate(DateTimePicker2, p.to);
    m_ready = true;
    recompute();
}

void Tpayoffdlg::recompute()
{
    if (!m_ready)
        return;
    const QDate from = DateEntry::dateOf(DateTimePicker1);
    // In today's mode the hidden second picker is ignored, and the period is the one day of the
    // first picker.
    const QDate to = Mode == TodayMode ? from : DateEntry::dateOf(DateTimePicker2);
    EarningTotal(ComboBox1->currentText().trimmed(), from, to);
}

bool Tpayoffdlg::EarningTotal(const QString &area, const QDate &from, const QDate &to)
{
    // Nothing of the previous figures stays beside the new area or dates, whatever the outcome.
    clearFigures();
    // runGuarded returns false when the lambda fails. The boxes and the chart then stay as
    // clearFigures left them and m_shown stays empty, so printing reports that there is nothing to
    // print.
    return runGuarded(m_context.prompter(), [&] {
        const EarningFigures f = ProfitStatistics(m_context.ADOConnection1()).earningTotal(area, from, to);
        const std::array<QString, 12> texts = boxTexts(f);
        for (size_t i = 0; i < texts.size(); ++i)
            Edits[i]->setText(texts[i]);
        std::vector<TBarChart::Bar> bars;
        // ProfitStatistics::bars decides which figures are charted and how they are labelled; they
        // are copied into the chart's own bar type.
        for (const EarningBar &b : ProfitStatistics::bars(f))
            bars.push_back({b.label, b.value});
        Chart1->setBars(std::move(bars));
        // This is stored last, after every widget is filled, so m_shown is set only when the whole
        // display was updated.
        m_shown = Shown{f, area.trimmed(), from, to};
    });
}

void Tpayoffdlg::clearFigures()
{
    // m_shown is reset together with the widgets so that shown() and report() always match what is
    // on screen.
    m_shown.reset();
    for (QLineEdit *e : Edits)
        e->clear();
    Chart1->clear();
}

ReportDocument Tpayoffdlg::report() const
{
    ReportForm form;
    form.title = u"营利统计"_s;
    form.layout = ReportForm::Layout::Blocks;
    form.pageFooter = QString();
    form.printTime = true;
    // Without figures the header lines stay empty. The print button never gets here in that case,
    // but report() can still be called directly.
    if (m_shown) {
        // An empty stored area is printed as the all-areas caption.
        const QString area = m_shown->area.isEmpty() ? ProfitStatistics::AllAreas : m_shown->area;
        form.headerLines = {m_shown->from.toString(u"yyyy-MM-dd"_s) + u" 到 "_s + m_shown->to.toString(u"yyyy-MM-dd"_s),
                            u"所属区域："_s + area};
    }
    // Left and right half of each line: caption, the box it shows, unit.
    struct Line {
        const char16_t *caption;
        int box;
        const char16_t *unit;
    };
    // Each line pairs a report caption with the number of the box it prints. The report order
    // differs from the box order: boxes 5 and 6 (额外支出, 入帐净额) come last.
    static const Line Lines[12]
        = {{u"开单数目", 1, u"张"},  {u"营业总额", 2, u"元"},  {u"挂帐数目", 3, u"笔"}, {u"挂帐金额", 4, u"元"},
           {u"现金支付", 7, u"元"},  {u"刷卡支付", 8, u"元"},  {u"支票支付", 9, u"元"}, {u"入库金额", 10, u"元"},
           {u"库存消耗", 11, u"元"}, {u"充值金额", 12, u"元"}, {u"额外支出", 5, u"元"}, {u"入帐净额", 6, u"元"}};
    // One record holds all twelve texts, each under the field Edit<n>, so the report has a single
    // row. Each column's formatter appends the unit, so "12.50" prints as "12.50 元".
    QSqlRecord row;
    for (const Line &l : Lines) {
        const QString field = u"Edit%1"_s.arg(l.box);
        QSqlField value(field, QMetaType(QMetaType::QString));
        // The printed value is the box's text, trimmed, not the figure formatted again.
        value.setValue(edit(l.box)->text().trimmed());
        row.append(value);
        const QString unit = QString::fromUtf16(l.unit);
        form.columns.push_back(
            {field, QString::fromUtf16(l.caption), GridColumn::Kind::Text, QString(), 1,
             [field, unit](const QSqlRecord &r) -> QString { return r.value(field).toString() + u' ' + unit; }});
    }
    return ReportDocument(form, {row}, m_context.services().clock.now());
}

void Tpayoffdlg::SpeedButton1Click()
{
    // Only figures that are shown are printed, with the period and area they are for.
    if (!m_shown) {
        m_context.prompter().information(u"提示"_s, u"当前没有可以打印的数据!"_s);
        return;
    }
    ReportDocument doc = report();
    // A viewer set through setReportViewer receives the report instead of the preview.
    if (m_viewer)
        m_viewer(doc);
    else
        ReportPreview::show(this, doc, m_context.prompter());
}

void OpenProfitStatistics(AppContext &context, QWidget *owner, const QString &mode)
{
    // The dialog runs modally until it is closed. No chosen period is passed, so period mode
    // opened this way shows today's dates.
    Tpayoffdlg(context, mode, owner).exec();
}
