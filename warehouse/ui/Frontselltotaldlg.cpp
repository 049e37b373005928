/*
 * Shows the stock consumed by sales as a paged list built from listConfig. It offers search, row
 * delete and cleanup by days, and no add or modify. A title click wraps whatever statement is
 * shown in a sorted outer select. statementShown clears that sort whenever any other statement,
 * such as a search or refresh, replaces it, so the sort members always describe the statement on
 * screen. Find opens Tfrontsellfinddlg on this window. 数据清理 opens Tselectdatedlg, which deletes a
 * day range and then refreshes the list.
 */
#include "Frontselltotaldlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "DisplayFormat.h"
#include "Frontsellfinddlg.h"
#include "Money.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "Selectdatedlg.h"
#include "StockConsumption.h"

#include <QHeaderView>
#include <QLabel>
#include <QSqlRecord>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// This mask is shared by the grid's money columns and the cost footer.
const QString MoneyMask = u"￥,0.00;-￥,0.00"_s;

ListWindowConfig listConfig()
{
    using K = GridColumn::Kind;
    using R = ListCommand::Role;
    ListWindowConfig c;
    c.objectName = u"frontselltotaldlg"_s;
    c.caption = u"库存消耗明细"_s;
    c.table = StockConsumption::Table;
    c.order = StockConsumption::searchOrder();
    c.openStatement = StockConsumption::openStatement();
    c.fullStatement = StockConsumption::refreshStatement();
    c.gridName = u"DBGridEh1"_s;
    c.columns = {{u"销售日期"_s, u"消耗日期"_s, 100, K::Date},
                 {u"货品名称"_s, u"名称"_s, 140},
                 {u"类型"_s, u"类型"_s, 90},
                 {u"销售数量"_s, u"数量"_s, 80, K::Number},
                 {u"销售单价"_s, u"成本单价"_s, 100, K::Money, MoneyMask},
                 {u"实收金额"_s, u"成本合计"_s, 110, K::Money, MoneyMask},
                 {u"所属区域"_s, u"所属区域"_s, 100},
                 {u"当班收银员"_s, u"当班收银员"_s, 100}};
    // The standard commands keep their order, but add, modify and delete are dropped. This
    // window's own delete and the 数据清理 button are inserted right after Find, so both follow it in
    // the command list.
    for (ListCommand &command : TListWindow::standardCommands()) {
        if (command.role == R::Add || command.role == R::Modify || command.role == R::Delete)
            continue;
        c.commands.push_back(command);
        if (command.role == R::Find) {
            c.commands.push_back({R::Delete, u"ToolButton14"_s, u"删除"_s});
            // The qobject_cast lets the shared TListWindow callback reach this class's handler.
            // Given any other window, it does nothing.
            c.commands.push_back({R::Custom, u"ToolButton13"_s, u"数据清理"_s, [](TListWindow &w) {
                                      if (auto *d = qobject_cast<Tfrontselltotaldlg *>(&w))
                                          d->ToolButton13Click();
                                  }});
        }
    }
    // Find is routed to ToolButton2Click, which opens the search dialog on this window.
    c.findCommand = [](TListWindow &w) {
        if (auto *d = qobject_cast<Tfrontselltotaldlg *>(&w))
            d->ToolButton2Click();
    };
    c.paged = true;
    // These two fields feed the Sum footers below; the count footer needs no field of its own.
    c.sums = {u"销售数量"_s, u"实收金额"_s};
    using Footer = ListWindowConfig::ColumnFooter;
    c.columnFooters = {{u"FooterCount"_s, u"销售日期"_s, Footer::Value::Count, u"合计:0"_s},
                       {u"FooterQuantity"_s, u"销售数量"_s, Footer::Value::Sum, u"0.00"_s},
                       {u"FooterCost"_s, u"实收金额"_s, Footer::Value::Sum, MoneyMask}};
    c.keyColumns = {u"ID"_s};
    c.emptyDeleteMessage = Prompter::Message::warning(u"数据为空，没有可以删除的数据！"_s);
    // Only Yes deletes: Enter, Esc and the close box keep the row.
    c.deleteQuestion = Prompter::Message{Prompter::Icon::Warning, u"警告"_s, u"确信要删除此条数据吗？"_s,
                                         Prompter::Yes | Prompter::No, Prompter::No};
    // The row is deleted by its ID. Returning no message lets the list treat the delete as done.
    c.deleteRow = [](Database &db, const QSqlRecord &row) -> std::optional<Prompter::Message> {
        StockConsumption::deleteRow(db, row.value(u"ID"_s).toLongLong());
        return std::nullopt; // a row another workstation removed is gone all the same
    };
    c.afterDelete = ListWindowConfig::AfterDelete::Open;

    ReportForm r;
    r.title = u"库存消耗明细"_s;
    // yuan(field) builds a formatter for one field, so the report prints both money columns as
    // yuan text.
    const auto yuan = [](const QString &field) {
        return [field](const QSqlRecord &row) { return DisplayFormat::yuan(row.value(field)); };
    };
    // The report has no 所属区域 column, although the grid shows one.
    r.columns = {{u"销售日期"_s, u"消耗日期"_s, K::Date},
                 {u"货品名称"_s, u"名称"_s, K::Text, QString(), 2},
                 {u"类型"_s, u"类型"_s},
                 {u"销售数量"_s, u"数量"_s, K::Number},
                 {u"销售单价"_s, u"成本单价"_s, K::Text, QString(), 1, yuan(u"销售单价"_s)},
                 {u"实收金额"_s, u"成本合计"_s, K::Text, QString(), 1, yuan(u"实收金额"_s)},
                 {u"当班收银员"_s, u"当班收银员"_s}};
    r.printTime = true;
    c.report = r;
    c.exportName = c.caption;
    return c;
}

} // namespace

