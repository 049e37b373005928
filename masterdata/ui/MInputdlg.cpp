/*
 * Sets up the dish list as a TListWindow driven by a config: grid columns, toolbar commands,
 * deletion through DishStore and a printed menu. 添加 and 修改 open a non-modal TMInfordlg, which
 * reports back through showStatement, moveToNumber, moveLast and NewNumber. A footer counts the
 * rows after every model reset. Clicking a column heading rewrites the query's order by through
 * ascending, descending and back to number order.
 */
#include "MInputdlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "DishStore.h"
#include "DisplayFormat.h"
#include "Errors.h"
#include "FindMdlg.h"
#include "MInfordlg.h"
#include "RecordGrid.h"
#include "RecordListModel.h"

#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

using Role = ListCommand::Role;

// Runs in the mem-initializer before TMInputdlg's body, so it only captures self; the lambdas
// dereference it later, once the window is built.
ListWindowConfig listConfig(TMInputdlg *self)
{
    ListWindowConfig c;
    c.objectName = u"MInputdlg"_s;
    c.caption = u"菜品录入"_s;
    c.table = u"菜品"_s;
    c.order = u"菜品编号"_s;
    c.fullStatement = TMInputdlg::allStatement();
    c.gridName = u"DBGrid1"_s;
    c.columns = {{u"菜品编号"_s, u"菜品编号"_s, 90},
                 {u"菜品全名"_s, u"菜品全名"_s, 180},
                 {u"大类"_s, u"大类"_s, 100},
                 {u"小类"_s, u"小类"_s, 100},
                 {u"单位"_s, u"单位"_s, 60},
                 {u"单价"_s, u"单价"_s, 80, GridColumn::Kind::Money},
                 {u"成本"_s, u"成本"_s, 80, GridColumn::Kind::Money},
                 {u"不打折"_s, u"不打折"_s, 60, GridColumn::Kind::Check}};
    // Entries without a handler rely on the base window's handling of their role.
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
        {Role::Excel, u"ToolButton8"_s, u"Excel"_s, {}, true},
        {Role::Print, u"ToolButton9"_s, u"打印菜单"_s, [self](TListWindow &) { self->ToolButton9Click(); }},
        {Role::Exit, u"ToolButton11"_s, u"退出"_s, {}, true},
    };
    c.keyColumns = {u"菜品编号"_s};
    c.deleteQuestion = DishStore::deleteQuestion();
    c.emptyDeleteMessage = DishStore::deleteEmptyMessage();
    // Deletes by the trimmed number through DishStore built on self's database. A refusal's
    // message is returned for the base window to show, and nullopt means the row is gone; the
    // Database argument is not used.
    c.deleteRow = [self](Database &, const QSqlRecord &r) -> std::optional<Prompter::Message> {
        DishStore store(self->db(), self->context().Bast1());
        if (const auto refusal = store.remove(r.value(u"菜品编号"_s).toString().trimmed()))
            return refusal->message;
        return std::nullopt;
    };
    c.doubleClick = Role::Modify;

    // The printed menu: the rows shown, in their order.
    ReportForm r;
    // Only the title, title font, page footer and first four heads of the menu report are used.
    const DishStore::MenuReport menu = DishStore::menuReport({});
    r.title = menu.title;
    r.titleFont = menu.titleFont;
    r.pageFooter = menu.pageFooter;
    // The fourth column has no field and is computed per row from price and unit: plainPrice's
    // text for the price, then 元/ and the unit, e.g. a price of 12 with unit 份 gives the price
    // text followed by 元/份.
    r.columns = {{u"菜品编号"_s, menu.heads.value(0)},
                 {u"菜品全名"_s, menu.heads.value(1)},
                 {u"大类"_s, menu.heads.value(2)},
                 {{}, menu.heads.value(3), GridColumn::Kind::Text, {}, 1, [](const QSqlRecord &x) -> QString {
                      return DishStore::plainPrice(Money::fromVariant(x.value(u"单价"_s))) + u"元/"_s
                          + x.value(u"单位"_s).toString();
                  }}};
    c.report = r;
    return c;
}

} // namespace

// The full list in number order; the editor requeries it after saving, and the third heading click
// returns to the same order.
QString TMInputdlg::allStatement()
{
    return u"select * from 菜品 order by 菜品编号"_s;
}

