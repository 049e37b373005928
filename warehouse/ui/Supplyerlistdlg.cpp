/*
 * The supplier list window, built on the shared list window from one configuration. That
 * configuration sets the columns, delete rule, double-click action and printed report. The add,
 * modify and find commands are routed to this class's slots. Each opens its dialog modally, and a
 * saved change requeries the list. A footer counts the rows again after every model reset.
 */
#include "Supplyerlistdlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "SupplierStore.h"
#include "Supplyerfdlg.h"
#include "Supplyerlistadlg.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Command handlers receive the base list window; the call is made only when it really is a
// supplier list, otherwise nothing happens.
void onSuppliers(TListWindow &w, void (Tsupplyerlistdlg::*slot)())
{
    if (auto *list = qobject_cast<Tsupplyerlistdlg *>(&w))
        (list->*slot)();
}

ListWindowConfig supplierConfig()
{
    using R = ListCommand::Role;
    ListWindowConfig c;
    c.objectName = u"supplyerlistdlg"_s;
    c.caption = u"供货商明细"_s;
    c.table = u"供货商"_s;
    c.order = u"ID"_s;
    c.fullStatement = u"select * from 供货商 order by ID"_s;
    // Each column gives the field, the title and the width; the 备注 field is shown under 供货类型.
    c.columns = {{u"ID"_s, u"ID"_s, 50},
                 {u"单位名"_s, u"单位名"_s, 160},
                 {u"联系人"_s, u"联系人"_s, 80},
                 {u"联系电话1"_s, u"联系电话1"_s, 110},
                 {u"联系电话2"_s, u"联系电话2"_s, 110},
                 {u"电子邮箱"_s, u"电子邮箱"_s, 130},
                 {u"备注"_s, u"供货类型"_s, 110}};
    c.gridName = u"dxDBGrid1"_s;
    c.commands = TListWindow::standardCommands(u"末一条"_s);
    // Only the add, modify and find handlers are replaced; every other standard command keeps its
    // own behaviour.
    for (ListCommand &command : c.commands) {
        if (command.role == R::Add)
            command.handler = [](TListWindow &w) { onSuppliers(w, &Tsupplyerlistdlg::ToolButton13Click); };
        else if (command.role == R::Modify)
            command.handler = [](TListWindow &w) { onSuppliers(w, &Tsupplyerlistdlg::ToolButton14Click); };
        else if (command.role == R::Find)
            command.handler = [](TListWindow &w) { onSuppliers(w, &Tsupplyerlistdlg::ToolButton2Click); };
    }
    c.moveRule = ListWindowConfig::MoveRule::EndButtons;
    c.keyColumns = {u"ID"_s};
    c.emptyDeleteMessage = SupplierStore::deleteEmptyMessage();
    c.deleteQuestion = SupplierStore::deleteQuestion();
    // Returning a message reports a row that was already removed; returning nothing means the
    // delete succeeded.
    c.deleteRow = [](Database &db, const QSqlRecord &row) -> std::optional<Prompter::Message> {
        if (!SupplierStore(db).remove(row.value(u"ID"_s).toLongLong()))
            return SupplierStore::goneMessage();
        return std::nullopt;
    };
    c.afterDelete = ListWindowConfig::AfterDelete::Current;
    // A double click on a row acts as 修改.
    c.doubleClick = R::Modify;

    ReportForm r;
    r.title = u"供货商明细"_s;
    r.columns = {{u"ID"_s, u"ID"_s},
                 {u"单位名"_s, u"单位名称"_s},
                 {u"联系人"_s, u"联系人"_s},
                 {u"联系电话1"_s, u"联系电话1"_s},
                 {u"联系电话2"_s, u"联系电话2"_s},
                 {u"备注"_s, u"供货类型"_s}};
    // A single count total over the printed rows.
    r.totals = {{ReportTotal::Kind::Count, {}, 0, u"人数:0"_s}};
    r.pageFooter = u"第[PAGE#]页"_s;
    r.printTime = true;
    c.report = r;
    return c;
}

} // namespace

Tsupplyerlistdlg::Tsupplyerlistdlg(AppContext &context, QWidget *parent)
    : TListWindow(context, supplierConfig(), parent)
{
    Footer = new QLabel(this);
    Footer->setObjectName(u"Footer"_s);
    // The cast relies on the base window's layout being a QVBoxLayout; the footer lands under the
    // grid.
    static_cast<QVBoxLayout *>(layout())->addWidget(Footer);
    // A requery resets the model, so this keeps the count in step with the rows shown.
    connect(model(), &QAbstractItemModel::modelReset, this, &Tsupplyerlistdlg::updateFooter);
    updateFooter();
}

void Tsupplyerlistdlg::updateFooter()
{
    Footer->setText(u"总记: "_s + QString::number(rowCount()) + u"条"_s);
}

void Tsupplyerlistdlg::runEditor(Tsupplyerlistadlg &editor)
{
    // The saved ID is ignored: any stored change simply reloads the whole list.
    editor.setOnSaved([this](qint64) { requery(); });
    editor.exec();
}

void Tsupplyerlistdlg::ToolButton13Click()
{
    // The editor lives on the stack and is destroyed when the modal run returns.
    Tsupplyerlistadlg editor(context().services(), this);
    editor.ClearFields();
    runEditor(editor);
}

void Tsupplyerlistdlg::ToolButton14Click()
{
    // With no rows there is no current supplier to modify.
    if (rowCount() == 0) {
        prompter().ask(SupplierStore::modifyEmptyMessage());
        return;
    }
    // The editor shows the supplier as stored now, not the list's older copy.
    const auto stored = runGuardedFor(prompter(), [&] { return storedCurrentRecord(); });
    if (!stored)
        return;
    // An empty record means the current row is no longer stored; the list reloads so it
    // disappears.
    if (stored->isEmpty()) {
        prompter().ask(SupplierStore::goneMessage());
        requery();
        return;
    }
    Tsupplyerlistadlg editor(context().services(), this);
    editor.load(*stored);
    runEditor(editor);
}

void Tsupplyerlistdlg::ToolButton2Click()
{
    // The finder works on this list, so its conditions take effect here.
    Tsupplyerfdlg finder(*this);
    finder.exec();
}
