/*
 * The attendance list window. It is a TListWindow built from worklistConfig over 考勤表, and below
 * its grid sits a second grid that shows per-employee counts kept in m_counts. ToolButton2Click
 * builds those counts from the listed rows through AttendanceRecords::count and records the period
 * they cover. Every action that changes the listed rows empties the counts: refresh, a search
 * through closeRows, a deletion that removes the row, and a new leave. The 打印 drop-down prints
 * either the listed rows or the counts under their period. The configuration's command lambdas
 * reach this class's slots through onWorklist.
 */
#include "Worklistdlg.h"

#include "AppContext.h"
#include "CommandBar.h"
#include "CommandGuard.h"
#include "Leavedlg.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "Worklistfinddlg.h"

#include <QAction>
#include <QHeaderView>
#include <QLayout>
#include <QMenu>
#include <QSet>
#include <QSqlField>
#include <QStandardItemModel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

using K = GridColumn::Kind;

// The commands are built in worklistConfig before the window exists. This casts the window back to
// Tworklistdlg and calls the member slot; any other kind of window is ignored.
void onWorklist(TListWindow &w, void (Tworklistdlg::*slot)())
{
    if (auto *list = qobject_cast<Tworklistdlg *>(&w))
        (list->*slot)();
}

// The counts' columns: field, caption (the same) and width.
const std::pair<QString, int> CountColumns[]
    = {{u"员工编号"_s, 90}, {u"姓名"_s, 100},    {u"正常当班"_s, 80}, {u"迟到次数"_s, 80},
       {u"早退次数"_s, 80}, {u"旷工次数"_s, 80}, {u"请假次数"_s, 80}};

// Maps a column index of CountColumns to a Count field: 2 → onTime, 3 → late, 4 → leftEarly, 5 →
// absent, 6 → leave. Columns 0 and 1 (number and name) and any other index give 0, since callers
// fill those two separately. Reordering CountColumns means changing this switch.
int valueOf(const AttendanceRecords::Count &c, int column)
{
    switch (column) {
    case 2:
        return c.onTime;
    case 3:
        return c.late;
    case 4:
        return c.leftEarly;
    case 5:
        return c.absent;
    case 6:
        return c.leave;
    default:
        return 0;
    }
}

ListWindowConfig worklistConfig()
{
    using R = ListCommand::Role;
    ListWindowConfig c;
    c.objectName = u"worklistdlg"_s;
    c.caption = u"考勤管理"_s;
    c.table = AttendanceRecords::Table;
    c.order = AttendanceRecords::listOrder();
    c.fullStatement = AttendanceRecords::listStatement();
    c.columns = {{u"当班日期"_s, u"当班日期"_s, 100, K::Date},
                 {u"员工编号"_s, u"员工编号"_s, 80},
                 {u"姓名"_s, u"姓名"_s, 90},
                 {u"性别"_s, u"性别"_s, 50},
                 {u"上班时间"_s, u"上班时间"_s, 80},
                 {u"下班时间"_s, u"下班时间"_s, 80},
                 {u"正常"_s, u"正常"_s, 50, K::Check},
                 {u"迟到"_s, u"迟到"_s, 50, K::Check},
                 {u"早退"_s, u"早退"_s, 50, K::Check},
                 {u"旷工"_s, u"旷工"_s, 50, K::Check},
                 {u"请假"_s, u"请假"_s, 50, K::Check},
                 {u"班次"_s, u"班次"_s, 90}};
    c.commands = {
        {R::Custom, u"ToolButton2"_s, u"考勤统计"_s,
         [](TListWindow &w) { onWorklist(w, &Tworklistdlg::ToolButton2Click); }},
        {R::Custom, u"ToolButton3"_s, u"请假"_s,
         [](TListWindow &w) { onWorklist(w, &Tworklistdlg::ToolButton3Click); }},
        {R::Delete, u"ToolButton1"_s, u"删除"_s,
         [](TListWindow &w) { onWorklist(w, &Tworklistdlg::ToolButton1Click); }},
        {R::Find, u"ToolButton5"_s, u"查找"_s, [](TListWindow &w) { onWorklist(w, &Tworklistdlg::ToolButton5Click); },
         true},
        {R::Refresh, u"ToolButton6"_s, u"全部"_s,
         [](TListWindow &w) { onWorklist(w, &Tworklistdlg::ToolButton6Click); }},
        {R::Excel, u"ToolButton8"_s, u"Excel"_s, {}, true},
        // Its drop-down holds the two reports.
        {R::Custom, u"ToolButton9"_s, u"打印"_s, [](TListWindow &) {}},
        {R::Exit, u"ToolButton11"_s, u"退出"_s, {}, true},
    };
    c.keyColumns = {u"ID"_s};
    c.emptyDeleteMessage = AttendanceRecords::emptyDeleteMessage();
    c.deleteQuestion = AttendanceRecords::deleteQuestion();
    // Deletes by the row's ID as a long long. If remove reports false, goneMessage is returned
    // instead of success.
    c.deleteRow = [](Database &db, const QSqlRecord &row) -> std::optional<Prompter::Message> {
        if (AttendanceRecords(db).remove(row.value(u"ID"_s).toLongLong()))
            return std::nullopt;
        return AttendanceRecords::goneMessage();
    };
    c.afterDelete = ListWindowConfig::AfterDelete::Current;
    c.readSnapshot = true;
    c.maximised = true;
    return c;
}

