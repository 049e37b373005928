/*
 * Runs the dish sales ranking. A period box offers today, this week, this month or two chosen
 * dates, and a condition box holds a time window and three filters; three pages show the dishes
 * sold, a top-ten bar chart and the dishes not sold. Every period button and every filter change
 * goes through build. Build clears the pages, has DishRanking compute the query, and fills the
 * pages under progress windows, keeping the result and its query in m_shown and m_shownQuery. The
 * print menu works from that kept result, and the Excel button from ListView1, so both give what
 * was last built, not what the boxes hold now. The first show reads the money mask and builds
 * today's ranking.
 */
#include "Paimingdlg.h"

#include "AppContext.h"
#include "BarChart.h"
#include "CommandBar.h"
#include "CommandGuard.h"
#include "DateEntry.h"
#include "MoneyMask.h"
#include "Placement.h"
#include "ProgressWindow.h"
#include "ReportDocument.h"
#include "ReportPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlField>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Used both as the window title and as the title of the progress windows.
const QString Caption = u"菜品销售明细"_s;

// The sold list uses all eight columns; the unsold list uses the first seven.
const QStringList SoldColumns{u"菜品编号"_s, u"菜品全名"_s, u"菜品大类"_s, u"菜品小类"_s,
                              u"销售单价"_s, u"销售单位"_s, u"销售数量"_s, u"销售总额"_s};
// listView reads SoldWidths at each column index, so no list may have more than these eight
// columns.
const int SoldWidths[] = {80, 160, 90, 90, 80, 70, 80, 100};

// The ranking's times are of hours and minutes.
QTimeEdit *timeBox(const QString &name, QWidget *parent)
{
    return OptionalTimeEntry::create(name, parent, u"hh:mm"_s);
}

QComboBox *filterBox(const QString &name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    // Typed text is never added to the list; it only serves as the filter's text.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(120);
    // Until fillFilters replaces the items, DishRanking::All is the only choice.
    c->addItem(DishRanking::All);
    return c;
}

QTreeWidget *listView(const QString &name, const QStringList &columns, QWidget *parent)
{
    auto *l = new QTreeWidget(parent);
    l->setObjectName(name);
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setAlternatingRowColors(true);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setColumnCount(int(columns.size()));
    l->setHeaderLabels(columns);
    for (int i = 0; i < int(columns.size()); ++i)
        l->setColumnWidth(i, SoldWidths[i]);
    return l;
}

void addRow(QTreeWidget *list, const QStringList &texts)
{
    // Columns 4, 6 and 7 are aligned only when the row has that many texts, so the seven-column
    // unsold rows and shorter rows work too.
    auto *item = new QTreeWidgetItem(texts);
    // 销售单价, 销售数量 and 销售总额 line up on the right.
    for (int c : {4, 6, 7})
        if (c < texts.size())
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    list->addTopLevelItem(item);
}

// A report row of the texts the list shows.
QSqlRecord recordOf(const QStringList &fields, const QStringList &texts)
{
    // Every field is a string field paired with a text by position. A missing text gives an empty
    // string and extra texts are dropped; for example, seven fields and eight texts leave the
    // eighth out.
    QSqlRecord r;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        QSqlField f(fields[i], QMetaType(QMetaType::QString));
        f.setValue(i < texts.size() ? texts[i] : QString());
        r.append(f);
    }
    return r;
}

ReportColumn shownColumn(const QString &field, const QString &caption, GridColumn::Kind kind = GridColumn::Kind::Text)
{
    // The column reads its value back from the record by field name, as text.
    return ReportColumn(field, caption, kind, QString(), 1,
                        [field](const QSqlRecord &r) { return r.value(field).toString(); });
}

} // namespace

QTime Tpaimingdlg::timeOf(const QTimeEdit *box)
{
    return OptionalTimeEntry::timeOf(box);
}

void Tpaimingdlg::setTime(QTimeEdit *box, const QTime &time)
{
    OptionalTimeEntry::setTime(box, time);
}

