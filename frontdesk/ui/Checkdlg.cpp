/*
 * Lists open credit (挂帐) records and settles them one at a time. listConfig gives the generic
 * TListWindow base its columns, toolbar commands and printed report. The constructor adds a clock
 * and a total above the grid, and below it a group that echoes the current row next to a settle
 * button. A one-second timer updates the clock and remembers the time it shows, and every model
 * reset recomputes the total and the echoed row. Settling passes the current row's ID, the shown
 * time and the points rule to CreditSettlement::settle, then requeries the list whatever the
 * outcome.
 */
#include "Checkdlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "CreditSettlement.h"
#include "Creditfinddlg.h"
#include "DisplayFormat.h"
#include "RecordGrid.h"
#include "RecordListModel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Turns a Tcheckdlg member into the handler type the base expects. If the window passed in is not
// a Tcheckdlg, the handler does nothing.
template <typename Slot> std::function<void(TListWindow &)> call(Slot slot)
{
    return [slot](TListWindow &w) {
        if (auto *d = qobject_cast<Tcheckdlg *>(&w))
            (d->*slot)();
    };
}

ListWindowConfig listConfig()
{
    using K = GridColumn::Kind;
    using R = ListCommand::Role;
    ListWindowConfig c;
    c.objectName = u"checkdlg"_s;
    c.caption = u"挂帐结算"_s;
    c.table = CreditSettlement::source();
    c.fullStatement = CreditSettlement::listStatement();
    c.gridName = u"DBGrid1"_s;
    c.columns = {{u"类型"_s, u"客户类型"_s, 90},
                 {u"顾客名"_s, u"顾客名"_s, 90},
                 {u"联系电话"_s, u"联系电话"_s, 110},
                 {u"工作单位"_s, u"工作单位"_s, 140},
                 {u"单号"_s, u"单号"_s, 110},
                 {u"挂帐金额"_s, u"挂帐金额"_s, 90, K::Money, u"0.00"_s},
                 {u"挂帐日期"_s, u"挂帐日期"_s, 100, K::Date},
                 {u"收银员"_s, u"当日收银员"_s, 90}};
    c.commands = {
        {R::First, u"ToolButton12"_s, u"第一条"_s},
        {R::Prior, u"ToolButton14"_s, u"上一条"_s},
        {R::Next, u"ToolButton13"_s, u"下一条"_s},
        {R::Last, u"ToolButton15"_s, u"最后一条"_s},
        {R::Find, u"ToolButton5"_s, u"查找"_s, call(&Tcheckdlg::ToolButton5Click), true},
        {R::Refresh, u"ToolButton6"_s, u"全部"_s, call(&Tcheckdlg::ToolButton6Click)},
        {R::Excel, u"ToolButton8"_s, u"Excel"_s, {}, true},
        {R::Print, u"ToolButton9"_s, u"打印记录"_s},
        {R::Exit, u"ToolButton11"_s, u"退出"_s, {}, true},
    };
    // Rows are keyed by ID, the same field the settlement reads from the current row.
    c.keyColumns = {u"ID"_s};
    c.exportName = u"挂帐记录"_s;
    c.maximised = false;

    ReportForm r;
    r.title = u"挂帐记录"_s;
    r.titleFont = u"华文新魏"_s;
    r.columns = {{u"顾客名"_s, u"顾客名"_s},
                 {u"联系电话"_s, u"联系电话"_s, K::Text, QString(), 2},
                 {u"单号"_s, u"单号"_s, K::Text, QString(), 2},
                 {u"挂帐金额"_s, u"挂帐金额"_s, K::Money, u"0.00"_s},
                 {u"挂帐日期"_s, u"挂帐日期"_s, K::Date, QString(), 2},
                 {u"收银员"_s, u"收银员"_s},
                 {u"类型"_s, u"客户类型"_s}};
    r.printTime = true;
    c.report = r;
    return c;
}

QLineEdit *readOnlyBox(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

} // namespace

