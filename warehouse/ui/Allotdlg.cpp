/*
 * Builds the transfer log window from one static configuration: grid columns over 调拨表, the 调拨 and
 * search commands, delete handling, the money total and the printed report. The constructor passes
 * that configuration to MoveLogWindow. 调拨 opens the transfer dialog, whose completion callback
 * requeries the log so the new transfer row appears.
 */
#include "Allotdlg.h"

#include "Allotadlg.h"
#include "Allotfdlg.h"
#include "AppContext.h"
#include "DisplayFormat.h"
#include "StockMoves.h"

using namespace Qt::StringLiterals;

ListWindowConfig Tallotdlg::logConfig()
{
    using K = GridColumn::Kind;
    ListWindowConfig c;
    c.objectName = u"allotdlg"_s;
    c.caption = u"存货调拨明细"_s;
    c.table = u"调拨表"_s;
    c.order = u"ID"_s;
    c.fullStatement = u"select * from 调拨表 order by ID"_s;
    c.columns = {{u"ID"_s, u"ID"_s, 60},
                 {u"货名"_s, u"货名"_s, 140},
                 {u"货品类型"_s, u"货品类型"_s, 90},
                 {u"存货单位"_s, u"调拨单位"_s, 70},
                 {u"存货数量"_s, u"调拨数量"_s, 80, K::Number},
                 {u"进货单价"_s, u"进货单价"_s, 80, K::Money, u"0.00"_s},
                 {u"总价值"_s, u"总价值"_s, 100, K::Money, u"0.00"_s},
                 {u"入库时间"_s, u"调拨时间"_s, 100, K::Date},
                 {u"存货库房"_s, u"存货库房"_s, 90},
                 {u"调入库房"_s, u"调入库房"_s, 90}};
    // The first callback reaches ToolButton13Click only when the window really is a Tallotdlg; on
    // any other window the command does nothing. The second opens the search modally over the same
    // window.
    c.commands = MoveLogWindow::commands(
        u"调拨"_s,
        [](TListWindow &w) {
            if (auto *log = qobject_cast<Tallotdlg *>(&w))
                log->ToolButton13Click();
        },
        [](TListWindow &w) {
            Tallotfdlg finder(w);
            finder.exec();
        });
    c.moveRule = ListWindowConfig::MoveRule::EndButtons;
    c.moneyTotal = ListWindowConfig::MoneyTotal{u"总价值"_s, u"合计金额:0.0元"_s};
    c.keyColumns = {u"ID"_s};
    c.emptyDeleteMessage = Prompter::Message::info(u"数据为空，没有可以删除的数据！"_s);
    c.deleteQuestion = Prompter::Message::question(u"您确信要删除此条记录吗？"_s);
    // Stock stays as it is; a row another workstation deleted first just leaves the reloaded list.
    c.deleteRow = [](Database &db, const QSqlRecord &row) -> std::optional<Prompter::Message> {
        // The ID is read as a 64-bit integer; returning nullopt means no message follows the
        // removal.
        StockMoves(db).removeTransferLog(row.value(u"ID"_s).toLongLong());
        return std::nullopt;
    };

    // Makes one formatter per field: yuan(u"总价值") returns a function that formats that record's
    // 总价值 through DisplayFormat::yuan.
    const auto yuan = [](const QString &field) {
        return [field](const QSqlRecord &row) { return DisplayFormat::yuan(row.value(field)); };
    };
    ReportForm r;
    r.title = u"货品调拨明细"_s;
    r.columns = {{u"ID"_s, u"ID"_s},
                 {u"货名"_s, u"货名"_s, K::Text, QString(), 2},
                 {u"货品类型"_s, u"货品类型"_s},
                 {u"存货数量"_s, u"调拨数量"_s, K::Number},
                 {u"存货单位"_s, u"调拨单位"_s},
                 {u"进货单价"_s, u"货品单价"_s, K::Text, QString(), 1, yuan(u"进货单价"_s)},
                 {u"总价值"_s, u"总价值"_s, K::Text, QString(), 1, yuan(u"总价值"_s)},
                 {u"入库时间"_s, u"调拨时间"_s, K::Date},
                 {u"存货库房"_s, u"存货库房"_s},
                 {u"调入库房"_s, u"调入库房"_s}};
    r.pageFooter = u"第[PAGE#]页"_s;
    r.printTime = true;
    c.report = r;
    return c;
}

Tallotdlg::Tallotdlg(AppContext &context, QWidget *parent)
    : MoveLogWindow(context, logConfig(), u"纪录总数: 0条"_s, parent)
{
}

void Tallotdlg::ToolButton13Click()
{
    Tallotadlg dialog(context().services(), this);
    // Requeries the log after each completed move, so the new row is listed when the dialog
    // closes.
    dialog.setOnMoved([this] { requery(); });
    dialog.exec();
}