// Today's date from the clock service, formatted yyyy-MM-dd, heads both reports.
QString printDate(AppContext &context)
{
    return u"打印日期："_s + context.services().clock.today().toString(u"yyyy-MM-dd"_s);
}

} // namespace

Tworklistdlg::Tworklistdlg(AppContext &context, QWidget *parent) : TListWindow(context, worklistConfig(), parent)
{
    command(u"ToolButton2"_s)->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    command(u"ToolButton3"_s)->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    // The print command's own handler does nothing: InstantPopup makes a click open PopupMenu1,
    // and its two actions do the work.
    QToolButton *print = command(u"ToolButton9"_s);
    print->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    PopupMenu1 = new QMenu(print);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    N1 = PopupMenu1->addAction(u"考勤明细"_s);
    N1->setObjectName(u"N1"_s);
    N2 = PopupMenu1->addAction(u"考勤统计"_s);
    N2->setObjectName(u"N2"_s);
    print->setMenu(PopupMenu1);
    print->setPopupMode(QToolButton::InstantPopup);
    connect(N1, &QAction::triggered, this, &Tworklistdlg::N1Click);
    connect(N2, &QAction::triggered, this, &Tworklistdlg::N2Click);

    // Starts with no rows and one column per CountColumns entry, captioned with the field name.
    ADOQuery2 = new QStandardItemModel(0, int(std::size(CountColumns)), this);
    for (int i = 0; i < int(std::size(CountColumns)); ++i)
        ADOQuery2->setHeaderData(i, Qt::Horizontal, CountColumns[i].first);
    dxDBGrid2 = new RecordGrid(u"dxDBGrid2"_s, this);
    dxDBGrid2->setRecordModel(nullptr, ADOQuery2);
    for (int i = 0; i < int(std::size(CountColumns)); ++i)
        dxDBGrid2->setColumnWidth(i, CountColumns[i].second);
    // Half of the height below the toolbar each; the window's width less 20 pixels.
    layout()->addWidget(dxDBGrid2);
    // Equal stretch factors split the height evenly between the list grid and the counts grid, but
    // only when the base layout is a QBoxLayout.
    if (auto *box = qobject_cast<QBoxLayout *>(layout())) {
        box->setStretchFactor(grid(), 1);
        box->setStretchFactor(dxDBGrid2, 1);
    }
    const QMargins m = layout()->contentsMargins();
    layout()->setContentsMargins(10, m.top(), 10, m.bottom());
}