Tcheckdlg::Tcheckdlg(AppContext &context, QWidget *parent) : TListWindow(context, listConfig(), parent)
{
    // Over the grid: the clock and the total owed.
    Edit1 = readOnlyBox(u"Edit1"_s, this);
    Edit2 = readOnlyBox(u"Edit2"_s, this);
    Edit2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"当前时间："_s, this));
    top->addWidget(Edit1);
    top->addSpacing(30);
    top->addWidget(new QLabel(u"挂帐总金额："_s, this));
    top->addWidget(Edit2);
    top->addWidget(new QLabel(u"元"_s, this));
    top->addStretch(1);

    // Under it: the current row and the settlement.
    GroupBox1 = new QGroupBox(u"挂帐信息"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    auto *details = new QGridLayout(GroupBox1);
    details->setHorizontalSpacing(8);
    const std::pair<const char16_t *, const char16_t *> fields[] = {
        {u"单号", u"单号"},         {u"顾客名", u"顾客名"},     {u"联系电话", u"联系电话"}, {u"挂帐日期", u"挂帐日期"},
        {u"挂帐金额", u"挂帐金额"}, {u"收银员", u"当日收银员"}, {u"类型", u"客户类型"},     {u"工作单位", u"工作单位"},
    };
    int i = 0;
    // Four fields go in each grid row, each field taking a label column and a box column. For
    // example, the sixth field, 收银员 (i = 5), lands in row 1 with its label in column 2 and its box
    // in column 3.
    for (const auto &[field, caption] : fields) {
        QLineEdit *box = readOnlyBox(u"DBEdit"_s + QString::number(i + 1), GroupBox1);
        box->setMinimumWidth(130);
        details->addWidget(new QLabel(QString::fromUtf16(caption) + u"："_s, GroupBox1), i / 4, (i % 4) * 2);
        details->addWidget(box, i / 4, (i % 4) * 2 + 1);
        m_details.emplace_back(QString::fromUtf16(field), box);
        ++i;
    }
    SpeedButton1 = new QPushButton(u"结算"_s, GroupBox1);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setMinimumSize(90, 52);
    // The settle button sits to the right of both field rows, in column 8, spanning two rows.
    details->addWidget(SpeedButton1, 0, 8, 2, 1);
    for (int column : {1, 3, 5, 7})
        details->setColumnStretch(column, 1);

    // The bar and the group are placed only when the base window's layout is a QVBoxLayout, and
    // the bar goes just above the grid.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout())) {
        box->insertLayout(box->indexOf(grid()), top);
        box->addWidget(GroupBox1);
    }
    resize(980, 620);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &Tcheckdlg::Timer1Timer);
    // The first tick comes one second after start, so until then the clock box is empty and
    // m_shown is invalid.
    Timer1->start();

    connect(SpeedButton1, &QPushButton::clicked, this, &Tcheckdlg::SpeedButton1Click);
    connect(grid(), &QAbstractItemView::doubleClicked, this, &Tcheckdlg::SpeedButton1Click);
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &Tcheckdlg::showCurrent);
    connect(model(), &QAbstractItemModel::modelReset, this, [this] {
        updateTotal();
        showCurrent();
    });
    // The model may already hold rows before the reset connection exists, so the total and the
    // details are set once here.
    updateTotal();
    showCurrent();
}

void Tcheckdlg::Timer1Timer()
{
    m_shown = context().services().clock.now().time();
    Edit1->setText(m_shown.toString(u"hh:mm:ss"_s));
}

void Tcheckdlg::showCurrent()
{
    const QSqlRecord row = currentRecord();
    for (const auto &[field, box] : m_details) {
        // With no current row the record is empty, and every box is cleared.
        if (row.isEmpty()) {
            box->clear();
            continue;
        }
        const QVariant v = row.value(field);
        if (field == u"挂帐金额"_s)
            box->setText(DisplayFormat::text(v, GridColumn::Kind::Money, u"0.00"_s));
        else if (field == u"挂帐日期"_s)
            box->setText(DisplayFormat::text(v, GridColumn::Kind::Date));
        else
            box->setText(v.toString().trimmed());
    }
}

void Tcheckdlg::updateTotal()
{
    Money total;
    // The total covers every row the model holds at the moment.
    for (int row = 0; row < model()->rowCount(); ++row)
        total += Money::fromVariant(model()->value(row, u"挂帐金额"_s));
    Edit2->setText(CreditSettlement::totalText(total));
}

void Tcheckdlg::SpeedButton1Click()
{
    if (rowCount() == 0) {
        prompter().ask(CreditSettlement::emptyListMessage());
        return;
    }
    const QSqlRecord row = currentRecord();
    QString name = row.value(u"顾客名"_s).toString().trimmed();
    if (name.isEmpty())
        name = row.value(u"顾客编号"_s).toString().trimmed(); // the customer is no longer on file
    if (prompter().ask(CreditSettlement::question(name)) != Prompter::Yes)
        return;

    CreditSettlement::Request request;
    request.creditId = row.value(u"ID"_s).toLongLong();
    // Before the clock's first tick the window shows no time yet: the settlement takes the current one.
    request.time = m_shown.isValid() ? m_shown : context().services().clock.now().time();
    request.rule = PointsRule::read(context().IniIo1());
    const auto outcome
        = runGuardedFor(prompter(), u"挂帐没有结算。"_s, [&] { return CreditSettlement::settle(db(), request); });
    // Requerying before checking the outcome makes the list match the database even when the
    // settlement failed or was refused.
    requery();
    // An empty outcome means the settlement threw and the failure was already shown.
    if (!outcome || showRefusal(prompter(), outcome->refusal))
        return;
    prompter().ask(CreditSettlement::doneMessage());
}

void Tcheckdlg::ToolButton5Click()
{
    // The finder is modal and lives only for this call, with this window passed to it.
    Tcreditfinddlg finder(*this);
    finder.exec();
}

void Tcheckdlg::ToolButton6Click()
{
    // After reloading every record, an empty list gets a message that there are no credits.
    refresh();
    if (rowCount() == 0)
        prompter().ask(CreditSettlement::noCreditsMessage());
}
