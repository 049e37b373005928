/*
 * Configures the generic list window as the stock book over 库存表, with columns, footers, a paged
 * money total, deletion through StockCorrection and a printed report. The modify and find commands
 * are routed to this class's slots. The correction right is read each time the book shows. Modify
 * re-reads the row before opening the editor and requeries when the editor reports a save.
 */
#include "Stocknumdlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "DisplayFormat.h"
#include "Placement.h"
#include "RecordListModel.h"
#include "StockCorrection.h"
#include "StockLedger.h"
#include "Stockeditdlg.h"
#include "Stocknumfdlg.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A command gets the bare list window; the slot runs only when that window is a Tstocknumdlg, and
// otherwise nothing happens.
void onBook(TListWindow &w, void (Tstocknumdlg::*slot)())
{
    if (auto *book = qobject_cast<Tstocknumdlg *>(&w))
        (book->*slot)();
}

ListWindowConfig bookConfig(AppContext &context)
{
    using K = GridColumn::Kind;
    using R = ListCommand::Role;
    ListWindowConfig c;
    c.objectName = u"stocknumdlg"_s;
    c.caption = u"库存明细"_s;
    c.table = u"库存表"_s;
    c.order = u"ID"_s;
    c.fullStatement = u"select * from 库存表 order by ID"_s;
    c.columns = {{u"ID"_s, u"ID"_s, 60},
                 {u"货名"_s, u"货名"_s, 140},
                 {u"货品类型"_s, u"货品类型"_s, 90},
                 {u"存货单位"_s, u"存货单位"_s, 70},
                 {u"存货数量"_s, u"存货数量"_s, 80, K::Number},
                 {u"进货单价"_s, u"成本均价"_s, 80, K::Money, u"0.00"_s},
                 {u"总价值"_s, u"总价值"_s, 100, K::Money, u"0.00"_s},
                 {u"存货库房"_s, u"存货库房"_s, 90},
                 {u"入库时间"_s, u"最新入库"_s, 100, K::Date},
                 {u"进货ID"_s, u"进货单号"_s, 80}};
    // The book has no " 添加 ": stock enters through purchases and transfers.
    for (ListCommand &command : TListWindow::standardCommands()) {
        // Add is dropped; modify and find go to this class, and every other standard command keeps
        // its own handler.
        if (command.role == R::Add)
            continue;
        if (command.role == R::Modify)
            command.handler = [](TListWindow &w) { onBook(w, &Tstocknumdlg::ToolButton14Click); };
        else if (command.role == R::Find)
            command.handler = [](TListWindow &w) { onBook(w, &Tstocknumdlg::ToolButton2Click); };
        c.commands.push_back(command);
    }
    c.moneyTotal = ListWindowConfig::MoneyTotal{u"总价值"_s, u"合计: 0.00元"_s};
    c.paged = true;
    c.sums = {u"存货数量"_s, u"总价值"_s};
    using Footer = ListWindowConfig::ColumnFooter;
    // The count sits under ID, and the quantity sum is formatted through the "存货总数:0.0" pattern.
    c.columnFooters = {{u"FooterCount"_s, u"ID"_s, Footer::Value::Count, u"总记录数:0条"_s},
                       {u"FooterQuantity"_s, u"存货数量"_s, Footer::Value::Sum, QString(),
                        [](const QVariant &sum) { return DisplayFormat::apply(sum.toDouble(), u"存货总数:0.0"_s); }}};
    c.keyColumns = {u"ID"_s};
    c.emptyDeleteMessage = Prompter::Message::info(u"数据为空，没有可以删除的数据！"_s);
    c.deleteQuestion = Prompter::Message::question(u"您确信要删除此条记录吗？"_s);
    // context is captured by reference, so the operator name is read when a row is deleted, not
    // when the book was built.
    c.deleteRow = [&context](Database &db, const QSqlRecord &row) {
        return StockCorrection(db).remove(row.value(u"ID"_s).toLongLong(), context.operatorName());
    };

    ReportForm r;
    r.title = u"库存明细"_s;
    r.columns = {{u"ID"_s, u"ID"_s},
                 {u"货名"_s, u"货名"_s, K::Text, QString(), 2},
                 {u"货品类型"_s, u"货品类型"_s},
                 {u"存货单位"_s, u"存货单位"_s},
                 {u"存货数量"_s, u"存货数量"_s, K::Number},
                 {u"进货单价"_s, u"成本均价"_s, K::Text, QString(), 1,
                  [](const QSqlRecord &row) -> QString {
                      // The report prints money columns as formatted text followed by 元.
                      return Money::fromVariant(row.value(u"进货单价"_s)).format(u"0.00"_s) + u"元"_s;
                  }},
                 {u"总价值"_s, u"总价值"_s, K::Text, QString(), 1,
                  [](const QSqlRecord &row) -> QString {
                      return Money::fromVariant(row.value(u"总价值"_s)).format(u"0.00"_s) + u"元"_s;
                  }},
                 {u"入库时间"_s, u"最新入库"_s, K::Date},
                 {u"存货库房"_s, u"存货库房"_s}};
    r.printTime = true;
    c.report = r;
    return c;
}

} // namespace

Tstocknumdlg::Tstocknumdlg(AppContext &context, QWidget *parent) : TListWindow(context, bookConfig(context), parent)
{
    // The right as stored when the book shows; the commands read it again when they run.
    onShow(*this, [this] { ApplyStockRights(); });
}

void Tstocknumdlg::ApplyStockRights()
{
    // When the check fails there is no value, so may stays false and both commands are disabled.
    const auto allowed
        = runGuardedFor(prompter(), [this] { return StockCorrection(db()).mayCorrect(context().operatorName()); });
    const bool may = allowed && *allowed;
    setCommandAllowed(ListCommand::Role::Modify, may);
    setCommandAllowed(ListCommand::Role::Delete, may);
}

void Tstocknumdlg::ToolButton14Click()
{
    if (rowCount() == 0) {
        prompter().ask(Prompter::Message::info(u"数据为空，没有可以修改的数据！"_s));
        return;
    }
    if (prompter().ask(Prompter::Message::question(u"您确信要修改库存数据吗？"_s)) != Prompter::Yes)
        return;
    // The editor starts from the row as stored now, not from the list's copy.
    const qint64 id = currentValue(u"ID"_s).toLongLong();
    // An empty outer result means the read failed and was already handled; an empty inner result
    // means the row is gone, so the book is requeried.
    const auto stored = runGuardedFor(prompter(), [&] { return StockLedger(db()).row(id); });
    if (!stored)
        return;
    if (!*stored) {
        prompter().ask(StockCorrection::goneMessage());
        requery();
        return;
    }
    Tstockeditdlg editor(context().services(), context().operatorName(), **stored, this);
    // Every save, and a row found gone, requeries the book.
    connect(&editor, &Tstockeditdlg::saved, this, &TListWindow::requery);
    editor.exec();
}

void Tstocknumdlg::ToolButton2Click()
{
    // The finder is parented to the book and replaces its rows.
    Tstocknumfdlg finder(*this);
    finder.exec();
}
