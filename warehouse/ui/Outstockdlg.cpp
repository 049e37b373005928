/*
 * Issue log over 出库表. Its configuration combines the grid columns, the log toolbar from
 * MoveLogWindow::commands, a money total on 总价值, a confirmation and delete rule, and a printed
 * report. "出货" opens Toutstockadlg, and each successful issue requeries this log.
 */
#include "Outstockdlg.h"

#include "AppContext.h"
#include "DisplayFormat.h"
#include "Outstockadlg.h"
#include "Outstockfdlg.h"
#include "StockMoves.h"

using namespace Qt::StringLiterals;

ListWindowConfig Toutstockdlg::logConfig()
{
    using K = GridColumn::Kind;
    ListWindowConfig c;
    c.objectName = u"outstockdlg"_s;
    c.caption = u"货品出库"_s;
    c.table = u"出库表"_s;
    c.order = u"ID"_s;
    c.fullStatement = u"select * from 出库表 order by ID"_s;
    c.columns = {{u"ID"_s, u"ID"_s, 60},
                 {u"货品名称"_s, u"货品名称"_s, 140},
                 {u"货品类型"_s, u"货品类型"_s, 90},
                 {u"出货单位"_s, u"出货单位"_s, 70},
                 {u"出货数量"_s, u"出货数量"_s, 80, K::Number},
                 {u"出货时间"_s, u"出货时间"_s, 100, K::Date},
                 {u"经手人"_s, u"经手人"_s, 80},
                 {u"出货库房"_s, u"出货库房"_s, 90},
                 {u"进货单价"_s, u"进货单价"_s, 80, K::Money, u"0.00"_s},
                 {u"总价值"_s, u"总价值"_s, 100, K::Money, u"0.00"_s}};
    // The add handler casts the window back to Toutstockdlg and does nothing for any other window.
    // The find handler opens Toutstockfdlg on whichever log window it receives.
    c.commands = MoveLogWindow::commands(
        u"出货"_s,
        [](TListWindow &w) {
            if (auto *log = qobject_cast<Toutstockdlg *>(&w))
                log->ToolButton13Click();
        },
        [](TListWindow &w) {
            Toutstockfdlg finder(w);
            finder.exec();
        });
    c.moveRule = ListWindowConfig::MoveRule::EndButtons;
    // Money total of the 总价值 column, shown with the given format.
    c.moneyTotal = ListWindowConfig::MoneyTotal{u"总价值"_s, u"价值总额:0.00元"_s};
    c.keyColumns = {u"ID"_s};
    c.emptyDeleteMessage = Prompter::Message::info(u"数据为空，没有可以删除的数据！"_s);
    c.deleteQuestion = Prompter::Message{Prompter::Icon::Warning, u"警告"_s, u"您确信要删除此条信息吗？"_s,
                                         Prompter::Yes | Prompter::No, Prompter::No};
    // Stock stays as it is; a row another workstation deleted first just leaves the reloaded list.
    c.deleteRow = [](Database &db, const QSqlRecord &row) -> std::optional<Prompter::Message> {
        // The return value of removeIssueLog is not checked, so a missing row is not reported as
        // an error.
        StockMoves(db).removeIssueLog(row.value(u"ID"_s).toLongLong());
        return std::nullopt;
    };

    // Builds one formatter per report column. Each formatter captures its field name by value, so
    // each column formats its own field as yuan.
    const auto yuan = [](const QString &field) {
        return [field](const QSqlRecord &row) { return DisplayFormat::yuan(row.value(field)); };
    };
    ReportForm r;
    r.title = u"库房出货明细"_s;
    r.columns = {{u"ID"_s, u"ID"_s},
                 {u"货品名称"_s, u"货品名称"_s, K::Text, QString(), 2},
                 {u"货品类型"_s, u"货品类型"_s},
                 {u"出货时间"_s, u"出货时间"_s, K::Date},
                 {u"出货数量"_s, u"出货数量"_s, K::Number},
                 {u"进货单价"_s, u"进货单价"_s, K::Text, QString(), 1, yuan(u"进货单价"_s)},
                 {u"总价值"_s, u"总价值"_s, K::Text, QString(), 1, yuan(u"总价值"_s)},
                 {u"经手人"_s, u"经手人"_s},
                 {u"出货库房"_s, u"出货库房"_s},
                 {u"出货单位"_s, u"出货单位"_s}};
    r.pageFooter = u"第[PAGE#]页"_s;
    r.printTime = true;
    c.report = r;
    return c;
}

// The count footer's format for this log.
Toutstockdlg::Toutstockdlg(AppContext &context, QWidget *parent)
    : MoveLogWindow(context, logConfig(), u"总记录数:0条"_s, parent)
{
}

void Toutstockdlg::ToolButton13Click()
{
    Toutstockadlg dialog(context().services(), this);
    // Requeries after each successful issue, so new log rows appear even while the dialog stays
    // open for more issues.
    dialog.setOnMoved([this] { requery(); });
    dialog.exec();
}