Tworklistdlg::~Tworklistdlg() = default;

// PeriodStart and PeriodEnd are left as they were. N2Click refuses whenever m_counts is empty, so
// a stale period is never printed.
void Tworklistdlg::clearCounts()
{
    m_counts.clear();
    showCounts();
}

void Tworklistdlg::showCounts()
{
    // The model is rebuilt from scratch: every row is removed, then one row is appended per count.
    // Counts are right-aligned text and no cell is editable.
    ADOQuery2->removeRows(0, ADOQuery2->rowCount());
    for (const AttendanceRecords::Count &c : m_counts) {
        QList<QStandardItem *> items;
        items << new QStandardItem(c.number) << new QStandardItem(c.name);
        for (int column = 2; column < int(std::size(CountColumns)); ++column) {
            auto *item = new QStandardItem(QString::number(valueOf(c, column)));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            items << item;
        }
        for (QStandardItem *item : items)
            item->setEditable(false);
        ADOQuery2->appendRow(items);
    }
    dxDBGrid2->moveTo(0);
}

void Tworklistdlg::closeRows()
{
    // The base class closes the rows, and the counts go with them.
    TListWindow::closeRows();
    clearCounts();
}

void Tworklistdlg::ToolButton2Click()
{
    // With no listed rows there is nothing to count, and the counts already shown are kept.
    if (rowCount() == 0)
        return;
    // The count needs each employee's first listed row and the period's two ends: a year's list holds
    // tens of thousands of rows, so only the number is read of the others.
    std::vector<AttendanceRecords::Listed> listed;
    QSet<QString> seen;
    const int number = model()->fieldIndex(u"员工编号"_s), name = model()->fieldIndex(u"姓名"_s),
              day = model()->fieldIndex(u"当班日期"_s);
    const auto listedAt = [&](int r) {
        return AttendanceRecords::Listed{model()->value(r, number).toString(), model()->value(r, name).toString(),
                                         model()->value(r, day).toDate()};
    };
    // Keeps each employee number's first row. For example, rows A/day1, B/day1, A/day2, B/day3
    // give A/day1 and B/day1. The last row, B/day3, is then appended below, so PeriodStart is day1
    // and PeriodEnd is day3.
    for (int r = 0; r < rowCount(); ++r) {
        const QString n = model()->value(r, number).toString();
        if (seen.contains(n))
            continue;
        seen.insert(n);
        listed.push_back(listedAt(r));
    }
    // The last row is appended even if its employee is already listed. With a single row, front
    // and back are the same entry.
    if (rowCount() > 1)
        listed.push_back(listedAt(rowCount() - 1));
    // The period runs from the first row's day to the last row's day in list order, not from the
    // smallest day to the largest.
    PeriodStart = listed.front().day;
    PeriodEnd = listed.back().day;
    // A count that failed shows the failure and no figures at all.
    clearCounts();
    const auto counted = runGuardedFor(prompter(), [&] { return AttendanceRecords(db()).count(listed); });
    if (!counted)
        return;
    m_counts = counted->rows;
    showCounts();
}

void Tworklistdlg::ToolButton3Click()
{
    Tleavedlg leave(*this);
    leave.exec();
}

void Tworklistdlg::ToolButton1Click()
{
    // The ID is read before deleteCurrent, which can change the current row. With no current row,
    // the ID is invalid and the counts are left alone.
    const QVariant id = currentValue(u"ID"_s);
    deleteCurrent();
    if (!id.isValid())
        return;
    // The row went (here or on another workstation): the counts no longer match the list.
    const int column = model()->fieldIndex(u"ID"_s);
    // If the ID is still listed, the row was not removed (declined or failed), so the counts still
    // hold.
    for (int r = 0; r < rowCount(); ++r)
        if (model()->value(r, column) == id)
            return;
    clearCounts();
}

void Tworklistdlg::ToolButton5Click()
{
    Tworklistfinddlg finder(*this);
    finder.exec();
}