// The footer is appended below the base layout and refreshed on each model reset, so every
// requery, from whichever command, updates the count.
TMInputdlg::TMInputdlg(AppContext &context, QWidget *parent) : TListWindow(context, listConfig(this), parent)
{
    footer = new QLabel(this);
    footer->setObjectName(u"Label_footer"_s);
    footer->setMargin(4);
    layout()->addWidget(footer);
    connect(model(), &QAbstractItemModel::modelReset, this, &TMInputdlg::updateFooter);
    grid()->horizontalHeader()->setSectionsClickable(true);
    connect(grid()->horizontalHeader(), &QHeaderView::sectionClicked, this, &TMInputdlg::titleClicked);
    updateFooter();
}

void TMInputdlg::updateFooter()
{
    footer->setText(DisplayFormat::apply(rowCount(), u"合计菜品:0种"_s));
}

// Unsorted -> ascending -> descending -> back to the number order, over the rows loaded.
void TMInputdlg::titleClicked(int section)
{
    const QString field = model()->record().fieldName(section);
    // A section with no field, or no statement loaded yet, leaves the order unchanged.
    if (field.isEmpty() || statement().isEmpty())
        return;
    QString sql = statement();
    // Only the last order by is cut, e.g. select * from 菜品 order by 菜品编号 becomes select * from 菜品
    // before the new clause is appended.
    const qsizetype at = sql.lastIndexOf(u" order by "_s, -1, Qt::CaseInsensitive);
    if (at >= 0)
        sql.truncate(at);
    if (m_sortSection != section) {
        m_sortSection = section;
        m_descending = false;
        sql += u" order by "_s + field;
        grid()->horizontalHeader()->setSortIndicator(section, Qt::AscendingOrder);
        grid()->horizontalHeader()->setSortIndicatorShown(true);
    } else if (!m_descending) {
        m_descending = true;
        sql += u" order by "_s + field + u" desc"_s;
        grid()->horizontalHeader()->setSortIndicator(section, Qt::DescendingOrder);
    } else {
        m_sortSection = -1;
        m_descending = false;
        sql += u" order by 菜品编号"_s;
        grid()->horizontalHeader()->setSortIndicatorShown(false);
    }
    // The field name comes from the query's own columns, never from typed text.
    showStatement(sql, statementValues());
}

// The editor opens as an addition on a freshly requeried full list and deletes itself when closed.
void TMInputdlg::ToolButton1Click()
{
    EditMode = 0;
    showStatement(allStatement());
    auto *editor = new TMInfordlg(context(), *this, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // A last number that is not one leaves the number to the operator; the save checks it.
    NewNumber.clear();
    runGuarded(prompter(), [this] { NewNumber = DishStore(db(), context().Bast1()).nextNumber(); });
    editor->startAdding(NewNumber);
    editor->show();
    editor->DBEdit2->setFocus();
}

void TMInputdlg::ToolButton2Click()
{
    if (rowCount() == 0) {
        prompter().ask(DishStore::modifyEmptyMessage());
        return;
    }
    // The editor starts from the row as stored: the list may be older than another workstation's change.
    const auto stored = runGuardedFor(prompter(), [this] { return storedCurrentRecord(); });
    // A failed read was already reported by runGuardedFor; no editor opens.
    if (!stored)
        return;
    const QSqlRecord &dish = *stored;
    // An empty record means the row was deleted elsewhere, so the list is requeried before the
    // message.
    if (dish.isEmpty()) {
        requery();
        prompter().ask(DishStore::goneModifyMessage());
        return;
    }
    EditMode = 1;
    auto *editor = new TMInfordlg(context(), *this, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->startModifying(dish);
    editor->show();
    editor->DBEdit2->setFocus();
}

// Non-modal and deleted on close; the finder works on this list.
void TMInputdlg::ToolButton5Click()
{
    auto *finder = new TFindMdlg(context(), *this, this);
    finder->setAttribute(Qt::WA_DeleteOnClose);
    finder->show();
}

void TMInputdlg::ToolButton6Click()
{
    // showStatement returns the row count, so an empty table after requerying everything gives the
    // no-dishes message.
    if (showStatement(allStatement()) == 0)
        prompter().ask(DishStore::noDishesMessage());
}

void TMInputdlg::ToolButton9Click()
{
    print();
}

// A linear search over the loaded rows comparing trimmed numbers; if the number is not among them,
// the current row stays where it is.
void TMInputdlg::moveToNumber(const QString &number)
{
    for (int row = 0; row < rowCount(); ++row) {
        if (model()->value(row, u"菜品编号"_s).toString().trimmed() == number) {
            grid()->moveTo(row);
            return;
        }
    }
}
