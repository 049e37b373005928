/*
 * Lists points redemptions in a TListWindow configured by listConfig, with the clicked row's
 * member shown beside the grid and the row count and points total under it. Toolbar commands reach
 * this class's slots through onList. Deleting runs through the config's deleteRow callback, which
 * sets a flag shared with m_deleted, so ToolButton1Click can tell whether a row really went. Every
 * model reset recomputes the footer, and a grid click loads the member's details into the group
 * box.
 */
#include "C_mark_listdlg.h"

#include "AppContext.h"
#include "C_mark_fdlg.h"
#include "Changemarkdlg.h"
#include "CommandGuard.h"
#include "CustomerWidgets.h"
#include "Database.h"
#include "PointsRedemption.h"
#include "RecordGrid.h"
#include "RecordListModel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString NewestFirst = u"select * from 积分兑换 order by ID desc"_s;

// Commands receive the base window; the slot runs only when that window is a Tc_mark_listdlg,
// otherwise nothing happens.
void onList(TListWindow &w, void (Tc_mark_listdlg::*slot)())
{
    if (auto *list = qobject_cast<Tc_mark_listdlg *>(&w))
        (list->*slot)();
}

// The flag is captured by deleteRow and is the same object the window keeps in m_deleted, since
// the config is built before the window's members exist.
ListWindowConfig listConfig(const std::shared_ptr<bool> &deleted)
{
    using K = GridColumn::Kind;
    using R = ListCommand::Role;
    ListWindowConfig c;
    c.objectName = u"c_mark_listdlg"_s;
    c.caption = u"积分兑换记录"_s;
    c.table = u"积分兑换"_s;
    c.order = u"ID desc"_s;
    c.fullStatement = NewestFirst;
    c.columns = {{u"兑换日期"_s, u"兑换日期"_s, 100, K::Date}, {u"会员编号"_s, u"会员编号"_s, 90},
                 {u"会员姓名"_s, u"会员姓名"_s, 100},          {u"会员类型"_s, u"会员类型"_s, 90},
                 {u"使用积分"_s, u"使用积分"_s, 80},           {u"兑换说明"_s, u"兑换说明"_s, 320}};
    c.commands = {
        {R::Custom, u"ToolButton2"_s, u"积分兑换"_s,
         [](TListWindow &w) { onList(w, &Tc_mark_listdlg::ToolButton2Click); }},
        {R::Find, u"ToolButton5"_s, u"查找"_s, [](TListWindow &w) { onList(w, &Tc_mark_listdlg::ToolButton5Click); }},
        {R::Refresh, u"ToolButton6"_s, u"刷新"_s},
        {R::Delete, u"ToolButton1"_s, u"删除"_s, [](TListWindow &w) { onList(w, &Tc_mark_listdlg::ToolButton1Click); }},
        {R::First, u"ToolButton7"_s, u"第一条"_s, {}, true},
        {R::Prior, u"ToolButton8"_s, u"上一条"_s},
        {R::Next, u"ToolButton9"_s, u"下一条"_s},
        {R::Last, u"ToolButton10"_s, u"最后一条"_s},
        {R::Exit, u"ToolButton11"_s, u"退出"_s, {}, true},
    };
    c.navStateOnOpen = true;
    c.keyColumns = {u"ID"_s};
    c.emptyDeleteMessage = Prompter::Message::warning(u"数据为空，没有可以删除的对象！"_s);
    c.deleteQuestion = Prompter::Message::question(u"您确认要删除此记录？"_s);
    // The points go back to nobody: deleting a redemption removes only its row.
    c.deleteRow = [deleted](Database &d, const QSqlRecord &row) -> std::optional<Prompter::Message> {
        // Needs the ID column in the row, which keyColumns names as the key.
        PointsRedemption::remove(d, row.value(u"ID"_s).toLongLong());
        *deleted = true;
        return std::nullopt;
    };
    return c;
}

} // namespace

// Creates the flag first, so one pointer reaches both listConfig and m_deleted.
Tc_mark_listdlg::Tc_mark_listdlg(AppContext &context, QWidget *parent)
    : Tc_mark_listdlg(context, parent, std::make_shared<bool>(false))
{
}

Tc_mark_listdlg::Tc_mark_listdlg(AppContext &context, QWidget *parent, std::shared_ptr<bool> deleted)
    : TListWindow(context, listConfig(deleted), parent), m_deleted(std::move(deleted))
{

    CustomerWidgets::customerInfoBox(this, GroupBox1, Label2, Label4, Label6, Label8, Label10);
    Footer = new QLabel(this);
    Footer->setObjectName(u"Footer"_s);
    // The grid shares its row with the member beside it and the totals under it.
    CustomerWidgets::besideGrid(*this, grid(), Footer, GroupBox1);

    connect(model(), &QAbstractItemModel::modelReset, this, &Tc_mark_listdlg::updateFooter);
    connect(grid(), &QAbstractItemView::clicked, this, &Tc_mark_listdlg::dxDBGrid1Click);
    // Fills the footer once at the start, without waiting for the next model reset.
    updateFooter();
}

void Tc_mark_listdlg::updateFooter()
{
    // Summed as qint64; for example, rows of 100 and 250 points give 数量总计：2条 and 积分总计：350.
    qint64 points = 0;
    for (int r = 0; r < rowCount(); ++r)
        points += model()->value(r, u"使用积分"_s).toLongLong();
    Footer->setText(u"数量总计："_s + QString::number(rowCount()) + u"条        积分总计："_s
                    + QString::number(points));
}

void Tc_mark_listdlg::ToolButton1Click()
{
    *m_deleted = false;
    deleteCurrent();
    // After a delete the list shows the redemptions oldest first.
    if (*m_deleted)
        showRows(u"select * from 积分兑换 order by ID"_s, {});
}

void Tc_mark_listdlg::ToolButton2Click()
{
    Tchangemarkdlg redemption(context(), this);
    redemption.exec();
}

void Tc_mark_listdlg::ToolButton5Click()
{
    Tc_mark_fdlg finder(*this);
    finder.exec();
}

void Tc_mark_listdlg::dxDBGrid1Click()
{
    // The member number is read before the guarded call; errors from the look-up go to runGuarded
    // with the window's prompter.
    const QString number = currentValue(u"会员编号"_s).toString();
    runGuarded(prompter(), [&] {
        CustomerWidgets::showCustomer(db(), number, {GroupBox1, Label2, Label4, Label6, Label8, Label10});
    });
}