Tfrontselltotaldlg::Tfrontselltotaldlg(AppContext &context, QWidget *parent)
    : TListWindow(context, listConfig(), parent)
{
    // The footer labels are looked up by the names given in columnFooters.
    FooterCount = columnFooter(u"FooterCount"_s);
    FooterQuantity = columnFooter(u"FooterQuantity"_s);
    FooterCost = columnFooter(u"FooterCost"_s);

    QHeaderView *header = grid()->horizontalHeader();
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this, &Tfrontselltotaldlg::DBGridEh1TitleBtnClick);
    // A model reset or new totals both mean some statement was shown. statementShown then drops
    // the sort marker, unless the statement is the sorted one itself.
    connect(model(), &QAbstractItemModel::modelReset, this, &Tfrontselltotaldlg::statementShown);
    connect(this, &TListWindow::totalsChanged, this, &Tfrontselltotaldlg::statementShown);
    // This runs once for the statement already shown when construction ends.
    statementShown();
}

Tfrontselltotaldlg::~Tfrontselltotaldlg()
{
    // The grid and its model outlive this part of the window and still signal while they go.
    disconnect(model(), nullptr, this, nullptr);
    disconnect(grid()->horizontalHeader(), nullptr, this, nullptr);
}

void Tfrontselltotaldlg::statementShown()
{
    // A statement shown by anything but a sort starts unsorted.
    if (statement() != m_sortedStatement) {
        // Forgetting the section also makes the next title click start over at ascending.
        m_sortSection = -1;
        grid()->horizontalHeader()->setSortIndicatorShown(false);
    }
}

void Tfrontselltotaldlg::DBGridEh1TitleBtnClick(int section)
{
    // Without an open model there is no record to read a field name from.
    if (!model()->isOpen())
        return;
    // The order names one of the grid's own columns, never text the database or a user gave.
    const QString shown = model()->record().fieldName(section);
    // Only a visible configured column qualifies. The configured spelling of the field is used,
    // not the model's.
    const auto listed = std::find_if(config().columns.begin(), config().columns.end(), [&](const GridColumn &c) {
        return c.visible && c.field.compare(shown, Qt::CaseInsensitive) == 0;
    });
    if (listed == config().columns.end())
        return;
    const QString field = listed->field;
    // If the statement shown is not the sorted one, a search or refresh replaced it. That
    // statement and its bound values become the base that later sorts wrap.
    if (statement() != m_sortedStatement) {
        m_unsorted = statement();
        m_unsortedValues = statementValues();
        m_sortSection = -1;
    }
    QHeaderView *header = grid()->horizontalHeader();
    QString order;
    // Clicking the same section three times gives ascending on its field, then descending, then
    // section -1 with the default 销售日期 desc.
    if (m_sortSection != section) {
        m_sortSection = section;
        m_descending = false;
        order = field;
    } else if (!m_descending) {
        m_descending = true;
        order = field + u" desc"_s;
    } else {
        m_sortSection = -1;
        order = u"销售日期 desc"_s;
    }
    // The whole list ordered anew in the statement, then paged; the field is a column of the grid.
    m_sortedStatement = u"select * from ("_s + m_unsorted + u") sorted order by "_s + order + u", ID"_s;
    // The sort state is copied before showStatement and written back after it succeeds. Whatever
    // the signals fired during the call do to the members, the new sort stands.
    const int sorted = m_sortSection;
    const bool descending = m_descending;
    // A negative result is taken as a failure to show the statement.
    if (showStatement(m_sortedStatement, m_unsortedValues) < 0)
        return; // a failed sort changes nothing the user needs to hear about twice
    m_sortSection = sorted;
    m_descending = descending;
    // The indicator is hidden once the cycle returns to the default order.
    header->setSortIndicatorShown(sorted >= 0);
    if (sorted >= 0)
        header->setSortIndicator(sorted, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void Tfrontselltotaldlg::ToolButton2Click()
{
    // The finder is modal and gets this window as the SearchTarget it searches into.
    Tfrontsellfinddlg finder(db(), prompter(), *this, this);
    finder.exec();
}

void Tfrontselltotaldlg::ToolButton13Click()
{
    // The first callback deletes the chosen day range; the second refreshes this list.
    Tselectdatedlg::CleanUp cleanUp{
        [](Database &db, const QDate &from, const QDate &to) { StockConsumption::cleanUp(db, from, to); },
        [this] { refresh(); }};
    // Today's date from the clock service is the dialog's starting date.
    Tselectdatedlg d(db(), prompter(), context().services().clock.today(), u"frontselltatoldlg"_s, std::move(cleanUp),
                     this);
    d.exec();
}