// The parts are built first, and only then are signals wired. Next come the filter lists and the
// time window switch-off. FormShow runs once, on the first show.
Tpaimingdlg::Tpaimingdlg(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(u"paimingdlg"_s);
    setWindowTitle(Caption);
    setModal(true);
    // Closing only hides the dialog, so its widgets and last result stay for the next opening.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(960, 640);
    // Mode starts as the text of m_mode's initial value; setMode keeps the two in step afterwards.
    Mode = DishRanking::modeText(m_mode);

    buildToolBar();
    QGroupBox *periodBox = buildPeriodBox();
    QGroupBox *conditionBox = buildConditionBox();
    QHBoxLayout *lineRow = buildPeriodLine();
    buildPages();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 6);
    layout->addWidget(ToolBar1);
    layout->addWidget(periodBox);
    layout->addWidget(conditionBox);
    layout->addLayout(lineRow);
    layout->addWidget(PageControl1, 1);

    wireSignals();
    fillFilters();
    switchTimeWindowOff();
    onShow(*this, [this] { FormShow(); }, {.once = true});
}

void Tpaimingdlg::buildToolBar()
{
    ToolBar1 = new CommandBar(u"ToolBar1"_s, this);
    ToolButton6 = ToolBar1->addCommand(u"ToolButton6"_s, u"列表"_s, QStyle::SP_FileDialogDetailedView);
    ToolButton1 = ToolBar1->addCommand(u"ToolButton1"_s, u"图示"_s, QStyle::SP_FileDialogContentsView);
    ToolButton2 = ToolBar1->addCommand(u"ToolButton2"_s, u"未售菜品"_s, QStyle::SP_FileDialogListView);
    ToolBar1->addGap();
    ToolButton8 = ToolBar1->addCommand(u"ToolButton8"_s, u"Excel"_s, QStyle::SP_DialogSaveButton);
    ToolButton9 = ToolBar1->addCommand(u"ToolButton9"_s, u"打印报表"_s, QStyle::SP_FileDialogInfoView);
    // The print button only opens this menu, which offers the sold or the unsold report.
    PopupMenu1 = new QMenu(ToolButton9);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    N1 = PopupMenu1->addAction(u"销售菜品打印"_s);
    N1->setObjectName(u"N1"_s);
    N2 = PopupMenu1->addAction(u"未售菜品打印"_s);
    N2->setObjectName(u"N2"_s);
    ToolButton9->setMenu(PopupMenu1);
    // A click opens the menu at once, with no separate arrow.
    ToolButton9->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addGap();
    ToolButton11 = ToolBar1->addCommand(u"ToolButton11"_s, u"退出"_s, QStyle::SP_DialogCloseButton);
}

// "统计时段": today, this week, this month, or the dates chosen.
QGroupBox *Tpaimingdlg::buildPeriodBox()
{
    auto *periodBox = new QGroupBox(u"统计时段"_s, this);
    periodBox->setObjectName(u"GroupBox1"_s);
    auto *periodRow = new QHBoxLayout(periodBox);
    // These buttons get no auto-default either, so Enter in a filter box does not press one.
    const auto periodButton = [&](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, periodBox);
        b->setObjectName(name);
        b->setAutoDefault(false);
        periodRow->addWidget(b);
        return b;
    };
    SpeedButton1 = periodButton(u"SpeedButton1"_s, u"统计今日明细"_s);
    SpeedButton2 = periodButton(u"SpeedButton2"_s, u"统计本周明细"_s);
    SpeedButton3 = periodButton(u"SpeedButton3"_s, u"统计本月明细"_s);
    periodRow->addSpacing(16);
    Label9 = new QLabel(u"选择历史日期"_s, periodBox);
    Label9->setObjectName(u"Label9"_s);
    periodRow->addWidget(Label9);
    dxDateEdit1 = DateEntry::create(u"dxDateEdit1"_s, periodBox, true);
    dxDateEdit2 = DateEntry::create(u"dxDateEdit2"_s, periodBox, true);
    dxDateEdit1->setMinimumWidth(120);
    dxDateEdit2->setMinimumWidth(120);
    auto *dateTo = new QLabel(u"至"_s, periodBox);
    dateTo->setObjectName(u"Label4"_s);
    periodRow->addWidget(dxDateEdit1);
    periodRow->addWidget(dateTo);
    periodRow->addWidget(dxDateEdit2);
    SpeedButton4 = periodButton(u"SpeedButton4"_s, u"统计历史明细"_s);
    periodRow->addStretch(1);
    return periodBox;
}

