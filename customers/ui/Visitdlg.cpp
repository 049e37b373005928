/*
 * Builds the visit list window as a TListWindow configured for the 客户回访 table, with a row-count
 * footer and three commands of its own. Add opens an empty Tvisitadlg. Modify rereads the current
 * row and opens it for editing. Find opens Tvisitfdlg. The remaining commands (delete, navigation,
 * refresh, export, print, exit) come from the configuration alone.
 */
#include "Visitdlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "Visitadlg.h"
#include "Visitfdlg.h"
#include "Visits.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Command callbacks receive the base window, so this casts it back and calls the member. It does
// nothing when the window is some other kind.
void onVisits(TListWindow &w, void (Tvisitdlg::*slot)())
{
    if (auto *list = qobject_cast<Tvisitdlg *>(&w))
        (list->*slot)();
}

ListWindowConfig visitConfig()
{
    using K = GridColumn::Kind;
    using R = ListCommand::Role;
    ListWindowConfig c;
    c.objectName = u"visitdlg"_s;
    c.caption = u"客户回访纪录"_s;
    c.table = u"客户回访"_s;
    c.order = u"ID"_s;
    c.fullStatement = Visits::oldestFirst();
    c.openStatement = Visits::newestFirst();
    // Each entry gives field, heading, width and an optional kind. 回访日期 is shown as a date.
    c.columns = {{u"ID"_s, u"ID"_s, 60},
                 {u"客户名"_s, u"客户名"_s, 120},
                 {u"性别"_s, u"性别"_s, 50},
                 {u"回访日期"_s, u"回访日期"_s, 100, K::Date},
                 {u"回访时间"_s, u"回访时间"_s, 90},
                 {u"客户意见"_s, u"客户意见"_s, 400}};
    c.gridName = u"dxDBGrid1"_s;
    c.commands = {
        {R::Add, u"ToolButton1"_s, u"添加"_s, [](TListWindow &w) { onVisits(w, &Tvisitdlg::ToolButton1Click); }},
        {R::Modify, u"ToolButton2"_s, u"修改"_s, [](TListWindow &w) { onVisits(w, &Tvisitdlg::ToolButton2Click); }},
        {R::Delete, u"ToolButton3"_s, u"删除"_s},
        {R::First, u"ToolButton12"_s, u"第一条"_s, {}, true},
        {R::Prior, u"ToolButton14"_s, u"上一条"_s},
        {R::Next, u"ToolButton13"_s, u"下一条"_s},
        {R::Last, u"ToolButton15"_s, u"最后一条"_s},
        {R::Find, u"ToolButton5"_s, u"查找"_s, [](TListWindow &w) { onVisits(w, &Tvisitdlg::ToolButton5Click); }, true},
        {R::Refresh, u"ToolButton6"_s, u"全部"_s},
        {R::Excel, u"ToolButton8"_s, u"Excel"_s, {}, true},
        {R::Print, u"ToolButton9"_s, u"打印报表"_s},
        {R::Exit, u"ToolButton11"_s, u"退出"_s, {}, true},
    };
    // Deletes are keyed on ID, and the confirmation question defaults to No.
    c.keyColumns = {u"ID"_s};
    c.emptyDeleteMessage = Prompter::Message::info(u"数据为空，没有可以删除的数据！"_s);
    c.deleteQuestion = Prompter::Message{Prompter::Icon::Warning, u"警告"_s, u"您确信要删除此条记录吗？"_s,
                                         Prompter::Yes | Prompter::No, Prompter::No};
    c.afterDelete = ListWindowConfig::AfterDelete::Current;
    c.doubleClick = R::Modify;

    // The report heads 客户名 as 客户名称 instead of the grid's heading, and prints the time it was made.
    ReportForm r;
    r.title = u"客户回访明细"_s;
    r.columns = {{u"ID"_s, u"ID"_s},
                 {u"客户名"_s, u"客户名称"_s},
                 {u"性别"_s, u"性别"_s},
                 {u"回访日期"_s, u"回访日期"_s, K::Date},
                 {u"回访时间"_s, u"回访时间"_s},
                 {u"客户意见"_s, u"客户意见"_s, K::Text, QString(), 3}};
    r.pageFooter = u"第[PAGE#]页"_s;
    r.printTime = true;
    c.report = r;
    return c;
}

} // namespace

// The footer goes under the base layout, which must be a QVBoxLayout for this cast to hold. It
// follows every model reset, so a requery or a finder result both refresh the count.
Tvisitdlg::Tvisitdlg(AppContext &context, QWidget *parent) : TListWindow(context, visitConfig(), parent)
{
    Footer = new QLabel(this);
    Footer->setObjectName(u"Footer"_s);
    static_cast<QVBoxLayout *>(layout())->addWidget(Footer);
    connect(model(), &QAbstractItemModel::modelReset, this, &Tvisitdlg::updateFooter);
    updateFooter();
}

void Tvisitdlg::updateFooter()
{
    Footer->setText(u"纪录总数: "_s + QString::number(rowCount()));
}

// Runs the add form modally on the stack. The form requeries this list itself after each save.
void Tvisitdlg::ToolButton1Click()
{
    Tvisitadlg editor(*this);
    editor.ButtonFlag(false);
    editor.ResetSex();
    editor.startNew();
    editor.exec();
}

// Refuses on an empty grid, then rereads the current row from the database. A failed read returns
// quietly. An empty record means the row was deleted elsewhere, so the user is warned and the list
// requeried instead of editing a stale copy.
void Tvisitdlg::ToolButton2Click()
{
    if (rowCount() == 0) {
        prompter().information(u"提示"_s, u"数据为空，没有可以修改的数据！"_s);
        return;
    }
    const auto stored = runGuardedFor(prompter(), [&] { return storedCurrentRecord(); });
    if (!stored)
        return;
    if (stored->isEmpty()) {
        prompter().warning(u"警告"_s, u"该记录已被删除，无法修改！"_s);
        requery();
        return;
    }
    Tvisitadlg editor(*this);
    editor.load(*stored);
    editor.exec();
}

void Tvisitdlg::ToolButton5Click()
{
    Tvisitfdlg finder(*this);
    finder.exec();
}
