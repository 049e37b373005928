/*
 * Builds the set-meal list window on top of TListWindow. listConfig wires the toolbar roles to
 * this class's handlers and deletes through SetMealStore. The constructor moves the list grid into
 * a group above a read-only grid of the current set meal's members, with a row count in a status
 * bar. Each model reset refreshes the count and the members, and each change of current row
 * reloads the members. Add, modify and find open non-modal editors that delete themselves on
 * close. Excel export writes two workbooks, the list and then all members of the listed set meals.
 */
#include "SetDishdlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "DishEditdlg.h"
#include "DishFinddlg.h"
#include "DishInfordlg.h"
#include "Errors.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "SetMealStore.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using Role = ListCommand::Role;

// These are the heads of the member grid and of the second Excel workbook. memberRow fills its
// cells in this order.
const QStringList MemberHeads{u"套菜编号"_s, u"菜品编号"_s, u"菜品全名"_s, u"菜品简称"_s,
                              u"大类"_s,     u"小类"_s,     u"单位"_s};

// self is called only inside the lambdas, which run later. listConfig(this) runs while the
// TListWindow base is still being built.
ListWindowConfig listConfig(TSetDishdlg *self)
{
    ListWindowConfig c;
    c.objectName = u"SetDishdlg"_s;
    c.caption = u"套菜设置"_s;
    c.table = u"套菜"_s;
    c.order = u"编号"_s;
    c.fullStatement = TSetDishdlg::allStatement();
    c.gridName = u"DBGrid1"_s;
    c.columns = {{u"编号"_s, u"编号"_s, 70},
                 {u"套菜名称"_s, u"套菜名称"_s, 180},
                 {u"套菜简名"_s, u"套菜简名"_s, 100},
                 {u"单价"_s, u"单价"_s, 80, GridColumn::Kind::Money},
                 {u"成本单价"_s, u"成本单价"_s, 80, GridColumn::Kind::Money},
                 {u"备注"_s, u"备注"_s, 240}};
    // Delete has no handler of its own here; the deletion is done by the deleteRow hook below.
    c.commands = {
        {Role::Add, u"ToolButton1"_s, u"添加"_s, [self](TListWindow &) { self->ToolButton1Click(); }},
        {Role::Modify, u"ToolButton2"_s, u"修改"_s, [self](TListWindow &) { self->ToolButton2Click(); }},
        {Role::Delete, u"ToolButton3"_s, u"删除"_s},
        {Role::First, u"ToolButton12"_s, u"第一条"_s, {}, true},
        {Role::Prior, u"ToolButton14"_s, u"上一条"_s},
        {Role::Next, u"ToolButton13"_s, u"下一条"_s},
        {Role::Last, u"ToolButton15"_s, u"最后一条"_s},
        {Role::Find, u"ToolButton5"_s, u"查找"_s, [self](TListWindow &) { self->ToolButton5Click(); }, true},
        {Role::Refresh, u"ToolButton6"_s, u"全部"_s, [self](TListWindow &) { self->ToolButton6Click(); }},
        {Role::Excel, u"ToolButton8"_s, u"Excel导出"_s, [self](TListWindow &) { self->ToolButton8Click(); }, true},
        // Present on the toolbar, but the set meals have no report.
        {Role::Custom, u"ToolButton9"_s, u"打印报表"_s, [](TListWindow &) {}},
        {Role::Exit, u"ToolButton11"_s, u"退出"_s, {}, true},
    };
    c.navStateOnOpen = true;
    c.emptyDeleteMessage = SetMealStore::deleteEmptyMessage();
    c.keyColumns = {u"编号"_s};
    c.deleteQuestion = SetMealStore::deleteQuestion();
    // Removes by the row's 编号 through SetMealStore, using the window's connection and Bast1. It
    // never returns a refusal message.
    c.deleteRow = [self](Database &, const QSqlRecord &r) -> std::optional<Prompter::Message> {
        SetMealStore(self->db(), self->context().Bast1()).remove(r.value(u"编号"_s).toString());
        return std::nullopt;
    };
    c.doubleClick = Role::Modify;
    return c;
}

// Builds one member row of seven text cells; the model a row is appended to takes its items.
QList<QStandardItem *> memberRow(const SetMealStore::DishItem &d)
{
    QList<QStandardItem *> row;
    for (const QString &v :
         {d.setMealNumber, d.number, d.fullName, d.shortCode, d.bigCategory, d.smallCategory, d.unit})
        row << new QStandardItem(v);
    return row;
}

} // namespace

QString TSetDishdlg::allStatement()
{
    return u"select * from 套菜 order by 编号"_s;
}