// "查询条件": the time window and the filters.
QGroupBox *Tpaimingdlg::buildConditionBox()
{
    auto *conditionBox = new QGroupBox(u"查询条件"_s, this);
    conditionBox->setObjectName(u"GroupBox2"_s);
    auto *conditionRow = new QHBoxLayout(conditionBox);
    CheckBox1 = new QCheckBox(u"启用时间段条件查询"_s, conditionBox);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    dxTimeEdit1 = timeBox(u"dxTimeEdit1"_s, conditionBox);
    dxTimeEdit2 = timeBox(u"dxTimeEdit2"_s, conditionBox);
    auto *timeTo = new QLabel(u"至"_s, conditionBox);
    timeTo->setObjectName(u"Label5"_s);
    conditionRow->addWidget(CheckBox1);
    conditionRow->addWidget(dxTimeEdit1);
    conditionRow->addWidget(timeTo);
    conditionRow->addWidget(dxTimeEdit2);
    conditionRow->addSpacing(16);
    const auto filterLabel = [&](const QString &name, const QString &caption) {
        auto *l = new QLabel(caption, conditionBox);
        l->setObjectName(name);
        conditionRow->addWidget(l);
    };
    filterLabel(u"Label6"_s, u"菜品大类选择："_s);
    ComboBox1 = filterBox(u"ComboBox1"_s, conditionBox);
    conditionRow->addWidget(ComboBox1);
    filterLabel(u"Label7"_s, u"菜品小类选择："_s);
    ComboBox3 = filterBox(u"ComboBox3"_s, conditionBox);
    conditionRow->addWidget(ComboBox3);
    filterLabel(u"Label8"_s, u"销售区域选择："_s);
    ComboBox2 = filterBox(u"ComboBox2"_s, conditionBox);
    conditionRow->addWidget(ComboBox2);
    conditionRow->addStretch(1);
    return conditionBox;
}

// The period the lists show.
QHBoxLayout *Tpaimingdlg::buildPeriodLine()
{
    auto *lineRow = new QHBoxLayout;
    auto *lineCaption = new QLabel(u"统计日期："_s, this);
    lineCaption->setObjectName(u"Label10"_s);
    Label1 = new QLabel(this);
    Label1->setObjectName(u"Label1"_s);
    Label3 = new QLabel(u"至"_s, this);
    Label3->setObjectName(u"Label3"_s);
    Label2 = new QLabel(this);
    Label2->setObjectName(u"Label2"_s);
    // The four labels of the period line share one bold font.
    QFont lineFont = Label1->font();
    lineFont.setBold(true);
    for (QLabel *l : {lineCaption, Label1, Label3, Label2}) {
        l->setFont(lineFont);
        lineRow->addWidget(l);
    }
    lineRow->addStretch(1);
    return lineRow;
}

// The pages: the dishes sold, their chart, the dishes not sold.
void Tpaimingdlg::buildPages()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    PageControl1->setDocumentMode(true);
    // The pages are created without a parent; addTab below gives them the tab widget as parent.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(u"TabSheet1"_s);
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(u"TabSheet2"_s);
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(u"TabSheet3"_s);
    ListView1 = listView(u"ListView1"_s, SoldColumns, TabSheet1);
    Chart1 = new TBarChart(u"Chart1"_s, TabSheet2);
    Chart1->setTitle(u"菜品销售排名前十名图示"_s);
    // The bars stand for the quantities sold, halves included, and their marks say them exactly.
    Chart1->setValueMarks(true, u"0.####"_s);
    // The unsold list has no 销售总额 column, since its dishes sold nothing.
    ListView2 = listView(u"ListView2"_s, SoldColumns.mid(0, 7), TabSheet3);
    for (auto [page, content] :
         {std::pair<QWidget *, QWidget *>{TabSheet1, ListView1}, {TabSheet2, Chart1}, {TabSheet3, ListView2}}) {
        auto *l = new QVBoxLayout(page);
        l->setContentsMargins(0, 4, 0, 0);
        l->addWidget(content);
    }
    // The tab captions depend on the mode, and three are read, so tabCaptions must give at least
    // three.
    const QStringList captions = DishRanking::tabCaptions(m_mode);
    PageControl1->addTab(TabSheet1, captions[0]);
    PageControl1->addTab(TabSheet2, captions[1]);
    PageControl1->addTab(TabSheet3, captions[2]);
}