void Tworklistdlg::ToolButton6Click()
{
    // Refresh re-reads every row, so counts taken over the old list are dropped.
    refresh();
    clearCounts();
}

ReportDocument Tworklistdlg::detailReport()
{
    ReportForm r;
    r.title = u"考勤明细"_s;
    r.headerLines = {printDate(context())};
    // The detail report has the list's columns with the employee fields first. 当班日期 prints as a
    // date and the five status flags as checks.
    r.columns = {{u"员工编号"_s, u"员工编号"_s},   {u"姓名"_s, u"姓名"_s},
                 {u"性别"_s, u"性别"_s},           {u"当班日期"_s, u"当班日期"_s, K::Date, QString(), 2},
                 {u"上班时间"_s, u"上班时间"_s},   {u"下班时间"_s, u"下班时间"_s},
                 {u"正常"_s, u"正常"_s, K::Check}, {u"迟到"_s, u"迟到"_s, K::Check},
                 {u"早退"_s, u"早退"_s, K::Check}, {u"旷工"_s, u"旷工"_s, K::Check},
                 {u"请假"_s, u"请假"_s, K::Check}, {u"班次"_s, u"班次"_s}};
    r.pageFooter = u"第[PAGE#]页"_s;
    r.landscape = true;
    // The report's rows are the model's records as currently listed, stamped with the clock's
    // current time.
    return ReportDocument(r, ReportDocument::recordsOf(*model()), context().services().clock.now());
}

ReportDocument Tworklistdlg::countReport()
{
    ReportForm r;
    // The title joins PeriodStart and PeriodEnd (yyyy-MM-dd) with 至, followed by 考勤统计.
    r.title = PeriodStart.toString(u"yyyy-MM-dd"_s) + u"至"_s + PeriodEnd.toString(u"yyyy-MM-dd"_s) + u"考勤统计"_s;
    r.headerLines = {printDate(context())};
    // Number and name print as text and the five counts as numbers. The grid widths do not apply
    // to the report.
    for (const auto &[field, width] : CountColumns) {
        Q_UNUSED(width);
        r.columns.push_back({field, field, field == u"员工编号"_s || field == u"姓名"_s ? K::Text : K::Number});
    }
    r.pageFooter = u"第[PAGE#]页"_s;
    std::vector<QSqlRecord> rows;
    rows.reserve(m_counts.size());
    for (const AttendanceRecords::Count &c : m_counts) {
        QSqlRecord rec;
        // Each count becomes a record with the same field names as the grid columns: the first two
        // fields are strings, the rest are ints taken through valueOf.
        for (int column = 0; column < int(std::size(CountColumns)); ++column) {
            QSqlField f(CountColumns[column].first,
                        column < 2 ? QMetaType(QMetaType::QString) : QMetaType(QMetaType::Int));
            f.setValue(column == 0       ? QVariant(c.number)
                           : column == 1 ? QVariant(c.name)
                                         : QVariant(valueOf(c, column)));
            rec.append(f);
        }
        rows.push_back(rec);
    }
    return ReportDocument(r, std::move(rows), context().services().clock.now());
}

void Tworklistdlg::N1Click()
{
    // Printing an empty list only shows emptyPrintMessage.
    if (rowCount() == 0) {
        prompter().ask(AttendanceRecords::emptyPrintMessage());
        return;
    }
    runGuarded(prompter(), [&] {
        ReportDocument doc = detailReport();
        showReport(doc);
    });
}

void Tworklistdlg::N2Click()
{
    // The report prints the counts shown, under the period they were counted for; with none shown
    // (none yet, or emptied since) there is nothing to print.
    if (rowCount() == 0 || m_counts.empty()) {
        prompter().ask(AttendanceRecords::emptyPrintMessage());
        return;
    }
    runGuarded(prompter(), [&] {
        ReportDocument doc = countReport();
        showReport(doc);
    });
}
