/*
 * A three-tab editor for the warehouse, stock unit and goods type lists, with each tab built by
 * build() from its own toolbar, entry, grid and query. Buttonflag switches browse and edit mode on
 * every tab at once, while each Sheet's pending state says whether the entry holds a new name or a
 * rename. Saving and deleting write through WarehouseLists, then reopen reloads the query,
 * reselects a row and rewires the current-row watch.
 */
#include "Deportdlg.h"

#include "CommandBar.h"
#include "CommandGuard.h"
#include "Database.h"
#include "Errors.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "Services.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// build gives each tab eight numbers starting at its first (1, 9, 17), so the second tab's 保存 is 9
// + 4 = ToolButton13.
QString button(int number)
{
    return u"ToolButton"_s + QString::number(number);
}
} // namespace

Tdeportdlg::Tdeportdlg(Services &services, QWidget *parent) : QDialog(parent), m_services(services)
{
    setObjectName(u"deportdlg"_s);
    setWindowTitle(u"基本设置"_s);
    setModal(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    using L = WarehouseLists::List;
    build(sheet(L::Warehouses), L::Warehouses, 1, u"库房设置"_s, u"库房名称"_s, u"库房名"_s);
    build(sheet(L::StockUnits), L::StockUnits, 9, u"存货单位"_s, u"存货单位"_s, u"存货单位"_s);
    build(sheet(L::GoodsTypes), L::GoodsTypes, 17, u"货品类型"_s, u"货品类型"_s, u"物品类型"_s);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(PageControl1);
    resize(460, 480);

    // FormShow: the three lists open, browse layout, the first tab, the entries locked.
    for (Sheet &s : m_sheets) {
        reopen(s, 0);
        s.entry->setEnabled(false);
    }
    Buttonflag(true);
    PageControl1->setCurrentIndex(0);
    connect(PageControl1, &QTabWidget::currentChanged, this, &Tdeportdlg::PageControl1Change);
}

void Tdeportdlg::build(Sheet &s, WarehouseLists::List list, int first, const QString &caption,
                       const QString &fieldCaption, const QString &columnCaption)
{
    // Names are numbered one above the list's value, which also indexes m_sheets, so the sheet at
    // index 0 gets TabSheet1, DBEdit1 and ADOQuery1.
    const int index = int(list) + 1;
    s.list = list;
    s.page = new QWidget(PageControl1);
    s.page->setObjectName(u"TabSheet"_s + QString::number(index));

    s.toolBar = new CommandBar(u"ToolBar"_s + QString::number(index), s.page);
    s.add = s.toolBar->addCommand(button(first), u"添加"_s, QStyle::SP_FileIcon);
    s.modify = s.toolBar->addCommand(button(first + 1), u"修改"_s, QStyle::SP_FileDialogDetailedView);
    s.remove = s.toolBar->addCommand(button(first + 2), u"删除"_s, QStyle::SP_TrashIcon);
    // Gaps consume a number too, which keeps 保存, 取消 and 退出 at first+4, first+5 and first+7.
    s.toolBar->addGap(button(first + 3));
    s.save = s.toolBar->addCommand(button(first + 4), u"保存"_s, QStyle::SP_DialogSaveButton);
    s.cancel = s.toolBar->addCommand(button(first + 5), u"取消"_s, QStyle::SP_DialogCancelButton);
    s.toolBar->addGap(button(first + 6));
    s.quit = s.toolBar->addCommand(button(first + 7), u"退出"_s, QStyle::SP_DialogCloseButton);

    s.entry = new QLineEdit(s.page);
    s.entry->setObjectName(u"DBEdit"_s + QString::number(index));
    s.entry->setMaxLength(50);
    s.label = new QLabel(fieldCaption, s.page);
    s.label->setBuddy(s.entry);
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(s.label, s.entry);

    const QString column = WarehouseLists::columnOf(list);
    // Only the list's own column is shown; the ID used by 修改 and 删除 is read from the query, which
    // loads every column.
    s.query = new RecordListModel({{column, columnCaption, 220}}, this);
    s.query->setObjectName(u"ADOQuery"_s + QString::number(index));
    s.grid = new RecordGrid(u"DBGrid"_s + QString::number(index), s.page);
    s.grid->setRecordModel(s.query);
    s.grid->horizontalHeader()->setStretchLastSection(true);

    auto *layout = new QVBoxLayout(s.page);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->addWidget(s.toolBar);
    layout->addLayout(form);
    layout->addWidget(s.grid, 1);
    PageControl1->addTab(s.page, caption);

    connect(s.add, &QToolButton::clicked, this, [this, &s] { addClick(s); });
    connect(s.modify, &QToolButton::clicked, this, [this, &s] { modifyClick(s); });
    connect(s.remove, &QToolButton::clicked, this, [this, &s] { deleteClick(s); });
    connect(s.save, &QToolButton::clicked, this, [this, &s] { saveClick(s); });
    connect(s.cancel, &QToolButton::clicked, this, [this, &s] { cancelClick(s); });
    connect(s.quit, &QToolButton::clicked, this, &Tdeportdlg::ToolButton8Click);
}

Tdeportdlg::Sheet &Tdeportdlg::currentSheet()
{
    // The clamp keeps an index such as -1 (no tab current) from reaching outside the three sheets.
    const int index = std::clamp(PageControl1->currentIndex(), 0, 2);
    return m_sheets[std::size_t(index)];
}

void Tdeportdlg::Buttonflag(bool browse)
{
    m_editing = !browse;
    for (Sheet &s : m_sheets) {
        s.add->setEnabled(browse);
        s.modify->setEnabled(browse);
        s.remove->setEnabled(browse);
        // Locking the grids in edit mode keeps the current row, and with it the entry text, from
        // changing during an edit.
        s.grid->setEnabled(browse);
        s.save->setEnabled(!browse);
        s.cancel->setEnabled(!browse);
    }
}

void Tdeportdlg::reopen(Sheet &s, int row, const QString &name)
{
    // On a failed load the prompter reports it and the query is closed.
    runGuarded(
        m_services.prompter,
        [&] {
            s.query->load(m_services.ADOConnection1,
                          u"select * from "_s + WarehouseLists::tableOf(s.list) + u" order by ID"_s);
        },
        [&] { s.query->close(); });
    s.grid->applyColumns();
    // A reloaded query brings a new selection model: the bound entry follows its current row again.
    disconnect(s.rowWatch);
    // rowWatch keeps the handle so that the next reopen can drop this connection before it makes a
    // new one.
    s.rowWatch = connect(s.grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                         [this, &s] { showCurrent(s); });
    // A saved name takes priority over the row index. The search runs from the bottom, so the last
    // matching row wins, and with no match the given row stays.
    if (!name.isNull()) {
        const QString column = WarehouseLists::columnOf(s.list);
        for (int r = s.grid->rowCount() - 1; r >= 0; --r)
            if (s.query->value(r, column).toString() == name) {
                row = r;
                break;
            }
    }
    // A row of -1, for example from an empty grid, is moved to the first row instead.
    s.grid->moveTo(std::max(row, 0));
    showCurrent(s);
}

void Tdeportdlg::showCurrent(Sheet &s)
{
    // While adding or modifying, movements in the grid must not overwrite the typed text.
    if (s.pending != Sheet::Pending::None)
        return;
    const int row = s.grid->currentRow();
    s.entry->setText(row < 0 ? QString() : s.query->value(row, WarehouseLists::columnOf(s.list)).toString());
}

void Tdeportdlg::addClick(Sheet &s)
{
    Buttonflag(false);
    s.pending = Sheet::Pending::Adding;
    s.pendingId = 0;
    s.entry->clear();
    s.entry->setEnabled(true);
    s.entry->setFocus();
}

void Tdeportdlg::modifyClick(Sheet &s)
{
    const int row = s.grid->currentRow();
    // With no current row, for example on an empty list, it prompts and stays in browse mode.
    if (row < 0) {
        m_services.prompter.ask(WarehouseLists::modifyEmptyMessage());
        return;
    }
    Buttonflag(false);
    s.pending = Sheet::Pending::Modifying;
    // The ID is captured now; saveClick renames by this ID rather than by the row.
    s.pendingId = s.query->value(row, u"ID"_s).toLongLong();
    s.entry->setText(s.query->value(row, WarehouseLists::columnOf(s.list)).toString());
    s.entry->setEnabled(true);
    s.entry->setFocus();
}

void Tdeportdlg::deleteClick(Sheet &s)
{
    const int row = s.grid->currentRow();
    if (row < 0) {
        m_services.prompter.ask(WarehouseLists::deleteEmptyMessage());
        return;
    }
    // At once, without a question: stock rows keep the name they hold.
    runGuarded(m_services.prompter, [&] {
        // Failures are reported by runGuarded. reopen runs either way and selects the same index,
        // which then holds the following row.
        WarehouseLists(m_services.ADOConnection1).remove(s.list, s.query->value(row, u"ID"_s).toLongLong());
    });
    reopen(s, row);
}

void Tdeportdlg::saveClick(Sheet &s)
{
    if (s.pending == Sheet::Pending::None)
        return;
    const QString text = s.entry->text(); // stored as typed, blanks included
    // A refusal from checkSave keeps the edit open, with the focus back on the entry.
    if (showRefusal(m_services.prompter, WarehouseLists::checkSave(text))) {
        s.entry->setFocus();
        return;
    }
    WarehouseLists lists(m_services.ADOConnection1);
    // Any failure of the database is reported as the repeated name it mostly is.
    const auto result = runGuardedFor(m_services.prompter, WarehouseLists::duplicateMessage(), [&] {
        return s.pending == Sheet::Pending::Adding ? lists.add(s.list, text) : lists.rename(s.list, s.pendingId, text);
    });
    const bool saved = result == WarehouseLists::SaveResult::Saved;
    // The row is read before reopen, so a save that was not stored returns the tab to this row.
    const int row = s.grid->currentRow();
    // Pending is cleared before reopen; otherwise showCurrent would skip refreshing the entry.
    s.pending = Sheet::Pending::None;
    Buttonflag(true);
    s.entry->setEnabled(false);
    // An empty result was already reported by runGuardedFor. Only a returned result other than
    // Saved prompts here, so the message appears once.
    if (result && !saved)
        m_services.prompter.ask(WarehouseLists::duplicateMessage());
    // Example: a successful add of "库房A" makes reopen find and select that name, while an unsaved
    // attempt passes a null name and keeps the row.
    reopen(s, row, saved ? text : QString());
}

void Tdeportdlg::cancelPending(Sheet &s)
{
    s.pending = Sheet::Pending::None;
    s.pendingId = 0;
    s.entry->setEnabled(false);
    // With pending None, showCurrent restores the stored value of the current row and discards the
    // typed text.
    showCurrent(s);
}

void Tdeportdlg::cancelClick(Sheet &s)
{
    cancelPending(s);
    Buttonflag(true);
}

void Tdeportdlg::PageControl1Change()
{
    // Every tab returns to browse mode, and an edit left open on any tab other than the one now
    // shown is cancelled.
    Buttonflag(true);
    Sheet &shown = currentSheet();
    for (Sheet &s : m_sheets)
        if (&s != &shown)
            cancelPending(s);
}

void Tdeportdlg::ToolButton8Click()
{
    reject();
}