void Tpaimingdlg::wireSignals()
{
    connect(ToolButton6, &QToolButton::clicked, this, [this] { PageControl1->setCurrentWidget(TabSheet1); });
    connect(ToolButton1, &QToolButton::clicked, this, [this] { PageControl1->setCurrentWidget(TabSheet2); });
    connect(ToolButton2, &QToolButton::clicked, this, [this] { PageControl1->setCurrentWidget(TabSheet3); });
    connect(ToolButton8, &QToolButton::clicked, this, &Tpaimingdlg::ToolButton8Click);
    connect(ToolButton11, &QToolButton::clicked, this, &QDialog::reject);
    connect(N1, &QAction::triggered, this, &Tpaimingdlg::N1Click);
    connect(N2, &QAction::triggered, this, &Tpaimingdlg::N2Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &Tpaimingdlg::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &Tpaimingdlg::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &Tpaimingdlg::SpeedButton3Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &Tpaimingdlg::SpeedButton4Click);
    // clicked comes only from the user, not from setChecked, so switchTimeWindowOff does not run
    // CheckBox1Click.
    connect(CheckBox1, &QCheckBox::clicked, this, &Tpaimingdlg::CheckBox1Click);
}

void Tpaimingdlg::fillFilters()
{
    // The filter lists; a failure leaves "全部" alone in them.
    if (const auto lists
        = runGuardedFor(m_context.prompter(), [&] { return DishRanking(m_context.ADOConnection1()).filterLists(); })) {
        // ComboBox2 takes the areas and ComboBox3 the small categories, matching the labels built
        // beside them.
        ComboBox1->clear();
        ComboBox1->addItems(lists->bigCategories);
        ComboBox2->clear();
        ComboBox2->addItems(lists->areas);
        ComboBox3->clear();
        ComboBox3->addItems(lists->smallCategories);
    }
    // This order (big, small, area) is the same as in resetFilters and in filters().
    for (QComboBox *box : {ComboBox1, ComboBox3, ComboBox2}) {
        // After a failure, index 0 is 全部, the only item.
        box->setCurrentIndex(0);
        // A choice from the list, or a text typed and confirmed with Enter. Enter on the text of an
        // item is a choice already (the box reports it as activated), so it counts once.
        connect(box, &QComboBox::activated, this, &Tpaimingdlg::FilterChange);
        // MatchFixedString compares without regard to case, so only a text matching no item,
        // whatever its case, rebuilds here.
        connect(box->lineEdit(), &QLineEdit::returnPressed, this, [this, box] {
            if (box->findText(box->lineEdit()->text(), Qt::MatchFixedString) < 0)
                FilterChange();
        });
    }
}

Tpaimingdlg::~Tpaimingdlg() = default;

// Runs once, on the first show.
void Tpaimingdlg::FormShow()
{
    try {
        MoneyFormat = m_context.moneyMask();
    } catch (const IniError &) {
        // An unreadable settings file shows amounts as a missing mask does.
        MoneyFormat = MoneyMask::Fallback;
    }
    // Today's ranking is built with the window as the constructor left it, which is off, and the
    // window is then switched off again.
    SpeedButton1Click();
    switchTimeWindowOff();
}

// FilterChange rebuilds in m_mode, so the mode must be set before any filter change can use it.
void Tpaimingdlg::setMode(DishRanking::Mode mode)
{
    m_mode = mode;
    Mode = DishRanking::modeText(mode);
    const QStringList captions = DishRanking::tabCaptions(mode);
    for (int i = 0; i < 3; ++i)
        PageControl1->setTabText(i, captions[i]);
}

// A single day shows only the first date; 至 and the second date are hidden.
void Tpaimingdlg::showPeriodLine(const DishRanking::Period &period, bool oneDay)
{
    Label1->setText(DishRanking::dayText(period.from));
    Label2->setText(oneDay ? QString() : DishRanking::dayText(period.to));
    Label3->setVisible(!oneDay);
    Label2->setVisible(!oneDay);
}

