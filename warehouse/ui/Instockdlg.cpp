/*
 * Builds the purchase list over 物品入库 from one configuration of grid columns, toolbar commands,
 * footers, delete rules and a printed report, and hands it to TListWindow. The Add, Modify and
 * Find commands are routed through onPurchases to this class's slots: a blank purchase editor, the
 * editor in pay-off mode on the current row re-read from the database, or the purchase finder.
 * Model resets and current-row changes all run DataSource1DataChange, so the supplier strip under
 * the grid follows the current purchase. The destructor cuts those connections before the base
 * class takes the grid down.
 */
#include "Instockdlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "DisplayFormat.h"
#include "Instockadlg.h"
#include "Instockfdlg.h"
#include "Money.h"
#include "PurchaseStore.h"
#include "RecordGrid.h"
#include "RecordListModel.h"

#include <QHeaderView>
#include <QLabel>
#include <QSqlRecord>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString SumFormat = u"合计:0.00元"_s;
const QStringList SupplierFields{u"单位名"_s, u"联系人"_s, u"联系电话1"_s, u"联系电话2"_s, u"电子邮箱"_s, u"备注"_s};

// Command handlers only receive the base window. The cast makes sure the slot runs only when that
// window really is a Tinstockdlg; for any other window the command does nothing.
void onPurchases(TListWindow &w, void (Tinstockdlg::*slot)())
{
    if (auto *list = qobject_cast<Tinstockdlg *>(&w))
        (list->*slot)();
}

