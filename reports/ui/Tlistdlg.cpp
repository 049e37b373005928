/*
 * Configures the returned-dish list for TListWindow. Source, order, grid columns, commands, find
 * dialog, deletion and report are all set in listConfig, and the constructor only passes the
 * result on. A row is deleted by its id, the key column, and the whole list is reloaded
 * afterwards.
 */
#include "Tlistdlg.h"

#include "ReturnedDishes.h"
#include "Tlistfdlg.h"

using namespace Qt::StringLiterals;

ListWindowConfig Ttlistdlg::listConfig()
{
    using K = GridColumn::Kind;
    using R = ListCommand::Role;
    ListWindowConfig c;
    c.objectName = u"tlistdlg"_s;
    c.caption = u"退菜记录"_s;
    c.table = ReturnedDishes::rowsSource();
    // Newest bill first by number, descending; rows of one bill follow in id order.
    c.order = u"所属单号 desc, id"_s;
    c.fullStatement = ReturnedDishes::listStatement();
    c.columns = {{u"所属单号"_s, u"所属单号"_s, 130},
                 {u"菜品名称"_s, u"菜品名称"_s, 160},
                 {u"退菜数量"_s, u"退菜数量"_s, 80, K::Number},
                 {u"退菜时间"_s, u"退菜时间"_s, 160},
                 {u"退菜原因"_s, u"退菜原因"_s, 200}};
    c.commands = {{R::Find, u"ToolButton1"_s, u"查询"_s},
                  {R::Refresh, u"ToolButton2"_s, u"显示全部"_s},
                  {R::Delete, u"ToolButton8"_s, u"删除"_s, {}, true},
                  {R::Excel, u"ToolButton4"_s, u"Excel导出"_s, {}, true},
                  {R::Print, u"ToolButton5"_s, u"打印报表"_s},
                  {R::Exit, u"ToolButton7"_s, u"退出"_s, {}, true}};
    // The finder is modal and opens only when the window is a Ttlistdlg, because Ttlistfdlg is
    // built from one.
    c.findCommand = [](TListWindow &w) {
        if (auto *list = qobject_cast<Ttlistdlg *>(&w)) {
            Ttlistfdlg finder(*list);
            finder.exec();
        }
    };
    c.keyColumns = {u"id"_s};
    c.emptyDeleteMessage = ReturnedDishes::emptyDeleteMessage();
    c.deleteQuestion = ReturnedDishes::deleteQuestion();
    c.deleteRow = [](Database &db, const QSqlRecord &row) -> std::optional<Prompter::Message> {
        // A row another workstation deleted first is gone all the same: the reload shows it.
        ReturnedDishes::remove(db, row.value(u"id"_s).toLongLong());
        // Returning no message lets the deletion count as done.
        return std::nullopt;
    };
    // The whole list is read again after each deletion.
    c.afterDelete = ListWindowConfig::AfterDelete::Full;
    c.report.title = u"退菜统计"_s;
    // The report puts the return time first and prints 退菜数量 under the heading 数量.
    c.report.columns = {{u"退菜时间"_s, u"退菜时间"_s, K::Text, QString(), 2},
                        {u"所属单号"_s, u"所属单号"_s, K::Text, QString(), 2},
                        {u"菜品名称"_s, u"菜品名称"_s, K::Text, QString(), 2},
                        {u"退菜数量"_s, u"数量"_s, K::Number},
                        {u"退菜原因"_s, u"退菜原因"_s, K::Text, QString(), 2}};
    c.report.printTime = true;
    c.exportName = u"退菜记录"_s;
    c.readSnapshot = true;
    c.maximised = true;
    return c;
}

Ttlistdlg::Ttlistdlg(AppContext &context, QWidget *parent) : TListWindow(context, listConfig(), parent) { }