// setChecked does not emit clicked, so this clears and disables the times itself.
void Tpaimingdlg::switchTimeWindowOff()
{
    CheckBox1->setChecked(false);
    for (QTimeEdit *box : {dxTimeEdit1, dxTimeEdit2}) {
        setTime(box, QTime());
        box->setEnabled(false);
    }
}

// Signals are blocked while each box is reset, so no handler connected to it runs; each is left on
// 全部.
void Tpaimingdlg::resetFilters()
{
    for (QComboBox *box : {ComboBox1, ComboBox3, ComboBox2}) {
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(0);
        box->setEditText(DishRanking::All);
    }
}

// Trimmed, so spaces typed around a name do not change the filter.
DishRanking::Filters Tpaimingdlg::filters() const
{
    return {ComboBox1->currentText().trimmed(), ComboBox3->currentText().trimmed(), ComboBox2->currentText().trimmed()};
}

void Tpaimingdlg::SpeedButton1Click()
{
    setMode(DishRanking::Mode::Today);
    const auto period = DishRanking::periodOf(DishRanking::Mode::Today, m_context.services().clock.today());
    showPeriodLine(period, true);
    resetFilters();
    // Today's lists keep the time window as it is.
    build({DishRanking::Mode::Today, period, {CheckBox1->isChecked(), timeOf(dxTimeEdit1), timeOf(dxTimeEdit2)}, {}},
          false);
}

// No time window is sent for a week, and the window is switched off once the lists are built.
void Tpaimingdlg::SpeedButton2Click()
{
    setMode(DishRanking::Mode::Week);
    const auto period = DishRanking::periodOf(DishRanking::Mode::Week, m_context.services().clock.today());
    showPeriodLine(period, false);
    resetFilters();
    build({DishRanking::Mode::Week, period, {}, {}}, false);
    switchTimeWindowOff();
}

void Tpaimingdlg::SpeedButton3Click()
{
    setMode(DishRanking::Mode::Month);
    const auto period = DishRanking::periodOf(DishRanking::Mode::Month, m_context.services().clock.today());
    showPeriodLine(period, false);
    resetFilters();
    build({DishRanking::Mode::Month, period, {}, {}}, false);
    switchTimeWindowOff();
}

void Tpaimingdlg::SpeedButton4Click()
{
    setMode(DishRanking::Mode::History);
    // Both dates are checked by DishRanking::checkHistory, and a refusal points at the second date
    // box or else the first.
    const QDate first = DateEntry::dateOf(dxDateEdit1), second = DateEntry::dateOf(dxDateEdit2);
    const auto refusal = DishRanking::checkHistory(first, second);
    if (showRefusal(m_context.prompter(), refusal, [this](DishRanking::Field f) -> QWidget * {
            return f == DishRanking::Field::SecondDate ? dxDateEdit2 : dxDateEdit1;
        }))
        return;
    // The period comes from the two checked dates.
    const auto period = DishRanking::periodOf(DishRanking::Mode::History, QDate(), first, second);
    showPeriodLine(period, false);
    resetFilters();
    build({DishRanking::Mode::History, period, {}, {}}, false);
    switchTimeWindowOff();
}

// Rebuilds in the current mode with the time window and the three filters. The dates are read
// afresh only in history mode.
void Tpaimingdlg::FilterChange()
{
    DishRanking::Period period;
    if (m_mode == DishRanking::Mode::History) {
        // The date boxes as they stand now, checked as the period button checks them.
        const QDate first = DateEntry::dateOf(dxDateEdit1), second = DateEntry::dateOf(dxDateEdit2);
        const auto refusal = DishRanking::checkHistory(first, second);
        if (showRefusal(m_context.prompter(), refusal, [this](DishRanking::Field f) -> QWidget * {
                return f == DishRanking::Field::SecondDate ? dxDateEdit2 : dxDateEdit1;
            }))
            return;
        // The checked dates become the period directly, as typed.
        period = {first, second};
        showPeriodLine(period, false);
    } else {
        period = DishRanking::periodOf(m_mode, m_context.services().clock.today());
        showPeriodLine(period, m_mode == DishRanking::Mode::Today);
    }
    // filtered is true here, and only here, which makes build report an empty unsold list.
    build({m_mode, period, {CheckBox1->isChecked(), timeOf(dxTimeEdit1), timeOf(dxTimeEdit2)}, filters()}, true);
}

