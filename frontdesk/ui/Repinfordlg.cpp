/*
 * Lists every table reservation, with the clicked row's customer and reserved time in a box beside
 * the grid and a row count under it. The toolbar's two custom commands cancel or delete the
 * current reservation. Each one checks for an empty list, asks a yes/no question and writes
 * through Reservations. After a success, changed reloads the full statement and rebuilds the board
 * through the callback given at construction.
 */
#include "Repinfordlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "CustomerWidgets.h"
#include "Database.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "Reservations.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// The command table calls a slot through this member pointer only when the window is a
// Trepinfordlg; otherwise nothing runs.
void onList(TListWindow &w, void (Trepinfordlg::*slot)())
{
    if (auto *list = qobject_cast<Trepinfordlg *>(&w))
        (list->*slot)();
}

ListWindowConfig listConfig()
{
    using K = GridColumn::Kind;
    using R = ListCommand::Role;
    ListWindowConfig c;
    c.objectName = u"repinfordlg"_s;
    c.caption = u"台位预定信息"_s;
    c.table = u"预定台位"_s;
    c.fullStatement = Reservations::listStatement();
    c.columns = {{u"台位编号"_s, u"台位名称"_s, 110},          {u"预定日期"_s, u"预定日期"_s, 110, K::Date},
                 {u"定用日期"_s, u"定用日期"_s, 110, K::Date}, {u"顾客编号"_s, u"顾客编号"_s, 100},
                 {u"是否过期"_s, u"是否过期"_s, 80, K::Check}, {u"是否撤消"_s, u"是否撤消"_s, 80, K::Check}};
    // The two Custom commands reach the slots through onList; the others use the list window's
    // built-in roles.
    c.commands = {
        {R::Custom, u"ToolButton5"_s, u"撤消预定"_s,
         [](TListWindow &w) { onList(w, &Trepinfordlg::ToolButton5Click); }},
        {R::Refresh, u"ToolButton6"_s, u"刷新"_s},
        {R::Custom, u"ToolButton1"_s, u"删除"_s, [](TListWindow &w) { onList(w, &Trepinfordlg::ToolButton1Click); }},
        {R::First, u"ToolButton12"_s, u"第一条"_s, {}, true},
        {R::Prior, u"ToolButton14"_s, u"上一条"_s},
        {R::Next, u"ToolButton13"_s, u"下一条"_s},
        {R::Last, u"ToolButton15"_s, u"最后一条"_s},
        {R::Exit, u"ToolButton11"_s, u"退出"_s, {}, true},
    };
    // Rows are told apart by ID, which the grid does not show; the slots read it through
    // currentValue.
    c.keyColumns = {u"ID"_s};
    return c;
}

} // namespace

Trepinfordlg::Trepinfordlg(AppContext &context, std::function<void()> rebuildBoard, QWidget *parent)
    : TListWindow(context, listConfig(), parent), m_rebuildBoard(std::move(rebuildBoard))
{
    CustomerWidgets::customerInfoBox(this, GroupBox1, Label2, Label4, Label6, Label8, Label10);
    Label12 = CustomerWidgets::valueLabel(GroupBox1, u"Label12"_s);
    // The reserved time is added as one more row under the customer rows of the same form.
    qobject_cast<QFormLayout *>(GroupBox1->layout())->addRow(u"定用时间："_s, Label12);

    auto *band = new QLabel(u"预定信息明细"_s, this);
    band->setObjectName(u"Band1"_s);
    band->setAlignment(Qt::AlignCenter);
    band->setFrameShape(QFrame::StyledPanel);
    Footer = new QLabel(this);
    Footer->setObjectName(u"Footer"_s);
    // The grid shares its row with the customer beside it and the count under it.
    CustomerWidgets::besideGrid(*this, grid(), Footer, GroupBox1, band);

    // The count is redone at every model reset and once now for the rows already loaded.
    auto updateFooter = [this] { Footer->setText(u"总计: "_s + QString::number(rowCount())); };
    connect(model(), &QAbstractItemModel::modelReset, this, updateFooter);
    connect(grid(), &QAbstractItemView::clicked, this, &Trepinfordlg::dxDBGrid1Click);
    updateFooter();
}

void Trepinfordlg::dxDBGrid1Click()
{
    // The customer is looked up by number under runGuarded, so a failure is reported and the
    // window stays open; Label12 is set only for a valid time and otherwise keeps its text.
    const QString number = currentValue(u"顾客编号"_s).toString().trimmed();
    runGuarded(prompter(), [&] {
        CustomerWidgets::showCustomer(db(), number, {GroupBox1, Label2, Label4, Label6, Label8, Label10});
    });
    const QTime time = Reservations::timeOf(currentValue(u"定用时间"_s));
    if (time.isValid())
        Label12->setText(time.toString(u"hh:mm"_s));
}

void Trepinfordlg::changed()
{
    // The full statement is shown again, whatever search was on, and then the board is rebuilt so
    // its tables follow the change.
    showStatement(config().fullStatement);
    if (m_rebuildBoard)
        m_rebuildBoard();
}

void Trepinfordlg::ToolButton5Click()
{
    // The empty check comes before the current values are read.
    if (rowCount() == 0) {
        prompter().ask(Reservations::emptyList());
        return;
    }
    const QString table = currentValue(u"台位编号"_s).toString().trimmed();
    const qint64 id = currentValue(u"ID"_s).toLongLong();
    if (prompter().ask(Reservations::cancelQuestion(table)) != Prompter::Yes)
        return;
    // changed runs only when runGuardedFor returns a result, that is, when the cancel succeeded.
    if (runGuardedFor(prompter(), [&] { return Reservations::cancel(db(), id); }))
        changed();
}

void Trepinfordlg::ToolButton1Click()
{
    if (rowCount() == 0) {
        prompter().ask(Reservations::emptyList());
        return;
    }
    const QString table = currentValue(u"台位编号"_s).toString().trimmed();
    const qint64 id = currentValue(u"ID"_s).toLongLong();
    if (prompter().ask(Reservations::deleteQuestion(table)) != Prompter::Yes)
        return;
    // An empty result is a reported failure; a refusal is shown and also stops before the reload.
    const auto refused = runGuardedFor(prompter(), [&] { return Reservations::remove(db(), id, table); });
    if (!refused || showRefusal(prompter(), *refused))
        return;
    changed();
}
