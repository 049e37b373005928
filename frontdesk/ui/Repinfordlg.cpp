#include "Repinfordlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "Database.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "Reservations.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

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
    c.columns = {{u"台位编号"_s, u"台位名称"_s, 110},       {u"预定日期"_s, u"预定日期"_s, 110, K::Date},
                 {u"定用日期"_s, u"定用日期"_s, 110, K::Date}, {u"顾客编号"_s, u"顾客编号"_s, 100},
                 {u"是否过期"_s, u"是否过期"_s, 80, K::Check},  {u"是否撤消"_s, u"是否撤消"_s, 80, K::Check}};
    c.commands = {
        {R::Custom, u"ToolButton5"_s, u"撤消预定"_s, [](TListWindow &w) { onList(w, &Trepinfordlg::ToolButton5Click); }},
        {R::Refresh, u"ToolButton6"_s, u"刷新"_s},
        {R::Custom, u"ToolButton1"_s, u"删除"_s, [](TListWindow &w) { onList(w, &Trepinfordlg::ToolButton1Click); }},
        {R::First, u"ToolButton12"_s, u"第一条"_s, {}, true},
        {R::Prior, u"ToolButton14"_s, u"上一条"_s},
        {R::Next, u"ToolButton13"_s, u"下一条"_s},
        {R::Last, u"ToolButton15"_s, u"最后一条"_s},
        {R::Exit, u"ToolButton11"_s, u"退出"_s, {}, true},
    };
    c.keyColumns = {u"ID"_s};
    return c;
}

QLabel *valueLabel(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setMinimumWidth(140);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

Trepinfordlg::Trepinfordlg(AppContext &context, std::function<void()> rebuildBoard, QWidget *parent)
    : TListWindow(context, listConfig(), parent), m_rebuildBoard(std::move(rebuildBoard))
{
    GroupBox1 = new QGroupBox(u"客户信息"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    Label2 = valueLabel(GroupBox1, u"Label2"_s);
    Label4 = valueLabel(GroupBox1, u"Label4"_s);
    Label6 = valueLabel(GroupBox1, u"Label6"_s);
    Label8 = valueLabel(GroupBox1, u"Label8"_s);
    Label10 = valueLabel(GroupBox1, u"Label10"_s);
    Label12 = valueLabel(GroupBox1, u"Label12"_s);
    auto *form = new QFormLayout(GroupBox1);
    form->setVerticalSpacing(10);
    form->addRow(u"姓    名："_s, Label2);
    form->addRow(u"性    别："_s, Label4);
    form->addRow(u"类    型："_s, Label6);
    form->addRow(u"联系电话："_s, Label8);
    form->addRow(u"电子邮箱："_s, Label10);
    form->addRow(u"定用时间："_s, Label12);

    auto *band = new QLabel(u"预定信息明细"_s, this);
    band->setObjectName(u"Band1"_s);
    band->setAlignment(Qt::AlignCenter);
    band->setFrameShape(QFrame::StyledPanel);
    Footer = new QLabel(this);
    Footer->setObjectName(u"Footer"_s);

    // The grid shares its row with the customer beside it and the count under it.
    auto *layout = qobject_cast<QVBoxLayout *>(this->layout());
    layout->removeWidget(grid());
    auto *gridColumn = new QVBoxLayout;
    gridColumn->addWidget(band);
    gridColumn->addWidget(grid(), 1);
    gridColumn->addWidget(Footer);
    auto *side = new QVBoxLayout;
    side->addWidget(GroupBox1);
    side->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addLayout(gridColumn, 1);
    row->addLayout(side);
    layout->addLayout(row, 1);

    auto updateFooter = [this] { Footer->setText(u"总计: "_s + QString::number(rowCount())); };
    connect(model(), &QAbstractItemModel::modelReset, this, updateFooter);
    connect(grid(), &QAbstractItemView::clicked, this, &Trepinfordlg::dxDBGrid1Click);
    updateFooter();
}

void Trepinfordlg::dxDBGrid1Click()
{
    const QString number = currentValue(u"顾客编号"_s).toString().trimmed();
    runGuarded(prompter(), [&] {
        const auto rows = db().rows(u"select 顾客名, 性别, 类型, 联系电话, 电子邮箱 from 顾客信息 where 顾客编号 = ?"_s, {number});
        // A customer no longer there leaves the values as they were.
        if (!rows.empty()) {
            const QSqlRecord &r = rows.front();
            Label2->setText(r.value(u"顾客名"_s).toString().trimmed());
            Label4->setText(r.value(u"性别"_s).toString().trimmed());
            Label6->setText(r.value(u"类型"_s).toString().trimmed());
            Label8->setText(r.value(u"联系电话"_s).toString().trimmed());
            Label10->setText(r.value(u"电子邮箱"_s).toString().trimmed());
        }
    });
    const QTime time = Reservations::timeOf(currentValue(u"定用时间"_s));
    if (time.isValid())
        Label12->setText(time.toString(u"hh:mm"_s));
}

void Trepinfordlg::changed()
{
    showStatement(config().fullStatement);
    if (m_rebuildBoard)
        m_rebuildBoard();
}

void Trepinfordlg::ToolButton5Click()
{
    if (rowCount() == 0) {
        prompter().ask(Reservations::emptyList());
        return;
    }
    const QString table = currentValue(u"台位编号"_s).toString().trimmed();
    const qint64 id = currentValue(u"ID"_s).toLongLong();
    if (prompter().ask(Reservations::cancelQuestion(table)) != Prompter::Yes)
        return;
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
    const auto refused = runGuardedFor(prompter(), [&] { return Reservations::remove(db(), id, table); });
    if (!refused || showRefusal(prompter(), *refused))
        return;
    changed();
}