// Either change sets both times to a null QTime; turning the window on also moves focus to the
// first time.
void Tpaimingdlg::CheckBox1Click()
{
    const bool on = CheckBox1->isChecked();
    for (QTimeEdit *box : {dxTimeEdit1, dxTimeEdit2}) {
        setTime(box, QTime());
        box->setEnabled(on);
    }
    if (on)
        dxTimeEdit1->setFocus();
}

// Dropping m_shown here means that if the following build fails, printing reports nothing to print
// rather than the old result.
void Tpaimingdlg::clearLists()
{
    ListView1->clear();
    ListView2->clear();
    Chart1->clear();
    m_shown.reset();
}

// The query is taken by value and moved into m_shownQuery only when the build succeeds, so the
// kept query and result always belong together.
void Tpaimingdlg::build(DishRanking::Query query, bool filtered)
{
    clearLists();
    auto result = runGuardedFor(m_context.prompter(), [&] {
        // On screen before the statements run, gone however they end: a failure shows after it.
        ProgressScope progress(Caption, DishRanking::soldProgress(), 0, this);
        DishRanking::Result computed = DishRanking(m_context.ADOConnection1()).compute(query);
        fillSold(computed.sold, filtered, *progress.window());
        return computed;
    });
    // On failure, the pages stay empty.
    if (!result)
        return;
    {
        // The unsold progress counts one step per unsold dish.
        ProgressScope progress(Caption, DishRanking::unsoldProgress(), int(result->unsold.size()), this);
        fillUnsold(result->unsold, *progress.window());
    }
    m_shown = std::move(result);
    m_shownQuery = std::move(query);
    PageControl1->setCurrentWidget(TabSheet1);
    // Only a filtered build with no unsold dishes reports it.
    if (filtered && m_shown->unsold.empty())
        m_context.prompter().ask(DishRanking::noUnsoldMessage());
}

void Tpaimingdlg::fillSold(const std::vector<DishRanking::Sold> &sold, bool filtered, TProgressWindow &progress)
{
    // One step per dish sold. The totals row is added afterwards, even when nothing was sold.
    progress.bar()->setMaximum(int(sold.size()));
    for (const DishRanking::Sold &s : sold) {
        addRow(ListView1, DishRanking::soldTexts(s, MoneyFormat));
        progress.step();
    }
    addRow(ListView1, DishRanking::totalTexts(sold, MoneyFormat, filtered));

    // Each bar needs a label of its own: a dish off the menu goes by its number, and a name that two
    // dishes share is told apart by the number.
    std::vector<TBarChart::Bar> bars;
    QStringList used;
    // For example, two top-ten dishes both named Soup, numbered 12 and 34, get the labels Soup and
    // Soup (34).
    for (const DishRanking::Sold &s : DishRanking::topTen(sold)) {
        QString label = s.name.isEmpty() ? s.number : s.name;
        if (used.contains(label))
            label += u" ("_s + s.number + u')';
        used << label;
        // A quantity that Money::fromDouble cannot take becomes a default Money instead of failing
        // the chart.
        bars.push_back({label, Money::fromDouble(s.quantity).value_or(Money())});
    }
    Chart1->setBars(std::move(bars));
}

void Tpaimingdlg::fillUnsold(const std::vector<DishRanking::Unsold> &unsold, TProgressWindow &progress)
{
    for (const DishRanking::Unsold &u : unsold) {
        addRow(ListView2, DishRanking::unsoldTexts(u));
        progress.step();
    }
}