TSetDishdlg::TSetDishdlg(AppContext &context, QWidget *parent) : TListWindow(context, listConfig(this), parent)
{
    // The list's grid goes into its group, the members' grid under it, the count at the foot.
    auto *outer = static_cast<QVBoxLayout *>(layout());
    // The cast assumes the base layout is a QVBoxLayout. The list grid is taken out of it and
    // placed in GroupBox1's layout.
    outer->removeWidget(grid());
    GroupBox1 = new QGroupBox(u"套菜库"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    auto *upper = new QVBoxLayout(GroupBox1);
    upper->addWidget(grid());

    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName(u"GroupBox2"_s);
    memberModel = new QStandardItemModel(0, int(MemberHeads.size()), this);
    memberModel->setHorizontalHeaderLabels(MemberHeads);
    DBGrid2 = new QTableView(this);
    DBGrid2->setObjectName(u"DBGrid2"_s);
    DBGrid2->setModel(memberModel);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid2->verticalHeader()->hide();
    DBGrid2->horizontalHeader()->setStretchLastSection(true);
    DBGrid2->setColumnWidth(2, 180);
    auto *lower = new QVBoxLayout(GroupBox2);
    lower->addWidget(DBGrid2);

    // Both groups get stretch 1, so they share the height equally.
    outer->addWidget(GroupBox1, 1);
    outer->addWidget(GroupBox2, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->addWidget(new QLabel(u"当前库中套菜总数："_s, StatusBar1));
    countLabel = new QLabel(StatusBar1);
    countLabel->setObjectName(u"countLabel"_s);
    StatusBar1->addWidget(countLabel, 1);
    outer->addWidget(StatusBar1);

    // Both slots are also called once directly below, so the count and the members match whatever
    // the list already holds.
    connect(model(), &QAbstractItemModel::modelReset, this, &TSetDishdlg::UpdateNavState);
    connect(model(), &QAbstractItemModel::modelReset, this, &TSetDishdlg::currentChanged);
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TSetDishdlg::currentChanged);
    UpdateNavState();
    currentChanged();
}

void TSetDishdlg::UpdateNavState()
{
    // The buttons follow the list through navStateOnOpen; the count is ours.
    countLabel->setText(QString::number(rowCount()) + u"条"_s);
}

void TSetDishdlg::currentChanged()
{
    // The members are cleared first, so a missing current record leaves the grid and the title
    // empty.
    memberModel->removeRows(0, memberModel->rowCount());
    const QSqlRecord r = currentRecord();
    GroupBox2->setTitle(r.isEmpty() ? QString() : r.value(u"套菜名称"_s).toString().trimmed());
    if (r.isEmpty())
        return;
    // If the guarded read fails, the members appended before the failure stay in the grid.
    runGuarded(prompter(), [&] {
        for (const SetMealStore::DishItem &d :
             SetMealStore(db(), context().Bast1()).members(r.value(u"编号"_s).toString()))
            memberModel->appendRow(memberRow(d));
    });
}

void TSetDishdlg::ToolButton1Click()
{
    auto *editor = new TDishInfordlg(context(), *this, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // The editor is built before the number is fetched. If the fetch fails, it is deleted without
    // being shown; otherwise it opens with NewCode in DBEdit1.
    if (!runGuarded(prompter(), [this] { NewCode = SetMealStore(db(), context().Bast1()).nextNumber(); })) {
        delete editor;
        return;
    }
    editor->DBEdit1->setText(NewCode);
    editor->show();
}

void TSetDishdlg::ToolButton2Click()
{
    if (rowCount() == 0)
        return; // nothing to change
    // The editor starts from the row as stored: the list may be older than another workstation's change.
    const auto stored = runGuardedFor(prompter(), [this] { return storedCurrentRecord(); });
    // An empty optional means the guarded read failed. An empty record means the row is gone from
    // the table, so the list is reloaded with its current statement and the user is told.
    if (!stored)
        return;
    const QSqlRecord &setMeal = *stored;
    if (setMeal.isEmpty()) {
        showRows(statement(), statementValues());
        prompter().ask(SetMealStore::goneModifyMessage());
        return;
    }
    auto *editor = new TDishEditdlg(context(), *this, setMeal, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->show();
    editor->DBEdit2->setFocus();
}

void TSetDishdlg::ToolButton5Click()
{
    auto *finder = new TDishFinddlg(context(), *this, this);
    finder->setAttribute(Qt::WA_DeleteOnClose);
    finder->show();
}

void TSetDishdlg::ToolButton6Click()
{
    // showRows returns the number of rows shown; zero rows bring up the no-set-meals message.
    const int n = showRows(allStatement(), {});
    if (n == 0)
        prompter().ask(SetMealStore::noSetMealsMessage());
}

void TSetDishdlg::ToolButton8Click()
{
    context().ExportDataSetToExcel(*model(), 0, -1, u"套菜"_s);
    // Then the members of the set meals listed, by set meal, whatever became of the first workbook.
    std::vector<SetMealStore::DishItem> all;
    // Members are read set meal by set meal in list order. A failure ends the export after the
    // first workbook.
    const bool read = runGuarded(prompter(), [&] {
        SetMealStore store(db(), context().Bast1());
        for (int row = 0; row < rowCount(); ++row) {
            const auto members = store.members(model()->value(row, u"编号"_s).toString());
            all.insert(all.end(), members.begin(), members.end());
        }
    });
    if (!read)
        return;
    // stable_sort groups the members by set-meal number and keeps each group in the order read.
    // For example, members read for 002 and then 001 come out with 001's first.
    std::stable_sort(all.begin(), all.end(),
                     [](const auto &a, const auto &b) { return a.setMealNumber < b.setMealNumber; });
    QStandardItemModel members(0, int(MemberHeads.size()));
    members.setHorizontalHeaderLabels(MemberHeads);
    for (const auto &d : all)
        members.appendRow(memberRow(d));
    context().ExportDataSetToExcel(members, 0, -1, u"套菜与菜品"_s);
}

// Numbers are trimmed on both sides, so padding in the stored value does not hide a match. When no
// row matches, the current row stays where it was.
void TSetDishdlg::moveToNumber(const QString &number)
{
    for (int row = 0; row < rowCount(); ++row) {
        if (model()->value(row, u"编号"_s).toString().trimmed() == number.trimmed()) {
            grid()->moveTo(row);
            return;
        }
    }
}