ListWindowConfig purchaseConfig()
{
    using K = GridColumn::Kind;
    using R = ListCommand::Role;
    ListWindowConfig c;
    c.objectName = u"instockdlg"_s;
    c.caption = u"货品入库"_s;
    c.table = u"物品入库"_s;
    c.order = u"ID"_s;
    c.fullStatement = u"select * from 物品入库 order by ID"_s;
    c.gridName = u"dxDBGrid1"_s;
    c.band = u"物品入库清单"_s;
    // Wide enough for the footers under them.
    c.columns = {{u"ID"_s, u"ID"_s, 80},
                 {u"物品"_s, u"物品"_s, 140},
                 {u"单位"_s, u"单位"_s, 60},
                 {u"单价"_s, u"单价"_s, 80, K::Money, u"0.00"_s},
                 {u"数量"_s, u"数量"_s, 100, K::Number},
                 {u"总金额"_s, u"总金额"_s, 130, K::Money, u"0.00"_s},
                 {u"已付金额"_s, u"已付金额"_s, 130, K::Money, u"0.00"_s},
                 {u"赊欠金额"_s, u"赊欠金额"_s, 130, K::Money, u"0.00"_s},
                 {u"入库日期"_s, u"入库日期"_s, 100, K::Date},
                 {u"经手人"_s, u"经手人"_s, 80},
                 {u"物品类型"_s, u"物品类型"_s, 90},
                 {u"库房"_s, u"库房"_s, 90},
                 {u"供货商ID"_s, u"供货商ID"_s, 60, K::Text, QString(), false}};
    c.commands = TListWindow::standardCommands(u"末一条"_s);
    // Only the Add, Modify and Find entries are changed, and every command keeps its place in the
    // toolbar. Modify is recaptioned "支付余额" because here the only change made to a stored purchase
    // is paying off its balance.
    for (ListCommand &command : c.commands) {
        if (command.role == R::Add) {
            command.handler = [](TListWindow &w) { onPurchases(w, &Tinstockdlg::ToolButton13Click); };
        } else if (command.role == R::Modify) {
            command.caption = u"支付余额"_s;
            command.handler = [](TListWindow &w) { onPurchases(w, &Tinstockdlg::ToolButton14Click); };
        } else if (command.role == R::Find) {
            command.handler = [](TListWindow &w) { onPurchases(w, &Tinstockdlg::ToolButton2Click); };
        }
    }
    using Footer = ListWindowConfig::ColumnFooter;
    // The constructor fetches these footers by name, so the names here must match its columnFooter
    // calls. The quantity sum goes through Money::fromVariant and PurchaseStore::generalText
    // rather than through a fixed format string like the money footers.
    c.columnFooters = {{u"FooterCount"_s, u"ID"_s, Footer::Value::Count, u"总计:0"_s},
                       // Quantities may be fractional: shown as they add up, not rounded to whole units.
                       {u"FooterQuantity"_s, u"数量"_s, Footer::Value::Sum, QString(),
                        [](const QVariant &sum) -> QString {
                            return u"总量:"_s + PurchaseStore::generalText(Money::fromVariant(sum));
                        }},
                       {u"FooterAmount"_s, u"总金额"_s, Footer::Value::Sum, SumFormat},
                       {u"FooterPaid"_s, u"已付金额"_s, Footer::Value::Sum, SumFormat},
                       {u"FooterOwed"_s, u"赊欠金额"_s, Footer::Value::Sum, SumFormat}};
    c.moveRule = ListWindowConfig::MoveRule::EndButtons;
    c.keyColumns = {u"ID"_s};
    c.emptyDeleteMessage = Prompter::Message::info(u"数据为空，没有可以删除的数据！"_s);
    // Only Yes deletes: Enter, Esc and the close box keep the purchase.
    c.deleteQuestion = Prompter::Message{Prompter::Icon::Warning, u"警告"_s, u"您确信要删除此条记录吗？"_s,
                                         Prompter::Yes | Prompter::No, Prompter::No};
    // If remove returns false, the list shows the "gone" message. std::nullopt reports a
    // successful delete.
    c.deleteRow = [](Database &db, const QSqlRecord &row) -> std::optional<Prompter::Message> {
        if (!PurchaseStore(db).remove(row.value(u"ID"_s).toLongLong()))
            return PurchaseStore::goneMessage();
        return std::nullopt;
    };
    c.afterDelete = ListWindowConfig::AfterDelete::Current;
    // A double-click runs the same pay-off command as "支付余额".
    c.doubleClick = R::Modify;

    ReportForm r;
    r.title = u"货品入库明细"_s;
    r.columns = {{u"物品"_s, u"物品"_s, K::Text, QString(), 2},
                 {u"数量"_s, u"数量"_s, K::Number},
                 {u"单价"_s, u"单价"_s, K::Money, u"0.00"_s},
                 {u"单位"_s, u"单位"_s},
                 {u"总金额"_s, u"总金额"_s, K::Money, u"0.00"_s},
                 {u"入库日期"_s, u"入库日期"_s, K::Date, QString(), 2},
                 {u"已付金额"_s, u"已付金额"_s, K::Money, u"0.00"_s},
                 {u"赊欠金额"_s, u"赊欠金额"_s, K::Money, u"0.00"_s},
                 {u"经手人"_s, u"经手人"_s},
                 {u"物品类型"_s, u"物品类型"_s},
                 {u"库房"_s, u"存储库房"_s}};
    r.pageFooter = u"第[PAGE#]页"_s;
    r.printTime = true;
    r.landscape = true;
    c.report = r;
    return c;
}

} // namespace