// Built from the kept result and query, so the report matches the lists last built. The field
// names differ from the list captions; recordOf pairs them with the texts by position.
ReportDocument Tpaimingdlg::soldReport() const
{
    using K = GridColumn::Kind;
    const QStringList fields{u"菜品编号"_s, u"菜品全名"_s, u"大类"_s,     u"小类"_s,
                             u"单价"_s,     u"单位"_s,     u"销售数量"_s, u"销售总额"_s};
    ReportForm r;
    r.title = DishRanking::soldReportTitle(m_shownQuery.mode);
    r.headerLines = {DishRanking::reportPeriodLine(m_shownQuery.mode, m_shownQuery.period),
                     u"打印时间："_s + m_context.services().clock.today().toString(u"yyyy-MM-dd"_s)};
    r.columns = {shownColumn(fields[0], u"菜品编号"_s),
                 shownColumn(fields[1], u"菜名"_s),
                 shownColumn(fields[2], u"菜品大类"_s),
                 shownColumn(fields[3], u"菜品小类"_s),
                 shownColumn(fields[4], u"销售单价"_s, K::Number),
                 shownColumn(fields[5], u"销售单位"_s),
                 shownColumn(fields[6], u"销售数量"_s, K::Number),
                 shownColumn(fields[7], u"销售总额"_s, K::Number)};
    // The dish name gets twice the width share of the other columns.
    r.columns[1].stretch = 2;
    std::vector<QSqlRecord> rows;
    // With nothing shown, the totals are taken over an empty list.
    const std::vector<DishRanking::Sold> none;
    const std::vector<DishRanking::Sold> &sold = m_shown ? m_shown->sold : none;
    for (const DishRanking::Sold &s : sold)
        rows.push_back(recordOf(fields, DishRanking::soldTexts(s, MoneyFormat)));
    // The totals row's texts, on lines of their own under the table: the narrow number columns would
    // break their captions apart.
    const QStringList total = DishRanking::totalTexts(sold, MoneyFormat, false);
    // The totals row must have at least eight texts; its quantity and amount are the sixth and
    // seventh by index.
    r.footerLines = {u"销售总量："_s + total[6], u"销售总额："_s + total[7] + u"元"_s};
    return ReportDocument(r, std::move(rows), m_context.services().clock.now());
}

ReportDocument Tpaimingdlg::unsoldReport() const
{
    using K = GridColumn::Kind;
    const QStringList fields{u"菜品编号"_s, u"菜品全名"_s, u"大类"_s, u"小类"_s, u"单价"_s, u"单位"_s, u"销售数量"_s};
    ReportForm r;
    r.title = DishRanking::unsoldReportTitle(m_shownQuery.mode);
    r.headerLines = {DishRanking::reportPeriodLine(m_shownQuery.mode, m_shownQuery.period),
                     u"打印时间："_s + m_context.services().clock.today().toString(u"yyyy-MM-dd"_s)};
    r.columns = {shownColumn(fields[0], u"菜品编号"_s),
                 shownColumn(fields[1], u"菜名"_s),
                 shownColumn(fields[2], u"菜品大类"_s),
                 shownColumn(fields[3], u"菜品小类"_s),
                 shownColumn(fields[4], u"销售单价"_s, K::Number),
                 shownColumn(fields[5], u"销售单位"_s),
                 shownColumn(fields[6], u"销售数量"_s, K::Number)};
    r.columns[1].stretch = 2;
    std::vector<QSqlRecord> rows;
    if (m_shown)
        for (const DishRanking::Unsold &u : m_shown->unsold)
            rows.push_back(recordOf(fields, DishRanking::unsoldTexts(u)));
    return ReportDocument(r, std::move(rows), m_context.services().clock.now());
}

// A viewer set in m_viewer takes the report; otherwise ReportPreview shows it.
void Tpaimingdlg::showReport(ReportDocument &doc)
{
    if (m_viewer)
        m_viewer(doc);
    else
        ReportPreview::show(this, doc, m_context.prompter());
}

// With no result or no dish sold, it asks nothing-to-print and stops.
void Tpaimingdlg::N1Click()
{
    if (!m_shown || m_shown->sold.empty()) {
        m_context.prompter().ask(DishRanking::nothingToPrintMessage());
        return;
    }
    runGuarded(m_context.prompter(), [&] {
        ReportDocument doc = soldReport();
        showReport(doc);
    });
}

// The same rule applies to the unsold report, checked against the unsold list.
void Tpaimingdlg::N2Click()
{
    if (!m_shown || m_shown->unsold.empty()) {
        m_context.prompter().ask(DishRanking::nothingToPrintMessage());
        return;
    }
    runGuarded(m_context.prompter(), [&] {
        ReportDocument doc = unsoldReport();
        showReport(doc);
    });
}

void Tpaimingdlg::ToolButton8Click()
{
    // Exports ListView1 as it stands, totals row included, named after the caption of the first
    // page.
    runGuarded(m_context.prompter(), [&] { m_context.ExportListViewToExcel(*ListView1, PageControl1->tabText(0)); });
}
