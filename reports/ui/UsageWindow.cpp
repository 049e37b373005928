/*
 * A modal dialog that counts usage over a date range, optionally narrowed to a daily time window,
 * and lists the result one row per group. The constructor builds the conditions box, the four
 * buttons and the list, and wires them. The first show reads the money format, switches the time
 * window off and calls prepareOnShow. A run goes through runStatistic, which clears the list and
 * figures, reads the group count, then adds the groups one by one under a progress window.
 * Printing needs figures, and export needs at least two rows.
 */
#include "UsageWindow.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "DateEntry.h"
#include "IniIo.h"
#include "MoneyMask.h"
#include "Placement.h"
#include "ProgressWindow.h"
#include "ReportPreview.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlField>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// Pairs each name in fields with the value at the same index; a missing value becomes an invalid
// QVariant. For example, fields {"a","b"} with values {1} gives "a" = 1 and an untyped, invalid
// "b".
QSqlRecord reportRecord(const QStringList &fields, const QVariantList &values)
{
    QSqlRecord r;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QVariant v = values.value(i);
        QSqlField f(fields[i], v.metaType());
        f.setValue(v);
        r.append(f);
    }
    return r;
}

TUsageWindow::TUsageWindow(AppContext &context, const QString &objectName, const QString &caption,
                           const QStringList &columns, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setModal(true);
    // Closing only hides the dialog, so its owner can read the list or reuse it afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);

    GroupBox1 = new QGroupBox(u"统计条件"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    m_conditions = new QGridLayout(GroupBox1);
    m_conditions->setHorizontalSpacing(8);
    dxDateEdit1 = DateEntry::create(u"dxDateEdit1"_s, GroupBox1, true);
    dxDateEdit2 = DateEntry::create(u"dxDateEdit2"_s, GroupBox1, true);
    m_conditions->addWidget(new QLabel(u"选择查询日期区间"_s, GroupBox1), 0, 0);
    m_conditions->addWidget(dxDateEdit1, 0, 1);
    m_conditions->addWidget(new QLabel(u"至"_s, GroupBox1), 0, 2);
    m_conditions->addWidget(dxDateEdit2, 0, 3);
    CheckBox1 = new QCheckBox(u"启用时间段查询"_s, GroupBox1);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    dxTimeEdit1 = OptionalTimeEntry::create(u"dxTimeEdit1"_s, GroupBox1);
    dxTimeEdit2 = OptionalTimeEntry::create(u"dxTimeEdit2"_s, GroupBox1);
    m_conditions->addWidget(CheckBox1, 1, 0);
    m_conditions->addWidget(dxTimeEdit1, 1, 1);
    m_conditions->addWidget(new QLabel(u"至"_s, GroupBox1), 1, 2);
    m_conditions->addWidget(dxTimeEdit2, 1, 3);
    // Only columns 0 to 3 hold widgets; the stretch past them takes the spare width, keeping the
    // conditions packed to the left.
    m_conditions->setColumnStretch(5, 1);
    for (QWidget *w : std::initializer_list<QWidget *>{dxDateEdit1, dxDateEdit2, dxTimeEdit1, dxTimeEdit2})
        w->setMinimumWidth(120);

    const auto button = [this](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        // Without this, Enter in a date or time box could press the focused or first button of the
        // dialog.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        return b;
    };
    BitBtn1 = button(u"BitBtn1"_s, u"开始统计"_s);
    BitBtn2 = button(u"BitBtn2"_s, u"打印报表"_s);
    BitBtn3 = button(u"BitBtn3"_s, u"excel导出"_s);
    BitBtn4 = button(u"BitBtn4"_s, u"退    出"_s);
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4})
        m_buttons->addWidget(b);

    GroupBox2 = new QGroupBox(u"数据列表"_s, this);
    GroupBox2->setObjectName(u"GroupBox2"_s);
    ListView1 = new QTreeWidget(GroupBox2);
    ListView1->setObjectName(u"ListView1"_s);
    ListView1->setRootIsDecorated(false);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSortingEnabled(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setStyleSheet(
        u"QTreeWidget::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"_s);
    ListView1->setHeaderLabels(columns);
    // With clicks off and sorting disabled, rows stay in the order addGroup added them.
    ListView1->header()->setSectionsClickable(false);
    ListView1->header()->setDefaultSectionSize(110);
    auto *listLayout = new QVBoxLayout(GroupBox2);
    listLayout->addWidget(ListView1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(m_buttons);
    layout->addWidget(GroupBox2, 1);
    resize(860, 560);

    // A failure inside BitBtn1Click is caught and shown through the prompter; print and export
    // guard their own work instead.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { runGuarded(prompter(), [this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &TUsageWindow::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TUsageWindow::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckBox1, &QCheckBox::clicked, this, &TUsageWindow::CheckBox1Click);
    // Runs once; later shows keep the conditions the operator left.
    onShow(*this, [this] { FormShow(); }, {.once = true});
}

TUsageWindow::~TUsageWindow() = default;

Prompter &TUsageWindow::prompter()
{
    return m_context.prompter();
}

QTime TUsageWindow::timeOf(const QTimeEdit *box)
{
    return OptionalTimeEntry::timeOf(box);
}

void TUsageWindow::setTime(QTimeEdit *box, const QTime &time)
{
    OptionalTimeEntry::setTime(box, time);
}

// The two times are read even when the window is off; timeWindow tells the reader whether they
// apply.
UsageStatistics::Period TUsageWindow::period() const
{
    UsageStatistics::Period p;
    p.from = DateEntry::dateOf(dxDateEdit1);
    p.to = DateEntry::dateOf(dxDateEdit2);
    p.timeWindow = CheckBox1->isChecked();
    p.timeFrom = timeOf(dxTimeEdit1);
    p.timeTo = timeOf(dxTimeEdit2);
    return p;
}

// Every column of every top-level row, as shown text.
QList<QStringList> TUsageWindow::listTexts() const
{
    QList<QStringList> out;
    for (int r = 0; r < ListView1->topLevelItemCount(); ++r) {
        QStringList cells;
        const QTreeWidgetItem *item = ListView1->topLevelItem(r);
        for (int c = 0; c < ListView1->columnCount(); ++c)
            cells << item->text(c);
        out << cells;
    }
    return out;
}

void TUsageWindow::FormShow()
{
    // If reading the mask fails, the failure is shown and MoneyFormat keeps its old value; the
    // resets below still run.
    runGuarded(prompter(), [this] { MoneyFormat = m_context.moneyMask(); });
    CheckBox1->setChecked(false);
    dxTimeEdit1->setEnabled(false);
    dxTimeEdit2->setEnabled(false);
    // Called last, so it sees the time window off and both time boxes disabled.
    prepareOnShow();
}

void TUsageWindow::CheckBox1Click()
{
    const bool on = CheckBox1->isChecked();
    dxTimeEdit1->setEnabled(on);
    dxTimeEdit2->setEnabled(on);
    // Moves focus only when the box was just ticked on and m_focusTimeOnTick allows it.
    if (on && m_focusTimeOnTick) {
        dxTimeEdit1->setFocus();
        dxTimeEdit1->selectAll();
    }
}

// Dates are checked before times, and times only when the window is on; focus goes to the first
// box of the pair that failed.
bool TUsageWindow::periodIsComplete()
{
    if (DateEntry::isEmpty(dxDateEdit1) || DateEntry::isEmpty(dxDateEdit2)) {
        prompter().ask(UsageStatistics::noDateMessage());
        CommandGuard::focus(dxDateEdit1);
        return false;
    }
    if (CheckBox1->isChecked() && (!timeOf(dxTimeEdit1).isValid() || !timeOf(dxTimeEdit2).isValid())) {
        prompter().ask(UsageStatistics::noTimeMessage());
        CommandGuard::focus(dxTimeEdit1);
        return false;
    }
    return true;
}

QTreeWidgetItem *TUsageWindow::addRow(const QStringList &cells, int firstNumber)
{
    auto *item = new QTreeWidgetItem(ListView1, cells);
    // Cells from firstNumber onward are right-aligned; firstNumber 1 with four cells aligns
    // columns 1 to 3.
    for (int c = firstNumber; c < cells.size(); ++c)
        item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Returns true only when read and every addGroup finished, because shown is set after the loop;
// after a failure the second handler removes any rows already added.
bool TUsageWindow::runStatistic(const std::function<int()> &read, const std::function<void(int)> &addGroup)
{
    ListView1->clear();
    clearFigures();
    bool shown = false;
    const bool ok = runGuarded(
        prompter(),
        [&] {
            ProgressScope progress(windowTitle(), u"正在统计中，请稍候......"_s, 0, this);
            const int groups = read();
            // A read of zero groups still gets maximum 1, since a bar with minimum and maximum
            // both 0 shows a busy indicator.
            progress.window()->bar()->setMaximum(std::max(groups, 1));
            for (int g = 0; g < groups; ++g) {
                addGroup(g);
                progress.step();
            }
            shown = true;
        },
        [this] {
            ListView1->clear();
            clearFigures();
        });
    return ok && shown;
}

QString TUsageWindow::moneyMask() const
{
    return MoneyMask::of(MoneyFormat);
}

QString TUsageWindow::printDateLine() const
{
    return u"打印日期:"_s + m_context.services().clock.today().toString(u"yyyy-MM-dd"_s);
}

void TUsageWindow::BitBtn2Click()
{
    // Refuses before any statistic has produced figures.
    if (!hasFigures()) {
        prompter().ask(UsageStatistics::nothingToPrintMessage());
        return;
    }
    runGuarded(prompter(), [this] {
        ReportDocument doc = report();
        showReport(doc);
    });
}

void TUsageWindow::showReport(ReportDocument &doc)
{
    // A viewer set by tests takes the document in place of the preview.
    if (m_viewer)
        m_viewer(doc);
    else
        ReportPreview::show(this, doc, prompter());
}

void TUsageWindow::BitBtn3Click()
{
    // A list with a single row counts as nothing to export.
    if (ListView1->topLevelItemCount() < 2) {
        prompter().ask(UsageStatistics::nothingToExportMessage());
        return;
    }
    runGuarded(prompter(), [this] { m_context.ExportListViewToExcel(*ListView1, windowTitle()); });
}