// The footer labels are looked up by the names given in purchaseConfig. The supplier strip is
// appended to the base layout, which the static_cast takes to be a QVBoxLayout.
Tinstockdlg::Tinstockdlg(AppContext &context, QWidget *parent) : TListWindow(context, purchaseConfig(), parent)
{
    FooterCount = columnFooter(u"FooterCount"_s);
    FooterQuantity = columnFooter(u"FooterQuantity"_s);
    FooterAmount = columnFooter(u"FooterAmount"_s);
    FooterPaid = columnFooter(u"FooterPaid"_s);
    FooterOwed = columnFooter(u"FooterOwed"_s);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(u"ListView1"_s);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::NoSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setFocusPolicy(Qt::NoFocus);
    ListView1->setHeaderLabels(SupplierFields);
    // One width for each of the six SupplierFields columns, in the same order.
    const int widths[] = {200, 100, 130, 130, 180, 140};
    for (int col = 0; col < int(std::size(widths)); ++col)
        ListView1->setColumnWidth(col, widths[col]);
    // The header and one line.
    ListView1->setFixedHeight(ListView1->header()->sizeHint().height() + 2 * ListView1->fontMetrics().height() + 8);

    static_cast<QVBoxLayout *>(layout())->addWidget(ListView1);

    // Three sources can change the current purchase: a requery resetting the model, the grid's
    // current row moving, and the base window's own currentRowChanged. The direct call after them
    // fills the strip for the row that is current at start.
    connect(model(), &QAbstractItemModel::modelReset, this, &Tinstockdlg::DataSource1DataChange);
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &Tinstockdlg::DataSource1DataChange);
    connect(this, &TListWindow::currentRowChanged, this, &Tinstockdlg::DataSource1DataChange);
    DataSource1DataChange();
}

Tinstockdlg::~Tinstockdlg()
{
    // The grid and its model outlive this part of the window and still signal while they go.
    disconnect(model(), nullptr, this, nullptr);
    disconnect(grid()->selectionModel(), nullptr, this, nullptr);
}

void Tinstockdlg::DataSource1DataChange()
{
    ListView1->clear();
    // With no rows or no current row, the strip stays cleared.
    if (rowCount() == 0 || currentRow() < 0)
        return;
    const qint64 supplierId = currentValue(u"供货商ID"_s).toLongLong();
    // A supplier ID of 0 marks a purchase entered without a supplier, so no line is shown.
    if (supplierId == 0)
        return;
    // If the lookup fails, there is no value and the strip stays empty.
    const auto supplier = runGuardedFor(prompter(), [&] { return PurchaseStore(db()).supplierOf(supplierId); });
    if (!supplier)
        return;
    // A supplier deleted since keeps its line, with empty texts.
    QStringList texts;
    for (const QString &field : SupplierFields)
        texts << (supplier->isEmpty() ? QString() : supplier->value(field).toString());
    new QTreeWidgetItem(ListView1, texts);
}

void Tinstockdlg::ToolButton13Click()
{
    // The editor lives on the stack and exec blocks until it closes. SetSaved(false) and
    // ClearFields start a new purchase. The callback requeries after each stored change, and one
    // session may store several purchases.
    Tinstockadlg editor(context().services(), this);
    editor.SetSaved(false);
    editor.ClearFields();
    editor.setOnSaved([this] { requery(); });
    editor.exec();
}

void Tinstockdlg::ToolButton14Click()
{
    // Checked before any database read, so an empty list only gets the info message.
    if (rowCount() == 0) {
        prompter().ask(Prompter::Message::info(u"数据为空，没有可以修改的数据！"_s));
        return;
    }
    // What is owed as stored now: another workstation may have paid it off since the list was read.
    const auto stored = runGuardedFor(prompter(), [&] { return storedCurrentRecord(); });
    if (!stored)
        return;
    // An empty record means the purchase no longer exists. The requery drops it from the list.
    if (stored->isEmpty()) {
        prompter().ask(PurchaseStore::goneMessage());
        requery();
        return;
    }
    // Money() is zero. A stored balance of 0.00 or less is refused, for example 总金额 100.00 with
    // 已付金额 100.00 and 赊欠金额 0.00.
    if (Money::fromVariant(stored->value(u"赊欠金额"_s)) <= Money()) {
        prompter().ask(PurchaseStore::noBalanceMessage());
        requery(); // the list may still show the debt paid meanwhile
        return;
    }
    Tinstockadlg editor(context().services(), this);
    editor.setOnSaved([this] { requery(); });
    // load switches the editor to mode "edit" with the stored figures.
    editor.load(*stored);
    editor.exec();
}

void Tinstockdlg::ToolButton2Click()
{
    // The finder gets this window as the list whose rows its conditions replace.
    Tinstockfdlg finder(*this);
    finder.exec();
}
